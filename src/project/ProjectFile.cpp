// The project file's frame: the [Pluvexis] header with its units keys, the [PRICES], [LANDUSE],
// [UNITS], [EVENT] and [NODE] sections, the reader's modes and section flags, and file access.
#include "project/ProjectFile.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/HeapPages.h"
#include "project/FileNameValue.h"
#include "project/Futils.h"
#include "project/LoadRecords.h"
#include "project/LoadTrace.h"
#include "project/Mesg.h"
#include "project/NodeSeparator.h"
#include "project/Project.h"
#include "project/ProjectHeader.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/RainEvent.h"

namespace {

// Where a load stands in its lines: the section being read runs from the index First (its header
// line) up to End. Not Known before the first section and after the last.
struct TLoadPlace {
  std::size_t First = 0;
  std::size_t End = 0;
  bool Known = false;
  std::vector<std::size_t> Lines;  // the index of each line the section's reader is given
  // When the reader stopped on an error: the lines at fault where it knows them (a key given
  // twice: both), else what it left of its lines, from which they are traced.
  std::vector<std::size_t> Fault;
  TStringList Left;
};

// A place at one line of the file (an index), with no section read yet.
TLoadPlace PlaceAtLine(std::size_t index) {
  TLoadPlace place;
  place.First = index;
  place.End = index + 1;
  place.Known = true;
  return place;
}

bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlankChar); }

// Equal without regard to ASCII case; upper is already in upper case.
bool MatchesUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != upper[i]) return false;
  }
  return true;
}

bool IsProjectSectionHeader(std::string_view line) {
  // Most lines are keys: only a line whose first character past the blanks is "[" can be one.
  // Compared in place, since every line of a file is asked.
  const auto first = std::find_if_not(line.begin(), line.end(), IsBlankChar);
  if (first == line.end() || *first != '[') return false;
  const auto last = std::find_if_not(line.rbegin(), line.rend(), IsBlankChar).base();
  const std::string_view name(&*first, static_cast<std::size_t>(last - first));
  // The file's own header too: given again, it ends the section before it and is refused.
  return MatchesUpper(name, "[EVENT]") || MatchesUpper(name, "[NODE]") ||
         MatchesUpper(name, "[UNITS]") || MatchesUpper(name, "[PRICES]") ||
         MatchesUpper(name, "[LANDUSE]") || MatchesUpper(name, "[PLUVEXIS]");
}

std::string& SourceTextStore() {
  static std::string text = "Pluvexis " + FullVersionText();
  return text;
}

void BeginSection(TStringList& lines, const char* header) {
  lines.push_back({});
  lines.push_back(header);
}

// ---- Writing ----

void WriteHeader(const TProject& project, TStringList& lines) {
  lines.push_back("CalcUnits=" + UnitsSystemToStr(project.CalcUnits));
  // Units sets are files of the data folders, named as the file system has them.
  lines.push_back(FileNameLine("InputUnits", project.InputUnitsName()));
  lines.push_back(FileNameLine("ReportUnits", project.ReportUnitsName()));
  WriteHeaderKeys(project, lines);
}

void WritePrices(const TProject& project, TStringList& lines) {
  if (project.Prices.empty()) return;
  BeginSection(lines, "[PRICES]");
  for (const auto& price : project.Prices) {
    std::string line =
        price->Name + "=" + project.FormatFileValue(price->UnitType, true, price->Cost);
    if (price->UnitLabel != "CostEach") {
      line += " " + price->UnitLabel;
      if (price->UnitType != TUnitType::None) line += " " + UnitTypeToStr(price->UnitType);
    }
    lines.push_back(line);
  }
}

void WriteLandUses(const TProject& project, TStringList& lines) {
  if (project.LandUses.IsEmpty() && project.PollutantCount() == 0) return;
  BeginSection(lines, "[LANDUSE]");
  std::string pollutants = "Pollutants=";
  for (const TPollutant& pollutant : project.Pollutants) pollutants += " " + pollutant.Name;
  lines.push_back(pollutants);
  for (const TLandUse& landUse : project.LandUses.Items) {
    std::string line = landUse.Name + "=";
    for (double concentration : landUse.Concentrations)
      line += " " + project.FormatFileValue(TUnitType::Density, false, concentration);
    lines.push_back(line);
  }
}

void WriteUnits(const TProject& project, TStringList& lines) {
  if (project.UnitLines.empty()) return;
  BeginSection(lines, "[UNITS]");
  lines.insert(lines.end(), project.UnitLines.begin(), project.UnitLines.end());
}

void WriteEvents(const TProject& project, TStringList& lines) {
  for (int i = 0; i < project.RainEvents.Count(); ++i) {
    BeginSection(lines, "[EVENT]");
    project.RainEvents.GetEvent(i)->SaveToStrings(lines);
  }
}

void WriteNode(const TNode& node, TStringList& lines) {
  BeginSection(lines, "[NODE]");
  lines.push_back("Number=" + node.Number);
  lines.push_back("Type=" + NodeTypeToStr(node.Type));
  node.WriteToList(lines, true);
}

// ---- Reading ----

// "Unknown units\r" + the reason, for a bad units key.
template <class Apply>
void ApplyUnitsKey(Apply apply) {
  try {
    apply();
  } catch (const Exception& error) {
    RaiseLoadError("Unknown units\r" + error.Message);
  }
}

// The header of a fresh project is read whole; otherwise only its FileUnits. Returns whether a
// View line gave a usable view.
bool ReadHeader(TProject& project, TStringList& lines, bool fresh, TLoadPlace& place, TLoadRecords& records) {
  // A key given twice would be taken from one of its lines without a word.
  if (std::size_t first = 0, second = 0; FindRepeatedKey(lines, IsHeaderKeyReadOnce, first, second)) {
    place.Fault = {place.Lines.at(first), place.Lines.at(second)};
    RaiseLoadError("Repeated item in file\r[Pluvexis] " + lines[second]);
  }
  // The lines as given: the units' and the event's keys are taken out before the others are read.
  const TStringList given = lines;
  std::string value;
  if (TakeKeyValue(lines, "FileUnits", value))
    ApplyUnitsKey([&] { project.ReadingUnits = StrToUnitsSystem(value, true); });
  if (!fresh) return false;
  if (TakeKeyValue(lines, "CalcUnits", value))
    ApplyUnitsKey([&] { project.InitCalcUnits(StrToUnitsSystem(value, true)); });
  if (TakeKeyValue(lines, "InputUnits", value))
    ApplyUnitsKey([&] { project.InputUnits->SetName(FileNameFromValue(value)); });
  if (TakeKeyValue(lines, "ReportUnits", value))
    ApplyUnitsKey([&] { project.ReportUnits->SetName(FileNameFromValue(value)); });

  if (const int named = FindKeyValue(lines, "RainEvent", value); named >= 0)
    records.CurrentEventLine = place.Lines.at(static_cast<std::size_t>(named)) + 1;
  try {
    project.CurrentEvent().LoadFromStrings(lines);
  } catch (const Exception& error) {
    RaiseLoadError("Bad rainfall data\r" + error.Message);
  }

  bool viewValid = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string lowerKey, key;
    SplitKeyValue(line, lowerKey, value, key);
    if (lowerKey == "cursor") throw Exception("Outdated project file", OutdatedFileHelp);
    try {
      ApplyHeaderKey(project, lowerKey, value, line);
    } catch (const Exception& error) {
      // The lines left are the given ones in their order less those taken: the line's place
      // among the given is found by walking both.
      std::size_t at = 0;
      for (std::size_t k = 0; at < given.size(); ++at)
        if (given[at] == lines[k] && k++ == i) break;
      place.Fault = {place.Lines.at(std::min(at, given.size() - 1))};
      RaiseLoadError(error.Message + "\r[Pluvexis] " + line);
    }
    if (lowerKey == "view")
      viewValid = project.View.X1 < project.View.X2 && project.View.Y1 < project.View.Y2;
  }
  return viewValid;
}

// A name the section gives twice: the second line would replace the first's record (or, for a
// land use, add to its loads) without a word.
void RefuseRepeatedNames(const TStringList& lines, TLoadPlace& place) {
  if (std::size_t first = 0, second = 0;
      FindRepeatedKey(lines, [](const std::string&) { return true; }, first, second)) {
    place.Fault = {place.Lines.at(first), place.Lines.at(second)};
    RaiseLoadError("Repeated item:\r" + lines[second]);
  }
}

// A key is the text before "=" as it stands: a tab or form feed there, which no key the program
// writes holds, would make a key no reader knows (a node's Number missing), or become part of a
// price's or land use's name, unseen.
void RefuseControlCharactersInKeys(const TStringList& lines, TLoadPlace& place) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t end = std::min(line.find('='), line.size());
    if (std::any_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(end),
                    [](char c) { return static_cast<unsigned char>(c) < ' '; })) {
      place.Fault = {place.Lines.at(i)};
      RaiseLoadError("Control character before the key: " + MarkControlCharacters(line.substr(0, end)));
    }
  }
}

// Reads each line of a section of name=value lines, naming the line at fault; a line without
// "=" is no record of the section (a header with text after it, whose lines would follow here).
template <class Read>
void ReadEachLine(const TStringList& lines, TLoadPlace& place, Read read) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    try {
      if (lines[i].find('=') == std::string::npos) throw Exception("Unknown item:\r" + lines[i]);
      read(lines[i]);
    } catch (const Exception&) {
      place.Fault = {place.Lines.at(i)};
      throw;
    }
  }
}

// A price line: name=cost [label [unit type]]; errors reach the caller as they are.
void ReadPrice(TProject& project, const std::string& line) {
  std::string lowerKey, value, name;
  SplitKeyValue(line, lowerKey, value, name);
  if (name.empty()) return;
  std::string costText = TakeWord(value);
  std::string label = TakeWord(value);
  if (label.empty()) label = "CostEach";
  const std::string typeName = Trim(value);
  const TUnitType type = typeName.empty() ? TUnitType::None : StrToUnitType(typeName);
  const double cost = project.ParseFileValue(costText, type, true);
  project.SetPrice(name, label, true, type, cost);
}

// A land-use line: the pollutants' names, or a land use's concentrations.
void ReadLandUse(TProject& project, const std::string& line) {
  std::string lowerKey, value, name;
  SplitKeyValue(line, lowerKey, value, name);
  if (lowerKey == "pollutants") {
    TDynamicStringArray names;
    AppendWords(names, value);
    for (const std::string& pollutant : names) project.AddPollutant(pollutant);
    return;
  }
  if (name.empty()) return;
  TLandUse* landUse = project.LandUses.Find(name, true);
  std::string word;
  for (std::size_t pos = 0; NextWord(value, pos, word);)
    landUse->AppendConcentration(project.ParseFileValue(word, TUnitType::Density, false));
}

void ReadUnitsSection(TProject& project, const TStringList& lines) {
  project.UnitLines = lines;
  // The sets fill again from the new lines on their next lookup.
  project.InputUnits->Clear();
  project.ReportUnits->Clear();
}

// An event whose storm type names no rainfall file the project's folder or the rainfall folder
// holds opens, and every calculation of it would fail with no line named: said at opening with
// the line, as a name that lists no event is. A Rational project's events run on intensities.
void NoteMissingRainfallFile(TProject& project, const TStringList& lines, const TLoadPlace& place,
                             TLoadRecords& records, const std::string& eventName) {
  std::string type;
  const int at = FindKeyValue(lines, "StormType", type);
  type = Trim(type);
  if (at < 0 || type.empty() || !records.Fresh || project.RunoffMethod == TRunoffMethod::Rational) return;
  const auto [known, added] = records.RainfallFiles.try_emplace(UpperCase(type), false);
  if (added) known->second = !FindDataFile(type + ".pxr", project.Path, GetRainfallFolder()).empty();
  if (known->second) return;
  ShowCalcMessage(NumberedMessage(2, TMesgKind::Note,
                                  "StormType=" + type + " names no rainfall file (" + type +
                                      ".pxr is in neither the project's folder nor the rainfall folder), so " +
                                      (eventName.empty() ? std::string("the current event") : "event " + eventName) +
                                      " cannot be calculated (line " +
                                      std::to_string(place.Lines.at(static_cast<std::size_t>(at)) + 1) + ")"),
                  &project, nullptr, "Current", false);
}

// A new event at the end of the list; a later event of the same name replaces an earlier one,
// which is said with both lines: an event pasted in twice would otherwise change the results
// unseen. A bad event is dropped again, so the list holds only events read whole.
void ReadEventSection(TProject& project, TStringList lines, TLoadPlace& place, TLoadRecords& records) {
  const std::size_t headerLine = place.First;
  TRainEvents& events = project.RainEvents;
  TRainEvent* event = events.AddEvent();
  const TStringList given = lines;
  try {
    event->LoadFromStrings(lines);
    if (!lines.empty()) throw Exception("Unknown line: " + lines.front());
  } catch (const Exception& error) {
    const std::string name = event->Name;
    events.Delete(events.Count() - 1);
    place.Left = std::move(lines);
    RaiseLoadError("Bad rainfall event " + name + "\r" + error.Message);
  }
  for (int i = events.Count() - 2; i >= 0; --i) {
    if (!SameText(events.GetEvent(i)->Name, event->Name)) continue;
    if (!records.Fresh) {
      events.Delete(i);
      continue;
    }
    const auto earlier = records.Events.find(UpperCase(event->Name));
    ShowCalcMessage(NumberedMessage(6, TMesgKind::Note,
                                    "Event " + event->Name + " of line " + std::to_string(headerLine + 1) +
                                        " replaces the event of that name" +
                                        (earlier == records.Events.end()
                                             ? std::string()
                                             : " of line " + std::to_string(earlier->second))),
                    &project, nullptr, "Current", false);
    events.Delete(i);
  }
  records.Events[UpperCase(event->Name)] = headerLine + 1;
  NoteMissingRainfallFile(project, given, place, records, event->Name);
}

// Takes the key's line out of the lines before the first sub-section; false when absent.
bool TakeFrameKey(TStringList& lines, const char* key, std::string& value) {
  const int index = FindKeyValue(lines, key, value);
  if (index < 0) return false;
  lines.erase(lines.begin() + index);
  return true;
}

// The index in the file of the key's line among the section's lines, as the reader is given them;
// none when the section has no such line.
std::vector<std::size_t> FrameKeyLine(const TStringList& lines, const char* key, const TLoadPlace& place) {
  std::string value;
  const int index = FindKeyValue(lines, key, value);
  if (index < 0) return {};
  return {place.Lines.at(static_cast<std::size_t>(index))};
}

// A node routed into itself is a loop, refused as a longer loop is: the node's setter would
// store no outflow, and the link would be gone unseen, from the results and from the next save.
void RefuseOutflowToItself(const TNode& node, const TStringList& lines) {
  std::string target;
  for (int i = FindKeyValue(lines, "Outflow", target, 0); i >= 0;
       i = FindKeyValue(lines, "Outflow", target, i + 1))
    if (SameText(Trim(target), node.Number))
      throw Exception("Illegal loop involving " + node.GetLabel() + ": " +
                      lines[static_cast<std::size_t>(i)]);
}

// separator: the one that moves the nodes of this load clear of the others, made for the first.
void ReadNodeSection(TProject& project, TStringList lines, int loadMode, TLoadPlace& place,
                     TLoadRecords& records, std::optional<TNodeSeparator>& separator) {
  std::vector<TLoadRecords::TReferenceLine> references;
  if (records.Fresh) references = TLoadRecords::ReferenceLines(lines, place.Lines);
  std::string typeText, number;
  const std::vector<std::size_t> typeLine = FrameKeyLine(lines, "Type", place);
  const std::vector<std::size_t> numberLine = FrameKeyLine(lines, "Number", place);
  if (!TakeFrameKey(lines, "Type", typeText)) {
    place.Fault = {place.First};
    RaiseLoadError("Missing node type");
  }
  const TNodeType type = StrToNodeType(typeText);
  if (type < ntSubcat || type > ntText) {
    place.Fault = typeLine;
    RaiseLoadError("Invalid node type: " + typeText);
  }
  if (!TakeFrameKey(lines, "Number", number) || number.empty()) {
    place.Fault = numberLine.empty() ? std::vector<std::size_t>{place.First} : numberLine;
    RaiseLoadError("Missing node number");
  }
  const std::string typeName = NodeTypeToStr(type);
  if (TNode* existing = project.FindNode(number)) {
    if (loadMode == lmSkipDuplicates) {
      // Opening a file, both places are named: either may be the node the user meant to keep.
      std::string where;
      if (const auto first = records.Nodes.find(UpperCase(number)); first != records.Nodes.end())
        where = " (line " + std::to_string(place.First + 1) + "; the node of line " +
                std::to_string(first->second) + " is kept)";
      ShowCalcMessage(NumberedMessage(1, TMesgKind::Note,
                                      typeName + " " + number + " Duplicate node number skipped" + where),
                      &project, existing, "Current", false);
      return;
    }
    number.clear();  // the factory gives the next free number
  }
  TNode* node = project.CreateNode(type, number);
  if (records.Fresh) {
    records.Nodes[UpperCase(node->Number)] = place.First + 1;
    records.AddReferences(*node, std::move(references));
  }
  try {
    RefuseOutflowToItself(*node, lines);
    node->ReadFromList(lines);
    if (CheckSectionEnd(lines)) throw Exception("Unknown item:\r" + lines.front());
  } catch (const Exception& error) {
    place.Left = std::move(lines);
    RaiseLoadError(error.Message + "\rin " + typeName + " " + node->Number);
  }
  // A pasted node must not hide a node already on the diagram.
  if (loadMode != lmSkipDuplicates) {
    if (!separator) separator.emplace(project, project.NodeDiam / 4, node);
    separator->Separate(*node);
  }
}

// A fresh project's current event: a copy of the listed event it names, made current again so
// that the event selector and the caches follow. A Rational project whose IDF events cannot be
// listed keeps the event it names.
// A name that lists no event leaves the current event unnamed, a custom one: the file's reference
// is said with its line, as one to a missing node is.
void SelectReadEvent(TProject& project, const TLoadRecords& records) {
  TRainEvent& current = project.CurrentEvent();
  // An unnamed current event is a custom one, never a copy of an unnamed listed event.
  if (!current.Name.empty()) current.Assign(project.RainEvents.FindByName(current.Name));
  if (project.RunoffMethod == TRunoffMethod::Rational && project.EventCount() == 0) return;
  const std::string name = project.CurrentEventName();
  if (!project.SelectEvent(name, true) && !name.empty() && records.Fresh && records.CurrentEventLine > 0)
    ShowCalcMessage(NumberedMessage(2, TMesgKind::Note,
                                    "RainEvent=" + name + " names no event of the file, so the current event is a "
                                    "custom one without a name (line " + std::to_string(records.CurrentEventLine) + ")"),
                    &project, nullptr, "Current", false);
}

}  // namespace

// ---- Interface ----

const std::string& ProjectSourceText() { return SourceTextStore(); }
void SetProjectSourceText(const std::string& text) { SourceTextStore() = text; }

void RaiseLoadError(const std::string& message) {
  // A line the message quotes is the file's own: one of megabytes (another program's file under
  // a project's name) is shown by its start, so the message stays one a window can show.
  constexpr std::size_t Shown = 200;
  std::string text;
  std::size_t start = 0;
  while (start <= message.size()) {
    const std::size_t end = std::min(message.find('\r', start), message.size());
    const std::size_t length = end - start;
    text += length > Shown ? message.substr(start, Shown) + "... (" + IntToStr(static_cast<int64_t>(length)) +
                                 " characters)"
                           : message.substr(start, length);
    if (end == message.size()) break;
    text += '\r';
    start = end + 1;
  }
  throw Exception("Cannot load file\r\r" + text, LoadErrorHelp);
}

namespace {

// The lines a project is read from, one at a time, numbered as ReadTextLines numbers the file's:
// a list's, copied, or moved out when the caller gives them up (not const).
template <class TLines>
class TListLines {
public:
  explicit TListLines(TLines& lines) : Lines(lines) {}
  bool AtEnd() const { return Position >= Lines.size(); }
  std::string_view Line() const { return Lines[Position]; }
  std::string Take() { return std::move(Lines[Position++]); }
  void Skip() { ++Position; }
  std::size_t Index() const { return Position; }

private:
  TLines& Lines;
  std::size_t Position = 0;
};

// A text's lines, walked as they are taken: a large file's lines are never all made at once.
class TTextLines {
public:
  explicit TTextLines(std::string_view text) : Walker(text) { Skip(); }
  bool AtEnd() const { return !HasLine; }
  std::string_view Line() const { return Current; }
  std::string Take() {
    std::string line(Current);
    Skip();
    return line;
  }
  void Skip() {
    if (HasLine) ++Position;
    HasLine = Walker.Next(Current);
  }
  std::size_t Index() const { return Position; }

private:
  TTextLineWalker Walker;
  std::string_view Current;
  bool HasLine = false;
  std::size_t Position = 0;
};

// The first line (an index) of a text that reads as UTF-8, and the first that can only be
// Windows-1252 (a byte that is no UTF-8); a byte-order mark at the start makes the first line UTF-8.
struct TEncodedLines {
  bool Marked = false;
  std::optional<std::size_t> Utf8, Ansi;
};

TEncodedLines FindEncodedLines(std::string_view bytes) {
  TEncodedLines found;
  found.Marked = bytes.starts_with("\xEF\xBB\xBF");
  if (found.Marked) found.Utf8 = 0;
  const auto plain = [](std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  TTextLineWalker walker(bytes.substr(found.Marked ? 3 : 0));
  std::size_t index = 0;
  for (std::string_view line; walker.Next(line) && !(found.Utf8 && found.Ansi); ++index)
    if (!plain(line)) (LooksLikeUtf8(line) ? found.Utf8 : found.Ansi).emplace(index);
  return found;
}

// Takes the next section: skips to a line whose first character past its blanks is "[" (that
// line, raw, is the header) and collects the lines after it up to the next project-level section header ([EVENT], [NODE],
// [UNITS], [PRICES], [LANDUSE], any case and padding), dropping blank lines. Leaves the lines at
// that header. False when no section is left.
// place: the indexes of the section's header line and of the line past its end.
template <class TSource>
bool TakeSectionOf(TSource& lines, std::string& header, TStringList& section, TLoadPlace& place) {
  header.clear();
  section.clear();
  place.Lines.clear();
  // Before the first section, lines that head none go (a note written above the header). A line
  // whose first character past its blanks is "[" heads a section as it stands, and is refused
  // by name if it is no header of one: skipped, a header moved right by a blank would lose its
  // section unseen.
  while (!lines.AtEnd()) {
    const std::string_view line = lines.Line();
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlankChar);
    if (first != line.end() && *first == '[') break;
    lines.Skip();
  }
  if (lines.AtEnd()) return false;
  place.First = lines.Index();
  place.Known = true;
  header = lines.Take();
  while (!lines.AtEnd() && !IsProjectSectionHeader(lines.Line())) {
    if (IsBlankLine(lines.Line())) {
      lines.Skip();
    } else {
      place.Lines.push_back(lines.Index());
      section.push_back(lines.Take());
    }
  }
  place.End = lines.Index();
  return true;
}

}  // namespace

void SaveProjectToStrings(TProject& project, TStringList& lines, bool full) {
  lines.push_back("[Pluvexis]");
  lines.push_back("FileUnits=" + UnitsSystemToStr(project.FileUnits));
  if (full) {
    WriteHeader(project, lines);
    WritePrices(project, lines);
    WriteLandUses(project, lines);
    WriteUnits(project, lines);
  }
  WriteEvents(project, lines);
  if (full) project.Nodes.Sort(CompareNodeTypeAndNumber);
  for (const TNode* node : project.Nodes)
    if (full || node->Selected) WriteNode(*node, lines);
}

namespace {

// The number of node sections from where the lines stand on, leaving them there.
template <class TSource>
int CountNodeSections(TSource lines) {
  int count = 0;
  for (; !lines.AtEnd(); lines.Skip()) {
    // As the reader takes a header: the whole line, from its first character.
    const std::string_view line = lines.Line();
    if (!line.empty() && line[0] == '[' && MatchesUpper(line, "[NODE]")) ++count;
  }
  return count;
}

// place: where the section being read lies, so that an error can be traced to its line.
template <class TSource>
void LoadFromLines(TProject& project, TSource& lines, int loadMode, int sectionFlags,
                   TLoadPlace& place) {
  const bool fresh = project.Name.empty();
  const bool recordNotes = fresh && !(sectionFlags & lsNoRecordNotes);
  if (fresh) {
    loadMode = lmSkipDuplicates;
    sectionFlags = lsAllSections;
    project.SetDefaults();
  }
  project.ReadingUnits = project.FileUnits;

  TuneHeap();
  if (lines.AtEnd()) RaiseLoadError("File is empty");
  std::string header;
  TStringList section;
  const bool anySection = TakeSectionOf(lines, header, section, place);
  if (!anySection || header != "[Pluvexis]") {
    if (!anySection) place = PlaceAtLine(0);  // the first line should have been the header
    RaiseLoadError("Missing [Pluvexis] header");
  }
  TLoadRecords records;
  records.Fresh = recordNotes;
  // The header lines of the sections a file holds once: a second would replace the first's
  // settings, or be read as a node's lines.
  const std::size_t headerLine = place.First;
  std::optional<std::size_t> unitsLine;
  RefuseControlCharactersInKeys(section, place);
  const bool viewValid = ReadHeader(project, section, fresh, place, records) || !fresh;
  if (fresh) project.FileUnits = project.ReadingUnits;
  if (project.Sources.empty() || project.Sources.back() != ProjectSourceText())
    project.Sources.push_back(ProjectSourceText());

  if (loadMode != lmNoNodes) project.Nodes.Reserve(CountNodeSections(lines));
  std::optional<TNodeSeparator> separator;
  while (TakeSectionOf(lines, header, section, place)) {
    const std::string name = UpperCase(header);
    RefuseControlCharactersInKeys(section, place);
    if (name == "[PLUVEXIS]") {
      place.Fault = {headerLine, place.First};
      RaiseLoadError("The header " + header + " is given twice: a file holds one");
    } else if (name == "[UNITS]") {
      if (unitsLine) {
        place.Fault = {*unitsLine, place.First};
        RaiseLoadError("The section [UNITS] is given twice: a file holds one");
      }
      unitsLine = place.First;
      if (sectionFlags & lsUnits) ReadUnitsSection(project, section);
    } else if (name == "[PRICES]") {
      RefuseRepeatedNames(section, place);
      if (sectionFlags & lsPrices) ReadEachLine(section, place, [&](const std::string& line) { ReadPrice(project, line); });
    } else if (name == "[LANDUSE]") {
      RefuseRepeatedNames(section, place);
      if (sectionFlags & lsLandUse) {
        project.ClearPollutants();
        ReadEachLine(section, place, [&](const std::string& line) { ReadLandUse(project, line); });
      }
    } else if (name == "[EVENT]") {
      if (sectionFlags & lsEvents) ReadEventSection(project, section, place, records);
    } else if (name == "[NODE]") {
      if (loadMode != lmNoNodes) ReadNodeSection(project, std::move(section), loadMode, place, records, separator);
    } else {
      place.Fault = {place.First};
      RaiseLoadError("Unknown section: " + name);
    }
  }
  place.Known = false;
  if (recordNotes) CheckReferences(project, records);
  if (project.LookupCN || project.MissingCNCount() >= 1)
    project.AssignGroundCovers(project.LandUse, false);
  if (sectionFlags & lsEvents) project.RainEvents.Sort();
  if (fresh) SelectReadEvent(project, records);
  if (!viewValid) project.View = project.GetExtents(true);
}

// A project text holds no NUL character: one is a damaged or binary file, whose values would be
// cut at it and written back so. Raised with the line that holds it.
void RefuseNulCharacters(const std::string& text, TLoadPlace& place) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string::npos) return;
  TTextLineWalker walker(text);
  std::string_view line;
  std::size_t index = 0;
  while (walker.Next(line) && line.data() + line.size() < text.data() + nul) ++index;
  place = PlaceAtLine(index);
  RaiseLoadError("NUL character in the file: it is damaged or not a project file");
}

// The line (or the two lines of a key given twice) the error of the section being read speaks
// of: the lines its reader named, else the line traced from what the reader left and what the
// message quotes, else the section's header line.
TLoadFault LocateFault(const std::string& text, const TLoadPlace& place, const std::string& message) {
  if (!place.Fault.empty()) return {place.Fault, message};
  // The section's lines were handed to its reader; the text still holds them.
  const TStringList lines = SplitCp1252Lines(text);
  TStringList given;
  std::vector<std::size_t> indexes;
  for (std::size_t index : place.Lines)
    if (index < lines.size()) {
      given.push_back(lines[index]);
      indexes.push_back(index);
    }
  TLoadFault fault = TSectionTrace(std::move(given), std::move(indexes)).Find(message, place.Left);
  if (fault.Lines.empty()) fault.Lines = {place.First};
  return fault;
}

// Every line the program writes ends with a line end: a last line without one was most likely
// cut (a copy or a transfer that did not end), and the project read from it is shorter than the
// one saved. Said, as nothing else would tell.
bool IsCut(const std::string& text) { return !text.empty() && text.back() != '\n' && text.back() != '\r'; }

// Old editors end a file with a DOS end-of-file mark (Ctrl+Z): no line of the file, so it goes,
// and the line end before it is the file's last.
void DropEndOfFileMarks(std::string& bytes) {
  while (!bytes.empty() && bytes.back() == '\x1A') bytes.pop_back();
}

// The index of the line of text that holds the byte at offset, lines counted as TTextLineWalker
// counts them.
std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  std::size_t index = 0;
  TTextLineWalker walker(text);
  for (std::string_view line; walker.Next(line) && line.data() + line.size() < text.data() + offset;) ++index;
  return index;
}

// A byte-order mark past the file's start (two files joined): read as "?", it would hide the
// header or key that follows it. Raised with its line.
void RefuseInnerByteOrderMark(const std::string& bytes, TLoadPlace& place) {
  const std::size_t mark = bytes.find("\xEF\xBB\xBF", 1);
  if (mark == std::string::npos) return;
  place = PlaceAtLine(LineOfOffset(bytes, mark));
  RaiseLoadError("A byte-order mark (U+FEFF) inside the file, where another file was joined to it: "
                 "remove it, then open the file again");
}

// A file whose lines are in two encodings, some UTF-8 and some Windows-1252 (a line pasted from
// another editor): read either way, the lines of the other would turn into other characters
// unseen. Raised naming a line of each.
void RefuseMixedEncodings(const std::string& bytes, TLoadPlace& place) {
  const TEncodedLines lines = FindEncodedLines(bytes);
  if (!lines.Utf8 || !lines.Ansi) return;
  place = PlaceAtLine(std::max(*lines.Utf8, *lines.Ansi));
  place.Fault = {std::min(*lines.Utf8, *lines.Ansi), std::max(*lines.Utf8, *lines.Ansi)};
  RaiseLoadError("The file mixes UTF-8 text (line " + std::to_string(*lines.Utf8 + 1) +
                 (lines.Marked && *lines.Utf8 == 0 ? ", its byte-order mark" : "") +
                 ") with Windows-1252 text (line " + std::to_string(*lines.Ansi + 1) +
                 "), whose characters would change unseen: save it in one encoding, then open it again");
}

std::string CutLastLineText(const std::string& text) {
  return "ends in the middle of its last line (line " + std::to_string(SplitCp1252Lines(text).size()) +
         "): it may have been cut short";
}

void WarnOfACutLastLine(const std::string& text, const std::string& fileName) {
  if (!IsCut(text)) return;
  ShowMessageDlg("The project file " + fileName + " " + CutLastLineText(text) +
                     ", and what followed is missing. Check the project before saving it over the file.",
                 mtWarning, mbOK, {}, mrNone, 0, LoadErrorHelp);
}

}  // namespace

void LoadProjectFromStrings(TProject& project, const TStringList& lines, int loadMode,
                            int sectionFlags) {
  TLoadPlace place;
  TListLines source(lines);
  LoadFromLines(project, source, loadMode, sectionFlags, place);
}

std::string TextFileBytes(const TStringList& lines, bool utf8) {
  std::string text = JoinLinesCRLF(lines);
  // A line that would read as UTF-8 beside one that cannot makes a file the reader refuses as
  // mixed: such a text is written as UTF-8 whole.
  if (!utf8 && !LooksLikeUtf8(text) && !FindEncodedLines(text).Utf8) return text;
  return "\xEF\xBB\xBF" + Cp1252ToUtf8(text);
}

namespace {

// Whether a line of the text that names a file or folder holds a byte outside ASCII (a plain
// name in Windows-1252: quoted names are ASCII).
bool FileNamesNeedUtf8(const TStringList& lines) {
  std::string section = "[PLUVEXIS]";
  for (const std::string& line : lines) {
    if (IsProjectSectionHeader(line)) {
      section = UpperCase(Trim(line));
      continue;
    }
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (std::all_of(line.begin(), line.end(), ascii)) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    for (const TFileNameKey& name : FileNameKeys())
      if (SameText(key, name.Key) && section == UpperCase(name.Section)) return true;
  }
  return false;
}

}  // namespace

std::string ProjectFileBytes(TProject& project) {
  TStringList lines;
  SaveProjectToStrings(project, lines, true);
  return TextFileBytes(lines, FileNamesNeedUtf8(lines));
}

void SaveProjectToFile(TProject& project, const std::string& fileName) {
  WriteFileAtomic(fileName, ProjectFileBytes(project));
}

void LoadProjectFromFile(TProject& project, const std::string& fileName, int loadMode,
                         int sectionFlags) {
  LoadProjectFromFileBytes(project, fileName, ReadFileToString(fileName), loadMode, sectionFlags);
}

void LoadProjectFromFileBytes(TProject& project, const std::string& fileName, std::string bytes,
                              int loadMode, int sectionFlags) {
  TuneHeap();
  const bool utf16 = LooksLikeUtf16(bytes);
  if (!utf16) DropEndOfFileMarks(bytes);
  std::size_t unmappedLine = 0;
  std::string codePoint;
  const bool unmapped = !utf16 && FindUnmappedCharacter(bytes, unmappedLine, codePoint);
  TLoadPlace place;
  std::string text;
  try {
    if (utf16) {
      place = PlaceAtLine(0);
      RaiseLoadError("Missing [Pluvexis] header: the file is UTF-16 text. Save it as UTF-8 or "
                     "ANSI text to open it.");
    }
    RefuseInnerByteOrderMark(bytes, place);
    RefuseMixedEncodings(bytes, place);
    text = TextAsCp1252(std::move(bytes));
    // Read as "?", the character would change a name or a value unseen, and two names that
    // differ in it alone would become one.
    if (unmapped) {
      place = PlaceAtLine(unmappedLine);
      RaiseLoadError("The line holds " + codePoint +
                     ", a character Windows-1252 has no form for, which the project cannot keep: "
                     "replace it, then open the file again");
    }
    RefuseNulCharacters(text, place);
    // The lines are made a section at a time: a list of every line would take several times the
    // text's room, all of it fresh memory, for as long as the load.
    TTextLines lines(text);
    LoadFromLines(project, lines, loadMode, sectionFlags, place);
  } catch (Exception& error) {
    // What fails after the last section (a hook, a lookup) is no fault of a line of the file.
    if (!place.Known && error.HelpContext != LoadErrorHelp) throw;
    if (place.Known) {
      const TLoadFault fault = LocateFault(text, place, error.Message);
      error.Message = fault.Reason + "\r\r" + fileName + ", " + LinesText(fault.Lines);
    } else {
      error.Message += "\r\r" + fileName;
    }
    // A file cut short fails where its records stop: that it was cut is the reason to know.
    if (IsCut(text)) error.Message += "\r\rThe file " + CutLastLineText(text) + ".";
    throw;
  }
  WarnOfACutLastLine(text, fileName);
}
