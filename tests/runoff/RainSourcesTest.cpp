// Rainfall files from IDF data: the alternating block placement, the mass curve against the
// telescoping property of the method on a power-law IDF, file names and text, the input checks,
// overwrite questions, and files that read back through the rainfall reader unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "IDFTestHelpers.h"
#include "RunoffTestHelpers.h"
#include "platform/MessageDialog.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/IDF.h"
#include "runoff/RainSources.h"
#include "runoff/Storm.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double Minute = 60;
constexpr double Hour = 3600;
constexpr double Exponent = 0.4;  // depth = t^0.4 inches, t in minutes

// A field of a dialog, as the input errors name it.
struct TField : TFocusTarget {
  bool CanFocus() const override { return true; }
  void SetFocus() override {}
};

// Depth d(t) = t^0.4 inches (t in minutes) at 5 minutes and at 2 days: the log-log line between
// them is that power law at every duration, so every block depth is known in closed form. The
// second event's depth falls with duration.
TStringList PowerLawIdf() {
  return {"Comment= Power law",
          "Duration= 5 2880",
          "Event= 10-yr",
          "Depth= " + FloatToStrG(std::pow(5.0, Exponent)) + " " +
              FloatToStrG(std::pow(2880.0, Exponent)),
          "Event= 100-yr",
          "Depth= " + FloatToStrG(1.5 * std::pow(5.0, Exponent)) + " " +
              FloatToStrG(1.5 * std::pow(2880.0, Exponent))};
}

class RainSourcesTest : public ::testing::Test {
protected:
  RainSourcesTest() : Hook(Dialogs) {
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.Path = Temp.Path;
  }

  TMassCurveOptions Options(double hours, double stepMinutes, int smoothing = 0) const {
    TMassCurveOptions options;
    options.StormDuration = hours * Hour;
    options.PeakTime = hours * Hour / 2;
    options.TimeStep = stepMinutes * Minute;
    options.Smoothing = smoothing;
    return options;
  }

  TTempProjectFolder Temp{"rainsources"};
  TDataFolderAt Data{ProgramData};
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
  TIDFdata Idf{"X", PowerLawIdf(), Project};
};

// ---- Placement of the blocks ----

TEST(AlternatingBlocks, RanksFillAroundThePeakThenTheSideWithRoom) {
  std::vector<int> early{2, 3, 1};  // peak 2 h of 24 h at 1 h steps
  for (int k = 4; k <= 24; ++k) early.push_back(k);
  std::vector<int> late{23, 24, 22};  // peak 23 h
  for (int k = 4; k <= 24; ++k) late.push_back(25 - k);
  struct TCase {
    const char* Name;
    int N, Peak;
    std::vector<int> Expected;
  } cases[] = {
      {"peak near the start", 24, 2, early},
      {"peak near the end", 24, 23, late},
      {"peak in the middle of ten", 10, 5, {5, 6, 4, 7, 3, 8, 2, 9, 1, 10}},
      {"peak in the first block", 10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"peak in the last block", 10, 10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THAT(AlternatingBlockPositions(c.N, c.Peak), ElementsAreArray(c.Expected));
  }
  EXPECT_EQ(RaisedMessage([] { AlternatingBlockPositions(10, 12); }),
            "Internal error: Invalid index");
}

TEST(AlternatingBlocks, EveryPositionIsTakenOnce) {
  for (int peak : {1, 2, 60, 120, 121, 239, 240}) {
    SCOPED_TRACE(peak);
    std::vector<int> positions = AlternatingBlockPositions(240, peak);
    std::sort(positions.begin(), positions.end());
    std::vector<int> all(240);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(positions, all);
  }
}

// ---- The mass curve ----

// The method's defining property: the k largest blocks stand side by side around the peak and
// together hold the depth of a storm k Δt long, d(k Δt) / d(D) of the whole.
TEST_F(RainSourcesTest, TheBlocksAroundThePeakHoldTheDepthOfEachShorterStorm) {
  for (int smoothing : {0, 1}) {
    SCOPED_TRACE(smoothing);  // anchors on a power law change nothing
    const TMassCurveOptions options = Options(24, 6, smoothing);
    const int n = 240;
    const TDynamicRealArray mass = BuildMassCurve(Idf, "10-yr", options, n, Project);
    ASSERT_EQ(mass.size(), 241u);
    EXPECT_EQ(mass.front(), 0);
    EXPECT_DOUBLE_EQ(mass.back(), 1);
    EXPECT_TRUE(std::is_sorted(mass.begin(), mass.end()));
    const std::vector<int> positions = AlternatingBlockPositions(n, 120);
    int first = 120, last = 120;
    for (int k = 1; k <= n; ++k) {
      first = std::min(first, positions[static_cast<std::size_t>(k - 1)]);
      last = std::max(last, positions[static_cast<std::size_t>(k - 1)]);
      ASSERT_EQ(last - first + 1, k);  // side by side
      const double share = std::pow(k * 6.0 / 1440, Exponent);
      EXPECT_NEAR(mass[static_cast<std::size_t>(last)] - mass[static_cast<std::size_t>(first - 1)],
                  share, 1e-12)
          << k;
    }
  }
}

TEST_F(RainSourcesTest, ADepthThatFallsWithDurationStopsTheRun) {
  const TIDFdata falling("Falling", {"Duration= 5 60", "Event= E", "Inten= 60 1"}, Project);
  const TRaised raised =
      RaisedBy([&] { BuildMassCurve(falling, "E", Options(1, 6), 10, Project); });
  EXPECT_THAT(raised.Message, StartsWith("Invalid IDF data: Falling\r\rE depth decreases at "));
  EXPECT_EQ(raised.HelpContext, 9586);
}

// ---- Names and text ----

TEST_F(RainSourcesTest, FileNamesSortByDurationAndCarryTheChoices) {
  TIDFdata smoothed("X", PowerLawIdf(), Project);
  smoothed.Smoothed = true;
  struct TCase {
    const char* Name;
    const TIDFdata* Data;
    double Hours, PeakHours;
    int Smoothing;
    std::string Event;
    bool Separate;
    std::string Expected;
  } cases[] = {
      {"24 hours, middle peak, separate", &Idf, 24, 12, 1, "10-yr", true, "X 24-hr S1   10-yr"},
      {"combined: the base name alone", &Idf, 24, 12, 1, "10-yr", false, "X 24-hr S1"},
      {"under 10 hours: one more blank", &Idf, 6, 3, 1, "2-yr", true, "X  6-hr S1    2-yr"},
      {"a peak off the middle", &Idf, 24, 2, 0, "10-yr", false, "X 24-hr P2 S0"},
      {"half hours", &Idf, 1.5, 0.5, 1, "", false, "X  1.5-hr P0.5 S1"},
      {"already smoothed data", &smoothed, 24, 12, 0, "", false, "X 24-hr S0P"},
      {"a name of eight characters or more", &Idf, 24, 12, 1, "100-year", true,
       "X 24-hr S1100-year"},
      {"a name that would reach another folder", &Idf, 24, 12, 1, "../up", true,
       "X 24-hr S1   .. up"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMassCurveOptions options = Options(c.Hours, 6, c.Smoothing);
    options.PeakTime = c.PeakHours * Hour;
    EXPECT_EQ(RainfallFileName(RainfallBaseName(*c.Data, options), c.Event, c.Separate),
              c.Expected);
  }
}

TEST_F(RainSourcesTest, IntervalLabels) {
  struct TCase {
    const char* Name;
    double Duration, Step;
    std::string Text;
    bool Valid;
  } cases[] = {
      {"24 h at 6 minutes", 24 * Hour, 6 * Minute, "Number of Intervals = 240", true},
      {"1 h at 6 minutes: exactly ten", Hour, 6 * Minute, "Number of Intervals = 10", true},
      {"1 h at 7 minutes: not whole", Hour, 7 * Minute, "Number of Intervals = 8.57142857142857",
       false},
      {"1 h at 10 minutes: too few", Hour, 10 * Minute, "Number of Intervals = 6", false},
      {"steps typed in hours", 24 * Hour, 0.1 * Hour, "Number of Intervals = 240", true},
      {"no step", Hour, 0, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TIntervalLabel label = IntervalLabel(c.Duration, c.Step);
    EXPECT_EQ(label.Text, c.Text);
    EXPECT_EQ(label.Valid, c.Valid);
  }
  EXPECT_THAT(IdfRangeText(Idf, Project), StartsWith("\rIDF Duration Range =  "));
  EXPECT_THAT(IdfMaximumText(Idf, Project), StartsWith("Maximum= "));
}

// ---- A whole run ----

TEST_F(RainSourcesTest, InputErrorsNameTheirField) {
  TField file, peak, step;
  const TMassCurveFields fields{&file, nullptr, &peak, &step};
  struct TCase {
    const char* Name;
    double Hours, PeakMinutes, StepMinutes;
    std::string Message;
    TFocusTarget* Field;
  } cases[] = {
      {"no peak", 1, 0, 6, "Invalid Peak Time", &peak},
      {"peak at the end", 1, 60, 6, "Invalid Peak Time", &peak},
      {"steps that do not divide the storm", 1, 30, 7, "Number of intervals must be a whole number",
       &step},
      {"too few steps", 1, 30, 10, "At least 10 intervals required", &step},
      {"a peak in the first half step", 1, 2, 6, "Peak Time must be more than half a time step",
       &peak},
      {"a peak at exactly half a step", 1, 3, 6, "Peak Time must be more than half a time step",
       &peak},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMassCurveOptions options = Options(c.Hours, c.StepMinutes);
    options.PeakTime = c.PeakMinutes * Minute;
    const std::optional<EInputError> error = RaisedException<EInputError>(
        [&] { CreateMassCurves(Project, &Idf, {"10-yr"}, options, fields); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, c.Message);
    EXPECT_EQ(error->Control, c.Field);
  }
  const std::optional<EInputError> none = RaisedException<EInputError>(
      [&] { CreateMassCurves(Project, nullptr, {"10-yr"}, Options(1, 6), fields); });
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Message, "No rainfall file selected");
  EXPECT_EQ(none->Control, &file);
  EXPECT_TRUE(Dialogs.Requests.empty());
  EXPECT_TRUE(std::filesystem::is_empty(Temp.Path + "."));
}

TEST_F(RainSourcesTest, AStormLongerThanTheDataIsReportedAndNothingIsWritten) {
  const TMassCurveResult result = CreateMassCurves(Project, &Idf, {"10-yr"}, Options(49, 6));
  EXPECT_EQ(result.Files, 0);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "Maximum duration supported by this rainfall is " +
                Project.GetIOUnit("StormDurat").FormatValue(48 * Hour, true));
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtInformation);
}

TEST_F(RainSourcesTest, SeparateFilesReadBackWithTheirMassCurveAndDepth) {
  TMassCurveOptions options = Options(24, 6, 1);
  options.SeparateFiles = true;
  const TMassCurveResult result = CreateMassCurves(Project, &Idf, {"10-yr", "100-yr"}, options);
  EXPECT_EQ(result.Curves, 2);
  EXPECT_EQ(result.Files, 2);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(result.BaseName, "X 24-hr S1");
  EXPECT_EQ(result.Folder, Temp.Path);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "2 Mass Curves created from X\r\rStored in 2 file(s) X 24-hr "
            "S1\r\r" +
                Temp.Path);

  const TStringList lines = ReadTextLines(Temp.Path + "X 24-hr S1   10-yr.pxr");
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0],
            "// Pluvexis rainfall file generated from IDF data by Pluvexis " + FullVersionText());
  EXPECT_EQ(TStringList(lines.begin() + 1, lines.begin() + 11),
            (TStringList{"// Data smoothing has been applied as noted by \"S\" value below", "",
                         "Name= X 24-hr S1   10-yr", "Comment= Power law", "Duration= 24",
                         "Smoothing= False", "DepthUnits= inches", "",
                         "StormDepth= " + FloatToStrG(std::pow(1440.0, Exponent)), lines[10]}));
  for (std::size_t i = 10; i < lines.size(); ++i) {
    EXPECT_THAT(lines[i], StartsWith("Depth= "));
    EXPECT_LE(lines[i].size(), 72u + 1 + 17);  // closed once past 72, by one value at most
  }

  for (const char* event : {"10-yr", "100-yr"}) {
    SCOPED_TRACE(event);
    const TDynamicRealArray mass = BuildMassCurve(Idf, event, options, 240, Project);
    TStorm storm(RainfallFileName("X 24-hr S1", event, true), Project);
    EXPECT_EQ(storm.CurveCount(), 1);
    EXPECT_DOUBLE_EQ(storm.CurveDuration(), 24 * Hour);
    // The event's 24-hour depth, in feet.
    const double inches = (event[2] == '0' ? 1.5 : 1.0) * std::pow(1440.0, Exponent);
    EXPECT_NEAR(storm.CurveDepth() * 12, inches, inches * 1e-12);
    for (int k = 0; k <= 240; ++k)
      EXPECT_NEAR(storm.MassFractionAt(k * 6 * Minute), mass[static_cast<std::size_t>(k)], 1e-12)
          << k;
    EXPECT_NEAR(storm.CumulativeDepth(24 * Hour) * 12, inches, inches * 1e-12);
  }
}

TEST_F(RainSourcesTest, ACombinedFileHoldsOneCurvePerEvent) {
  const TMassCurveResult result =
      CreateMassCurves(Project, &Idf, {"100-yr", "10-yr"}, Options(6, 6));
  EXPECT_EQ(result.Files, 1);
  const TStringList lines = ReadTextLines(Temp.Path + "X  6-hr S0.pxr");
  EXPECT_EQ(lines[1], "// This multi-event file requires Pluvexis 10.0 or later!");
  EXPECT_EQ(lines[2], "// Data smoothing has NOT been applied (S0)");
  TStorm storm("X  6-hr S0", Project);
  ASSERT_EQ(storm.CurveCount(), 2);
  EXPECT_EQ(storm.CurveName(0), "100-yr");
  EXPECT_EQ(storm.CurveName(1), "10-yr");
  storm.SelectCurve("10-yr");
  EXPECT_NEAR(storm.Depth * 12, std::pow(360.0, Exponent), 1e-12);
  // The peak block is block 30 of 60, the six minutes up to 3 hours.
  EXPECT_NEAR(storm.MassFractionAt(3 * Hour) - storm.MassFractionAt(3 * Hour - 6 * Minute),
              std::pow(6.0 / 360, Exponent), 1e-12);
}

TEST_F(RainSourcesTest, ExistingFilesAreOverwrittenOnlyWhenTheUserAgrees) {
  TMassCurveOptions options = Options(6, 6);
  options.SeparateFiles = true;
  const TStringList events = {"10-yr", "100-yr"};
  CreateMassCurves(Project, &Idf, events, options);
  const std::string first = Temp.Path + "X  6-hr S0   10-yr.pxr";
  const std::string second = Temp.Path + "X  6-hr S0  100-yr.pxr";
  struct TCase {
    const char* Name;
    std::vector<int> Answers;
    int Asked, Written;
    bool Cancelled;
  } cases[] = {
      {"yes to both", {mrYes, mrYes}, 2, 2, false},
      {"yes to all at the first", {mrIgnore}, 1, 2, false},
      {"no, then yes", {mrNo, mrYes}, 2, 1, false},
      {"cancel at the first ends the run", {mrCancel}, 1, 0, true},
      {"cancel at the second keeps the first", {mrYes, mrCancel}, 2, 1, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Requests.clear();
    for (int answer : c.Answers) Dialogs.Answer(answer);
    const TMassCurveResult result = CreateMassCurves(Project, &Idf, events, options);
    EXPECT_EQ(result.Files, c.Written);
    EXPECT_EQ(result.Cancelled, c.Cancelled);
    // The questions, then the summary unless the run was cancelled.
    ASSERT_EQ(Dialogs.Requests.size(), static_cast<std::size_t>(c.Asked + (c.Cancelled ? 0 : 1)));
    EXPECT_EQ(Dialogs.Requests[0].Text, "File already exists: " + first + "\r\rOverwrite?");
    EXPECT_EQ(Dialogs.Requests[0].IgnoreCaption, "Yes To &All");
    EXPECT_EQ(Dialogs.Requests[0].Kind, mtConfirmation);
    if (c.Asked > 1) {
      EXPECT_EQ(Dialogs.Requests[1].Text, "File already exists: " + second + "\r\rOverwrite?");
    }
    EXPECT_EQ(Dialogs.PendingAnswers(), 0u);
  }

  // A combined file offers no "Yes To All".
  options.SeparateFiles = false;
  CreateMassCurves(Project, &Idf, events, options);
  Dialogs.Requests.clear();
  Dialogs.Answer(mrNo);
  EXPECT_EQ(CreateMassCurves(Project, &Idf, events, options).Files, 0);
  EXPECT_EQ(Dialogs.Requests[0].IgnoreCaption, "");
}

TEST_F(RainSourcesTest, FilesGoToTheRainfallFolderWhenAsked) {
  TTempProjectFolder data{"rainsources-data"};
  std::filesystem::create_directories(data.Path + "Rainfall");
  TDataFolderAt dataFolder{data.Path};
  TMassCurveOptions options = Options(24, 60);
  options.ToRainfallFolder = true;
  EXPECT_EQ(CreateMassCurves(Project, &Idf, {"10-yr"}, options).Folder, data.Path + "Rainfall/");
  EXPECT_TRUE(FileExists(data.Path + "Rainfall/X 24-hr S0.pxr"));
}

}  // namespace
