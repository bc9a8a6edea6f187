// The price list dialog and the price editor.
#include "shell/PriceList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Print.h"
#include "reports/TablePaint.h"
#include "forms/AppException.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/OtherProject.h"
#include "forms/StringGrid.h"

namespace {

// What a row showed when it was filled: while its cells still read so, it stands for this very
// price, so that an untouched row keeps its cost to the last digit.
struct TPriceRow {
  TPrice Price;
  std::string Item;
  std::string PriceText;
  std::string UnitName;
};

bool SamePrices(const std::vector<TPrice>& a, const std::vector<std::unique_ptr<TPrice>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Name != b[i]->Name || a[i].Cost != b[i]->Cost || a[i].UnitLabel != b[i]->UnitLabel ||
        a[i].UnitType != b[i]->UnitType)
      return false;
  return true;
}

}  // namespace

std::vector<TPrice> ReadPriceListFile(const TProject& into, const std::string& fileName) {
  TProject scratch;
  scratch.Name = "Import";  // a named project reads only the sections asked for
  scratch.InitCalcUnits(into.CalcSystem);
  LoadProjectFromFile(scratch, fileName, lmNoNodes, lsPrices);
  std::vector<TPrice> prices;
  for (const auto& price : scratch.Prices) prices.push_back(*price);
  return prices;
}

// ---- The price editor ----

TPriceEditForm::TPriceEditForm(QWidget* parent, TProject* project) : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Edit Price"));
  auto* layout = new QVBoxLayout(ClientArea);
  Price = new TInput6Frame(ClientArea, QStringLiteral("&Price:"), "CostEach");
  Price->setToolTip(QStringLiteral("Cost of one unit of the item"));
  layout->addWidget(Price);
}

void TPriceEditForm::btnOKClick() {
  if (TryInput([this] { Value = Price->GetValue(); })) accept();
}

// ---- The price list ----

TPriceListForm::TPriceListForm(QWidget* parent, TProject* project) : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Price List"));
  SetSizeable(true);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  PriceGrid = new TInput3Frame(ClientArea, {"Line", "Item", "Price", "Units", "Unit-Name"});
  PriceGrid->setObjectName(QStringLiteral("PriceGrid"));
  PriceGrid->Grid->SetColCount(5);
  PriceGrid->setMinimumSize(460, 260);
  PriceGrid->setToolTip(QStringLiteral("Double-click a row to edit its price"));
  layout->addWidget(PriceGrid, 1);
  MenuEditPrice = new QAction(QStringLiteral("&Edit Price..."), this);
  PriceGrid->PopupMenu->addSeparator();
  PriceGrid->PopupMenu->addAction(MenuEditPrice);
  // A double click opens the price editor rather than the cell's own editor.
  PriceGrid->Grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  connect(PriceGrid->Grid, &QAbstractItemView::doubleClicked, this, [this] { RunHandler([this] { btnEditClick(); }); });
  connect(MenuEditPrice, &QAction::triggered, this, [this] { RunHandler([this] { btnEditClick(); }); });
  PriceGrid->OnRowMoved = [this](int from, int to) { PriceGridRowMoved(from, to); };

  auto* buttons = new QHBoxLayout();
  btnEdit = new QPushButton(QStringLiteral("Edit..."), ClientArea);
  btnPrint = new QPushButton(QStringLiteral("Print"), ClientArea);
  btnImport = new QPushButton(QStringLiteral("Import..."), ClientArea);
  ShowCosts = new QCheckBox(QStringLiteral("Show Costs in all reports"), ClientArea);
  btnEdit->setToolTip(QStringLiteral("Edit the price of the selected item"));
  btnPrint->setToolTip(QStringLiteral("Print the price list"));
  btnImport->setToolTip(QStringLiteral("Take the prices of another project"));
  ShowCosts->setToolTip(QStringLiteral("Show cost estimates in the reports"));
  for (QWidget* widget : {static_cast<QWidget*>(btnEdit), static_cast<QWidget*>(btnPrint),
                          static_cast<QWidget*>(btnImport), static_cast<QWidget*>(ShowCosts)})
    buttons->addWidget(widget);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(btnEdit, &QPushButton::clicked, this, &TPriceListForm::btnEditClick);
  connect(btnPrint, &QPushButton::clicked, this, &TPriceListForm::btnPrintClick);
  connect(btnImport, &QPushButton::clicked, this, &TPriceListForm::btnImportClick);
}

void TPriceListForm::FormShow() {
  TDialog1Form::FormShow();
  std::vector<TPrice> prices;
  for (const auto& price : MyProject->Prices) prices.push_back(*price);
  FillGrid(prices);
  ShowCosts->setChecked(MyProject->ShowCosts);
}

void TPriceListForm::SetRow(int row, const TPrice& price) {
  const TUnit& unit = MyProject->GetIOUnit(price.UnitLabel);
  auto shown = std::make_shared<TPriceRow>();
  shown->Price = price;
  shown->Item = price.Name;
  shown->PriceText = unit.FormatCost(price.Cost, false);
  shown->UnitName = price.UnitLabel;
  PriceGrid->SetCellText(ItemColumn, row, shown->Item);
  PriceGrid->SetCellText(PriceColumn, row, shown->PriceText);
  PriceGrid->SetCellText(UnitsColumn, row, unit.LongLabel());
  PriceGrid->SetCellText(UnitNameColumn, row, shown->UnitName);
  PriceGrid->SetRowObject(row, std::move(shown));
}

void TPriceListForm::FillGrid(const std::vector<TPrice>& prices) {
  PriceGrid->Prepare();
  PriceGrid->ClearTable();
  PriceGrid->TruncateRows(static_cast<int>(prices.size()));
  for (std::size_t i = 0; i < prices.size(); ++i) SetRow(static_cast<int>(i), prices[i]);
  RenumberRows();
  FitColumns();
}

void TPriceListForm::FitColumns() {
  // Room for a typical entry, so that an item or price typed into a new row shows whole.
  const std::pair<int, const char*> typical[] = {
      {ItemColumn, "Storage chamber, large"}, {PriceColumn, "$ 00,000.00"}, {UnitsColumn, "cubic-yards"}};
  for (const auto& [column, text] : typical) PriceGrid->FitColumnTo(column, text);
  PriceGrid->AutoSizeColumns(-1, -1);
}

void TPriceListForm::RenumberRows() {
  for (int row = 0; row < PriceGrid->DataRowCount(); ++row) PriceGrid->SetCellText(0, row, IntToStr(row + 1));
}

void TPriceListForm::PriceGridRowMoved(int, int) { RenumberRows(); }

std::optional<TPrice> TPriceListForm::ReadRow(int row) {
  const std::string item = Trim(PriceGrid->GetCellText(ItemColumn, row));
  const std::string priceText = Trim(PriceGrid->GetCellText(PriceColumn, row));
  const std::string unitName = Trim(PriceGrid->GetCellText(UnitNameColumn, row));
  if (item.empty() && priceText.empty() && unitName.empty()) return std::nullopt;
  if (const auto* shown = PriceGrid->RowObjectAs<TPriceRow>(row);
      shown && shown->Item == item && shown->PriceText == priceText && shown->UnitName == unitName)
    return shown->Price;

  const auto refuse = [&](const std::string& message, int column) {
    throw EInputError(message, PriceGrid, row, column, FormHelpContext);
  };
  if (item.empty()) refuse("Line " + IntToStr(row + 1) + ": the item needs a name", ItemColumn);
  const std::string name = unitName.empty() ? std::string("CostEach") : unitName;
  if (!MyProject->InputUnits->FindUnit(name))
    refuse("Line " + IntToStr(row + 1) + ": unknown unit name \"" + name + "\"", UnitNameColumn);
  const TUnit& unit = MyProject->GetIOUnit(name);
  // The price reads with or without the currency mark in front.
  std::string number = priceText;
  const std::string mark = MyProject->CurrencySymbol();
  if (!mark.empty() && number.starts_with(mark)) number = Trim(number.substr(mark.size()));
  TPrice price;
  price.Name = item;
  price.UnitLabel = name;
  price.UnitType = unit.UnitType();
  try {
    price.Cost = unit.ParseInput(number);
  } catch (const Exception& error) {
    refuse("Line " + IntToStr(row + 1) + ": price " + error.Message, PriceColumn);
  }
  return price;
}

std::optional<TPrice> TPriceListForm::RowToPrice(int row) {
  try {
    return ReadRow(row);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

int TPriceListForm::FindRow(const std::string& name) {
  for (int row = 0; row < PriceGrid->UsedRowCount(); ++row)
    if (SameText(Trim(PriceGrid->GetCellText(ItemColumn, row)), name)) return row;
  return -1;
}

bool TPriceListForm::HasPrices() {
  for (int row = 0; row < PriceGrid->UsedRowCount(); ++row)
    if (!Trim(PriceGrid->GetCellText(ItemColumn, row)).empty()) return true;
  return false;
}

void TPriceListForm::btnEditClick() {
  PriceGrid->CommitEdit();
  const int row = PriceGrid->CurrentDataRow();
  const std::optional<TPrice> price = RowToPrice(row);
  if (!price) {
    ShowMessageDlg("Please select a valid line", mtError, mbOK);
    return;
  }
  TPriceEditForm editor(this, MyProject);
  editor.setWindowTitle(ModelTextToQt(price->Name));
  editor.Price->SetUnitName(price->UnitLabel);
  editor.Price->SetValue(price->Cost);
  if (editor.exec() != QDialog::Accepted) return;
  PriceGrid->SetCellText(PriceColumn, row, MyProject->GetIOUnit(price->UnitLabel).FormatCost(editor.Value, false));
}

void TPriceListForm::btnOKClick() {
  PriceGrid->CommitEdit();
  std::vector<TPrice> prices;
  const bool read = TryInput([&] {
    for (int row = 0; row < PriceGrid->UsedRowCount(); ++row) {
      std::optional<TPrice> price = ReadRow(row);
      if (!price) continue;
      // Two rows of one name would silently become one item.
      for (const TPrice& earlier : prices)
        if (SameText(earlier.Name, price->Name))
          throw EInputError("Line " + IntToStr(row + 1) + ": \"" + price->Name + "\" is listed twice", PriceGrid,
                            row, ItemColumn, FormHelpContext);
      prices.push_back(*price);
    }
  });
  if (!read) return;
  if (!SamePrices(prices, MyProject->Prices)) {
    MyProject->Prices.clear();
    MyProject->Changed(false, true, false);
    for (const TPrice& price : prices)
      MyProject->SetPrice(price.Name, price.UnitLabel, true, price.UnitType, price.Cost);
    MyProject->RequestReportRefresh();
  }
  MyProject->SetShowCosts(ShowCosts->isChecked());
  MyProject->RefreshResults(false);
  accept();
}

void TPriceListForm::btnPrintClick() {
  PriceGrid->CommitEdit();
  std::unique_ptr<TTableData> table = PriceGrid->AsTableData();
  table->Caption = "Price List";
  table->ColumnSpacing = 3;
  table->LineSpacing = 1.7;
  table->RowTitle = "       ";
  try {
    PrintTable(*table, true, false, false, false);
  } catch (const std::exception& error) {
    AbortPrintJob();
    ShowMessageDlg(error.what(), mtError, mbOK);
  }
}

void TPriceListForm::btnImportClick() {
  PriceGrid->CommitEdit();
  int answer = mrNo;
  if (HasPrices()) {
    answer = ShowMessageDlg("Replace all current prices?\r\rSelect Yes to remove all current prices\r"
                            "or No to merge with new prices.",
                            mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer != mrYes && answer != mrNo) return;
  }
  std::string fileName;
  if (!ChooseOtherProject("Import Price List from another project", MyProject->Path, fileName)) return;
  // The file is read whole before the grid changes: a file that fails leaves the list as it was,
  // and nothing reaches the project before OK.
  std::vector<TPrice> imported;
  try {
    imported = ReadPriceListFile(*MyProject, fileName);
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
    return;
  }
  if (answer == mrYes) PriceGrid->TruncateRows(0);
  for (const TPrice& price : imported) {
    int row = FindRow(price.Name);
    if (row < 0) row = PriceGrid->UsedRowCount();
    SetRow(row, price);
  }
  RenumberRows();
  FitColumns();
}
