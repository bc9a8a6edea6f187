// Small helpers every form uses: setting a check box without running its handlers, and fitting
// grid columns to the screen's resolution.
#pragma once

class QAbstractButton;
class QTableView;

// Sets the box's state with its signals blocked, so no handler runs.
void SetCheckedSilently(QAbstractButton* box, bool checked);

// When the ResizeGrids setting is on: widens the grid's columns for a screen finer than 100 dots
// per inch (factor dots per inch / 96 x 0.96; columns 1 pixel wide or less stay), then makes the
// default row height at least the text height of "Hy" plus the grid line width plus 1.
void ScaleGridToScreen(QTableView* grid);
// The same for a given resolution (dots per inch).
void ScaleGridToScreen(QTableView* grid, int dotsPerInch);
