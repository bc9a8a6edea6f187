// The event lookup dialog: the table's rows in a grid, depths in the report's depth unit; the
// create dialog picks the distribution before the events are made.
#include "runoff/forms/EventLookupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/RainSources.h"
#include "runoff/forms/EventCreateForm.h"
#include "runoff/forms/RainfallFormUtils.h"

namespace {

// The rows shown below a selected row when the table has them.
constexpr int RowsBelowSelection = 10;

QTableWidgetItem* ReadOnlyItem(const std::string& text) {
  auto* item = new QTableWidgetItem(ModelTextToQt(text));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TEventLookupForm::TEventLookupForm(QWidget* parent, TRainEvents* events, TProject* project)
    : QDialog(parent), MyProject(project), Events(events) {
  setWindowTitle(tr("Rainfall Event Lookup"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* choices = new QHBoxLayout;
  LookupSelect = new QComboBox(this);
  StateSelect = new QComboBox(this);
  auto* lookupCaption = new QLabel(tr("&Lookup Table:"), this);
  lookupCaption->setBuddy(LookupSelect);
  auto* stateCaption = new QLabel(tr("&State:"), this);
  stateCaption->setBuddy(StateSelect);
  for (QWidget* widget : {static_cast<QWidget*>(lookupCaption), static_cast<QWidget*>(LookupSelect),
                          static_cast<QWidget*>(stateCaption), static_cast<QWidget*>(StateSelect)})
    choices->addWidget(widget);
  choices->addStretch();
  layout->addLayout(choices);
  EventsTable = new QTableWidget(this);
  EventsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  EventsTable->setSelectionMode(QAbstractItemView::SingleSelection);
  EventsTable->verticalHeader()->hide();
  layout->addWidget(EventsTable);
  auto* buttons = new QHBoxLayout;
  btnWebHelp = new QPushButton(tr("&Web Help"), this);
  btnOK = new QPushButton(tr("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnHelp = new QPushButton(tr("&Help"), this);
  buttons->addWidget(btnWebHelp);
  buttons->addStretch();
  for (QPushButton* button : {btnOK, btnCancel, btnHelp}) buttons->addWidget(button);
  layout->addLayout(buttons);

  connect(LookupSelect, &QComboBox::currentIndexChanged, this,
          &TEventLookupForm::LookupSelectFieldChange);
  connect(StateSelect, &QComboBox::activated, this, &TEventLookupForm::StateSelectFieldChange);
  connect(btnWebHelp, &QPushButton::clicked, this, &TEventLookupForm::btnWebHelpClick);
  connect(btnOK, &QPushButton::clicked, this, &TEventLookupForm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, &TEventLookupForm::btnHelpClick);
}

void TEventLookupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TEventLookupForm::FormShow() {
  const std::string setting = LookupFileSetting();
  const TStringList files = LookupFiles();
  {
    const QSignalBlocker blocker(LookupSelect);
    LookupSelect->clear();
    for (const std::string& file : files) LookupSelect->addItem(ModelTextToQt(file));
    LookupSelect->setCurrentIndex(
        LookupSelect->findText(ModelTextToQt(ChooseLookupFile(files, setting))));
  }
  LoadTable();
}

std::string TEventLookupForm::ChosenFile() const {
  return QtTextToModel(LookupSelect->currentText());
}

void TEventLookupForm::LoadTable() {
  TBusyCursorScope busy;
  EventsTable->clear();
  EventsTable->setRowCount(0);
  EventsTable->setColumnCount(0);
  StateSelect->clear();
  LookupTable = TLookupTable{};
  const std::string file = ChosenFile();
  if (file.empty()) return;
  if (!RunShowingErrors([&] { LookupTable = LoadLookupTable(file); })) return;

  const TTableLine& heading = LookupTable.Heading;
  const TUnit& depthUnit = MyProject->GetUnit("RainDepth");
  QStringList titles;
  for (const std::string& text : {heading.ID, heading.State, heading.County, heading.Storm})
    titles << ModelTextToQt(text);
  for (const std::string& text : heading.Depths)
    titles << ModelTextToQt(text + "\n" + depthUnit.InputCaption());
  EventsTable->setColumnCount(static_cast<int>(titles.size()));
  EventsTable->setHorizontalHeaderLabels(titles);
  EventsTable->setRowCount(static_cast<int>(LookupTable.Rows.size()));
  for (int r = 0; r < EventsTable->rowCount(); ++r) {
    const TTableLine& row = LookupTable.Rows[static_cast<std::size_t>(r)];
    int column = 0;
    for (const std::string& text : {row.ID, row.State, row.County, row.Storm})
      EventsTable->setItem(r, column++, ReadOnlyItem(text));
    for (std::size_t d = 0; d < heading.Depths.size(); ++d) {
      const double depth = LookupDepth(row, static_cast<int>(d), *MyProject);
      EventsTable->setItem(r, column++,
                           ReadOnlyItem(depth > 0 ? depthUnit.FormatValue(depth, false) : ""));
    }
  }
  for (const std::string& state : TableStates(LookupTable))
    StateSelect->addItem(ModelTextToQt(state));
  EventsTable->resizeColumnsToContents();
  ShowAllColumns();
  SelectRow(RowOfId(LookupTable, Settings().EventID));
}

void TEventLookupForm::ShowAllColumns() {
  // Wide enough for every column of the table beside its scroll bar, as far as the screen allows.
  const int columns = EventsTable->horizontalHeader()->length() + 2 * EventsTable->frameWidth() +
                      EventsTable->verticalScrollBar()->sizeHint().width();
  const int wanted = width() + columns - EventsTable->width();
  const QScreen* shownOn = screen();
  const int room =
      shownOn != nullptr ? shownOn->availableGeometry().width() - (frameGeometry().width() - width()) : wanted;
  if (wanted > width()) resize(std::min(wanted, room), height());
}

void TEventLookupForm::SelectRow(int row) {
  if (row < 0 || row >= EventsTable->rowCount()) return;
  const int below = std::min(row + RowsBelowSelection, EventsTable->rowCount() - 1);
  EventsTable->scrollToItem(EventsTable->item(0, 0));
  EventsTable->scrollToItem(EventsTable->item(below, 0));
  EventsTable->selectRow(row);
  EventsTable->scrollToItem(EventsTable->item(row, 0));
  EventsTable->setFocus();
}

int TEventLookupForm::SelectedRow() const {
  const QList<QTableWidgetItem*> selected = EventsTable->selectedItems();
  return selected.isEmpty() ? -1 : selected.front()->row();
}

void TEventLookupForm::LookupSelectFieldChange() {
  const int row = SelectedRow();
  if (row >= 0) Settings().EventID = LookupTable.Rows[static_cast<std::size_t>(row)].ID;
  LoadTable();
}

void TEventLookupForm::StateSelectFieldChange() {
  SelectRow(FirstRowOfState(LookupTable, QtTextToModel(StateSelect->currentText())));
}

void TEventLookupForm::btnWebHelpClick() {
  if (!ChosenFile().empty()) OpenRainfallSourcesPage();
}

int TEventLookupForm::ExecCreateForm(TEventCreateForm& form) { return form.exec(); }

void TEventLookupForm::btnOKClick() {
  const int row = SelectedRow();
  if (row < 0) {
    ShowMessageDlg("Please select a valid location", mtInformation, mbOK);
    return;
  }
  const TTableLine& line = LookupTable.Rows[static_cast<std::size_t>(row)];
  if (line.Storm.empty()) {
    ShowMessageDlg("No storm(s) defined for this location", mtInformation, mbOK);
    return;
  }
  TEventCreateForm create(this);
  create.ReplaceAll->setChecked(ReplaceAll);
  const TTableLine& heading = LookupTable.Heading;
  create.SetLocation(heading.State + ":  " + line.State, heading.County + ":  " + line.County,
                     RowDistributions(line));
  if (ExecCreateForm(create) != QDialog::Accepted) return;
  // A merge the user cancelled leaves the list as it was, and the lookup open.
  if (CreateLookupEvents(*Events, LookupTable, row, create.Choice(), *MyProject) < 0) return;
  accept();
}

void TEventLookupForm::btnHelpClick() { PlatformServices().Help->ShowHelpContext(EventLookupHelp); }
