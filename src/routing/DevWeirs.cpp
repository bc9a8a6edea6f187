// Weir outlet devices. They reduce to the rectangular, trapezoid and sloped-segment weir laws of
// Hutils, except the broad-crested weir, which follows Q = C L H^1.5 with C from its table and
// Villemonte's (1 - (t/H)^n)^0.385 for submergence.
#include "routing/DevWeirs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "routing/Pond.h"

namespace {

constexpr double VeeCoefficient = 2.616;          // vee form, English units
constexpr double RectangularCoefficient = 3.27;   // rectangular form, English units
constexpr double MetricCoefficientDivisor = 1.81;  // English weir coefficient / Metric one

// A coefficient given in English units, in the project's calculation units.
double InCalcUnits(const TDevice& device, double englishCoefficient) {
  return device.Units() == TUnitsSystem::Metric ? englishCoefficient / MetricCoefficientDivisor
                                                : englishCoefficient;
}

// Villemonte's reduction of a weir flow for a tailwater head t above the crest, for a law in
// H^exponent.
double Submergence(double H, double t, double exponent) {
  return t > 0 ? std::pow(1 - std::pow(t / H, exponent), 0.385) : 1.0;
}

}  // namespace

// ---- Sharp-crested rectangular weir ----

TDevSCRWeir::TDevSCRWeir(TPond* pond) : TDevice(pond, TDeviceType::SCRWeir) {}

void TDevSCRWeir::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadFileValue(lines, "Length", TUnitType::Length, Length, TQuantity::Length);
  ReadFileValue(lines, "Height", TUnitType::Length, Height, TQuantity::Length);
  std::string value;
  if (TakeKeyValue(lines, "Contractions", value)) Contractions = StrToInt(value);
}

void TDevSCRWeir::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  lines.push_back(FileValueLine("Length", TUnitType::Length, Length));
  lines.push_back(FileValueLine("Height", TUnitType::Length, Height));
  lines.push_back("Contractions=" + IntToStr(Contractions));
}

void TDevSCRWeir::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& weir = static_cast<const TDevSCRWeir&>(source);  // same type: checked above
  Pond->SetFloatField(Length, weir.Length, notify);
  Pond->SetFloatField(Height, weir.Height, notify);
  Pond->SetIntField(Contractions, weir.Contractions, notify);
}

void TDevSCRWeir::ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater,
                              double tailwater, double step) {
  if (!Validated) Validate();
  result = {};
  TDevSCRWeir::FlowLaw(mode, result, headwater, tailwater, step);
  ApplyMultiplierRule(result, TMultiplierRule::Standard, DischMult);
}

void TDevSCRWeir::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  result = RectangularWeirFlow(Units(), 0, Length, Contractions, Height, Rise(),
                               headwater - Invert(), tailwater - Invert());
}

// ---- Broad-crested rectangular weir ----

TDevBCRWeir::TDevBCRWeir(TPond* pond) : TDevice(pond, TDeviceType::BCRWeir) {}

void TDevBCRWeir::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadFileValue(lines, "Length", TUnitType::Length, Length, TQuantity::Length);
  ReadFileValue(lines, "Breadth", TUnitType::Length, Breadth, TQuantity::Length);
  ReadFileValue(lines, "SideZ", TUnitType::None, SideZ, TQuantity::SideSlope);
  std::string value;
  if (TakeKeyValue(lines, "Profile", value)) Profile = value;
  Stages.Read(lines, "Stage", *Project);
}

void TDevBCRWeir::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  lines.push_back(FileValueLine("Length", TUnitType::Length, Length));
  if (Breadth > 0) lines.push_back(FileValueLine("Breadth", TUnitType::Length, Breadth));
  if (SideZ > 0) lines.push_back(FileValueLine("SideZ", TUnitType::None, SideZ));
  if (!Profile.empty()) lines.push_back("Profile=" + Profile);
  Stages.Write(lines, "Stage", *Project);
}

void TDevBCRWeir::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& weir = static_cast<const TDevBCRWeir&>(source);
  Pond->SetFloatField(Length, weir.Length, notify);
  Pond->SetFloatField(Breadth, weir.Breadth, notify);
  Pond->SetFloatField(SideZ, weir.SideZ, notify);
  Pond->SetStringField(Profile, weir.Profile, notify);
  Stages.Assign(*Pond, weir.Stages, notify);
}

void TDevBCRWeir::SetStages(const TDynamicRealArray& heads,
                            const TDynamicRealArray& coefficients) {
  Validated = false;
  Stages.Set(heads, coefficients);
}

void TDevBCRWeir::SetStageCount(int count) {
  Validated = false;
  Stages.SetCount(count);
}

double TDevBCRWeir::CoefficientAt(double head) const {
  if (Stages.Empty()) return 0;
  const auto above = std::find_if(Stages.begin(), Stages.end(),
                                  [head](const TBCRWStage& row) { return row.Head >= head; });
  if (above == Stages.begin()) return above->Coef;
  if (above == Stages.end()) return Stages.back().Coef;
  // The row before lies strictly below the head, so the two heads differ.
  const TBCRWStage& lower = *(above - 1);
  return lower.Coef + (above->Coef - lower.Coef) * (head - lower.Head) / (above->Head - lower.Head);
}

void TDevBCRWeir::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  const double H = headwater - Invert();
  const double t = tailwater - Invert();
  if (H <= 0 || H <= t || Stages.Empty()) return;
  const double C = CoefficientAt(H);
  result.Flow = C * Length * std::pow(H, 1.5) * Submergence(H, t, 1.5);
  result.Area = H * Length;
  if (SideZ > 0) {
    // The two sloping ends together form a vee notch of side slope SideZ.
    result.Flow += 0.8 * C * SideZ * std::pow(H, 2.5) * Submergence(H, t, 2.5);
    result.Area += SideZ * H * H;
  }
  result.Velocity = result.Area > 0 ? result.Flow / result.Area : 0;
  result.Control = fcWeir;
}

// ---- Sharp-crested vee or trapezoid weir ----

TDevSCVWeir::TDevSCVWeir(TPond* pond) : TDevSCVWeir(pond, TDeviceType::SCVWeir) {}

TDevSCVWeir::TDevSCVWeir(TPond* pond, TDeviceType type)
    : TDevice(pond, type), C(InCalcUnits(*this, VeeCoefficient)) {}

void TDevSCVWeir::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadFileValue(lines, "Angle", TUnitType::None, Angle);
  ReadFileValue(lines, "C", TUnitType::WeirCoef, C, TQuantity::Coefficient);
  ReadFileValue(lines, "Length", TUnitType::Length, Length, TQuantity::Length);
}

void TDevSCVWeir::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  lines.push_back(FileValueLine("Angle", TUnitType::None, Angle));
  // Always: a line left out reads as the coefficient a new weir has, which a C of 0 is not.
  lines.push_back(FileValueLine("C", TUnitType::WeirCoef, C));
  if (Length > 0) lines.push_back(FileValueLine("Length", TUnitType::Length, Length));
}

void TDevSCVWeir::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& weir = static_cast<const TDevSCVWeir&>(source);
  Pond->SetFloatField(Angle, weir.Angle, notify);
  Pond->SetFloatField(C, weir.C, notify);
  Pond->SetFloatField(Length, weir.Length, notify);
}

double TDevSCVWeir::SideSlope() const { return std::tan(Angle / 2 * std::numbers::pi / 180); }

void TDevSCVWeir::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  result = TrapezoidWeirFlow(C, Length, SideSlope(), Rise(), headwater - Invert(),
                             tailwater - Invert());
}

// ---- Dam breach ----

TDevBreach::TDevBreach(TPond* pond) : TDevSCVWeir(pond, TDeviceType::Breach) {}

void TDevBreach::ReadFromList(TStringList& lines) {
  TDevSCVWeir::ReadFromList(lines);
  ReadFileValue(lines, "StartElev", TUnitType::Length, StartElev);
  ReadFileValue(lines, "StartTime", TUnitType::Time, StartTime);
  ReadFileValue(lines, "BreachTime", TUnitType::Time, BreachTime);
}

void TDevBreach::WriteToList(TStringList& lines) const {
  TDevSCVWeir::WriteToList(lines);
  if (StartElev != 0) lines.push_back(FileValueLine("StartElev", TUnitType::Length, StartElev));
  if (StartTime != 0) lines.push_back(FileValueLine("StartTime", TUnitType::Time, StartTime));
  if (BreachTime != 0) lines.push_back(FileValueLine("BreachTime", TUnitType::Time, BreachTime));
}

void TDevBreach::Assign(const TDevice& source, bool notify) {
  TDevSCVWeir::Assign(source, notify);
  const auto& breach = static_cast<const TDevBreach&>(source);
  Pond->SetFloatField(StartElev, breach.StartElev, notify);
  Pond->SetFloatField(StartTime, breach.StartTime, notify);
  Pond->SetFloatField(BreachTime, breach.BreachTime, notify);
}

void TDevBreach::Validate() {
  if (Validated) return;
  if (BreachTime <= 0) throw Exception("Breach Time must be >0");
  TDevSCVWeir::Validate();
}

void TDevBreach::ResetState(bool active) {
  OpenFraction = active ? 1 : 0;
  BreachStart = -1;
  BreachWSE = 0;
}

void TDevBreach::AddRunMessages(const TUnit& elevationUnit) {
  if (BreachStart >= 0) AddStartedHint(BreachStart, BreachWSE, elevationUnit);
  if (IsTimeDependent()) return;
  // Static routing routes the pond through one rating: a breach started by the water is in it
  // whole above its start elevation and not below, never forming and never staying open; one
  // started by the clock never starts.
  if (StartElev != 0) {
    if (Pond->PeakElevation() >= StartElev)
      Pond->AddMessage("[60] Warning: " + GetDescription() +
                       " not formed over time: Stor-Ind takes it whole whenever the water stands above " +
                       MesgQuantity(elevationUnit, StartElev) +
                       " and closed below (Dyn-Stor-Ind forms it and keeps it open)");
  } else if (StartTime <= Project->TimeSpanEnd) {
    Pond->AddMessage("[60] Warning: " + GetDescription() + " not operated: Stor-Ind has no time line to start it on " +
                     "(Dyn-Stor-Ind starts it at " + Project->GetUnit("RealTime").FormatValue(StartTime, true) + ")");
  }
}

void TDevBreach::AdjustElevations(double delta) {
  SetInvert(Invert() + delta);
  if (StartElev != 0) StartElev += delta;
}

void TDevBreach::FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater,
                         double tailwater, double step) {
  const double now = Project->TimeAtStep(step);
  double start = BreachStart;  // s
  bool started = BreachStart >= 0;
  if (!started && OpenFraction < 1) {
    const bool starts =
        StartElev != 0 ? headwater >= StartElev : (step >= 0 && now >= StartTime);
    if (starts) {
      // Outside the time line (tables, reports) there is no time to form in: the breach is
      // taken as fully formed at once, with no start time.
      if (step < 0) {
        OpenFraction = 1;
        start = -1;
      } else {
        start = now;
        started = true;
      }
      if (mode != fmTrial) {
        BreachStart = start;
        BreachWSE = headwater;
        Pond->NoteSwitch(0);
      }
    }
  }
  const double z = SideSlope();
  if (!started) {
    if (OpenFraction >= 1)
      result = TrapezoidWeirFlow(C, Length, z, Rise(), headwater - Invert(), tailwater - Invert());
    return;
  }
  // An evaluation outside the time line does not advance the opening.
  if (step >= 0) OpenFraction = std::min((now - start) / BreachTime, 1.0);
  if (OpenFraction <= 0) return;
  const double depth = Rise() * OpenFraction;
  const double bottom = Invert() + Rise() - depth;
  result = TrapezoidWeirFlow(C, Length, z, depth, headwater - bottom, tailwater - bottom);
}

// ---- Weirs described by a table of elevations ----

template <class TRow>
TDevTableWeir<TRow>::TDevTableWeir(TPond* pond, TDeviceType type, const char* rowKey,
                                   double englishCoefficient)
    : TDevice(pond, type), C(InCalcUnits(*this, englishCoefficient)), RowKey(rowKey) {}

template <class TRow>
void TDevTableWeir<TRow>::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadFileValue(lines, "C", TUnitType::WeirCoef, C);
  Rows.Read(lines, RowKey, *Project);
}

template <class TRow>
void TDevTableWeir<TRow>::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  lines.push_back(FileValueLine("C", TUnitType::WeirCoef, C));
  Rows.Write(lines, RowKey, *Project);
}

template <class TRow>
void TDevTableWeir<TRow>::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& weir = static_cast<const TDevTableWeir&>(source);  // same type: checked above
  Pond->SetFloatField(C, weir.C, notify);
  Rows.Assign(*Pond, weir.Rows, notify);
}

template <class TRow>
double TDevTableWeir<TRow>::BaseElevation() const {
  return Invert() == 0 && !Rows.Empty() ? LowRowElev() : Invert();
}

template <class TRow>
void TDevTableWeir<TRow>::AdjustElevations(double delta) {
  if (Invert() != 0) {
    SetInvert(Invert() + delta);
    return;
  }
  for (TRow& row : Rows) row.Elev += delta;
}

template <class TRow>
void TDevTableWeir<TRow>::SetRows(const TDynamicRealArray& first,
                                  const TDynamicRealArray& second) {
  Validated = false;
  Rows.Set(first, second);
}

template <class TRow>
void TDevTableWeir<TRow>::SetRowCount(int count) {
  Validated = false;
  Rows.SetCount(count);
}

template class TDevTableWeir<TCustWeirStage>;
template class TDevTableWeir<TAsymWeirStation>;

// ---- Custom weir/orifice ----

TDevCustWeir::TDevCustWeir(TPond* pond)
    : TDevTableWeir(pond, TDeviceType::CustWeir, "Stage", VeeCoefficient) {}

double TDevCustWeir::Rise() const {
  if (Rows.Empty() || Rows.back().Width <= 0) return 0;
  return Rows.back().Elev - Rows.front().Elev;
}

double TDevCustWeir::LowRowElev() const { return Rows.Empty() ? 0 : Rows.front().Elev; }

double TDevCustWeir::HighRowElev() const { return Rows.Empty() ? 0 : Rows.back().Elev; }

void TDevCustWeir::AddCriticalElevations(TCriticalElevations& points) const {
  TDevice::AddCriticalElevations(points);
  for (int k = 1; k < Rows.Count(); ++k) points.IfHigher(Invert() + Rows[k].Elev);
}

void TDevCustWeir::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                           double tailwater, double /*step*/) {
  if (Rows.Empty()) return;
  const double base = Invert() + Rows.front().Elev;
  const double H = headwater - base;
  const double t = tailwater - base;
  if (H <= 0 || H <= t) return;
  for (int j = 1; j < Rows.Count(); ++j) {
    const TCustWeirStage& lower = Rows[j - 1];
    const TCustWeirStage& upper = Rows[j];
    const double s = lower.Elev - Rows.front().Elev;  // segment bottom above the base
    if (H - s <= 0) break;
    const double height = upper.Elev - lower.Elev;
    if (height <= 0) continue;
    const double width = lower.Width;
    const double z = (upper.Width - lower.Width) / (2 * height);
    if (width == 0 && z == 0) continue;
    const TDeviceFlowData segment = TrapezoidWeirFlow(C, width, z, height, H - s, t - s);
    result.Flow += segment.Flow;
    result.Area += segment.Area;
    result.Control = segment.Control;
  }
  if (result.Area > 0) result.Velocity = result.Flow / result.Area;
}

// ---- Asymmetrical weir ----

TDevAsymWeir::TDevAsymWeir(TPond* pond)
    : TDevTableWeir(pond, TDeviceType::AsymWeir, "Station", RectangularCoefficient) {}

double TDevAsymWeir::LowRowElev() const {
  if (Rows.Empty()) return 0;
  return std::min_element(Rows.begin(), Rows.end(),
                          [](const auto& a, const auto& b) { return a.Elev < b.Elev; })
      ->Elev;
}

double TDevAsymWeir::HighRowElev() const {
  if (Rows.Empty()) return 0;
  return std::max_element(Rows.begin(), Rows.end(),
                          [](const auto& a, const auto& b) { return a.Elev < b.Elev; })
      ->Elev;
}

void TDevAsymWeir::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                           double tailwater, double /*step*/) {
  if (Rows.Empty()) return;
  const double top = Invert() + Rows.front().Elev;
  for (int i = 0; i + 1 < Rows.Count(); ++i) {
    const double width = Rows[i + 1].Station - Rows[i].Station;
    if (width <= 0) continue;
    const double e1 = Invert() + Rows[i].Elev;
    const double e2 = Invert() + Rows[i + 1].Elev;
    const double low = std::min(e1, e2);
    const double high = std::max(e1, e2);
    AddFlows(result, SlopedSegmentWeirFlow(C, width, high - low, top - high, headwater - low,
                                           tailwater - low));
  }
  if (result.Flow > 0) result.Control = fcWeir;
}
