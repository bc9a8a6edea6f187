// The orifice/grate outlet device: the orifice laws of Hutils (Q = Cd A sqrt(2 g h) with an
// optional weir check) over rows of openings, limited by a grate in the horizontal plane.
#include "routing/DevOrifice.h"

#include <cmath>
#include <numbers>

#include "project/Project.h"
#include "project/Sutils.h"
#include "routing/Pond.h"

namespace {

bool IsDefined(const TOrificeOpening& opening) {
  return opening.Diam > 0 || (opening.Width > 0 && opening.Height > 0);
}

double SinDegrees(double angle) { return std::sin(angle * std::numbers::pi / 180); }

}  // namespace

TDevOrifice::TDevOrifice(TPond* pond) : TDevice(pond, TDeviceType::Orifice) {}

void TDevOrifice::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadOpening(lines, "", Opening);
  ReadOpening(lines, "G", Grate);
  ReadFileValue(lines, "C", TUnitType::None, C, TQuantity::Coefficient);
  std::string value;
  if (TakeKeyValue(lines, "WeirFlow", value)) WeirFlow = StrToBool(value);
  if (TakeKeyValue(lines, "Plane", value)) Plane = StrToOrientation(value);
  if (ReadFileValue(lines, "Angle", TUnitType::None, Angle)) Plane = TOrientation::Custom;
  double rows = 0;
  if (ReadFileValue(lines, "RowMult", TUnitType::None, rows)) {
    // The count comes from the file: one that does not fit an integer is refused, not wrapped.
    if (!(std::fabs(rows) < 2e9)) throw Exception("Row multiplier out of range: " + FloatToStrG(rows));
    RowMult = static_cast<int32_t>(std::lround(rows));
  }
  ReadFileValue(lines, "RowSpace", TUnitType::Length, RowSpace, TQuantity::Length);
}

void TDevOrifice::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  WriteOpening(lines, "", Opening);
  WriteOpening(lines, "G", Grate);
  lines.push_back(FileValueLine("C", TUnitType::None, C));
  if (!WeirFlow) lines.push_back("WeirFlow=" + BoolToStr(false));
  if (Plane == TOrientation::Custom)
    lines.push_back(FileValueLine("Angle", TUnitType::None, Angle));
  else
    lines.push_back("Plane=" + OrientationToStr(Plane));
  if (RowMult != 1) {
    lines.push_back("RowMult=" + IntToStr(RowMult));
    if (Plane != TOrientation::Horiz)
      lines.push_back(FileValueLine("RowSpace", TUnitType::Length, RowSpace));
  }
}

void TDevOrifice::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& orifice = static_cast<const TDevOrifice&>(source);  // same type: checked above
  AssignOpening(Opening, orifice.Opening, notify);
  AssignOpening(Grate, orifice.Grate, notify);
  Pond->SetFloatField(C, orifice.C, notify);
  SetFlagField(WeirFlow, orifice.WeirFlow, notify);
  Pond->SetOrientationField(Plane, orifice.Plane, notify);
  Pond->SetFloatField(Angle, orifice.Angle, notify);
  Pond->SetIntField(RowMult, orifice.RowMult, notify);
  Pond->SetFloatField(RowSpace, orifice.RowSpace, notify);
}

void TDevOrifice::Validate() {
  if (Validated) return;
  if (RowMult <= 0) throw Exception("Row multiplier must be >0");
  TDevice::Validate();
}

double TDevOrifice::RowRise() const {
  return Plane == TOrientation::Custom ? RowSpace * SinDegrees(Angle) : RowSpace;
}

double TDevOrifice::TopElevation() const {
  if (Plane == TOrientation::Horiz) return Invert();
  double height = Opening.Diam > 0 ? Opening.Diam : Opening.Height;
  if (RowMult > 1) height += (RowMult - 1) * RowSpace;
  if (Plane == TOrientation::Custom) height *= SinDegrees(Angle);
  return Invert() + height;
}

bool TDevOrifice::HasSecondOpening() const {
  return Plane == TOrientation::Horiz && IsDefined(Grate);
}

int TDevOrifice::OrificeCount() const {
  return DischMult == std::floor(DischMult) && std::fabs(DischMult) < 2e9
             ? static_cast<int>(DischMult)
             : 1;
}

void TDevOrifice::OpeningArea(double& openArea, double& grateArea, double& ratio) const {
  openArea = OrificeCount() * OrificeArea(Opening) * RowMult;
  if (HasSecondOpening()) {
    grateArea = OrificeArea(Grate);
    ratio = openArea / grateArea;
  } else {
    grateArea = 0;
    ratio = 1;
  }
}

TDeviceFlowData TDevOrifice::OpeningFlow(const TOrificeOpening& opening, double elevation,
                                         double headwater, double tailwater) const {
  const double H = headwater - elevation;
  const double t = tailwater - elevation;
  if (Plane == TOrientation::Custom)
    return AngledOrificeFlow(opening, Units(), WeirFlow, C, H, t, Angle);
  return OrificeFlow(opening, Units(), Plane, WeirFlow, C, H, t);
}

void TDevOrifice::ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater,
                              double tailwater, double step) {
  if (!Validated) Validate();
  result = {};
  TDevOrifice::FlowLaw(mode, result, headwater, tailwater, step);
}

void TDevOrifice::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  result = OpeningFlow(Opening, Invert(), headwater, tailwater);
  if (Plane == TOrientation::Horiz) {
    ApplyDischargeMultiplier(result, RowMult);  // rows side by side in the same plane
  } else {
    for (int row = 1; row < RowMult; ++row) {
      const TDeviceFlowData higher =
          OpeningFlow(Opening, Invert() + row * RowRise(), headwater, tailwater);
      if (higher.Flow <= 0) break;  // the rows above a dry one are dry too
      AddFlows(result, higher);
    }
  }
  ApplyDischargeMultiplier(result, DischMult);
  if (HasSecondOpening())
    result = LesserFlow(result, OpeningFlow(Grate, Invert(), headwater, tailwater));
}
