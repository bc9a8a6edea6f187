// Small helpers every form uses: setting a check box without running its handlers, fitting grid
// columns to the screen's resolution, and where a window opens.
#pragma once

#include <string>

class QAbstractButton;
class QSize;
class QTableView;
class QWidget;

// Sets the box's state with its signals blocked, so no handler runs.
void SetCheckedSilently(QAbstractButton* box, bool checked);

// When the ResizeGrids setting is on: widens the grid's columns for a screen finer than 100 dots
// per inch (factor dots per inch / 96 x 0.96; columns 1 pixel wide or less stay), then makes the
// default row height at least the text height of "Hy" plus the grid line width plus 1.
void ScaleGridToScreen(QTableView* grid);
// The same for a given resolution (dots per inch).
void ScaleGridToScreen(QTableView* grid, int dotsPerInch);

// Sizes and places a window from its stored placement (ChooseFormPlacement over the screens):
// the stored bounds, or the stored or designed size centred on the primary screen; maximized
// again when it was. The window's frame stands wholly on the screen's free area, cut to it when
// larger.
void RestoreFormPlacement(QWidget* form, const std::string& formName, const QSize& designedSize);
// Stores the window's state and its normal bounds under the form's name.
void SaveFormPlacement(const QWidget* form, const std::string& formName);
