// Every import's real-form fixtures, damaged the ways files are damaged: cut at every line and
// inside it, a column deleted, a cell blanked, a number pushed just outside its range, a tab, a
// form feed, a NUL or a note line put before a line. Each mutant must be refused naming its line,
// import exactly the fixture's own project, or post a message naming the line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "BdatWriter.h"
#include "SubcatCsvSupport.h"
#include "exchange/Import5.h"
#include "exchange/TR20Import.h"
#include "project/Csv.h"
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
};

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

// The values "just outside" the quantity's range, as a field of the width may hold them.
std::vector<std::string> OutsideValues(TQuantity quantity, bool positive) {
  const TValueRange& range = RangeOf(quantity);
  std::vector<std::string> values;
  if (positive) values.push_back("0");
  if (range.Low > -MaxFileValue)
    values.push_back(FloatToStrG(range.LowIncluded ? range.Low - (range.Whole ? 1 : 0.001) : range.Low));
  if (range.High < MaxFileValue) values.push_back(FloatToStrG(range.High + (range.Whole ? 1 : 0.001)));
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
  for (std::size_t i = first; i < mutants.size(); ++i) mutants[i].RecordLine = recordLine(mutants[i].Line);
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
    for (const std::string& value : OutsideValues(field.Quantity, field.Positive)) {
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
std::vector<TMutant> CsvMutants(const std::string& text,
                                const std::vector<std::tuple<std::string, TQuantity, bool>>& numbers,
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
  for (const auto& [heading, quantity, positive] : numbers) {
    const int column = CsvColumn(rows, heading);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (column < 0 || rows[r].Cells[static_cast<std::size_t>(column)].empty()) continue;
      for (const std::string& value : OutsideValues(quantity, positive)) {
        std::vector<TCsvRow> pushed = rows;
        pushed[r].Cells[static_cast<std::size_t>(column)] = value;
        mutants.push_back({heading + " of line " + IntToStr(rows[r].Line) + " pushed to " + value,
                           CsvText(pushed), rows[r].Line});
      }
    }
  }
  return mutants;
}

// ---- The judgement ----

// Whether the text names the line: "line 5", "Line 5" or a span "lines 3-7" that holds it; for a
// mutation of every line (0), any line.
bool NamesLine(const std::string& text, int line) {
  static const std::regex mention(R"([Ll]ines? (\d+)(-(\d+))?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mention); it != std::sregex_iterator();
       ++it) {
    const int first = std::stoi((*it)[1]);
    const int last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
    if (line == 0 || (first <= line && line <= last)) return true;
  }
  return false;
}

// The project as the imports made it, without its notes (where an import records what it read).
std::string WithoutNotes(const std::string& text) {
  std::string kept;
  for (const std::string& line : SplitTextLines(text))
    if (line.rfind("Note=", 0) != 0) kept += line + "\n";
  return kept;
}

struct TOutcome {
  bool Refused = false;
  std::string Failure;
  std::string Messages;  // one a line
  std::string Project;   // without notes, and the side files the import wrote
};

void Judge(const TMutant& mutant, const TOutcome& outcome, const TOutcome& plain, int& judged) {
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
  if (outcome.Project == plain.Project || mutant.Optional) return;
  // A mutation of every line is named by the lines it changed, never by where the file ended alone.
  std::string notices;
  for (const std::string& line : SplitTextLines(outcome.Messages))
    if (line.find("read to its last line") == std::string::npos) notices += line + "\n";
  const bool named = mutant.Line == 0 ? NamesLine(notices, 0) : names(outcome.Messages);
  EXPECT_TRUE(named) << "a different project, its line " << mutant.Line << " not named; messages:\n"
                     << outcome.Messages;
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
    outcome.Project = WithoutNotes(ReadTestFile(folder + "Mutant.pxp"));
    for (const char* side : {"Mutant.pxr", "Mutant Dimhyd.puh"})
      if (std::filesystem::exists(folder + side)) outcome.Project += ReadTestFile(folder + side);
    return outcome;
  }

  TOutcome ImportTable(bool subAreas, const std::string& text) {
    const std::string file = Folder.Path + "Mutant.csv";
    WriteTestFile(file, text);
    // The project read afresh each time, as opening reads it, without the file's lock and backup.
    TProject project;
    LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp",
                        lmSkipDuplicates, lsAllSections);
    project.Name = "Run";
    project.Path = Folder.Path;
    Messages.Lines.clear();
    TOutcome outcome;
    try {
      if (subAreas)
        project.ImportSubAreas(file);
      else
        project.ImportFlowSegments(file);
      TStringList lines;
      SaveProjectToStrings(project, lines, true);
      outcome.Project = WithoutNotes(JoinLinesCRLF(lines));
    } catch (const Exception& error) {
      outcome.Refused = true;
      outcome.Failure = error.Message;
    }
    outcome.Messages = Posted();
    return outcome;
  }

  void RunAll(const std::vector<TMutant>& mutants, const std::function<TOutcome(const std::string&)>& import,
              const std::string& plainText) {
    const TOutcome plain = import(plainText);
    ASSERT_FALSE(plain.Refused) << plain.Failure;
    int judged = 0;
    for (const TMutant& mutant : mutants) Judge(mutant, import(mutant.Text), plain, judged);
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
      {19, {37, 48}, TQuantity::CurveNumber, true},
      {19, {49, 60}, TQuantity::Duration, true},
      {20, {25, 36}, TQuantity::Length, true},
      {22, {37, 48}, TQuantity::RainDepth, true},
      {22, {49, 60}, TQuantity::Duration},
      {23, {63, 63}, TQuantity::Amc},
  };
  const std::vector<TSpan> columns = {{1, 12}, {13, 24}, {25, 36}, {37, 48}, {49, 60}, {61, 72}};
  RunAll(
      FixedColumnMutants(plain, "* checked by the county", columns, numbers),
      [&](const std::string& text) { return ImportTR20("Deck.dat", text); }, plain);
}

TEST_F(ImportMutationTest, WinTR20File) {
  const std::string plain = ReadTestFile(Fixtures + "Plain.inp");
  const std::vector<TRangedField> numbers = {
      {9, {41, 50}, TQuantity::RainDepth, true},
      {9, {61, 70}, TQuantity::Amc},
      {9, {71, 80}, TQuantity::RainDepth},
      {10, {41, 50}, TQuantity::RainDepth, true},
      {10, {61, 70}, TQuantity::Amc},
      {13, {31, 40}, TQuantity::TimeStep},
  };
  std::vector<TSpan> columns;
  for (int field = 0; field < 8; ++field) columns.push_back({10 * field + 1, 10 * field + 10});
  RunAll(
      FixedColumnMutants(plain, "* checked by the county", columns, numbers),
      [&](const std::string& text) { return ImportTR20("Wtr.inp", text); }, plain);
}

TEST_F(ImportMutationTest, SubAreaTable) {
  const std::string plain = ReadTestFile(Fixtures + "Site-SubAreas.csv");
  RunAll(
      CsvMutants(plain,
                 {{"CN", TQuantity::CurveNumber, false},
                  {"C", TQuantity::RunoffCoefficient, false},
                  {"Area", TQuantity::Area, true}},
                 {"Node Name", "X-Pos", "Y-Pos", "Cover Index", "Land Use", "AreaID"}),
      [&](const std::string& text) { return ImportTable(true, text); }, plain);
}

TEST_F(ImportMutationTest, FlowSegmentTable) {
  const std::string plain = ReadTestFile(Fixtures + "Site-FlowSegs.csv");
  RunAll(
      CsvMutants(plain,
                 {{"Tc", TQuantity::Duration, false},
                  {"Flow Length", TQuantity::Length, false},
                  {"Slope", TQuantity::Slope, false},
                  {"n", TQuantity::ManningN, false},
                  {"P2", TQuantity::RainDepth, false},
                  {"X-Sect", TQuantity::Area, false},
                  {"Perimeter", TQuantity::Length, false},
                  {"Width", TQuantity::Length, false},
                  {"Depth", TQuantity::Length, false}},
                 {"Node Name", "Segment Name", "Surface"}),
      [&](const std::string& text) { return ImportTable(false, text); }, plain);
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
