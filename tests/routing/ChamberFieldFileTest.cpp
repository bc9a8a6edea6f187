// A project file as a user has it: a field of prefab chambers embedded in stone, draining through
// exfiltration, a skimmer, a delayed valve, a flow match, rock fill and a channel into a reach. It
// opens, stores what the chamber definition gives by hand, calculates by each pond routing method
// and saves back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/ProjectFile.h"
#include "routing/ChamberPrefab.h"
#include "routing/ChamberPrefabTrans.h"
#include "routing/PondTestHelpers.h"

namespace {

const std::string FixtureFile = std::string(PLUVEXIS_FIXTURES) + "/routing/ChamberField.pxp";

class ChamberFieldFileTest : public PondFileTest {
protected:
  ChamberFieldFileTest() { ResetChamberRenameTable(); }
};

// Stone 40 x 80 x 4 ft with voids 0.4 holds 80 "Arch 30" chambers in 8 rows: each 6 sq ft inside
// over 7 ft and 17.5 sq ft outside over 7.5 ft, and two caps of 5 cu ft a row add
// 8 x (2 x 5 / 6) / 7.5 chambers. At the top the chambers hold their inside volume and the
// stone its voids outside them.
TEST_F(ChamberFieldFileTest, OpensStoresCalculatesAndSavesUnchanged) {
  const std::string original = ReadFileToString(FixtureFile);
  const double chambers = 80 + 8 * (2 * 5 / 6.0) / 7.5;
  const double expectedTop = (40 * 80 * 4 - chambers * 17.5 * 7.5) * 0.4 + chambers * 6 * 7;
  struct Method {
    TPondMethod Pond;
    TReachMethod Reach;
  };
  for (const Method method : {Method{TPondMethod::StorInd, TReachMethod::StorIndTrans},
                              Method{TPondMethod::DynStorInd, TReachMethod::DynStorInd},
                              Method{TPondMethod::SimRoute, TReachMethod::SimRoute}}) {
    SCOPED_TRACE(PondMethodToStr(method.Pond));
    TProject project;
    Open(project, FixtureFile, "ChamberField");
    EXPECT_EQ(ProjectFileBytes(project), original) << "as read";
    auto* pond = dynamic_cast<TPond*>(project.FindNode("1P"));
    ASSERT_NE(pond, nullptr);
    ASSERT_EQ(pond->DeviceCount(), 6);
    ASSERT_EQ(pond->StorageCount(), 2);
    auto* field = dynamic_cast<TChamberPrefab*>(pond->GetStorage(1));
    ASSERT_NE(field, nullptr);

    TPondStorage top;
    pond->StorageAt(true, top, 104);
    EXPECT_NEAR(top.Storage, expectedTop, 1e-9 * expectedTop);

    project.PondMethod = method.Pond;
    project.ReachMethod = method.Reach;
    ASSERT_TRUE(project.CalculateAll()) << LastError();
    EXPECT_GT(pond->GetOutflow(0).GetPeak().Value, 0) << "exfiltration";
    EXPECT_GT(pond->GetOutflow(1).GetPeak().Value, 0);
    if (method.Pond != TPondMethod::StorInd) {
      // On the time line the matched release passes at most 4P's outflow beside the skimmer's
      // 0.5 cfs; a static table can only use the opening's capacity.
      const double matched = project.FindNode("4P")->GetOutflow(1).GetPeak().Value;
      EXPECT_GT(pond->GetOutflow(1).GetPeak().Value, 0.5);
      EXPECT_LE(pond->GetOutflow(1).GetPeak().Value, 0.5 + matched + 1e-9);
    }
    EXPECT_GT(pond->GetOutflow(2).GetPeak().Value, 0) << "the overflow channel";
    EXPECT_GT(pond->PeakElevation(), 100.5);
    EXPECT_LT(pond->PeakElevation(), 104);
    // Stor-Ind says its matched release passed the opening's capacity; nothing else is said.
    if (method.Pond == TPondMethod::StorInd) {
      ASSERT_EQ(pond->MessageCount(), 1);
      EXPECT_EQ(pond->GetMessage(0).rfind("[60] Warning: Matched release not matched: Stor-Ind", 0), 0u)
          << pond->GetMessage(0);
    } else {
      EXPECT_EQ(pond->MessageCount(), 0);
    }
    project.PondMethod = TPondMethod::StorInd;
    project.ReachMethod = TReachMethod::StorIndTrans;
    // What the run said is kept with the pond; nothing else changes.
    std::string calculated = original;
    if (method.Pond == TPondMethod::StorInd)
      calculated.insert(calculated.find("Outflow=2R\r\n") + 12, "Message=" + pond->GetMessage(0) + "\r\n");
    EXPECT_EQ(ProjectFileBytes(project), calculated) << "after calculating";
  }
}

}  // namespace
