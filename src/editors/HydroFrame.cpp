// The manual series panel: its fields, the single and Multi-Event layouts, reading the grid back
// into tables, interpolation and the column clipboard.
#include "editors/HydroFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/EditorControls.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "forms/AppException.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/InputError.h"
#include "forms/InputUtils.h"
#include "forms/StringGrid.h"

namespace {

// Seconds. Load shows this step when there are no tables, or when the first table's step is not
// above zero, as BuildTable leaves it for a column with fewer than two values.
constexpr double DefaultStep = 3600;  // s
constexpr int MinimumRows = 48;
constexpr int TimeColumnWidth = 96;  // "Time (hours)" in full
// Item 0 of the event combo, ahead of the project's events, so project event i sits at item i + 1.
// BuildTable turns this word back into an empty event name, which is how a table for every event
// is stored.
constexpr const char* AnyEvent = "Any";

// The header of a table as the panel shows it: start, step and area.
bool SameHeader(const THydro& a, const THydro& b) {
  // Start and step are compared exactly, without a tolerance: they come straight from the tables,
  // not from rounded field text.
  return a.T0() == b.T0() && a.Dt() == b.Dt() && SameHydroArea(a.Area(), b.Area());
}

}  // namespace

// A snapshot of the panel as Load left it. Remember fills it; IsEdited compares the panel with it,
// and HeaderValue takes unrounded header values from it. Cells holds one list of texts per data
// column, without trailing blanks.
struct THydroFrame::TShown {
  double T0 = 0, Dt = 0, Area = 0, Imperv = 0;
  std::string Event;
  bool Multi = false;
  std::vector<std::vector<std::string>> Cells;
};

THydroFrame::THydroFrame(QWidget* parent, bool elevation) : QWidget(parent), FElevation(elevation) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QVBoxLayout();
  T0Frame = AddField<TInput6Frame>(this, fields, "&Starting time (to):", "RealTime");
  dtFrame = AddField<TInput6Frame>(this, fields, "&Time step (dt):", "TimeInc");
  AreaFrame = AddField<TInput6Frame>(this, fields, "&Inflow Area:", "AreaSmall",
                                     "Inflow area associated with this hydrograph");
  ImpervFrame = AddField<TInput6Frame>(this, fields, "I&mpervious Area:", "AreaPercent",
                                       "Portion of this area to be reported as impervious");
  if (elevation) AreaFrame->setToolTip(QStringLiteral("Inflow area associated with these elevations"));
  EventFrame = new TInput2Frame(this, QStringLiteral("&Event:"));
  // The combo must keep the order in which Load adds its items, because SingleLayout selects an
  // event by its position in the project.
  EventFrame->Sorted = false;
  EventFrame->setToolTip(elevation ? QStringLiteral("Use elevation data for this event")
                                   : QStringLiteral("Use hydrograph data for this event"));
  fields->addWidget(EventFrame);
  cbMultiEvent = new QCheckBox(QStringLiteral("&Multi-Event"), this);
  cbMultiEvent->setToolTip(elevation ? QStringLiteral("Enter separate elevations for each event")
                                     : QStringLiteral("Enter separate hydrograph for each event"));
  fields->addWidget(cbMultiEvent);
  btnInterpFlow = NewButton(this, "&Interpolate");
  btnInterpFlow->setToolTip(QStringLiteral("Interpolate for any blank values in the table"));
  fields->addWidget(btnInterpFlow, 0, Qt::AlignLeft);
  FlowMesg = new QLabel(elevation ? QStringLiteral("Elevation lines present") : QStringLiteral("Flow lines present"), this);
  fields->addWidget(FlowMesg);
  fields->addStretch(1);
  layout->addLayout(fields);

  Table = new TInput3Frame(this, {"Time RealTime", elevation ? "Elev. Elev" : "Flow LinkFlow"});
  Table->Grid->SetColCount(2);
  Table->Grid->SetRowCount(MinimumRows + 1);
  Table->ClearColumnOffered = Table->CopyColumnOffered = Table->PasteColumnOffered = true;
  Table->LoadOffered = true;
  layout->addWidget(Table, 1);

  // Both fields retime the whole time column as they are typed in; text that does not read yet
  // leaves the old times standing.
  for (TInput6Frame* time : {T0Frame, dtFrame})
    connect(time->Field, &QLineEdit::textChanged, this, [this] { TimeFieldChange(); });
  connect(cbMultiEvent, &QCheckBox::clicked, this, [this] {
    // SingleLayout and MultiEventLayout raise this flag while they set the box themselves, so that
    // a layout change in progress does not start another.
    if (FSettingMulti) return;
    RunHandler([this] { cbMultiEventClick(); });
    if (OnMultiEventClick) OnMultiEventClick();
  });
  connect(btnInterpFlow, &QPushButton::clicked, this, [this] { RunHandler([this] { btnInterpFlowClick(); }); });
  connect(Table->MenuClearColumn, &QAction::triggered, this, [this] { RunHandler([this] { MenuClearColumnClick(); }); });
  connect(Table->MenuCopyColumn, &QAction::triggered, this, [this] { RunHandler([this] { MenuCopyColumnClick(); }); });
  connect(Table->MenuPasteColumn, &QAction::triggered, this, [this] { RunHandler([this] { MenuPasteColumnClick(); }); });
  Table->OnChange = [this] { UpdateStatus(); };
  // Times belong to row positions, not to the values in them, so after a row has moved the time
  // column is written again from the start and step.
  Table->OnRowMoved = [this](int, int) { TimeFieldChange(); };
}

THydroFrame::~THydroFrame() = default;

void THydroFrame::Prepare() {
  // Runs once, before the panel's first use. It must take the title, unit and label text while
  // they are still those of the constructor: MultiEventLayout overwrites the column header with
  // event names, and UpdateStatus puts a count in front of the label's words. For that reason the
  // other entry points call it first.
  if (FPrepared) return;
  FPrepared = true;
  Table->Prepare();
  FDataTitle = Table->GetColumnTitle(1);
  FDataUnit = Table->GetColumnUnit(1);
  FSuffix = " " + QtTextToModel(FlowMesg->text());
  Table->SetColumnWidth(0, std::max(Table->Grid->ColWidth(0), TimeColumnWidth));
  dtFrame->Increment = 10 * dtFrame->GetUnit()->Resolution();
}

bool THydroFrame::IsMultiEvent() const { return cbMultiEvent->isChecked(); }

// Takes the word from the label's saved suffix: " Flow lines present" gives "Flow", and the
// elevation panel gives "Elevation".
std::string THydroFrame::QuantityWord() const { return FirstWord(Trim(FSuffix)); }

int THydroFrame::EventColumns() const { return FProject != nullptr ? FProject->EventCount() : 0; }

// ---- Loading ----

void THydroFrame::Load(const THydros& tables, TProject* project) {
  // The order matters: project and combo items come first, since the layouts look events up in
  // them, then the header fields, the grid, the snapshot, and last the times.
  Prepare();
  FProject = project;
  // Kept as the answer ReadTables gives when nothing was edited, and as the source of the
  // unrounded header values in Remember.
  FLoaded.Assign(tables);
  TDynamicStringArray events{AnyEvent};
  for (int i = 0; i < EventColumns(); ++i) events.push_back(project->EventName(i));
  EventFrame->SetItems(events);
  // With one event or none, a column per event would show nothing that the single layout does not.
  cbMultiEvent->setEnabled(EventColumns() > 1);
  FLoadedDiffer = false;
  if (tables.Count() > 0) {
    const THydro& first = tables.GetItem(0);
    T0Frame->SetValue(first.T0());
    dtFrame->SetValue(first.Dt() > 0 ? first.Dt() : DefaultStep);
    const THydroArea& area = first.Area();
    AreaFrame->SetValue(std::max(0.0, area.Total));
    // The field holds a fraction of the total, not an area: 50 impervious out of 200 gives 0.25. A
    // total of zero shows 0 instead of dividing by it.
    ImpervFrame->SetValue(area.Total > 0 ? area.Impervious / area.Total : 0);
    // The fields can show one header, the first table's. Any table that departs from it sets the
    // flag on which ReadTables refuses an edit of the Multi-Event layout.
    for (int32_t i = 1; i < tables.Count(); ++i)
      FLoadedDiffer = FLoadedDiffer || !SameHeader(first, tables.GetItem(i));
    // A lone table gets the single layout even when the project has several events; its own event
    // is then selected in the combo.
    if (tables.Count() > 1 && EventColumns() > 0)
      MultiEventLayout(tables);
    else
      SingleLayout(&first);
  } else {
    T0Frame->SetValue(0);
    dtFrame->SetValue(DefaultStep);
    AreaFrame->SetValue(0);
    ImpervFrame->SetValue(0);
    SingleLayout(nullptr);
  }
  // Remember has to follow the layout, because it records the cell texts, and the times have to
  // follow Remember, because HeaderValue looks in the snapshot. With a step of 600 s shown as
  // 0.167 hours, the rounded text would put row 10 at 6012 s instead of 6000 s.
  UpdateStatus();
  Remember();
  TimeFieldChange();  // now from the stored start and step, unrounded
}

void THydroFrame::SetDataColumns(int count) {
  // One column for the times plus at least one for data, so a count of 0 still leaves two columns.
  Table->Grid->SetColCount(1 + std::max(1, count));
}

void THydroFrame::BlankColumn(int column) {
  for (int row = 0; row < Table->DataRowCount(); ++row) Table->SetCellText(column, row, {});
}

void THydroFrame::FillColumn(int column, const THydro& table) {
  // Blanking first removes values of a longer earlier series that would otherwise remain below the
  // end of a shorter one.
  BlankColumn(column);
  for (int32_t i = 0; i < table.Count(); ++i) Table->SetCellValue(column, i, table.GetValue(i));
  TimeFieldChange();
}

void THydroFrame::SingleLayout(const THydro* table) {
  {
    // The inner block ends the flag's scope as soon as the box is set, so later clicks by the user
    // are handled again.
    const TFlagScope setting(FSettingMulti);
    cbMultiEvent->setChecked(false);
  }
  EventFrame->SetEnabled(true);
  EventFrame->SetIndex(0);
  SetDataColumns(1);
  Table->SetColumnHeader(1, FDataTitle, FDataUnit);
  BlankColumn(1);
  // Without a table the panel is left at "Any" with an empty column; just the times are written.
  if (table == nullptr) return TimeFieldChange();
  const std::string& event = table->EventName();
  if (!event.empty()) {
    const int index = FProject != nullptr ? FProject->EventIndex(event) : -1;
    if (index >= 0) {
      // Item 0 is "Any", so the project's event 2 is item 3. An event the project no longer has
      // leaves "Any" selected, and the ordinates are still loaded after the message.
      EventFrame->SetIndex(index + 1);
    } else {
      ShowMessageDlg(event + " event no longer exists.\r\rSelect desired event for " + QuantityWord() + " table.",
                     mtInformation, mbOK);
    }
  }
  FillColumn(1, *table);
}

void THydroFrame::MultiEventLayout(const THydros& tables) {
  {
    const TFlagScope setting(FSettingMulti);
    cbMultiEvent->setChecked(true);
  }
  // More than appearance: BuildTable takes a disabled combo as the sign of the Multi-Event layout
  // and then names the event by the column instead of by the combo.
  EventFrame->SetEnabled(false);
  const int events = EventColumns();
  SetDataColumns(events);
  for (int i = 0; i < events; ++i) {
    const int column = i + 1;
    Table->SetColumnHeader(column, FProject->EventName(i), FDataUnit);
    BlankColumn(column);
    // An event without a table keeps its blank column, ready for typing.
    if (const THydro* table = tables.Find(FProject->EventName(i), true)) FillColumn(column, *table);
  }
  TimeFieldChange();
}

void THydroFrame::TimeFieldChange() {
  double t0 = 0, dt = 0;
  try {
    t0 = HeaderValue(T0Frame, &TShown::T0, false);
    dt = HeaderValue(dtFrame, &TShown::Dt, false);
  } catch (const std::exception&) {
    return;  // the times wait until both fields read
  }
  const TUnit* unit = Table->GetColumnUnit(0);
  // Each row's time is computed from the start, not added to the row above, so rounding does not
  // build up: start 3600 and step 600 give row 3 the time 5400. Grid counts its fixed header rows
  // while Table's row numbers do not, hence the offset.
  for (int row = 0; row < Table->DataRowCount(); ++row)
    Table->Grid->SetCell(0, row + Table->Grid->FixedRows(), unit->FormatValue(t0 + dt * row, false));
}

// ---- Reading back ----

double THydroFrame::HeaderValue(TInput6Frame* field, double TShown::*shown, bool blankIsZero) {
  // The snapshot is asked first; a field the user changed is read from its text. Area and
  // imperviousness are read with blankIsZero, so leaving them empty means 0, while start and step
  // go through GetValue.
  if (FShown && field->SameAsValue((*FShown).*shown)) return (*FShown).*shown;
  return blankIsZero ? field->GetValueOrZero() : field->GetValue();
}

int THydroFrame::CurrentDataColumn() const {
  // A cursor in the time column counts as the first data column. The inner max keeps the upper
  // bound from falling below 1, which std::clamp requires.
  return std::clamp(Table->GetCol(), 1, std::max(1, Table->Grid->ColCount() - 1));
}

std::unique_ptr<THydro> THydroFrame::BuildTable(int column) {
  std::unique_ptr<THydro> table = FElevation ? std::make_unique<TElevTable>("") : std::make_unique<THydro>("");
  std::string event = EventFrame->isEnabled() ? EventFrame->GetText()
                      : FProject != nullptr   ? FProject->EventName(column - 1)
                                              : std::string();
  if (event == AnyEvent) event.clear();
  table->SetEventName(event);
  table->SetT0(HeaderValue(T0Frame, &TShown::T0, false));
  int length = 0;
  // Searches upward from the bottom for the last filled row. Blanks above it stay part of the
  // series: values in rows 0 and 4 give a length of 5, and rows 1 to 3 are read as 0 below.
  for (int row = Table->DataRowCount() - 1; row >= 0 && length == 0; --row)
    if (!Table->IsCellBlank(column, row)) length = row + 1;
  double dt = 0;
  // A series of one value or none has no interval, so the step field is not read at all and the
  // table is stored with a step of 0.
  if (length > 1) {
    dt = HeaderValue(dtFrame, &TShown::Dt, false);
    // A step of 0 would put every ordinate at the start: the link would see no inflow at all.
    if (!(dt > 0)) RaiseInputError(StripCaption(QtTextToModel(dtFrame->Caption->text())) + " must be greater than zero", dtFrame);
  }
  table->SetDt(dt);
  table->SetArea(MakeHydroArea(HeaderValue(ImpervFrame, &TShown::Imperv, true), HeaderValue(AreaFrame, &TShown::Area, true)));
  TDynamicRealArray values;
  for (int row = 0; row < length; ++row) values.push_back(Table->GetCellValueOrZero(column, row));
  table->SetValues(std::move(values));
  return table;
}

void THydroFrame::ReadTables(THydros& tables) {
  Prepare();
  // Cleared before anything can raise, so a caller that catches the error is left with an empty
  // list, or with the columns already read, and not with its former tables.
  tables.Clear();
  // Returning the loaded tables keeps what the panel cannot show, such as headers that differ
  // between events.
  if (!IsEdited()) return tables.Assign(FLoaded);
  if (IsMultiEvent() && FLoadedDiffer)
    RaiseInputError("The events' " + LowerCase(QuantityWord()) +
                        " tables differ in start time, time step or area: edit them one event at a time",
                    Table);
  bool single = false;
  for (int column = 1; column < Table->Grid->ColCount(); ++column) {
    std::unique_ptr<THydro> table = BuildTable(column);
    // Drops blank columns and those holding a single value of zero or less. Two or more values are
    // kept even if all of them are zero.
    if (table->Count() > 1 || (table->Count() == 1 && table->GetValue(0) > 0)) {
      single = single || table->Count() == 1;
      tables.Add(std::move(table));
    }
  }
  if (single) {
    const std::string quantity = FElevation ? "Elev" : "Flow";
    ShowMessageDlg("Using a single " + quantity + " value will give a constant " + quantity + " starting at To.",
                   mtInformation, mbOK | mbHelp, {}, mrOk, SingleValueSuppressBit, HelpContext);
  }
}

// Trailing blanks are cut so that empty rows at the bottom do not count as an edit: "1", "", "2",
// "", "" becomes three texts. The blank between the values stays, since it has a place in the
// series.
std::vector<std::vector<std::string>> THydroFrame::CellTexts() {
  std::vector<std::vector<std::string>> cells;
  for (int column = 1; column < Table->Grid->ColCount(); ++column) {
    std::vector<std::string>& texts = cells.emplace_back();
    Table->GetColumnStrings(column, texts);
    while (!texts.empty() && Trim(texts.back()).empty()) texts.pop_back();
  }
  return cells;
}

void THydroFrame::Remember() {
  FShown = std::make_unique<TShown>();
  const auto value = [](TInput6Frame* field) {
    // A field that does not read is recorded as 0, so that taking the snapshot cannot make Load
    // fail.
    try {
      return field->GetValueOrZero();
    } catch (const std::exception&) {
      return 0.0;
    }
  };
  FShown->T0 = value(T0Frame);
  FShown->Dt = value(dtFrame);
  FShown->Area = value(AreaFrame);
  FShown->Imperv = value(ImpervFrame);
  if (FLoaded.Count() > 0) {
    // The stored values themselves: a field that still shows them is unchanged.
    const THydro& first = FLoaded.GetItem(0);
    FShown->T0 = first.T0();
    // A stored step of 0 was shown as the default, so the value read from the field stays in the
    // snapshot. Recording 0 would make an untouched panel look edited. The imperviousness of a
    // table without area is treated alike.
    if (first.Dt() > 0) FShown->Dt = first.Dt();
    FShown->Area = std::max(0.0, first.Area().Total);
    if (first.Area().Total > 0) FShown->Imperv = first.Area().Impervious / first.Area().Total;
  }
  FShown->Event = EventFrame->GetText();
  FShown->Multi = IsMultiEvent();
  FShown->Cells = CellTexts();
}

bool THydroFrame::IsEdited() {
  // Before the first Load there is nothing to compare with, so the panel counts as edited and
  // ReadTables reads the grid.
  if (!FShown) return true;
  // Each field compared with the value it was given, so a rebinding of its unit is no edit.
  return !T0Frame->SameAsValue(FShown->T0) || !dtFrame->SameAsValue(FShown->Dt) ||
         !AreaFrame->SameAsValue(FShown->Area) || !ImpervFrame->SameAsValue(FShown->Imperv) ||
         EventFrame->GetText() != FShown->Event || IsMultiEvent() != FShown->Multi || CellTexts() != FShown->Cells;
}

// ---- Handlers ----

void THydroFrame::cbMultiEventClick() {
  Prepare();
  const bool checked = cbMultiEvent->isChecked();
  // Holds one table at most: the column under the cursor. Switching layouts carries that column
  // over and blanks the rest, so going from Multi-Event to single with the cursor in the third
  // event keeps that event's series and selects it in the combo. If the column cannot be read, the
  // new layout starts empty.
  THydros moved;
  try {
    // The panel still has the layout from before the click.
    std::unique_ptr<THydro> table = BuildTable(CurrentDataColumn());
    // A table for any event goes into the first event's column.
    if (table->EventName().empty() && EventColumns() > 0) table->SetEventName(FProject->EventName(0));
    moved.Add(std::move(table));
  } catch (const std::exception&) {
    // Nothing readable to move.
  }
  if (checked)
    MultiEventLayout(moved);
  else
    SingleLayout(moved.Count() > 0 ? &moved.GetItem(0) : nullptr);
  UpdateStatus();
}

void THydroFrame::UpdateStatus() {
  Prepare();
  int longest = 0;
  bool canInterpolate = false;
  for (int column = 1; column < Table->Grid->ColCount(); ++column) {
    // Rows 0, 1 and 4 filled give first 0, last 4 and filled 3: fewer than the 5 rows spanned, so
    // there is a gap to interpolate. An invalid cell rules its column out, but another column can
    // still enable the button. A blank column has last at -1 and adds 0 to the longest length.
    int first = -1, last = -1, filled = 0, invalid = 0;
    for (int row = 0; row < Table->DataRowCount(); ++row) {
      if (Table->IsCellBlank(column, row)) continue;
      if (first < 0) first = row;
      last = row;
      ++filled;
      if (!Table->IsCellValid(column, row)) ++invalid;
    }
    longest = std::max(longest, last + 1);
    if (invalid == 0 && first >= 0 && filled < last - first + 1) canInterpolate = true;
  }
  FlowMesg->setText(ModelTextToQt(std::to_string(longest) + FSuffix));
  btnInterpFlow->setEnabled(canInterpolate);
}

void THydroFrame::btnInterpFlowClick() {
  // Text still open in the cell editor has to reach the grid first, since it may fill the last gap
  // or create one.
  Table->CommitEdit();
  if (!btnInterpFlow->isEnabled()) return;
  for (int column = 1; column < Table->Grid->ColCount(); ++column) {
    try {
      // The last filled row seen so far. While it is -1 the blanks above the first value are
      // passed over, and blanks after the last value have no end point, so neither kind is filled.
      int from = -1;
      for (int row = 0; row < Table->DataRowCount(); ++row) {
        if (Table->IsCellBlank(column, row)) continue;
        const double to = Table->GetCellValue(column, row);
        if (from >= 0 && row > from + 1) {
          const double start = Table->GetCellValue(column, from);
          // Linear between the two filled neighbours: 10 in row 2 and 22 in row 5 give 10 + 12 * 1
          // / 3 = 14 in row 3 and 18 in row 4.
          for (int k = from + 1; k < row; ++k)
            Table->SetCellValue(column, k, start + (to - start) * (k - from) / (row - from));
        }
        from = row;
      }
    } catch (const std::exception&) {
      // A cell that does not read ends the work on its column.
    }
  }
  UpdateStatus();
}

void THydroFrame::MenuClearColumnClick() {
  BlankColumn(CurrentDataColumn());
  UpdateStatus();
}

void THydroFrame::MenuCopyColumnClick() {
  if (ColumnCopy == nullptr) return;
  try {
    // The copy goes through BuildTable, so inner blanks are copied as 0 and an unreadable start,
    // step or area fails it just as a bad cell does. A failed copy empties the clipboard, and a
    // later Paste then reports that there is nothing to paste rather than giving an older column.
    ColumnCopy->CopyFrom(*BuildTable(CurrentDataColumn()), true);
  } catch (const std::exception&) {
    ColumnCopy->SetLength(0);
  }
  UpdateStatus();
}

void THydroFrame::MenuPasteColumnClick() {
  if (ColumnCopy == nullptr) return;
  // Pasting blanks the column first: with nothing copied the user's ordinates would just vanish.
  if (ColumnCopy->Count() == 0) {
    ShowMessageDlg("There is no column to paste: copy one first.", mtInformation, mbOK);
    return;
  }
  const int column = CurrentDataColumn();
  BlankColumn(column);
  // Just the ordinates are pasted; the panel keeps its own start, step, area and event, so the
  // same values may fall at other times than in the column they came from.
  for (int32_t i = 0; i < ColumnCopy->Count(); ++i) Table->SetCellValue(column, i, ColumnCopy->GetValue(i));
  TimeFieldChange();
  UpdateStatus();
}
