// The undo history window.
#include "shell/UndoHistory.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

#include "project/Project.h"
#include "project/Settings.h"
#include "project/Undo.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "forms/Input1.h"
#include "forms/StringGrid.h"

namespace {

constexpr int ColumnWidths[] = {30, 50, 89, 50, 65, 96};
const char* const Headings[] = {"#", "Category", "Activity", "Node", "Number", "Status"};
enum TColumn { colRow, colCategory, colActivity, colNode, colNumber, colStatus };
const char* const ConfirmEnding = "\r\rA corresponding redo/undo item will be placed at the top of the list.";

struct TConfirmation {
  const char* Undo;  // text before the node, for an undo step
  const char* Redo;  // and for a redo step
  bool AddsOther;    // " to " + the other number follows
  int SuppressBit;
};

// By action number.
constexpr TConfirmation Confirmations[] = {
    {"Restore ", "Restore ", false, 40},  {"Undelete ", "Delete ", false, 41},
    {"Renumber ", "Renumber ", true, 42}, {"Reroute ", "Reroute ", false, 43},
    {"Move ", "Move ", false, 44},        {"Restore ", "Restore ", false, 47},
    {"Remove ", "Add ", false, 49},
};

QRadioButton* Radio(const char* caption, QWidget* parent, QLayout* layout) {
  auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
  layout->addWidget(button);
  return button;
}

}  // namespace

TUndoHistoryForm::TUndoHistoryForm(QWidget* parent, TProject* project)
    : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Undo History"));
  auto* layout = new QGridLayout(ClientArea);
  auto* nodes = new QGroupBox(ClientArea);
  auto* nodesLayout = new QVBoxLayout(nodes);
  btnAllNodes = Radio("All Nodes", nodes, nodesLayout);
  btnSelectedNodes = Radio("Selected Node(s)", nodes, nodesLayout);
  auto* actions = new QGroupBox(ClientArea);
  auto* actionsLayout = new QVBoxLayout(actions);
  btnUndoActions = Radio("Undo Actions", actions, actionsLayout);
  btnRedoActions = Radio("Redo Actions", actions, actionsLayout);
  btnAllActions = Radio("All Actions", actions, actionsLayout);
  btnAllNodes->setChecked(true);
  btnAllActions->setChecked(true);
  MaxUndo = new TInput1Frame(ClientArea, QStringLiteral("Max. Undo Steps"), "PageNum");
  Table = new TStringGrid(ClientArea);
  Table->SetEditing(false);
  Table->SetRowMoving(false);
  Table->SetColCount(6);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The widths were laid out for a smaller font: a column is at least as wide as its heading.
  const QFontMetrics heading = Table->horizontalHeader()->fontMetrics();
  int tableWidth = 0;
  for (int column = 0; column < 6; ++column) {
    const int width =
        std::max(ColumnWidths[column], heading.horizontalAdvance(QString::fromLatin1(Headings[column])) + 12);
    Table->SetColWidth(column, width);
    tableWidth += width;
  }
  Table->setMinimumSize(tableWidth + 30, 220);
  btnUndo = new QPushButton(QStringLiteral("&Undo"), ClientArea);
  btnRedo = new QPushButton(QStringLiteral("&Redo"), ClientArea);
  btnRemove = new QPushButton(QStringLiteral("Remove Item"), ClientArea);
  for (QPushButton* button : {btnUndo, btnRedo, btnRemove}) button->setAutoDefault(false);
  auto* buttons = new QHBoxLayout();
  for (QPushButton* button : {btnUndo, btnRedo, btnRemove}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addWidget(nodes, 0, 0);
  layout->addWidget(actions, 0, 1);
  layout->addWidget(MaxUndo, 0, 2);
  layout->addWidget(Table, 1, 0, 1, 3);
  layout->addLayout(buttons, 2, 0, 1, 3);
  for (QRadioButton* button : {btnAllNodes, btnSelectedNodes, btnUndoActions, btnRedoActions, btnAllActions})
    connect(button, &QRadioButton::clicked, this, &TUndoHistoryForm::FilterClick);
  Table->OnClick = [this] { TableClick(); };
  Table->OnEnter = [this] { ExecuteCurrent(); };
  connect(Table, &QAbstractItemView::doubleClicked, this, [this] { ExecuteCurrent(); });
  connect(btnUndo, &QPushButton::clicked, this, &TUndoHistoryForm::ExecuteCurrent);
  connect(btnRedo, &QPushButton::clicked, this, &TUndoHistoryForm::ExecuteCurrent);
  connect(btnRemove, &QPushButton::clicked, this, &TUndoHistoryForm::btnRemoveClick);
}

void TUndoHistoryForm::FormShow() {
  TDialog1Form::FormShow();
  MaxUndo->SetIntValue(Settings().MaxUndoSteps);
  const int selected = MyProject ? MyProject->SelectedCount(false) : 0;
  btnSelectedNodes->setText(QStringLiteral("%1 Selected Node(s)").arg(selected));
  btnSelectedNodes->setEnabled(selected > 0);
  if (selected > 0) btnSelectedNodes->setChecked(true);
  FillTable(1);
}

TUndoItem* TUndoHistoryForm::RowItem(int row) const {
  return row >= 1 && row <= static_cast<int>(FRowItems.size()) ? FRowItems[row - 1] : nullptr;
}

void TUndoHistoryForm::FillTable(int row) {
  FRowItems.clear();
  std::vector<std::vector<std::string>> rows;
  TUndoList& list = MyProject->UndoList;
  for (int index = 0; index < list.Count(); ++index) {
    TUndoItem* item = list.GetItem(index);
    TNode* node = MyProject->FindNode(item->NodeNumber);
    const bool selected = node && node->Selected;
    if (node && !item->Node && node->Type == item->NodeType) item->Node = node;
    std::string status;
    if (item->Node && item->Node == node && node->Type == item->NodeType) status += "OK ";
    if (item->Node && (item->Node != node || item->Node->Type != item->NodeType)) status += "Mismatched ";
    if (selected) status += "Selected ";
    if (!selected && !btnAllNodes->isChecked()) continue;
    if (!btnAllActions->isChecked() && item->IsRedo != btnRedoActions->isChecked()) continue;
    std::string number = item->NodeNumber;
    if (!item->OtherNumber.empty()) number += "/" + item->OtherNumber;
    FRowItems.push_back(item);
    rows.push_back({IntToStr(static_cast<int64_t>(rows.size()) + 1), item->DirectionName(),
                    item->ActionName(), item->NodeTypeName(), number, status});
  }
  Table->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
  for (int column = 0; column < 6; ++column) Table->SetCell(column, 0, Headings[column]);
  if (rows.empty()) {
    for (int column = 0; column < 6; ++column) Table->SetCell(column, 1, {});
    Table->SetCell(colCategory, 1, "(empty)");
  }
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int column = 0; column < 6; ++column)
      Table->SetCell(column, static_cast<int>(r) + 1, rows[r][column]);
  if (row < 1 || row >= Table->RowCount()) row = 1;
  Table->SetCursor(1, row);
  Table->setFocus();
  TableClick();
}

void TUndoHistoryForm::FilterClick() { FillTable(1); }

void TUndoHistoryForm::TableClick() {
  const std::string& category = Table->Cell(colCategory, Table->Row());
  btnUndo->setEnabled(category == "Undo");
  btnRedo->setEnabled(category == "Redo");
  btnRemove->setEnabled(RowItem(Table->Row()) != nullptr);
}

void TUndoHistoryForm::ExecuteCurrent() {
  int row = Table->Row();
  TUndoItem* item = RowItem(row);
  if (!item) return;
  const std::string text = Table->Cell(colNode, row) + " " + Table->Cell(colNumber, row);
  try {
    if (item->Action >= std::size(Confirmations))
      throw Exception("Unable to process selected item.\r\rThe action is not available: " +
                          item->ActionName(),
                      FormHelpContext);
    const TConfirmation& confirmation = Confirmations[item->Action];
    std::string question = (item->IsRedo ? confirmation.Redo : confirmation.Undo) + text;
    if (confirmation.AddsOther) question += " to " + item->OtherNumber;
    if (ShowMessageDlg(question + ConfirmEnding, mtConfirmation, mbOK | mbCancel, {}, mrOk,
                       confirmation.SuppressBit, FormHelpContext) != mrOk)
      return;
    item->Execute();  // frees the item when it ran
    // The opposite step now stands at the top, above the row that was current.
    if (btnAllActions->isChecked()) ++row;
  } catch (const EUndoWarning& warning) {
    ShowMessageDlg(warning.Message, mtWarning, mbOK, {}, mrNone, 0, warning.HelpContext);
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
  // Refilled before anything touches a row again: the rows may hold the freed item.
  FillTable(row);
  MyProject->AutoCalculate();
}

void TUndoHistoryForm::btnRemoveClick() {
  TUndoItem* item = RowItem(Table->Row());
  if (!item) return;
  if (ShowMessageDlg("Remove selected item from undo list?", mtConfirmation, mbOK | mbCancel, {},
                     mrOk, 45) != mrOk)
    return;
  MyProject->UndoList.Remove(item);
  FillTable(Table->Row());
}

void TUndoHistoryForm::btnOKClick() {
  double steps = 0;
  if (!TryInput([&] {
        MaxUndo->SetFocus();
        // 0 switches undo off, below the smallest count the unit offers.
        steps = MaxUndo->GetText() == "0" ? 0 : MaxUndo->GetValue();
      }))
    return;
  Settings().MaxUndoSteps = static_cast<int32_t>(std::lround(steps));
  MyProject->UndoList.Trim();
  accept();
}

void ShowUndoHistory(TProject& project) {
  TUndoHistoryForm form(QApplication::activeWindow(), &project);
  form.exec();
}
