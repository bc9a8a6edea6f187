// Every import's real-form fixtures, damaged the ways files are damaged: cut at every line and
// inside it, a line given twice, a column deleted, a cell blanked, a number pushed just outside its
// range (by the range table and by the methods' own limits), a record renamed to another's name, a
// reference renamed to a node that does not exist, a storm made longer than the file's time span,
// a tab, a form feed, a NUL or a note line put before a line. Each mutant must be refused naming
// its line, import exactly the fixture's own project, or differ from it exactly where its messages
// say: a subcatchment named as kept is as it was before the import, a line named as skipped leaves
// no trace, and every other record that differs came from a line a message names. A project an
// import makes rains within its time span, whatever its messages say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <vector>

#include "BdatWriter.h"
#include "SubcatCsvSupport.h"
#include "exchange/Import5.h"
#include "exchange/TR20.h"
#include "exchange/TR20Import.h"
#include "project/Csv.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"

namespace {

const std::string Fixtures = std::string(PLUVEXIS_FIXTURES) + "/exchange/";

// Columns of a line, counted from 1, both ends included.
struct TSpan {
  int First, Last;
};

// A number of a fixture's line and the range it must keep; positive: the import needs it above 0
// (a value of 0 there is a missing one).
struct TRangedField {
  int Line;  // from 1
  TSpan Columns;
  TQuantity Quantity;
  bool Positive = false;
  // Values past the method's own limits (a curve number above 100), written here rather than read
  // from the range table, which a range widened by mistake would move with it.
  std::vector<std::string> Literals = {};
};

struct TMutant {
  std::string Name;
  std::string Text;
  int Line;  // from 1; 0: a mutation of every line (a column deleted)
  // The first line of the record that holds it, where a record runs over several lines (a table's
  // heading): naming that line names the mutation too.
  int RecordLine = 0;
  // A cell of a column that may be left blank (a name, a drawing's area identifier): a blank one
  // is a value the file may hold, so the project it gives may differ unnamed.
  bool Optional = false;
  // The file says the same in another form (its line ends, a byte-order mark): it must be read
  // whole, to the same project.
  bool Same = false;
  // The mutant's line that the fixture does not have (a line put in): the lines after it are the
  // fixture's one on. 0: none.
  int Inserted = 0;
};

// The line put in, among the fixture's line numbers.
constexpr int InsertedLine = -1;

// The fixture's number of a mutant's line; InsertedLine for the line put in.
int PlainLine(const TMutant& mutant, int line) {
  if (mutant.Inserted == 0 || line < mutant.Inserted) return line;
  return line == mutant.Inserted ? InsertedLine : line - 1;
}

// The lines of a text with their own line ends.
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

// The values "just outside" the quantity's range, as a field of the width may hold them, and the
// literals past the method's own limits.
std::vector<std::string> OutsideValues(TQuantity quantity, bool positive,
                                       const std::vector<std::string>& literals) {
  const TValueRange& range = RangeOf(quantity);
  std::vector<std::string> values;
  if (positive) values.push_back("0");
  if (range.Low > -MaxFileValue)
    values.push_back(FloatToStrG(range.LowIncluded ? range.Low - (range.Whole ? 1 : 0.001) : range.Low));
  if (range.High < MaxFileValue) values.push_back(FloatToStrG(range.High + (range.Whole ? 1 : 0.001)));
  for (const std::string& literal : literals)
    if (std::find(values.begin(), values.end(), literal) == values.end()) values.push_back(literal);
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Mutants of the lines of a text file, the same for every format: cut after each line and inside
// it, characters, a note line and a blank line put before each line, a stray field after each
// line's last one; and the whole file with other line ends and with a byte-order mark.
void AddLineMutants(
    const std::string& text, const std::string& note, std::vector<TMutant>& mutants,
    const std::function<int(int)>& recordLine = [](int line) { return line; }) {
  const std::size_t first = mutants.size();
  const std::vector<std::string> lines = LinesWithEnds(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int line = static_cast<int>(k + 1);
    const std::vector<std::string> before(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
    const std::string kept = WithoutEnd(lines[k]);
    if (k + 1 < lines.size())
      mutants.push_back({"cut after line " + IntToStr(line), Joined(before) + lines[k], line});
    if (kept.size() > 1)
      mutants.push_back(
          {"cut inside line " + IntToStr(line), Joined(before) + kept.substr(0, kept.size() / 2), line});
    const std::pair<std::string, std::string> marks[] = {
        {"a tab", "\t"}, {"a form feed", "\f"}, {"a NUL", std::string(1, '\0')}};
    for (const auto& [name, mark] : marks) {
      std::vector<std::string> marked = lines;
      marked[k] = mark + marked[k];
      mutants.push_back({name + " before line " + IntToStr(line), Joined(marked), line});
    }
    std::vector<std::string> noted = lines;
    noted.insert(noted.begin() + static_cast<std::ptrdiff_t>(k), note + "\r\n");
    mutants.push_back({"a note line before line " + IntToStr(line), Joined(noted), line});
    for (const auto& [name, blank] : {std::pair<std::string, std::string>{"an empty line", "\r\n"},
                                      {"a line of blanks", "        \r\n"}}) {
      std::vector<std::string> spaced = lines;
      spaced.insert(spaced.begin() + static_cast<std::ptrdiff_t>(k), blank);
      mutants.push_back({name + " before line " + IntToStr(line), Joined(spaced), line});
    }
    // Past column 80, and past a table's last cell.
    std::vector<std::string> longer = lines;
    longer[k] = kept + std::string(90 - std::min<std::size_t>(kept.size(), 80), ' ') + ",9" +
                lines[k].substr(kept.size());
    mutants.push_back({"line " + IntToStr(line) + " run on past its last field", Joined(longer), line});
    // A record given twice: pasted again, or a row copied in a spreadsheet.
    if (kept.size() > 1 && lines[k].size() > kept.size()) {
      std::vector<std::string> twice = lines;
      twice.insert(twice.begin() + static_cast<std::ptrdiff_t>(k) + 1, lines[k]);
      mutants.push_back({"line " + IntToStr(line) + " given twice", Joined(twice), line + 1});
      mutants.back().Inserted = line + 1;
    }
  }
  // The line-end forms an editor or a transfer leaves: a CR LF converted once more, lone CRs.
  std::string lf, cr, crcrlf, mixed;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string kept = WithoutEnd(lines[k]);
    const bool ended = kept.size() < lines[k].size();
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
    mutants.push_back({name, same, 0, 0, false, true});
  // A line given twice is named by either copy, or by the record of the first.
  for (std::size_t i = first; i < mutants.size(); ++i)
    mutants[i].RecordLine = recordLine(mutants[i].Inserted == mutants[i].Line ? mutants[i].Line - 1 : mutants[i].Line);
}

// The text with the line (from 1) of every mutant's own form: its columns first to last replaced
// by the value, padded or cut to their width.
std::string WithColumns(const std::string& text, int line, TSpan columns, const std::string& value) {
  std::vector<std::string> lines = LinesWithEnds(text);
  std::string& target = lines[static_cast<std::size_t>(line - 1)];
  const std::string end = target.substr(WithoutEnd(target).size());
  std::string kept = WithoutEnd(target);
  const auto first = static_cast<std::size_t>(columns.First - 1);
  const auto width = static_cast<std::size_t>(columns.Last - columns.First + 1);
  if (kept.size() < first + width) kept.resize(first + width, ' ');
  kept.replace(first, width, (value + std::string(width, ' ')).substr(0, width));
  target = kept + end;
  return Joined(lines);
}

// Fixed-column files: every field (a run of characters between blanks) of every line blanked,
// each column span deleted from every line, and each ranged number pushed out of its range.
std::vector<TMutant> FixedColumnMutants(const std::string& text, const std::string& note,
                                        const std::vector<TSpan>& columns,
                                        const std::vector<TRangedField>& numbers) {
  std::vector<TMutant> mutants;
  AddLineMutants(text, note, mutants);
  const std::vector<std::string> lines = LinesWithEnds(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line = WithoutEnd(lines[k]);
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        ++i;
        continue;
      }
      const std::size_t end = std::min(line.find(' ', i), line.size());
      std::vector<std::string> blanked = lines;
      blanked[k].replace(i, end - i, std::string(end - i, ' '));
      mutants.push_back({"field at column " + IntToStr(static_cast<int64_t>(i + 1)) + " of line " +
                             IntToStr(static_cast<int64_t>(k + 1)) + " blanked",
                         Joined(blanked), static_cast<int>(k + 1)});
      i = end;
    }
  }
  for (const TSpan& span : columns) {
    std::vector<std::string> cut = lines;
    for (std::string& line : cut) {
      const std::string end = line.substr(WithoutEnd(line).size());
      std::string kept = WithoutEnd(line);
      if (kept.size() >= static_cast<std::size_t>(span.First))
        kept.erase(static_cast<std::size_t>(span.First - 1),
                   static_cast<std::size_t>(span.Last - span.First + 1));
      line = kept + end;
    }
    mutants.push_back(
        {"columns " + IntToStr(span.First) + "-" + IntToStr(span.Last) + " deleted", Joined(cut), 0});
  }
  for (const TRangedField& field : numbers) {
    for (const std::string& value : OutsideValues(field.Quantity, field.Positive, field.Literals)) {
      std::vector<std::string> pushed = lines;
      std::string& line = pushed[static_cast<std::size_t>(field.Line - 1)];
      const auto width = static_cast<std::size_t>(field.Columns.Last - field.Columns.First + 1);
      const auto first = static_cast<std::size_t>(field.Columns.First - 1);
      if (line.size() < first + width)
        line.insert(WithoutEnd(line).size(), std::string(first + width - WithoutEnd(line).size(), ' '));
      line.replace(first, width, (value + std::string(width, ' ')).substr(0, width));
      mutants.push_back(
          {"value of line " + IntToStr(field.Line) + " pushed to " + value, Joined(pushed), field.Line});
    }
  }
  return mutants;
}

// ---- Comma-separated tables ----

// One record of a table: its cells as written (quotes kept), and its first physical line.
struct TCsvRow {
  std::vector<std::string> Cells;
  int Line;
  std::string End;  // the line end after it
};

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

// A column of the table by its heading's letters ("Flow\nLength\n(feet)" is FLOWLENGTH).
int CsvColumn(const std::vector<TCsvRow>& rows, const std::string& heading) {
  for (std::size_t c = 0; c < rows.front().Cells.size(); ++c) {
    std::string cell = rows.front().Cells[c];
    if (const std::size_t unit = cell.find('('); unit != std::string::npos) cell.erase(unit);
    if (LettersOnly(cell) == LettersOnly(heading)) return static_cast<int>(c);
  }
  return -1;
}

// The line mutants, then every cell blanked, every column deleted and each ranged column's numbers
// pushed out of range.
// A ranged column of a table: its heading, its range, whether 0 is a missing value, and the
// literals past the method's own limits.
struct TRangedColumn {
  std::string Heading;
  TQuantity Quantity;
  bool Positive = false;
  std::vector<std::string> Literals = {};
};

std::vector<TMutant> CsvMutants(const std::string& text, const std::vector<TRangedColumn>& numbers,
                                const std::vector<std::string>& optional) {
  std::vector<TMutant> mutants;
  const std::vector<TCsvRow> rows = CsvRows(text);
  AddLineMutants(text, "* checked by the county", mutants, [&](int line) {
    int start = 1;
    for (const TCsvRow& row : rows)
      if (row.Line <= line) start = row.Line;
    return start;
  });
  std::vector<bool> isOptional(rows.front().Cells.size(), false);
  for (const std::string& heading : optional)
    if (const int column = CsvColumn(rows, heading); column >= 0)
      isOptional[static_cast<std::size_t>(column)] = true;
  for (std::size_t r = 1; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].Cells.size(); ++c) {
      if (rows[r].Cells[c].empty()) continue;
      std::vector<TCsvRow> blanked = rows;
      blanked[r].Cells[c].clear();
      mutants.push_back({"cell " + IntToStr(static_cast<int64_t>(c + 1)) + " of line " +
                             IntToStr(rows[r].Line) + " blanked",
                         CsvText(blanked), rows[r].Line, rows[r].Line, isOptional[c]});
    }
  for (std::size_t c = 0; c < rows.front().Cells.size(); ++c) {
    std::vector<TCsvRow> cut = rows;
    for (TCsvRow& row : cut)
      if (c < row.Cells.size()) row.Cells.erase(row.Cells.begin() + static_cast<std::ptrdiff_t>(c));
    mutants.push_back(
        {"column " + IntToStr(static_cast<int64_t>(c + 1)) + " deleted", CsvText(cut), 0, 0, isOptional[c]});
  }
  // A spreadsheet's save in a locale whose decimal mark is the comma.
  for (const auto& [name, separator, decimal] :
       {std::tuple<std::string, char, char>{"semicolons", ';', '.'}, {"tabs", '\t', '.'},
        {"semicolons and decimal commas", ';', ','}}) {
    std::string separated = CsvText(rows);
    bool quoted = false;
    for (char& c : separated) {
      if (c == '"') quoted = !quoted;
      if (!quoted && c == ',') c = separator;
      else if (!quoted && c == '.') c = decimal;
    }
    mutants.push_back({"cells separated by " + name, separated, 1});
  }
  for (const TRangedColumn& number : numbers) {
    const int column = CsvColumn(rows, number.Heading);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (column < 0 || rows[r].Cells[static_cast<std::size_t>(column)].empty()) continue;
      for (const std::string& value : OutsideValues(number.Quantity, number.Positive, number.Literals)) {
        std::vector<TCsvRow> pushed = rows;
        pushed[r].Cells[static_cast<std::size_t>(column)] = value;
        mutants.push_back({number.Heading + " of line " + IntToStr(rows[r].Line) + " pushed to " + value,
                           CsvText(pushed), rows[r].Line});
      }
    }
  }
  return mutants;
}

// The table with one cell of the data row whose first line is given set to the value.
TMutant CsvCellMutant(const std::string& text, const std::string& name, int line, const std::string& heading,
                      const std::string& value) {
  std::vector<TCsvRow> rows = CsvRows(text);
  const int column = CsvColumn(rows, heading);
  for (TCsvRow& row : rows)
    if (row.Line == line) row.Cells.at(static_cast<std::size_t>(column)) = value;
  return {name, CsvText(rows), line, line};
}

// ---- The judgement ----

// The lines a text names: "line 5", "Line 5", "lines 3-7" and lists such as "lines 10, 11".
std::set<int> LinesNamed(const std::string& text) {
  static const std::regex mention(R"([Ll]ines? (\d+(?:-\d+)?(?:, \d+(?:-\d+)?)*))");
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

// Whether the text names the line; for a mutation of every line (0), any line.
bool NamesLine(const std::string& text, int line) {
  const std::set<int> named = LinesNamed(text);
  return line == 0 ? !named.empty() : named.count(line) > 0;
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
  static const std::regex last(R"(read to its last line, line (\d+))");
  static const std::regex held(R"(\(Subcat (.+?) (kept as it was|not made)\))");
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

// The project an import made, by record: each header line by its key, each event, node and other
// section by its name, each curve of the rainfall file by its name, its head, and the unit
// hydrograph file with the header's UH key. Keys are SectionKey's; notes (where an import records
// what it read) are left out.
using TSections = std::map<std::string, std::string>;

bool IsProjectSection(const std::string& line) {
  const std::string name = UpperCase(Trim(line));
  return name == "[EVENT]" || name == "[NODE]" || name == "[UNITS]" || name == "[PRICES]" || name == "[LANDUSE]";
}

TSections ProjectSections(const std::string& text) {
  TSections sections;
  std::string header, body, name;
  const auto close = [&] {
    if (!header.empty()) sections[SectionKey(header, name)] += body;
    header.clear();
    body.clear();
    name.clear();
  };
  for (const std::string& line : SplitTextLines(text)) {
    if (line.rfind("Note=", 0) == 0 || line.empty()) continue;
    if (IsProjectSection(line)) {
      close();
      header = UpperCase(Trim(line));
      continue;
    }
    const std::string key = line.substr(0, line.find('='));
    if (header.empty()) {
      if (line != "[Pluvexis]") sections[SectionKey("[PLUVEXIS]", key)] += line + "\n";
      continue;
    }
    body += line + "\n";
    if ((header == "[NODE]" && SameText(key, "Number")) || (header == "[EVENT]" && SameText(key, "RainEvent")))
      name = line.substr(line.find('=') + 1);
  }
  close();
  return sections;
}

void AddRainfallSections(const std::string& text, TSections& sections) {
  std::string key = "[PXR]";
  for (const std::string& line : SplitTextLines(text)) {
    if (line.rfind("Curve=", 0) == 0) key = SectionKey("[CURVE]", line.substr(6));
    sections[key] += line + "\n";
  }
}

struct TOutcome {
  bool Refused = false;
  std::string Failure;
  std::string Messages;  // one a line
  TSections Project;     // the project and the side files the import wrote
  std::map<std::string, std::set<int>> Origins;  // by section key: the lines of the file it came from
  // An import that numbers the nodes it makes in turn: each node's line (0: made after the last),
  // by upper-cased number.
  std::map<std::string, int> NodeLines;
  // For an import that makes a project: the events whose rain still falls when the project's time
  // span ends, read from the files it wrote (they are gone at the next import).
  std::function<std::string()> RainPastSpan;
};

// The events of a project on disk whose rain goes on after its time span ends, whose runoff is so
// never computed whatever the messages say; each followed by a blank.
std::string EventsRainingPastSpan(const std::string& projectFile) {
  TProject project;
  if (!project.OpenProject(projectFile, false)) return "(the project does not open)";
  constexpr double LongAfter = 1e7;  // s: past the end of any storm a file could describe
  constexpr double Negligible = 1e-4;  // of the depth
  std::vector<std::string> names;
  for (int i = 0; i < project.RainEvents.Count(); ++i) names.push_back(project.RainEvents.GetEvent(i)->Name);
  std::string past;
  for (const std::string& name : names) {
    if (!project.SelectEvent(name)) {
      past += name + " (not selected) ";
      continue;
    }
    try {
      const double depth = project.CumulativeRainfall(LongAfter);
      if (depth - project.CumulativeRainfall(project.TimeSpanEnd) > Negligible * depth) past += name + " ";
    } catch (const Exception&) {
      // A storm the calculation refuses is named by the calculation: it computes nothing short.
    }
  }
  return past;
}

// The outcome's records with the lines they came from in the fixture's numbers (line: the
// outcome's file's to the fixture's). A project whose import numbers its nodes in turn has them
// named by the line that made them, in their sections and in the outflows that name them, since
// a card put in or left out renumbers every node after it; the places it lays them out at, which
// follow from the whole network, are left out for the same reason, and so is every project's view.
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
    // The view is where the display stood at the save, which a node laid out or put in place of
    // its own moves: no data of the file.
    if (key == SectionKey("[PLUVEXIS]", "View")) continue;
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

// The fixture's text with the lines given (the fixture's numbers) blanked, and without the lines
// after last (0: all kept): the file less what the messages say was skipped, its other lines in
// their places.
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

using TImport = std::function<TOutcome(const std::string&)>;

// original: the project's records before the import (none for an import that makes a project).
void Judge(const TMutant& mutant, const TOutcome& outcome, const TOutcome& plain, const std::string& plainText,
           const TSections& original, const TImport& import, int& judged) {
  ++judged;
  SCOPED_TRACE(mutant.Name);
  const auto names = [&](const std::string& text) {
    return NamesLine(text, mutant.Line) || (mutant.RecordLine > 0 && NamesLine(text, mutant.RecordLine));
  };
  if (mutant.Same) {
    EXPECT_FALSE(outcome.Refused) << outcome.Failure;
    EXPECT_EQ(outcome.Project, plain.Project);
    return;
  }
  if (outcome.Refused) {
    EXPECT_TRUE(names(outcome.Failure))
        << "refused without naming line " << mutant.Line << ": " << outcome.Failure;
    return;
  }
  if (outcome.Project == plain.Project) return;
  // Whatever the messages say, a storm cut by the time span is computed short.
  if (outcome.RainPastSpan) {
    EXPECT_EQ(outcome.RainPastSpan(), "") << "rain falls past the end of the time span; messages:\n"
                                          << outcome.Messages;
  }
  if (mutant.Optional) return;
  // A mutation of every line is named by the lines it changed, never by where the file ended alone.
  std::string notices;
  for (const std::string& line : SplitTextLines(outcome.Messages))
    if (line.find("read to its last line") == std::string::npos) notices += line + "\n";
  const bool named = mutant.Line == 0 ? NamesLine(notices, 0) : names(outcome.Messages);
  EXPECT_TRUE(named) << "a different project, its line " << mutant.Line << " not named; messages:\n"
                     << outcome.Messages;

  // A subcatchment named as kept is as it was; one named as not made is not there.
  const TSaid said = ReadMessages(outcome.Messages);
  const auto own = [](int line) { return line; };
  const TRecords got = Records(outcome, [&](int line) { return PlainLine(mutant, line); });
  for (const std::string& number : said.Kept) {
    const std::string key = SectionKey("[NODE]", number);
    EXPECT_EQ(outcome.Project.count(key) ? outcome.Project.at(key) : "(none)",
              original.count(key) ? original.at(key) : "(none)")
        << "Subcat " << number << " named as kept";
  }
  for (const std::string& number : said.NotMade)
    EXPECT_FALSE(outcome.Project.count(SectionKey("[NODE]", number))) << "Subcat " << number << " named as not made";

  // Lines named as skipped leave no trace: the project is the fixture's less those lines.
  std::set<int> blanked;
  for (int line : said.Skipped)
    if (const int plainLine = PlainLine(mutant, line); plainLine > 0) blanked.insert(plainLine);
  const int last = said.LastLine == 0 ? 0 : std::max(1, PlainLine(mutant, said.LastLine));
  const TOutcome expected = blanked.empty() && last == 0 ? plain : import(WithoutLines(plainText, blanked, last));
  ASSERT_FALSE(expected.Refused) << "the fixture less the lines skipped is refused: " << expected.Failure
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
  std::set<std::string> keys;
  for (const auto& [key, text] : wanted) keys.insert(key);
  for (const auto& [key, text] : got.Sections) keys.insert(key);
  for (const std::string& key : keys) {
    const auto in = [&](const TSections& sections) {
      const auto found = sections.find(key);
      return found == sections.end() ? std::string("(none)\n") : found->second;
    };
    if (in(got.Sections) == in(wanted) || (said.Kept.count(key.substr(6)) && key.rfind("[NODE]", 0) == 0))
      continue;
    std::set<int> origins;
    for (const TRecords* records : {&want, &got})
      if (const auto found = records->Origins.find(key); found != records->Origins.end())
        origins.insert(found->second.begin(), found->second.end());
    const bool explained = std::any_of(origins.begin(), origins.end(), [&](int line) { return namedLines.count(line) > 0; });
    EXPECT_TRUE(explained) << key << " differs, and no message names a line it came from\nwas:\n"
                           << in(wanted) << "is:\n" << in(got.Sections) << "messages:\n" << outcome.Messages;
  }
}

class ImportMutationTest : public SubcatCsvTest {
protected:
  TOutcome ImportTR20(const std::string& name, const std::string& text) {
    const std::string folder = Folder.Path + "run/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteTestFile(folder + name, text);
    const TTR20ImportResult result = ImportTR20ToFile(folder + name, folder + "Mutant.pxp", nullptr);
    TOutcome outcome;
    outcome.Refused = !result.FailureMessage.empty();
    outcome.Failure = result.FailureMessage;
    for (const std::string& line : result.Messages) outcome.Messages += line + "\n";
    if (outcome.Refused) return outcome;
    outcome.Project = ProjectSections(ReadTestFile(folder + "Mutant.pxp"));
    if (std::filesystem::exists(folder + "Mutant.pxr"))
      AddRainfallSections(ReadTestFile(folder + "Mutant.pxr"), outcome.Project);
    if (std::filesystem::exists(folder + "Mutant Dimhyd.puh"))
      outcome.Project[SectionKey("[PLUVEXIS]", "UH")] += ReadTestFile(folder + "Mutant Dimhyd.puh");
    outcome.RainPastSpan = [file = folder + "Mutant.pxp"] { return EventsRainingPastSpan(file); };
    for (const auto& [key, line] : result.Origins) {
      outcome.Origins[key].insert(line + 1);
      if (key.rfind("[NODE]", 0) == 0) outcome.NodeLines[key.substr(6)] = line + 1;
    }
    return outcome;
  }

  // The fixture project as the table imports find it, read afresh each time as opening reads it,
  // without the file's lock and backup.
  void ReadSite(TProject& project) {
    LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp",
                        lmSkipDuplicates, lsAllSections);
    project.Name = "Run";
    project.Path = Folder.Path;
  }
  static TSections Sections(TProject& project) {
    TStringList lines;
    SaveProjectToStrings(project, lines, true);
    return ProjectSections(JoinLinesCRLF(lines));
  }
  TSections SiteSections() {
    TProject project;
    ReadSite(project);
    return Sections(project);
  }

  TOutcome ImportTable(bool subAreas, const std::string& text) {
    const std::string file = Folder.Path + "Mutant.csv";
    WriteTestFile(file, text);
    TProject project;
    ReadSite(project);
    Messages.Lines.clear();
    TOutcome outcome;
    try {
      if (subAreas)
        project.ImportSubAreas(file);
      else
        project.ImportFlowSegments(file);
      outcome.Project = Sections(project);
    } catch (const Exception& error) {
      outcome.Refused = true;
      outcome.Failure = error.Message;
    }
    outcome.Messages = Posted();
    // A subcatchment comes from the rows that name it.
    const std::vector<TCsvRow> rows = CsvRows(text);
    const int column = CsvColumn(rows, "Node Number");
    for (std::size_t r = 1; column >= 0 && r < rows.size(); ++r)
      if (static_cast<std::size_t>(column) < rows[r].Cells.size())
        outcome.Origins[SectionKey("[NODE]", Trim(rows[r].Cells[static_cast<std::size_t>(column)]))].insert(rows[r].Line);
    return outcome;
  }

  void RunAll(const std::vector<TMutant>& mutants, const TImport& import, const std::string& plainText,
              const TSections& original = {}) {
    const TOutcome plain = import(plainText);
    ASSERT_FALSE(plain.Refused) << plain.Failure;
    if (plain.RainPastSpan) {
      ASSERT_EQ(plain.RainPastSpan(), "");
    }
    int judged = 0;
    for (const TMutant& mutant : mutants) Judge(mutant, import(mutant.Text), plain, plainText, original, import, judged);
    EXPECT_GT(judged, 100);
  }
};

TEST_F(ImportMutationTest, DosDeck) {
  const std::string plain = ReadTestFile(Fixtures + "Plain.dat");
  // The values of the deck's cards, by line, and the ranges they must keep.
  const std::vector<TRangedField> numbers = {
      {4, {37, 48}, TQuantity::Flow},
      {5, {49, 60}, TQuantity::Area},
      {12, {37, 48}, TQuantity::Flow},
      {13, {49, 60}, TQuantity::Volume},
      {16, {25, 36}, TQuantity::TimeStep},
      {19, {25, 36}, TQuantity::Area, true},
      {19, {37, 48}, TQuantity::CurveNumber, true, {"101", "100.5"}},
      {19, {49, 60}, TQuantity::Duration, true},
      {20, {25, 36}, TQuantity::Length, true},
      {22, {37, 48}, TQuantity::RainDepth, true},
      {22, {49, 60}, TQuantity::Duration},
      {22, {63, 63}, TQuantity::Amc, false, {"0", "4"}},
      {23, {63, 63}, TQuantity::Amc, false, {"0", "4"}},
  };
  const std::vector<TSpan> columns = {{1, 12}, {13, 24}, {25, 36}, {37, 48}, {49, 60}, {61, 72}};
  std::vector<TMutant> mutants = FixedColumnMutants(plain, "* checked by the county", columns, numbers);
  mutants.push_back({"the second computation's label renamed to the first's", WithColumns(plain, 23, {70, 71}, "10"), 23});
  mutants.push_back({"the reach fed by an identifier no card puts out", WithColumns(plain, 20, {19, 19}, "4"), 20});
  mutants.push_back({"the reservoir's structure renamed to one the deck lacks", WithColumns(plain, 21, {16, 17}, "02"), 21});
  mutants.push_back({"a computation stretched to 48 hours", WithColumns(plain, 22, {49, 60}, "48"), 22});
  RunAll(mutants, [&](const std::string& text) { return ImportTR20("Deck.dat", text); }, plain);
}

TEST_F(ImportMutationTest, WinTR20File) {
  const std::string plain = ReadTestFile(Fixtures + "Plain.inp");
  const std::vector<TRangedField> numbers = {
      {9, {41, 50}, TQuantity::RainDepth, true},
      {9, {61, 70}, TQuantity::Amc, false, {"0", "4"}},
      {9, {71, 80}, TQuantity::RainDepth},
      {10, {41, 50}, TQuantity::RainDepth, true},
      {10, {61, 70}, TQuantity::Amc, false, {"0", "4"}},
      {13, {31, 40}, TQuantity::TimeStep},
  };
  std::vector<TSpan> columns;
  for (int field = 0; field < 8; ++field) columns.push_back({10 * field + 1, 10 * field + 10});
  std::vector<TMutant> mutants = FixedColumnMutants(plain, "* checked by the county", columns, numbers);
  mutants.push_back({"the second storm renamed to the first's name", WithColumns(plain, 10, {11, 20}, "100-Yr"), 10});
  mutants.push_back({"a storm naming a distribution the file lacks", WithColumns(plain, 9, {51, 60}, "NoCurve"), 9});
  mutants.push_back({"a distribution stretched to 72 hours", WithColumns(plain, 13, {31, 40}, "7.2"), 13});
  RunAll(mutants, [&](const std::string& text) { return ImportTR20("Wtr.inp", text); }, plain);
}

TEST_F(ImportMutationTest, SubAreaTable) {
  const std::string plain = ReadTestFile(Fixtures + "Site-SubAreas.csv");
  std::vector<TMutant> mutants = CsvMutants(plain,
                                            {{"CN", TQuantity::CurveNumber, false, {"101", "100.5"}},
                                             {"C", TQuantity::RunoffCoefficient, false, {"1.01"}},
                                             {"Area", TQuantity::Area, true}},
                                            {"Node Name", "X-Pos", "Y-Pos", "Cover Index", "Land Use", "AreaID"});
  // 2S's row named as a row of 1S, and a row of 1S naming a subcatchment the project lacks.
  mutants.push_back(CsvCellMutant(plain, "a row renamed to another subcatchment's", 12, "Node Number", "1S"));
  mutants.push_back(CsvCellMutant(plain, "a row renamed to a subcatchment the project lacks", 11, "Node Number", "9S"));
  RunAll(mutants, [&](const std::string& text) { return ImportTable(true, text); }, plain, SiteSections());
}

TEST_F(ImportMutationTest, FlowSegmentTable) {
  const std::string plain = ReadTestFile(Fixtures + "Site-FlowSegs.csv");
  std::vector<TMutant> mutants = CsvMutants(plain,
                                            {{"Tc", TQuantity::Duration},
                                             {"Flow Length", TQuantity::Length},
                                             {"Slope", TQuantity::Slope},
                                             {"n", TQuantity::ManningN, false, {"1.01", "1.5"}},
                                             {"P2", TQuantity::RainDepth},
                                             {"X-Sect", TQuantity::Area},
                                             {"Perimeter", TQuantity::Length},
                                             {"Width", TQuantity::Length},
                                             {"Depth", TQuantity::Length}},
                                            {"Node Name", "Segment Name", "Surface"});
  mutants.push_back(CsvCellMutant(plain, "a row renamed to another subcatchment's", 30, "Node Number", "1S"));
  mutants.push_back(CsvCellMutant(plain, "a row renamed to a subcatchment the project lacks", 29, "Node Number", "9S"));
  RunAll(mutants, [&](const std::string& text) { return ImportTable(false, text); }, plain, SiteSections());
}

// ---- Earlier projects ----

// An earlier project's files: a subcatchment 1 (10 acres, CN 75, Tc 15 min) draining to a link 2,
// under 5 in of rain; the values a mutant pushes are the ones given.
struct TEarlierProject {
  int Amc = 2;
  double Depth = 5, Increment = 0.1, Acres = 10;
  int CN = 75;

  TBdatWriter Diagram() const {
    TBdatWriter w(256);
    w.Record(1).Int16(5);
    for (int i = 0; i < 9; ++i) w.Real(i == 6 ? 0.5 : 0);
    w.Int16(2).Real(Depth).Str("TYPE II 24-HR").Str("SCS TR-20").Str("Stor-Ind+Trans").Str("Stor-Ind");
    w.Int16(0).Int16(60).Int16(Amc).Real(0).Int16(0).Str("SCS").Real(Increment).Int16(0);
    w.Record(2);
    w.Real(0).Real(1).Int16(1).Int16(1).Int16(4).Int16(2).Int16(0).Int16(0);
    w.Real(0).Real(0).Int16(4).Int16(2).Int16(0).Int16(0).Int16(0).Int16(0);
    return w;
  }
  std::vector<std::pair<std::string, std::string>> Files() const {
    return {{"P7", Diagram().Bytes()},
            {"P7T1.N1", ::Subcatchment(CN, "Lot", Acres).Bytes()},
            {"P7T4.N2", NodeFile(4, "Road").Int16(0).Bytes()}};
  }
};

// Each file cut at every record and inside it, and each value pushed out of its range: refused
// naming the file, or the fixture's own project.
TEST_F(ImportMutationTest, EarlierProject) {
  const auto run = [&](const std::vector<std::pair<std::string, std::string>>& files, std::string& failure) {
    const std::string folder = Folder.Path + "earlier/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) WriteTestFile(folder + name, bytes);
    try {
      ImportVersion5Project(folder + "P7", folder + "New.pxp");
    } catch (const Exception& error) {
      failure = error.Message;
      return std::string();
    }
    return ReadTestFile(folder + "New.pxp");
  };
  std::string failure;
  const std::string plain = run(TEarlierProject{}.Files(), failure);
  ASSERT_EQ(failure, "");
  struct TBinaryMutant {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Files;
    std::string File;  // the file the mutation is in
  };
  std::vector<TBinaryMutant> mutants;
  const auto files = TEarlierProject{}.Files();
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::size_t recordLength = f == 0 ? 256 : 128;
    for (std::size_t cut = 256; cut < files[f].second.size(); cut += recordLength / 2) {
      auto cutFiles = files;
      cutFiles[f].second.resize(cut);
      mutants.push_back({files[f].first + " cut at byte " + std::to_string(cut), cutFiles, files[f].first});
    }
  }
  const auto pushed = [&](const std::string& name, const std::string& file, auto change) {
    TEarlierProject project;
    change(project);
    mutants.push_back({name, project.Files(), file});
  };
  pushed("moisture condition 0", "P7", [](TEarlierProject& p) { p.Amc = 0; });
  pushed("moisture condition 4", "P7", [](TEarlierProject& p) { p.Amc = 4; });
  pushed("a storm depth below 0", "P7", [](TEarlierProject& p) { p.Depth = -0.001; });
  pushed("a time increment of 0", "P7", [](TEarlierProject& p) { p.Increment = 0; });
  pushed("a curve number of 101", "P7T1.N1", [](TEarlierProject& p) { p.CN = 101; });
  pushed("a curve number of -1", "P7T1.N1", [](TEarlierProject& p) { p.CN = -1; });
  pushed("an area below 0", "P7T1.N1", [](TEarlierProject& p) { p.Acres = -0.001; });
  for (const TBinaryMutant& mutant : mutants) {
    SCOPED_TRACE(mutant.Name);
    failure.clear();
    const std::string project = run(mutant.Files, failure);
    if (!failure.empty())
      EXPECT_THAT(failure, testing::HasSubstr(mutant.File)) << "refused without naming the file";
    else
      EXPECT_EQ(project, plain) << "a different project, unnamed";
  }
  EXPECT_GT(mutants.size(), 15u);
}

}  // namespace
