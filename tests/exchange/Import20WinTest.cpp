// WinTR-20 files written here by column: their storms become rain events and their
// distributions a rainfall file beside the new project.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "exchange/TR20Import.h"
#include "project/Project.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// A storm row: name, start hour, depth (in), distribution, AMC and 2-year depth (in).
std::string StormRow(const std::string& name, const std::string& start, const std::string& depth,
                     const std::string& distribution, const std::string& p2) {
  return Columns({{11, name}, {31, start}, {41, depth}, {51, distribution}, {61, "2"}, {71, p2}});
}

const std::string Header = "WinTR-20: Version 1.11";

class Import20WinTest : public ImportTest {
protected:
  TTR20ImportResult Import(const std::string& text) {
    return ImportTR20ToFile(Write("Wtr.inp", text), Folder.Path + "Wtr.pxp", nullptr);
  }
};

TEST_F(Import20WinTest, StormsAndACustomDistributionBecomeEventsAndARainfallFile) {
  const TTR20ImportResult result = Import(DeckText({
      "", Header, "Two storms", "A custom curve",
      "STORM ANALYSIS:",
      StormRow("2-Year", "6.0", "3.5", "Type II", "3.2"),
      StormRow("100-Year", "10.0", "7.0", "MyCurve", "5.0"),
      "",
      "RAINFALL DISTRIBUTION:",
      Columns({{11, "MyCurve"}, {31, "6.0"}}),
      Columns({{21, "0.0"}, {31, "0.2"}, {41, "0.6"}, {51, "1.0"}}),
      "",
      "SUB-AREA:",
      "storm analysis:"}));
  EXPECT_EQ(result.FailureMessage, "");
  EXPECT_EQ(result.Skipped, 2);

  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
  EXPECT_EQ(project.TimeSpanStart, 6 * 3600) << "from the first row only";
  EXPECT_EQ(project.TimeSpanEnd, 6 * 3600 + 400 * 360);
  EXPECT_NEAR(project.P2, 3.2 / 12, 1e-14);
  ASSERT_EQ(project.RainEvents.Count(), 2);
  const TRainEvent& first = *project.RainEvents.GetEvent(0);
  EXPECT_EQ(first.Name, "2-Year");
  EXPECT_EQ(first.StormType, "Type II 24-hr");
  EXPECT_EQ(first.StormCurve, "");
  EXPECT_NEAR(first.StormDepth, 3.5 / 12, 1e-14) << "as written, to 15 digits";
  const TRainEvent& second = *project.RainEvents.GetEvent(1);
  EXPECT_EQ(second.StormType, "Wtr");
  EXPECT_EQ(second.StormCurve, "MyCurve");
  EXPECT_THAT(project.Notes, Contains("Imported from " + Header));
  EXPECT_THAT(project.Notes, Contains("Skipped SUB-AREA:"));
  EXPECT_THAT(project.Notes, Contains("Skipped storm analysis:")) << "headers compare with case";

  EXPECT_EQ(SplitTextLines(ReadTestFile(Folder.Path + "Wtr.pxr")),
            (TStringList{"Name=Wtr", "Comment=Imported from WinTR-20 file Wtr", "Smoothing=False", "",
                         "Curve=MyCurve", "Duration=18", "Depth= 0 0.2 0.6 1"}));
  // The custom curve's cumulative rain at its own points: 0, 0.2, 0.6 and 1 of 7 in, 6 h apart.
  ASSERT_TRUE(project.SelectEvent("100-Year"));
  const double depth = 7.0 / 12;
  const double fractions[] = {0, 0.2, 0.6, 1.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(project.CumulativeRainfall(i * 6 * 3600.0), fractions[i] * depth, 1e-12) << i;
}

// A distribution that ends with the file, before its closing 0 or an empty name, stops there.
TEST_F(Import20WinTest, ADistributionEndingWithTheFileStopsThere) {
  const TTR20ImportResult result = Import(DeckText({
      Header, "title", "title", "RAINFALL DISTRIBUTION:", Columns({{11, "Open"}, {31, "1.0"}}),
      Columns({{21, "0.0"}, {31, "0.5"}, {41, "1.0"}})}));
  EXPECT_EQ(result.FailureMessage, "");
  const TStringList lines = SplitTextLines(ReadTestFile(Folder.Path + "Wtr.pxr"));
  EXPECT_THAT(lines, Contains("Depth= 0 0.5 1"));
  EXPECT_THAT(lines, Contains("Duration=2"));
}

TEST_F(Import20WinTest, FilesThatAreNotWinTR20AreRefused) {
  EXPECT_THAT(Import(DeckText({Header, "one more"})).FailureMessage, HasSubstr("File is empty: "));
  EXPECT_THAT(Import(DeckText({"WinTR20", "a", "b"})).FailureMessage,
              HasSubstr("Missing WinTR-20 header in "));
}

}  // namespace
