// Outlet devices whose discharge follows no opening law: exfiltration into the ground through the
// pond's storage (a constant rate, a velocity over an area of the storage, or saturated
// conductivity towards a groundwater table), and a constant flow phased in above its invert.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "routing/Devices.h"

class TUnit;

class TDevExfilt : public TDevice {
public:
  // Discarded (Routing 0) and the surface area at creation.
  explicit TDevExfilt(TPond* pond);

  // Device keys, then Flow (flow), Velocity (velocity; kept only while Flow is 0), Ksat (velocity;
  // kept only while Velocity is 0), AreaType (text), MaxElev, GWelev and PhaseIn (lengths).
  void ReadFromList(TStringList& lines) override;
  // The one rate that decides the mode (flow, else velocity, else conductivity), then AreaType,
  // MaxElev, GWelev and PhaseIn when not 0.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // Its own checks run on every call, since they depend on the pond's storage: with a velocity or
  // conductivity every pervious, not embedded storage element must give the area type
  // (<type> + " area required with exfiltration", help 9530), and with a conductivity lie above
  // the groundwater ("Groundwater elevation must be below all pervious storage", help 9540).
  void Validate() override;

  // The lowest bottom of the pond's pervious storage (velocity and conductivity) or of all its
  // storage (constant flow), raised to Invert when that is set and higher.
  double InletInvert() const override;
  double LowestElevation() const override { return InletInvert(); }
  TAreaTypes RequiredAreaTypes() const override;
  bool UsesTailwater() const override { return false; }
  int ExfiltrationMode() const override;
  // Invert, MaxElev and GWelev, each only when set.
  void AdjustElevations(double delta) override;

  // The area of the pond's storage of AreaType at an elevation, calculation area units.
  double AreaAt(double elevation) const;
  // For the pond report: where the device acts (" when above 100.00 ft", " at all elevations",
  // "Wetted area from 100.00 ft - 104.00 ft" ...), elevations formatted with the unit.
  std::string AreaText(const TUnit& unit) const;
  // "Excluded Surface area = ..." (the area at Invert in the unit) when Invert is set, else empty.
  std::string ExcludedAreaText(const TUnit& unit) const;

  double Flow = 0;      // flow units; a constant rate
  double Velocity = 0;  // velocity units; rate per unit of area
  double Ksat = 0;      // velocity units; saturated hydraulic conductivity
  double MaxElev = 0;   // the area counts only up to it; 0 no limit
  double GWelev = 0;    // groundwater elevation (conductivity)
  double PhaseIn = 0;   // length units; depth over which the rate is phased in; 0 none
  TAreaType AreaType = TAreaType::Surface;

protected:
  // Constant flow (velocity and area -1: none applies), velocity x area, or conductivity summed
  // over slices of the pervious storage; then the phase-in and DischMult.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
  // The law scales its own result, keeping the -1 marks of the constant rate.
  TMultiplierRule MultiplierRule() const override { return TMultiplierRule::None; }

private:
  enum class TRate : uint8_t { Constant, Velocity, Conductivity, None };
  TRate Rate() const;
  bool HasInvert() const { return Invert() != 0; }
  void ConductivityFlow(TDeviceFlowData& result, double headwater) const;
  TDeviceValues LengthValues();
};

// A fixed discharge once the water stands above the higher of the invert and the tailwater,
// phased in linearly over PhaseIn.
class TDevConstant : public TDevice {
public:
  explicit TDevConstant(TPond* pond);

  // Device keys, then Flow (flow) and PhaseIn (length), each written when positive.
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // Invert + PhaseIn + one foot.
  double TopElevation() const override;
  // The inlet invert and Invert + PhaseIn (if higher), where the phase-in ends.
  void AddCriticalElevations(TCriticalElevations& points) const override;

  double Flow = 0;     // flow units
  double PhaseIn = 0;  // length units

protected:
  // Control Constant whatever the flow; velocity and area 0. Never raises.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;

private:
  TDeviceValues Values();
};
