// Tests of CSV writing and reading: quoting, headings with units, cells as text and numbers, and
// the errors the importers report.
#include "project/Csv.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "RaisedText.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Uunits.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The Append functions build heading and data lines, and ParseCsvHeadings, ParseCsvValues and the
// GetCsv functions take them apart again. A parsed heading carries its text, a lookup key, a unit
// and a factor; a value in calculation units is multiplied by that factor for writing and divided
// by it on reading. Since a quoted cell may hold line feeds, lines from a file go through
// JoinCsvRecords before they are parsed. A bad cell raises an error that can be caught as
// EcsvError, and the tests compare its message text.
std::string Line(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) AppendCsvField(line, field);
  return line;
}

// Turns an expected exception of type E into its message, so a test can compare plain text. If the
// action raises nothing, the placeholder comes back and the comparison fails.
template <class E>
std::string MessageOf(const std::function<void()>& action) {
  return RaisedMessage<E>(action, "(nothing raised)");
}

}  // namespace

// ---- Writing ----

TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* Name;
    std::string Field, Written;
  };
  const Case cases[] = {
      {"plain", "Pond 1", "Pond 1"},
      {"empty", "", ""},
      {"comma", "1,234", "\"1,234\""},
      {"quote", "6\" pipe", "\"6\"\" pipe\""},
      {"line feed", "Peak\nFlow", "\"Peak\nFlow\""},
      {"carriage return", "a\rb", "\"a\rb\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string line;
    AppendCsvField(line, c.Field);
    // A quote inside a field is doubled and the field is then wrapped in quotes, so 6" pipe is
    // written as "6"" pipe".
    EXPECT_EQ(line, c.Written);
    std::string longer = "x";
    AppendCsvField(longer, c.Field);
    // The separating comma depends on the line already holding text, so each field is tried on an
    // empty line and on one holding x.
    EXPECT_EQ(longer, "x," + c.Written);
  }
}

TEST(Csv, TwoWordHeadingIsOneCellOfTwoLines) {
  std::string line;
  AppendCsvHeading(line, "Node");
  AppendCsvHeading(line, "Peak Flow");
  // The blank between the two words is written as a line feed, and that line feed is what forces
  // the quotes.
  EXPECT_EQ(line, "Node,\"Peak\nFlow\"");

  TCSVHeadings headings;
  ParseCsvHeadings(line, TUnitsSystem::English, headings);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[1].Heading, "Peak\nFlow");
  // The key keeps the letters alone, in capitals. Line feed, blank and hyphen all drop out, which
  // is why the three spellings looked up below find the same column.
  EXPECT_EQ(headings[1].Key, "PEAKFLOW");
  EXPECT_EQ(FindCsvColumn(headings, "Peak Flow", true), 1);
  EXPECT_EQ(FindCsvColumn(headings, "PeakFlow", true), 1);
  EXPECT_EQ(FindCsvColumn(headings, "peak-flow", true), 1);
}

TEST(Csv, UnitColumnWritesItsHeadingAndItsDisplayedValue) {
  // The factor 1/43560 turns cubic feet into acre-feet. The second unit has an empty name, so its
  // heading must come out without a parenthesised line.
  const TUnit acreFeet("VolLarge", TUnitsUse::All, "", nullptr, TUnitsSystem::English,
                       TUnitType::Volume, "", 1.0 / 43560, "acre-feet", "af", 0, "99999.000");
  const TUnit plain("AreaMult", TUnitsUse::All, "", nullptr, TUnitsSystem::English,
                    TUnitType::None, "", 1, "", "", 0, "999.000");
  std::string heading, values;
  // The flag chooses between heading and value. In the heading calls the number passed does not
  // appear in the output.
  AppendCsvUnitColumn(heading, true, "Peak Storage", acreFeet, 0);
  AppendCsvUnitColumn(heading, true, "Area Multiplier", plain, 0);
  AppendCsvUnitColumn(values, false, "Peak Storage", acreFeet, 43560 * 1234.5);
  AppendCsvUnitColumn(values, false, "Area Multiplier", plain, 2);
  EXPECT_EQ(heading, "\"Peak\nStorage\n(acre-feet)\",\"Area\nMultiplier\"");
  // 43560 * 1234.5 cubic feet times 1/43560 is 1234.5, displayed with three decimals as 1,234.500.
  // The thousands comma makes quotes necessary, while 2.000 needs none.
  EXPECT_EQ(values, "\"1,234.500\",2.000");
}

// ---- Reading fields ----

TEST(Csv, QuotedFieldsReadBackAsWritten) {
  // The doubled quote used to end the field: "6"" pipe" read back as 6.
  const std::vector<std::string> fields = {"6\" pipe", "a,b", "\"quoted\"", "", "two\nlines",
                                           "plain", "\"\""};
  TCSVValues values;
  ParseCsvValues(Line(fields), values);
  // The comparison covers the number of cells as well as their text, so the empty field in the
  // middle must keep its place.
  EXPECT_EQ(values, fields);

  struct Case {
    const char* Name;
    std::string Line;
    std::vector<std::string> Cells;
  };
  const Case cases[] = {
      {"doubled quote", "\"6\"\" pipe\",x", {"6\" pipe", "x"}},
      {"leading blanks skipped, trailing kept", "  a ,\t b", {"a ", "b"}},
      {"text after the closing quote is the cell's", "\"a\" junk,b", {"a junk", "b"}},
      {"blanks alone after the closing quote are none of it", "\"a\"  ,b", {"a", "b"}},
      {"unclosed quote runs to the end", "x,\"a,b", {"x", "a,b"}},
      {"trailing comma gives no cell", "a,b,", {"a", "b"}},
      {"adjacent commas give an empty cell", "a,,b", {"a", "", "b"}},
      {"blanks after the last comma give an empty cell", "a, ", {"a", ""}},
      {"empty line", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same list is reused for each row, so parsing has to replace the earlier cells; the empty
    // line in the last row must leave none. After the final comma, "a,b," has nothing left and
    // gives two cells, while "a, " still has a blank and gives a second, empty one.
    ParseCsvValues(c.Line, values);
    EXPECT_EQ(values, c.Cells);
  }
}

// Every reader that splits a line into cells splits it alike: the cells of a line, a field taken
// from its front, the cells looked at in place, and a heading's text and unit. Text after a cell's
// closing quote is the cell's too, as a spreadsheet reads it ("Area" (acres) is Area in acres).
TEST(Csv, EveryReaderOfCellsTakesTheTextAfterAClosingQuote) {
  struct TCase {
    const char* Name;
    std::string Line;
    std::vector<std::string> Cells;
  };
  const TCase cases[] = {
      {"a unit after a heading's quote", "\"Area\" (acres),CN", {"Area (acres)", "CN"}},
      {"a word after a quoted name", "\"Lawn, good\" B,61", {"Lawn, good B", "61"}},
      {"blanks after a quote", "\"Lawn\"   ,61", {"Lawn", "61"}},
      {"a no-break space after a quote", "\"Lawn\"\xA0,61", {"Lawn", "61"}},
      {"a doubled quote and text after", "\"6\"\" pipe\" round,x", {"6\" pipe round", "x"}},
      {"the last cell", "x,\"2,5\" m", {"x", "2,5 m"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCSVValues values;
    ParseCsvValues(c.Line, values);
    EXPECT_EQ(values, c.Cells);
    // TakeQuotedCsvField cuts the field and its comma off the front of the string it is given, so
    // it works on a copy, and the loop ends once nothing is left.
    std::string rest = c.Line;
    std::vector<std::string> taken;
    while (!rest.empty()) taken.push_back(TakeQuotedCsvField(rest));
    EXPECT_EQ(taken, c.Cells);
    std::vector<std::string> viewed;
    // The views are copied into strings at once, so the comparison below does not depend on how
    // long their characters stay valid.
    ForEachCsvCellView(c.Line, c.Cells.size(), [&](std::size_t, std::string_view cell) { viewed.emplace_back(cell); });
    EXPECT_EQ(viewed, c.Cells);
  }
  TCSVHeadings headings;
  // Both units stand outside the quotes, the second one after a line feed as well. They must still
  // be recognised as units and kept out of the key.
  ParseCsvHeadings("\"Area\" (acres),\"Tc\"\n(min)", TUnitsSystem::English, headings);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0].Key, "AREA");
  EXPECT_EQ(headings[0].Units, "acres");
  EXPECT_DOUBLE_EQ(headings[0].Factor, 1.0 / 43560);
  EXPECT_EQ(headings[1].Units, "min");
}

// A cell is what a spreadsheet shows: blanks of every kind around it are none of it, and a
// formula of one text, ="1S", which some exporters write to keep a text as text, shows its text.
TEST(Csv, ACellIsWhatASpreadsheetShows) {
  struct TCase {
    const char* Name;
    std::string Cell;
    std::string Shown;  // or the start of the refusal
    bool Refused = false;
  };
  const TCase cases[] = {
      {"plain", "1S", "1S"},
      {"no-break spaces around", "\xA0" "1S\xA0", "1S"},
      {"a text formula", "=\"1S\"", "1S"},
      {"a text formula between blanks", " =\"1S\" ", "1S"},
      {"a text formula of blanks", "=\" 1S \"", "1S"},
      {"a text formula holding a quote", "=\"6\"\" pipe\"", "6\" pipe"},
      {"an empty text formula", "=\"\"", ""},
      {"a number as a text formula", "=\"0,5\"", "0,5"},
      {"an equals sign alone", "=", "="},
      {"another formula", "=A1", "=A1"},
      {"text after the formula", "=\"1S\"x", "The cell =\"1S\"x is a spreadsheet formula, not the text it shows", true},
      {"a formula left open", "=\"1S", "The cell =\"1S is a spreadsheet formula", true},
      {"two texts joined", "=\"1\"&\"S\"", "The cell =\"1\"&\"S\" is a spreadsheet formula", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty result means nothing was raised. In a refused row CsvCellAsShown raises before its
    // comparison is made, which lets Shown hold the start of the message there.
    const std::string error = RaisedMessage<EcsvError>(
        [&] {
          EXPECT_EQ(CsvCellAsShown(c.Cell), c.Shown);
          // Blankness is judged by the shown text, so ="" counts as blank although the cell itself
          // has characters.
          EXPECT_EQ(IsBlankCsvCell(c.Cell), c.Shown.empty());
        },
        "");
    if (c.Refused) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(error.rfind(c.Shown, 0), 0u) << error;
      // Called outside the lambda, so for a refused formula it must answer false and not raise. A
      // caller skipping blank cells therefore does not pass over a bad one.
      EXPECT_FALSE(IsBlankCsvCell(c.Cell));
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

TEST(Csv, TakeQuotedCsvFieldConsumesThroughTheComma) {
  std::string text = " \"a\"\"b\" , c";
  // Blanks before the opening quote and between the closing quote and the comma go with the field.
  // The blank after the comma stays, as the start of the next field.
  EXPECT_EQ(TakeQuotedCsvField(text), "a\"b");
  EXPECT_EQ(text, " c");
  // With false as the second argument the leading blank is kept as part of the field.
  EXPECT_EQ(TakeQuotedCsvField(text, false), " c");
  EXPECT_EQ(text, "");
  // Text that is already used up gives an empty field and no error.
  EXPECT_EQ(TakeQuotedCsvField(text), "");
}

// ---- Headings with units ----

TEST(Csv, HeadingUnitsAndKeys) {
  TCSVHeadings headings;
  ParseCsvHeadings("Area (acres),\"Tc\n(min)\",Name,,Ignored", TUnitsSystem::English, headings);
  ASSERT_EQ(headings.size(), 3u);  // an empty heading cell ends the headings
  EXPECT_EQ(headings[0].Heading, "Area");  // the blank before the unit is no part of its name
  EXPECT_EQ(headings[0].Key, "AREA");
  EXPECT_EQ(headings[0].Units, "acres");
  EXPECT_DOUBLE_EQ(headings[0].Factor, 1.0 / 43560);  // 43,560 square feet to the acre
  EXPECT_EQ(headings[1].Key, "TC");
  EXPECT_EQ(headings[1].Units, "min");
  EXPECT_DOUBLE_EQ(headings[1].Factor, 1.0 / 60);  // calculation time is in seconds
  EXPECT_EQ(headings[2].Units, "");
  EXPECT_EQ(headings[2].Factor, 1);

  // The message shows the unit trimmed and in lower case, so blanks and capitals inside the
  // parentheses play no part in recognising it.
  EXPECT_EQ(MessageOf<Exception>([&] {
              ParseCsvHeadings("Area ( Furlongs )", TUnitsSystem::English, headings);
            }),
            "Unknown data units: furlongs");
  // The flag decides how a missing column is reported: -1 when it is optional, an exception when
  // it is required. GetCsvNumber answers an index of -1 with its default, so an optional column
  // needs no extra test by the caller.
  EXPECT_EQ(FindCsvColumn(headings, "Slope", false), -1);
  EXPECT_EQ(MessageOf<Exception>([&] { FindCsvColumn(headings, "Slope", true); }),
            "Missing Import Column: Slope");
  EXPECT_EQ(LettersOnly("Tc-1 (min) é"), "TCMIN");
}

TEST(Csv, RoundTripInCalculationUnitsOfEitherSystem) {
  // Values in calculation units are written in the heading's units and come back unchanged;
  // the expected cells are checked against the exact definitions of the units.
  struct Case {
    const char* Name;
    TUnitsSystem System;
    const char* Heading;
    double CalcValue;
    double Written;
  };
  const Case cases[] = {
      {"acres in an English project", TUnitsSystem::English, "Area (acres)", 87120, 2},
      {"hectares in a Metric project", TUnitsSystem::Metric, "Area (hectares)", 15000, 1.5},
      {"acres in a Metric project", TUnitsSystem::Metric, "Area (acres)", 4046.8564224, 1},
      {"inches in a Metric project", TUnitsSystem::Metric, "Depth (in)", 0.0254 * 3, 3},
      {"cfs in an English project", TUnitsSystem::English, "Flow (cfs)", 12.5, 12.5},
      {"l/s in a Metric project", TUnitsSystem::Metric, "Flow (l/s)", 0.25, 250},
  };
  // In this locale the C library writes 1.5 as 1,5. A conversion that followed it would change the
  // hectares row, so writing and reading must both ignore the locale.
  TCommaLocale commaLocale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string headingLine, dataLine;
    AppendCsvHeading(headingLine, "Node");
    AppendCsvHeading(headingLine, c.Heading);
    TCSVHeadings headings;
    ParseCsvHeadings(headingLine, c.System, headings);
    ASSERT_EQ(headings.size(), 2u);
    // For hectares the factor is 1/10000, so 15000 square metres become 1.5.
    const double written = c.CalcValue * headings[1].Factor;
    // The tolerance scales with the row's value, so a new row needs a positive one; a negative
    // tolerance could not be met.
    EXPECT_NEAR(written, c.Written, 1e-9 * c.Written);
    AppendCsvField(dataLine, "Subcat 1");
    AppendCsvField(dataLine, FloatToStrG(written));
    TCSVValues values;
    ParseCsvValues(dataLine, values);
    const int column = FindCsvColumn(headings, FirstWord(c.Heading), true);
    // Reading divides by the factor again, 1.5 back to 15000. FloatToStrG must keep enough digits
    // for one part in 10^12, and the default of -1 matches no row, so a cell that was not read
    // cannot pass.
    EXPECT_NEAR(GetCsvNumber(values, column, headings, -1), c.CalcValue, 1e-12 * c.CalcValue);
    EXPECT_EQ(GetCsvCell(values, 0, headings), "Subcat 1");
  }
}

TEST(Csv, QuotedHeadingsWithLineFeedsSurviveAFile) {
  TempStoreFolder folder;
  std::string headingLine, dataLine;
  AppendCsvHeading(headingLine, "Node Number");
  AppendCsvHeading(headingLine, "Total Area (acres)");
  AppendCsvField(dataLine, "1,001");
  AppendCsvField(dataLine, "1,250.5");
  WriteTestFile(folder.Path + "t.csv", JoinLinesCRLF({headingLine, dataLine}));

  // The first heading holds one line feed and the second two, so the heading record covers four
  // physical lines. JoinCsvRecords puts them together because a quote is still open at each break.
  const std::vector<TCsvRecord> records = JoinCsvRecords(ReadTextLines(folder.Path + "t.csv"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].LineNumber, 5) << "the heading's cells spread over four lines";
  TCSVHeadings headings;
  ParseCsvHeadings(records[0].Text, TUnitsSystem::English, headings);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[1].Key, "TOTALAREA");
  EXPECT_EQ(headings[1].Units, "acres");
  TCSVValues values;
  ParseCsvValues(records[1].Text, values);
  // Read as text, the node number keeps its comma; read as a number below, 1,250.5 loses it as a
  // thousands separator.
  EXPECT_EQ(GetCsvCell(values, FindCsvColumn(headings, "Node Number", true), headings), "1,001");
  EXPECT_NEAR(GetCsvNumber(values, FindCsvColumn(headings, "Total Area", true), headings, 0),
              1250.5 * 43560, 1e-6);  // square feet
}

TEST(Csv, RecordsJoinPhysicalLinesWhileAQuoteIsOpen) {
  struct Case {
    const char* Name;
    TStringList Lines;
    std::vector<std::pair<std::string, int>> Records;  // text and first line number
  };
  const Case cases[] = {
      {"a heading cell over three lines",
       {"\"Node", "Number\",\"Area", "(acres)\",X", "1S,2"},
       {{"\"Node\nNumber\",\"Area\n(acres)\",X", 1}, {"1S,2", 4}}},
      {"a doubled quote does not close the cell",
       {"\"say \"\"hi", "there\"\"\",1", "2"},
       {{"\"say \"\"hi\nthere\"\"\",1", 1}, {"2", 3}}},
      {"a quote inside an unquoted cell opens nothing", {"24\" pipe,1", "2"}, {{"24\" pipe,1", 1}, {"2", 2}}},
      {"text after a closing quote opens nothing", {"\"a\"b\"c,1", "2"}, {{"\"a\"b\"c,1", 1}, {"2", 2}}},
      {"a quote left open runs to the end", {"1,\"open", "2", "3"}, {{"1,\"open\n2\n3", 1}}},
      {"empty lines stay records", {"a", "", "b"}, {{"a", 1}, {"", 2}, {"b", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::pair<std::string, int>> records;
    // A record carries the number of its first physical line, so the one after a three-line
    // heading is 4. Joined lines get a line feed between them. An unclosed quote takes in the
    // rest: three lines become one record.
    for (const TCsvRecord& record : JoinCsvRecords(c.Lines)) records.emplace_back(record.Text, record.LineNumber);
    EXPECT_EQ(records, c.Records);
  }
}

TEST(Csv, HeadingsOfALineFeedFileReadAsOneRecord) {
  std::string headingLine;
  AppendCsvHeading(headingLine, "Node Number");
  AppendCsvHeading(headingLine, "Total Area (acres)");
  // A spreadsheet saving with LF line ends leaves nothing to tell the cell's line feed from a
  // line end.
  const TStringList lines = SplitTextLines(headingLine + "\n1S,2\n");
  // Four lines of heading and one of data; the closing line feed adds no empty line.
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<TCsvRecord> records = JoinCsvRecords(lines);
  ASSERT_EQ(records.size(), 2u);
  TCSVHeadings headings;
  ParseCsvHeadings(records[0].Text, TUnitsSystem::English, headings);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0].Key, "NODENUMBER");
  EXPECT_EQ(headings[1].Units, "acres");
}

// ---- Cells ----

TEST(Csv, CellsAndNumbers) {
  TCSVHeadings headings;
  ParseCsvHeadings("Name,Area (acres),CN", TUnitsSystem::English, headings);
  TCSVValues values;
  ParseCsvValues("A,,\"1,234.5\"", values);
  // The default is already in calculation units. Dividing it by the acre factor would turn 7.5
  // into 326,700.
  EXPECT_EQ(GetCsvNumber(values, 1, headings, 7.5), 7.5);  // empty: the default, undivided
  EXPECT_EQ(GetCsvNumber(values, 2, headings, 0), 1234.5);  // thousands separator
  EXPECT_EQ(GetCsvNumber(values, 5, headings, -3), -3);     // outside the line
  EXPECT_EQ(GetCsvNumber(values, -1, headings, -3), -3);
  EXPECT_EQ(GetCsvCell(values, 9, headings), "");
  ParseCsvValues("A,2,3,4", values);
  EXPECT_EQ(GetCsvNumber(values, 3, headings, 0), 4);  // no heading: undivided
}

TEST(Csv, CellErrorsNameTheColumnAndTheLine) {
  TCSVHeadings headings;
  ParseCsvHeadings("Name,CN", TUnitsSystem::English, headings);
  TCSVValues values;
  ParseCsvValues("A,7x,q", values);
  EXPECT_EQ(MessageOf<EcsvNotNumber>([&] { GetCsvNumber(values, 1, headings, 0); }),
            "Invalid CN value:  7x");
  // A cell beyond the last heading has no name to report, so the message gives its position
  // counted from one: index 2 is column 3.
  EXPECT_EQ(MessageOf<EcsvNotNumber>([&] { GetCsvNumber(values, 2, headings, 0); }),
            "Invalid column 3 value:  q");
  // 1e308 acres is no number of square feet a double holds.
  TCSVHeadings areaHeadings;
  ParseCsvHeadings("Area (acres)", TUnitsSystem::English, areaHeadings);
  ParseCsvValues("-1e308", values);
  // The text is a valid double by itself; it overflows when divided by 1/43560. The range
  // therefore has to be checked on the converted value, not only on the parsed one.
  EXPECT_EQ(MessageOf<EcsvNotNumber>([&] { GetCsvNumber(values, 0, areaHeadings, 0); }),
            "Invalid Area value:  -1e308");

  ParseCsvValues("\"Pond 1\nPond 2\r\nPond 3\",75", values);
  // A line feed and a carriage return with line feed each appear as a single bar, which keeps the
  // cell's text on one line of the message.
  EXPECT_EQ(MessageOf<EcsvMultiline>([&] { GetCsvCell(values, 0, headings); }),
            "Line break in the Name cell:  Pond 1|Pond 2|Pond 3 (a cell holds its value on one line)");

  // An importer catches EcsvError, names the line, and goes on with the next one.
  const TStringList lines = {"Name,CN", "A,75", "B,x", "C,\"1\n2\""};
  std::vector<std::string> reported;
  // Starts at 1 to pass over the heading line.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      ParseCsvValues(lines[i], values);
      GetCsvNumber(values, 1, headings, 0);
    } catch (const EcsvError& error) {
      reported.push_back(CsvLineMessage(error.Message, static_cast<int>(i) + 1, "cn.csv"));
    }
  }
  EXPECT_THAT(reported, ElementsAre("Invalid CN value:  x\rin line 3 of cn.csv",
                                    "Line break in the CN cell:  1|2 (a cell holds its value on one line)\rin line 4 of cn.csv"));
}

TEST(Csv, UntrustedLinesNeverCrash) {
  // The null characters need the constructor with a length, because a plain literal would end at
  // the first one and give an empty string.
  const std::string hostile[] = {"\"", "\"\"\"", ",,,,", "\"a\"\"", std::string(3, '\0'),
                                 "\x01\x02,\"\xFF", "(", ")(", "a (b", "\"(\",\")\""};
  for (const std::string& line : hostile) {
    TCSVValues values;
    TCSVHeadings headings;
    // Stands outside the try block: splitting into values must accept these lines without raising,
    // while headings may be refused.
    ParseCsvValues(line, values);
    // A further cell needs a comma before it, so n characters give at most n + 1 cells; for ",,,,"
    // the bound is 5.
    EXPECT_LE(values.size(), line.size() + 1);
    try {
      // Raising Exception is an accepted outcome here, since text in parentheses may be no known
      // unit. An exception of an unrelated type would still fail the test.
      ParseCsvHeadings(line, TUnitsSystem::English, headings);
    } catch (const Exception&) {
    }
  }
}
