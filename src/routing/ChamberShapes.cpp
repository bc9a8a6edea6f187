// The simple storage shapes: prismatoid, vertical cone or cylinder, pipe of any conduit shape,
// parabolic arch. Each evaluates its shape, again grown by the wall, and scales the record.
#include "routing/Chambers.h"

#include <algorithm>
#include <cmath>

#include "project/Project.h"
#include "project/Sutils.h"
#include "routing/Pond.h"

namespace {

std::string FormatIn(const TProject& project, const char* unit, double value, bool withLabel = true) {
  return project.GetUnit(unit).FormatValue(value, withLabel);
}

// "  Z=" + the side slope, when the sides slope.
std::string SideSlopeText(const TProject& project, double sideZ) {
  return sideZ != 0 ? "  Z=" + FormatIn(project, "SideZ", sideZ, false) : std::string();
}

// How far each bottom dimension grows when a wall of thickness t covers a side sloping z.
double SlopedWallGrowth(double wallThick, double sideZ) {
  return 2 * wallThick * std::sqrt(sideZ * sideZ + 1);
}

}  // namespace

// ---- Prismatoid ----

TChamberDimensions TChamberPrism::Dimensions() {
  return {{"Height", TUnitType::Length, &Height},
          {"BotWidth", TUnitType::Length, &BotWidth},
          {"BotLength", TUnitType::Length, &BotLength},
          {"SideZ", TUnitType::None, &SideZ, TQuantity::SideSlope}};
}

void TChamberPrism::Validate() {
  if (Validated) return;
  if (Height <= 0) throw Exception("Height must be >0");
  if (BotWidth < 0) throw Exception("Bottom Width can't be <0");
  if (BotLength < 0) throw Exception("Bottom Length can't be <0");
  if (SideZ < 0) throw Exception("Side-Z can't be <0");
  if ((BotWidth == 0 || BotLength == 0) && SideZ == 0)
    throw Exception("Bottom area and/or Side-Z must be >0");
  TChamber::Validate();
}

void TChamberPrism::GetDescription(std::string& text) const {
  text.clear();
  if (BotWidth > 0) text = FormatIn(*Project, "BoxDim", BotWidth) + "W";
  if (BotLength > 0) text += (text.empty() ? "" : " x ") + FormatIn(*Project, "BoxDim", BotLength) + "L";
  if (!text.empty()) text += " x ";
  text += FormatIn(*Project, "BoxDim", Height) + "H " + TPondElement::GetDescription();
  text += SideSlopeText(*Project, SideZ);
}

void TChamberPrism::StageAt(TStorageData& r, double elevation) {
  const double depth = elevation - Invert();
  r = PrismatoidStage(SideZ, BotLength, BotWidth, Height, depth);
  if (WallThick > 0) {
    const double grow = SlopedWallGrowth(WallThick, SideZ);
    AddWall(r, PrismatoidStage(SideZ, BotLength + grow, BotWidth + grow, Height, depth));
  }
  ScaleStage(r, -1);
}

void TChamberPrism::GetProfileExtents(TProfileExtents& extents) const {
  extents.fill(0);
  SetProfileHeights(extents);
  const double scale = std::sqrt(StoreMult);
  extents[0] = scale * (Height * SideZ * 2 + BotLength);
  extents[1] = scale * (Height * SideZ * 2 + BotWidth);
  extents[6] = extents[0];
}

// ---- Vertical cone or cylinder ----

TChamberDimensions TChamberCone::Dimensions() {
  return {{"Height", TUnitType::Length, &Height},
          {"BotDiam", TUnitType::Length, &BotDiam},
          {"SideZ", TUnitType::None, &SideZ, TQuantity::SideSlope}};
}

void TChamberCone::Validate() {
  if (Validated) return;
  if (Height <= 0) throw Exception("Height must be >0");
  if (BotDiam < 0) throw Exception("Bottom Diameter can't be <0");
  if (SideZ < 0) throw Exception("Side-Z can't be <0");
  if (BotDiam == 0 && SideZ == 0) throw Exception("Bottom Diameter and/or Side-Z required");
  TChamber::Validate();
}

void TChamberCone::GetDescription(std::string& text) const {
  text.clear();
  if (BotDiam > 0) text = FormatIn(*Project, "BoxDim", BotDiam) + "D x ";
  text += FormatIn(*Project, "BoxDim", Height) + "H " + TPondElement::GetDescription();
  text += SideSlopeText(*Project, SideZ);
}

void TChamberCone::StageAt(TStorageData& r, double elevation) {
  const double depth = elevation - Invert();
  r = ConeStage(SideZ, BotDiam, Height, depth);
  if (WallThick > 0)
    AddWall(r, ConeStage(SideZ, BotDiam + SlopedWallGrowth(WallThick, SideZ), Height, depth));
  ScaleStage(r, -1);
}

void TChamberCone::GetProfileExtents(TProfileExtents& extents) const {
  extents.fill(0);
  SetProfileHeights(extents);
  extents[0] = std::sqrt(StoreMult) * (Height * SideZ * 2 + BotDiam);
  extents[1] = extents[0];
  extents[6] = extents[0];
}

// ---- Pipe ----

TChamberDimensions TChamberPipe::Dimensions() {
  return {{"Length", TUnitType::Length, &Length}, {"Slope", TUnitType::None, &Slope, TQuantity::Slope}};
}

void TChamberPipe::ReadFromList(TStringList& lines) {
  TChamber::ReadFromList(lines);
  ReadPipeShape(lines, Shape, *Project);
  InnerCache.Reset();
  WallCache.Reset();
}

void TChamberPipe::WriteToList(TStringList& lines) const {
  WriteElementLines(lines);
  WritePipeShape(lines, Shape, *Project);
  WriteDimensions(lines);
}

void TChamberPipe::Validate() {
  InnerCache.Reset();
  WallCache.Reset();
  if (Validated) return;
  if (Shape.Shape == TPipeShapeType::None) throw Exception("Undefined pipe shape");
  if (!(Shape.Diam > 0 || (Shape.Width > 0 && Shape.Height > 0))) throw Exception("Shape must be >0");
  if (Length <= 0) throw Exception("Length must be >0");
  if (Slope < 0) throw Exception("Slope cannot be <0");
  TChamber::Validate();
}

void TChamberPipe::GetDescription(std::string& text) const {
  const TPipeShapeText texts = PipeShapeText(Shape, *Project, false);
  text = texts.Size + texts.ShapeName + " " + TPondElement::GetDescription();
}

void TChamberPipe::GetDetails(std::string& text) const {
  text = "L= " + FormatIn(*Project, "ReachLen", Length);
  if (Slope != 0) text += "  S= " + FormatIn(*Project, "SlopeA", Slope);
}

void TChamberPipe::Assign(const TChamber& source, bool notify) {
  TChamber::Assign(source, notify);
  const auto& from = static_cast<const TChamberPipe&>(source);
  if (Shape != from.Shape) {
    Shape = from.Shape;
    if (notify) Pond->Changed(false, true, true);
  }
  InnerCache.Reset();
  WallCache.Reset();
}

void TChamberPipe::StageAt(TStorageData& r, double elevation) {
  r = PipeStage(InnerCache, Shape, WettedEnds, IntSteps, Slope, Length, elevation - Invert());
  if (WallThick > 0) {
    const TStorageData outer = PipeStage(WallCache, ExpandShape(Shape, WallThick), WettedEnds,
                                         IntSteps, Slope, Length, elevation - (Invert() - WallThick));
    AddWall(r, outer);
  }
  ScaleStage(r, -1);
}

double TChamberPipe::Rise() const { return std::max(Shape.Height, Shape.Diam); }

double TChamberPipe::Top() const { return Invert() + Length * Slope + Rise() + WallThick; }

void TChamberPipe::GetProfileExtents(TProfileExtents& extents) const {
  extents.fill(0);
  SetProfileHeights(extents);
  extents[0] = Length;
  extents[1] = std::max(Shape.Width, Shape.Diam) * StoreMult;
  extents[6] = extents[0];
}

// ---- Parabolic arch ----

TChamberDimensions TChamberArch::Dimensions() {
  return {{"Width", TUnitType::Length, &Width},
          {"Height", TUnitType::Length, &Height},
          {"Length", TUnitType::Length, &Length}};
}

void TChamberArch::Validate() {
  if (Validated) return;
  if (Width <= 0) throw Exception("Width must be >0");
  if (Height <= 0) throw Exception("Height must be >0");
  if (Length <= 0) throw Exception("Length must be >0");
  TChamber::Validate();
}

void TChamberArch::GetDescription(std::string& text) const {
  text = FormatIn(*Project, "ChambDim", Width) + "W x " + FormatIn(*Project, "ChambDim", Height) +
         "H x " + FormatIn(*Project, "BoxDim", Length) + "L " + TPondElement::GetDescription();
}

void TChamberArch::StageAt(TStorageData& r, double elevation) {
  const double depth = elevation - Invert();
  r = ArchStage(WettedEnds, Length, Height, Width, depth);
  if (WallThick > 0)
    AddWall(r, ArchStage(WettedEnds, Length, Height + WallThick, Width + 2 * WallThick, depth));
  ScaleStage(r, -1);
}

void TChamberArch::GetProfileExtents(TProfileExtents& extents) const {
  extents.fill(0);
  SetProfileHeights(extents);
  extents[0] = Length;
  extents[1] = Width * StoreMult;
  extents[6] = extents[0];
}
