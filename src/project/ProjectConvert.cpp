// Turning pipe reaches into ponds: the pond keeps the reach's place in the network and drains
// through one culvert barrel of the reach's conduit, so the pipe can then be designed with the
// pond's headwater and tailwater instead of as a reach.
#include <memory>
#include <string>
#include <vector>

#include "project/Project.h"
#include "routing/DevCulvert.h"
#include "routing/Pond.h"
#include "routing/Reach.h"

namespace {

constexpr double CulvertKe = 0.5;
const char* const CulvertEntrance = "Square-edged headwall";

TReach* AsPipeReach(TNode* node) {
  auto* reach = dynamic_cast<TReach*>(node);
  return reach && reach->IsPipe() ? reach : nullptr;
}

// What the pond takes over from the reach, read before the reach is freed.
struct TReachTraits {
  std::string Number;
  std::string Name;  // empty when the reach has only its default name
  double X = 0;
  double Y = 0;
  TStringList Notes;
  bool Locked = false;
  int32_t ElevIntervals = 100;
  int32_t SubIntervals = 1;
  double BaseFlow = 0;
  std::string Target;  // primary outflow
  TReachPipe Pipe;
};

TReachTraits TraitsOf(const TReach& reach) {
  return {reach.Number,         reach.HasOwnName() ? reach.Name : std::string(),
          reach.X,              reach.Y,
          reach.Notes,          reach.Locked,
          reach.ElevIntervals,  reach.SubIntervals,
          reach.BaseFlow,       reach.GetOutflowTarget(1),
          reach.PipeGeometry()};
}

void AddCulvert(TPond& pond, const TReachPipe& pipe) {
  auto& culvert =
      static_cast<TDevCulvert&>(pond.AppendDevice(static_cast<int>(TDeviceType::Culvert)));
  TPipe& barrel = culvert.Barrel;
  barrel.SetShape(pipe.Shape);
  barrel.SetLength(pipe.Length);
  barrel.SetInvert(pipe.InletInvert);
  barrel.SetOutletInvert(pipe.OutletInvert);
  barrel.SetMannings(pipe.Mannings);
  barrel.SetKe(CulvertKe);
  barrel.SetEntrance(CulvertEntrance);
  culvert.DischMult = pipe.DischMult;
}

// Frees the reach and puts a pond of its number in its place. The reach goes first and the pond
// is numbered straight away: a pond first given the next free number and renumbered afterwards
// would take over every outflow that names that number while no node holds it (an outflow to a
// node not yet drawn), and lose the reach's own outflow when it names that number too.
TPond& ReplaceByPond(TProject& project, TReach* reach) {
  const TReachTraits traits = TraitsOf(*reach);
  delete reach;  // the destructor takes it out of the project
  auto& pond = static_cast<TPond&>(*project.CreateNode(ntPond, traits.Number));
  pond.SetPosition(traits.X, traits.Y);
  if (!traits.Name.empty()) pond.SetName(traits.Name);
  TStringList notes = pond.Notes;
  notes.insert(notes.end(), traits.Notes.begin(), traits.Notes.end());
  pond.SetNotes(notes);
  pond.SetLocked(traits.Locked);
  pond.SetElevIntervals(traits.ElevIntervals);
  pond.SetSubIntervals(traits.SubIntervals);
  pond.SetBaseFlow(traits.BaseFlow);
  pond.SetOutflow(1, traits.Target);
  if (traits.Pipe.FloodDepth > 0)
    pond.SetFloodElev(traits.Pipe.InletInvert + traits.Pipe.FloodDepth);
  AddCulvert(pond, traits.Pipe);
  pond.Changed(true, true, true);  // the device list changed without signalling
  return pond;
}

}  // namespace

bool TProject::ConvertReachToPond(TNode*& node, bool convert) {
  if (!node || node->Project != this || Nodes.IndexOf(node) < 0) return false;
  TReach* reach = AsPipeReach(node);
  if (!reach) return false;
  if (convert) node = &ReplaceByPond(*this, reach);
  return true;
}

int TProject::ConvertReachesToPonds(bool convert) {
  // Collected first: each conversion takes a node out of the list and adds one at its end.
  std::vector<TReach*> reaches;
  for (int i = Nodes.Count() - 1; i >= 0; --i)
    if (TReach* reach = AsPipeReach(Nodes[i]); reach && reach->Selected) reaches.push_back(reach);
  if (convert)
    for (TReach* reach : reaches) ReplaceByPond(*this, reach).SetSelected(true);
  return static_cast<int>(reaches.size());
}
