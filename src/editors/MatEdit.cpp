// The additional-materials grid.
#include "editors/MatEdit.h"

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Materials.h"
#include "forms/StringGrid.h"

// Shows a list of materials as editable grid rows and reads the rows back into a list. Fill writes
// the items and numbers the rows, and ReadInto rebuilds the list from rows that hold data. Moving
// a row only renumbers the first column, since the order of the rows is the order of the list.
TMatEditFrame::TMatEditFrame(QWidget* parent)
    : TInput3Frame(parent, {"#", "Qty MatQty", "Description", "Price Cost"}) {
  Grid->SetColCount(4);
  Grid->SetFixedRows(2);
  const int widths[] = {24, 56, 39, 58};
  for (int column = 0; column < 4; ++column) SetColumnWidth(column, widths[column]);
  OnRowMoved = [this](int, int) { GridRowMoved(); };
}

void TMatEditFrame::Fill(TProject* project, const TMatList& list) {
  Prepare();
  ClearTable();
  Grid->SetCell(0, 0, {});
  if (project != nullptr)
    SetColumnHeader(ColPrice, project->Currency + " Price", GetColumnUnit(ColPrice));
  for (int row = 0; row < list.Count(); ++row) {
    const TMatItem& item = list.GetItem(row);
    SetCellValueOrBlank(ColQty, row, item.Quantity);
    SetCellText(ColDesc, row, item.Name);
    SetCellValueOrBlank(ColPrice, row, item.UnitCost);
  }
  Renumber();
}

void TMatEditFrame::ReadInto(TMatList& list) {
  list.Clear();
  const int used = UsedRowCount();
  for (int row = 0; row < used; ++row) {
    // A blank row between used ones gives no item, so later items move up in the list.
    if (!RowHasData(row)) continue;
    TMatItem item;
    item.Quantity = GetCellValueOrZero(ColQty, row);
    item.UnitCost = GetCellValueOrZero(ColPrice, row);
    item.Name = Trim(GetCellText(ColDesc, row));
    list.Add(item);
  }
}

void TMatEditFrame::GridRowMoved() { Renumber(); }

void TMatEditFrame::Renumber() {
  // Data rows start below the fixed ones: with two fixed rows, data row 0 is grid row 2 and shows
  // 1.
  for (int row = 0; row < DataRowCount(); ++row) Grid->SetCell(0, row + Grid->FixedRows(), IntToStr(row + 1));
}

void TMatEditFrame::resizeEvent(QResizeEvent* event) {
  TInput3Frame::resizeEvent(event);
  // The description takes the width left by the other columns: 400 leaves 238, while 180 would
  // leave 18 and gets the minimum of 39.
  SetColumnWidth(ColDesc, std::max(39, width() - 24 - 56 - 58 - 24));
}
