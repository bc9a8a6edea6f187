// Small helpers every form uses.
#include "project/forms/FormUtils.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include "project/Settings.h"

void SetCheckedSilently(QAbstractButton* box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

void ScaleGridToScreen(QTableView* grid) { ScaleGridToScreen(grid, grid->logicalDpiX()); }

void ScaleGridToScreen(QTableView* grid, int dotsPerInch) {
  if (!Settings().ResizeGrids) return;
  // Designed at 96 dots per inch; the 0.96 keeps screens just above that as they are.
  const double factor = dotsPerInch / 96.0 * 0.96;
  QHeaderView* columns = grid->horizontalHeader();
  if (factor > 1) {
    for (int column = 0; column < columns->count(); ++column) {
      const int width = columns->sectionSize(column);
      if (width > 1) columns->resizeSection(column, static_cast<int>(factor * width));
    }
  }
  const int gridLineWidth = grid->showGrid() ? 1 : 0;
  const int textHeight = QFontMetrics(grid->font()).height();  // the height of "Hy": ascent + descent
  QHeaderView* rows = grid->verticalHeader();
  rows->setDefaultSectionSize(std::max(rows->defaultSectionSize(), textHeight + gridLineWidth + 1));
}
