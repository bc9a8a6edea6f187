// The check of a window's tables as the user reads them: every column a table shows is wide enough
// for its heading and for every text in it, as the view draws them, so that none is cut short or
// ends in an ellipsis ("0...." for 0.90, "Width (meter" for "Width (meters)").
#pragma once

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

// Whether every line of the text fits the width the view leaves it.
inline bool DrawnWhole(const QFontMetrics& metrics, const QString& text, int width) {
  for (const QString& line : text.split('\n'))
    if (metrics.horizontalAdvance(line) > width) return false;
  return true;
}

inline void ExpectColumnsShowTheirTexts(const QTableView& table, const std::string& where) {
  SCOPED_TRACE(where);
  const QHeaderView& header = *table.horizontalHeader();
  const QStyle& style = *table.style();
  const QAbstractItemModel& model = *table.model();
  // The view draws a cell's text inside a margin on either side, past the grid line; an icon
  // beside it takes its own room.
  const int cellMargin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
  const int gridLine = table.showGrid() ? 1 : 0;
  for (int column = 0; column < model.columnCount(); ++column) {
    if (table.isColumnHidden(column)) continue;
    const int width = table.columnWidth(column);
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.rect = QRect(0, 0, width, header.height());
    option.text = model.headerData(column, Qt::Horizontal).toString();
    const QRect label = style.subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    if (!header.isHidden()) {
      EXPECT_TRUE(DrawnWhole(header.fontMetrics(), option.text, label.width()))
          << "column " << column << ": the heading \"" << option.text.toStdString() << "\" is cut in " << width
          << " pixels";
    }
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex cell = model.index(row, column);
      const QString text = model.data(cell, Qt::DisplayRole).toString();
      const bool icon = !model.data(cell, Qt::DecorationRole).isNull();
      const int room = width - gridLine - 2 * cellMargin -
                       (icon ? style.pixelMetric(QStyle::PM_SmallIconSize, nullptr, &table) + cellMargin : 0);
      EXPECT_TRUE(DrawnWhole(table.fontMetrics(), text, room))
          << "column " << column << " (" << option.text.toStdString() << "): \"" << text.toStdString()
          << "\" is cut in " << width << " pixels";
    }
  }
}

// Every table of the window; and a table narrower than its columns only in a window the screen
// leaves no more room beside.
inline void ExpectColumnsShowTheirTexts(const QWidget& window) {
  // As the user sees it: the layouts a change of the tables asked for are settled first.
  for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const std::string name = window.metaObject()->className();
  const int room = window.screen() ? window.screen()->availableGeometry().width() : 0;
  for (const QTableView* table : window.findChildren<QTableView*>()) {
    const std::string where = name + " " + table->parentWidget()->metaObject()->className();
    ExpectColumnsShowTheirTexts(*table, where);
    if (table->isVisibleTo(&window) && table->horizontalScrollBar()->maximum() > 0) {
      EXPECT_GE(window.frameGeometry().width(), room * 9 / 10)
          << where << ": " << table->horizontalScrollBar()->maximum()
          << " pixels of its columns out of sight, in a window the screen has room to widen";
    }
  }
}
