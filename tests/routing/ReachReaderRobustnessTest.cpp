// Reach sections of a project file under damaged input: every geometry read, asked for its table
// and look-ups, and routed, returns or raises Exception and never anything else.
#include <gtest/gtest.h>

#include "TextMutator.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "routing/ReachTestHelpers.h"

namespace {

constexpr int Cases = 200;

// What the reach answers across its depth, as the reports and the routing would ask.
void AskReach(TReach& reach) {
  ExpectReturnsOrRaisesException([&] {
    TProfileExtents extents;
    reach.GetProfileExtents(extents);
    const double full = reach.FullDepth();
    reach.BuildStageTable();
    int32_t row = 0;
    for (double share : {0.0, 0.3, 1.0, 1.5}) {
      reach.ComputeAtDepth(share * full);
      reach.PropertiesAtDepthFrom(row, share * full);
      reach.MValueAtDepth(share * full);
    }
    reach.DepthAtFlow(reach.CapacityRow.Flow / 2);
    reach.GetListingDescription();
  });
}

class ReachReaderRobustnessTest : public ReachProjectTest {};

TEST_F(ReachReaderRobustnessTest, ReachSectionsSurviveDamage) {
  const std::string text =
      ReadFileToString(std::string(PLUVEXIS_FIXTURES) + "/routing/EveryReach.pxp");
  const std::size_t firstNode = text.find("[NODE]");
  const std::string header = text.substr(0, firstNode);
  ForEachMutatedText(text.substr(firstNode), "EveryReach.pxp", 1401, Cases, [&](const std::string& nodes) {
    TProject project;
    bool accepted = false;
    ExpectReturnsOrRaisesException(
        [&] {
          LoadProjectFromStrings(project, SplitTextLines(header + nodes), lmSkipDuplicates,
                                 lsAllSections);
        },
        &accepted);
    for (TNode* node : project.Nodes)
      if (auto* reach = dynamic_cast<TReach*>(node)) AskReach(*reach);
    if (!accepted) return;
    // A short span keeps the runs quick; a run that fails is shown, not raised.
    project.TimeSpanEnd = 3600;
    for (const TMethodCase& method : {AllMethods[1], AllMethods[3], AllMethods[5]}) {
      project.ReachMethod = method.Reach;
      project.PondMethod = method.Pond;
      project.Changed(false, false, true);
      project.CalculateAll();
    }
  });
}

}  // namespace
