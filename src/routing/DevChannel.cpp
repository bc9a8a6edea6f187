// The channel/reach outlet device: the receiving reach's stage rating at the pond's level.
#include "routing/DevChannel.h"

#include <algorithm>

#include "project/Project.h"
#include "routing/Pond.h"
#include "routing/Reach.h"

TDevChannel::TDevChannel(TPond* pond) : TDevice(pond, TDeviceType::Channel) {}

void TDevChannel::WriteToList(TStringList& lines) const { WriteDeviceLinesWithoutInvert(lines); }

bool TDevChannel::Edit(const TStringList& /*routingItems*/) {
  return TDevice::Edit({OutflowName(1), OutflowName(2), OutflowName(3)});
}

TReach* TDevChannel::ReceivingReach() const {
  if (Routing < 1 || Routing > 3) return nullptr;
  return dynamic_cast<TReach*>(Project->FindNode(Pond->GetOutflowTarget(Routing)));
}

double TDevChannel::Invert() const {
  const TReach* reach = ReceivingReach();
  return reach ? reach->InletFillElevation() : 0;
}

double TDevChannel::Rise() const {
  TReach* reach = ReceivingReach();
  return reach ? reach->FullDepth() : 0;
}

double TDevChannel::TopElevation() const {
  TReach* reach = ReceivingReach();
  return reach ? reach->InletInvert + reach->FullDepth() : 0;
}

void TDevChannel::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double /*tailwater*/, double /*step*/) {
  TReach* reach = ReceivingReach();
  if (!reach) return;
  const TStageData row = reach->ComputeAtDepth(std::min(headwater - reach->InletInvert, reach->FullDepth()));
  result = {row.Flow, row.Velocity, row.Area, fcChannel};
}
