// The declared ranges of the stored quantities: their edges, the input units that enter them, and
// every project file shipped or kept as a fixture still opening under them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "DataFolderScope.h"
#include "platform/Exception.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/TextLines.h"
#include "project/Uunits.h"
#include "project/ValueRanges.h"

namespace {

TEST(ValueRanges, EdgesOfEachRange) {
  struct TCase {
    TQuantity Quantity;
    double Value;
    bool InRange;
  };
  const TCase cases[] = {
      {TQuantity::CurveNumber, 0, true},
      {TQuantity::CurveNumber, 100, true},
      {TQuantity::CurveNumber, 150, false},
      {TQuantity::CurveNumber, -1, false},
      {TQuantity::Amc, 1, true},
      {TQuantity::Amc, 3, true},
      {TQuantity::Amc, 0, false},
      {TQuantity::Amc, 4, false},
      {TQuantity::Amc, 5, false},
      {TQuantity::Amc, 2.5, false},
      {TQuantity::RunoffCoefficient, 1, true},
      {TQuantity::RunoffCoefficient, 1.01, false},
      {TQuantity::ManningN, 0, true},
      {TQuantity::ManningN, 0.013, true},
      {TQuantity::ManningN, 1e-309, false},
      {TQuantity::ManningN, 0.0009, false},
      {TQuantity::ManningN, 1.5, false},
      {TQuantity::Length, -1e-9, false},
      {TQuantity::Length, 0, true},
      {TQuantity::TimeStep, 0, false},
      {TQuantity::TimeStep, 1e-3, true},
      {TQuantity::Factor, 0, false},
      {TQuantity::BackToBack, 99, true},
      {TQuantity::BackToBack, 100, false},
      {TQuantity::Elevation, -50, true},
      {TQuantity::Elevation, 1e300, false},
      {TQuantity::Flow, std::nan(""), false},
      {TQuantity::Flow, -0.5, false},
      {TQuantity::BaseFlow, -0.5, true},  // an inflow loss
      {TQuantity::Area, HUGE_VAL, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(RangeOf(c.Quantity).Name) + " " + std::to_string(c.Value));
    EXPECT_EQ(IsInRange(c.Quantity, c.Value), c.InRange);
    EXPECT_EQ(RangeFault(c.Quantity, c.Value, "x").empty(), c.InRange);
  }
  EXPECT_EQ(RangeText(TQuantity::Amc), "1 to 3, whole numbers");
  EXPECT_EQ(RangeText(TQuantity::ManningN), "0, or 0.001 to 1");
  EXPECT_EQ(RangeText(TQuantity::TimeStep), "above 0");
  EXPECT_EQ(RangeText(TQuantity::Length), "0 or above");
  EXPECT_EQ(RangeFault(TQuantity::CurveNumber, 150, "150"), "Curve number 150 out of range (0 to 100)");
}

// What is typed into a field of a unit that enters a quantity is checked against the same range,
// whatever the units set allows.
TEST(ValueRanges, InputFieldsCheckTheSameRange) {
  TUnit n("n", TUnitsUse::All, "Manning's roughness", nullptr, TUnitsSystem::English, TUnitType::None, "", 1,
          ".", ".", 0, "0.99999");
  EXPECT_DOUBLE_EQ(n.ParseInput("0.013"), 0.013);
  EXPECT_EQ(n.ParseInput("0"), 0) << "none given";
  try {
    n.ParseInput("0.0005");
    ADD_FAILURE() << "a roughness no surface has was taken";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "must be 0, or 0.001 to 1");
  }
  TUnit amc("AMC", TUnitsUse::All, "AMC", nullptr, TUnitsSystem::English, TUnitType::None, "", 1, ".", ".", 0,
            "9");
  EXPECT_EQ(amc.ParseInput("3"), 3);
  EXPECT_FALSE(amc.IsValidInput("0"));
  EXPECT_FALSE(amc.IsValidInput("4"));
  TQuantity quantity;
  EXPECT_TRUE(QuantityOfInputUnit("cn", quantity));
  EXPECT_EQ(quantity, TQuantity::CurveNumber);
  EXPECT_FALSE(QuantityOfInputUnit("Elev", quantity));
}

// A stored value is one number: a second one after it (a hand edit, another program's writer) is
// refused, never dropped unseen.
TEST(ValueRanges, ProjectValueIsOneNumber) {
  const std::string subcat =
      "[Pluvexis]\nFileUnits=English\n\n[NODE]\nNumber=1S\nType=Subcat\n[AREA]\nArea=2.5\nCN=70\n[TC]\n";
  struct TCase {
    std::string Segment;
    std::string Refusal;  // empty: read
  };
  const TCase cases[] = {
      {"Method=Direct\nTc=1800\n", ""},
      {"Method=Direct\nTc=1800 20\n", "'1800 20' is not a valid floating point value"},
      {"Method=Sheet\nn=0.011 5\nLength=100\n", "'0.011 5' is not a valid floating point value"},
      {"Method=Trap\nSideZ=3 2\n", ""},
      {"Method=Trap\nSideZ=2 3 4\n", "'2 3 4' is not a valid floating point value"},
      {"Method=Trap\nSideZ=-2\n", "SideZ=-2\rmust be 0 or above"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Segment);
    TProject project;
    std::string error;
    try {
      LoadProjectFromStrings(project, SplitTextLines(subcat + c.Segment), lmSkipDuplicates, lsAllSections);
    } catch (const Exception& e) {
      error = e.Message;
    }
    if (c.Refusal.empty())
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.Refusal), std::string::npos) << error;
  }
}

// Every project the program ships and every project fixture opens under the ranges: no value a
// stored file holds within the earlier bounds, and that a calculation can use, is refused.
TEST(ValueRanges, ShippedAndFixtureProjectsStillOpen) {
  // Fixtures made to be refused.
  const std::set<std::string> refused = {"BadValueLine.pxp", "BadAddition.pxp"};
  const TDataFolderAt data(ShippedDataFolder() + "/");
  int opened = 0;
  for (const std::string& root : {std::string(PLUVEXIS_FIXTURES), std::string(PLUVEXIS_DATA),
                                 std::string(PLUVEXIS_DATA) + "/../examples"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".pxp") continue;
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(entry.path().string());
      TProject project;
      std::string error;
      try {
        LoadProjectFromFile(project, entry.path().string(), lmSkipDuplicates, lsAllSections);
      } catch (const Exception& e) {
        error = e.Message;
      }
      if (refused.count(name)) continue;
      EXPECT_EQ(error, "");
      ++opened;
    }
  }
  EXPECT_GE(opened, 45);
}

}  // namespace
