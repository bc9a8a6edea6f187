// The subcatchment editor: its tabs, opening, the sub-area table and its lookups, and the two
// pickers.
#include "editors/SubcatEdit.h"

#include <QAction>
#include <QHeaderView>
#include <QScreen>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/GroundTable.h"
#include "editors/UHPick.h"
#include "exchange/DrawingLink.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "runoff/Subcat.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/StringGrid.h"

namespace {

constexpr int GeneralHelp = 4110;
constexpr int AreaHelp = 4120;
constexpr int UhHelp = 4250;
// The sub-area table's columns as designed (pixels; 0 hidden): the Description column is at
// least this wide and grows to its longest text.
constexpr int AreaWidths[] = {24, 78, 32, 177, 65, 0, 0, 0};

QPushButton* NewButton(QWidget* parent, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setAutoDefault(false);
  return button;
}

// A notice that does nothing when pressed: it only says why the table cannot be typed in.
QPushButton* NewNotice(QWidget* parent, const char* caption) {
  QPushButton* notice = NewButton(parent, caption);
  notice->setFlat(true);
  notice->hide();
  return notice;
}

QAction* NewRowItem(TInput3Frame* table, const char* caption, const QKeySequence& keys) {
  auto* item = new QAction(QString::fromUtf8(caption), table->PopupMenu);
  if (!keys.isEmpty()) {
    item->setShortcut(keys);
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  table->PopupMenu->insertAction(table->PopupMenu->actions().value(0), item);
  table->Grid->addAction(item);
  return item;
}

// A read-only output field.
TInput1Frame* NewOutput(QWidget* parent, const char* caption, const char* unitKey) {
  auto* field = new TInput1Frame(parent, QString::fromUtf8(caption), unitKey);
  field->Field->setReadOnly(true);
  field->Field->setBackgroundRole(QPalette::Midlight);
  field->Field->setFocusPolicy(Qt::NoFocus);
  return field;
}

// Keys that move around the grid or reach the menus rather than type into a cell.
bool IsTypingKey(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  return key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
         (!key->text().isEmpty() && key->text().at(0).isPrint());
}

}  // namespace

// ---- TTcPickForm ----

TTcPickForm::TTcPickForm(QWidget* parent) : TDialog1Form(parent) {
  setWindowTitle(QStringLiteral("Select New Tc Method"));
  HelpContext = FormHelpContext;
  auto* layout = new QVBoxLayout(ClientArea);
  TcList = new TInput5Frame(ClientArea);
  TcList->SortItems = false;
  layout->addWidget(TcList);
  MakePicker({TcList->ListBox});
  // A Ctrl-click can leave no method selected: OK then has nothing to take.
  connect(TcList->ListBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateOK(); });
}

void TTcPickForm::FormShow() {
  TDynamicStringArray names;
  for (int method = 0; method < TcMethodCount; ++method)
    names.push_back(TcMethodToLongStr(static_cast<TTcMethod>(method)));
  TcList->SetItems(names);
  UpdateOK();
  TcList->SetFocus();
}

void TTcPickForm::UpdateOK() { btnOK->setEnabled(TcList->GetIndex() >= 0); }

void TTcPickForm::btnOKClick() {
  Method = TcList->GetIndex();
  if (Method >= 0) accept();
}

// ---- TLandUsePickForm ----

TLandUsePickForm::TLandUsePickForm(TProject* project, const std::string& name)
    : TDialog1Form(nullptr, project), Name(name) {
  setWindowTitle(QStringLiteral("Select Land-Use"));
  HelpContext = FormHelpContext;
  auto* layout = new QVBoxLayout(ClientArea);
  LandUseList = new TInput5Frame(ClientArea);
  LandUseList->SortItems = false;
  layout->addWidget(LandUseList);
  MakePicker({LandUseList->ListBox});
  // As in the cover picker, OK waits for a land use: a row's name may match none of the list.
  connect(LandUseList->ListBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateOK(); });
}

void TLandUsePickForm::FormShow() {
  TDynamicStringArray names;
  for (int i = 0; i < MyProject->LandUses.Count(); ++i) names.push_back(MyProject->LandUses.GetItem(i).Name);
  LandUseList->SetItems(names);
  LandUseList->SetText(Name);
  UpdateOK();
  LandUseList->SetFocus();
}

void TLandUsePickForm::UpdateOK() { btnOK->setEnabled(!LandUseList->GetText().empty()); }

void TLandUsePickForm::btnOKClick() {
  const std::string chosen = LandUseList->GetText();
  if (chosen.empty()) return;
  Name = chosen;
  accept();
}

// ---- TSubcatEditForm: creation ----

TSubcatEditForm::TSubcatEditForm(TProject* project, TNode* node)
    : TNodeEditForm(project, node), MySubcat(static_cast<TSubcat*>(node)) {
  HelpContext = FormHelpContext;
  General->HelpContext = GeneralHelp;
  CreateGeneral();
  CreateAreaTab();
  CreateTcTab();
  CreateUhTab();
}

TSubcatEditForm::~TSubcatEditForm() {
  // The chooser's unit hydrograph is the form's to release.
  UHPick->FreeUH();
}

void TSubcatEditForm::CreateGeneral() {
  ImportPosition = new QCheckBox(QStringLiteral("Import node position automatically"), General);
  ImportPosMsg = NewNotice(General, "Manual node position not allowed with auto import");
  GeneralLayout->addWidget(ImportPosition);
  GeneralLayout->addWidget(ImportPosMsg);
  GeneralLayout->addStretch(1);
  connect(ImportPosition, &QCheckBox::toggled, this, [this] { RunHandler([this] { ImportPositionClick(); }); });
}

void TSubcatEditForm::CreateAreaTab() {
  AreaTab = AddTab(QStringLiteral("Area"), AreaHelp);
  auto* layout = new QVBoxLayout(AreaTab);
  AreaTable = new TInput3Frame(AreaTab, {"Line", "Area AreaSmall", "CN CN", "Description", "Land-Use",
                                         "CNindex", "SaveVal RatC", ""});
  AreaTable->Grid->SetColCount(8);
  for (int column = 1; column < 8; ++column) AreaTable->SetColumnWidth(column, AreaWidths[column]);
  // Widening the dialog widens the last column shown (Description, or Land-Use with land uses).
  AreaTable->Grid->horizontalHeader()->setStretchLastSection(true);
  LookupCN = NewRowItem(AreaTable, "&Lookup CN...", QKeySequence(Qt::CTRL | Qt::Key_Return));
  LookupLand = NewRowItem(AreaTable, "Land &Use...", {});
  FindSubarea = NewRowItem(AreaTable, "&Find Subarea", QKeySequence(Qt::CTRL | Qt::Key_F));
  layout->addWidget(AreaTable, 1);

  auto* totals = new QHBoxLayout();
  TotalArea = NewOutput(AreaTab, "Total Area:", "AreaSmall");
  Weighted = NewOutput(AreaTab, "Weighted CN:", "CN");
  totals->addWidget(TotalArea);
  totals->addWidget(Weighted);
  layout->addLayout(totals);

  auto* buttons = new QHBoxLayout();
  btnLookupCN = NewButton(AreaTab, "Lookup &CN...");
  btnLookupLand = NewButton(AreaTab, "Land &Use...");
  LargeAreas = new QCheckBox(QStringLiteral("&Large areas"), AreaTab);
  buttons->addWidget(btnLookupCN);
  buttons->addWidget(btnLookupLand);
  buttons->addStretch(1);
  buttons->addWidget(LargeAreas);
  layout->addLayout(buttons);
  ImportArea = new QCheckBox(QStringLiteral("Import areas automatically"), AreaTab);
  ImportAreaMsg = NewNotice(AreaTab, "Manual entry not allowed with auto import");
  layout->addWidget(ImportArea);
  layout->addWidget(ImportAreaMsg);

  // Land use goes in only through its picker.
  const bool landUse = MyProject->LandUse;
  btnLookupLand->setVisible(landUse);
  btnLookupLand->setEnabled(landUse);
  LookupLand->setVisible(landUse);
  LookupLand->setEnabled(landUse);
  if (!landUse) AreaTable->SetColumnWidth(LandUseColumn, 0);

  connect(btnLookupCN, &QPushButton::clicked, this, [this] { RunHandler([this] { LookupCN2Click(); }); });
  connect(LookupCN, &QAction::triggered, this, [this] { RunHandler([this] { LookupCN2Click(); }); });
  connect(btnLookupLand, &QPushButton::clicked, this, [this] { RunHandler([this] { LookupLandClick(); }); });
  connect(LookupLand, &QAction::triggered, this, [this] { RunHandler([this] { LookupLandClick(); }); });
  connect(FindSubarea, &QAction::triggered, this, [this] { RunHandler([this] { FindSubareaClick(); }); });
  connect(LargeAreas, &QCheckBox::toggled, this, [this] { RunHandler([this] { UpdateUnits(); }); });
  connect(ImportArea, &QCheckBox::toggled, this, [this] { RunHandler([this] { ImportAreaClick(); }); });
  connect(AreaTable->PopupMenu, &QMenu::aboutToShow, this, [this] { RunHandler([this] { AreaTablePopupMenuPopup(); }); });

  // The frame's own handling of each event runs first.
  TStringGrid* grid = AreaTable->Grid;
  grid->OnClick = [this, frameClick = grid->OnClick] {
    frameClick();
    AreaTableGridClick();
  };
  grid->OnExit = [this, frameExit = grid->OnExit] {
    frameExit();
    AreaTableGridExit();
  };
  grid->OnCellTextChanged = [this](int column, int row) { AreaCellTextChanged(column, row); };
  AreaTable->OnChange = [this] { UpdateAreaTotals(); };
  AreaTable->OnRowMoved = [this](int from, int to) { AreaTableGridRowMoved(from, to); };
  grid->installEventFilter(this);
  grid->viewport()->installEventFilter(this);
}

void TSubcatEditForm::CreateUhTab() {
  UhTab = AddTab(QStringLiteral("Unit Hydro"), UhHelp);
  auto* layout = new QVBoxLayout(UhTab);
  LocalUH = new QCheckBox(QStringLiteral("Use a different Unit Hydrograph for this subcatchment"), UhTab);
  UHPick = new TUHPickFrame(UhTab);
  layout->addWidget(LocalUH);
  layout->addWidget(UHPick);
  layout->addStretch(1);
  connect(LocalUH, &QCheckBox::toggled, this, [this] { RunHandler([this] { LocalUHClick(); }); });
}

// ---- Showing ----

void TSubcatEditForm::FormShow() {
  TNodeEditForm::FormShow();
  CNColumn = 2;
  CColumn = SaveColumn;
  ImportPosMsg->hide();
  ImportPosition->setEnabled(MySubcat->CanAutoImport(imPosition));
  ImportPosition->setChecked(MySubcat->IsAutoImported(imPosition));
  ImportPositionClick();

  LargeAreas->setChecked(MySubcat->IsDescribed() ? MySubcat->UsesLargeAreas() : MyProject->LargeAreas);
  UpdateUnits();
  if (MyProject->RunoffMethod == TRunoffMethod::Rational) {
    CNColumn = SaveColumn;
    CColumn = 2;
    AreaTable->SetColumnUnit(2, "C RatC", false);
    AreaTable->SetColumnUnit(SaveColumn, "SaveVal CN", false);
    Weighted->Caption->setText(QStringLiteral("Weighted C:"));
    Weighted->SetUnitName("RatC");
    // A C grid has no lookup of its own: the curve numbers' would read "Lookup CN..." under it.
    btnLookupCN->setEnabled(false);
    btnLookupCN->hide();
    LookupCN->setEnabled(false);
    LookupCN->setVisible(false);
  }
  FillAreaRows();
  FitAreaTable();
  RenumberAreaRows();
  UpdateAreaTotals();
  ImportAreaMsg->hide();
  ImportArea->setEnabled(MySubcat->CanAutoImport(imArea));
  ImportArea->setChecked(MySubcat->IsAutoImported(imArea));
  ImportAreaClick();

  FillTcRows();
  ImportTcMsg->hide();
  ImportTc->setEnabled(MySubcat->CanAutoImport(imTc));
  ImportTc->setChecked(MySubcat->IsAutoImported(imTc));
  ImportTcClick();

  const bool uhShown = MyProject->RunoffMethod == TRunoffMethod::ScsTr20 && MyProject->LocalUH;
  SetTabVisible(UhTab, uhShown);
  if (!uhShown) return;
  const bool own = !MySubcat->UHName.empty();
  UHPick->Fill(own ? MySubcat->UHName : MyProject->UH);
  LocalUH->setChecked(own);
  LocalUHClick();
}

void TSubcatEditForm::FillAreaRows() {
  for (int i = 0; i < MySubcat->SubAreaCount(); ++i) {
    const TSubArea& area = MySubcat->GetSubArea(i);
    AreaTable->SetCellValue(AreaColumn, i, area.Area);
    AreaTable->SetCellText(DescColumn, i, area.Desc);
    // The hidden coefficient rides along unchanged; blank stands for none.
    if (CColumn == SaveColumn)
      AreaTable->SetCellValueOrBlank(CColumn, i, area.C);
    else
      AreaTable->SetCellValue(CColumn, i, area.C);
    if (CNColumn == SaveColumn)
      AreaTable->SetCellValueOrBlank(CNColumn, i, area.CN);
    else
      AreaTable->SetCellValue(CNColumn, i, area.CN);
    AreaTable->SetCellText(CNindexColumn, i, area.CNindex);
    AreaTable->SetCellText(LandUseColumn, i, area.LandUse);
    AreaTable->SetCellText(AreaIDColumn, i, area.AreaID);
  }
}

void TSubcatEditForm::FitAreaTable() {
  TStringGrid& grid = *AreaTable->Grid;
  const QScreen* shownOn = screen();
  // The window frame beside the dialog, and what the dialog holds beside the grid: the tab page
  // shown now is laid out (the Area tab may not be yet), and the grid fills its page but for the
  // page's margins.
  const int frame = std::max(frameGeometry().width() - width(), 0);
  const int screenWidth = shownOn ? shownOn->availableGeometry().width() - frame : width();
  const QMargins margins = AreaTab->layout()->contentsMargins();
  const int around = width() - PageControl->currentWidget()->width() + margins.left() + margins.right();
  const int others = grid.WholeWidth() - grid.ColWidth(DescColumn);
  const int description = grid.FitColWidth(DescColumn, AreaWidths[DescColumn]);
  const int wanted = std::min(around + others + description, screenWidth);
  if (wanted > width()) resize(wanted, height());
}

void TSubcatEditForm::UpdateUnits() {
  const char* key = LargeAreas->isChecked() ? "AreaLarge" : "AreaSmall";
  AreaTable->SetColumnUnit(AreaColumn, std::string("Area ") + key, true);
  TotalArea->SetUnitName(key);
  UpdateAreaTotals();
}

void TSubcatEditForm::ImportPositionClick() { ImportPosMsg->setVisible(ImportPosition->isChecked()); }

void TSubcatEditForm::ImportAreaClick() {
  const bool manual = !ImportArea->isChecked();
  AreaTable->setEnabled(manual);
  btnLookupCN->setEnabled(manual && MyProject->RunoffMethod != TRunoffMethod::Rational);
  btnLookupLand->setEnabled(manual && MyProject->LandUse);
  ImportAreaMsg->setVisible(!manual);
}

void TSubcatEditForm::ImportTcClick() {
  const bool manual = !ImportTc->isChecked();
  TcTable->setEnabled(manual);
  btnEditTc->setEnabled(manual);
  ImportTcMsg->setVisible(!manual);
}

void TSubcatEditForm::LocalUHClick() { UHPick->UHframe->setEnabled(LocalUH->isChecked()); }

// ---- The area table ----

void TSubcatEditForm::RenumberAreaRows() {
  const int fixed = AreaTable->Grid->FixedRows();
  for (int row = 0; row < AreaTable->DataRowCount(); ++row)
    AreaTable->Grid->SetCell(0, row + fixed, std::to_string(row + 1));
}

void TSubcatEditForm::UpdateAreaTotals() {
  double total = 0, weightedSum = 0;
  for (int row = 0; row < AreaTable->DataRowCount(); ++row) {
    double area = 0;
    try {
      area = AreaTable->GetCellValue(AreaColumn, row);
    } catch (const std::exception&) {
      continue;
    }
    total += area;
    // A row with an area but no coefficient counts as 0 in the weighting.
    try {
      weightedSum += area * AreaTable->GetCellValue(2, row);
    } catch (const std::exception&) {
    }
  }
  TotalArea->SetValue(total);
  if (total > 0)
    Weighted->SetValue(weightedSum / total);
  else
    Weighted->SetText({});
}

void TSubcatEditForm::AreaTableGridClick() {
  UpdateAreaTotals();
  const int row = AreaTable->CurrentDataRow();
  if (row < 0) return;
  const std::string id = AreaTable->GetCellText(AreaIDColumn, row);
  // Tracking follows the project's Hot Track setting; finding always shows the entity.
  if (MyProject && !id.empty()) TrackDrawingEntity(*MyProject, id, false);
}

void TSubcatEditForm::AreaTableGridExit() { UpdateAreaTotals(); }

void TSubcatEditForm::AreaCellTextChanged(int column, int gridRow) {
  if (column != DescColumn && column != CNColumn) return;
  AreaTable->Grid->SetCell(CNindexColumn, gridRow, {});
}

void TSubcatEditForm::AreaTableGridDblClick() {
  const int column = AreaTable->GetCol();
  if ((column == 2 || column == DescColumn) && LookupCN->isEnabled())
    LookupCN2Click();
  else if (column == LandUseColumn && LookupLand->isEnabled())
    LookupLandClick();
}

bool TSubcatEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (AreaTable == nullptr) return TNodeEditForm::eventFilter(watched, event);
  TStringGrid* grid = AreaTable->Grid;
  if (watched == grid && event->type() == QEvent::KeyPress && AreaTable->GetCol() == LandUseColumn &&
      IsTypingKey(static_cast<QKeyEvent*>(event)))
    return true;  // land use is only chosen through the picker
  if (watched == grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const int column = AreaTable->GetCol();
    if (column == 2 || column == DescColumn || column == LandUseColumn) {
      RunHandler([this] { AreaTableGridDblClick(); });
      return true;
    }
  }
  if (TcTable != nullptr && watched == TcTable->Grid->viewport() &&
      event->type() == QEvent::MouseButtonDblClick) {
    RunHandler([this] { EditTcClick(); });
    return true;
  }
  return TNodeEditForm::eventFilter(watched, event);
}

void TSubcatEditForm::AreaTableGridRowMoved(int from, int /*to*/) {
  RenumberAreaRows();
  if (from < 0) UpdateAreaTotals();
}

void TSubcatEditForm::AreaTablePopupMenuPopup() {
  const int row = AreaTable->CurrentDataRow();
  FindSubarea->setEnabled(row >= 0 && !AreaTable->GetCellText(AreaIDColumn, row).empty());
}

void TSubcatEditForm::FindSubareaClick() {
  const int row = AreaTable->CurrentDataRow();
  if (MyProject && row >= 0) FindDrawingEntity(*MyProject, AreaTable->GetCellText(AreaIDColumn, row));
}

void TSubcatEditForm::LookupCN2Click() {
  const int row = AreaTable->CurrentDataRow();
  if (row < 0) return;
  struct TFocusBack {
    TInput3Frame* Table;
    ~TFocusBack() { Table->SetFocus(); }
  } focusBack{AreaTable};
  TGroundSelectForm picker(MyProject);
  picker.SelectCNindex(AreaTable->GetCellText(CNindexColumn, row));
  if (picker.exec() != QDialog::Accepted) return;
  const TCNRow& cover = picker.Result;
  AreaTable->SetCellText(CNColumn, row, cover.CN);
  AreaTable->SetCellText(DescColumn, row, cover.DescWithHSG);
  AreaTable->SetCellText(CNindexColumn, row, cover.CNindex);
  std::string landUse;
  if (MyProject->LandUse) {
    landUse = AreaTable->GetCellText(LandUseColumn, row);
    if (landUse.empty()) landUse = cover.LandUse;
    if (MyProject->LandUses.Find(landUse) == nullptr) PickLandUse(landUse);
  }
  AreaTable->SetCellText(LandUseColumn, row, landUse);
  FitAreaTable();
  UpdateAreaTotals();
}

void TSubcatEditForm::LookupLandClick() {
  const int row = AreaTable->CurrentDataRow();
  if (row < 0) return;
  std::string name = AreaTable->GetCellText(LandUseColumn, row);
  if (PickLandUse(name)) AreaTable->SetCellText(LandUseColumn, row, name);
  AreaTable->SetFocus();
}

bool TSubcatEditForm::PickLandUse(std::string& name) {
  TLandUsePickForm picker(MyProject, name);
  if (picker.exec() != QDialog::Accepted) return false;
  name = picker.Name;
  return true;
}

void RegisterSubcatEditor(TQtEditorServices& editors) {
  editors.RegisterNodeEditor(ntSubcat, [](TProject* project, TNode* node) {
    return std::make_unique<TSubcatEditForm>(project, node);
  });
}
