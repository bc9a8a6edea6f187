// The rainfall event table.
#include "shell/EventView.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "project/Sutils.h"
#include "runoff/RainEvent.h"
#include "forms/AppException.h"
#include "forms/Input3.h"
#include "forms/StringGrid.h"

namespace {

// Shows the events of a rainfall event list as table rows for editing and, on OK, replaces the
// list's contents with what the table then holds. FormShow copies the events into cells and adds
// one spare row. btnOKClick commits the cell being edited, lets CheckRows refuse unusable rows
// while the list is still untouched, and only then has BuildEvents clear and refill it. Both
// passes walk the same rows and skip those without a name, so what one accepts the other has to be
// able to read. EventBasedP2 must be set before the dialog is shown, because it decides the
// columns.
constexpr int ColumnWidths[] = {20, 75, 120, 62, 45, 45, 33, 44, 28, 50, 44};
constexpr int HeaderRows = 2;

// The row's text of a column, trimmed.
std::string Cell(TInput3Frame& table, int column, int row) { return Trim(table.GetCellText(column, row)); }

// A cell's text as a message quotes it.
std::string Quoted(const std::string& text) { return text.empty() ? std::string("(blank)") : "\"" + text + "\""; }

// The words the mode column takes, as a message lists them: "Default, Scale or Trim".
std::string DurationModeChoices() {
  std::string choices;
  // The first mode is tested before the last, so a single mode would get no " or ". With three
  // modes the separators are nothing, ", " and " or ".
  for (int mode = 0; mode < DurationModeCount; ++mode)
    choices += (mode == 0 ? "" : mode + 1 == DurationModeCount ? " or " : ", ") +
               DurationModeToStr(static_cast<TDurationMode>(mode));
  return choices;
}

}  // namespace

TEventViewForm::TEventViewForm(QWidget* owner, TRainEvents* events, TProject* project)
    : TDialog1Form(owner, project), FEvents(events) {
  setObjectName(QStringLiteral("EventViewForm"));
  setWindowTitle(QStringLiteral("View/Edit Rainfall Events"));
  HelpContext = FormHelpContext;
  SetSizeable(true);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  // The titles stand in the order of the column enum, because cells are reached by those numbers.
  // A new column needs the same place in the enum, here and in ColumnWidths.
  EventTable = new TInput3Frame(ClientArea, {"#", "Event_Name", "Storm_Type", "Curve", "Mode",
                                             "Duration StormDurat", "B/B BBStorms", "Depth RainDepth",
                                             "AMC AMC", "Status", "P2 RainDepth"});
  EventTable->Grid->SetFixedRows(HeaderRows);
  layout->addWidget(EventTable);
  EventTable->OnRowMoved = [this](int from, int to) { EventTableGridRowMoved(from, to); };
  resize(720, 360);
}

void TEventViewForm::FormShow() {
  TInput3Frame& table = *EventTable;
  table.Prepare();
  // P2 is the last column, so cutting the count to its index, 10, drops that column alone and
  // leaves 0 to 9 where they were.
  if (!EventBasedP2) table.Grid->SetColCount(colP2);
  for (int column = 0; column < table.Grid->ColCount(); ++column)
    table.SetColumnWidth(column, ColumnWidths[column]);
  // Two heading rows, one row per event and an empty one for a new event: four events give seven
  // rows.
  table.Grid->SetRowCount(2 + FEvents->Count() + 1);
  for (int row = 0; row < FEvents->Count(); ++row) {
    TRainEvent& event = *FEvents->GetEvent(row);
    TFinalDuration check;
    // The duration and status shown come from this check, not straight from the event's stored
    // duration. For a mode other than Default, the number shown is also what BuildEvents stores
    // back.
    event.CheckDuration(true, check);
    table.SetCellText(colName, row, event.Name);
    table.SetCellText(colStormType, row, event.StormType);
    table.SetCellText(colCurve, row, event.StormCurve);
    table.SetCellText(colMode, row, DurationModeToStr(event.DurationMode));
    table.SetCellValueOrBlank(colDuration, row, check.Duration);
    table.SetCellText(colStatus, row, check.Status);
    table.SetCellValue(colBackToBack, row, event.BackToBack);
    table.SetCellValue(colDepth, row, event.StormDepth);
    table.SetCellValue(colAMC, row, event.AMC);
    if (EventBasedP2) table.SetCellValue(colP2, row, event.P2Depth);
  }
  // Every name, mode and number whole: "Default" and a storm type are read, not guessed.
  table.AutoSizeColumns(-1, -1);
  // Only moves made after the table is filled count as the user's.
  FRowsMoved = false;
}

void TEventViewForm::EventTableGridRowMoved(int from, int /*to*/) {
  // These are grid rows, headings included: the first event is row 2 here but row 0 in the cell
  // calls.
  if (from >= HeaderRows) FRowsMoved = true;
}

// Stops at the first cell it refuses by throwing EInputError with that cell's row and column, and
// changes neither table nor list. The curve is taken as typed, without a check.
void TEventViewForm::CheckRows() {
  TInput3Frame& table = *EventTable;
  std::vector<std::pair<std::string, int>> names;  // each name with its line
  const int rows = table.UsedRowCount();
  for (int row = 0; row < rows; ++row) {
    const std::string name = Cell(table, colName, row);
    // A name cleared deletes its event.
    if (name.empty()) continue;
    // Every refusal names the line, the event and the value it cannot take.
    const std::string line = "line " + IntToStr(row + 1);
    const auto refuse = [&](int column, const std::string& what, int helpContext, const std::string& advice) {
      throw EInputError(what + " in " + line + ", event \"" + name + "\"" + advice, &table, row, column,
                        helpContext);
    };
    const std::string stormType = Cell(table, colStormType, row);
    // With a list of types a blank cell is refused too, unless the list has a blank entry; without
    // one, whatever is typed passes.
    if (HasStormTypes && std::none_of(StormTypes.begin(), StormTypes.end(),
                                      [&](const std::string& type) { return SameText(type, stormType); }))
      refuse(colStormType, "Invalid Storm Type: " + Quoted(stormType), FormHelpContext, {});
    // Two events of one name could not be told apart: the second would never be run.
    for (const auto& [earlier, earlierRow] : names)
      if (SameText(earlier, name))
        throw EInputError("Duplicate event name: " + Quoted(name) + " in " + line + ", as in line " +
                              IntToStr(earlierRow + 1),
                          &table, row, colName, FormHelpContext);
    names.emplace_back(name, row);
    const std::string modeText = Cell(table, colMode, row);
    TDurationMode mode = TDurationMode::Default;
    try {
      mode = StrToDurationMode(modeText);
    } catch (const Exception&) {
      refuse(colMode, "Unknown duration mode: " + Quoted(modeText), FormHelpContext,
             ": the mode is " + DurationModeChoices());
    }
    // A number the column's unit refuses, named with the text typed where the reason does not.
    const auto number = [&](int column, bool blankIsZero) {
      const std::string text = Cell(table, column, row);
      if (blankIsZero && text.empty()) return;
      try {
        table.GetCellValue(column, row);
      } catch (const EInputError& error) {
        // The typed text goes in right after the column title. For title Depth and text abc, a
        // reason reading "Depth is not a number" becomes "Depth "abc" is not a number", and refuse
        // then adds the line and event. A reason that already quotes the text, or does not start
        // with the title, stays as it is.
        std::string what = error.Message;
        const std::string title = table.GetColumnTitle(column);
        if (!text.empty() && what.find(text) == std::string::npos && what.rfind(title + " ", 0) == 0)
          what.insert(title.size(), " " + Quoted(text));
        refuse(column, what, error.HelpContext, {});
      }
    };
    // In Default mode the duration cell may hold anything, because BuildEvents stores 0 without
    // reading it. In the other modes a blank passes and is stored as 0.
    if (mode != TDurationMode::Default) number(colDuration, true);
    number(colBackToBack, false);
    number(colDepth, false);
    number(colAMC, false);
    if (EventBasedP2) number(colP2, false);
  }
}

// Needs a table that CheckRows has just passed: the old events are cleared first, so a mode or
// number that failed to convert below would leave the list half filled.
void TEventViewForm::BuildEvents() {
  TInput3Frame& table = *EventTable;
  FEvents->Clear(false);
  const int rows = table.UsedRowCount();
  for (int row = 0; row < rows; ++row) {
    const std::string name = Cell(table, colName, row);
    if (name.empty()) continue;
    TRainEvent& event = *FEvents->AddEvent();
    event.Name = name;
    event.StormType = Cell(table, colStormType, row);
    event.StormCurve = Cell(table, colCurve, row);
    event.DurationMode = StrToDurationMode(Cell(table, colMode, row));
    event.StormDuration =
        event.DurationMode == TDurationMode::Default ? 0 : table.GetCellValueOrZero(colDuration, row);
    // Whole numbers are rounded, not cut: 2.6 is stored as 3, and a half goes away from zero.
    event.BackToBack = static_cast<int32_t>(std::lround(table.GetCellValue(colBackToBack, row)));
    event.AMC = static_cast<int32_t>(std::lround(table.GetCellValue(colAMC, row)));
    event.StormDepth = table.GetCellValue(colDepth, row);
    event.P2Depth = EventBasedP2 ? table.GetCellValue(colP2, row) : 0;
  }
  // Set on every OK, even when no cell was changed, since the list has been rebuilt anyway.
  FEvents->Modified = true;
}

void TEventViewForm::btnOKClick() {
  if (!TryInput([this] {
        // The commit comes first so that text still in the cell editor is checked and stored with
        // the rest.
        EventTable->CommitEdit();
        CheckRows();
      }))
    return;
  BuildEvents();
  // Without a moved row the list keeps the sorting it had.
  if (FRowsMoved) FEvents->SetSorting(TEventSort::Manual);
  accept();
}
