// The channel/reach outlet device: the pond discharges at the full-flow rating of the reach its
// outflow leads to.
#pragma once

#include "routing/Devices.h"

class TReach;

class TDevChannel : public TDevice {
public:
  explicit TDevChannel(TPond* pond);

  // The device keys; the invert, which follows the reach, is neither kept nor written.
  void WriteToList(TStringList& lines) const override;
  // Offers only the pond's primary, secondary and tertiary outflows: a channel needs a reach.
  bool Edit(const TStringList& routingItems) override;

  // The reach that the pond's outflow named by Routing (1 to 3) leads to; none otherwise.
  TReach* ReceivingReach() const;
  // The reach's inlet invert plus its pipe fill; 0 without a reach.
  double Invert() const override;
  void SetInvert(double /*value*/) override {}
  // The reach's full depth; 0 without a reach.
  double Rise() const override;
  // The reach's inlet invert plus its full depth; 0 without a reach.
  double TopElevation() const override;
  bool UsesTailwater() const override { return false; }
  bool AllowsReverseFlow() const override { return false; }
  bool ChecksSubmergence() const override { return false; }

protected:
  // The reach's row at the depth of the headwater over its inlet invert, at most full: its flow,
  // velocity and area, control Channel. Zero without a reach.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};
