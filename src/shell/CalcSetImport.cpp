// The five sources the rainfall tab imports events from: another project, a lookup table, a
// multi-event storm, an IDF file and a TR-20 file.
#include <QCheckBox>
#include <QComboBox>

#include "exchange/ImportFolder.h"
#include "exchange/TR20.h"
#include "exchange/TR20Import.h"
#include "exchange/forms/ImportCommands.h"
#include "exchange/forms/ImportStatus.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "runoff/IDF.h"
#include "runoff/Storm.h"
#include "runoff/forms/EventLookupForm.h"
#include "runoff/forms/IDFselectForm.h"
#include "runoff/forms/StormDuratFrame.h"
#include "shell/CalcSet.h"
#include "forms/OtherProject.h"
#include "forms/Input1.h"
#include "forms/Input2.h"

namespace {

constexpr int EventsImportHelp = 6052;
constexpr int LookupP2Help = 6053;
constexpr double LookupP2Duration = 86400;  // s: the P2 event is the 24-hour one
constexpr double LookupP2Years = 2;

// ": " and the names of the incoming events the list now holds as they came, in their order; empty
// when none came in (the user kept the list's own of every name).
std::string NamesThatCameIn(const TRainEvents& incoming, const TRainEvents& list) {
  std::string names;
  for (int i = 0; i < incoming.Count(); ++i) {
    const TRainEvent& event = *incoming.GetEvent(i);
    const TRainEvent* held = list.FindByName(event.Name);
    // An event whose name is in the list with other values is left out, as the list's own was
    // kept. With "2-yr" taken and "10-yr" kept, the result is ": 2-yr".
    if (held && held->SameValues(event)) names += (names.empty() ? ": " : ", ") + event.Name;
  }
  return names;
}

// A new event of the name, for an import to fill in.
TRainEvent& NewEvent(TRainEvents& events, const std::string& name) {
  // Names are not checked for duplicates here. Callers fill the event in through the reference
  // before they add the next one.
  TRainEvent& event = *events.AddEvent();
  event.Name = name;
  return event;
}

}  // namespace

// Earlier notes come first and the latest last, which is the order ApplyRainTab adds them to the
// project.
TStringList TCalcSetForm::ImportNotes() const {
  TStringList notes = FEarlierImportNotes;
  if (!Events.Note.empty()) notes.push_back(Events.Note);
  return notes;
}

// Gives true to replace, false to merge and no value for Cancel, so callers must test for a value
// before reading it. An empty list has nothing to lose and gives false without a question.
std::optional<bool> TCalcSetForm::AskReplaceAllEvents() {
  // Events.Note holds a single note, which the coming import will overwrite, so the present one is
  // moved to the earlier notes. After a Cancel it is still found by ImportNotes.
  if (!Events.Note.empty()) FEarlierImportNotes.push_back(Events.Note);
  Events.Note.clear();
  if (Events.Count() == 0) return false;
  // No, the default, keeps the user's events: Enter never empties the list.
  const int answer = ShowMessageDlg(
      "Replace ALL current rainfall events?\r\rSelect Yes to remove all current events\ror No to merge with new events.",
      mtConfirmation, mbYes | mbNo | mbCancel, {}, mrNone, 0, 0, mrNo);
  if (answer == mrCancel) return std::nullopt;
  return answer == mrYes;
}

// Merges the incoming events into the dialog's list and returns how many were put. A negative
// result means the import was given up: notes and fields are left alone, and callers stop without
// a message. Text for the user comes back in said, for the caller to add to its own.
int TCalcSetForm::PutImportedEvents(const TRainEvents& incoming, bool replaceAll, std::string& said) {
  const int put = MergeEventsAsking(Events, incoming, said, {.ReplaceAll = replaceAll, .HelpContext = EventsImportHelp});
  if (put < 0) return put;
  // The events the earlier imports' notes name are gone.
  if (replaceAll) FEarlierImportNotes.clear();
  RefreshEvents();
  return put;
}

bool TCalcSetForm::ImportProjectEvents(const std::string& fileName, bool replaceAll, const std::string& pickedFile,
                                       const TStringList& passedOver) {
  try {
    // A picked file name marks the project as one made from a TR-20 file; otherwise fileName is
    // itself the user's choice.
    const bool fromTR20 = !pickedFile.empty();
    TProject source;
    // A project of the user's own is read for its events only; the one made of a TR-20 file is
    // read whole, as its header holds the file's P2.
    if (!fromTR20) source.Name = ChangeFileExt(ExtractFileName(fileName), "");
    LoadProjectFromFile(source, fileName, lmNoNodes, lsEvents | (fromTR20 ? lsNoRecordNotes : 0));
    // The events are gathered in a list that belongs to MyProject, because source ends with this
    // block.
    TRainEvents incoming(MyProject);
    for (int i = 0; i < source.RainEvents.Count(); ++i) incoming.AddOrUpdate(*source.RainEvents.GetEvent(i));
    // The P2 comes in the calculation units the source was read in, as the events do.
    const double p2 = source.P2 * MyProject->LengthUnitInFeet() / source.LengthUnitInFeet();
    // This has to precede the merge: with event-based P2 the value is written into the incoming
    // events, which then carry it into the list.
    const std::string p2Said = fromTR20 && p2 > 0 ? TakeFileP2(p2, incoming) : std::string();
    std::string said;
    if (PutImportedEvents(incoming, replaceAll, said) < 0) return false;
    // Written after the merge, since NamesThatCameIn compares the incoming events with what the
    // list holds by then.
    Events.Note = "Rainfall events imported from \"" + ExtractFileName(fromTR20 ? pickedFile : fileName) + "\"" +
                  NamesThatCameIn(incoming, Events);
    for (const std::string& line : passedOver) said += (said.empty() ? "" : "\r\r") + line;
    if (!p2Said.empty()) said += (said.empty() ? "" : "\r\r") + p2Said;
    if (!said.empty()) ShowMessageDlg(said, mtInformation, mbOK);
    return true;
  } catch (const std::exception& error) {
    ShowMessageDlg(error.what(), mtError, mbOK);
    return false;
  }
}

// With event-based P2 the file's value fills the incoming events that have none above 0, and
// nothing is said. Otherwise it goes into the P2 field if that is empty. A different value already
// there is kept, and the returned text says so.
std::string TCalcSetForm::TakeFileP2(double p2, TRainEvents& incoming) {
  if (EventP2->isChecked()) {
    for (int i = 0; i < incoming.Count(); ++i)
      if (!(incoming.GetEvent(i)->P2Depth > 0)) incoming.GetEvent(i)->P2Depth = p2;
    return {};
  }
  const TUnit& unit = *P2Depth->GetUnit();
  const std::string shown = P2Depth->GetText();
  if (shown.empty()) {
    P2Depth->SetValue(p2);
    return "The file's P2 of " + unit.FormatValue(p2, true) + " was taken as the project's P2.";
  }
  // The user's own P2 stays; a value the field cannot read is the user's to mend.
  try {
    // The values are compared as formatted, so a difference too small to show counts as equal and
    // needs no message. A field that cannot be read throws, and the code goes on to the "not
    // taken" text.
    if (unit.FormatValue(P2Depth->GetValue(), false) == unit.FormatValue(p2, false)) return {};
  } catch (const std::exception&) {
  }
  return "The file's P2 of " + unit.FormatValue(p2, true) + " was not taken: the project's P2 of " + shown +
         " stays.";
}

void TCalcSetForm::GetProjectEventsClick() {
  std::string file;
  // The file is chosen before the replace question, so giving up here leaves the list and its
  // notes as they were.
  if (!ChooseOtherProject("Import Rainfall Events from another project", MyProject->Path, file)) return;
  const std::optional<bool> replaceAll = AskReplaceAllEvents();
  if (replaceAll) ImportProjectEvents(file, *replaceAll);
}

void TCalcSetForm::GetLookupEventsClick() {
  const std::optional<bool> replaceAll = AskReplaceAllEvents();
  if (!replaceAll) return;
  // The lookup form is given the dialog's list itself, so PutImportedEvents is not used; clearing
  // the notes and refreshing the fields are done here.
  TEventLookupForm lookup(this, &Events, MyProject);
  lookup.ReplaceAll = *replaceAll;
  if (lookup.exec() != QDialog::Accepted) return;
  if (*replaceAll) FEarlierImportNotes.clear();
  // Set before RefreshEvents, which sorts the list and shows the sorting in force.
  Events.SetSorting(TEventSort::Manual);
  AssignLookupP2();
  RefreshEvents();
}

// Gives each event the storm depth of its matching 2-year, 24-hour event, or 0 without a match. If
// the depths come out as 3.0 and 3.4, P2 becomes event-based; if they are equal, one project P2 is
// enough and the event values are cleared.
void TCalcSetForm::AssignLookupP2() {
  for (int i = 0; i < Events.Count(); ++i) {
    TRainEvent* event = Events.GetEvent(i);
    const TRainEvent* match = Events.FindMatching(event, LookupP2Years, LookupP2Duration);
    event->P2Depth = match ? match->StormDepth : 0;
  }
  // With no event or just one, the loop has nothing to compare and same stays true.
  bool same = true;
  for (int i = 1; i < Events.Count(); ++i)
    same = same && Events.GetEvent(i)->P2Depth == Events.GetEvent(0)->P2Depth;
  if (same) {
    EventP2->setChecked(false);
    // The zeros matter: RefreshEvents ticks the box again if the list still counts an event with
    // P2.
    for (int i = 0; i < Events.Count(); ++i) Events.GetEvent(i)->P2Depth = 0;
    return;
  }
  EventP2->setChecked(true);
  ShowMessageDlg("Event-based P2 values have\rbeen established for these events.\rClick \"View All\" to review the events.",
                 mtInformation, mbOK, {}, mrOk, 0, LookupP2Help);
}

void TCalcSetForm::GetStormEventsClick() {
  if (!IsMultiEventStorm()) {
    ShowMessageDlg("Please select a multi-event storm first", mtInformation, mbOK, {}, mrOk, 0, EventsImportHelp);
    return;
  }
  const std::optional<bool> replaceAll = AskReplaceAllEvents();
  if (!replaceAll) return;
  // Read before the merge, because RefreshEvents may show another event and so change the storm
  // type and FStorm.
  const std::string stormName = StormType->GetText();
  TRainEvents incoming(MyProject);
  for (int i = 0; i < FStorm->CurveCount(); ++i) {
    const std::string curve = Trim(FStorm->CurveName(i));
    // Curves with a blank name or no depth above 0 make no event.
    if (curve.empty() || !(FStorm->CurveDepth(i) > 0)) continue;
    TRainEvent& event = NewEvent(incoming, curve);
    event.StormType = stormName;
    // The curve keeps its untrimmed name, so that it can be found in the storm again; the event's
    // own name is the trimmed one.
    event.StormCurve = FStorm->CurveName(i);
    event.StormDepth = FStorm->CurveDepth(i);
  }
  std::string said;
  const int put = PutImportedEvents(incoming, *replaceAll, said);
  if (put < 0) return;
  const std::string note = "Copied " + IntToStr(put) + " events from " + stormName + " storm";
  ShowMessageDlg(note + (said.empty() ? "" : "\r\r" + said), mtInformation, mbOK);
  Events.Note = note + NamesThatCameIn(incoming, Events);
}

void TCalcSetForm::GetIDFeventsClick() {
  ErrorTab = SCSRain;
  // The returns inside the lambda leave only the lambda, so ErrorTab is reset below on those paths
  // too.
  TryInput([this] {
    if (!FStorm) throw EInputError("Invalid storm type", StormType, -1, -1, 0);
    const double duration = StormDurat->GetMode() == TDurationMode::Default ? FStorm->CurveDuration()
                                                                           : StormDurat->GetDuration();
    if (!(duration > 0)) throw EInputError("Duration cannot be zero", StormDurat->DuratFrame->FocusTarget(), -1, -1, 0);
    TIDFselectForm select(MyProject, this);
    if (select.exec() != QDialog::Accepted) return;
    const TIDFdata* idf = select.IdfData();
    if (!idf) throw EInputError("No IDF file selected", nullptr, -1, -1, 0);
    // Allows one unit of slack: with a longest IDF duration of 86400, a storm of 86401 passes and
    // one of 86402 is refused.
    if (idf->MaxDuration() + 1 < duration)
      throw EInputError("Storm duration cannot be longer than IDF duration", nullptr, -1, -1, 0);
    const std::optional<bool> replaceAll = AskReplaceAllEvents();
    if (!replaceAll) return;
    std::string suffix = Trim(select.Suffix());
    if (!suffix.empty()) suffix = " " + suffix;
    const TStringList checked = select.CheckedEvents();
    TRainEvents incoming(MyProject);
    for (const std::string& name : checked) {
      TRainEvent& event = NewEvent(incoming, name + suffix);
      // Intensity times duration gives the depth: 0.0005 over 3600 is 1.8.
      event.StormDepth = idf->Intensity(name, duration) * duration;
      event.StormType = StormType->GetText();
      event.StormCurve = FStorm->CurveName();
      // A duration equal to the curve's own is left unset, in line with ReadEvent, which stores
      // such an event in default mode with duration 0.
      if (FStorm->CurveDuration() != duration) {
        event.StormDuration = duration;
        event.DurationMode = StormDurat->GetMode();
      }
    }
    std::string said;
    const int put = PutImportedEvents(incoming, *replaceAll, said);
    if (put < 0) return;
    const std::string note = "Defined " + IntToStr(put) + " rainfall events from " + idf->FileName + " IDF";
    ShowMessageDlg(note + (said.empty() ? "" : "\r\r" + said), mtInformation, mbOK);
    Events.Note = note + NamesThatCameIn(incoming, Events);
  });
  ErrorTab = nullptr;
}

void TCalcSetForm::GetTR20EventsClick() {
  const std::string tr20 = SelectTR20File();
  if (tr20.empty()) return;
  try {
    // A folder of this import's own: no other user can place or replace a file in it.
    TImportFolder folder(GetTempFolder());
    const std::string projectFile = folder.Path() + ChangeFileExt(ExtractFileName(tr20), ".pxp");
    TTR20ImportResult result;
    {
      // The inner block ends the status form before the messages and questions that follow.
      TImportStatusForm status(this, "Importing " + ExtractFileName(tr20));
      try {
        result = ImportTR20ToFile(tr20, projectFile, &status);
      } catch (const EImportCancelled&) {
        return;
      }
      // As the import of the file as a project logs them.
      for (const std::string& message : result.Messages) status.Log(message);
      status.Finish();
    }
    if (!result.FailureMessage.empty()) {
      ShowMessageDlg("TR-20 Import Failed: " + result.FailureMessage, mtError, mbOK, {}, mrNone, 0, TR20ImportFailedHelp);
      return;  // nothing was written
    }
    const std::string rainfall = ChangeFileExt(projectFile, ".pxr");
    if (FileExists(rainfall) && !MyProject->Path.empty()) {
      // The names are joined without a separator, so Path has to end in one.
      const std::string target = MyProject->Path + ExtractFileName(rainfall);
      // Answering No keeps the existing rainfall file, and the import of the events goes on.
      if (!FileExists(target) ||
          ShowMessageDlg("Replace existing rainfall file?\r\r" + target, mtConfirmation, mbYes | mbNo, {}, mrNone,
                         0, 0, mrNo) == mrYes) {
        WriteFileAtomic(target, ReadFileToString(rainfall));
        SetupRainfallFilePicker(StormType->Field, *MyProject, StormType->GetText());
      }
    }
    const std::optional<bool> replaceAll = AskReplaceAllEvents();
    // The TR-20 name goes along so that the note names the file the user picked and not the
    // temporary project.
    if (replaceAll) ImportProjectEvents(projectFile, *replaceAll, tr20, result.PassedOver);
  } catch (const std::exception& error) {
    ShowMessageDlg(error.what(), mtError, mbOK);
  }
}
