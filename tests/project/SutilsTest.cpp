// Key/value lines, words and fields taken from a text, and the small string utilities.
#include "project/Sutils.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// These tests check how keys, words, fields and sections are cut out of lines of text. Many of the
// helpers take the piece they return off the text or list they are given, so the tests check both
// the result and what is left. Where a helper works through a whole text or list in one go, its
// test compares it with a loop over the one-at-a-time helper, run on a copy of the same input. The
// last tests drain random texts to show that the taking ends, and check how special characters are
// shown in messages.
TEST(SutilsKeyValue, FindKeyValueMatchesAnyCaseButNotBlankBeforeEquals) {
  const TStringList lines = {"Other=1", "NAME=\t Pond\tA  ", "Name =wrong"};
  std::string value;
  EXPECT_EQ(FindKeyValue(lines, "Name", value), 1);
  EXPECT_EQ(value, "Pond A");  // trimmed, inner tab turned into a blank
  // The last argument is the index to start from. From 2 on only "Name =wrong" is left, whose key
  // is "Name " with its blank, so nothing matches and the value is cleared. A start past the end
  // is likewise answered with -1.
  EXPECT_EQ(FindKeyValue(lines, "Name", value, 2), -1);
  EXPECT_EQ(value, "");
  EXPECT_EQ(FindKeyValue(lines, "Name", value, 10), -1);
  EXPECT_EQ(FindKeyValue(lines, "Name ", value), 2);
  EXPECT_EQ(value, "wrong");
}

TEST(SutilsKeyValue, SearchStopsAtNextSection) {
  TStringList lines = {"Number=1", "", "[NODE]", "Name=Second"};
  // The stale text shows that a failed search empties the value and does not leave the old one for
  // the caller to use by mistake.
  std::string value = "stale";
  EXPECT_FALSE(TakeKeyValue(lines, "Name", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(lines.size(), 4u);
}

TEST(SutilsKeyValue, TakeKeyValueTakesRepeatedKeysInTurn) {
  TStringList lines = {"Note=first", "Size=3", "note=second"};
  std::string value;
  // The line found is removed, so the same call finds the next one. Keys match in any case, hence
  // "note=second" comes second, and the line of the other key stays.
  ASSERT_TRUE(TakeKeyValue(lines, "Note", value));
  EXPECT_EQ(value, "first");
  ASSERT_TRUE(TakeKeyValue(lines, "Note", value));
  EXPECT_EQ(value, "second");
  EXPECT_FALSE(TakeKeyValue(lines, "Note", value));
  EXPECT_EQ(lines, TStringList{"Size=3"});
}

// TakeKeyValues in one pass does what TakeKeyValue called until it finds no more does, one line
// at a time: the same values in the same order and the same lines left.
TEST(SutilsKeyValue, TakeKeyValuesAgreesWithRepeatedTakeKeyValue) {
  // Each case is run through both ways of taking, so no expected values are listed. For "a=b=c"
  // the key ends at the first equals sign, which makes it "a", so a search for "a=b" finds
  // nothing.
  struct {
    const char* name;
    TStringList lines;
    const char* key;
  } cases[] = {
      {"no line of the key leaves every line as it was", {"Name=A", "Size=3", "[AREA]", "x=1"},
       "Note"},
      {"every line", {"Note=a", "NOTE=\tb c\t", "note="}, "Note"},
      {"among others", {"Name=A", "Note=a", "Size=3", "Note=b", "Colour=red"}, "Note"},
      {"not past a sub-section", {"Note=a", "[TC]", "Note=b", "Name=C"}, "Note"},
      {"a blank before the equals makes another key", {"Note =a", "Note=b"}, "Note"},
      {"a key that holds an equals matches nothing", {"a=b=c", "a=d"}, "a=b"},
      {"an empty list", {}, "Note"},
      {"values trimmed, tabs made blanks", {"Stage=\t1\t2 ", "Stage = 3 4"}, "Stage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop below takes lines off this copy. It ends because each successful call removes one
    // line.
    TStringList expectedLines = c.lines;
    TStringList expectedValues;
    std::string value;
    while (TakeKeyValue(expectedLines, c.key, value)) expectedValues.push_back(value);
    TStringList lines = c.lines;
    EXPECT_EQ(TakeKeyValues(lines, c.key), expectedValues);
    EXPECT_EQ(lines, expectedLines);
  }
}

// The sub-section loop the custom storage reader used, which deleted each line from the front:
// ReadSubSections must read the same rows, leave the same lines and raise the same errors.
void ReadStagesOneByOne(TStringList& lines, std::vector<std::string>& rows, bool checkEnd) {
  // The order of the two conditions matters: CheckSectionEnd drops blank lines, raises an error
  // for an item left over, and returns false for an empty list, so front() is reached only when a
  // line exists.
  while (CheckSectionEnd(lines, false) && UpperCase(lines.front()) == "[STAGE]") {
    // The header has to go first, because the search for a key stops at the next line that opens a
    // section.
    lines.erase(lines.begin());
    std::string elev, area;
    TakeKeyValue(lines, "Elev", elev);
    TakeKeyValue(lines, "Area", area);
    // A key that is absent leaves its part empty, so a row with only Elev=1 reads as "1/".
    rows.push_back(elev + "/" + area);
    // With checkEnd the leftover item is reported inside its own row. Without it the same item is
    // found by the loop condition of the next round.
    if (checkEnd) CheckSectionEnd(lines, false);
  }
}

TEST(SutilsKeyValue, ReadSubSectionsReadsAsTheLoopOfSections) {
  // In the first case the rows read are "1/2" and "3/4", the second with its keys in reverse
  // order, and the list left starts at "[DEVICE]". The padded " [STAGE]" is not the same text as
  // the header, so it ends the run and is left in the list.
  struct {
    const char* name;
    TStringList lines;
    bool checkEnd;  // the section reader reports what it leaves itself
  } cases[] = {
      {"rows, then another section", {"[STAGE]", "Elev=1", "Area=2", "[stage]", "Area=4", "Elev=3",
                                      "", "[DEVICE]", "Type=Weir"}, true},
      {"blank lines before and between", {"", " ", "[STAGE]", "Elev=1", "", "[STAGE]", "Elev=2"},
       true},
      {"a header in another case or with blanks ends the run", {"[STAGE]", "Elev=1", " [STAGE]",
                                                                 "Elev=2"}, true},
      {"no rows at all", {"[DEVICE]", "Elev=1"}, true},
      {"nothing", {}, true},
      {"an item before the first row", {"Colour=red", "[STAGE]", "Elev=1"}, true},
      {"an item in a row its reader reports", {"[STAGE]", "Elev=1", "Colour=red"}, true},
      {"an item in a row the next round reports", {"[STAGE]", "Elev=1", "Colour=red", "[STAGE]"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList expectedLines = c.lines;
    std::vector<std::string> expectedRows;
    std::string expectedError;
    // Errors are caught and kept as text so that both ways can be compared by message as well as
    // by result.
    try {
      ReadStagesOneByOne(expectedLines, expectedRows, c.checkEnd);
    } catch (const Exception& e) {
      expectedError = e.Message;
    }
    TStringList lines = c.lines;
    std::vector<std::string> rows;
    std::string error;
    try {
      ReadSubSections(lines, "[STAGE]", [&](TStringList& stage) {
        std::string elev, area;
        TakeKeyValue(stage, "Elev", elev);
        TakeKeyValue(stage, "Area", area);
        rows.push_back(elev + "/" + area);
        if (c.checkEnd) CheckSectionEnd(stage, false);
      });
    } catch (const Exception& e) {
      error = e.Message;
    }
    // The rows are compared even after an error: those read before it must be the same in both
    // ways.
    EXPECT_EQ(rows, expectedRows);
    EXPECT_EQ(error, expectedError);
    // After an error only the rows and the message count, and the lines left are not compared.
    if (expectedError.empty()) { EXPECT_EQ(lines, expectedLines); }
  }
}

// The section loop the subcatchment, pond and link readers used, which took each header off the
// front of the list: ReadEachSubSection must read the same, leave the same lines and raise the
// same errors. The reader below reads like the pond's: a [STORAGE] takes its keys and the run of
// [STAGE] rows after them, an older [STAGE] puts a header back in front and reads the run, a
// [DEVICE] takes its keys; each ends with CheckSectionEnd.
void ReadLikeAPond(const std::string& line, TStringList& lines, std::vector<std::string>& read) {
  // The header is trimmed here, so a padded " [STAGE]" that ends a run of rows is still recognised
  // when it comes round as a section of its own.
  const std::string header = UpperCase(Trim(line));
  std::string value;
  const auto readStages = [&](TStringList& stages) {
    ReadSubSections(stages, "[STAGE]", [&](TStringList& stage) {
      TakeKeyValue(stage, "Elev", value);
      read.push_back("stage " + value);
    });
  };
  if (header == "[STORAGE]") {
    TakeKeyValue(lines, "Type", value);
    read.push_back("storage " + value);
    // Only a storage without a type reads the rows that follow it. With Type=Prism they stay in
    // the list and are then met as older rows.
    if (value.empty()) readStages(lines);
  } else if (header == "[STAGE]") {
    // The header of the first row was already taken by the caller, so it is put back for the run
    // to begin with. From "Elev=1" the list becomes "Shape=Conic", "[STAGE]", "Elev=1"; the shape
    // is taken off again at once, and the rows are read from the header on.
    lines.insert(lines.begin(), {"Shape=Conic", "[STAGE]"});
    TakeKeyValue(lines, "Shape", value);
    read.push_back("old stages");
    readStages(lines);
  } else if (header == "[DEVICE]") {
    TakeKeyValue(lines, "Type", value);
    read.push_back("device " + value);
  } else if (!header.empty()) {
    // An empty header does not come here: a blank line in front counts as a section without
    // content and only leads to the check below.
    throw Exception("Unknown section:\r" + header);
  }
  // An item that no branch took raises the error at the end of its own section, before the next
  // header is looked at.
  CheckSectionEnd(lines, false);
}

TEST(SutilsKeyValue, ReadEachSubSectionReadsAsTheLoopOfHeaders) {
  // The first case reads as storage Prism, device Weir, a storage with an empty type, stage 1,
  // stage 2 and device Orifice. The second storage has no type and therefore reads both rows
  // itself.
  struct {
    const char* name;
    TStringList lines;
  } cases[] = {
      {"sections of each kind",
       {"[STORAGE]", "Type=Prism", "[DEVICE]", "Type=Weir", "", "[STORAGE]", "[STAGE]", "Elev=1",
        "[stage]", "Elev=2", "[DEVICE]", "Type=Orifice"}},
      {"older rows alone, twice",
       {"[STAGE]", "Elev=1", "[STAGE]", "Elev=2", "[DEVICE]", "Type=Weir", "[STAGE]", "Elev=3"}},
      {"rows after a storage that does not take them",
       {"[STORAGE]", "Type=Prism", "[STAGE]", "Elev=1", "[STAGE]", "Elev=2"}},
      {"rows after a device", {"[DEVICE]", "Type=Weir", "", "[STAGE]", "Elev=1"}},
      {"a padded header ends the run of rows",
       {"[STORAGE]", "[STAGE]", "Elev=1", " [STAGE]", "Elev=2"}},
      {"a blank first line", {"", "[DEVICE]", "Type=Weir"}},
      {"nothing", {}},
      {"an unknown section", {"[DEVICE]", "Type=Weir", "[COLOUR]", "Red=1", "[DEVICE]"}},
      {"an unknown item in a section", {"[DEVICE]", "Type=Weir", "Colour=red", "[DEVICE]"}},
      {"an unknown item among the rows",
       {"[STORAGE]", "[STAGE]", "Elev=1", "Colour=red", "[STAGE]", "Elev=2", "[DEVICE]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList expectedLines = c.lines;
    std::vector<std::string> expectedRead;
    std::string expectedError;
    try {
      // Each round removes at least the header, so the loop ends even if the reader takes nothing
      // more.
      while (!expectedLines.empty()) {
        const std::string header = expectedLines.front();
        expectedLines.erase(expectedLines.begin());
        ReadLikeAPond(header, expectedLines, expectedRead);
      }
    } catch (const Exception& e) {
      expectedError = e.Message;
    }
    TStringList lines = c.lines;
    std::vector<std::string> read;
    std::string error;
    try {
      // The last argument names the header of the rows, because a section such as a storage may
      // read on into the run of rows behind its own keys.
      ReadEachSubSection(
          lines,
          [&](const std::string& header, TStringList& section) {
            ReadLikeAPond(header, section, read);
          },
          "[STAGE]");
    } catch (const Exception& e) {
      error = e.Message;
    }
    EXPECT_EQ(read, expectedRead);
    EXPECT_EQ(error, expectedError);
    // Unlike in the test of ReadSubSections, the lines left must agree after an error too.
    EXPECT_EQ(lines, expectedLines);
  }
}

TEST(SutilsKeyValue, SplitKeyValueKeepsKeyAsItStands) {
  std::string lowerKey, value, key;
  // The line is split at its equals sign. The value is trimmed, but the key keeps its blanks,
  // which is why " StartElev " would not match a search for "StartElev". ExtractKey below trims
  // the key as well.
  SplitKeyValue(" StartElev = 12.5\t", lowerKey, value, key);
  EXPECT_EQ(key, " StartElev ");
  EXPECT_EQ(lowerKey, " startelev ");
  EXPECT_EQ(value, "12.5");
  // Without an equals sign all three results are emptied, so nothing of the line before is left in
  // them.
  SplitKeyValue("no equals here", lowerKey, value, key);
  EXPECT_TRUE(key.empty() && lowerKey.empty() && value.empty());
  EXPECT_EQ(ExtractKey("  Type = Pond"), "Type");
  EXPECT_EQ(ExtractKey("Type Pond"), "");
}

TEST(SutilsKeyValue, CheckSectionEnd) {
  // The result says whether another section follows. Blank lines in front are removed on the way,
  // and a list of blanks alone ends up empty and gives false.
  TStringList lines = {"  ", "", "[EVENT]", "x"};
  EXPECT_TRUE(CheckSectionEnd(lines));
  EXPECT_EQ(lines.front(), "[EVENT]");

  TStringList blanks = {"", " \t"};
  EXPECT_FALSE(CheckSectionEnd(blanks));
  EXPECT_TRUE(blanks.empty());

  TStringList leftover = {"", "Colour=red", "[NODE]"};
  try {
    CheckSectionEnd(leftover);
    // FAIL is reached only when no error was raised. It records the failure and returns from the
    // test, and is not caught by the handler below.
    FAIL() << "a key no reader took must be reported";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Unknown item:\rColour=red");
  }

  // With the second argument true the unknown item is dropped without an error, and the list then
  // starts at the next header.
  TStringList tolerated = {"Colour=red", "[NODE]"};
  EXPECT_TRUE(CheckSectionEnd(tolerated, true));
  EXPECT_EQ(tolerated, TStringList{"[NODE]"});
}

TEST(SutilsLines, DeleteAndUnquoteLines) {
  TStringList lines = {"a", "b", "c", "d"};
  // The arguments are the first index and a count: from index 1 two lines go, "b" and "c". A count
  // of 0 removes nothing.
  DeleteLines(lines, 1, 2);
  EXPECT_EQ(lines, (TStringList{"a", "d"}));
  DeleteLines(lines, 1, 0);
  EXPECT_EQ(lines.size(), 2u);
  DeleteLines(lines, 1, 99);  // past the end: clamped, never out of bounds
  EXPECT_EQ(lines, TStringList{"a"});

  // Quotes are removed only as a pair around the line. A single quote character is not a pair and
  // stays, two of them leave an empty line, and a quote that is not closed is kept.
  TStringList quoted = {"\"x y\"", "\"", "\"\"", "\"open"};
  UnquoteLines(quoted);
  EXPECT_EQ(quoted, (TStringList{"x y", "\"", "", "\"open"}));
}

TEST(SutilsWords, TakeWordLeavesTheEndingBlank) {
  std::string text = "  12   word";
  // The blanks before a word go with it and those after it stay, so all three blanks after "12"
  // are still there for the next call to skip.
  EXPECT_EQ(TakeWord(text), "12");
  EXPECT_EQ(text, "   word");
  EXPECT_EQ(TakeWord(text), "word");
  EXPECT_EQ(text, "");
  EXPECT_EQ(TakeWord(text), "");
  EXPECT_EQ(FirstWord(" alpha beta"), "alpha");
}

// NextWord walks a text by position and finds exactly the words TakeWord takes from it one by one
// (taking until only blanks remain), control characters and a trailing blank run included.
TEST(SutilsWords, NextWordFindsTheWordsTakeWordTakes) {
  const std::string texts[] = {
      "  12   word", "1.5 2.5\t3.5", "a\x01 b\x01", "  ", "", "single", "x  \t ", "\x02lead y",
      "1 2 3 4 5 6 7 8 9 10 11 12", " a\tb  c\x1f",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> expected;
    // The words are taken off a copy. Its loop tests the trimmed text, because blanks after the
    // last word would otherwise lead to one more, empty word.
    std::string rest = text;
    while (!Trim(rest).empty()) expected.push_back(TakeWord(rest));
    std::vector<std::string> words;
    std::string word;
    // NextWord moves pos forward itself and returns false when no word is left, so the loop needs
    // no step of its own.
    for (std::size_t pos = 0; NextWord(text, pos, word);) words.push_back(word);
    EXPECT_EQ(words, expected);
  }
}

TEST(SutilsWords, TakeLastWord) {
  std::string text = "a b c";
  // The blank before the last word is taken along with it.
  EXPECT_EQ(TakeLastWord(text), "c");
  EXPECT_EQ(text, "a b");
  std::string single = "  only ";
  EXPECT_EQ(TakeLastWord(single), "only");
  EXPECT_EQ(single, "");
  std::string untrimmed = "a b ";
  // Without trimming, the word after the final blank is empty. That blank is used up, so a second
  // call would find "b".
  EXPECT_EQ(TakeLastWord(untrimmed, false), "");
  EXPECT_EQ(untrimmed, "a b");
}

TEST(SutilsWords, NumbersTakenFromText) {
  // The calls take the text apart from left to right: 1,250.5 with its thousands comma gives
  // 1250.5, then come 7 and 3/4 as 0.75. The "x" that is left is no number and raises an error.
  std::string text = " 1,250.5 7 3/4 x";
  EXPECT_DOUBLE_EQ(TakeNumber(text), 1250.5);
  EXPECT_EQ(TakeInteger(text), 7);
  EXPECT_DOUBLE_EQ(TakeFraction(text), 0.75);
  EXPECT_THROW(TakeNumber(text), Exception);
}

TEST(SutilsFields, CommaAndQuotedFields) {
  std::string text = "a, b,,c";
  EXPECT_EQ(FirstCommaField(text), "a");
  EXPECT_EQ(TakeCommaField(text), "a");
  // The comma goes with the field before it, but the blank after it stays in the next field. Two
  // commas in a row give an empty field.
  EXPECT_EQ(TakeCommaField(text), " b");
  EXPECT_EQ(TakeCommaField(text), "");
  EXPECT_EQ(TakeCommaField(text), "c");
  EXPECT_EQ(text, "");

  std::string unquoted = "no quotes at all";
  // A text without quotes is taken whole. With quotes, what stands before the opening one is
  // dropped, and a missing closing quote lets the field run to the end.
  EXPECT_EQ(TakeQuoted(unquoted), "no quotes at all");
  EXPECT_EQ(unquoted, "");
  std::string quoted = "Name \"Pond A\" rest";
  EXPECT_EQ(TakeQuoted(quoted), "Pond A");
  EXPECT_EQ(quoted, " rest");
  std::string open = "x \"unclosed";
  EXPECT_EQ(TakeQuoted(open), "unclosed");
  EXPECT_EQ(open, "");
}

// NextCommaField walks a list by position and finds the fields TakeCommaField takes one by one.
TEST(SutilsFields, NextCommaFieldFindsTheFieldsTakeCommaFieldTakes) {
  const std::string texts[] = {"1S, 2S,3S", "a,", ",a", ",,", "", "single", " x , y ,"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> expected;
    // This loop ends when the text is empty, so "a," gives one field and not a second, empty one,
    // and ",," gives two. NextCommaField has to stop at the same point.
    std::string rest = text;
    while (!rest.empty()) expected.push_back(TakeCommaField(rest));
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t pos = 0; NextCommaField(text, pos, field);) fields.push_back(field);
    EXPECT_EQ(fields, expected);
  }
}

TEST(SutilsFields, CsvFields) {
  std::string line = "  \"Smith, J\" ,\t12, ,\"He said \"\"hi\"\"\",";
  // The quotes protect the comma in "Smith, J". The blanks and the tab around fields are skipped,
  // and the third field, a single blank, counts as 0 for TakeCsvNumberOrZero.
  EXPECT_EQ(TakeCsvField(line), "Smith, J");
  EXPECT_DOUBLE_EQ(TakeCsvNumber(line), 12);
  EXPECT_DOUBLE_EQ(TakeCsvNumberOrZero(line), 0);
  EXPECT_EQ(TakeCsvField(line), "He said ");  // doubled quotes end the field
  std::string noSkip = " x,y";
  // With false as second argument the blank in front belongs to the field.
  EXPECT_EQ(TakeCsvField(noSkip, false), " x");
  std::string empty;
  EXPECT_EQ(TakeCsvField(empty), "");
  // An empty text is a valid empty field but no number, so TakeCsvNumber raises an error.
  EXPECT_THROW(TakeCsvNumber(empty), Exception);
}

// SplitCsvFields takes the same fields TakeCsvField takes one by one, trimmed, without the
// padding at the end of a row.
TEST(SutilsFields, SplitCsvFieldsAgreesWithTakeCsvField) {
  const std::string lines[] = {
      "  \"Smith, J\" ,\t12, ,\"He said \"\"hi\"\"\",",
      "ID,State,\"Adams, North \",II,1.5,,2.5,,,",
      "x \"unclosed, more",
      ",,,",
      "",
      "a",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    TDynamicStringArray expected;
    // Fields are trimmed as they are taken, then empty ones are dropped from the end only. In the
    // second line the empty field between 1.5 and 2.5 therefore stays, so the columns keep their
    // places.
    std::string rest = line;
    while (!rest.empty()) expected.push_back(Trim(TakeCsvField(rest)));
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    EXPECT_EQ(SplitCsvFields(line), expected);
  }
  EXPECT_EQ(SplitCsvFields("ID,State,\"Adams, North \",II,1.5,,2.5,,,"),
            (TDynamicStringArray{"ID", "State", "Adams, North", "II", "1.5", "", "2.5"}));
}

TEST(SutilsFields, CurrencyAndParens) {
  std::string price = "  $12.50 ";
  // Taking the mark also trims the blanks at both ends. A second call finds no mark and returns an
  // empty text.
  EXPECT_EQ(TakeCurrencyMark(price), "$");
  EXPECT_EQ(price, "12.50");
  EXPECT_EQ(TakeCurrencyMark(price), "");

  EXPECT_EQ(ExtractParens("Flow (cfs) peak"), "cfs");
  // A closing parenthesis ahead of the opening one does not make a pair.
  EXPECT_EQ(ExtractParens("x) (y"), "");
  std::string text = "Flow (cfs) peak";
  EXPECT_EQ(TakeParens(text), "cfs");
  // Only the parentheses and what they hold are removed, so the blanks on either side now stand
  // together. Without a closing parenthesis the text is left alone.
  EXPECT_EQ(text, "Flow  peak");
  std::string without = "Flow (cfs";
  EXPECT_EQ(TakeParens(without), "");
  EXPECT_EQ(without, "Flow (cfs");
}

TEST(SutilsFields, WordsSwitchesAndCommandLines) {
  TDynamicStringArray words = {"x"};
  AppendWords(words, "  one   two three ");
  EXPECT_EQ(words, (TDynamicStringArray{"x", "one", "two", "three"}));

  std::string command = "Project.pxp /s /e";
  // The switches come back in capitals. The text before them keeps its trailing blank.
  EXPECT_EQ(TakeSwitches(command), "/S /E");
  EXPECT_EQ(command, "Project.pxp ");

  // The scan passes over the empty pair of quotes and returns the first parameter with content.
  // Quotes may also open inside a word: x"y z"w is one parameter, and the blank between the quotes
  // does not end it.
  const std::string line = "  \"\" \"C:\\My Files\\a.pxp\" /e x\"y z\"w";
  std::string parameter;
  std::size_t pos = ScanParam(line, 0, parameter);
  EXPECT_EQ(parameter, "C:\\My Files\\a.pxp");
  pos = ScanParam(line, pos, parameter);
  EXPECT_EQ(parameter, "/e");
  pos = ScanParam(line, pos, parameter);
  EXPECT_EQ(parameter, "xy zw");
  pos = ScanParam(line, pos, parameter);
  EXPECT_EQ(parameter, "");
  // At the end the parameter is empty and the position equals the length, which is how a caller
  // can tell that nothing is left.
  EXPECT_EQ(pos, line.size());

  std::string huge(10000, 'a');
  ScanParam(huge, 0, parameter);
  // A parameter is cut at 4096 characters, whatever the length of the input.
  EXPECT_EQ(parameter.size(), 4096u);
}

TEST(SutilsFields, TakeYears) {
  struct Case {
    const char* name;
    // The text is not const because TakeYears removes the number and its unit from it. In "Storm
    // 2.5 Year event" the blanks on both sides remain, so two of them stand before "event".
    std::string text;
    double years;
    std::string left;
  } cases[] = {
      {"dash yr", "Type II 100-yr", 100, "Type II "},
      {"blank year", "Storm 2.5 Year event", 2.5, "Storm  event"},
      {"no blank", "10yr", 10, ""},
      {"YR without number does not look for YEAR", "YR storm 5 year", 0, "YR storm 5 year"},
      {"none", "Storm", 0, "Storm"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(TakeYears(c.text), c.years);
    EXPECT_EQ(c.text, c.left);
  }
}

TEST(SutilsStrings, SmallUtilities) {
  // The space is added only between two texts that both have content, so an empty part leaves no
  // stray blank.
  EXPECT_EQ(JoinWithSpace("a", "b"), "a b");
  EXPECT_EQ(JoinWithSpace("", "b"), "b");
  EXPECT_EQ(JoinWithSpace("a", ""), "a");
  EXPECT_EQ(AddTrailingSpace("a"), "a ");
  EXPECT_EQ(AddTrailingSpace(""), "");
  EXPECT_EQ(RemoveReturns(" a\rb\r "), "ab");
  EXPECT_EQ(CollapseSpaces("a   b  c "), "a b c ");
  // Zero counts as positive.
  EXPECT_EQ(SignStr(0), "+");
  EXPECT_EQ(SignStr(-0.5), "-");
  // Positions are counted from 1, so the second dot of "a.b.c" is at 4 and 0 can mean that the
  // character does not occur.
  EXPECT_EQ(LastCharPos('.', "a.b.c"), 4);
  EXPECT_EQ(LastCharPos('x', "abc"), 0);
  EXPECT_TRUE(IsBlankCsvLine(""));
  EXPECT_TRUE(IsBlankCsvLine(" ,, ,"));
  EXPECT_FALSE(IsBlankCsvLine(",0,"));
  EXPECT_EQ(Trim("\t a\xB3 \r"), "a\xB3");  // bytes above 127 are text, not blanks
  EXPECT_TRUE(SameText("Pond", "pOND"));
  EXPECT_FALSE(SameText("Pond", "Ponds"));
}

TEST(SutilsStrings, Alignment) {
  // Three characters in a width of 8 leave five blanks: two go in front and the odd one goes
  // behind.
  EXPECT_EQ(AlignCenter("abc", 8), "  abc   ");
  // A text wider than the field is returned whole and is not cut. The same holds for the other two
  // alignments, and a negative width adds nothing.
  EXPECT_EQ(AlignCenter("abcdef", 3), "abcdef");
  EXPECT_EQ(AlignRight("ab", 4), "  ab");
  EXPECT_EQ(AlignLeft("ab", 4), "ab  ");
  EXPECT_EQ(AlignRight("abcde", 4), "abcde");
  EXPECT_EQ(AlignLeft("ab", -3), "ab");
  std::string line = "|";
  AddRightAligned(line, "1", 3);
  AddLeftAligned(line, "2", 3);
  EXPECT_EQ(line, "|  12  ");
}

TEST(SutilsStrings, CommaLists) {
  TStringList items;
  // Two blanks separate items just as a comma does, and empty items are skipped. The limit of 3 is
  // reached at "Brush", so "Roof" is not added.
  AddCommaItems(items, "Grass  Woods, , Brush , Roof", 3);
  EXPECT_EQ(items, (TStringList{"Grass", "Woods", "Brush"}));

  std::string list;
  AddToCommaList(list, "A");
  AddToCommaList(list, "B");
  // An item already in the list is not added again. The comparison heeds case, so "a" is taken
  // beside "A"; an empty item is ignored.
  AddToCommaList(list, "A");
  AddToCommaList(list, "a");
  AddToCommaList(list, "");
  EXPECT_EQ(list, "A, B, a");
}

TEST(SutilsStrings, ObjectsAndArrays) {
  TObjectStringList lines;
  // The result is true when a line was added and false when the text was already there. A line in
  // another case counts as a new one.
  EXPECT_TRUE(AddOrSetObject(lines, "Type II", 5));
  EXPECT_FALSE(AddOrSetObject(lines, "Type II", 0));  // no object: the old one stays
  EXPECT_EQ(lines[0].Object, 5);
  EXPECT_FALSE(AddOrSetObject(lines, "Type II", 9));
  EXPECT_EQ(lines[0].Object, 9);
  EXPECT_TRUE(AddOrSetObject(lines, "type ii", 1));
  EXPECT_EQ(lines.size(), 2u);

  TDynamicStringArray array;
  AppendString(array, "a");
  AppendStrings(array, {"b", "c"});
  EXPECT_EQ(IndexOfString("c", array), 2);
  EXPECT_EQ(IndexOfString("C", array), -1);
}

TEST(SutilsStrings, GetNewestFile) {
  TNewestFile newest{"stale", 3};
  // Only dates above 0 count as files, so neither 0 nor -4 is chosen, and the old result is
  // cleared instead of being kept.
  GetNewestFile({{"a", 0}, {"b", -4}}, newest);
  EXPECT_EQ(newest.FileName, "");
  EXPECT_EQ(newest.FileDate, 0);
  GetNewestFile({{"a", 7}, {"b", 9}, {"c", 9}, {"d", 2}}, newest);
  EXPECT_EQ(newest.FileName, "b");  // the first of a tie
  EXPECT_EQ(newest.FileDate, 9);
}

// Untrusted text: every take operation consumes something, so draining a text always ends, and
// nothing reads past the end (the sanitizers watch).
TEST(SutilsFields, DrainingAnyTextEnds) {
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 random(7);
  // The characters include the separators, quotes, signs and letters that the helpers look for,
  // with commas and quotes more frequent, and one byte above 127.
  const std::string alphabet = "a1,, \"\"\t./()$-eYR\xB3";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 40);
  using TTake = std::string (*)(std::string&);
  // The lambdas fix the second argument, since a plain function pointer with one parameter cannot
  // carry it.
  const TTake takes[] = {
      TakeWord, TakeCommaField, TakeQuoted, [](std::string& t) { return TakeCsvField(t, true); },
      [](std::string& t) { return TakeCsvField(t, false); },
      [](std::string& t) { return TakeLastWord(t, true); }};
  for (int i = 0; i < 3000; ++i) {
    std::string sample;
    for (std::size_t n = length(random); n > 0; --n) sample += alphabet[pick(random)];
    for (TTake take : takes) {
      std::string text = sample;
      // The bound allows one call more than the sample has characters. A helper that takes nothing
      // from a text would run out of rounds, and the check below would then report what is left
      // instead of the test hanging.
      for (std::size_t round = 0; round <= sample.size() && !text.empty(); ++round) take(text);
      EXPECT_TRUE(Trim(text).empty()) << "'" << sample << "' left '" << text << "'";
    }
    std::string text = sample, parameter;
    for (std::size_t pos = 0, round = 0; pos < sample.size(); ++round) {
      // A position that does not move forward would make this loop endless, so the count of rounds
      // ends the test.
      ASSERT_LE(round, sample.size());
      pos = ScanParam(sample, pos, parameter);
    }
    // The results do not matter here, as these calls only have to return. StrToFraction may also
    // raise an Exception, which is an accepted answer to a text that is no fraction.
    StrToFloatDef(sample, 0);
    try {
      StrToFraction(sample);
    } catch (const Exception&) {
    }
    TakeYears(text);
    TakeParens(text);
  }
}

// A message quotes a file's text with every character that would hide, cut it or pass for a blank
// shown: control characters as marks, an invisible character or a blank other than the space as
// its code point; a mark a reader left for a character without an ANSI form stays as it stands.
TEST(SutilsMessages, TextForAMessageShowsWhatWouldHide) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Shown;
  };
  // Some literals are split because a hex escape takes in all hex digits after it: "\x1Bb" would
  // be read as one longer escape. The text with the NUL is given its length of 3, as it would
  // otherwise end after "a".
  const TCase cases[] = {
      {"plain", "STORM ANALYSIS:", "STORM ANALYSIS:"},
      {"a tab", "a\tb", "a<TAB>b"},
      {"a NUL", std::string("a\0b", 3), "a<NUL>b"},
      {"an escape", "a\x1B" "b", "a<1B>b"},
      {"a no-break space", "STORM\xA0" "ANALYSIS:", "STORM<U+00A0>ANALYSIS:"},
      {"a soft hyphen", "1\xADS", "1<U+00AD>S"},
      {"a thin space's mark", "1<U+2009>S", "1<U+2009>S"},
      {"a zero-width space's mark", "1S<U+200B>", "1S<U+200B>"},
      {"an accented letter", "Caf\xE9", "Caf\xE9"},
      {"a euro sign", "\x80" "5", "\x80" "5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A mark such as <U+2009> that is already in the text comes out unchanged and is not marked a
    // second time. The bytes for the accented letter and the euro sign are visible characters and
    // stay as they are, although they lie above 127 like the no-break space.
    EXPECT_EQ(MarkControlCharacters(c.Text), c.Shown);
  }
}
