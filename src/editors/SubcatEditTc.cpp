// The subcatchment editor's Tc tab: a table of detached copies of the flow segments, each
// edited in its method's dialog on a further copy.
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/SubcatEdit.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "runoff/Subcat.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input3.h"
#include "forms/StringGrid.h"

namespace {

constexpr int MethodNotAllowedHelp = 9755;
constexpr int TcColumn = 1;
constexpr int MethodColumn = 2;
constexpr int TcDescColumn = 3;

}  // namespace

void TSubcatEditForm::CreateTcTab() {
  TcTab = AddTab(QStringLiteral("Tc"), 4130);
  auto* layout = new QVBoxLayout(TcTab);
  TcTable = new TInput3Frame(TcTab, {"Line", "Tc Tc", "Method", "Description"});
  TcTable->Grid->SetColCount(4);
  TcTable->Grid->SetEditing(false);
  TcTable->Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TcTable->SetColumnWidth(1, 70);
  TcTable->SetColumnWidth(2, 70);
  TcTable->SetColumnWidth(3, 200);
  EditTc = new QAction(QStringLiteral("&Edit Tc..."), TcTable->PopupMenu);
  EditTc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  EditTc->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  TcTable->PopupMenu->insertAction(TcTable->PopupMenu->actions().value(0), EditTc);
  TcTable->Grid->addAction(EditTc);
  layout->addWidget(TcTable, 1);

  auto* row = new QHBoxLayout();
  btnEditTc = new QPushButton(QStringLiteral("&Edit Tc..."), TcTab);
  btnEditTc->setAutoDefault(false);
  TotalTc = new TInput1Frame(TcTab, QStringLiteral("Total Tc:"), "Tc");
  TotalTc->Field->setReadOnly(true);
  TotalTc->Field->setFocusPolicy(Qt::NoFocus);
  row->addWidget(btnEditTc);
  row->addStretch(1);
  row->addWidget(TotalTc);
  layout->addLayout(row);
  ImportTc = new QCheckBox(QStringLiteral("Import Tc values automatically"), TcTab);
  ImportTcMsg = new QPushButton(QStringLiteral("Manual entry not allowed with auto import"), TcTab);
  ImportTcMsg->setFlat(true);
  ImportTcMsg->hide();
  layout->addWidget(ImportTc);
  layout->addWidget(ImportTcMsg);

  connect(btnEditTc, &QPushButton::clicked, this, [this] { RunHandler([this] { EditTcClick(); }); });
  connect(EditTc, &QAction::triggered, this, [this] { RunHandler([this] { EditTcClick(); }); });
  connect(ImportTc, &QCheckBox::toggled, this, [this] { RunHandler([this] { ImportTcClick(); }); });
  TcTable->OnRowMoved = [this](int, int) { TcTableGridRowMoved(); };
  TcTable->Grid->viewport()->installEventFilter(this);
}

std::shared_ptr<TTc0> TSubcatEditForm::CopySegment(const TTc0& segment) const {
  std::shared_ptr<TTc0> copy = MySubcat->NewTcSegment(static_cast<int>(segment.Method));
  copy->Assign(segment, false);
  return copy;
}

TTc0* TSubcatEditForm::TcAt(int row) const { return TcTable->RowObjectAs<TTc0>(row); }

void TSubcatEditForm::FillTcRows() {
  for (int i = 0; i < MySubcat->TcCount(); ++i) TcTable->SetRowObject(i, CopySegment(MySubcat->GetTc(i)));
  RefreshTcTable();
  TcTable->OnRowDuplicated = [this](int source, int target) { TcRowDuplicated(source, target); };
}

void TSubcatEditForm::RefreshTcTable() {
  double total = 0;
  const int fixed = TcTable->Grid->FixedRows();
  for (int row = 0; row < TcTable->DataRowCount(); ++row) {
    TcTable->Grid->SetCell(0, row + fixed, std::to_string(row + 1));
    TTc0* segment = TcAt(row);
    if (segment == nullptr) {
      for (int column = TcColumn; column <= TcDescColumn; ++column) TcTable->SetCellText(column, row, {});
      continue;
    }
    TcTable->SetCellText(TcDescColumn, row, segment->Desc);
    TcTable->SetCellText(MethodColumn, row, TcMethodToStr(segment->Method));
    try {
      TcTable->SetCellValue(TcColumn, row, segment->TravelTime());
      // The total is the sum of the times as they read, so that the column adds up.
      total += TcTable->GetColumnUnit(TcColumn)->ParseInput(TcTable->GetCellText(TcColumn, row));
    } catch (const std::exception&) {
      TcTable->SetCellText(TcColumn, row, {});
    }
  }
  TotalTc->SetValue(total);
}

void TSubcatEditForm::TcRowDuplicated(int sourceRow, int targetRow) {
  if (const TTc0* source = TcAt(sourceRow)) TcTable->SetRowObject(targetRow, CopySegment(*source));
  RefreshTcTable();
}

void TSubcatEditForm::TcTableGridRowMoved() { RefreshTcTable(); }

void TSubcatEditForm::EditTcClick() {
  const int row = TcTable->CurrentDataRow();
  if (row < 0) return;
  std::shared_ptr<TTc0> working;
  if (const TTc0* segment = TcAt(row)) {
    working = CopySegment(*segment);
  } else {
    TTcPickForm picker(this);
    if (picker.exec() != QDialog::Accepted) return;
    working = MySubcat->NewTcSegment(picker.Method);
  }
  if (working->IsAllowed()) {
    if (working->Edit()) TcTable->SetRowObject(row, working);
  } else {
    ShowMessageDlg(TcMethodToLongStr(working->Method) + " not allowed with " +
                       RunoffMethodToStr(MyProject->RunoffMethod) + " method",
                   mtError, mbOK | mbYesToAll, {}, mrNone, 0, MethodNotAllowedHelp);
  }
  RefreshTcTable();
}
