// Pond sections of the project file under damaged input: storage elements and outlet devices read,
// then asked for storage and discharge, return or raise Exception and never anything else.
#include <gtest/gtest.h>

#include <cmath>

#include "TextMutator.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "routing/PondTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr int CasesPerFixture = 200;

// The project's header (up to the first [NODE]) and the section of the node of that type.
void SplitAtNode(const std::string& text, const std::string& type, std::string& header,
                 std::string& node) {
  const std::size_t firstNode = text.find("[NODE]");
  const std::size_t typeAt = text.find("Type=" + type);
  ASSERT_NE(typeAt, std::string::npos) << type;
  const std::size_t start = text.rfind("[NODE]", typeAt);
  const std::size_t end = std::min(text.find("[NODE]", typeAt), text.size());
  header = text.substr(0, firstNode);
  node = text.substr(start, end - start);
}

// What the pond answers across its elements' span, each call as a reader of its data would.
void AskPond(TPond& pond) {
  ExpectReturnsOrRaisesException([&] {
    const TStorageRange range = pond.ComputeStorageRange(true);
    const TStorageRange devices = pond.DeviceRange(true);
    const double bottom = std::min(range.Bottom, devices.Bottom);
    const double top = std::max(range.Top, devices.Top);
    if (!std::isfinite(bottom) || !std::isfinite(top)) return;
    for (double share : {0.0, 0.25, 0.5, 1.0, 1.1}) {
      const double elevation = bottom + share * (top - bottom);
      TPondStorage storage;
      pond.StorageAt(false, storage, elevation);
      for (int outflow = 0; outflow < 4; ++outflow)
        pond.OutflowDischarge(outflow, -1, elevation, NoElevation, fmNormal);
    }
  });
}

class RoutingReaderRobustnessTest : public PondProjectTest {};

TEST_F(RoutingReaderRobustnessTest, PondSectionsSurviveDamage) {
  const std::string fixtures = std::string(PLUVEXIS_FIXTURES) + "/";
  uint32_t loopSeed = 601;
  for (const std::string& file : {std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp",
                                  fixtures + "project/RoundTrip.pxp",
                                  fixtures + "routing/EveryOutlet.pxp",
                                  fixtures + "routing/ChamberField.pxp"}) {
    std::string header, node;
    SplitAtNode(ReadFileToString(file), "Pond", header, node);
    for (int caseNumber = 0; caseNumber < CasesPerFixture; ++caseNumber) {
      const uint32_t seed = CaseSeed(loopSeed, caseNumber);
      SCOPED_TRACE(file + " seed " + std::to_string(seed) + " case " + std::to_string(caseNumber));
      TProject project;
      ExpectReturnsOrRaisesException([&] {
        LoadProjectFromStrings(project, SplitTextLines(header + TTextMutator(seed).Mutate(node)),
                               lmSkipDuplicates, lsAllSections);
      });
      for (TNode* each : project.Nodes)
        if (auto* pond = dynamic_cast<TPond*>(each)) AskPond(*pond);
    }
    ++loopSeed;
  }
}

}  // namespace
