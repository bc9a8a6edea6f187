// Splitting text files into lines: line-end styles, UTF-8 detection and the Windows-1252 edges.
#include "project/TextLines.h"

#include <filesystem>
#include <random>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/TestFiles.h"

TEST(TextLines, LineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    TStringList lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR LF without last end", "a\r\n\r\nb", {"a", "", "b"}},
      {"lone LF", "a\nb\n\nc", {"a", "b", "", "c"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"CR LF mixed with lone LF (a table pasted in)", "a\r\nDepth= 0\n0.5\n1\r\nb\r\n",
       {"a", "Depth= 0", "0.5", "1", "b"}},
      {"lone CR mixed with lone LF", "a\rb\nc\r\rd", {"a", "b", "c", "", "d"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"LF inside quotes ends a line too (the CSV reader joins it)",
       "\"Flow\ncfs\",x\r\n1,2\r\n", {"\"Flow", "cfs\",x", "1,2"}},
      {"empty", "", {}},
      {"only a line end", "\r\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines);
  }
}

TEST(TextLines, Encodings) {
  struct Case {
    const char* name;
    std::string bytes;
    TStringList lines;
  } cases[] = {
      {"BOM and UTF-8", "\xEF\xBB\xBFPond \xC2\xB3\r\n\xE2\x82\xAC 5", {"Pond \xB3", "\x80 5"}},
      {"UTF-8 without BOM", "caf\xC3\xA9\n", {"caf\xE9"}},
      {"no Windows-1252 form", "\xE2\x88\x9A x\n", {"? x"}},
      {"BOM alone marks UTF-8", "\xEF\xBB\xBF" "a", {"a"}},
      {"plain cp1252 byte kept", "Area m\xB3\r\n", {"Area m\xB3"}},
      {"cp1252 pair that is not UTF-8", "\xC3\x28 x", {"\xC3\x28 x"}},
      {"overlong form is not UTF-8", "\xC0\xAF", {"\xC0\xAF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines);
  }
}

TEST(TextLines, Cp1252AndUtf8RoundTrip) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) every += static_cast<char>(byte);
  const std::string utf8 = Cp1252ToUtf8(every);
  EXPECT_TRUE(LooksLikeUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), every);
  EXPECT_EQ(Cp1252ToUtf8("\x80\x99\xE9"), "\xE2\x82\xAC\xE2\x84\xA2\xC3\xA9");
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80!"), "?!");  // beyond the basic plane
  EXPECT_EQ(Utf8ToCp1252("a\xE2\x82"), "a??");        // cut-off sequence
  EXPECT_FALSE(LooksLikeUtf8("plain ascii"));
}

// Long runs of plain ASCII are passed over a word at a time: what lies after them, or across a
// word's end, still decides.
TEST(TextLines, Utf8IsRecognisedPastLongAsciiRuns) {
  const std::string run(21, 'a');
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ASCII alone", run + run, false},
      {"a sequence after a long run", run + "\xC3\xA9", true},
      {"a sequence across a word's end", std::string(7, 'a') + "\xE2\x82\xAC" + run, true},
      {"a bad pair after a long run", run + "\xC3\x28" + run, false},
      {"a good sequence, then a bad one", "\xC3\xA9" + run + "\xC0\xAF" + run, false},
      {"a sequence in the last bytes", run + "a\xC3\xA9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LooksLikeUtf8(c.bytes), c.utf8);
  }
}

TEST(TextLines, JoinLinesCRLF) {
  EXPECT_EQ(JoinLinesCRLF({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinLinesCRLF({}), "");
  const TStringList lines = {"[Pluvexis]", "Name=x\xB3", ""};
  EXPECT_EQ(SplitTextLines(JoinLinesCRLF(lines)), lines);
}

TEST(TextLines, ReadTextLines) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("pluvexis-textlines-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "a.txt").string();
  WriteTestFile(file, "x=1\r\ny=\xB3\r\n");
  EXPECT_EQ(ReadTextLines(file), (TStringList{"x=1", "y=\xB3"}));

  const std::string missing = (folder / "missing.txt").string();
  try {
    ReadTextLines(missing);
    FAIL() << "a missing file must raise";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message.find(missing), std::string::npos) << e.Message;
  }
  EXPECT_THROW(ReadTextLines(folder.string()), Exception);  // a folder is no text file
  std::filesystem::remove_all(folder);
}

// Lines split from any text hold no line end, and come back the same after joining with CR LF
// and splitting again. The alphabet cannot form UTF-8 (0xB3 never starts a sequence).
TEST(TextLines, SplitJoinProperty) {
  std::mt19937 random(11);
  const std::string alphabet = "a \"\r\n\xB3";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 30);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
    SCOPED_TRACE(text);
    const TStringList lines = SplitTextLines(text);
    for (const std::string& line : lines) ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(SplitTextLines(JoinLinesCRLF(lines)), lines);
  }
}

// Random bytes never crash the decoder, and each input byte gives at most one output byte.
TEST(TextLines, DecodingRandomBytes) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 5000; ++i) {
    std::string bytes;
    for (int n = i % 17; n > 0; --n) bytes += static_cast<char>(byte(random));
    EXPECT_LE(Utf8ToCp1252(bytes).size(), bytes.size());
    SplitTextLines(bytes);
  }
}
