// The special (user-defined) outlet device: a rating table of head against flow, interpolated
// linearly.
#include "routing/DevSpecial.h"

#include <algorithm>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Pond.h"

TDevSpecial::TDevSpecial(TPond* pond) : TDevice(pond, TDeviceType::Special) {}

void TDevSpecial::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  std::string value;
  if (TakeKeyValue(lines, "Locked", value)) Locked = StrToBool(value);
  if (TakeKeyValue(lines, "Extrapolate", value)) Extrapolate = StrToBool(value);
  if (TakeKeyValue(lines, "HeadLoss", value)) HeadLoss = StrToBool(value);
  Stages.Read(lines, "Stage", *Project);
}

void TDevSpecial::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  if (Locked) lines.push_back("Locked=" + BoolToStr(true));
  if (Extrapolate) lines.push_back("Extrapolate=" + BoolToStr(true));
  if (HeadLoss) lines.push_back("HeadLoss=" + BoolToStr(true));
  Stages.Write(lines, "Stage", *Project);
}

void TDevSpecial::Validate() {
  if (Validated) return;
  if (!Stages.Empty() && Stages.front().Head != 0 && (Invert() != 0 || HeadLoss))
    throw Exception("First Head must be zero");
  for (int i = 1; i < Stages.Count(); ++i)
    if (!(Stages[i].Head > Stages[i - 1].Head))
      throw Exception("Head in row " + IntToStr(i + 1) + " must be greater than the head in row " +
                      IntToStr(i));
  TDevice::Validate();
}

void TDevSpecial::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& special = static_cast<const TDevSpecial&>(source);  // same type: checked above
  SetFlagField(Locked, special.Locked, notify);
  SetFlagField(Extrapolate, special.Extrapolate, notify);
  SetFlagField(HeadLoss, special.HeadLoss, notify);
  Stages.Assign(*Pond, special.Stages, notify);
}

double TDevSpecial::BaseElevation() const {
  return Stages.Empty() ? Invert() : Invert() + Stages.front().Head;
}

double TDevSpecial::TopElevation() const {
  return Stages.Empty() ? Invert() : Invert() + Stages.back().Head;
}

double TDevSpecial::Rise() const {
  if (Extrapolate || Stages.Empty()) return 0;
  return Stages.back().Head - Stages.front().Head;
}

void TDevSpecial::AdjustElevations(double delta) {
  if (!Stages.Empty() && Stages.front().Head != 0) {
    for (TSpecStage& row : Stages) row.Head += delta;
  } else {
    SetInvert(Invert() + delta);
  }
}

void TDevSpecial::AddCriticalElevations(TCriticalElevations& points) const {
  TDevice::AddCriticalElevations(points);
  for (int k = 1; k < Stages.Count(); ++k) points.IfHigher(Invert() + Stages[k].Head);
}

bool TDevSpecial::FlowStraightBetween(std::vector<double>& kinks, double& largestFlow) const {
  const std::size_t count = Stages.Count();
  if (HeadLoss || !Validated || count < 2 || !(DischMult >= 0) || Stages.front().Flow != 0)
    return false;
  largestFlow = 0;
  for (const TSpecStage& row : Stages) {
    if (!(row.Flow >= 0)) return false;
    largestFlow = std::max(largestFlow, row.Flow * DischMult);
  }
  if (Extrapolate && Stages[count - 1].Flow < Stages[count - 2].Flow) return false;
  for (const TSpecStage& row : Stages) kinks.push_back(Invert() + row.Head);
  return true;
}

void TDevSpecial::SetStages(const TDynamicRealArray& heads, const TDynamicRealArray& flows) {
  Validated = false;
  Stages.Set(heads, flows);
}

void TDevSpecial::SetStageCount(int count) {
  Validated = false;
  Stages.SetCount(count);
}

inline void TDevSpecial::Rate(TDeviceFlowData& result, double headwater, double tailwater) {
  double head = HeadLoss ? headwater - std::max(tailwater, Invert()) : headwater - Invert();
  const std::size_t count = Stages.Count();
  if (count < 2 || head <= Stages.front().Head) return;
  // The first row from the second whose head reaches h (count: none). Heads rise, so the rows
  // that reach it follow those that do not, and the search may start from any row: the first
  // never reaches it.
  std::size_t above = std::min(FAboveRow, count);
  while (above < count && !(Stages[above].Head >= head)) ++above;
  while (Stages[above - 1].Head >= head) --above;
  FAboveRow = above;
  if (above == count) {
    above = count - 1;
    if (!Extrapolate) head = Stages.back().Head;
  }
  const TSpecStage& lower = Stages[above - 1];
  const TSpecStage& upper = Stages[above];
  result.Flow =
      lower.Flow + (upper.Flow - lower.Flow) * (head - lower.Head) / (upper.Head - lower.Head);
  result.Control = fcCustom;
}

void TDevSpecial::ComputeFlow(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                              double tailwater, double /*step*/) {
  if (!Validated) Validate();
  result = {};
  Rate(result, headwater, tailwater);
  ApplyMultiplierRule(result, MultiplierRule(), DischMult);
}

void TDevSpecial::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  Rate(result, headwater, tailwater);
}
