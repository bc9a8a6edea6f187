// Outlet devices of a pond: the base class every device type derives from (common fields, file
// keys, the evaluation frame and its discharge-multiplier rules), the factory keyed by device
// type, and the checks and resets a pond applies to its whole device list.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/Node.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "project/ValueRanges.h"
#include "routing/Hutils.h"
#include "routing/PondElement.h"

class TDevice;
class TPond;
class TProject;
class TUnit;

// Storage area types a device needs from its pond, indexed by TAreaType.
using TAreaTypes = std::bitset<AreaTypeCount>;

// How one evaluation treats a switching device (pump, tube, dam breach, delayed gate).
enum TFlowMode : uint8_t {
  fmNormal = 0,    // switching devices commit their new state
  fmResetOff = 1,  // ResetState(false) first, then as fmNormal
  fmResetOn = 2,   // ResetState(true) first, then as fmNormal
  fmTrial = 3,     // breach and delayed gate neither commit state nor advance timers
};

// How a type applies its discharge multiplier to the record its flow law returned.
enum class TMultiplierRule : uint8_t {
  Standard,           // ApplyDischargeMultiplier: whole counts side by side, fraction scales
  InFlowLaw,          // the flow law applies it itself (the orifice, before its grate limit)
  Scaled,             // Flow x DischMult (the pump)
  ScaledNonNegative,  // max(0, Flow x DischMult) (the special rating table)
  None,               // not applied (the delayed gate)
};
// Inline, so that a type whose rule is known applies it without the switch.
inline void ApplyMultiplierRule(TDeviceFlowData& result, TMultiplierRule rule, double multiplier) {
  switch (rule) {
    case TMultiplierRule::Standard:
      ApplyDischargeMultiplier(result, multiplier);
      return;
    case TMultiplierRule::Scaled:
      result.Flow *= multiplier;
      return;
    case TMultiplierRule::ScaledNonNegative:
      result.Flow = std::max(0.0, result.Flow * multiplier);
      return;
    case TMultiplierRule::InFlowLaw:
    case TMultiplierRule::None:
      return;
  }
}

// The elevations at which a device changes behaviour, which the pond inserts into its routing
// elevation table so that the table's linear interpolation never straddles a change of law.
struct TCriticalElevations {
  std::function<void(double)> IfHigher;  // inserted only above the table's first elevation
  std::function<void(double)> Always;    // inserted wherever it falls, extending the table
  double ElevStep = 0;                   // the table's regular step, length units
};

// A number field of a device type with its file key, in file order: read when present, written
// when positive or, for elevations and the like, when not 0.
enum class TWriteRule : uint8_t { Positive, NonZero };
struct TDeviceValue {
  const char* Key;
  TUnitType Unit;  // None for a plain number
  double* Value;
  TWriteRule Rule = TWriteRule::Positive;
};
using TDeviceValues = std::vector<TDeviceValue>;

// The editor of devices, installed by the user interface: it opens the dialog of the device's
// type with the routing choices given and returns true when the user confirmed.
class TDeviceEditorHook {
public:
  virtual ~TDeviceEditorHook() = default;
  virtual bool EditDevice(TDevice& device, const TStringList& routingItems) = 0;
};
// Installs the editor (nullptr: none, so Edit beeps and returns false); returns the previous one.
TDeviceEditorHook* SetDeviceEditorHook(TDeviceEditorHook* hook);

class TDevice : public TPondElement {
public:
  TDevice(TPond* pond, TDeviceType type);

  // ---- Pond element operations ----
  std::string DefaultDescription() const override;  // the long type name
  // Element keys, then Routing, Rise (length; kept only when HasRise), DischMult, Equation
  // (letter). "Invalid device routing: " or "Invalid equation type: " on a bad value.
  void ReadFromList(TStringList& lines) override;
  // Element lines, Routing= always, Rise= when > 0, DischMult= when not 1, Equation= when > 0.
  void WriteToList(TStringList& lines) const override;
  // Once per change: "Discharge multiplier can't be negative", "Equation X not defined".
  // Descendants make their own checks first and end with this one.
  void Validate() override;

  // ---- Device operations ----
  virtual double Rise() const { return FRise; }  // opening above the crest; 0 unrestricted
  virtual void SetRise(double value);            // ignored unless HasRise
  virtual void ClearResults();                   // Result and RawResult become zero records
  // Adds the device's notes of the last run to the pond's messages.
  virtual void AddRunMessages(const TUnit& /*elevationUnit*/) {}
  // Clears Validated and opens the type's editor through the installed hook; without one it
  // beeps and returns false.
  virtual bool Edit(const TStringList& routingItems);
  // Copies a device of the same type through the pond's change-aware setters; another type
  // raises the internal error "Outlet type mismatch" and copies nothing.
  virtual void Assign(const TDevice& source, bool notify);
  virtual double LowestElevation() const { return BaseElevation(); }
  virtual double BaseElevation() const { return Invert(); }  // bottom of the opening
  virtual double InletInvert() const { return BaseElevation(); }
  virtual double OutletInvert() const { return InletInvert(); }
  virtual double TopElevation() const { return InletInvert(); }
  // Lowest headwater at which the device discharges once running.
  virtual double LowestFlowElevation() const { return InletInvert(); }
  // The discharge (flow units) at a headwater and tailwater elevation and a real time-step
  // index; a negative step is an evaluation outside the time line, during which time-dependent
  // devices neither trigger nor advance. The frame: Validate, the zero record, the reset of
  // modes 1 and 2, the type's FlowLaw, then its MultiplierRule.
  virtual void ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater,
                           double tailwater, double step);
  virtual TAreaTypes RequiredAreaTypes() const { return {}; }
  virtual bool UsesTailwater() const { return true; }
  virtual int EquationCount() const { return 0; }
  // The mode of an exfiltration device: 0 constant flow when a flow is set, else 1 velocity
  // when a velocity is set, else 2 conductivity when a conductivity is set, else 0. -1 for every
  // other type.
  virtual int ExfiltrationMode() const { return -1; }
  virtual bool HasRise() const { return false; }
  // Raises or lowers every elevation of the device; the base moves the invert.
  virtual void AdjustElevations(double delta) { SetInvert(Invert() + delta); }
  // Puts a switching device into its "off" (false) or "on" (true) state.
  virtual void ResetState(bool /*active*/) {}
  // A device that every evaluation switches on or off by the level and its own last state (a
  // pump, a siphon): that state, which ResetState puts back; none for any other device.
  virtual std::optional<bool> SwitchState() const { return std::nullopt; }
  virtual bool AllowsReverseFlow() const { return true; }
  virtual bool ChecksSubmergence() const { return true; }
  // Whether the device carries state from step to step in this project.
  virtual bool IsTimeDependent() const { return false; }
  // Whether the device reads that node (which must then be calculated first): one of
  // AddReferencedNumbers, in any case.
  bool RefersToNode(const std::string& number) const;
  // Adds the number of each node it reads, as written.
  virtual void AddReferencedNumbers(TStringList& /*numbers*/) const {}
  // Adds the elevations at which the device changes behaviour; the base adds its inlet invert
  // (if higher). Types with table rows or switching levels add those too.
  virtual void AddCriticalElevations(TCriticalElevations& points) const;
  // Whether the flow ComputeFlow gives, once validated, runs straight in the headwater between
  // the elevations this adds to kinks and beyond the outermost, is 0 up to the lowest and
  // continuous, never falls below 0, and reads neither tailwater nor time nor any evaluation
  // before. A routing trial between two of them then finds what a straight line through them
  // gives, within its rounding; largestFlow is the largest flow the type's own figures name
  // (flow units, scaled as ComputeFlow scales them), the size of what that rounding works on.
  // None for a type that does not say so.
  virtual bool FlowStraightBetween(std::vector<double>& /*kinks*/, double& /*largestFlow*/) const {
    return false;
  }

  // The calculation units system of the project, for the formulas.
  TUnitsSystem Units() const;
  // Whether the project routes ponds dynamically (Dyn-Stor-Ind or Sim-Route), so that switching
  // devices keep their state from step to step.
  bool IsDynamicRouting() const;

  // ---- Fields ----
  const TDeviceType DeviceType;
  // 0 discarded, 1 primary, 2 secondary, 3 tertiary, n > 3 outflow n, -n into device n (1-based).
  int32_t Routing = 1;
  int32_t OutflowReached = 0;         // pond outflow 0..3 finally reached; set by the pond
  double MinTailwater = NoElevation;  // elevation; set with OutflowReached
  double DischMult = 1;               // whole: devices side by side; fraction: coefficient
  double LastFlow = 0;                // flow units; the pond's last capped evaluation
  TDeviceFlowData Result;             // at the peak of the outflow it feeds, capped by feeders
  TDeviceFlowData RawResult;          // what the device itself returned there
  int32_t Equation = 0;               // alternative flow equation; 0 ("A") for every type

protected:
  // The type's flow law into a zero record (the base leaves it zero). Modes 1 and 2 have been
  // turned into their reset already; mode is passed for the trial rules of mode 3.
  virtual void FlowLaw(uint8_t /*mode*/, TDeviceFlowData& /*result*/, double /*headwater*/,
                       double /*tailwater*/, double /*step*/) {}
  virtual TMultiplierRule MultiplierRule() const { return TMultiplierRule::Standard; }
  // A flag stored through the pond's byte setter (compare, store, signal when notify).
  bool SetFlagField(bool& field, bool value, bool notify);
  // Takes "key=value" out of the lines into field, converted from the file's units by the unit
  // type (None for a plain number); the value must be one number of the quantity's range. False
  // when the key is absent.
  bool ReadFileValue(TStringList& lines, const std::string& key, TUnitType type, double& field,
                     TQuantity quantity = TQuantity::Elevation) const;
  // "key=value" in the file's units.
  std::string FileValueLine(const std::string& key, TUnitType type, double value) const;
  // The device keys without the element's Invert= line, for types whose invert is not their own
  // (a culvert's barrel writes it, a channel's follows its reach).
  void WriteDeviceLinesWithoutInvert(TStringList& lines) const;
  // "[56] Hint: <description> started at <time>  WSE=<elevation>": when a switching device
  // began to open in the last run (time in s).
  void AddStartedHint(double time, double elevation, const TUnit& elevationUnit) const;
  // Each value read when its key is present; each written by its rule; each copied from the same
  // list of a device of the same type through the pond's change-aware setter.
  void ReadValues(TStringList& lines, const TDeviceValues& values) const;
  void WriteValues(TStringList& lines, const TDeviceValues& values) const;
  void AssignValues(const TDeviceValues& own, const TDeviceValues& source, bool notify);
  // An opening's prefix + "Diam", "Width" and "Height" keys (lengths): a diameter wins, width and
  // height are taken out but kept only without one. Each written when positive.
  void ReadOpening(TStringList& lines, const std::string& prefix, TOrificeOpening& opening) const;
  void WriteOpening(TStringList& lines, const std::string& prefix,
                    const TOrificeOpening& opening) const;
  void AssignOpening(TOrificeOpening& own, const TOrificeOpening& source, bool notify);

  double FRise = 0;  // length; see Rise
};

// Takes "key=value" out of the lines into field, converted from the project's file units by the
// unit type (None for a plain number); the value must be exactly one number, else "'<value>' is
// not a valid floating point value", of the quantity's range. False when the key is absent.
bool TakeFileValue(TStringList& lines, const std::string& key, const TProject& project, TUnitType type,
                   double& field, TQuantity quantity = TQuantity::Elevation);

// The devices of a pond in list order; device n of a "Device n" routing is item n - 1.
using TDeviceList = std::vector<std::unique_ptr<TDevice>>;

// A new device of type number 0..16 owned by nothing yet; any other number raises
// "Invalid outlet device type #" + number.
std::unique_ptr<TDevice> MakeDevice(TPond* pond, int type);

// "Device 2 (Orifice)": the device's number in its pond (index 0-based) and its description.
std::string DeviceLabel(const TDeviceList& devices, std::size_t index);

// Checks that every device's flow can reach a pond outflow: a routing into a device that does
// not exist, to an outflow beyond the tertiary, or round a loop of devices raises an error that
// names the device ("Outlet devices cannot form a loop!" for a loop). The pond calls it with the
// device validation at the start of a run, since such devices would otherwise silently never
// discharge.
void ValidateDeviceRouting(const TDeviceList& devices);

// Puts every switching device into its "off" state. The pond calls it before it builds any
// table of discharge against elevation (routing tables, the lowest flow elevation of an outflow,
// report tables), so that a table never depends on the state a previous run or evaluation left.
void ResetDevicesForTable(const TDeviceList& devices);
