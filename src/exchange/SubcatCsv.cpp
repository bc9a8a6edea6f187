// The subcatchment CSV tables as a whole: their default files, the exports, the combined import
// and what the two imports share.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exchange/CsvImport.h"
#include "exchange/DrawingImport.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/Mesg.h"
#include "project/NodeList.h"
#include "project/ProjectFile.h"
#include "project/Blanks.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/UnitConversion.h"
#include "project/ValueRanges.h"
#include "project/Undo.h"
#include "runoff/Subcat.h"

namespace {

std::string SideCsvName(const TProject& project, const std::string& infix, const char* kind) {
  return project.Path + project.Name + infix + kind + ".csv";
}

// Every subcatchment's rows, in type and number order, written over the file in one step.
void ExportSubcatTable(TProject& project, const std::string& fileName, const std::string& defaultFile,
                       void (TSubcat::*rows)(TStringList&) const) {
  TBusyCursorScope busy;
  const std::string file = fileName.empty() ? defaultFile : TableExportFile(project, fileName);
  if (!fileName.empty()) {
    const std::string refusal =
        GivenFileRefusal("write", project.ResolveFileName(fileName, ""), file, TGivenUse::Write, "a table");
    if (!refusal.empty()) throw Exception(refusal);
  }
  project.Nodes.Sort(CompareNodeTypeAndNumber);
  TStringList lines;
  for (const TNode* node : project.Nodes)
    if (const auto* subcat = dynamic_cast<const TSubcat*>(node)) (subcat->*rows)(lines);
  // In the project's text encoding, so that names read back as they were written.
  // A default file is one the program names beside the project, a chosen one the user's own.
  WriteFileAtomic(file, TextFileBytes(lines),
                  fileName.empty() ? project.ProjectFileName() : std::string());
}

// A heading a spreadsheet shows over several lines of its cell, on one.
std::string OneLineHeading(std::string heading) {
  for (char& c : heading)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return Trim(CollapseSpaces(heading));
}

// The heading cells of a table: a table saved with other separators is refused by name (its
// cells would be split into fragments of headings and of numbers with decimal commas; no heading
// holds either character), and every heading must be one of the table's columns, each once,
// before any empty heading (after which the headings are not read). Tabs beside commas are blanks
// around the cells of a comma-separated heading.
void CheckHeadingCells(const std::string& headingLine, const std::string& tableName,
                       std::span<const TTableColumn> columns) {
  const bool commas = headingLine.find(',') != std::string::npos;
  for (const auto& [separator, name] : {std::pair{';', "semicolons"}, std::pair{'\t', "tabs"}})
    if (headingLine.find(separator) != std::string::npos && (separator == ';' || !commas))
      throw Exception(std::string("The columns are separated by ") + name +
                      ", not commas: save the table as comma-separated values (CSV)");
  TCSVValues cells;
  ParseCsvValues(headingLine, cells);
  std::unordered_set<std::string> known, seen;
  for (const TTableColumn& column : columns) known.insert(LettersOnly(column.Heading));
  bool emptySeen = false;
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    std::string heading = Trim(cells[static_cast<std::size_t>(i)]);
    if (heading.empty()) {
      emptySeen = true;
      continue;
    }
    TakeParens(heading);
    const std::string key = LettersOnly(heading);
    const std::string shown = OneLineHeading(heading);
    if (!known.count(key)) throw Exception("Not a column of the " + tableName + ": " + shown);
    if (emptySeen) throw Exception("Column after an empty heading: " + shown);
    if (!seen.insert(key).second) throw Exception("Column given twice: " + shown);
  }
}

// The first mark of a character Windows-1252 has no form for that the cell holds, as the table's
// reading made it ("<U+505C>" gives "U+505C"); empty when none.
std::string UnmappedMark(const std::string& cell) {
  for (std::size_t open = cell.find("<U+"); open != std::string::npos; open = cell.find("<U+", open + 1)) {
    std::size_t end = open + 3;
    while (end < cell.size() && std::isxdigit(static_cast<unsigned char>(cell[end]))) ++end;
    if (end < cell.size() && cell[end] == '>' && end - open - 3 >= 4 && end - open - 3 <= 6)
      return cell.substr(open + 1, end - open - 1);
  }
  return {};
}

std::string UnmappedWords(const std::string& mark) {
  return mark + " has no Windows-1252 form, which the project keeps its texts in";
}

// A number that looks written with a thousands separator and no quotes: a cell of one to three
// digits followed by one of three ("1,000" read as "1" and "000"); empty when none.
std::string SplitThousands(const std::string& line) {
  TCSVValues cells;
  ParseCsvValues(line, cells);
  const auto digits = [](const std::string& text, std::size_t low, std::size_t high) {
    const std::string cell = Trim(text);
    return cell.size() >= low && cell.size() <= high &&
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (std::size_t i = 0; i + 1 < cells.size(); ++i)
    if (digits(cells[i], 1, 3) && digits(cells[i + 1], 3, 3)) return Trim(cells[i]) + "," + Trim(cells[i + 1]);
  return {};
}

// The calculation unit a number of the quantity is read in when its heading gives none; empty for
// a quantity without a unit (a curve number, a coefficient).
const char* CalcUnitName(TQuantity quantity, TUnitsSystem calcUnits) {
  const bool metric = calcUnits == TUnitsSystem::Metric;
  switch (quantity) {
    case TQuantity::Area: return metric ? "square meters" : "square feet";
    case TQuantity::Length:
    case TQuantity::RainDepth: return metric ? "meters" : "feet";
    case TQuantity::Duration: return "seconds";
    case TQuantity::Velocity: return metric ? "meters/second" : "feet/second";
    case TQuantity::Slope: return metric ? "meters/meter" : "feet/foot";
    case TQuantity::Flow: return metric ? "cubic meters/second" : "cfs";
    case TQuantity::Volume: return metric ? "cubic meters" : "cubic feet";
    case TQuantity::CurveNumber: case TQuantity::Amc: case TQuantity::RunoffCoefficient:
    case TQuantity::IaRatio: case TQuantity::AreaShare: case TQuantity::Fraction: case TQuantity::TimeStep:
    case TQuantity::OptionalStep: case TQuantity::BackToBack: case TQuantity::Intensity: case TQuantity::Factor:
    case TQuantity::Multiplier: case TQuantity::ManningN: case TQuantity::Retardance: case TQuantity::Coefficient:
    case TQuantity::SideSlope: case TQuantity::Elevation: case TQuantity::Time: case TQuantity::BaseFlow: return "";
  }
  return "";
}

// How a line's bytes are written: plain ASCII fits either encoding.
enum class TLineEncoding : uint8_t { Ascii, Utf8, Cp1252 };

TLineEncoding EncodingOf(const std::string& line) {
  if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return TLineEncoding::Ascii;
  return LooksLikeUtf8(line) ? TLineEncoding::Utf8 : TLineEncoding::Cp1252;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The file's lines in Windows-1252, its encoding decided once for the whole file: UTF-8 when it
// opens with a byte-order mark or most of its lines outside ASCII are UTF-8, else Windows-1252. A
// line of the other encoding is kept as its bytes and named in faults, as is a byte-order mark
// inside the file (two exports joined), which is taken out: converted by guess, either would turn
// a name or a node number into another one without a word.
TStringList FileTextLines(std::string& bytes, std::map<int, std::string>& faults) {
  const bool marked = bytes.starts_with(ByteOrderMark);
  if (marked) bytes.erase(0, ByteOrderMark.size());
  TStringList lines = SplitCp1252Lines(bytes);
  std::string().swap(bytes);
  std::vector<TLineEncoding> encodings(lines.size());
  int utf8 = 0, cp1252 = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (line.find(ByteOrderMark) != std::string::npos) {
      faults[static_cast<int>(i + 1)] =
          "A byte-order mark inside the table, where a file begins (two files joined?): the line is not read";
      for (std::size_t at = line.find(ByteOrderMark); at != std::string::npos; at = line.find(ByteOrderMark))
        line.erase(at, ByteOrderMark.size());
    }
    encodings[i] = EncodingOf(line);
    utf8 += encodings[i] == TLineEncoding::Utf8;
    cp1252 += encodings[i] == TLineEncoding::Cp1252;
  }
  const bool fileUtf8 = marked || utf8 > cp1252;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNumber = static_cast<int>(i + 1);
    if (fileUtf8 && encodings[i] == TLineEncoding::Cp1252)
      faults.try_emplace(lineNumber, "The line is not UTF-8, as the rest of the file is (it holds a character of another "
                                     "encoding, such as Windows-1252): save the table in one encoding");
    else if (!fileUtf8 && encodings[i] == TLineEncoding::Utf8)
      faults.try_emplace(lineNumber, "The line is UTF-8, and the rest of the file Windows-1252: its characters would "
                                     "read as others; save the table in one encoding");
    else if (encodings[i] == TLineEncoding::Utf8) {
      MarkUnmappedCharacters(lines[i]);
      lines[i] = Utf8ToCp1252(lines[i]);
    }
  }
  return lines;
}

// The unit type of the column of a heading key: a number column's quantity's (a number without a
// quantity, a position or row number, takes no unit); nothing for text.
std::optional<TUnitKind> ColumnUnitType(std::span<const TTableColumn> columns, const std::string& key) {
  for (const TTableColumn& column : columns)
    if (LettersOnly(column.Heading) == key && column.Kind != TColumnKind::Text && column.Kind != TColumnKind::NodeNumber)
      return column.Quantity ? UnitKindOfQuantity(*column.Quantity) : TUnitKind{};
  return std::nullopt;
}

// How the file writes its decimals, decided once from every number cell it holds: read cell by
// cell, "2,000" would be two thousand beside a "0,500" read as a half. A file showing decimal
// commas and no decimal point reads every comma of a number as its decimal mark and every point
// as grouping its thousands, said with the line that shows it and the numbers whose marks could
// have been the other; one showing both marks is refused naming a line of each. A file showing
// neither reads numbers such as "2,000" with a thousands separator and "8.094" with a decimal
// point, as a spreadsheet of that locale writes them, saying so with the numbers so read, unless
// its numbers may be read either way: refused, naming them.
void DecideDecimalMark(TCsvTable& table, std::span<const TTableColumn> columns) {
  std::vector<bool> numeric;
  std::size_t lastNumeric = 0;
  for (const TCSVHeading& heading : table.Headings) {
    bool number = false;
    for (const TTableColumn& column : columns)
      if (LettersOnly(column.Heading) == heading.Key)
        number = column.Kind == TColumnKind::Number && column.Read;
    if (number) lastNumeric = numeric.size();
    numeric.push_back(number);
  }
  if (std::find(numeric.begin(), numeric.end(), true) == numeric.end()) return;
  struct TNumberCell {
    int Line;
    std::string Text;  // as a message quotes it
    TDecimalMark Mark;
  };
  std::optional<TNumberCell> comma, point;
  std::vector<TNumberCell> grouped;  // in file order: commas or points that may group thousands
  // The number cells are looked at where they stand in each line: the lines are split into their
  // cells once, when they are checked.
  std::string text;
  for (std::size_t r = 1; r < table.Records.size(); ++r) {
    ForEachCsvCellView(table.Records[r].Text, lastNumeric, [&](std::size_t i, std::string_view view) {
      if (!numeric[i]) return;
      text.assign(view);
      TDecimalMark mark = TDecimalMark::None;
      try {
        mark = DecimalMarkOf(CsvCellAsShown(text));
      } catch (const EcsvError&) {
        return;  // its line's check names it
      }
      const TNumberCell cell{table.Records[r].LineNumber, CsvCellForMessage({CsvCellAsShown(text)}, 0), mark};
      switch (mark) {
        case TDecimalMark::Comma:
          if (!comma) comma = cell;
          break;
        case TDecimalMark::Point:
          if (!point) point = cell;
          break;
        case TDecimalMark::Grouped:
        case TDecimalMark::GroupedPoints: grouped.push_back(cell); break;
        case TDecimalMark::None: break;
      }
    });
  }
  const auto at = [](const TNumberCell& cell) { return "line " + IntToStr(cell.Line) + ": " + cell.Text; };
  const auto count = [](const TNumberCell& cell, char mark) { return std::count(cell.Text.begin(), cell.Text.end(), mark); };
  const auto sayReadings = [&](bool decimalComma) {
    // With a decimal comma, a number of two commas ("1,306,800") is no number at all, which its
    // line's check refuses; with a decimal point, one of two points ("1.306.800") is none.
    std::size_t said = 0;
    for (const TNumberCell& number : grouped) {
      if (count(number, decimalComma ? ',' : '.') > 1) continue;
      if (said == 20) {
        table.DecimalNote += ", ...";
        break;
      }
      table.DecimalNote += (said++ == 0 ? "; so " : ", ") + at(number) + " reads as " +
                           FloatToStrG(StrToFloatLoose(decimalComma ? DecimalPointText(number.Text) : number.Text));
    }
  };
  const auto readWithDecimalComma = [&](const std::string& why) {
    for (TCSVHeading& heading : table.Headings) heading.DecimalComma = true;
    const bool points = std::any_of(grouped.begin(), grouped.end(), [](const TNumberCell& cell) { return cell.Mark == TDecimalMark::GroupedPoints; });
    table.DecimalNote = ExtractFileName(table.FileName) + ": the numbers are read with a decimal comma" +
                        (points ? " and points grouping their thousands" : "") + ", as " + why;
    sayReadings(true);
  };
  if (comma && point)
    throw Exception("The numbers are written with a decimal comma (" + at(*comma) + ") and with a decimal point (" +
                    at(*point) + "), and which a comma is cannot be told: save the table with one decimal mark\rin " +
                    table.FileName);
  if (comma) return readWithDecimalComma(at(*comma) + " shows");
  if (point || grouped.empty()) return;
  const auto byPoints = [](const TNumberCell& cell) { return cell.Mark == TDecimalMark::GroupedPoints; };
  const auto byCommas = [](const TNumberCell& cell) { return cell.Mark == TDecimalMark::Grouped; };
  const auto points = std::find_if(grouped.begin(), grouped.end(), byPoints);
  const auto commas = std::find_if(grouped.begin(), grouped.end(), byCommas);
  // Numbers such as "2,000" alone, beside no decimal mark, read with a thousands separator as a
  // spreadsheet of that locale writes them; a decimal-comma save showing three decimals looks
  // the same, so the reading is said with the cells it changes.
  if (points == grouped.end()) {
    table.DecimalNote = ExtractFileName(table.FileName) +
                        ": the numbers are read with a thousands separator, as no number in the file shows a "
                        "decimal mark";
    sayReadings(false);
    table.DecimalNote += ". Where they are decimal commas, give one number a decimal comma of its own (0,5)";
    return;
  }
  // A number of two points groups its thousands by them, as no decimal one does.
  const auto twoPoints = std::find_if(grouped.begin(), grouped.end(), [&](const TNumberCell& cell) { return count(cell, '.') > 1; });
  if (commas == grouped.end() && twoPoints != grouped.end()) return readWithDecimalComma(at(*twoPoints) + " shows");
  // Points alone, each a shortest decimal (as a save of decimal numbers writes them, this
  // program's exports among them: "8.094", never "8.090"), read as decimal points. Trailing zeros
  // ("87.120") are a format of three decimals or the thousands of a whole number alike, and
  // commas beside them group the thousands the points would be decimals of: which cannot be told.
  const auto padded = std::find_if(grouped.begin(), grouped.end(), [&](const TNumberCell& cell) { return byPoints(cell) && cell.Text.back() == '0'; });
  if (commas != grouped.end() || padded != grouped.end() || twoPoints != grouped.end())
    throw Exception("The numbers may group their thousands by points or show three decimals (" +
                    at(padded != grouped.end() ? *padded : *points) + (commas != grouped.end() ? ", " + at(*commas) : std::string()) +
                    "), and no number in the file shows a decimal mark that tells which: write one number with "
                    "its decimal mark otherwise (87.12 or 0,5), or the whole numbers without a thousands "
                    "separator\rin " + table.FileName);
  table.DecimalNote = ExtractFileName(table.FileName) +
                      ": the numbers are read with a decimal point, as no number in the file shows another mark";
  sayReadings(false);
  table.DecimalNote += ". Where the points group thousands, write the numbers without them";
}

bool HoldsTableData(const TSubcat& subcat, uint8_t tables) {
  return ((tables & stSubAreas) && subcat.SubAreaCount() > 0) ||
         ((tables & stSegments) && subcat.TcCount() > 0);
}

}  // namespace

// ---- Default files ----

std::string TProject::SubAreasFileName(const std::string& infix) const {
  return SideCsvName(*this, infix, "SubAreas");
}

std::string TProject::FlowSegsFileName(const std::string& infix) const {
  return SideCsvName(*this, infix, "FlowSegs");
}

std::string TProject::SubcatsFileName(const std::string& infix) const {
  return SideCsvName(*this, infix, "Subcats");
}

// ---- Exports ----

void TProject::ExportSubcatchments() {
  ExportSubAreas({});
  ExportFlowSegments({});
}

void TProject::ExportSubAreas(const std::string& fileName) {
  ExportSubcatTable(*this, fileName, SubAreasFileName(), &TSubcat::ExportSubAreas);
}

void TProject::ExportFlowSegments(const std::string& fileName) {
  ExportSubcatTable(*this, fileName, FlowSegsFileName(), &TSubcat::ExportTcSegments);
}

// ---- Imports ----

void TProject::ImportSubcatchments() {
  // Both files are read and checked before either changes the project.
  const std::unique_ptr<TTableImport> subAreas = CheckSubAreaImport(*this, SubAreasFileName(), {});
  const std::unique_ptr<TTableImport> segments = CheckFlowSegmentImport(*this, FlowSegsFileName());
  SetNodesModified(false);
  // Each file clears what it replaces on its own first touch of a subcatchment; a subcatchment
  // either file holds takes no line of the other either.
  TTouchedSubcats byAreas, bySegments;
  segments->Hold(byAreas);
  subAreas->Hold(bySegments);
  subAreas->Apply(byAreas);
  RepositionUnplacedNodes();
  segments->Apply(bySegments);
  // A subcatchment is kept when either file names it: one without segments is absent from the
  // flow-segment table, one without sub-areas from the sub-area table.
  bySegments.Merge(byAreas);
  if (byAreas.Any() || bySegments.Any()) DeleteUntouchedSubcats(*this, stSubAreas | stSegments, bySegments);
  RepositionUnplacedNodes();
}

bool TProject::ImportSubAreas(const std::string& fileName, const TSubAreaImportOptions& options) {
  const std::unique_ptr<TTableImport> import = CheckSubAreaImport(*this, fileName, options);
  if (!options.VerifyOnly) SetNodesModified(false);
  TTouchedSubcats touched;
  for (const auto& [number, why] : options.Held) touched.Hold(number, why, false);
  import->Apply(touched);
  if (options.VerifyOnly) return touched.Any();
  // A subcatchment held with no line of its own would otherwise pass without a word.
  std::set<std::string> said;
  for (const auto& [number, why] : options.Held)
    if (dynamic_cast<const TSubcat*>(FindNode(number)) != nullptr && said.insert(UpperCase(number)).second) {
      const std::string kept = "Subcat " + FindNode(number)->Number + " kept as it was: " + why;
      PostImportMessage(*this, kept);
      ReportImport(kept, KeptKind, FindNode(number)->Number);
    }
  if (touched.Any()) DeleteUntouchedSubcats(*this, stSubAreas, touched, options.KeepUnnamed);
  return touched.Any();
}

void TProject::ImportFlowSegments(const std::string& fileName) {
  const std::unique_ptr<TTableImport> import = CheckFlowSegmentImport(*this, fileName);
  SetNodesModified(false);
  TTouchedSubcats touched;
  import->Apply(touched);
  if (touched.Any()) DeleteUntouchedSubcats(*this, stSegments, touched);
  RepositionUnplacedNodes();
}

// ---- Shared pieces ----

TUnitKind UnitKindOfQuantity(TQuantity quantity) {
  TUnitKind kind{UnitTypeOfQuantity(quantity), TRatioKind::None};
  if (quantity == TQuantity::Slope) kind.Ratio = TRatioKind::RiseOverRun;
  if (quantity == TQuantity::SideSlope) kind.Ratio = TRatioKind::RunOverRise;
  if (quantity == TQuantity::AreaShare || quantity == TQuantity::Fraction) kind.Ratio = TRatioKind::Share;
  return kind;
}

namespace {
// The record in place on this thread; none when no import keeps one.
TImportRecordScope*& ActiveImportRecord() {
  thread_local TImportRecordScope* record = nullptr;
  return record;
}
}  // namespace

TCsvTable ReadCsvTable(const TProject& project, const std::string& fileName,
                       const std::string& defaultFile, const std::string& tableName,
                       std::span<const TTableColumn> columns) {
  TCsvTable table;
  table.FileName = fileName.empty() ? defaultFile : project.LocateFile(fileName, ".csv");
  std::string bytes = ReadFileToString(table.FileName);
  if (LooksLikeUtf16(bytes))
    throw Exception(table.FileName +
                    " is UTF-16 text, which is not read: save the table as CSV (comma "
                    "delimited) or CSV UTF-8 and import it again");
  table.LastLineCut = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
  JoinCrRunsBeforeLf(bytes);
  TStringList lines = FileTextLines(bytes, table.LineFaults);
  if (ActiveImportRecord()) ActiveImportRecord()->Files.push_back(table.FileName);
  table.LastLine = static_cast<int>(lines.size());
  table.Records = JoinCsvRecords(std::move(lines));
  if (table.Records.size() < 2)
    throw Exception("Not enough lines: the heading and no data line (the file ends at line " +
                    IntToStr(table.LastLine) + ")\rin " + table.FileName);
  try {
    if (!table.LineFaults.empty() && table.LineFaults.begin()->first < table.Records[1].LineNumber)
      throw Exception(table.LineFaults.begin()->second);
    // Read as headings, a blank first line would leave every column missing.
    if (Trim(table.Records.front().Text).find_first_not_of(", \t") == std::string::npos)
      throw Exception("The first line is blank: a table's first line holds its headings");
    CheckHeadingCells(table.Records.front().Text, tableName, columns);
    ParseCsvHeadings(table.Records.front().Text, project.CalcSystem, table.Headings,
                     [columns](const std::string& key) { return ColumnUnitType(columns, key); });
  } catch (const Exception& error) {
    throw Exception(CsvLineMessage(error.Message, 1, table.FileName), error.HelpContext);
  }
  DecideDecimalMark(table, columns);
  table.HeadingCells = CountCsvCells(table.Records.front().Text);
  for (const TCSVHeading& heading : table.Headings) {
    if (heading.Inverse) table.InverseColumns.emplace_back(Trim(heading.Heading), Trim(heading.Units));
    if (heading.OwnRatio) table.OwnRatioColumns.emplace_back(Trim(heading.Heading), Trim(heading.Units));
    if (!Trim(heading.Units).empty()) continue;
    for (const TTableColumn& column : columns)
      if (column.Read && column.Quantity && LettersOnly(column.Heading) == heading.Key)
        if (const char* unit = CalcUnitName(*column.Quantity, project.CalcSystem); *unit)
          table.UnitlessColumns.emplace_back(column.Heading, unit);
  }
  return table;
}

int FindTableColumn(const TCsvTable& table, const std::string& heading, bool required) {
  try {
    return FindCsvColumn(table.Headings, heading, required);
  } catch (const Exception& error) {
    throw Exception(CsvLineMessage(error.Message, 1, table.FileName), error.HelpContext);
  }
}

std::string TRowNumber::UnderText() const {
  if (!Own.empty() || Above.empty()) return {};
  return "the line stands under Subcat " + MarkControlCharacters(Above) + " of line " + IntToStr(AboveLine) +
         ", as a sheet with merged cells saves the rows after a subcatchment's first: give each row its node number";
}

namespace {
// A quote left open takes the lines after it into its cell: a line refused so is named with every
// line it took in, as those are not read either.
std::string LinesTakenIn(const TCsvRecord& record) {
  const auto breaks = std::count(record.Text.begin(), record.Text.end(), '\n');
  if (breaks == 0) return {};
  const std::string first = IntToStr(record.LineNumber), last = IntToStr(record.LineNumber + breaks);
  return " (the quote opened in line " + first + " closes in line " + last + ": lines " + first + "-" + last +
         " are read as one line, and none of them is taken)";
}
}  // namespace

void ForEachDataRecord(const TCsvTable& table, TCSVValues& values, TRowNumber& row,
                       const std::function<void(const TCsvRecord&)>& checkLine,
                       const std::function<void(int lineNumber, const std::string& message)>& skipped) {
  row.Own.clear();
  row.Above.clear();
  for (std::size_t r = 1; r < table.Records.size(); ++r) {
    const TCsvRecord& record = table.Records[r];
    ParseCsvValues(record.Text, values);
    // The number the row gives, or the one above it that it stands under.
    if (!row.Own.empty()) {
      row.Above = row.Own;
      row.AboveLine = table.Records[r - 1].LineNumber;
    }
    const std::string own = RawCsvCell(values, row.Column);
    try {
      row.Own = CsvCellAsShown(own);
    } catch (const EcsvError&) {
      row.Own = TrimAllBlanks(own);
    }
    const int nextLine = r + 1 < table.Records.size() ? table.Records[r + 1].LineNumber : table.LastLine + 1;
    const auto fault = table.LineFaults.lower_bound(record.LineNumber);
    if (fault != table.LineFaults.end() && fault->first < nextLine) {
      skipped(record.LineNumber, fault->first == record.LineNumber
                                     ? fault->second
                                     : fault->second + " (line " + IntToStr(fault->first) + ")");
      continue;
    }
    // A spreadsheet's cleared row keeps its commas: it holds nothing.
    if (std::all_of(values.begin(), values.end(), [](const std::string& cell) { return IsBlankCsvCell(cell); }))
      continue;
    try {
      // Read on, the cell would be taken for what the cells after it were meant to be.
      if (r + 1 == table.Records.size() && LeavesQuoteOpen(record.Text))
        throw EcsvError("The quote that opens the " +
                        (values.size() <= table.Headings.size() && !values.empty()
                             ? OneLineHeading(table.Headings[values.size() - 1].Heading)
                             : "column " + IntToStr(static_cast<int64_t>(values.size()))) +
                        " cell is never closed: the cell would run to the end of the file");
      if (table.LastLineCut && r + 1 == table.Records.size())
        throw EcsvError("The file ends inside this line, without a line end: it may have been cut short");
      // A cell too many moves every cell after it one on, and which one it is cannot be told:
      // never split by guess. An unquoted number with a thousands separator is the likeliest, and
      // is named before the cell it pushed past the last column.
      const int cells = CountCsvCells(record.Text);
      const std::string count =
          "The line holds " + IntToStr(cells) + " cells, the heading line " + IntToStr(table.HeadingCells);
      if (cells > table.HeadingCells)
        if (const std::string number = SplitThousands(record.Text); !number.empty())
          throw EcsvError(count + ": " + number +
                          " looks like a number written with a thousands separator, which is two cells "
                          "unless it is quoted");
      for (std::size_t column = table.Headings.size(); column < values.size(); ++column)
        if (!IsBlankCsvCell(values[column]))
          throw EcsvError("Value past the last column: " + CsvCellForMessage(values, static_cast<int>(column)));
      // The cells past the heading's are empty here.
      if (cells > table.HeadingCells) {
        throw EcsvError(count + ", the last " + IntToStr(cells - table.HeadingCells) +
                        " of them empty: a cell put in before them would move every cell after it, so the line "
                        "is not read; delete the empty cells at its end");
      }
      checkLine(record);
    } catch (const EcsvError& error) {
      skipped(record.LineNumber, error.Message + LinesTakenIn(record));
    } catch (const Exception& error) {
      throw Exception(CsvLineMessage(error.Message, record.LineNumber, table.FileName), error.HelpContext);
    }
  }
}

std::string CsvCellForMessage(const TCSVValues& values, int column) {
  if (column < 0 || column >= static_cast<int>(values.size())) return {};
  std::string cell = TrimAllBlanks(values[static_cast<std::size_t>(column)]);
  for (char& c : cell)
    if (c == '\n' || c == '\r') c = '|';
  // A NUL or tab would cut or hide the message, a no-break space pass for a blank.
  return MarkControlCharacters(cell);
}

std::string RawCsvCell(const TCSVValues& values, int column) {
  if (column < 0 || column >= static_cast<int>(values.size())) return {};
  return values[static_cast<std::size_t>(column)];
}

std::string CsvNodeNumber(const std::string& cell) {
  for (char c : cell)
    if (static_cast<unsigned char>(c) < ' ') throw EcsvError("Invalid node number");
  // Kept, such a character would make a second subcatchment beside the one the user reads, and
  // leave that one to be deleted as not named.
  if (const std::string hidden = FirstHiddenCharacter(cell); !hidden.empty())
    throw EcsvError("Invalid node number: " + MarkControlCharacters(cell) + " holds " + hidden +
                    ", a character nobody sees (a zero-width or no-break space, or a format character, as "
                    "text pasted from a web page or a document may hold): the number reads as " +
                    TextAsSeen(cell));
  if (const std::string mark = UnmappedMark(cell); !mark.empty())
    throw EcsvError("Invalid node number: " + cell + " (" + UnmappedWords(mark) + ")");
  return cell;
}

std::string CsvTextCell(const std::string& cell, const std::string& column) {
  for (char c : cell)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F')
      throw EcsvError("Control character " + MarkControlCharacters(std::string(1, c)) + " in column " +
                      column);
  if (const std::string mark = UnmappedMark(cell); !mark.empty())
    throw EcsvError("Character " + mark + " in column " + column + ": " + UnmappedWords(mark));
  return cell;
}

void CheckNewNodeNumber(const std::string& number) {
  if (std::none_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw EcsvError("Not a node number: " + number);
}

void TTouchedSubcats::Merge(const TTouchedSubcats& other) {
  FTouched.insert(other.FTouched.begin(), other.FTouched.end());
  for (const auto& [number, where] : other.FHeld) FHeld.try_emplace(number, where);
}

bool TTouchedSubcats::Touch(TSubcat& subcat) {
  if (!FTouched.insert(&subcat).second) return false;
  subcat.RecordUndo(uaNodeEdit, false);
  subcat.Modified = true;
  return true;
}

TSubcat& TTouchedSubcats::Create(TProject& project, const std::string& number, const std::string& line) {
  auto& subcat = static_cast<TSubcat&>(*project.CreateNode(ntSubcat, number));
  // The project's area units, as a subcatchment made in the program takes them in its editor.
  subcat.SetLargeAreas(project.LargeAreas);
  subcat.Modified = true;
  subcat.RecordUndo(uaNodeNew, false);
  FTouched.insert(&subcat);
  const std::string made = "Subcat " + subcat.Number + " made (" + line + ")";
  PostImportMessage(project, made);
  ReportImport(made, MadeKind, subcat.Number);
  return subcat;
}

void TTouchedSubcats::Hold(const std::string& number, const std::string& where, bool skipped) {
  if (!number.empty()) FHeld.try_emplace(UpperCase(number), THold{where, skipped});
}

const TTouchedSubcats::THold* TTouchedSubcats::HeldBy(const std::string& number) const {
  const auto found = FHeld.find(UpperCase(number));
  return found == FHeld.end() ? nullptr : &found->second;
}

int RowNumberCell(const TCSVValues& values, int column, const TCSVHeadings& headings) {
  const std::string cell = Trim(GetCsvCell(values, column, headings));
  if (cell.empty()) return 0;
  const double number = GetCsvNumber(values, column, headings, 0);
  // Rows are numbered from 1 within their subcatchment; a table of a million rows of one
  // subcatchment is none a project holds.
  if (!(number >= 1 && number <= 1e6 && number == std::floor(number)))
    throw EcsvError("Invalid " + headings[static_cast<std::size_t>(column)].Heading + " value:  " +
                    CsvCellForMessage(values, column) + " (1 or above, whole numbers)");
  return static_cast<int>(number);
}

TRowKeys::TRowKeys(const TCSVHeadings& headings, std::span<const TTableColumn> declared) : FHeadings(headings) {
  for (const TCSVHeading& heading : FHeadings) {
    std::optional<TKeyColumn> keyed = TKeyColumn{TColumnKind::Text, false};
    for (const TTableColumn& column : declared)
      if (LettersOnly(column.Heading) == heading.Key)
        keyed = column.Kind == TColumnKind::RowNumber || !column.Read || column.Role == TColumnRole::Subcatchment
                    ? std::nullopt
                    : std::optional(TKeyColumn{column.Kind, column.Role == TColumnRole::Computed});
    FKeyed.push_back(keyed);
  }
}

std::string TRowKeys::ContentKey(const TCSVValues& values, const std::vector<std::string>& inputs,
                                 const std::map<std::string, double>& filled) const {
  std::string key;
  for (std::size_t column = 0; column < FKeyed.size(); ++column) {
    if (!FKeyed[column]) continue;
    if (FKeyed[column]->Computed &&
        std::none_of(inputs.begin(), inputs.end(),
                     [&](const std::string& input) { return LettersOnly(input) == FHeadings[column].Key; }))
      continue;
    if (FKeyed[column]->Kind == TColumnKind::Number) {
      // By value, as the line reads it: a blank is what a table gave it, else 0 ("none"); -0 is 0.
      double value = GetCsvNumber(values, static_cast<int>(column), FHeadings, 0) + 0.0;
      if (CsvCellAsShown(RawCsvCell(values, static_cast<int>(column))).empty())
        for (const auto& [heading, number] : filled)
          if (LettersOnly(heading) == FHeadings[column].Key) value = number + 0.0;
      char digits[32];
      key.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    } else {
      key += UpperCase(CsvCellAsShown(RawCsvCell(values, static_cast<int>(column))));
    }
    key += '\x1F';
  }
  return key;
}

void TRowKeys::Check(const std::string& subcat, int number, const TCSVValues& values, const char* what,
                     int lineNumber, const std::vector<std::string>& inputs,
                     const std::map<std::string, double>& filled) {
  const std::string key = UpperCase(TrimAllBlanks(subcat)) + "\n";
  const auto lines = [&](int first) { return "lines " + IntToStr(first) + " and " + IntToStr(lineNumber); };
  if (number > 0) {
    const auto [found, added] = FLines.try_emplace(key + IntToStr(number), lineNumber);
    if (!added)
      throw EcsvError(std::string(what) + " " + IntToStr(number) + " of Subcat " + subcat + " is given twice (" +
                      lines(found->second) + ")");
  }
  const auto [found, added] = FContents.try_emplace(key + ContentKey(values, inputs, filled), lineNumber);
  if (!added)
    throw EcsvError(std::string(what) + " of Subcat " + subcat + " given twice: " + lines(found->second) +
                    " are the same");
}

std::vector<std::size_t> RowOrder(std::size_t count, const std::function<std::string(std::size_t)>& subcat,
                                  const std::function<int(std::size_t)>& number) {
  std::unordered_map<std::string, std::vector<std::size_t>> rows;  // each subcatchment's, in file order
  std::vector<std::string> order;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = UpperCase(subcat(i));
    auto& held = rows[name];
    if (held.empty()) order.push_back(std::move(name));
    held.push_back(i);
  }
  std::vector<std::size_t> applied(count);
  for (const std::string& name : order) {
    const std::vector<std::size_t>& places = rows[name];
    std::vector<std::pair<int, std::size_t>> ranked;  // (number, row)
    int last = 0;
    for (std::size_t row : places) {
      if (number(row) > 0) last = number(row);
      ranked.emplace_back(last, row);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < places.size(); ++k) applied[places[k]] = ranked[k].second;
  }
  return applied;
}

std::vector<std::string> SubcatsToHold(const TProject& project, const std::string& numberCell, bool verifyOnly) {
  std::vector<std::string> held;
  if (verifyOnly) return held;
  // The subcatchment as the user reads the cell, whatever it holds that nobody sees: a thin or
  // no-break space inside it reads as a space, or as none; a text formula not whole (="1S"x), as
  // the text it opens with.
  std::vector<std::string> readings = {TextAsSeen(numberCell), TextWithoutOtherBlanks(numberCell)};
  if (const std::string shown = TrimAllBlanks(numberCell); shown.starts_with("=\""))
    readings.push_back(TextAsSeen(shown.substr(2, shown.find('"', 2) - 2)));
  for (const std::string& number : readings) {
    if (number.empty() || std::any_of(held.begin(), held.end(), [&](const std::string& n) { return SameText(n, number); }))
      continue;
    if (std::any_of(number.begin(), number.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7F'; }))
      continue;
    if (const TNode* node = project.FindNode(number)) {
      if (dynamic_cast<const TSubcat*>(node)) held.push_back(number);
      continue;
    }
    // A new subcatchment is made only by a number that holds a digit.
    if (std::any_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) held.push_back(number);
  }
  return held;
}

std::string HoldText(const TProject& project, const std::vector<std::string>& numbers) {
  std::string text;
  for (const std::string& number : numbers)
    text += (text.empty() ? "Subcat " : " and Subcat ") + number + (project.FindNode(number) ? " kept as it was" : " not made");
  return text;
}

int DeleteUntouchedSubcats(TProject& project, uint8_t tables, const TTouchedSubcats& touched, const std::string& keep) {
  std::vector<TNode*> doomed;
  for (TNode* node : project.Nodes) {
    const auto* subcat = dynamic_cast<const TSubcat*>(node);
    if (subcat && !touched.IsTouched(*subcat) && !node->Locked && !node->IsImportExcluded(imNil) &&
        HoldsTableData(*subcat, tables) && !touched.HeldBy(node->Number))
      doomed.push_back(node);
  }
  if (!keep.empty()) {
    for (const TNode* node : doomed) {
      const std::string kept = "Subcat " + node->Number + " kept as it was: the import does not name it, but " + keep;
      PostImportMessage(project, kept);
      ReportImport(kept, KeptKind, node->Number);
    }
    return 0;
  }
  for (TNode* node : doomed) {
    const std::string deleted = "Subcat " + node->Number + " deleted: the import does not name it";
    PostImportMessage(project, deleted);
    ReportImport(deleted, DeletedKind, node->Number);
    node->RecordUndo(uaNodeDelete, false);
    delete node;  // it leaves its project
  }
  if (!doomed.empty()) project.Changed(true, true, true);
  return static_cast<int>(doomed.size());
}

std::string TSkippedLines::Add(const TProject& project, std::size_t acceptedBefore, std::string text,
                               const std::string& numberCell, bool verifyOnly, const std::string& where) {
  // The subcatchment the line names takes none of its lines: one rebuilt without this line would
  // lose its area, or its time of concentration, unseen.
  const std::vector<std::string> held = SubcatsToHold(project, numberCell, verifyOnly);
  const std::string holding = HoldText(project, held);
  if (!holding.empty()) text += " (" + holding + ")";
  FMessages.emplace_back(acceptedBefore, std::move(text));
  for (const std::string& number : held) FHeld.emplace_back(number, where);
  return holding;
}

void TSkippedLines::Hold(TTouchedSubcats& touched) const {
  for (const auto& [number, where] : FHeld) touched.Hold(number, where);
}

void TSkippedLines::ApplyInOrder(TProject& project, TTouchedSubcats& touched, std::size_t count,
                                 const std::function<void(std::size_t)>& apply) const {
  Hold(touched);
  std::size_t next = 0;
  const auto postUpTo = [&](std::size_t accepted) {
    for (; next < FMessages.size() && FMessages[next].first <= accepted; ++next)
      PostImportMessage(project, FMessages[next].second);
  };
  for (std::size_t i = 0; i < count; ++i) {
    postUpTo(i);
    apply(i);
  }
  postUpTo(count);
}

bool PostIfHeld(TProject& project, const TTouchedSubcats& touched, const std::string& number, const std::string& line,
                const std::string& lineInFile) {
  const TTouchedSubcats::THold* held = touched.HeldBy(number);
  if (!held) return false;
  // Held by a line of the other table, the line is named with its own table too.
  const std::string file = lineInFile.substr(std::min(line.size(), lineInFile.size()));
  std::string named = held->Skipped && !held->Where.ends_with(file) ? lineInFile : line;
  if (!named.empty()) named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
  PostImportMessage(project, named + " not applied: " + HoldText(project, {number}) + " (" + held->Where +
                                 (held->Skipped ? " skipped)" : ")"));
  return true;
}

TImportRecordScope::TImportRecordScope() : Previous(ActiveImportRecord()) { ActiveImportRecord() = this; }
TImportRecordScope::~TImportRecordScope() { ActiveImportRecord() = Previous; }

std::string ImportRecordHeading(const std::string& operation, const std::vector<std::string>& files) {
  std::string heading = operation;
  for (std::size_t i = 0; i < files.size(); ++i) heading += (i == 0 ? " of " : " and ") + files[i];
  return heading + ":";
}

std::string WriteImportRecord(const TProject& project, const std::string& heading, const TImportRecordScope& record,
                              const std::string& failure, bool append) {
  if (project.Name.empty()) return {};
  const std::string log = DrawingImportLogName(project);
  TStringList lines;
  std::error_code error;
  if (append && FileExists(log) && !std::filesystem::is_symlink(log, error))
    lines = SplitTextLines(ReadFileToString(log));
  lines.push_back(heading);
  // A message breaks its lines with lone CRs, as the dialogs show them: each is a line of the log.
  for (const std::string& message : record.Lines) {
    const TStringList parts = SplitCp1252Lines(message);
    lines.insert(lines.end(), parts.begin(), parts.end());
  }
  if (!failure.empty()) {
    const TStringList parts = SplitCp1252Lines("The import failed, and changed nothing: " + failure);
    lines.insert(lines.end(), parts.begin(), parts.end());
  }
  WriteFileAtomic(log, JoinLinesCRLF(lines), project.ProjectFileName());
  return log;
}

void PostImportMessage(TProject& project, const std::string& text) {
  if (ActiveImportRecord()) ActiveImportRecord()->Lines.push_back(text);
  ShowCalcMessage(text, &project, nullptr, "Current", false);
}

namespace {
TImportTeller& ActiveImportTeller() {
  thread_local TImportTeller report;
  return report;
}
}  // namespace

TImportTellScope::TImportTellScope(TImportTeller report) : Previous(std::move(ActiveImportTeller())) {
  ActiveImportTeller() = std::move(report);
}
TImportTellScope::~TImportTellScope() { ActiveImportTeller() = std::move(Previous); }

void ReportImport(const std::string& text, const std::string& kind, const std::string& name) {
  if (ActiveImportTeller()) ActiveImportTeller()(text, kind, name);
}

bool IsSoilGroupLetter(const std::string& text) {
  const std::string letter = Trim(text);
  return letter.size() == 1 && std::strchr("ABCDabcd", letter[0]) != nullptr;
}

void PostLastLine(TProject& project, const TCsvTable& table) {
  // A heading without its unit reads in calculation units, which a table in acres or minutes
  // would not be: which unit each such column was read in is said.
  for (const auto& [heading, unit] : table.UnitlessColumns)
    PostImportMessage(project, ExtractFileName(table.FileName) + ": the heading " + heading +
                                   " gives no unit: its values are read in " + unit);
  for (const auto& [heading, unit] : table.InverseColumns)
    PostImportMessage(project, ExtractFileName(table.FileName) + ": the heading " + heading + " gives " + unit +
                                   ", the inverse of the column's ratio: its values are read as their inverse (50 as 0.02)");
  // A bank in ft/ft may be given either way round: the reading is said, as a near-vertical bank
  // and a flat one would both run.
  for (const auto& [heading, unit] : table.OwnRatioColumns)
    PostImportMessage(project, ExtractFileName(table.FileName) + ": the heading " + heading + " gives " + unit +
                                   ", which names no direction: its values are read as the column's own ratio, "
                                   "horizontal/vertical (3 as 3 H:V)");
  if (!table.DecimalNote.empty()) PostImportMessage(project, table.DecimalNote);
  PostImportMessage(
      project, ExtractFileName(table.FileName) + " read to its last line, line " + IntToStr(table.LastLine));
}

void PostSkippedLines(TProject& project, int count, const std::string& what) {
  if (ActiveImportRecord()) ActiveImportRecord()->Skipped += count;
  if (count > 0)
    PostImportMessage(project, NumberedMessage(68, TMesgKind::Warning, IntToStr(count) + " " + what + " skipped"));
}
