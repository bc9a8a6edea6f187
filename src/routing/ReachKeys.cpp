// The reach's keys in its [NODE] section and its [STAGE] and [SEGMENT] sub-sections, read and
// written through the project file. The geometry kind is the one the keys read last imply.
#include "routing/Reach.h"

#include <cmath>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"

namespace {

std::string KeyLine(const char* key, const std::string& value) { return std::string(key) + "=" + value; }

// The sub-reach count, rounded to the nearest whole number.
int32_t SubReachesFromText(const std::string& text) {
  const double count = std::round(StrToFloatLoose(text));
  if (count > MaxSubReaches)
    throw Exception("Too many sub-reaches: " + text + " (at most " + IntToStr(MaxSubReaches) + ")");
  return count < 0 ? 0 : static_cast<int32_t>(count);
}

// The writer keeps a Manning's n only above 0; an n it would drop is refused rather than lost.
void ReadReachManning(TStringList& lines, TMannings& mannings) {
  std::string value;
  const bool given = FindKeyValue(lines, "n", value) >= 0;
  ReadManning(lines, mannings);
  if (given && !(mannings.N > 0)) throw Exception(KeyLine("n", value) + "\rmust be above 0");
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
  const auto take = [&](const char* key, TUnitType type, TQuantity quantity) {
    return TakeRangedValue(lines, key, project, type, quantity, number);
  };
  std::string value;

  if (take("DischMult", TUnitType::None, TQuantity::Multiplier)) SetDischMult(number);
  TPipeShape shape = Shape;
  if (ReadPipeShape(lines, shape, project)) {
    SetPipeShape(shape);
  } else {
    Shape = shape;  // keys that describe no shape still arrive
  }
  if (take("TopWidth", TUnitType::Length, TQuantity::Length)) {
    SetFloatField(TopWidth, number);
    SetGeometryKind(TReachGeometry::Parabolic);
  }
  std::string trapezoidLine;  // the last key that made the reach a trapezoid
  if (take("BotWidth", TUnitType::Length, TQuantity::Length)) {
    trapezoidLine = "BotWidth=" + FloatToStrG(number);
    SetFloatField(BotWidth, number);
    SetGeometryKind(TReachGeometry::Trapezoid);
  }
  if (TakeKeyValue(lines, "SideZ", value)) {
    double left = 0, right = 0;
    ParseSideSlopes(value, left, right);
    trapezoidLine = KeyLine("SideZ", value);
    SetFloatField(SideZLeft, left);
    SetFloatField(SideZRight, right);
    SetGeometryKind(TReachGeometry::Trapezoid);
  }
  // Neither a width nor a side slope is a channel of no size, which the writer cannot describe.
  if (Geometry == TReachGeometry::Trapezoid && !trapezoidLine.empty() && !(BotWidth > 0) &&
      !(SideZLeft > 0) && !(SideZRight > 0))
    throw Exception(trapezoidLine + "\ra trapezoid needs a bottom width or a side slope");
  if (take("Depth", TUnitType::Length, TQuantity::Length)) SetFloatField(Depth, number);
  if (take("Length", TUnitType::Length, TQuantity::Length)) SetLength(number);
  TMannings mannings;
  ReadReachManning(lines, mannings);
  SetMannings(mannings);
  if (take("InletInvert", TUnitType::Length, TQuantity::Elevation)) SetInletInvert(number);
  if (take("OutletInvert", TUnitType::Length, TQuantity::Elevation)) SetOutletInvert(number);
  if (take("FloodDepth", TUnitType::Length, TQuantity::Length)) SetFloodDepth(number);
  // The writer keeps these only above 0, 0 meaning "worked out".
  if (take("RefFlow", TUnitType::Flow, TQuantity::Flow)) SetRefFlow(number);
  if (take("mFactor", TUnitType::None, TQuantity::Coefficient)) SetMFactor(number);
  if (take("Cvalue", TUnitType::None, TQuantity::Coefficient)) SetCValue(number);
  if (TakeKeyValue(lines, "SubReaches", value)) SetSubReaches(SubReachesFromText(value));
  if (TakeKeyValue(lines, "ManMode", value)) SetManMode(StrToManningMode(value));
  if (TakeKeyValue(lines, "Interp", value)) SetInterpMode(StrToInterpMode(value));
  if (TakeKeyValue(lines, "Overflow", value)) SetOverflow(StrToBool(value));
  CheckSectionEnd(lines, false);

  // Each row in one pass over the lines, so a long table reads in time linear in its rows.
  ReadEachSubSection(lines, [&](const std::string& line, TStringList& rows) {
    const std::string header = Trim(line);
    const std::string section = UpperCase(header);
    const auto takeRow = [&](const char* key, TUnitType type, TQuantity quantity) {
      return TakeRangedValue(rows, key, project, type, quantity, number);
    };
    if (section == "[STAGE]") {
      TUserReachStage stage;
      if (takeRow("Depth", TUnitType::Length, TQuantity::Length)) stage.Depth = number;
      if (takeRow("Area", TUnitType::Area, TQuantity::Area)) stage.Area = number;
      if (takeRow("Perim", TUnitType::Length, TQuantity::Length)) {
        stage.Perim = number;
        SetGeometryKind(TReachGeometry::StageAreaPerim);
      }
      if (takeRow("Disch", TUnitType::Flow, TQuantity::Flow)) {
        stage.Disch = number;
        SetGeometryKind(TReachGeometry::StageDischarge);
      }
      Stages.push_back(stage);
    } else if (section == "[SEGMENT]") {
      SetGeometryKind(TReachGeometry::CrossSection);
      TReachSegment segment;
      if (takeRow("Dist", TUnitType::Length, TQuantity::Elevation)) segment.Dist = number;
      if (takeRow("Elev", TUnitType::Length, TQuantity::Elevation)) segment.Elev = number;
      ReadReachManning(rows, segment.Mannings);
      Segments.push_back(segment);
    } else if (!header.empty()) {
      throw Exception("Unknown section:\r" + header);
    }
    CheckSectionEnd(rows, false);
  });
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
  WriteManning(lines, Mannings);  // a description stays even before its n is given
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
