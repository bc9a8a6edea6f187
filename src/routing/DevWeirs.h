// Weir outlet devices: sharp-crested rectangular, broad-crested rectangular with its head /
// coefficient table, sharp-crested vee or trapezoid, the dam breach (a trapezoid that forms over
// time), the custom weir/orifice of an elevation/width table and the asymmetrical weir of a
// station/elevation profile.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "routing/DevRows.h"
#include "routing/Devices.h"

// ---- Sharp-crested rectangular weir ----

class TDevSCRWeir final : public TDevice {
public:
  explicit TDevSCRWeir(TPond* pond);

  // Device keys, then Length, Height (length) and Contractions (integer; a non-integer raises).
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;  // all three always
  void Assign(const TDevice& source, bool notify) override;
  double TopElevation() const override { return Invert() + Rise(); }
  bool HasRise() const override { return true; }
  // TDevice's frame with its parts known: the type keeps no switch for modes 1 and 2 to reset, so
  // routing, which evaluates it at every trial level, pays for the law and the multiplier alone.
  void ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                   double step) override;

  double Length = 0;         // crest length
  double Height = 0;         // weir height above the approach bottom, for Rehbock's coefficient
  int32_t Contractions = 2;  // end contractions

protected:
  // The rectangular weir with the crest at Invert and Rehbock's coefficient; a Rise makes it an
  // opening of that height.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};

// ---- Broad-crested rectangular weir ----

struct TBCRWStage {
  double Head = 0;  // length above the crest
  double Coef = 0;  // weir coefficient (C of C L H^1.5)

  static constexpr double TBCRWStage::*Columns[2] = {&TBCRWStage::Head, &TBCRWStage::Coef};
  static constexpr TUnitType Units[2] = {TUnitType::Length, TUnitType::WeirCoef};
};

class TDevBCRWeir : public TDevice {
public:
  explicit TDevBCRWeir(TPond* pond);

  // Device keys, then Length, Breadth (length), SideZ (plain), Profile (text) and one
  // "Stage=head coefficient" line a row.
  void ReadFromList(TStringList& lines) override;
  // Length always; Breadth and SideZ when above 0; Profile when not empty; every row.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;

  int StageCount() const { return Stages.Count(); }
  const TBCRWStage& GetStage(int index) const { return Stages.Get(index); }
  void SetStages(const TDynamicRealArray& heads, const TDynamicRealArray& coefficients);
  void SetStageCount(int count);
  // The coefficient at a head: the first row at or above it, interpolated from the row before;
  // the first row's below it, the last row's above the table. 0 for an empty table.
  double CoefficientAt(double head) const;

  double Length = 0;   // crest length across the flow
  double Breadth = 0;  // crest breadth along the flow; the editor's coefficient tables use it
  double SideZ = 0;    // slope of both crest ends, horizontal per vertical; 0 vertical
  std::string Profile; // crest profile identifier of the editor's coefficient tables

protected:
  // C L H^1.5, plus 0.8 C SideZ H^2.5 for sloping ends, each reduced for submergence.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;

private:
  TDeviceRows<TBCRWStage> Stages;  // in file order; rising heads expected
};

// ---- Sharp-crested vee or trapezoid weir ----

class TDevSCVWeir : public TDevice {
public:
  explicit TDevSCVWeir(TPond* pond);

  // Device keys, then Angle (degrees), C (weir coefficient), Length (bottom width).
  void ReadFromList(TStringList& lines) override;
  // Angle always; C and Length when above 0.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  double TopElevation() const override { return Invert() + Rise(); }
  bool HasRise() const override { return true; }

  // Side slope of the notch per side, tan(Angle / 2).
  double SideSlope() const;

  double Angle = 0;   // vee angle, degrees
  double C = 0;       // vee-form coefficient: a vee passes C z H^2.5 (2.616 English at creation)
  double Length = 0;  // bottom width of a trapezoid; 0 for a vee

protected:
  TDevSCVWeir(TPond* pond, TDeviceType type);
  // TrapezoidWeirFlow with the crest at Invert and the opening height Rise.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};

// ---- Dam breach ----

// A vee or trapezoid whose opening forms over BreachTime, from the top (Invert + Rise) down to
// Invert, once the headwater reaches StartElev or, without one, at StartTime.
class TDevBreach : public TDevSCVWeir {
public:
  explicit TDevBreach(TPond* pond);

  // The weir's keys, then StartElev (length), StartTime and BreachTime (time).
  void ReadFromList(TStringList& lines) override;
  // Each of the three when not 0.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // "Breach Time must be >0", then the device checks.
  void Validate() override;
  // Fully breached (true) or intact (false), with no start recorded.
  void ResetState(bool active) override;
  bool IsTimeDependent() const override { return IsDynamicRouting(); }
  // Whether the editor offers the timed fields: dynamic pond routing.
  bool NeedsDynamicRouting() const { return IsDynamicRouting(); }
  // "[56] Hint: <description> started at <time>  WSE=<elevation>" once the breach has begun;
  // under static routing, which has no time line for it to form on, "[60] Warning: ..." where
  // the run would have started it.
  void AddRunMessages(const TUnit& elevationUnit) override;
  // Invert and, when set, StartElev.
  void AdjustElevations(double delta) override;

  double BreachStart = -1;  // s, when the breach began; -1 not begun (or formed at once)
  double BreachWSE = 0;     // headwater elevation at that moment
  double OpenFraction = 0;  // 0..1 of the breach depth formed
  double StartElev = 0;     // headwater that starts the breach; 0 = start at StartTime
  double StartTime = 0;     // s
  double BreachTime = 0;    // s, time to form fully; must be positive

protected:
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};

// ---- Weirs described by a table of elevations ----

// What the custom and the asymmetrical weir share: a weir coefficient and a table of rows, each
// with an elevation Elev (an elevation while Invert is 0, else a height above Invert), read and
// written one "key=a b" line a row after "C=".
template <class TRow>
class TDevTableWeir : public TDevice {
public:
  // Device keys, then C (weir coefficient) and one row a line.
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;  // C always, then every row
  void Assign(const TDevice& source, bool notify) override;

  double BaseElevation() const override;  // Invert; the low row elevation when Invert is 0
  double InletInvert() const override { return Invert() + LowRowElev(); }
  double TopElevation() const override { return Invert() + HighRowElev(); }
  // Invert when set, else every row's elevation.
  void AdjustElevations(double delta) override;

  double C = 0;

protected:
  // rowKey names the rows in files; the coefficient is given in English units.
  TDevTableWeir(TPond* pond, TDeviceType type, const char* rowKey, double englishCoefficient);
  // The table's elevations that bound the opening; 0 for an empty table.
  virtual double LowRowElev() const = 0;
  virtual double HighRowElev() const = 0;
  void SetRows(const TDynamicRealArray& first, const TDynamicRealArray& second);
  void SetRowCount(int count);

  TDeviceRows<TRow> Rows;

private:
  const char* RowKey;
};

// ---- Custom weir/orifice ----

struct TCustWeirStage {
  double Elev = 0;   // elevation (Invert 0), else height above Invert
  double Width = 0;  // width of the opening at Elev; linear between rows

  static constexpr double TCustWeirStage::*Columns[2] = {&TCustWeirStage::Elev,
                                                          &TCustWeirStage::Width};
  static constexpr TUnitType Units[2] = {TUnitType::Length, TUnitType::Length};
};

// An opening whose width is given at each elevation ("Stage=" rows); the first and last rows
// bound it, C is the vee-form coefficient (2.616 English at creation).
class TDevCustWeir : public TDevTableWeir<TCustWeirStage> {
public:
  explicit TDevCustWeir(TPond* pond);

  // Last Elev - first Elev while the last width is open, else 0 (an open top).
  double Rise() const override;
  // The inlet invert and Invert + the Elev of every row after the first (if higher).
  void AddCriticalElevations(TCriticalElevations& points) const override;

  int StageCount() const { return Rows.Count(); }
  const TCustWeirStage& GetStage(int index) const { return Rows.Get(index); }
  void SetStages(const TDynamicRealArray& elevations, const TDynamicRealArray& widths) {
    SetRows(elevations, widths);
  }
  void SetStageCount(int count) { SetRowCount(count); }

protected:
  double LowRowElev() const override;   // the first row's
  double HighRowElev() const override;  // the last row's
  // Each segment between two rows is a trapezoid opening of its own height; their flows add.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};

// ---- Asymmetrical weir ----

struct TAsymWeirStation {
  double Station = 0;  // offset across the crest
  double Elev = 0;     // elevation (Invert 0), else height above Invert

  static constexpr double TAsymWeirStation::*Columns[2] = {&TAsymWeirStation::Station,
                                                            &TAsymWeirStation::Elev};
  static constexpr TUnitType Units[2] = {TUnitType::Length, TUnitType::Length};
};

// A crest profile from one bank to the other ("Station=" rows); C is the rectangular-form
// coefficient (3.27 English at creation).
class TDevAsymWeir : public TDevTableWeir<TAsymWeirStation> {
public:
  explicit TDevAsymWeir(TPond* pond);

  double Rise() const override { return HighRowElev() - LowRowElev(); }

  int StationCount() const { return Rows.Count(); }
  const TAsymWeirStation& GetStation(int index) const { return Rows.Get(index); }
  void SetStations(const TDynamicRealArray& stations, const TDynamicRealArray& elevations) {
    SetRows(stations, elevations);
  }
  void SetStationCount(int count) { SetRowCount(count); }

protected:
  double LowRowElev() const override;   // the lowest station's
  double HighRowElev() const override;  // the highest station's
  // Every pair of neighbouring stations is a sloped crest segment, bounded above by the first
  // station's elevation.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};
