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
  while (TakeKeyValue(lines, "Stage", value)) {
    std::string text = value;
    try {
      TSpecStage row;
      row.Head = Project->ParseFileValue(text, TUnitType::Length, false);
      row.Flow = Project->ParseFileValue(text, TUnitType::Flow, false);
      Stages.push_back(row);
    } catch (const Exception& e) {
      throw Exception("Invalid Stage line: " + value + "\r" + e.Message);
    }
  }
}

void TDevSpecial::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  if (Locked) lines.push_back("Locked=" + BoolToStr(true));
  if (Extrapolate) lines.push_back("Extrapolate=" + BoolToStr(true));
  if (HeadLoss) lines.push_back("HeadLoss=" + BoolToStr(true));
  for (const TSpecStage& row : Stages)
    lines.push_back("Stage=" + Project->FormatFileValue(TUnitType::Length, false, row.Head) + " " +
                    Project->FormatFileValue(TUnitType::Flow, false, row.Flow));
}

void TDevSpecial::Validate() {
  if (Validated) return;
  if (!Stages.empty() && Stages.front().Head != 0 && (Invert() != 0 || HeadLoss))
    throw Exception("First Head must be zero");
  for (std::size_t i = 1; i < Stages.size(); ++i)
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
  if (special.StageCount() != StageCount()) {
    SetStageCount(special.StageCount());
    if (notify) Pond->Changed(false, true, true);
  }
  for (std::size_t i = 0; i < Stages.size(); ++i) {
    Pond->SetFloatField(Stages[i].Head, special.Stages[i].Head, notify);
    Pond->SetFloatField(Stages[i].Flow, special.Stages[i].Flow, notify);
  }
}

double TDevSpecial::BaseElevation() const {
  return Stages.empty() ? Invert() : Invert() + Stages.front().Head;
}

double TDevSpecial::TopElevation() const {
  return Stages.empty() ? Invert() : Invert() + Stages.back().Head;
}

double TDevSpecial::Rise() const {
  if (Extrapolate || Stages.empty()) return 0;
  return Stages.back().Head - Stages.front().Head;
}

void TDevSpecial::AdjustElevations(double delta) {
  if (!Stages.empty() && Stages.front().Head != 0) {
    for (TSpecStage& row : Stages) row.Head += delta;
  } else {
    SetInvert(Invert() + delta);
  }
}

void TDevSpecial::SetStages(const TDynamicRealArray& heads, const TDynamicRealArray& flows) {
  if (heads.size() != flows.size())
    throw InternalError("Rating table heads and flows differ in length");
  SetStageCount(static_cast<int>(heads.size()));
  for (std::size_t i = 0; i < heads.size(); ++i) Stages[i] = TSpecStage{heads[i], flows[i]};
}

void TDevSpecial::SetStageCount(int count) {
  Validated = false;
  Stages.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void TDevSpecial::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  double head = HeadLoss ? headwater - std::max(tailwater, Invert()) : headwater - Invert();
  if (Stages.size() < 2 || head <= Stages.front().Head) return;
  const auto above = std::find_if(Stages.begin() + 1, Stages.end(),
                                  [head](const TSpecStage& row) { return row.Head >= head; });
  const std::size_t i = above == Stages.end() ? Stages.size() - 1 : above - Stages.begin();
  if (above == Stages.end() && !Extrapolate) head = Stages.back().Head;
  const TSpecStage& lower = Stages[i - 1];
  const TSpecStage& upper = Stages[i];
  result.Flow =
      lower.Flow + (upper.Flow - lower.Flow) * (head - lower.Head) / (upper.Head - lower.Head);
  result.Control = fcCustom;
}
