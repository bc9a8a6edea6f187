// The reach's keys in its [NODE] section and its [STAGE] and [SEGMENT] sub-sections, read and
// written through the project file. The geometry kind is the one the keys read last imply.
#include "routing/Reach.h"

#include <cmath>

#include "project/Project.h"
#include "project/Sutils.h"

namespace {

// A file number: the whole value must be one number of the unit type (calculation units back).
bool TakeFileNumber(TStringList& lines, const char* key, const TProject& project, TUnitType type,
                    double& number) {
  std::string value;
  if (!TakeKeyValue(lines, key, value)) return false;
  std::string text = value;
  number = project.ParseFileValue(text, type, false);
  if (!Trim(text).empty()) throw Exception("'" + value + "' is not a valid floating point value");
  return true;
}

// The sub-reach count, rounded to the nearest whole number.
int32_t SubReachesFromText(const std::string& text) {
  const double count = std::round(StrToFloatLoose(text));
  if (count > MaxSubReaches)
    throw Exception("Too many sub-reaches: " + text + " (at most " + IntToStr(MaxSubReaches) + ")");
  return count < 0 ? 0 : static_cast<int32_t>(count);
}

// "left right" or one slope for both sides.
void ParseSideSlopes(const std::string& value, double& left, double& right) {
  std::string text = value;
  left = TakeNumber(text);
  right = Trim(text).empty() ? left : TakeNumber(text);
  if (!Trim(text).empty()) throw Exception("'" + value + "' is not a valid floating point value");
}

bool IsMuskingumCunge(TReachMethod method) {
  return method == TReachMethod::MuskingumCunge || method == TReachMethod::DynMuskingumCunge;
}
bool IsConvex(TReachMethod method) {
  return method == TReachMethod::Convex || method == TReachMethod::DynConvex;
}

}  // namespace

void TReach::ReadFromList(TStringList& lines) {
  TNode::ReadFromList(lines);
  const TProject& project = *Project;
  double number = 0;
  const auto take = [&](const char* key, TUnitType type) {
    return TakeFileNumber(lines, key, project, type, number);
  };
  std::string value;

  if (take("DischMult", TUnitType::None)) SetDischMult(number);
  TPipeShape shape = Shape;
  if (ReadPipeShape(lines, shape, project)) {
    SetPipeShape(shape);
  } else {
    Shape = shape;  // keys that describe no shape still arrive
  }
  if (take("TopWidth", TUnitType::Length)) {
    SetFloatField(TopWidth, number);
    SetGeometryKind(TReachGeometry::Parabolic);
  }
  if (take("BotWidth", TUnitType::Length)) {
    SetFloatField(BotWidth, number);
    SetGeometryKind(TReachGeometry::Trapezoid);
  }
  if (TakeKeyValue(lines, "SideZ", value)) {
    double left = 0, right = 0;
    ParseSideSlopes(value, left, right);
    SetFloatField(SideZLeft, left);
    SetFloatField(SideZRight, right);
    SetGeometryKind(TReachGeometry::Trapezoid);
  }
  if (take("Depth", TUnitType::Length)) SetFloatField(Depth, number);
  if (take("Length", TUnitType::Length)) SetLength(number);
  TMannings mannings;
  ReadManning(lines, mannings);
  SetMannings(mannings);
  if (take("InletInvert", TUnitType::Length)) SetInletInvert(number);
  if (take("OutletInvert", TUnitType::Length)) SetOutletInvert(number);
  if (take("FloodDepth", TUnitType::Length)) SetFloodDepth(number);
  if (take("RefFlow", TUnitType::Flow)) SetRefFlow(number);
  if (take("mFactor", TUnitType::None)) SetMFactor(number);
  if (take("Cvalue", TUnitType::None)) SetCValue(number);
  if (TakeKeyValue(lines, "SubReaches", value)) SetSubReaches(SubReachesFromText(value));
  if (TakeKeyValue(lines, "ManMode", value)) SetManMode(StrToManningMode(value));
  if (TakeKeyValue(lines, "Interp", value)) SetInterpMode(StrToInterpMode(value));
  if (TakeKeyValue(lines, "Overflow", value)) SetOverflow(StrToBool(value));
  CheckSectionEnd(lines, false);

  while (!lines.empty()) {
    const std::string header = Trim(lines.front());
    lines.erase(lines.begin());
    const std::string section = UpperCase(header);
    if (section == "[STAGE]") {
      TUserReachStage stage;
      if (take("Depth", TUnitType::Length)) stage.Depth = number;
      if (take("Area", TUnitType::Area)) stage.Area = number;
      if (take("Perim", TUnitType::Length)) {
        stage.Perim = number;
        SetGeometryKind(TReachGeometry::StageAreaPerim);
      }
      if (take("Disch", TUnitType::Flow)) {
        stage.Disch = number;
        SetGeometryKind(TReachGeometry::StageDischarge);
      }
      Stages.push_back(stage);
    } else if (section == "[SEGMENT]") {
      SetGeometryKind(TReachGeometry::CrossSection);
      TReachSegment segment;
      if (take("Dist", TUnitType::Length)) segment.Dist = number;
      if (take("Elev", TUnitType::Length)) segment.Elev = number;
      ReadManning(lines, segment.Mannings);
      Segments.push_back(segment);
    } else {
      throw Exception("Unknown section:\r" + header);
    }
    CheckSectionEnd(lines, false);
  }
  StagesValid = false;
  Changed(false, true, true);
}

void TReach::WriteToList(TStringList& lines, bool full) const {
  TNode::WriteToList(lines, full);
  const TProject& project = *Project;
  const auto write = [&](const char* key, TUnitType type, double value) {
    lines.push_back(std::string(key) + "=" + project.FormatFileValue(type, false, value));
  };
  const TReachMethod method = project.ReachMethod;
  const bool muskingum = IsMuskingumCunge(method);
  const bool convex = IsConvex(method);

  if (DischMult != 1) lines.push_back("DischMult=" + FloatToStrG(DischMult));
  if (Geometry == TReachGeometry::Pipe) WritePipeShape(lines, Shape, project);
  if (Geometry == TReachGeometry::Parabolic) write("TopWidth", TUnitType::Length, TopWidth);
  if (Geometry == TReachGeometry::Trapezoid) {
    if (BotWidth > 0) write("BotWidth", TUnitType::Length, BotWidth);
    if (SideZLeft > 0 || SideZRight > 0)
      lines.push_back("SideZ=" + FloatToStrG(SideZLeft) + " " + FloatToStrG(SideZRight));
  }
  if (Geometry == TReachGeometry::Trapezoid || Geometry == TReachGeometry::Parabolic)
    write("Depth", TUnitType::Length, Depth);
  if (Length > 0) write("Length", TUnitType::Length, Length);
  if (Mannings.N > 0) WriteManning(lines, Mannings);
  if (InletInvert != 0) write("InletInvert", TUnitType::Length, InletInvert);
  if (OutletInvert != 0) write("OutletInvert", TUnitType::Length, OutletInvert);
  if (FloodDepth != 0) write("FloodDepth", TUnitType::Length, FloodDepth);
  if ((muskingum || convex) && RefFlow > 0) write("RefFlow", TUnitType::Flow, RefFlow);
  if (muskingum && mFactor > 0) lines.push_back("mFactor=" + FloatToStrG(mFactor));
  if (convex && Cvalue > 0) lines.push_back("Cvalue=" + FloatToStrG(Cvalue));
  if ((muskingum || convex) && SubReaches > 0) lines.push_back("SubReaches=" + IntToStr(SubReaches));
  if (IsCrossSection() && ManMode != TManningMode::Const)
    lines.push_back("ManMode=" + ManningModeToStr(ManMode));
  if (UsesStageTable() && Interp != TInterpMode::Linear)
    lines.push_back("Interp=" + InterpModeToStr(Interp));
  if (Overflow) lines.push_back("Overflow=" + BoolToStr(true));

  if (UsesStageTable()) {
    for (const TUserReachStage& stage : Stages) {
      lines.push_back("[STAGE]");
      write("Depth", TUnitType::Length, stage.Depth);
      write("Area", TUnitType::Area, stage.Area);
      if (Geometry == TReachGeometry::StageDischarge)
        write("Disch", TUnitType::Flow, stage.Disch);
      else
        write("Perim", TUnitType::Length, stage.Perim);
    }
  }
  if (IsCrossSection()) {
    for (const TReachSegment& segment : Segments) {
      lines.push_back("[SEGMENT]");
      write("Dist", TUnitType::Length, segment.Dist);
      write("Elev", TUnitType::Length, segment.Elev);
      if (segment.Mannings.N > 0) WriteManning(lines, segment.Mannings);
    }
  }
}
