// The mutants every import's file gets, and their judgement (see ImportMutants.h).
#include "ImportMutants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "exchange/TR20.h"
#include "platform/Exception.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "runoff/RainEvent.h"

// ---- Lines ----

std::vector<std::string> LinesWithEnds(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

std::string WithoutEnd(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// ---- Mutants ----

int PlainLine(const TMutant& mutant, int line) {
  if (mutant.PlainLines.empty() || line < 1) return line;
  if (line > static_cast<int>(mutant.PlainLines.size())) return line;
  return mutant.PlainLines[static_cast<std::size_t>(line - 1)];
}

std::vector<int> ShiftedLines(int count, int first, bool inserted, int insertedCount) {
  std::vector<int> plain;
  if (inserted) {
    for (int i = 0; i < count + insertedCount; ++i)
      plain.push_back(i < first ? i + 1 : i < first + insertedCount ? -1 : i + 1 - insertedCount);
  } else {
    for (int i = 0; i + 1 < count; ++i) plain.push_back(i < first ? i + 1 : i + 2);
  }
  return plain;
}

namespace {

// One step past a bound, in as many digits as a file writes: a whole number's 1, else a thousandth
// (a tenth of the bound itself below 0.01).
double Step(const TValueRange& range, double bound) {
  if (range.Whole) return 1;
  return bound != 0 && std::fabs(bound) < 0.01 ? std::fabs(bound) / 10 : 0.001;
}

void AddOnce(std::vector<std::string>& values, const std::string& value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

}  // namespace

TBoundValues BoundValues(TQuantity quantity, bool positive, const std::vector<std::string>& literals) {
  const TValueRange& range = RangeOf(quantity);
  TBoundValues values;
  if (range.Low > -MaxFileValue) {
    if (range.LowIncluded && !(positive && range.Low <= 0)) AddOnce(values.Valid, FloatToStrG(range.Low));
    AddOnce(values.Past, FloatToStrG(range.LowIncluded ? range.Low - Step(range, range.Low) : range.Low));
  }
  if (range.ZeroIsNone && !positive) AddOnce(values.Valid, "0");
  if (positive) AddOnce(values.Past, "0");
  if (range.High < MaxFileValue) {
    AddOnce(values.Valid, FloatToStrG(range.High));
    AddOnce(values.Past, FloatToStrG(range.High + Step(range, range.High)));
  }
  for (const std::string& literal : literals) AddOnce(values.Past, literal);
  std::erase_if(values.Past, [&](const std::string& value) {
    return std::find(values.Valid.begin(), values.Valid.end(), value) != values.Valid.end();
  });
  return values;
}

std::vector<std::string> MethodLiterals(TQuantity quantity) {
  switch (quantity) {
    case TQuantity::CurveNumber: return {"101", "100.5", "-1"};  // CN = 1000 / (10 + S), S >= 0
    case TQuantity::Amc: return {"0", "4"};                       // conditions I, II and III
    case TQuantity::RunoffCoefficient: return {"1.01", "-0.01"};  // a share of the rain
    case TQuantity::IaRatio: return {"1.01"};                     // Ia is part of S
    case TQuantity::AreaShare: return {"1.5", "-0.5"};
    case TQuantity::ManningN: return {"1.01", "0.0009"};  // smoother than glass, rougher than brush
    case TQuantity::BackToBack: return {"0", "100"};
    case TQuantity::TimeStep: return {"0", "-1"};
    default: return {};
  }
}

namespace {

// The copy of the line put after the line after (0: before the first), with its numbering.
TMutant WithLineGivenTwice(const std::vector<std::string>& lines, const std::string& name, int line, int after) {
  std::vector<std::string> twice = lines;
  std::string copy = lines[static_cast<std::size_t>(line - 1)];
  if (WithoutEnd(copy).size() == copy.size()) copy += "\r\n";
  twice.insert(twice.begin() + after, copy);
  TMutant mutant{name, Joined(twice), {}, TMutantKind::Pair};
  const int original = after < line ? line + 1 : line;
  mutant.Lines = {std::min(original, after + 1), std::max(original, after + 1)};
  mutant.PlainLines = ShiftedLines(static_cast<int>(lines.size()), after, true);
  return mutant;
}

}  // namespace

TMutant LineGivenTwice(const std::string& text, const std::string& name, int line, int after) {
  return WithLineGivenTwice(LinesWithEnds(text), name, line, after);
}

void AddLineMutants(const std::string& text, const std::string& note, std::vector<TMutant>& mutants,
                    const std::function<int(int)>& recordLine, const std::function<int(int)>& farAway,
                    const std::function<bool(int)>& isRecord) {
  const std::size_t first = mutants.size();
  const std::vector<std::string> lines = LinesWithEnds(text);
  const int count = static_cast<int>(lines.size());
  for (int k = 0; k < count; ++k) {
    const int line = k + 1;
    const std::string at = IntToStr(line);
    const std::vector<std::string> before(lines.begin(), lines.begin() + k);
    const std::string kept = WithoutEnd(lines[static_cast<std::size_t>(k)]);
    if (line < count) mutants.push_back({"cut after line " + at, Joined(before) + lines[static_cast<std::size_t>(k)], {line}});
    if (kept.size() > 1)
      mutants.push_back({"cut inside line " + at, Joined(before) + kept.substr(0, kept.size() / 2), {line}});
    const std::pair<std::string, std::string> marks[] = {{"a tab", "\t"}, {"a form feed", "\f"}, {"a NUL", std::string(1, '\0')}};
    for (const auto& [name, mark] : marks) {
      std::vector<std::string> marked = lines;
      marked[static_cast<std::size_t>(k)] = mark + marked[static_cast<std::size_t>(k)];
      mutants.push_back({name + " before line " + at, Joined(marked), {line}});
    }
    for (const auto& [name, put] : {std::pair<std::string, std::string>{"a note line", note + "\r\n"},
                                    {"an empty line", "\r\n"},
                                    {"a line of blanks", "        \r\n"}}) {
      std::vector<std::string> spaced = lines;
      spaced.insert(spaced.begin() + k, put);
      TMutant mutant{name + " before line " + at, Joined(spaced), {line}};
      mutant.PlainLines = ShiftedLines(count, k, true);
      mutants.push_back(mutant);
    }
    // Past column 80, and past a table's last cell.
    std::vector<std::string> longer = lines;
    longer[static_cast<std::size_t>(k)] = kept + std::string(90 - std::min<std::size_t>(kept.size(), 80), ' ') + ",9" +
                                          lines[static_cast<std::size_t>(k)].substr(kept.size());
    mutants.push_back({"line " + at + " run on past its last field", Joined(longer), {line}});
    // A record given twice: pasted again next to itself, or copied to another place of its kind.
    if (kept.size() > 1 && lines[static_cast<std::size_t>(k)].size() > kept.size()) {
      const TMutantKind kind = isRecord(line) ? TMutantKind::Pair : TMutantKind::Fault;
      mutants.push_back(WithLineGivenTwice(lines, "line " + at + " given twice", line, line));
      mutants.back().Kind = kind;
      const int far = farAway(line);
      if (far > 0 && std::abs(far - line) >= 2) {
        mutants.push_back(WithLineGivenTwice(lines, "line " + at + " given again after line " + IntToStr(far), line, far));
        mutants.back().Kind = kind;
      }
    }
  }
  // The line-end forms an editor or a transfer leaves: a CR LF converted once more, lone CRs.
  std::string lf, cr, crcrlf, mixed;
  for (int k = 0; k < count; ++k) {
    const std::string kept = WithoutEnd(lines[static_cast<std::size_t>(k)]);
    const bool ended = kept.size() < lines[static_cast<std::size_t>(k)].size();
    lf += kept + (ended ? "\n" : "");
    cr += kept + (ended ? "\r" : "");
    crcrlf += kept + (ended ? "\r\r\n" : "");
    mixed += kept + (ended ? (k % 2 ? "\n" : "\r\n") : "");
  }
  for (const auto& [name, same] : {std::pair<std::string, std::string>{"LF line ends", lf},
                                   {"CR line ends", cr},
                                   {"CR CR LF line ends", crcrlf},
                                   {"CR LF and LF line ends mixed", mixed},
                                   {"a byte-order mark", "\xEF\xBB\xBF" + text}})
    mutants.push_back({name, same, {}, TMutantKind::Same});
  // A line within a record of several lines is named by the record's first.
  for (std::size_t i = first; i < mutants.size(); ++i) {
    TMutant& mutant = mutants[i];
    if (mutant.Lines.empty()) continue;
    // A line put in stands in the record of the line after it.
    int plain = PlainLine(mutant, mutant.Lines.front());
    if (plain < 1) plain = PlainLine(mutant, mutant.Lines.front() + 1);
    plain = std::max(1, plain);
    if (const int record = recordLine(plain); record != plain || record != mutant.Lines.front()) mutant.RecordLine = record;
  }
}

// ---- The projects the imports make ----

namespace {

bool IsProjectSection(const std::string& line) {
  const std::string name = UpperCase(Trim(line));
  return name == "[EVENT]" || name == "[NODE]" || name == "[UNITS]" || name == "[PRICES]" || name == "[LANDUSE]";
}

// Each section of a project text: its header, its name, and its lines (from index first to end).
struct TProjectSection {
  std::string Header, Name;
  std::size_t First, End;
};

std::vector<TProjectSection> SectionsOf(const TStringList& lines) {
  std::vector<TProjectSection> sections;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsProjectSection(lines[i])) continue;
    if (!sections.empty()) sections.back().End = i;
    sections.push_back({UpperCase(Trim(lines[i])), "", i, lines.size()});
  }
  for (TProjectSection& section : sections)
    for (std::size_t i = section.First + 1; i < section.End; ++i) {
      const std::string key = lines[i].substr(0, lines[i].find('='));
      if ((section.Header == "[NODE]" && SameText(key, "Number")) || (section.Header == "[EVENT]" && SameText(key, "RainEvent")))
        section.Name = lines[i].substr(lines[i].find('=') + 1);
    }
  return sections;
}

}  // namespace

TSections ProjectSections(const std::string& text) {
  const TStringList lines = SplitTextLines(text);
  const std::vector<TProjectSection> sections = SectionsOf(lines);
  TSections records;
  const std::size_t headerEnd = sections.empty() ? lines.size() : sections.front().First;
  for (std::size_t i = 0; i < headerEnd; ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line == "[Pluvexis]") continue;
    records[SectionKey("[PLUVEXIS]", line.substr(0, line.find('=')))] += line + "\n";
  }
  for (const TProjectSection& section : sections)
    for (std::size_t i = section.First + 1; i < section.End; ++i)
      if (!lines[i].empty()) records[SectionKey(section.Header, section.Name)] += lines[i] + "\n";
  return records;
}

std::map<std::string, std::set<int>> ProjectOrigins(const std::string& text) {
  const TStringList lines = SplitTextLines(text);
  const std::vector<TProjectSection> sections = SectionsOf(lines);
  std::map<std::string, std::set<int>> origins;
  // The header's keys hang together (a background's keys are written only with its file, the
  // current event's only for an event the file does not list): each comes from all its lines.
  const std::size_t headerEnd = sections.empty() ? lines.size() : sections.front().First;
  std::set<int> header;
  for (std::size_t i = 0; i < headerEnd; ++i) header.insert(static_cast<int>(i + 1));
  for (std::size_t i = 0; i < headerEnd; ++i)
    if (lines[i].find('=') != std::string::npos) origins[SectionKey("[PLUVEXIS]", Trim(lines[i].substr(0, lines[i].find('='))))] = header;
  for (const TProjectSection& section : sections)
    for (std::size_t i = section.First; i < section.End; ++i)
      origins[SectionKey(section.Header, section.Name)].insert(static_cast<int>(i + 1));
  return origins;
}

void AddRainfallSections(const std::string& text, TSections& sections) {
  std::string key = "[PXR]";
  for (const std::string& line : SplitTextLines(text)) {
    if (line.rfind("Curve=", 0) == 0) key = SectionKey("[CURVE]", line.substr(6));
    sections[key] += line + "\n";
  }
}

std::string EventsRainingOutsideSpan(const std::string& projectFile) {
  TProject project;
  if (!project.OpenProject(projectFile, false)) return "(the project does not open)";
  constexpr double LongAfter = 1e7;     // s: past the end of any storm a file could describe
  constexpr double Negligible = 1e-4;   // of the depth
  constexpr double Fall = 16 * 3600.0;  // s: a 24-hour storm's hydrographs fall within 16 hours
  std::vector<std::string> names;
  for (int i = 0; i < project.RainEvents.Count(); ++i) names.push_back(project.RainEvents.GetEvent(i)->Name);
  std::string outside;
  for (const std::string& name : names) {
    if (!project.SelectEvent(name)) {
      outside += name + " (not selected) ";
      continue;
    }
    try {
      const double depth = project.CumulativeRainfall(LongAfter);
      if (project.CumulativeRainfall(project.TimeSpanStart) > Negligible * depth)
        outside += name + " (rain before the span) ";
      else if (depth - project.CumulativeRainfall(project.TimeSpanEnd - Fall) > Negligible * depth)
        outside += name + " (rain within 16 hours of the span's end) ";
    } catch (const Exception&) {
      // A storm the calculation refuses is named by the calculation: it computes nothing short.
    }
  }
  return outside;
}

namespace {

// The storm each event runs, as the calculation reads it: its final duration and whole depth.
std::string StormsRun(TProject& project) {
  constexpr double LongAfter = 1e7;  // s: past the end of any storm a file could describe
  std::vector<std::string> names;
  for (int i = 0; i < project.RainEvents.Count(); ++i) names.push_back(project.RainEvents.GetEvent(i)->Name);
  std::string storms;
  for (const std::string& name : names) {
    storms += name + ": ";
    if (!project.SelectEvent(name)) {
      storms += "not selected\n";
      continue;
    }
    TFinalDuration duration;
    project.CurrentEvent().CheckDuration(true, duration);
    if (duration.Status == "Error") {
      storms += "no storm\n";
      continue;
    }
    if (!(duration.Duration > 0)) storms += "STORM DURATION IS ZERO ";
    storms += FloatToStrG(duration.Duration) + " s";
    try {
      storms += ", " + FloatToStrG(project.CumulativeRainfall(LongAfter)) + " deep\n";
    } catch (const Exception& error) {
      storms += ", " + error.Message + "\n";
    }
  }
  return storms;
}

}  // namespace

namespace {

// The project the saved text opens to, named as the project it was saved from.
bool ReopenSaved(TProject& again, const std::string& saved, const std::string& name, const std::string& path,
                 std::string& failure) {
  try {
    LoadProjectFromFileBytes(again, path + name + ".pxp", saved, lmSkipDuplicates, lsAllSections | lsNoRecordNotes);
  } catch (const Exception& error) {
    failure = "the saved project does not open: " + error.Message;
    return false;
  }
  again.Name = name;
  again.Path = path;
  return true;
}

// Where a second save parts from the first; empty when it does not.
std::string SavesPart(const std::string& saved, const std::string& savedAgain) {
  if (savedAgain != saved) {
    const std::vector<std::string> first = SplitTextLines(saved), second = SplitTextLines(savedAgain);
    std::size_t k = 0;
    while (k < first.size() && k < second.size() && first[k] == second[k]) ++k;
    return "saved again, line " + std::to_string(k + 1) + " reads \"" + (k < second.size() ? second[k] : "") +
           "\" where the first save wrote \"" + (k < first.size() ? first[k] : "") + "\"";
  }
  return {};
}

}  // namespace

std::string SavedAgainChanges(TProject& project, bool withStorms) {
  const std::string saved = ProjectFileBytes(project);
  const std::string storms = withStorms ? StormsRun(project) : std::string();
  TProject again;
  std::string failure;
  if (!ReopenSaved(again, saved, project.Name, project.Path, failure)) return failure;
  if (std::string parted = SavesPart(saved, ProjectFileBytes(again)); !parted.empty()) return parted;
  if (!withStorms) return {};
  if (storms.find("STORM DURATION IS ZERO") != std::string::npos) return "an event runs no storm:\n" + storms;
  if (const std::string stormsAgain = StormsRun(again); stormsAgain != storms)
    return "the storms run differ:\n" + storms + "saved and opened again:\n" + stormsAgain;
  return {};
}

std::string SavedAgainChanges(const std::string& projectFile) {
  TProject project;
  if (!project.OpenProject(projectFile, false)) return "(the project does not open)";
  return SavedAgainChanges(project, true);
}

// ---- The judgement ----

namespace {

// The lines a text names: "line 5", "Line 5", "lines 3-7", and lists such as "lines 10, 11" or
// "lines 10 and 12".
std::set<int> LinesNamed(const std::string& text) {
  static const std::regex mention(R"([Ll]ines? (\d+(?:-\d+)?(?:(?:, | and )\d+(?:-\d+)?)*))");
  static const std::regex item(R"((\d+)(?:-(\d+))?)");
  std::set<int> lines;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mention); it != std::sregex_iterator(); ++it) {
    const std::string list = (*it)[1];
    for (auto at = std::sregex_iterator(list.begin(), list.end(), item); at != std::sregex_iterator(); ++at) {
      const int first = std::stoi((*at)[1]);
      const int last = (*at)[2].matched ? std::stoi((*at)[2]) : first;
      for (int line = first; line <= last && line - first < 100000; ++line) lines.insert(line);
    }
  }
  return lines;
}

// What an import's messages say of the lines of its file.
struct TSaid {
  std::set<int> Skipped;  // lines it skipped, lost or did not read: they leave no trace
  int LastLine = 0;       // the line it says the file ended at; 0: none said
  std::set<int> Named;    // every line a message names, less those a summary names
  std::set<std::string> Kept, NotMade;  // subcatchments kept as they were, or not made
};

TSaid ReadMessages(const std::string& messages) {
  static const std::regex skipped(R"(Skipped [Ll]ine (\d+))");
  static const std::regex lost(R"(lost (lines? \d+(?:, \d+)*))");
  static const std::regex notRead(R"(Sections not read[^:]*:(.*))");
  // A table says where it was read to; a project file, where its cut last line stands.
  static const std::regex last(R"((?:read to its last line|ends in the middle of its last line \(line)[, ]*(?:line )?(\d+))");
  // "(Subcat 1S kept as it was)", or of a line read two ways, "(Subcat 1 S not made and Subcat 1S ...)".
  static const std::regex held(R"((?:\(| and )Subcat (.+?) (kept as it was|not made)(?=\)| and ))");
  TSaid said;
  std::smatch match;
  for (const std::string& line : SplitTextLines(messages)) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), skipped); it != std::sregex_iterator(); ++it)
      said.Skipped.insert(std::stoi((*it)[1]));
    if (std::regex_search(line, match, lost))
      for (int lostLine : LinesNamed(match[1])) said.Skipped.insert(lostLine);
    if (std::regex_search(line, match, notRead))
      for (int unread : LinesNamed(match[1])) said.Skipped.insert(unread);
    if (std::regex_search(line, match, last)) said.LastLine = std::stoi(match[1]);
    for (auto it = std::sregex_iterator(line.begin(), line.end(), held); it != std::sregex_iterator(); ++it)
      ((*it)[2] == "not made" ? said.NotMade : said.Kept).insert(UpperCase((*it)[1]));
    // A summary of what a section or the file held names its lines without saying anything of them.
    if (line.find("read to its last line") != std::string::npos) continue;
    if (line.find("ends in the middle of its last line") != std::string::npos) said.Named.insert(said.LastLine);
    std::string text = line;
    if (const std::size_t read = text.find(" read: "); read != std::string::npos) {
      const std::size_t lostAt = text.find("lost ", read);
      text = lostAt == std::string::npos ? std::string() : text.substr(lostAt);
    }
    for (int named : LinesNamed(text)) said.Named.insert(named);
  }
  said.Named.insert(said.Skipped.begin(), said.Skipped.end());
  return said;
}

// The outcome's records with the lines they came from in the file's numbers (line: the outcome's
// file's to the file's). A project whose import numbers its nodes in turn has them named by the
// line that made them, in their sections and in the outflows that name them, since a card put in
// or left out renumbers every node after it; the places it lays them out at, which follow from
// the whole network, are left out for the same reason, and so is every such project's view.
struct TRecords {
  TSections Sections;
  std::map<std::string, std::set<int>> Origins;
};

TRecords Records(const TOutcome& outcome, const std::function<int(int)>& line) {
  TRecords records;
  std::map<std::string, std::string> label;  // by upper-cased node number
  int lastMade = 0;
  for (const auto& [number, made] : outcome.NodeLines)
    label[number] = made > 0 ? "@" + IntToStr(line(made)) : "@end" + IntToStr(++lastMade);
  const auto relabel = [&](const std::string& key) {
    if (key.rfind("[NODE]", 0) != 0) return key;
    const auto found = label.find(key.substr(6));
    return found == label.end() ? key : "[NODE]" + found->second;
  };
  for (const auto& [key, text] : outcome.Project) {
    if (!label.empty() && key == SectionKey("[PLUVEXIS]", "View")) continue;
    std::string kept;
    for (const std::string& row : SplitTextLines(text)) {
      const std::string name = row.substr(0, row.find('='));
      if (!label.empty() && name == "XYPos") continue;
      const auto found = label.find(UpperCase(row.substr(row.find('=') + 1)));
      kept += (name == "Number" || name == "Outflow") && found != label.end() ? name + "=" + found->second : row;
      kept += "\n";
    }
    records.Sections[relabel(key)] = kept;
  }
  for (const auto& [key, lines] : outcome.Origins)
    for (int origin : lines) records.Origins[relabel(key)].insert(line(origin));
  return records;
}

// The file's text with the lines given (the file's numbers) blanked, and without the lines after
// last (0: all kept): the file less what the messages say was skipped, its other lines in place.
std::string WithoutLines(const std::string& text, const std::set<int>& blanked, int last) {
  std::vector<std::string> lines = LinesWithEnds(text);
  if (last > 0 && last < static_cast<int>(lines.size())) lines.resize(static_cast<std::size_t>(last));
  for (int line : blanked)
    if (line >= 1 && line <= static_cast<int>(lines.size())) {
      std::string& target = lines[static_cast<std::size_t>(line - 1)];
      target = target.substr(WithoutEnd(target).size());
    }
  return Joined(lines);
}

std::string In(const TSections& sections, const std::string& key) {
  const auto found = sections.find(key);
  return found == sections.end() ? std::string("(none)\n") : found->second;
}

std::set<std::string> Keys(const TSections& a, const TSections& b) {
  std::set<std::string> keys;
  for (const auto& [key, text] : a) keys.insert(key);
  for (const auto& [key, text] : b) keys.insert(key);
  return keys;
}

std::string LinesText(const TMutant& mutant) {
  std::string text;
  for (int line : mutant.Lines) text += (text.empty() ? "" : " and ") + IntToStr(line);
  return text.empty() ? "(every line)" : text;
}

}  // namespace

void Judge(const TMutant& mutant, const TOutcome& outcome, const TOutcome& plain, const std::string& plainText,
           const TSections& original, const TImport& import) {
  SCOPED_TRACE(mutant.Name);
  // A pair is named by both of its lines in one message; anything else by its line, or by its
  // record's first.
  const auto names = [&](const std::string& text) {
    const std::set<int> named = LinesNamed(text);
    if (mutant.RecordLine > 0 && named.count(mutant.RecordLine)) return true;
    if (mutant.Lines.empty()) return !named.empty();
    if (mutant.Kind != TMutantKind::Pair)
      return std::any_of(mutant.Lines.begin(), mutant.Lines.end(), [&](int line) { return named.count(line) > 0; });
    for (const std::string& message : SplitTextLines(text)) {
      // A line held back by a skipped one names that one: it says nothing of the pair itself.
      if (message.find(" not applied: ") != std::string::npos) continue;
      const std::set<int> inMessage = LinesNamed(message);
      if (std::all_of(mutant.Lines.begin(), mutant.Lines.end(), [&](int line) { return inMessage.count(line) > 0; }))
        return true;
    }
    return false;
  };
  if (mutant.Kind == TMutantKind::Same) {
    EXPECT_FALSE(outcome.Refused) << outcome.Failure;
    EXPECT_EQ(outcome.Project, plain.Project);
    return;
  }
  if (mutant.Kind == TMutantKind::Refused) {
    EXPECT_TRUE(outcome.Refused) << "read without a refusal; messages:\n" << outcome.Messages;
  }
  if (mutant.Kind == TMutantKind::Kept) {
    // Whatever else it says of the row, it is no copy of the row it was made from.
    for (const std::string& message : SplitTextLines(outcome.Failure + "\n" + outcome.Messages)) {
      EXPECT_EQ(message.find("given twice"), std::string::npos) << "a row of its own taken for a copy: " << message;
    }
  }
  if (mutant.Kind == TMutantKind::AsRemoved) {
    if (outcome.Refused) {
      EXPECT_TRUE(names(outcome.Failure)) << "refused without naming line " << LinesText(mutant) << ": "
                                          << outcome.Failure;
      return;
    }
    const TOutcome removed = import(mutant.Twin);
    if (!removed.Refused && outcome.Project == removed.Project) return;
    EXPECT_TRUE(names(outcome.Messages)) << "a blank read as another value than the value left out, line "
                                         << LinesText(mutant) << " not named; messages:\n" << outcome.Messages;
    return;
  }
  if (outcome.Refused) {
    EXPECT_TRUE(names(outcome.Failure)) << "refused without naming line " << LinesText(mutant) << ": "
                                        << outcome.Failure;
    return;
  }
  if (mutant.Kind == TMutantKind::LineRefused) {
    const std::set<int> skipped = ReadMessages(outcome.Messages).Skipped;
    EXPECT_TRUE(std::all_of(mutant.Lines.begin(), mutant.Lines.end(), [&](int line) { return skipped.count(line) > 0; }))
        << "line " << LinesText(mutant) << " read, not refused; messages:\n" << outcome.Messages;
  }
  if (outcome.Project == plain.Project) {
    // A copy skipped, its record kept as it was, is still said with both of its lines.
    const std::set<int> named = LinesNamed(outcome.Messages);
    if (mutant.Kind == TMutantKind::Pair &&
        std::any_of(mutant.Lines.begin(), mutant.Lines.end(), [&](int line) { return named.count(line) > 0; })) {
      EXPECT_TRUE(names(outcome.Messages)) << "a pair named without both of lines " << LinesText(mutant)
                                           << "; messages:\n" << outcome.Messages;
    }
    return;
  }
  // Whatever the messages say, a storm cut by the time span is computed short.
  if (outcome.RainOutsideSpan) {
    EXPECT_EQ(outcome.RainOutsideSpan(), "") << "rain falls outside the time span; messages:\n" << outcome.Messages;
  }
  const auto own = [](int line) { return line; };
  const TRecords got = Records(outcome, [&](int line) { return PlainLine(mutant, line); });
  const auto originsOf = [&](const TRecords& want, const std::string& key) {
    std::set<int> origins;
    for (const TRecords* records : {&want, &got})
      if (const auto found = records->Origins.find(key); found != records->Origins.end())
        origins.insert(found->second.begin(), found->second.end());
    return origins;
  };

  if (mutant.Kind == TMutantKind::Valid || mutant.Kind == TMutantKind::Kept) {
    // A value the file may hold changes only the records its line feeds, or those a message names
    // a line of (a reference it breaks).
    std::set<int> mutated;
    for (int line : mutant.Lines) mutated.insert(PlainLine(mutant, line));
    if (mutant.Removed > 0) mutated.insert(mutant.Removed);
    for (int line : ReadMessages(outcome.Messages).Named) mutated.insert(PlainLine(mutant, line));
    const TRecords want = Records(plain, own);
    for (const std::string& key : Keys(want.Sections, got.Sections)) {
      if (In(got.Sections, key) == In(want.Sections, key)) continue;
      const std::set<int> origins = originsOf(want, key);
      const bool fed = std::any_of(mutated.begin(), mutated.end(), [&](int line) { return origins.count(line) > 0; });
      EXPECT_TRUE(fed || mutant.Lines.empty()) << key << " differs, which line " << LinesText(mutant)
                                               << " does not feed\nwas:\n" << In(want.Sections, key) << "is:\n"
                                               << In(got.Sections, key) << "messages:\n" << outcome.Messages;
    }
    return;
  }

  // A mutation of every line is named by the lines it changed, never by where the file ended alone.
  std::string notices;
  for (const std::string& line : SplitTextLines(outcome.Messages))
    if (line.find("read to its last line") == std::string::npos) notices += line + "\n";
  EXPECT_TRUE(names(mutant.Lines.empty() ? notices : outcome.Messages))
      << "a different project, line " << LinesText(mutant) << " not named; messages:\n" << outcome.Messages;

  // A subcatchment named as kept is as it was; one named as not made is not there.
  const TSaid said = ReadMessages(outcome.Messages);
  for (const std::string& number : said.Kept) {
    const std::string key = SectionKey("[NODE]", number);
    EXPECT_EQ(In(outcome.Project, key), In(original, key)) << "Subcat " << number << " named as kept";
  }
  for (const std::string& number : said.NotMade)
    EXPECT_FALSE(outcome.Project.count(SectionKey("[NODE]", number))) << "Subcat " << number << " named as not made";

  // Lines named as skipped leave no trace: the project is the file's less those lines.
  std::set<int> blanked;
  for (int line : said.Skipped)
    if (const int plainLine = PlainLine(mutant, line); plainLine > 0) blanked.insert(plainLine);
  const int last = said.LastLine == 0 ? 0 : std::max(1, PlainLine(mutant, said.LastLine));
  const TOutcome expected = blanked.empty() && last == 0 ? plain : import(WithoutLines(plainText, blanked, last));
  ASSERT_FALSE(expected.Refused) << "the file less the lines skipped is refused: " << expected.Failure
                                 << "\nmessages:\n" << outcome.Messages;
  const TRecords want = Records(expected, own);
  TSections wanted = want.Sections;
  for (const std::string& number : said.Kept) {
    const std::string key = SectionKey("[NODE]", number);
    if (original.count(key)) wanted[key] = original.at(key);
  }
  for (const std::string& number : said.NotMade) wanted.erase(SectionKey("[NODE]", number));

  // Every other record that differs came from a line a message names.
  std::set<int> namedLines;
  for (int line : said.Named) namedLines.insert(PlainLine(mutant, line));
  for (const std::string& key : Keys(wanted, got.Sections)) {
    if (In(got.Sections, key) == In(wanted, key) || (said.Kept.count(key.substr(6)) && key.rfind("[NODE]", 0) == 0))
      continue;
    const std::set<int> origins = originsOf(want, key);
    const bool explained = std::any_of(origins.begin(), origins.end(), [&](int line) { return namedLines.count(line) > 0; });
    EXPECT_TRUE(explained) << key << " differs, and no message names a line it came from\nwas:\n" << In(wanted, key)
                           << "is:\n" << In(got.Sections, key) << "messages:\n" << outcome.Messages;
  }
}

// ---- Comma-separated tables ----

std::vector<TCsvRow> CsvRows(const std::string& text) {
  std::vector<TCsvRow> rows;
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    TCsvRow row{{""}, line, ""};
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == '\r' || c == '\n')) break;
      if (c == '\n') ++line;
      if (!quoted && c == ',')
        row.Cells.emplace_back();
      else
        row.Cells.back() += c;
    }
    if (i < text.size() && text[i] == '\r') row.End += text[i++];
    if (i < text.size() && text[i] == '\n') row.End += text[i++];
    ++line;
    rows.push_back(row);
  }
  return rows;
}

std::string CsvText(const std::vector<TCsvRow>& rows) {
  std::string text;
  for (const TCsvRow& row : rows) {
    for (std::size_t c = 0; c < row.Cells.size(); ++c) text += (c ? "," : "") + row.Cells[c];
    text += row.End;
  }
  return text;
}

int CsvColumn(const std::vector<TCsvRow>& rows, const std::string& heading) {
  for (std::size_t c = 0; c < rows.front().Cells.size(); ++c) {
    std::string cell = rows.front().Cells[c];
    if (const std::size_t unit = cell.find('('); unit != std::string::npos) cell.erase(unit);
    if (LettersOnly(cell) == LettersOnly(heading)) return static_cast<int>(c);
  }
  return -1;
}
