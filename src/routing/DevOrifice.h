// The orifice/grate outlet device: one round or rectangular opening, or identical ones in rows,
// in a horizontal, vertical or inclined plane; a horizontal one may be limited by a grate over it.
#pragma once

#include "project/PXTypes.h"
#include "routing/Devices.h"

class TDevOrifice final : public TDevice {
public:
  explicit TDevOrifice(TPond* pond);

  // Device keys, then Diam, Width, Height (the two only while Diam is 0), GDiam, GWidth, GHeight
  // (the two only while GDiam is 0), C, WeirFlow, Plane, Angle (which makes the plane Custom),
  // RowMult (rounded) and RowSpace.
  void ReadFromList(TStringList& lines) override;
  // Dimensions above 0, C, "WeirFlow=False" when the check is off, Angle= for the custom plane
  // or else Plane=, RowMult= when not 1 and then RowSpace= for rows up a vertical or custom plane.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // "Row multiplier must be >0", then the device checks.
  void Validate() override;
  // Vertical or custom plane: Invert + the height of the openings and of the rows above the
  // first, along the plane (times sin Angle for the custom plane); horizontal: Invert.
  double TopElevation() const override;
  // TDevice's frame with its parts known: the type keeps no switch for modes 1 and 2 to reset and
  // applies its multiplier in its flow law, so routing, which evaluates it at every trial level,
  // pays for the law alone.
  void ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                   double step) override;

  // A horizontal opening with a grate defined over it.
  bool HasSecondOpening() const;
  // The identical openings DischMult stands for: its value when whole, else 1.
  int OrificeCount() const;
  // Open area of the openings (count x rows x one) and, with a grate, the grate's area and the
  // ratio of the two; without one grateArea 0 and ratio 1.
  void OpeningArea(double& openArea, double& grateArea, double& ratio) const;

  TOrificeOpening Opening;  // lowest point at Invert
  TOrificeOpening Grate;    // defined by a diameter or by both width and height
  double C = 0.6;           // discharge coefficient
  double RowSpace = 0;      // spacing of the rows along the plane
  double Angle = 0;         // degrees from horizontal, custom plane
  bool WeirFlow = true;     // the orifice laws also check weir control
  TOrientation Plane = TOrientation::Vert;
  int32_t RowMult = 1;      // rows of openings

protected:
  // Rows of openings, the multiplier, then the lesser of that and the grate.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
  TMultiplierRule MultiplierRule() const override { return TMultiplierRule::InFlowLaw; }

private:
  // One opening with its lowest point at elevation.
  TDeviceFlowData OpeningFlow(const TOrificeOpening& opening, double elevation, double headwater,
                              double tailwater) const;
  // Rise of the rows per row along the plane, as an elevation difference.
  double RowRise() const;
};
