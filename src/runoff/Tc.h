// Time-of-concentration segments: the eleven flow-path methods of a subcatchment (TTc0 and its
// descendants), their project-file keys and travel times. Sources: NRCS TR-55 chapter 3 (sheet,
// shallow concentrated and channel flow), NEH 630 chapter 15 (lag), Kerby (1959), Kirpich (1940).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/Node.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "project/ValueRanges.h"
#include "routing/PipeUtils.h"

class TProject;
class TSubcat;
class TTc0;

// What a segment needs to know beyond its own data: the subcatchment's area totals and the P2
// depth of the current rain event. The subcatchment hands its segments one of these; a segment
// without one sees no area, a CN of 0 and no event P2.
class TTcSource {
public:
  virtual ~TTcSource() = default;
  virtual double TotalArea() const = 0;   // calculation area units
  virtual double WeightedCN() const = 0;  // area-weighted CN of the whole subcatchment
  // The event's P2 depth (calculation length units) when the project takes P2 from its rain
  // events (not Rational and the event has a P2 above 0); else 0.
  virtual double EventP2() const = 0;
};

// One key of a segment's own data: a number (file unit type Unit), a text or a True/False flag.
// Exactly one of the pointers is set.
struct TTcKey {
  const char* Key;
  TUnitType Unit = TUnitType::None;
  double* Number = nullptr;
  std::string* Text = nullptr;
  bool* Flag = nullptr;
  TQuantity Range = TQuantity::Length;  // of a number
};
using TTcKeys = std::vector<TTcKey>;

// Base of every segment. Lengths in calculation length units, times in seconds, slopes as ratios.
class TTc0 {
public:
  // A segment of the method with every value 0 or empty. subcat may be null (a segment held by
  // an editor or an import); the project must be given.
  TTc0(TProject* project, TSubcat* subcat, TTcMethod method);
  virtual ~TTc0() = default;
  TTc0(const TTc0&) = delete;
  TTc0& operator=(const TTc0&) = delete;

  // Travel time along the segment, seconds. Raises the method's message when its data are
  // missing. Channel-type segments also store their full-section results.
  virtual double TravelTime();
  // Copies another segment of the same method (else the internal error "Tc type mismatch")
  // through the owner's field setters, which notify on a real change when notify is set.
  virtual void Assign(const TTc0& source, bool notify);
  // Takes this segment's keys out of a [TC] section's lines, converting from the project's
  // reading units; a legacy Tc= line is dropped. A bad number raises.
  virtual void ReadFromList(TStringList& lines);
  // Appends the keys (in the project's file units); Method= is the subcatchment's to write.
  virtual void WriteToList(TStringList& lines) const;
  // Opens the segment's dialog through the installed editors (EditorServices.h): true when it
  // closed with OK.
  virtual bool Edit();
  virtual bool IsAllowed() const { return true; }

  double LengthInFeet() const;
  TUnitsSystem Units() const;  // the project's calculation system
  // Keys of the class's own data in file order (the base keys are not among them).
  virtual TTcKeys OwnKeys() { return {}; }

  TProject* Project;      // not owned
  TSubcat* Subcat;        // owner; not owned; may be null
  const TTcSource* Source = nullptr;  // not owned; may be null
  TTcMethod Method;
  std::string Desc;
  double Length = 0;  // calculation length units
  double Slope = 0;   // ratio

protected:
  // Hooks for data that do not fit a plain key.
  virtual void ReadExtra(TStringList& /*lines*/) {}
  virtual void WriteExtra(TStringList& /*lines*/) const {}
  virtual void AssignExtra(const TTc0& /*source*/, bool /*notify*/) {}
  virtual void AfterRead() {}

  // Stores through the owner's setters when there is an owner.
  void SetFloat(double& field, double value, bool notify);
  void SetText(std::string& field, const std::string& value, bool notify);
  TTcKeys ConstKeys() const { return const_cast<TTc0*>(this)->OwnKeys(); }
  double TotalArea() const;
  double WeightedCN() const;
};

// Direct entry: a time or a length run at a velocity.
class TTcDirect : public TTc0 {
public:
  TTcDirect(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Direct) {}
  double TravelTime() override;  // Length / V when V > 0, else Tc
  TTcKeys OwnKeys() override;

  double Tc = 0;  // seconds
  double V = 0;   // calculation velocity units
};

// Lag/CN method (NEH 630 chapter 15), slope given or derived from contour length and interval.
class TTcLag : public TTc0 {
public:
  TTcLag(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Lag) {}
  double TravelTime() override;
  bool IsAllowed() const override;  // only where curve numbers are in use
  TTcKeys OwnKeys() override;

  double Clength = 0;    // total contour length, calculation length units
  double Cinterval = 0;  // contour interval, calculation length units

protected:
  void AfterRead() override;
};

// TR-55 sheet flow.
class TTcSheet : public TTc0 {
public:
  TTcSheet(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Sheet) {}
  double TravelTime() override;
  TTcKeys OwnKeys() override;
  // The P2 depth in use (calculation length units): the event's, else this segment's own when
  // above 0, else the project's.
  double GetP2() const;

  double P2 = 0;  // calculation length units
  std::string Surface;
  double n = 0;
  bool AutoLength = false;
};

// TR-55 shallow concentrated flow, V = Kv sqrt(s).
class TTcShallow : public TTc0 {
public:
  TTcShallow(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Shallow) {}
  double TravelTime() override;
  TTcKeys OwnKeys() override;

  std::string Surface;
  double Kv = 0;  // calculation velocity units
};

class TTcKerby : public TTc0 {
public:
  TTcKerby(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Kerby) {}
  double TravelTime() override;
  TTcKeys OwnKeys() override;

  std::string Surface;
  double N = 0;  // retardance
};

class TTcKirpich : public TTc0 {
public:
  TTcKirpich(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Kirpich) {}
  double TravelTime() override;
  TTcKeys OwnKeys() override;

  std::string Surface;
  double k = 0;  // adjustment factor
};

// Flow across a lake or reservoir at the shallow-water wave celerity sqrt(g Depth).
class TTcLake : public TTc0 {
public:
  TTcLake(TProject* project, TSubcat* subcat) : TTc0(project, subcat, TTcMethod::Lake) {}
  double TravelTime() override;
  TTcKeys OwnKeys() override;

  double Depth = 0;  // calculation length units
};

// Channel-type segments: Manning velocity of a full section; the results of the last travel-time
// computation are kept.
class TTc2 : public TTc0 {
public:
  using TTc0::TTc0;
  double TravelTime() override;
  TTcKeys OwnKeys() override;  // n, nDesc

  TMannings Mannings;
  double Capacity = 0;  // full-section flow, calculation flow units
  double FlowArea = 0;
  double WettedPerimeter = 0;
  double HydraulicRadius = 0;

protected:
  virtual TSectionData FullSection() const = 0;
  virtual const char* MissingDataMessage() const = 0;
  virtual bool SetsHydraulicRadius() const { return true; }
};

class TTcChannel : public TTc2 {
public:
  TTcChannel(TProject* project, TSubcat* subcat) : TTc2(project, subcat, TTcMethod::Channel) {}
  TTcKeys OwnKeys() override;

  double Area = 0;   // flow area, calculation area units
  double Perim = 0;  // wetted perimeter, calculation length units

protected:
  TSectionData FullSection() const override;
  const char* MissingDataMessage() const override { return "Missing Channel flow data"; }
};

class TTcPipe : public TTc2 {
public:
  TTcPipe(TProject* project, TSubcat* subcat) : TTc2(project, subcat, TTcMethod::Pipe) {}

  TPipeShape Shape;

protected:
  TSectionData FullSection() const override;
  const char* MissingDataMessage() const override { return "Missing Pipe flow data"; }
  void ReadExtra(TStringList& lines) override;
  void WriteExtra(TStringList& lines) const override;
  void AssignExtra(const TTc0& source, bool notify) override;
};

// Parabolic channel of top width Width at bank depth Depth, flowing at that depth.
class TTcParab : public TTc2 {
public:
  TTcParab(TProject* project, TSubcat* subcat) : TTc2(project, subcat, TTcMethod::Parabol) {}
  TTcKeys OwnKeys() override;

  double Width = 0;  // calculation length units
  double Depth = 0;

protected:
  TTcParab(TProject* project, TSubcat* subcat, TTcMethod method) : TTc2(project, subcat, method) {}
  TSectionData FullSection() const override;
  const char* MissingDataMessage() const override { return "Missing Parabolic flow data"; }
  bool SetsHydraulicRadius() const override { return false; }
};

// Trapezoid (vee with Width 0, rectangle with side slopes 0): bottom width Width, depth Depth.
class TTcTrap : public TTcParab {
public:
  TTcTrap(TProject* project, TSubcat* subcat) : TTcParab(project, subcat, TTcMethod::Trap) {}

  double SideZ1 = 0;  // horizontal per vertical
  double SideZ2 = 0;

protected:
  TSectionData FullSection() const override;
  const char* MissingDataMessage() const override { return "Missing Trapezoidal data"; }
  void ReadExtra(TStringList& lines) override;
  void WriteExtra(TStringList& lines) const override;
  void AssignExtra(const TTc0& source, bool notify) override;
};

// A new segment of the method index 0..10 (order of TTcMethod) for the subcatchment (whose
// project it takes); any other index raises "Invalid Tc method #" + the index.
std::unique_ptr<TTc0> CreateTcSegment(TSubcat* subcat, int methodIndex);
// The same for a project without an owning subcatchment (editors, imports).
std::unique_ptr<TTc0> CreateTcSegment(TProject* project, TSubcat* subcat, int methodIndex);
