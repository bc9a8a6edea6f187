// Labelled marks on the pond's stage charts: where each outflow's devices start to discharge and
// its fixed tailwater, and where each storage element starts along with the starting and flood
// elevations.
#include <QLabel>

#include <vector>

#include "project/Node.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/PondReport.h"
#include "routing/Chambers.h"
#include "routing/Devices.h"
#include "routing/Pond.h"

namespace {

// Puts labelled marks on the pond's discharge and storage charts. Both handlers first ask whether
// marks are wanted, then mark the fixed elevations, then pass the devices or storage elements to
// one template that merges those starting at the same elevation. The pond is asked with its own
// unscaled elevations, and the display factors are applied only to the values given to the chart.
constexpr uint8_t AtHeadwaterOnly = 2;

// Labels of the elements that start at the same elevation, joined, each element marked once:
// calls mark(label, elevation) per distinct elevation in list order.
template <class Element, class Accept, class Invert, class Mark>
void MarkElements(int count, Element element, Accept accept, Invert invert, Mark mark) {
  // Holds the elements already named in an earlier label. With A, B and C at 100, 102 and 100, the
  // first pass marks "A + C" at 100 and flags C, the second marks "B" at 102, and the third is
  // skipped.
  std::vector<bool> done(count, false);
  for (int i = 0; i < count; ++i) {
    if (done[i] || !accept(i)) continue;
    const double elevation = invert(i);
    std::string label = element(i)->GetDescription();
    // Elevations are compared exactly, so even a tiny difference gives two marks.
    for (int k = i + 1; k < count; ++k)
      if (!done[k] && accept(k) && invert(k) == elevation) {
        label += " + " + element(k)->GetDescription();
        done[k] = true;
      }
    mark(label, elevation);
  }
}

}  // namespace

bool TPondReportForm::MarksWanted(const TChartSeries& series) const {
  // isHidden asks for the label's own state, whether or not its window is showing.
  return series.Chart.Canvas() && StatusMessage->isHidden() && series.Active;
}

void TPondReportForm::DischAfterDrawValues(TChartSeries& series, int outflow) {
  if (!MarksWanted(series)) return;
  TPond& pond = Pond();
  const auto flowAt = [&](double elevation) {
    return pond.OutflowAtElev(outflow, 0, AtHeadwaterOnly, elevation) * FlowFactor;
  };
  // The tailwater is asked for twice with a different second argument; only when both answers
  // agree is it taken as fixed and marked.
  const double tailwater = pond.TailwaterElevation(outflow, 10, 0);
  if (tailwater == pond.TailwaterElevation(outflow, 20, 0))
    DrawValueMark(series, pond.UsesDownstreamStage(false) ? "Initial Tailwater" : "Fixed Tailwater",
                  flowAt(tailwater), tailwater * ElevFactor, true);
  // Called before the filter below reads OutflowReached from each device; keep this order.
  pond.BuildOutletSequences();
  MarkElements(
      pond.DeviceCount(), [&](int i) { return pond.GetDevice(i); },
      [&](int i) { return pond.GetDevice(i)->OutflowReached == outflow; },
      [&](int i) { return pond.GetDevice(i)->InletInvert(); },
      [&](const std::string& label, double invert) {
        DrawValueMark(series, label, flowAt(invert), invert * ElevFactor, false);
      });
}

void TPondReportForm::StorageVolumeAfterDrawValues(TChartSeries& series) {
  if (!MarksWanted(series)) return;
  TPond& pond = Pond();
  const auto storageAt = [&](double elevation) {
    TPondStorage at;
    pond.StorageAt(false, at, elevation);
    return at.Storage * NodeVolumeFactor;
  };
  // An elevation of 0 counts as not given and gets no mark.
  for (const auto& [label, elevation] : {std::pair<const char*, double>{"Starting Elevation", pond.StartElev},
                                         {"Flood Elevation", pond.FloodElev}})
    if (elevation != 0) DrawValueMark(series, label, storageAt(elevation), elevation * ElevFactor, true);
  // Every storage element is accepted here, while the discharge chart takes only the devices of
  // its own outflow.
  MarkElements(
      pond.StorageCount(), [&](int i) { return pond.GetStorage(i); }, [](int) { return true; },
      [&](int i) { return pond.GetStorage(i)->Invert(); },
      [&](const std::string& label, double invert) {
        DrawValueMark(series, label, storageAt(invert), invert * ElevFactor, false);
      });
}
