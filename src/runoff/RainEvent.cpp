// Rainfall events and the project's event list: [EVENT] keys, duration check, sorting and
// matching by recurrence interval and duration.
#include "runoff/RainEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/Exception.h"
#include "project/FileNameValue.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "project/ValueRanges.h"
#include "runoff/Storm.h"

namespace {

// A value as file text; an event without a project writes its values as they are.
std::string FileText(const TProject* project, TUnitType type, double value) {
  if (project) return project->FormatFileValue(type, false, value);
  return FormatFileValue(TUnitsSystem::English, TUnitsSystem::English, type, false, value);
}

double FileNumber(const TProject* project, std::string text, TUnitType type) {
  if (project) return project->ParseFileValue(text, type, false);
  return ParseFileValue(text, TUnitsSystem::English, TUnitsSystem::English, type, false);
}

// A count written as a number, rounded; a value no 32-bit integer can hold is refused rather than
// turned into an arbitrary count.
int32_t FileCount(const std::string& text) {
  const double value = std::round(StrToFloatLoose(text));
  if (!(value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max()))
    throw Exception("'" + text + "' is not a valid integer value");
  return static_cast<int32_t>(value);
}

// A value of the quantity's range: the writer leaves out what is not above 0, so a negative value
// would come back as 0 after a save.
double RangedNumber(const TProject* project, const std::string& text, TUnitType type, TQuantity quantity,
                    const char* key) {
  const double value = FileNumber(project, text, type);
  CheckFileValue(quantity, value, key, text);
  return value;
}

// A count rounded as the file gives it, then checked against the quantity's range.
int32_t RangedCount(const std::string& text, TQuantity quantity, const char* key) {
  const int32_t count = FileCount(text);
  CheckFileValue(quantity, count, key, text);
  return count;
}

void AddLine(TStringList& lines, const char* key, const std::string& value) {
  lines.push_back(std::string(key) + "=" + value);
}

// The final duration of an event, 0 when its storm cannot be read.
double FinalDuration(TRainEvent& event) {
  TFinalDuration result;
  event.CheckDuration(true, result);
  return result.Duration;
}

}  // namespace

// ---- TRainEvent ----

std::span<const char* const> RainEventKeys() {
  static constexpr const char* Keys[] = {"RainEvent", "StormType", "StormCurve", "StormDurat", "StormMode",
                                         "StormDepth", "AMC",      "BBStorms",   "P2Depth"};
  return Keys;
}

TRainEvent::TRainEvent(TProject* project) : Project(project) { Clear(); }

void TRainEvent::Clear() {
  Name.clear();
  StormType.clear();
  StormCurve.clear();
  StormDepth = 0;
  StormDuration = 0;
  P2Depth = 0;
  DurationMode = TDurationMode::Default;
  AMC = 2;
  BackToBack = 1;
}

void TRainEvent::LoadFromStrings(TStringList& lines) {
  Clear();
  std::string value;
  if (TakeKeyValue(lines, "rainevent", value)) Name = value;
  TakeFileName(lines, "stormtype", StormType);
  if (TakeKeyValue(lines, "stormcurve", value)) StormCurve = value;
  if (TakeKeyValue(lines, "stormdurat", value))
    StormDuration = RangedNumber(Project, value, TUnitType::Time, TQuantity::Duration, "StormDurat");
  // A file without a mode but with a duration scales the storm to it.
  if (StormDuration > 0) DurationMode = TDurationMode::Scale;
  if (TakeKeyValue(lines, "stormmode", value)) {
    DurationMode = StrToDurationMode(value);
    // Default runs the curve's own duration, which a saved duration would turn into Scale.
    if (DurationMode == TDurationMode::Default && StormDuration > 0)
      throw Exception("A storm duration needs the duration mode Scale or Trim");
    // Without a duration the mode changes nothing; it reads as Default, as it is written.
    if (StormDuration == 0) DurationMode = TDurationMode::Default;
  }
  if (TakeKeyValue(lines, "stormdepth", value))
    StormDepth = RangedNumber(Project, value, TUnitType::Length, TQuantity::RainDepth, "StormDepth");
  if (TakeKeyValue(lines, "amc", value)) AMC = RangedCount(value, TQuantity::Amc, "AMC");
  if (TakeKeyValue(lines, "bbstorms", value))
    BackToBack = RangedCount(value, TQuantity::BackToBack, "BBStorms");
  if (TakeKeyValue(lines, "p2depth", value))
    P2Depth = RangedNumber(Project, value, TUnitType::Length, TQuantity::RainDepth, "P2Depth");
}

void TRainEvent::SaveToStrings(TStringList& lines) const {
  if (!Name.empty()) AddLine(lines, "RainEvent", Name);
  if (!StormType.empty()) lines.push_back(FileNameLine("StormType", StormType));
  if (!StormCurve.empty()) AddLine(lines, "StormCurve", StormCurve);
  if (StormDuration > 0)
    AddLine(lines, "StormDurat", FileText(Project, TUnitType::Time, StormDuration));
  // Scale is what a duration without a mode reads as, so only Trim needs saying.
  if (DurationMode > TDurationMode::Scale)
    AddLine(lines, "StormMode", DurationModeToStr(DurationMode));
  if (StormDepth > 0)
    AddLine(lines, "StormDepth", FileText(Project, TUnitType::Length, StormDepth));
  if (AMC != 2) AddLine(lines, "AMC", IntToStr(AMC));
  if (BackToBack != 1) AddLine(lines, "BBStorms", IntToStr(BackToBack));
  if (P2Depth > 0) AddLine(lines, "P2Depth", FileText(Project, TUnitType::Length, P2Depth));
}

void TRainEvent::Assign(const TRainEvent* source) {
  if (!source || source == this) return;
  double lengthFactor = 1;
  if (Project && source->Project && Project->CalcSystem != source->Project->CalcSystem)
    lengthFactor = Project->LengthUnitInFeet() / source->Project->LengthUnitInFeet();
  Name = source->Name;
  StormType = source->StormType;
  StormCurve = source->StormCurve;
  StormDepth = source->StormDepth * lengthFactor;
  StormDuration = source->StormDuration;
  P2Depth = source->P2Depth * lengthFactor;
  DurationMode = source->DurationMode;
  BackToBack = source->BackToBack;
  AMC = source->AMC;
}

bool TRainEvent::SameValues(const TRainEvent& other) const {
  return StormType == other.StormType && StormCurve == other.StormCurve &&
         StormDepth == other.StormDepth && StormDuration == other.StormDuration &&
         P2Depth == other.P2Depth && DurationMode == other.DurationMode &&
         BackToBack == other.BackToBack && AMC == other.AMC;
}

std::string TRainEvent::StormDescription() const {
  return StormCurve.empty() ? StormType : StormType + " " + StormCurve;
}

// A positive duration equal to the curve's own says nothing the curve does not: the event goes
// back to Default with duration 0, so that it follows the curve should the file change.
void TRainEvent::CheckDuration(bool silent, TFinalDuration& result) {
  try {
    if (!Project) throw InternalError("Rain event without a project");
    TStorm storm(StormType, *Project);
    storm.SelectCurve(StormCurve);
    const double curveDuration = storm.CurveDuration();
    result.Status = "OK";
    if (StormDuration > 0 && StormDuration == curveDuration) {
      DurationMode = TDurationMode::Default;
      StormDuration = 0;
      result.Status = "Updated";
    }
    result.Duration = StormDuration > 0 ? StormDuration : curveDuration;
  } catch (const std::exception& error) {
    if (!silent) throw Exception(error.what());
    result.Duration = 0;
    result.Status = "Error";
  }
}

// ---- TRainEvents ----

TRainEvent* TRainEvents::GetEvent(int index) const {
  return index >= 0 && index < Count() ? Events[index].get() : nullptr;
}

int TRainEvents::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Events[i]->Name, name)) return i;
  return -1;
}

TRainEvent* TRainEvents::FindByName(const std::string& name) const {
  return GetEvent(IndexOf(name));
}

TRainEvent* TRainEvents::AddEvent() {
  Events.push_back(std::make_unique<TRainEvent>(Project));
  Modified = true;
  return Events.back().get();
}

TRainEvent* TRainEvents::AddOrUpdate(const TRainEvent& event) {
  TRainEvent* target = FindByName(event.Name);
  if (!target) target = AddEvent();
  target->Assign(&event);
  Modified = true;
  return target;
}

std::vector<const TRainEvent*> TRainEvents::ReplacedInMerge(const TRainEvents& incoming) const {
  std::vector<const TRainEvent*> replacing;
  for (int i = 0; i < incoming.Count(); ++i) {
    const TRainEvent* event = incoming.GetEvent(i);
    const TRainEvent* own = FindByName(event->Name);
    if (own && !own->SameValues(*event)) replacing.push_back(event);
  }
  return replacing;
}

int TRainEvents::Merge(const TRainEvents& incoming, bool replace) {
  int put = 0;
  for (int i = 0; i < incoming.Count(); ++i) {
    const TRainEvent* event = incoming.GetEvent(i);
    const TRainEvent* own = FindByName(event->Name);
    // One of the same values stands already, under the name as the user wrote it.
    const bool differs = !own || !own->SameValues(*event);
    if (own && differs && !replace) continue;
    if (differs) AddOrUpdate(*event);
    ++put;
  }
  return put;
}

namespace {

// An event's depth and storm, as a merge names what it replaces and with what.
std::string DepthAndStorm(const TRainEvent& event) {
  std::string depth = "the curve's depth";
  if (event.StormDepth > 0) {
    depth = FloatToStrG(event.StormDepth);
    try {
      if (event.Project) depth = event.Project->GetUnit("RainDepth").FormatValue(event.StormDepth, true);
    } catch (const Exception&) {
      // No units set loaded: the value in the calculation's unit says what it can.
    }
  }
  const std::string storm = event.StormDescription();
  return storm.empty() ? depth : depth + " " + storm;
}

// "name: depth storm" of each event, a line each.
std::string EventLines(const std::vector<const TRainEvent*>& events) {
  std::string lines;
  for (const TRainEvent* event : events) lines += "\r" + event->Name + ": " + DepthAndStorm(*event);
  return lines;
}

// The question before a merge replaces events of the list: true for Yes, false for No, nothing
// for Cancel.
std::optional<bool> AskReplaceEvents(std::size_t count, const std::string& changes, int helpContext) {
  // The user's own events stay unless the user says otherwise.
  const bool one = count == 1;
  const int answer = ShowMessageDlg(
      IntToStr(static_cast<int64_t>(count)) +
          (one ? " of the new events has the name of an event of the project"
               : " of the new events have the names of events of the project") +
          ", with other values (the project's -> the new):\r" + changes +
          (one ? "\r\rReplace the project's event of this name?\r\rYes replaces it; No keeps it"
               : "\r\rReplace the project's events of these names?\r\rYes replaces them; No keeps them") +
          " and adds the other new events; Cancel adds no event.",
      mtConfirmation, mbYes | mbNo | mbCancel, {}, mrNone, 0, helpContext, mrNo);
  if (answer == mrCancel) return std::nullopt;
  return answer == mrYes;
}

}  // namespace

int MergeEventsAsking(TRainEvents& events, const TRainEvents& incoming, std::string& said,
                      const TEventMergeOptions& options) {
  said.clear();
  // Nothing to bring in never empties the list, whatever was answered before.
  if (incoming.Count() == 0) return 0;
  const std::vector<const TRainEvent*> replacing =
      options.ReplaceAll ? std::vector<const TRainEvent*>{} : events.ReplacedInMerge(incoming);
  std::string changes;
  for (const TRainEvent* event : replacing)
    changes += "\r" + event->Name + ": " + DepthAndStorm(*events.FindByName(event->Name)) + " -> " +
               DepthAndStorm(*event);
  bool replace = options.ReplaceAll;
  if (!replacing.empty() && !options.Quiet) {
    const std::optional<bool> answer = AskReplaceEvents(replacing.size(), changes, options.HelpContext);
    if (!answer) return -1;
    replace = *answer;
  }

  // Said before the list changes, naming the list's own events as they stood.
  const auto section = [&said](const std::string& heading, const std::string& lines) {
    if (lines.empty()) return;
    if (!said.empty()) said += "\r\r";
    said += heading + lines;
  };
  if (options.ReplaceAll) {
    std::vector<const TRainEvent*> removed;
    for (int i = 0; i < events.Count(); ++i) removed.push_back(events.GetEvent(i));
    section("Removed all the project's events:", EventLines(removed));
  }
  const bool one = replacing.size() == 1;
  if (replace)
    section(one ? "Replaced the project's own event of this name:" : "Replaced the project's own events of these names:",
            changes);
  std::string kept;
  for (const TRainEvent* event : replacing)
    if (!replace)
      kept += "\r" + event->Name + ": " + DepthAndStorm(*events.FindByName(event->Name)) +
              " (not the new " + DepthAndStorm(*event) + ")";
  section(one ? "Kept the project's own event of this name:" : "Kept the project's own events of these names:", kept);
  std::vector<const TRainEvent*> added;
  for (int i = 0; i < incoming.Count(); ++i)
    if (options.ReplaceAll || !events.FindByName(incoming.GetEvent(i)->Name)) added.push_back(incoming.GetEvent(i));
  section(added.size() == 1 ? "Added this event:" : "Added these events:", EventLines(added));

  if (options.ReplaceAll) events.Clear(false);
  return events.Merge(incoming, replace);
}

void TRainEvents::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Events.erase(Events.begin() + index);
  Modified = true;
}

bool TRainEvents::DeleteByName(const std::string& name) {
  const int index = IndexOf(name);
  if (index < 0) return false;
  Delete(index);
  return true;
}

void TRainEvents::Clear(bool resetSorting) {
  if (!Events.empty()) Modified = true;
  Events.clear();
  Note.clear();
  if (resetSorting) FSorting = TEventSort::Manual;
}

// A list bound to a project keeps it: its events stay in that project's unit system (the copies
// are rescaled) and never point at a project that may be freed before the list, such as the
// temporary project of an import.
void TRainEvents::Assign(const TRainEvents& source) {
  if (&source == this) return;
  if (!Project) Project = source.Project;
  FSorting = source.FSorting;
  Note.clear();
  Events.clear();
  for (const auto& event : source.Events) AddEvent()->Assign(event.get());
  Modified = false;
}

int TRainEvents::CountWithP2() const {
  return static_cast<int>(std::count_if(Events.begin(), Events.end(),
                                        [](const auto& event) { return event->P2Depth > 0; }));
}

void TRainEvents::SetSorting(TEventSort sorting) {
  if (sorting == FSorting) return;
  FSorting = sorting;
  Sort();
  Modified = true;
}

void TRainEvents::Sort() {
  switch (FSorting) {
    case TEventSort::Manual: return;
    // Events that sort alike ("5-Yr" and "05-Yr", two of one depth) are ordered by their exact
    // names, so that every sort of a list, whatever order it came in, gives one order: a save
    // and a reading back never change it.
    case TEventSort::Depth:
      std::stable_sort(Events.begin(), Events.end(), [](const auto& a, const auto& b) {
        if (a->StormDepth != b->StormDepth) return a->StormDepth < b->StormDepth;
        return a->Name < b->Name;
      });
      return;
    case TEventSort::Name:
      // Names order as node numbers do: a leading number padded to nine digits, upper-cased.
      std::stable_sort(Events.begin(), Events.end(), [](const auto& a, const auto& b) {
        const std::string keyA = NodeNumberKey(a->Name), keyB = NodeNumberKey(b->Name);
        if (keyA != keyB) return keyA < keyB;
        return a->Name < b->Name;
      });
      return;
  }
}

TRainEvent* TRainEvents::FindMatching(TRainEvent* current, double years, double duration) const {
  // The name without its interval; an absent current event counts as an empty name.
  std::string currentRest = current ? current->Name : std::string();
  const double currentYears = TakeYears(currentRest);
  if (current && currentYears == years && FinalDuration(*current) == duration) return current;

  TRainEvent* sameNamed = nullptr;
  TRainEvent* anyMatch = nullptr;
  int sameNamedCount = 0, matchCount = 0;
  for (const auto& event : Events) {
    std::string rest = event->Name;
    if (TakeYears(rest) != years || FinalDuration(*event) != duration) continue;
    ++matchCount;
    anyMatch = event.get();
    if (SameText(rest, currentRest)) {
      ++sameNamedCount;
      sameNamed = event.get();
    }
  }
  if (sameNamedCount == 1) return sameNamed;
  return matchCount == 1 ? anyMatch : nullptr;
}
