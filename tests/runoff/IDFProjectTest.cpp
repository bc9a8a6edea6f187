// The Rational method with an IDF file, the way a user meets it: a project file naming the IDF
// file and event is opened, its events are the IDF file's, and calculating takes the intensity
// (and frequency factor) of the event for the storm duration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "IDFTestHelpers.h"
#include "RunoffTestHelpers.h"
#include "platform/MessageDialog.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "runoff/IDF.h"
#include "runoff/Subcat.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double InchPerHour = 1.0 / 12 / 3600;  // ft/s
constexpr double CfsPerAcreInchPerHour = 43560.0 / 12 / 3600;

// A 10-acre lot of C 0.5 with a 10-minute Tc, under a Rational storm of an IDF event.
std::string RationalProject(const std::string& idfFile, const std::string& event,
                            double durationSeconds, bool frequencyLookup) {
  std::string text =
      "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nInputUnits=English\r\n"
      "ReportUnits=English\r\nTimeSpan=0 7200\r\nTimeInc=60\r\nRunoffMethod=Rational\r\n"
      "RatDurat=" +
      FloatToStrG(durationSeconds) + "\r\n";
  if (frequencyLookup) text += "RatFreqLookup=True\r\n";
  text += "IDFfile=" + idfFile + "\r\nIDFevent=" + event + "\r\n\r\n";
  text +=
      "[NODE]\r\nNumber=1S\r\nType=Subcat\r\nName=Lot\r\nXYPos=0 0\r\n[AREA]\r\n"
      "Area=435600\r\nC=0.5\r\nDesc=Lot\r\n[TC]\r\nMethod=Direct\r\nTc=600\r\n";
  return text;
}

class IDFProjectTest : public ::testing::Test {
protected:
  IDFProjectTest() : Hook(Dialogs) {
    // An IDF file of the project's own, with a frequency factor for its 100-year event.
    WriteFileAtomic(Folder + "Town.pxi",
                    "Comment= Town\r\nDuration= 5 60\r\nEvent= 10-yr\r\nInten= 6 2\r\n"
                    "Event= 100-yr\r\nCf= 1.25\r\nInten= 9 3\r\n");
  }
  // Writes the project text and opens it as the user would.
  void Open(const std::string& text) {
    WriteFileAtomic(Folder + "Rational.pxp", text);
    ASSERT_TRUE(Project.OpenProject(Folder + "Rational.pxp", false))
        << (Dialogs.Requests.empty() ? std::string() : Dialogs.Requests.back().Text);
  }

  TSubcat& Lot() { return static_cast<TSubcat&>(*Project.FindNode("1S")); }
  double PeakCfs() {
    const THydro& runoff = Lot().GetOutflow(1);
    double peak = 0;
    for (int i = 0; i < runoff.Count(); ++i) peak = std::max(peak, runoff.GetValue(i));
    return peak;
  }

  TTempProjectFolder Temp{"idfproject"};
  const std::string& Folder = Temp.Path;
  TDataFolderAt Data{ProgramData};
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
};

TEST_F(IDFProjectTest, ARationalProjectWithAnIdfFileOpensAndCalculates) {
  struct TCase {
    const char* Name;
    std::string IdfFile, Event;
    double DurationMinutes;
    bool Lookup;
    double InchesPerHour, Cf;
    double AdjustedC;  // C 0.5 times Cf, rounded to the C resolution of 0.01
  } cases[] = {
      // NOAA Atlas 14, Ann Arbor: 10-year 30-minute depth 1.34 in, 60-minute 1.70 in.
      {"library file, 30 minutes", "Ann Arbor MI", "10-yr", 30, true, 2 * 1.34, 1, 0.5},
      {"library file, one hour", "Ann Arbor MI", "10-yr", 60, false, 1.70, 1, 0.5},
      {"project file with its frequency factor", "Town", "100-YR", 60, true, 3, 1.25, 0.63},
      {"frequency factor left alone without lookup", "Town", "100-yr", 60, false, 3, 1, 0.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(RationalProject(c.IdfFile, c.Event, c.DurationMinutes * 60, c.Lookup));
    ASSERT_TRUE(Project.CalculateAll()) << Dialogs.Requests.back().Text;
    EXPECT_NEAR(Project.RatInten / InchPerHour, c.InchesPerHour, 1e-9);
    EXPECT_EQ(Project.RatFreq, c.Cf);
    // The storm outlasts the Tc: the peak is C i A, with C raised by the frequency factor.
    EXPECT_NEAR(PeakCfs(), c.AdjustedC * c.InchesPerHour * 10 * CfsPerAcreInchPerHour, 1e-9);
    Project.CloseProject(true);
  }
}

TEST_F(IDFProjectTest, TheEventsOfARationalProjectAreTheIdfFilesEvents) {
  Open(RationalProject("Ann Arbor MI", "10-yr", 1800, false));
  EXPECT_EQ(Project.EventCount(), 10);
  EXPECT_EQ(Project.RainEventCount(), 0);
  EXPECT_EQ(Project.EventName(0), "1-yr");
  EXPECT_EQ(Project.EventName(9), "1000-yr");
  EXPECT_EQ(Project.EventName(10), "");
  EXPECT_EQ(Project.EventIndex("100-YR"), 6);
  EXPECT_EQ(Project.CurrentEventName(), "10-yr");
  EXPECT_NEAR(Project.IdfMaxDuration(), 48 * 3600, 1e-6);

  EXPECT_TRUE(Project.SelectEvent("100-yr"));
  EXPECT_EQ(Project.IDFevent, "100-yr");
  ASSERT_TRUE(Project.CalculateAll());
  EXPECT_NEAR(Project.RatInten / InchPerHour, 2 * 2.05, 1e-9);  // 100-year 30-minute 2.05 in
  EXPECT_EQ(Project.RainfallNote(false),
            "Ann Arbor MI 100-yr  Duration=" + Project.GetUnit("RatDurat").FormatValue(1800, true) +
                ",  Inten=" + Project.GetUnit("RatInten").FormatValue(Project.RatInten, true));

  EXPECT_FALSE(Project.SelectEvent("7-yr"));  // no such IDF event
  EXPECT_EQ(Project.IDFevent, "");
}

TEST_F(IDFProjectTest, AnIdfFileThatCannotBeReadStopsTheRunWithItsReason) {
  Open(RationalProject("Missing", "10-yr", 1800, false));
  EXPECT_EQ(Project.EventCount(), 0);
  EXPECT_EQ(Project.IdfMaxDuration(), 0);
  EXPECT_FALSE(Project.LoadIdfData(false));
  EXPECT_THAT(RaisedBy([&] { Project.LoadIdfData(true); }).Message,
              StartsWith("Unable to open IDF file: Missing\r"));
  const std::size_t shown = Dialogs.Requests.size();
  EXPECT_FALSE(Project.CalculateAll());
  ASSERT_EQ(Dialogs.Requests.size(), shown + 1);
  EXPECT_THAT(Dialogs.Requests.back().Text, HasSubstr("Unable to open IDF file: Missing"));
  EXPECT_FALSE(Lot().Calculated);
}

TEST_F(IDFProjectTest, TheIdfDataAreReadOnceAndDroppedByAChange) {
  Open(RationalProject("Town", "10-yr", 600, false));
  ASSERT_TRUE(Project.LoadIdfData(true));
  const TIDFdata* first = Project.IdfData();
  EXPECT_TRUE(Project.LoadIdfData(true));
  EXPECT_EQ(Project.IdfData(), first);
  // A changed IDF file takes effect after the project changes.
  WriteFileAtomic(Folder + "Town.pxi",
                  "Comment= Town\r\nDuration= 5 60\r\nEvent= 10-yr\r\n"
                  "Inten= 12 4\r\n");
  Project.Changed(false, true, true);
  EXPECT_EQ(Project.IdfData(), nullptr);
  ASSERT_TRUE(Project.CalculateAll());
  EXPECT_NEAR(Project.RatInten / InchPerHour,
              12 * std::exp(std::log(4.0 / 12) * std::log(2.0) / std::log(12.0)), 1e-9);
}

}  // namespace
