// The parts every TR-20 reader shares: fields by column, the not-processed list in the project
// notes, and the rainfall file written beside the imported project.
#include "exchange/TR20.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/RainEvent.h"
#include "runoff/Storm.h"
#include "runoff/Subcat.h"

std::string CardColumns(const std::string& line, int first, int last) {
  const auto begin = static_cast<std::size_t>(first - 1);
  if (begin >= line.size() || last < first) return {};
  return line.substr(begin, static_cast<std::size_t>(last - first + 1));
}

std::string TextAcrossFields(const std::string& line, int last) {
  const auto end = static_cast<std::size_t>(last);  // the next field's first character, from 0
  const auto printed = [&](std::size_t at) { return at < line.size() && line[at] != ' '; };
  if (last < 1 || !printed(end - 1) || !printed(end)) return {};
  std::size_t first = end - 1, after = end + 1;
  while (first > 0 && printed(first - 1)) --first;
  while (printed(after)) ++after;
  return "'" + MarkControlCharacters(line.substr(first, after - first)) + "' runs across columns " + IntToStr(last) +
         " and " + IntToStr(last + 1) + ", where one field ends and the next begins";
}

int CardInteger(const std::string& line, int first, int last, int blank) {
  const std::string text = Trim(CardColumns(line, first, last));
  if (text.empty()) return blank;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const std::string columns =
        first == last ? "column " + IntToStr(first) : "columns " + IntToStr(first) + "-" + IntToStr(last);
    throw ECardField("Invalid number '" + MarkControlCharacters(text) + "' in " + columns);
  }
  return StrToInt(text);
}

double FieldNumber(const std::string& text) {
  const std::string number = Trim(text);
  if (number.empty()) return 0;
  const ECardField invalid("Invalid number '" + MarkControlCharacters(number) + "'");
  // StrToFloatLoose drops thousands separators, which these files never hold.
  if (number.find(',') != std::string::npos) throw invalid;
  double value = 0;
  try {
    value = StrToFloatLoose(number);
  } catch (const Exception&) {
    throw invalid;
  }
  if (!std::isfinite(value)) throw invalid;
  return value;
}

double CardReal(const std::string& line, int first, int last) {
  try {
    return FieldNumber(CardColumns(line, first, last));
  } catch (const ECardField& error) {
    throw ECardField(error.Message + " in columns " + IntToStr(first) + "-" + IntToStr(last));
  }
}

std::string SectionKey(const std::string& header, const std::string& key) {
  return header + UpperCase(key);
}

std::string DepthValuesText(const TDynamicRealArray& values) {
  std::string text;
  for (double value : values) text += " " + FloatToStrG(value);
  return text;
}

std::string CardText(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
  return Trim(clean);
}

std::size_t ControlCharacterAt(const std::string& line) {
  // What follows the last printable character moves no field.
  std::size_t end = line.size();
  while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  for (std::size_t i = 0; i < end; ++i) {
    const auto code = static_cast<unsigned char>(line[i]);
    if (code < ' ' || code == 0x7F) return i;
  }
  return std::string::npos;
}

void DropTrailingRepeats(TDynamicRealArray& values) {
  while (values.size() > 1 && values.back() == values[values.size() - 2]) values.pop_back();
}

std::string ValuesEndText(const std::vector<TDynamicRealArray>& rows, double increment) {
  std::size_t count = 0;
  const double* last = nullptr;
  for (const TDynamicRealArray& row : rows) {
    if (row.empty()) continue;  // a row is never read past its end
    count += row.size();
    last = &row.back();
  }
  if (!last) return {};
  return ", " + IntToStr(static_cast<int64_t>(count)) + " values at " + FloatToStrG(increment) + " h, the last " +
         FloatToStrG(*last);
}

std::optional<std::pair<std::size_t, std::size_t>> RepeatedRow(const std::vector<TDynamicRealArray>& rows,
                                                               bool levelRowsRecur) {
  std::size_t longest = 0;
  for (const TDynamicRealArray& row : rows) longest = std::max(longest, row.size());
  std::map<TDynamicRealArray, std::size_t> first;  // each row's first place
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TDynamicRealArray& row = rows[i];
    if (row.empty()) continue;  // a card without values repeats nothing
    const auto [found, added] = first.try_emplace(row, i);
    if (added) continue;
    const bool level = std::adjacent_find(row.begin(), row.end(), std::not_equal_to<>()) == row.end();
    if (level && (levelRowsRecur || (row.size() == longest && rows[i - 1] == row))) continue;
    return std::make_pair(found->second, i);
  }
  return std::nullopt;
}

TTR20Reader::TTR20Reader(TProject& project, std::string fileName, std::string notProcessedHeader,
                         TImportProgress* progress)
    : Project(project),
      FileName(std::move(fileName)),
      ProjectName(project.Name),
      ProjectFolder(project.Path),
      FNotProcessedHeader(std::move(notProcessedHeader)),
      FProgress(progress) {}

void TTR20Reader::Read() {
  try {
    Run();
  } catch (const EImportCancelled&) {
    throw;
  } catch (Exception& error) {
    if (FSkippedLines.empty()) throw;
    // A paragraph of its own ("\r\r"), as messages set apart what they add to a reason: the
    // dialog and standard error both show it below the refusal, which ends with the file's line.
    constexpr std::size_t Listed = 20;
    const std::size_t count = FSkippedLines.size(), shown = std::min(count, Listed);
    error.Message += "\r\rSkipped earlier, perhaps where the file first went wrong: line";
    if (count > 1) error.Message += "s";
    for (std::size_t i = 0; i < shown; ++i)
      error.Message += (i == 0 ? " " : i + 1 == count ? " and " : ", ") + IntToStr(FSkippedLines[i] + 1);
    if (count > shown) error.Message += " and " + IntToStr(static_cast<int64_t>(count - shown)) + " more";
    throw;
  }
}

void TTR20Reader::LoadFile() {
  std::string bytes = ReadFileToString(FileName);
  if (LooksLikeUtf16(bytes))
    throw Exception(FileName +
                    " is UTF-16 text, which is not read: save it as ANSI or UTF-8 text and "
                    "import it again");
  LastLineCut = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
  JoinCrRunsBeforeLf(bytes);
  Lines = SplitTextLines(bytes);
  // A character without an ANSI form reads as "?", which a message would quote as though the
  // file held it: its code point and column are kept for the messages that name its line, and
  // for the names that cannot be kept.
  std::string marked = bytes;
  MarkUnmappedCharacters(marked);
  std::vector<std::size_t> breaks(Lines.size(), 0);
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    std::string& line = Lines[i];
    while (breaks[i] < line.size() && line[breaks[i]] == '\f') ++breaks[i];
    line.erase(0, breaks[i]);
  }
  if (marked == bytes) return;
  // The marked text is converted as the file's is: each mark stands where the file's line has "?".
  const TStringList markedLines = SplitTextLines(marked);
  FUnmapped.assign(Lines.size(), {});
  for (std::size_t i = 0; i < Lines.size() && i < markedLines.size(); ++i) {
    const std::string& line = markedLines[i];
    std::size_t shift = breaks[i];  // what the marks before a place, and the page breaks, add
    for (std::size_t at = line.find("<U+"); at != std::string::npos; at = line.find("<U+", at + 1)) {
      const std::size_t end = line.find('>', at);
      if (end == std::string::npos) break;
      const std::size_t column = at - shift;
      // Text that only looks like a mark ("<U+" typed in the file) stands for itself.
      if (column >= Lines[i].size() || Lines[i][column] != '?') continue;
      FUnmapped[i].push_back({column, line.substr(at + 1, end - at - 1)});
      shift += end - at;
      at = end;
    }
  }
}

void TTR20Reader::RefuseControlCharacters(int line) const {
  const std::string& text = Lines[static_cast<std::size_t>(line)];
  const std::size_t at = ControlCharacterAt(text);
  if (at == std::string::npos) return;
  throw FailureAt(line, MarkControlCharacters(text.substr(at, 1)) + " in column " +
                            IntToStr(static_cast<int64_t>(at + 1)) +
                            ": fields are counted by column, so a tab or control character would move "
                            "every field after it; write blanks instead");
}

void TTR20Reader::RefuseCutLine(int line) const {
  if (!LastLineCut || line != static_cast<int>(Lines.size()) - 1) return;
  throw FailureAt(line,
                  "The file ends inside its last line, without a line end: it may have been cut "
                  "short, and a number or card with it. If the file is whole, end the line and "
                  "import it again");
}

double TTR20Reader::InRange(TQuantity quantity, double value, const std::string& text) const {
  if (const std::string fault = RangeFault(quantity, value, Trim(text)); !fault.empty()) throw Failure(fault);
  return value;
}

void TTR20Reader::NoteHeaderOrigin(const std::string& key) {
  FReport.Origins[SectionKey("[PLUVEXIS]", key)] = Current;
}

void TTR20Reader::RequireEnglishProject() {
  if (Project.CalcSystem != TUnitsSystem::English) throw Exception("Must import into English file");
  Project.SetLargeAreas(true);
}

void TTR20Reader::NoteImportedFile(const std::string& what) {
  TStringList notes = Project.Notes;
  const auto at = notes.empty() ? notes.begin() : notes.end() - 1;
  notes.insert(at, CardText(what + " " + FileName));
  Project.SetNotes(notes);
  Project.Changed(true, true, true);
}

void TTR20Reader::ReportNotProcessed(const std::string& message) {
  const std::string text = CardText(message.empty() ? "Skipped " + CurrentLine() : message);
  if (FReport.Skipped == 0) {
    Project.Notes.push_back({});
    Project.Notes.push_back(FNotProcessedHeader);
    Project.Notes.push_back({});
  }
  ++FReport.Skipped;
  // The message window says where: a note in the project is read beside the file.
  const bool atLine = Current >= 0 && Current < static_cast<int>(Lines.size());
  if (message.empty() && atLine) FSkippedLines.push_back(Current);
  if (!atLine)
    FReport.Messages.push_back(text);
  else if (message.empty())
    FReport.Messages.push_back("Skipped line " + IntToStr(Current + 1) + ": " +
                               MarkControlCharacters(CurrentLine()) + UnmappedNote(Current));
  else
    FReport.Messages.push_back("Line " + IntToStr(Current + 1) + ": " + text);
  Project.Notes.push_back(text);
}

void TTR20Reader::PostSummary(const std::string& remark, bool complete) {
  if (FReport.Skipped == 0) {
    if (complete) PostMessage(ExtractFileName(FileName) + " read whole");
    return;
  }
  std::string warning = "[68] Warning: Input data skipped";
  if (!remark.empty()) warning += ": " + remark;
  PostMessage(warning);
}

void TTR20Reader::PostMessage(const std::string& text) { FReport.Messages.push_back(text); }

void TTR20Reader::PostPassedOver(const std::string& text) {
  PostMessage(text);
  FReport.PassedOver.push_back(text);
}

void TTR20Reader::ReportChange(const std::string& message) {
  FReport.Messages.push_back(CardText(message));
  Project.Notes.push_back(FReport.Messages.back());
}

std::string TTR20Reader::UniqueEventName(const std::string& name, const std::string& fallback) {
  if (!FEventNamesKnown) {
    for (int i = 0; i < Project.RainEvents.Count(); ++i)
      FEventNames.insert(UpperCase(Project.RainEvents.GetEvent(i)->Name));
    FEventNamesKnown = true;
  }
  const std::string base = name.empty() ? fallback : name;
  std::string unique = base;
  // Each name goes on from the last number it was given: a deck of thousands of computations of
  // one label is not searched again from " (2)" for every one.
  int& next = FNextNumber[UpperCase(base)];
  if (next < 2) next = 2;
  for (; FEventNames.count(UpperCase(unique)) > 0; ++next) unique = base + " (" + IntToStr(next) + ")";
  FEventNames.insert(UpperCase(unique));
  if (Current >= 0) FEventLines.try_emplace(UpperCase(unique), Current);
  if (unique != name) {
    // Both lines are named: either may hold the name meant.
    const auto holder = FEventLines.find(UpperCase(base));
    const bool taken = !name.empty() && holder != FEventLines.end() && holder->second != Current;
    ReportChange((name.empty() ? "Unnamed event" : "Event " + name) + " imported as " + unique +
                 (Current >= 0 ? " (line " + IntToStr(Current + 1) +
                                     (taken ? "; the event of line " + IntToStr(holder->second + 1) + " has the name"
                                            : std::string()) +
                                     ")"
                               : std::string()));
  }
  return unique;
}

void TTR20Reader::AddCurrentEvent() {
  const TRainEvent& event = Project.CurrentEvent();
  Project.AddRainEvent()->Assign(&event);
  FReport.Origins[SectionKey("[EVENT]", event.Name)] = Current;
  // The project's current event is the last one made.
  NoteHeaderOrigin("RainEvent");
}

void TTR20Reader::NoteOrigin(const TNode& node) { FReport.Origins[SectionKey("[NODE]", node.Number)] = Current; }

void TTR20Reader::ReportLineSkipped() {
  ReportNotProcessed("Skipped line " + IntToStr(Current + 1) + ": " + CurrentLine());
  FReport.Messages.back() =
      "Skipped line " + IntToStr(Current + 1) + ": " + MarkControlCharacters(CurrentLine()) + UnmappedNote(Current);
  FSkippedLines.push_back(Current);
}

void TTR20Reader::Step(const std::string& message) {
  if (FProgress && FProgress->Step(message)) throw EImportCancelled();
}

Exception TTR20Reader::Failure(const std::string& text) const { return FailureAt(Current, text); }

Exception TTR20Reader::FailureAt(int line, const std::string& text) const {
  std::string where = " in " + FileName;
  if (line >= 0 && line < static_cast<int>(Lines.size())) where += ", line " + IntToStr(line + 1) + UnmappedNote(line);
  return Exception(text + where);
}

std::string TTR20Reader::UnmappedNote(int line) const {
  if (line < 0 || line >= static_cast<int>(FUnmapped.size())) return {};
  const std::vector<TUnmapped>& marks = FUnmapped[static_cast<std::size_t>(line)];
  if (marks.empty()) return {};
  std::string text = " (the line holds ";
  for (std::size_t i = 0; i < marks.size(); ++i)
    text += (i == 0 ? "" : i + 1 == marks.size() ? " and " : ", ") + marks[i].Code;
  return text + ", which ANSI text has no form for: " + (marks.size() == 1 ? "it reads" : "each reads") + " as ?)";
}

void TTR20Reader::RefuseUnmappedName(int first, int last, const std::string& what) const {
  if (Current < 0 || Current >= static_cast<int>(FUnmapped.size())) return;
  std::string name = CardColumns(CurrentLine(), first, last);
  const std::vector<TUnmapped>& marks = FUnmapped[static_cast<std::size_t>(Current)];
  bool held = false;
  // From the right, so each mark's column still points at its "?".
  for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
    const auto column = static_cast<int>(mark->Column) + 1;
    if (column < first || column > last) continue;
    name.replace(static_cast<std::size_t>(column - first), 1, "<" + mark->Code + ">");
    held = true;
  }
  if (!held) return;
  // A name changed to "?" would pass for another name, or run together with one.
  throw Failure(what + " '" + CardText(name) + "' in columns " + IntToStr(first) + "-" + IntToStr(last) +
                " has characters ANSI text has no form for, and a name is kept as written or not at all: "
                "rename it in the file and import it again");
}

void TTR20Reader::RefuseRepeatedRow(const std::vector<TDynamicRealArray>& rows, const std::vector<int>& rowLines,
                                    const std::string& table, bool levelRowsRecur) const {
  const auto repeated = RepeatedRow(rows, levelRowsRecur);
  if (!repeated) return;
  const int earlier = rowLines[repeated->first], later = rowLines[repeated->second];
  throw FailureAt(later, table + " row given twice (lines " + IntToStr(earlier + 1) + " and " + IntToStr(later + 1) +
                             " are the same): every value after the copy would come a step late");
}

void TTR20Reader::AddNoteLine(int line, const std::string& prefix) {
  Project.Notes.push_back(CardText(prefix + Lines[static_cast<std::size_t>(line)]));
  if (const std::string note = UnmappedNote(line); !note.empty())
    PostMessage("Line " + IntToStr(line + 1) + " goes into the project notes as ANSI text reads it" + note);
}

const std::string& TTR20Reader::CurrentLine() const {
  static const std::string none;
  return Current >= 0 && Current < static_cast<int>(Lines.size()) ? Lines[Current] : none;
}

void TTR20Reader::StartRainfallText(const std::string& comment) {
  if (!RainfallText.empty()) return;
  RainfallText = {"Name=" + ProjectName, "Comment=" + comment + " " + ProjectName,
                  "Smoothing=False"};
}

void TTR20Reader::AddRainfallCurve(const std::string& name, const std::vector<TDynamicRealArray>& rows,
                                   double increment, const std::vector<int>& rowLines) {
  RainfallText.push_back({});
  RainfallText.push_back("Curve=" + name);
  const auto curveLine = static_cast<std::ptrdiff_t>(RainfallText.size());
  std::size_t count = 0;
  const double* last = nullptr;
  std::vector<int> depthLines;  // the import's line of each "Depth=" line
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const TDynamicRealArray& row = rows[r];
    if (row.empty()) continue;
    RainfallText.push_back("Depth=" + DepthValuesText(row));
    depthLines.push_back(r < rowLines.size() ? rowLines[r] : Current);
    count += row.size();
    last = &row.back();
  }
  if (count > 1) {
    TStringList header;
    if (*last != 1) header.push_back("StormDepth=" + FloatToStrG(*last));
    // Written whatever it is: the storm reader takes a curve without one for a curve of no
    // duration (1 h left out made every calculation fail).
    const double duration = RoundToDigits(5, static_cast<double>(count - 1) * increment);
    if (duration > 0) header.push_back("Duration=" + FloatToStrG(duration));
    RainfallText.insert(RainfallText.begin() + curveLine, header.begin(), header.end());
  }
  // The file's head and this curve alone: read whole every time, a file of thousands of curves
  // took as long to check as to read thousands of times.
  TStringList curve(RainfallText.begin(), RainfallText.begin() + 3);
  curve.insert(curve.end(), RainfallText.begin() + curveLine - 2, RainfallText.end());
  const std::size_t firstDepth = curve.size() - depthLines.size();  // index of the first "Depth="
  FReport.Origins.try_emplace(SectionKey("[CURVE]", name), Current);
  try {
    TStorm storm(ProjectName, std::move(curve), Project);
    FCurveFacts.try_emplace(UpperCase(name), storm.CurveDepth(), storm.CurveDuration());
  } catch (const Exception& error) {
    // The reader names a line of the text made here ("... (line 7)"): the user mends the line of
    // the import's file that gave it.
    std::string reason = error.Message.substr(error.Message.find('\r') + 1);
    int line = Current;
    if (const std::size_t at = reason.rfind(" (line "); at != std::string::npos && reason.back() == ')') {
      const int made = StrToIntDef(reason.substr(at + 7, reason.size() - at - 8), 0) - 1;
      if (made >= static_cast<int>(firstDepth) && made < static_cast<int>(firstDepth + depthLines.size())) {
        line = depthLines[static_cast<std::size_t>(made) - firstDepth];
        reason.erase(at);
      }
    }
    throw FailureAt(line, "Rainfall curve " + name + " refused: " + reason);
  }
}

std::pair<double, double> TTR20Reader::StormFacts(const std::string& stormType, const std::string& curve) {
  if (stormType == ProjectName) {
    const auto found = FCurveFacts.find(UpperCase(curve));
    if (found == FCurveFacts.end()) throw Exception("Undefined rainfall curve: " + curve);
    return found->second;
  }
  const auto key = std::make_pair(stormType, UpperCase(curve));
  if (const auto found = FStormFacts.find(key); found != FStormFacts.end()) return found->second;
  TStorm storm(stormType, Project);
  if (!curve.empty()) storm.SelectCurve(curve);
  return FStormFacts[key] = {storm.CurveDepth(), storm.CurveDuration()};
}

void TTR20Reader::SpanTheStorms() {
  constexpr double Fall = 16 * 3600;  // s
  constexpr double TcsToFall = 5;
  constexpr double UsualSteps = 400;
  const TRainEvents& events = Project.RainEvents;
  if (events.Count() == 0) {
    // Said here, not at the first calculation, which could name neither the file nor the cause.
    if (std::any_of(Project.Nodes.begin(), Project.Nodes.end(),
                    [](const TNode* node) { return dynamic_cast<const TSubcat*>(node) != nullptr; }))
      PostMessage(ExtractFileName(FileName) +
                  " computes no storm (no COMPUT card or storm of its own): no rainfall event was imported, and "
                  "its subcatchments have none to run until the project is given one");
    return;
  }
  if (!(Project.TimeInc > 0)) Project.TimeInc = 360;
  // The segments' own times: the import's subcatchments hold direct entries, and rounding them
  // to the report's resolution would read the project's units for nothing.
  double longestTc = 0;
  for (TNode* node : Project.Nodes)
    if (auto* subcat = dynamic_cast<TSubcat*>(node)) {
      double tc = 0;
      for (int k = 0; k < subcat->TcCount(); ++k) tc += subcat->GetTc(k).TravelTime();
      longestTc = std::max(longestTc, tc);
    }
  const TRainEvent* longest = events.GetEvent(0);
  double rainEnd = 0;
  for (int i = 0; i < events.Count(); ++i) {
    const TRainEvent& event = *events.GetEvent(i);
    const double duration = event.StormDuration > 0 ? event.StormDuration
                                                    : StormFacts(event.StormType, event.StormCurve).second;
    const double end = duration * std::max<int32_t>(1, event.BackToBack);
    if (end > rainEnd) {
      rainEnd = end;
      longest = &event;
    }
  }
  const double fall = std::max(Fall, TcsToFall * longestTc);
  const double needed = rainEnd + fall;
  // Whole steps from the rain's start, as the calculation takes them.
  const double steps = std::max(UsualSteps, std::ceil(needed / Project.TimeInc - 1e-9));
  Project.TimeSpanStart = 0;
  Project.TimeSpanEnd = steps * Project.TimeInc;
  const auto origin = FReport.Origins.find(SectionKey("[EVENT]", longest->Name));
  if (origin != FReport.Origins.end()) FReport.Origins[SectionKey("[PLUVEXIS]", "TimeSpan")] = origin->second;
  if (steps == UsualSteps) return;
  const auto hours = [](double seconds) { return FloatToStrG(RoundToDigits(6, seconds / 3600)) + " h"; };
  PostMessage("Time span " + hours(Project.TimeSpanStart) + " to " + hours(Project.TimeSpanEnd) +
              ": it covers the longest storm, " + longest->Name +
              (origin != FReport.Origins.end() ? " (line " + IntToStr(origin->second + 1) + ")" : std::string()) +
              ", which rains for " + hours(rainEnd) + ", and " + hours(fall) + " more for its hydrographs to fall");
}

void TTR20Reader::WriteRainfallFile(bool always) {
  if (RainfallText.empty() && !always) return;
  WriteFileAtomic(ProjectFolder + ProjectName + ".pxr", JoinLinesCRLF(RainfallText));
}
