// Shared set-up of the subcatchment and land-use tests: a project reading its units and the AMC
// table from the program data folder, with subcatchments added in one call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunoffTestHelpers.h"
#include "project/Project.h"
#include "runoff/GroundUtils.h"
#include "runoff/Subcat.h"

inline constexpr double SquareFeetPerAcre = 43560;

class SubcatProjectTest : public ::testing::Test {
protected:
  SubcatProjectTest() : Data(ProgramData) {
    ForgetProgramAmcTable();
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
  }
  ~SubcatProjectTest() override { ForgetProgramAmcTable(); }

  // A subcatchment holding the sub-areas (areas in acres).
  TSubcat& AddSubcat(const std::string& number, const std::vector<TSubArea>& subAreasInAcres) {
    auto& subcat = static_cast<TSubcat&>(*Project.CreateNode(ntSubcat, number));
    for (const TSubArea& s : subAreasInAcres)
      subcat.AddSubArea(s.Desc, s.CNindex, s.AreaID, s.LandUse, s.Area * SquareFeetPerAcre, s.CN,
                        s.C);
    subcat.Changed(false, true, true);
    return subcat;
  }

  // Makes the current rain event's AMC the given one.
  void SetEventAMC(int amc) {
    TRainEvent& event = Project.CurrentEvent();
    event.Clear();
    event.Name = "Test";
    event.AMC = amc;
    Project.Changed(false, true, true);
  }

  TDataFolderAt Data;
  TProject Project;
};
