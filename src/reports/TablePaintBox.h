// The report windows' table box: a widget that paints its table, sized to it, and offers the
// column menu on a right click.
#pragma once

#include <QWidget>

#include "project/Table.h"

class QMenu;

class TTablePaintBox : public QWidget, public TTableBox {
  Q_OBJECT

public:
  explicit TTablePaintBox(QWidget* parent = nullptr);

  void AttachTable(TTableData* table) override;
  // Refits the box to the table, then repaints.
  void Invalidate() override;
  int BoxWidth() const override { return width(); }
  int BoxHeight() const override { return height(); }
  void SetBoxSize(int width, int height) override;

  TTableData* Table() const { return FTable; }
  // One checkable item a column, visible or not, titled with the column's title; the item's
  // data is the column's index.
  void FillColumnMenu(QMenu& menu) const;

protected:
  void paintEvent(QPaintEvent* event) override;         // PaintBoxPaint
  void contextMenuEvent(QContextMenuEvent* event) override;  // PaintBoxContextPopup

private:
  // Sizes the box to its table. A box of no size gets no paint event, and the table sizes its
  // box only while painting, so the box measures the table itself whenever the table changes.
  void FitToTable();

  TTableData* FTable = nullptr;
};
