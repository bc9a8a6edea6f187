// Rainfall events: the design storms a project can run (rainfall file, curve, depth, duration and
// how it is applied), their [EVENT] keys, the project's ordered event list with its sorting, and
// the matching of an event by recurrence interval and duration.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;

// The result of a duration check.
struct TFinalDuration {
  double Duration = 0;  // s: the duration the event runs with
  std::string Status;   // "OK", "Updated" or "Error"
};

class TRainEvent {
public:
  // Bound to the project whose unit system its values are in (none: values taken as they are).
  explicit TRainEvent(TProject* project = nullptr);

  // Names empty; depth, duration and P2 depth 0; mode Default; AMC 2; one storm.
  void Clear();
  // Clears, then takes the event's keys (any case) out of lines, converting lengths from the
  // project's reading units. Lines left over are the caller's to check. Raises what the value
  // parsers raise ("Unknown duration mode: " + text, bad numbers), "Invalid <key> value: " +
  // text for a negative duration or depth, and "A storm duration needs the duration mode Scale
  // or Trim" for StormMode=Default with a duration. A mode without a duration reads as Default.
  void LoadFromStrings(TStringList& lines);
  // Appends the keys whose values differ from their defaults, lengths in the file's units.
  void SaveToStrings(TStringList& lines) const;
  // Copies every value but the project; lengths are rescaled when the two projects calculate in
  // different unit systems. Nothing for no source.
  void Assign(const TRainEvent* source);
  // Whether the two run the same storm (every value but the name and the project).
  bool SameValues(const TRainEvent& other) const;
  // Storm type and curve name, or the storm type alone when the curve is empty.
  std::string StormDescription() const;
  // Checks the duration against the curve's (see RainEvent.cpp). Silent: a failure gives status
  // "Error" and duration 0; otherwise it is raised again as a plain Exception.
  void CheckDuration(bool silent, TFinalDuration& result);

  std::string Name;        // such as "10-yr"
  std::string StormType;   // rainfall file name without folder and extension
  std::string StormCurve;  // curve within that file
  double StormDepth = 0;     // calculation length; 0: the curve's depth
  double StormDuration = 0;  // s; 0: the curve's duration
  double P2Depth = 0;        // calculation length: 2-year 24-hour depth; 0: none
  // Default goes with a duration of 0, Scale or Trim with a positive one.
  TDurationMode DurationMode = TDurationMode::Default;
  int32_t BackToBack = 1;  // storms in a row
  int32_t AMC = 2;         // antecedent moisture condition
  TProject* Project = nullptr;  // not owned
};

class TRainEvents;

// How MergeEventsAsking takes imported events in.
struct TEventMergeOptions {
  bool ReplaceAll = false;  // the user chose to replace every event of the list
  bool Quiet = false;       // nothing is asked: the list's own events of the same names stay
  int HelpContext = 0;      // of the question
};

// The one way imported events come into an event list: an import from another project or a
// TR-20 file, a multi-event storm, an IDF file, the rainfall lookup, a merge of projects. With
// ReplaceAll the list is emptied first (keeping its sorting). Otherwise it merges
// (TRainEvents::Merge): where some would take the place of the list's own of the same names
// holding other values, asks first, naming each with its depth and storm before and after: Yes
// replaces them, No (the default) keeps the list's own and adds the others, Cancel adds nothing.
// Quiet asks nothing and keeps the list's own. No incoming event changes nothing. The number of imported events the list now holds,
// or -1 when the user cancelled (the list as it was). said names every event the list lost or
// replaced (with its depth and storm before and after), kept (with both) and gained; empty when
// the list did not change and kept nothing.
int MergeEventsAsking(TRainEvents& events, const TRainEvents& incoming, std::string& said,
                      const TEventMergeOptions& options = {});

// The keys LoadFromStrings reads, each once, as the file writes them.
std::span<const char* const> RainEventKeys();

class TRainEvents {
public:
  explicit TRainEvents(TProject* project = nullptr) : Project(project) {}
  TRainEvents(const TRainEvents&) = delete;
  TRainEvents& operator=(const TRainEvents&) = delete;

  int Count() const { return static_cast<int>(Events.size()); }
  TRainEvent* GetEvent(int index) const;  // none outside 0..Count-1
  int IndexOf(const std::string& name) const;  // first of that name in any case, else -1
  TRainEvent* FindByName(const std::string& name) const;

  // A new cleared event bound to the list's project, appended.
  TRainEvent* AddEvent();
  // The event of the same name (any case), or a new one appended, after copying event into it.
  TRainEvent* AddOrUpdate(const TRainEvent& event);
  // The events of incoming that a merge would put in place of an event of this list: one of the
  // same name (any case) holding other values. In incoming's order.
  std::vector<const TRainEvent*> ReplacedInMerge(const TRainEvents& incoming) const;
  // Adds a copy of every event of incoming; one whose name (any case) an event of the list has
  // takes that event's place when replace, else the list's own stays as it is (one of the same
  // values stays either way). The number of events of incoming the list now holds.
  int Merge(const TRainEvents& incoming, bool replace);
  void Delete(int index);  // nothing outside 0..Count-1
  bool DeleteByName(const std::string& name);
  // Empties the list and the note; sorting back to Manual when resetSorting.
  void Clear(bool resetSorting);
  // Takes the source's project, sorting and a copy of every event; ends not modified.
  void Assign(const TRainEvents& source);
  int CountWithP2() const;

  TEventSort Sorting() const { return FSorting; }
  // Stores a different mode, sorts and marks modified.
  void SetSorting(TEventSort sorting);
  // Depth: ascending depth; Name: ascending by the name with its leading number padded to nine
  // digits, upper-cased; Manual leaves the order. Events of equal keys may change places.
  void Sort();

  // The event for a recurrence interval (years) and a duration (s): current when it fits, else
  // the only fitting event of the current event's name without its interval, else the only
  // fitting event at all; none otherwise. Current may be none.
  TRainEvent* FindMatching(TRainEvent* current, double years, double duration) const;

  std::string Note;       // where the events came from; cleared by Clear and Assign
  bool Modified = false;  // set by every change of the list; cleared by Assign
  TProject* Project = nullptr;  // not owned

private:
  std::vector<std::unique_ptr<TRainEvent>> Events;
  TEventSort FSorting = TEventSort::Manual;
};
