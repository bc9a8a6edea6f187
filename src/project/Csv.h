// Comma-separated tables: writing fields and headings, and reading heading lines with "(units)"
// suffixes and data lines into cells, text or numbers in calculation units.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/TextLines.h"

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/UnitConversion.h"

class TUnit;

// One column of a CSV table, from its heading cell.
struct TCSVHeading {
  std::string Heading;  // the cell text without its "(units)" part, otherwise as read
  std::string Key;      // the heading text upper-cased, letters A to Z only
  std::string Units;    // the label between the brackets; empty when none
  double Factor = 1;    // data units per calculation unit: a cell divided by it is in calc units
  // The unit is the inverse of the column's quantity (a slope in run/rise): a cell x is Factor / x.
  bool Inverse = false;
  // The unit names no direction and is read as the column's own ratio (a side slope in ft/ft).
  bool OwnRatio = false;
  // The file writes its numbers with a decimal comma ("0,5"), decided once for the whole file
  // (FileDecimalMark): a comma in a number is then its decimal mark, never a thousands separator.
  bool DecimalComma = false;
};
using TCSVHeadings = std::vector<TCSVHeading>;
// The cells of one data line, in column order.
using TCSVValues = std::vector<std::string>;

// A cell that cannot be used; the importers catch it to report the line and go on or stop.
class EcsvError : public Exception {
public:
  explicit EcsvError(std::string message) : Exception(std::move(message)) {}
};
class EcsvNotNumber : public EcsvError {
public:
  using EcsvError::EcsvError;
};
class EcsvMultiline : public EcsvError {
public:
  using EcsvError::EcsvError;
};

// ---- Writing ----
// Appends the field, after a comma when the line is not empty. A field holding a comma, a double
// quote, a line feed or a carriage return is enclosed in double quotes with its quotes doubled.
void AppendCsvField(std::string& line, const std::string& field);
// The heading with every blank a line feed: spreadsheets show the words on lines of one cell.
std::string CsvHeadingText(const std::string& heading);
// CsvHeadingText of the heading, then AppendCsvField.
void AppendCsvHeading(std::string& line, const std::string& heading);

// One column of a table whose first line holds the headings: on the heading line the title with
// the unit's heading suffix ("Peak Storage (acre-feet)"), on a value line the value (calculation
// units) in the unit, displayed decimals, no label.
void AppendCsvUnitColumn(std::string& line, bool heading, const std::string& title,
                         const TUnit& unit, double value);

// While one stands on a thread, AppendCsvUnitColumn writes its values there at full precision
// (a table exported with the project's full-precision option); scopes nest.
class TCsvFullPrecisionScope {
public:
  explicit TCsvFullPrecisionScope(bool full);
  ~TCsvFullPrecisionScope();
  TCsvFullPrecisionScope(const TCsvFullPrecisionScope&) = delete;
  TCsvFullPrecisionScope& operator=(const TCsvFullPrecisionScope&) = delete;

private:
  bool FBefore;
};

// ---- Reading ----
// One record of a table: a physical line, or several when a quoted cell holds line breaks.
struct TCsvRecord {
  std::string Text;  // the physical lines joined by line feeds
  int LineNumber;    // of its first physical line, counting from 1
};
// The records of a file's physical lines (as ReadTextLines splits them, at CR LF, CR or LF): a
// line that leaves a quoted field open is joined with the lines that follow until the quote
// closes, so a heading a spreadsheet wrote over several lines of one cell stays one heading,
// whatever line ends the file was saved with. A quote left open runs to the end of the file.
std::vector<TCsvRecord> JoinCsvRecords(const TStringList& lines);
std::vector<TCsvRecord> JoinCsvRecords(TStringList&& lines);  // the lines' texts taken over
// Takes the next field from the front of the text. skipLeading first drops leading blanks and
// control characters. A field opening with a double quote runs to the closing quote, a doubled
// quote inside it standing for one quote (line feeds and commas kept); text after the closing
// quote up to the next comma is the field's too, as a spreadsheet reads it ("Area" (acres) is the
// heading Area (acres)), blanks alone there dropped. An unclosed quote runs to the end of the
// text. Any other field runs to the next comma, untrimmed at its end. The comma is removed too.
std::string TakeQuotedCsvField(std::string& text, bool skipLeading = true);
// The headings of a heading line: fields up to the first empty one. "Area (acres)" gives the
// heading "Area " (the blank stays), key "AREA", units "acres" and the factor of that data-unit
// label in calcUnits. An unknown label raises "Unknown data units: " + the label.
// unitTypeOf, when given, tells the kind of unit each heading's column measures, by its key
// (nothing: a column of no number, whose label is only looked up): a label of another kind, or
// of a scale on a column of a unitless quantity, raises naming the heading, the label and the
// labels the column takes; one that is the inverse of the column's (run/rise over a slope) reads
// the column's numbers as their inverse (ParseDataUnitsOf).
using TColumnUnitType = std::function<std::optional<TUnitKind>(const std::string& key)>;
void ParseCsvHeadings(const std::string& headingLine, TUnitsSystem calcUnits,
                      TCSVHeadings& headings, const TColumnUnitType& unitTypeOf = {});
// The cells of a data line: a trailing comma gives no empty last cell; ",," gives an empty one.
void ParseCsvValues(const std::string& line, TCSVValues& values);
// Calls cell(index, text) for the cells of a data line as ParseCsvValues gives them, up to and
// including lastCell, making a string of none but a quoted cell holding a doubled quote or text
// after its closing quote. For a scan that only looks at some cells, so that a table's lines are
// split into strings once, when they are read.
void ForEachCsvCellView(std::string_view line, std::size_t lastCell,
                        const std::function<void(std::size_t index, std::string_view text)>& cell);
// The cells of a line as its separators make them: every comma outside a quoted cell starts one,
// so a trailing comma counts an empty last cell.
int CountCsvCells(const std::string& line);
// Whether a quote a cell of the record opens is never closed (the cell then runs to the end of the
// file, JoinCsvRecords).
bool LeavesQuoteOpen(const std::string& record);
// The text upper-cased, keeping only the letters A to Z.
std::string LettersOnly(const std::string& text);
// Index of the first heading whose key is LettersOnly(columnName); -1 when none, or, when
// required, raises Exception "Missing Import Column: " + columnName.
int FindCsvColumn(const TCSVHeadings& headings, const std::string& columnName, bool required);
// The cell as a spreadsheet shows it: without blanks of any kind around it (TrimAllBlanks), and a
// formula of one text, ="1S", which some exporters write to keep a text as text, as that text
// (its doubled quotes single). A cell that opens as such a formula and is not one whole ("="1S"x")
// raises EcsvError naming it: what it shows cannot be told.
std::string CsvCellAsShown(const std::string& cell);
// Whether the cell shows nothing (CsvCellAsShown empty); a cell that raises there shows something.
bool IsBlankCsvCell(const std::string& cell);
// The cell of the column as it is shown (CsvCellAsShown); empty when the line has no such cell.
// A cell of several lines raises
// EcsvMultiline "Line break in the " + heading + " cell:  " + the lines joined by "|".
std::string GetCsvCell(const TCSVValues& values, int column, const TCSVHeadings& headings);
// How a number cell writes its decimals: no mark (a whole number), a decimal point (a point that
// cannot group thousands: "0.5", "2.25", "1,234.5"), a decimal comma (a comma that cannot group
// thousands: "0,5", "0,500", "1.234,5"), commas that may group thousands or mark three decimals
// ("2,000"), or points that may ("87.120", "1.306.800"), which only the rest of the file tells
// apart.
enum class TDecimalMark : uint8_t { None, Point, Comma, Grouped, GroupedPoints };
TDecimalMark DecimalMarkOf(const std::string& cell);
// A number written with a decimal comma as one with a decimal point: every point, which groups
// thousands there, dropped, the comma made a point (a second comma stays unreadable).
std::string DecimalPointText(const std::string& cell);

// The cell as a number in calculation units (divided by the column's factor); an empty cell gives
// defaultValue unchanged. Thousands separators are allowed, unless the column's numbers are
// written with a decimal comma, which then reads as the decimal point (dots grouping thousands). A bad number, or one too large for
// calculation units, raises EcsvNotNumber
// "Invalid " + heading + " value:  " + the cell (a column without a heading is named by its
// 1-based number: "Invalid column 4 value:  x"). Under a unit read as the inverse, a number of 0
// or below raises too, naming the unit: it stands for no slope there is.
double GetCsvNumber(const TCSVValues& values, int column, const TCSVHeadings& headings,
                    double defaultValue);
// The error text of a CSV line: message + "\rin line " + lineNumber + " of " + fileName.
std::string CsvLineMessage(const std::string& message, int lineNumber, const std::string& fileName);
