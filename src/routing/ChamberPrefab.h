// Prefab chamber systems: a chamber model read from its definition file "<Model>.pxc" (a table of
// stages giving, per unit of chamber length, the inside and outside width at a depth), and the
// storage of a field of such chambers in rows, with row adjustments, end caps, headers, a stone
// border and perimeter walls (ChamberPrefabDef.cpp reads the file, ChamberPrefab.cpp stores).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "routing/Chambers.h"

class TProject;

// An inside value and an outside value; arithmetic is element by element.
struct TInOutPair {
  double Inside = 0;
  double Outside = 0;

  friend bool operator==(const TInOutPair&, const TInOutPair&) = default;
  friend TInOutPair operator+(TInOutPair a, TInOutPair b) { return {a.Inside + b.Inside, a.Outside + b.Outside}; }
  friend TInOutPair operator-(TInOutPair a, TInOutPair b) { return {a.Inside - b.Inside, a.Outside - b.Outside}; }
  friend TInOutPair operator*(TInOutPair a, TInOutPair b) { return {a.Inside * b.Inside, a.Outside * b.Outside}; }
  friend TInOutPair operator/(TInOutPair a, TInOutPair b) { return {a.Inside / b.Inside, a.Outside / b.Outside}; }
  friend TInOutPair operator*(TInOutPair a, double k) { return {a.Inside * k, a.Outside * k}; }
  friend TInOutPair operator/(TInOutPair a, double k) { return {a.Inside / k, a.Outside / k}; }
};
TInOutPair MaxPairs(const TInOutPair& a, const TInOutPair& b);

// One row of a stage table, per unit of chamber length; depths from the chamber's bottom.
struct TPrefabStage {
  double Depth = 0;       // length units
  TInOutPair Width;       // top width at the depth
  TInOutPair Section;     // cross-section area below the depth
  TInOutPair MaxWidth;    // greatest width at or below the depth
  TInOutPair Perimeter;   // wetted perimeter below the depth; the last stage's includes its width
};

// The stage at a depth and width above a stage below it: the trapezoid between them adds to the
// section, and each sloping side whose step holds water adds its length to the perimeter.
TPrefabStage StageAbove(const TPrefabStage& below, double depth, const TInOutPair& width);

// The system of chambers at an elevation (calculation units), inside and outside values.
struct TPrefabStageData {
  TInOutPair Volume;
  TInOutPair Width;
  TInOutPair Length;
  TInOutPair PlanArea;     // width x length
  TInOutPair MaxWidth;
  TInOutPair MaxPlanArea;  // max width x length
  TInOutPair Perimeter;
  TInOutPair WettedArea;   // perimeter x length
  TInOutPair Section;
  TInOutPair ScaledSection;  // section x the definition's storage multipliers
  bool BelowBottom = true;
  bool AboveTop = false;
};

// Where a chamber definition was found: its file, and the model and size it holds, which differ
// from those asked when the file was found through the rename table.
struct TPrefabSpec3 {
  std::string Path;
  std::string Model;
  std::string Size;
  bool Renamed = false;
};

// Reads "<Model>.pxc" from the project's folder, else from the Chambers folder, else through the
// rename table. "Chamber not specified" (9705) for an empty model; "Invalid chamber model: " + the
// model (9710) for a name that is not a plain file name ("/", "..", or a "\" that no file of those
// folders holds): a model from a project file never reaches outside those folders; "Unable to open
// chamber file: " + model (9710).
void OpenChamberFile(const std::string& model, const std::string& size, const TProject& project,
                     TStringList& lines, TPrefabSpec3& found);

// The size lines of a system's description (inside and outside, rows, caps, headers, border).
using TInOutText = std::array<std::string, 8>;

// The border around a field of chambers.
struct TBorderGeometry {
  double Area = 0;       // system area less the core's
  double Perimeter = 0;  // of the whole system
  double SystemArea = 0;
  double CoreWidth = 0, CoreLength = 0, SystemWidth = 0, SystemLength = 0;
  TInOutPair Volume;     // the border's share of the chambers' volume
  double Wall = 0;       // Volume.Outside - Volume.Inside
};

// What a chamber definition file gives, in calculation units (reset before every reading).
struct TPrefabDefinition {
  std::vector<TPrefabStage> Stages;
  double OverallWidth = 0, OverallHeight = 0, OverallLength = 0;
  double Overlap = 0;    // overall length - outside length
  double RowAdjust = 0;  // length change of a row ("rowadjust", else the overlap)
  double Rise = -1;      // height of the chamber's inside above its base
  double CapLength = 0, RowOffset = 0, Nesting = 0;
  bool HasRowAdjust = false;
  bool SplitRowAdjust = false;
  bool Headers = false;
  bool Hidden = false;
  bool AllowVoids = true;
  bool MultiLength = false;
  bool Pipe = false;  // built from a conduit shape with walls ("Type=Pipe")
  std::array<double, 3> Spacing{};
  std::array<double, 2> Bedding{};
  std::string Comment, Name, Url, Category;
  std::string Envelope = "Stone";
  TInOutPair Length;           // inside and outside length of one chamber
  TInOutPair StoreMult{1, 1};  // section multipliers
  TInOutPair Height;           // inside height and outside height
  double CapVolume = 0;        // storage of one end cap
  double CapValue2 = 0;
  std::array<double, 2> WallShares{};  // pipe definitions
  int32_t Spans = 1;
  TInOutPair PerimWall;        // fractions of a chamber's inside volume lost to perimeter walls
  TInOutPair Border;           // stone border at the sides and at the ends
  TInOutPair BorderMult{1, 1};
  int32_t WettedEnds = 0;
  TDynamicStringArray Sizes;
  TDynamicRealArray SizeHeights;
};

class TChamberPrefab : public TChamber {
public:
  explicit TChamberPrefab(TPond* pond);

  // ---- Storage element operations ----
  // The chamber keys, then Length, RowAdjust (lengths), Model, HeaderCount, HeaderLength,
  // StackSize and Size (older and newer key of the size; Size wins). Forgets the definition.
  void ReadFromList(TStringList& lines) override;
  // Length when positive, RowAdjust with rows, Model, HeaderCount and HeaderLength together when
  // both are positive, Size.
  void WriteToList(TStringList& lines) const override;
  // Reads the definition unless it is loaded and the element still validated; raises the file's
  // errors (9705, 9710, the place-holder's 8466) as they are and the definition's as "Invalid
  // chamber definition: " + model (9720); a negative Length raises "Length must be >0".
  void Validate() override;
  using TChamber::GetDescription;
  // The description, then " @ " + length + " L" when the length differs from the file's.
  void GetDescription(std::string& text) const override;
  void Assign(const TChamber& source, bool notify) override;
  // The system at the elevation; the empty record without a definition.
  void StageAt(TStorageData& r, double elevation) override;
  double Top() const override;  // Invert + the outside height
  void GetProfileExtents(TProfileExtents& extents) const override;

  // ---- Definition ----
  bool IsLoaded() const { return !LoadedModel.empty() && LoadedModel == Model; }
  // Loads the definition first unless this model failed before (quietly: the error shows when
  // the element is validated).
  int StageCount();
  const TPrefabStage& GetStage(int index) const { return Def.Stages.at(index); }
  void Invalidate();  // forget the loaded and the failed model
  int SizeCount() const { return static_cast<int>(Def.Sizes.size()); }
  int SizeIndex(const std::string& name) const;  // exact; -1 when absent or empty
  bool IsValidSize(const std::string& name) const;  // listed, or no name and no sizes
  // Empty without sizes, "disabled" when that size exists, else the first size.
  std::string DefaultSize() const;
  void SetSize(const std::string& name);  // a different name invalidates the definition

  // ---- System ----
  TPrefabStageData SystemStageAt(double elevation);
  TInOutPair TopStageScaled() const;  // the last stage's section x store mult
  bool HasOutsideStorage() const;
  // Volume lost to the walls along a field's perimeter, for an inside volume V of one chamber.
  double PerimeterWallVolume(double insideVolume) const;
  TBorderGeometry BorderGeometry(const TInOutPair& volume) const;
  TInOutText SystemDescription();
  std::string CatalogText() const;
  std::string SizeText() const;  // two blanks and the size; empty for none
  std::string GetModelAndSize() const { return Model + SizeText(); }
  // The length of one chamber as installed: Length, or the definition's own when not set.
  double EffectiveLength() const;

  // ---- Project values ----
  std::string Model;      // chamber definition file name
  std::string Size;       // selected size
  double Length = 0;      // of one chamber as installed; 0 not set
  double RowAdjust = 0;   // length added to (or taken from) each row
  int32_t HeaderCount = 0;
  double HeaderLength = 0;
  bool AllowDefaultSize = false;  // an undefined size falls back to the default one
  bool Renamed = false;           // the model was found through the rename table

  // ---- The loaded definition ----
  TPrefabDefinition Def;
  std::string LoadedModel;  // empty: none
  std::string FailedModel;  // not read again until the model changes

private:
  void ReadDefinition();  // ChamberPrefabDef.cpp
  // Number of chambers the rows, caps and headers amount to, for scaling one chamber.
  double ChamberCountEquivalent(double length) const;
};
