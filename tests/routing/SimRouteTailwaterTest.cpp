// Under Sim-Route a step's outflow is settled by the step after it, which takes it again in
// sub-steps where it would pass the inflow it settles towards. A run that ends while water still
// moves has no step after its last: the last ordinate must come out as a run one step longer
// gives it, whatever the pond's tailwater did, and each node's books must close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/MessageDialog.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"

namespace {

namespace fs = std::filesystem;

// A parking lot's pond drowned by the ditch it empties into, which a large watershed floods;
// the ditch passes through a short channel. The span ends while the ditch falls below the pond.
const fs::path DrownedPond =
    fs::path(PLUVEXIS_FIXTURES) / "routing" / "simroute" / "DrownedPond.pxp";

// The nodes that store: the pond, the ditch and the short channel.
const char* const Storing[] = {"1P", "1R", "2R"};

// "The outflow": the total, or the primary outflow when the total has no ordinates.
const THydro& OutflowOf(const TNode& node) {
  return node.OutflowTotal->Count() > 0 ? *node.OutflowTotal : node.GetOutflow(1);
}

double VolumeOf(const THydro& hydro) { return hydro.Count() > 0 ? hydro.GetVolume().Value : 0; }

class SimRouteTailwaterTest : public ::testing::Test {
protected:
  SimRouteTailwaterTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    ResetShellServices();
  }
  ~SimRouteTailwaterTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // The fixture opened as saved, at a step of step seconds, its span longer by extra seconds,
  // and calculated; false (with a failure added) when it would not open or calculate.
  bool Route(TProject& project, double step, double extra) {
    Dialogs.Requests.clear();
    if (!project.OpenProject(DrownedPond.string(), false)) {
      ADD_FAILURE() << "not opened: " << LastError();
      return false;
    }
    project.TimeInc = step;
    project.TimeSpanEnd += extra;
    if (project.CalculateAll()) return true;
    ADD_FAILURE() << "not calculated: " << LastError();
    return false;
  }

  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};

TEST_F(SimRouteTailwaterTest, TheLastOrdinateIsTheOneTheRunOneStepLongerGives) {
  for (const double step : {60.0, 300.0, 600.0}) {
    SCOPED_TRACE("every " + FloatToStrG(step) + " s");
    TProject ending, longer;
    if (!Route(ending, step, 0) || !Route(longer, step, step)) continue;
    for (const char* number : Storing) {
      SCOPED_TRACE(number);
      const TNode* node = ending.FindNode(number);
      const TNode* further = longer.FindNode(number);
      ASSERT_TRUE(node && further);
      const THydro& outflow = OutflowOf(*node);
      const THydro& outflowFurther = OutflowOf(*further);
      const int32_t last = outflow.Count() - 1;
      ASSERT_GT(last, 2);
      ASSERT_GT(outflowFurther.Count(), last + 1);
      // The longer run takes each ordinate up to the last again only as every step does: they
      // agree to rounding, the last one too.
      const double tolerance = 1e-9 * outflow.GetPeak().Value;
      int32_t k = 0;
      while (k <= last && std::abs(outflow.GetValue(k) - outflowFurther.GetValue(k)) <= tolerance)
        ++k;
      if (k <= last)
        ADD_FAILURE() << "ordinate " << k << " of " << last << " lets out "
                      << outflow.GetValue(k) << " where the longer run lets out "
                      << outflowFurther.GetValue(k) << " (the ordinate before: "
                      << (k > 0 ? outflow.GetValue(k - 1) : 0) << ")";
      EXPECT_NEAR(node->Inflow->GetValue(last), further->Inflow->GetValue(last),
                  1e-9 * node->Inflow->GetPeak().Value);
    }
    // The pond is still letting out as the run ends: its last step is one to settle.
    const THydro& pond = OutflowOf(*ending.FindNode("1P"));
    EXPECT_GT(pond.GetValue(pond.Count() - 1), 0);
  }
}

TEST_F(SimRouteTailwaterTest, EachNodesBooksCloseWhenTheRunEndsMidFlow) {
  for (const double step : {60.0, 300.0, 600.0}) {
    SCOPED_TRACE("every " + FloatToStrG(step) + " s");
    TProject project;
    if (!Route(project, step, 0)) continue;
    for (const char* number : Storing) {
      SCOPED_TRACE(number);
      const TNode* node = project.FindNode(number);
      ASSERT_TRUE(node);
      const THydro& outflow = OutflowOf(*node);
      const int32_t last = outflow.Count() - 1;
      // Water still moves: what comes in and what leaves differ at the last ordinate.
      EXPECT_GT(std::abs(node->Inflow->GetValue(last) - outflow.GetValue(last)),
                1e-3 * outflow.GetPeak().Value);
      const double in = VolumeOf(*node->Inflow);
      const double start = node->Storage->GetValue(0);
      EXPECT_NEAR(in - VolumeOf(outflow), node->EndStorage() - start, 1e-9 * in);
      EXPECT_GE(node->EndStorage(), 0);
    }
  }
}

}  // namespace
