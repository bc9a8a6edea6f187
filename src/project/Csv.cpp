// Comma-separated tables: fields and headings written for spreadsheets, and heading and data lines
// read back with their units.
#include "project/Csv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "project/Blanks.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Uunits.h"

namespace {

bool NeedsQuotes(const std::string& field) {
  return field.find_first_of(",\"\n\r") != std::string::npos;
}

// How an error names a column: its heading text, or "column " + its 1-based number.
std::string ColumnName(int column, const TCSVHeadings& headings) {
  if (column >= 0 && column < static_cast<int>(headings.size()))
    return headings[static_cast<std::size_t>(column)].Heading;
  return "column " + IntToStr(column + 1);
}

// Whether the text holds blanks of any kind alone.
bool IsBlankText(std::string_view text) { return text.empty() || TrimAllBlanks(std::string(text)).empty(); }

// The quoted field whose opening quote stands at start: its text with doubled quotes made single,
// and the position just after the closing quote (npos: unclosed).
std::string UnquoteField(const std::string& text, std::size_t start, std::size_t& end) {
  std::string field;
  std::size_t pos = start + 1;
  for (;;) {
    const std::size_t quote = text.find('"', pos);
    if (quote == std::string::npos) {
      field.append(text, pos, std::string::npos);
      end = std::string::npos;
      return field;
    }
    field.append(text, pos, quote - pos);
    if (quote + 1 < text.size() && text[quote + 1] == '"') {
      field += '"';
      pos = quote + 2;
    } else {
      end = quote + 1;
      return field;
    }
  }
}

// The field TakeQuotedCsvField would take from text[pos...]; pos moves to where the rest starts,
// so a line of many fields is read in time linear in its length.
std::string NextQuotedCsvField(const std::string& text, std::size_t& pos, bool skipLeading) {
  const std::size_t size = text.size();
  if (skipLeading)
    while (pos < size && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
  if (pos >= size) return {};
  std::size_t end = 0;
  std::string field;
  if (text[pos] != '"') {
    end = text.find(',', pos);
    field = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  } else {
    field = UnquoteField(text, pos, end);
    if (end != std::string::npos) {
      const std::size_t closed = end;
      end = text.find(',', closed);
      // What follows the closing quote is the field's too, as a spreadsheet reads it: a heading
      // written "Area" (acres) gives its unit. Blanks alone there are none of its text.
      const std::size_t restLength = end == std::string::npos ? std::string::npos : end - closed;
      if (!IsBlankText(std::string_view(text).substr(closed, restLength))) field.append(text, closed, restLength);
    }
  }
  pos = end == std::string::npos ? size : end + 1;
  return field;
}

// Where a scan of a record stands after a character: whether a quoted field is open.
enum class TCsvScan : uint8_t { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterClosed };

TCsvScan ScanCsvChar(TCsvScan state, char c) {
  switch (state) {
    case TCsvScan::FieldStart:
      if (c == ',' || static_cast<unsigned char>(c) <= ' ') return TCsvScan::FieldStart;
      return c == '"' ? TCsvScan::Quoted : TCsvScan::Unquoted;
    case TCsvScan::Quoted: return c == '"' ? TCsvScan::QuoteInQuoted : TCsvScan::Quoted;
    case TCsvScan::QuoteInQuoted:
      // A doubled quote stands for one quote; any other character follows the closing quote.
      if (c == '"') return TCsvScan::Quoted;
      return c == ',' ? TCsvScan::FieldStart : TCsvScan::AfterClosed;
    case TCsvScan::Unquoted:
    case TCsvScan::AfterClosed: return c == ',' ? TCsvScan::FieldStart : state;
  }
  return state;
}

// A heading spread over the lines of its cell, on one line.
std::string OneLineText(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return Trim(CollapseSpaces(line));
}

}  // namespace

std::vector<TCsvRecord> JoinCsvRecords(TStringList&& lines) {
  std::vector<TCsvRecord> records;
  records.reserve(lines.size());
  TCsvScan state = TCsvScan::FieldStart;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool continued = state == TCsvScan::Quoted;
    if (!continued) state = TCsvScan::FieldStart;
    for (char c : lines[i]) state = ScanCsvChar(state, c);
    if (continued) {
      records.back().Text += '\n';
      records.back().Text += lines[i];
    } else {
      // The line's text becomes the record's: a table is not held twice while it is read.
      records.push_back({std::move(lines[i]), static_cast<int>(i + 1)});
    }
  }
  return records;
}

std::vector<TCsvRecord> JoinCsvRecords(const TStringList& lines) { return JoinCsvRecords(TStringList(lines)); }

void AppendCsvField(std::string& line, const std::string& field) {
  if (!line.empty()) line += ',';
  if (!NeedsQuotes(field)) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string CsvHeadingText(const std::string& heading) {
  std::string text = heading;
  std::replace(text.begin(), text.end(), ' ', '\n');
  return text;
}

void AppendCsvHeading(std::string& line, const std::string& heading) {
  AppendCsvField(line, CsvHeadingText(heading));
}

namespace {
// Each thread exports its own tables: the option of the one it writes stands for it alone.
thread_local bool CsvFullPrecision = false;
}  // namespace

TCsvFullPrecisionScope::TCsvFullPrecisionScope(bool full) : FBefore(CsvFullPrecision) {
  CsvFullPrecision = full;
}

TCsvFullPrecisionScope::~TCsvFullPrecisionScope() { CsvFullPrecision = FBefore; }

void AppendCsvUnitColumn(std::string& line, bool heading, const std::string& title,
                         const TUnit& unit, double value) {
  if (heading)
    AppendCsvHeading(line, title + unit.HeadingSuffix());
  else
    AppendCsvField(line, unit.FormatValue(value, false, CsvFullPrecision));
}

std::string TakeQuotedCsvField(std::string& text, bool skipLeading) {
  std::size_t pos = 0;
  std::string field = NextQuotedCsvField(text, pos, skipLeading);
  text.erase(0, pos);
  return field;
}

std::string LettersOnly(const std::string& text) {
  std::string letters;
  for (char c : UpperCase(text))
    if (c >= 'A' && c <= 'Z') letters += c;
  return letters;
}

void ParseCsvHeadings(const std::string& headingLine, TUnitsSystem calcUnits,
                      TCSVHeadings& headings, const TColumnUnitType& unitTypeOf) {
  headings.clear();
  for (std::size_t pos = 0; pos < headingLine.size();) {
    std::string text = NextQuotedCsvField(headingLine, pos, true);
    if (text.empty()) break;  // an empty heading cell ends the headings
    TCSVHeading heading;
    heading.Units = TakeParens(text);
    heading.Heading = Trim(text);  // the blank before a unit taken off is no part of the name
    heading.Key = LettersOnly(text);
    const std::optional<TUnitKind> type = unitTypeOf ? unitTypeOf(heading.Key) : std::nullopt;
    if (!type)
      heading.Factor = ParseDataUnits(calcUnits, heading.Units).Multiplier;
    else if (!Trim(heading.Units).empty()) {
      const TDataUnits units = ParseDataUnitsOf(calcUnits, heading.Units, *type, OneLineText(text));
      heading.Factor = units.Multiplier;
      heading.Inverse = units.Inverse;
      heading.OwnRatio = units.OwnRatio;
    }
    headings.push_back(std::move(heading));
  }
}

std::string DecimalPointText(const std::string& cell) {
  // Every point of a number written with a decimal comma groups its thousands ("87.120" is
  // 87120), with a comma or without one.
  std::string number;
  for (char c : cell)
    if (c != '.') number += c == ',' ? '.' : c;
  return number;
}

namespace {

// Whether each separator of the number groups thousands: a first group of one to three digits not
// led by a 0, then groups of three, and nothing else.
bool GroupsThousands(const std::string& number, char separator) {
  const std::size_t start = number[0] == '-' || number[0] == '+' ? 1 : 0;
  std::size_t group = 0;
  bool first = true;
  for (std::size_t i = start; i <= number.size(); ++i) {
    if (i < number.size() && number[i] >= '0' && number[i] <= '9') {
      ++group;
      continue;
    }
    if (i < number.size() && number[i] != separator) return false;
    if (first ? (group < 1 || group > 3 || number[start] == '0') : group != 3) return false;
    first = false;
    group = 0;
  }
  return true;
}

}  // namespace

TDecimalMark DecimalMarkOf(const std::string& cell) {
  const std::string number = TrimAllBlanks(cell);
  // A cell of other characters ("$1,000", "n/a") is no number of either form: its line refuses it.
  if (number.find_first_not_of("0123456789+-.,eE") != std::string::npos) return TDecimalMark::None;
  const std::size_t comma = number.rfind(',');
  const std::size_t point = number.rfind('.');
  if (comma == std::string::npos && point == std::string::npos) return TDecimalMark::None;
  // A point after the last comma is the decimal point of a number grouped by commas; a comma
  // after the last point, that of one grouped by points.
  if (comma != std::string::npos && point != std::string::npos)
    return point > comma ? TDecimalMark::Point : TDecimalMark::Comma;
  // One mark alone: separators that group thousands ("2,000", "87.120", "1.306.800") may be
  // either, which only the rest of the file tells; any other is a decimal one ("2,5", "0.500").
  if (comma != std::string::npos)
    return GroupsThousands(number, ',') ? TDecimalMark::Grouped : TDecimalMark::Comma;
  return GroupsThousands(number, '.') ? TDecimalMark::GroupedPoints : TDecimalMark::Point;
}

void ParseCsvValues(const std::string& line, TCSVValues& values) {
  values.clear();
  for (std::size_t pos = 0; pos < line.size();) values.push_back(NextQuotedCsvField(line, pos, true));
}

void ForEachCsvCellView(std::string_view line, std::size_t lastCell,
                        const std::function<void(std::size_t index, std::string_view text)>& cell) {
  const std::size_t size = line.size();
  std::size_t pos = 0;
  for (std::size_t index = 0; index <= lastCell && pos < size; ++index) {
    // As NextQuotedCsvField takes a field: leading blanks dropped, a quoted field to its closing
    // quote and the rest up to the comma passed over, any other to the next comma.
    while (pos < size && static_cast<unsigned char>(line[pos]) <= ' ') ++pos;
    if (pos >= size) return;
    std::size_t end = 0;
    if (line[pos] != '"') {
      end = line.find(',', pos);
      cell(index, line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    } else {
      std::size_t close = pos + 1;
      for (;; close += 2) {
        close = line.find('"', close);
        if (close == std::string_view::npos || close + 1 >= size || line[close + 1] != '"') break;
      }
      const std::string_view quoted =
          line.substr(pos + 1, close == std::string_view::npos ? std::string_view::npos : close - pos - 1);
      end = close == std::string_view::npos ? close : line.find(',', close + 1);
      const std::string_view rest =
          close == std::string_view::npos
              ? std::string_view()
              : line.substr(close + 1, end == std::string_view::npos ? std::string_view::npos : end - close - 1);
      if (IsBlankText(rest) && quoted.find("\"\"") == std::string_view::npos) {
        cell(index, quoted);
      } else {
        // A doubled quote is one, and text after the closing quote is the cell's too
        // (NextQuotedCsvField): rare, so made here.
        std::string whole;
        for (std::size_t at = 0; at < quoted.size(); ++at) {
          whole += quoted[at];
          if (quoted[at] == '"' && at + 1 < quoted.size() && quoted[at + 1] == '"') ++at;
        }
        if (!IsBlankText(rest)) whole += rest;
        cell(index, whole);
      }
    }
    pos = end == std::string_view::npos ? size : end + 1;
  }
}

bool LeavesQuoteOpen(const std::string& record) {
  TCsvScan state = TCsvScan::FieldStart;
  for (char c : record) state = ScanCsvChar(state, c);
  return state == TCsvScan::Quoted;
}

int CountCsvCells(const std::string& line) {
  int cells = 1;
  TCsvScan state = TCsvScan::FieldStart;
  for (char c : line) {
    const TCsvScan next = ScanCsvChar(state, c);
    if (c == ',' && next == TCsvScan::FieldStart) ++cells;
    state = next;
  }
  return cells;
}

int FindCsvColumn(const TCSVHeadings& headings, const std::string& columnName, bool required) {
  const std::string key = LettersOnly(columnName);
  for (std::size_t i = 0; i < headings.size(); ++i)
    if (headings[i].Key == key) return static_cast<int>(i);
  if (required) throw Exception("Missing Import Column: " + columnName);
  return -1;
}

std::string CsvCellAsShown(const std::string& cell) {
  // What the user sees in the cell: a no-break space a web page or a spreadsheet's TRIM leaves, or
  // any other blank, is no part of it.
  std::string shown = TrimAllBlanks(cell);
  if (!shown.starts_with("=\"")) return shown;
  // A formula of one text, which some exporters write so that a spreadsheet keeps "01" or "1S" as
  // text: the cell shows the text, its doubled quotes single.
  std::string text;
  for (std::size_t i = 2; i < shown.size(); ++i) {
    if (shown[i] != '"') {
      text += shown[i];
    } else if (i + 1 == shown.size()) {
      return TrimAllBlanks(text);
    } else if (shown[i + 1] == '"') {
      text += '"';
      ++i;
    } else {
      break;
    }
  }
  throw EcsvError("The cell " + MarkControlCharacters(shown) +
                  " is a spreadsheet formula, not the text it shows: save the table with the cells' values");
}

bool IsBlankCsvCell(const std::string& cell) {
  try {
    return CsvCellAsShown(cell).empty();
  } catch (const EcsvError&) {
    return false;
  }
}

std::string GetCsvCell(const TCSVValues& values, int column, const TCSVHeadings& headings) {
  if (column < 0 || column >= static_cast<int>(values.size())) return {};
  const std::string cell = CsvCellAsShown(values[static_cast<std::size_t>(column)]);
  if (cell.find('\n') == std::string::npos) return cell;
  std::string joined;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') continue;
    joined += cell[i] == '\n' ? '|' : cell[i];
  }
  // A quoted cell may hold a line break; a number, a name or a cover never does. The lines are
  // no several values: the cell is named for what it holds.
  throw EcsvMultiline("Line break in the " + ColumnName(column, headings) + " cell:  " + joined +
                      " (a cell holds its value on one line)");
}

double GetCsvNumber(const TCSVValues& values, int column, const TCSVHeadings& headings,
                    double defaultValue) {
  const std::string cell = GetCsvCell(values, column, headings);
  if (cell.empty()) return defaultValue;
  // Made only for a cell refused: a table's every number passes here.
  const auto invalid = [&] { return "Invalid " + ColumnName(column, headings) + " value:  " + MarkControlCharacters(cell); };
  double number = 0;
  try {
    const bool decimalComma = column < static_cast<int>(headings.size()) &&
                              headings[static_cast<std::size_t>(column)].DecimalComma;
    number = StrToFloatLoose(decimalComma ? DecimalPointText(cell) : cell);
  } catch (const Exception&) {
    throw EcsvNotNumber(invalid());
  }
  if (column < static_cast<int>(headings.size())) {
    const TCSVHeading& heading = headings[static_cast<std::size_t>(column)];
    if (!heading.Inverse) {
      number /= heading.Factor;
    } else if (number > 0) {
      number = heading.Factor / number;
    } else {
      throw EcsvNotNumber(invalid() + " (" + Trim(heading.Units) + " is read as the inverse: above 0)");
    }
  }
  // A huge number in a large unit ("1e308" acres) overflows in calculation units; an infinity
  // would poison every calculation it reaches.
  if (!std::isfinite(number)) throw EcsvNotNumber(invalid());
  return number;
}

std::string CsvLineMessage(const std::string& message, int lineNumber,
                           const std::string& fileName) {
  return message + "\rin line " + IntToStr(lineNumber) + " of " + fileName;
}
