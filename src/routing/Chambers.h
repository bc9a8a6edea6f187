// Storage elements of a pond: the base class (multiplier, voids, walls, embedding), the simple
// shapes (prismatoid, cone or cylinder, pipe, parabolic arch), custom stage tables, and the factory
// that makes each type (prefab chamber systems: ChamberPrefab.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/Node.h"
#include "project/ValueRanges.h"
#include "routing/ChamberCalcs.h"
#include "routing/PondElement.h"

class TChamber;
class TChamberPrefab;
class TChamberPrism;

// One entry of the "Embed Inside" list of a storage element's dialog: "Nothing" or "Volume n",
// with whether the element may exfiltrate when it takes that choice.
struct TEmbedChoice {
  std::string Text;
  bool AllowsExfiltration = false;
  friend bool operator==(const TEmbedChoice&, const TEmbedChoice&) = default;
};
using TEmbedChoices = std::vector<TEmbedChoice>;

// Opens the dialog of a storage element: true when closed with OK. areaExfiltration tells
// whether the pond has exfiltration by velocity or conductivity, which needs the element's
// areas. The interface installs one; without it TChamber::Edit beeps and returns false.
using TChamberEditor = std::function<bool(TChamber& element, const TEmbedChoices& choices,
                                          bool areaExfiltration)>;
void SetChamberEditor(TChamberEditor editor);

// A price the chamber-field wizard used, for the project's price list.
struct TWizardPrice {
  std::string Name;
  std::string UnitLabel;
  TUnitType UnitType = TUnitType::None;
  double Cost = 0;
  friend bool operator==(const TWizardPrice&, const TWizardPrice&) = default;
};
// What the wizard chose for the project as a whole. They belong to the pond's edit, so the pond
// editor writes them only when it applies; a cancelled edit leaves the project as it was.
struct TWizardProjectValues {
  std::vector<TWizardPrice> Prices;  // in the order they are to be stored
  bool ShowCosts = false;
};

// The chamber-field wizard: sizes a field of prefab chambers (chambers) inside the stone field
// that holds them (field), editing both in place; true when the user confirmed, with the
// project values it chose. The interface installs one at start-up; without it this raises
// InternalError.
using TChamberFieldWizard = std::function<bool(TChamberPrefab& chambers, bool areaExfiltration,
                                               TChamberPrism& field, TWizardProjectValues& values)>;
void SetChamberFieldWizard(TChamberFieldWizard wizard);
bool RunChamberFieldWizard(TChamberPrefab& chambers, bool areaExfiltration, TChamberPrism& field,
                           TWizardProjectValues& values);

// A length or slope field of a shape class with its file key (read when present, written when
// above 0).
struct TChamberDimension {
  const char* Key;
  TUnitType Unit;  // Length, or None for a plain number
  double* Value;
  TQuantity Quantity = TQuantity::Length;  // the range a file's value must keep
};
using TChamberDimensions = std::vector<TChamberDimension>;

class TChamber : public TPondElement {
public:
  TChamber(TPond* pond, TChamberType type);

  // ---- TPondElement ----
  std::string DefaultDescription() const override;  // the long type name
  // The element keys, then StoreMult, OpenSpace, WallThick, Imbed, Impervious, WettedEnds,
  // IntSteps, RowCount, RowSpace (lengths in file units), then the class's keys.
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;
  // Nothing once validated; else the class's checks, then voids 0..1, walls and multiplier not
  // negative, 10 to MaxIntSteps integration steps. Raises Exception with the message.
  void Validate() override;

  // ---- Storage element operations ----
  // Multiplier (negative: the element's own StoreMult), voids and wall applied to a raw record.
  virtual void ScaleStage(TStorageData& r, double multiplier) const;
  using TPondElement::GetDescription;
  virtual void GetDescription(std::string& text) const;  // dimension line for listings
  virtual void GetDetails(std::string& text) const;      // second line; empty
  // Opens the type's dialog through the installed editor; LargeUnits goes to the dialog and
  // comes back with the user's choice.
  virtual bool Edit(const TEmbedChoices& choices, bool areaExfiltration);
  // Copies an element of the same type through the pond's change-aware setters; another type
  // raises the internal error "Storage chamber type mismatch" and copies nothing.
  virtual void Assign(const TChamber& source, bool notify);
  // What the element holds at an elevation (calculation units), scaled by ScaleStage.
  virtual void StageAt(TStorageData& r, double elevation);
  virtual double Bottom() const { return Invert(); }  // lowest storage elevation
  virtual double Top() const { return Invert(); }     // highest storage elevation
  virtual bool SupportsAreaType(TAreaType /*areaType*/) { return true; }
  virtual bool HasUniformVoids() const { return true; }  // one void fraction throughout
  virtual bool HasNoStageVoids() const { return true; }  // stage data carry no voids
  // The element's share of the pond profile; the base gives the empty record.
  virtual void GetProfileExtents(TProfileExtents& extents) const;

  bool IsEmbedded() const { return Imbed >= 0; }

  // ---- Fields ----
  const TChamberType StorageType;
  double StoreMult = 1;   // the element's own storage multiplier
  double OpenSpace = 1;   // void fraction of the element's volume, 0..1
  double WallThick = 0;   // calculation length units, added outside the inner shape
  double RowSpace = 0;    // calculation length units; prefab systems and the wizard
  bool Impervious = false;  // no exfiltration surface
  int32_t WettedEnds = 0;   // end faces counted in the wetted area
  int32_t IntSteps = 100;   // integration slices, 10 to MaxIntSteps
  static constexpr int32_t MaxIntSteps = 100000;
  int32_t RowCount = 0;     // chamber rows; prefab systems and the wizard
  int32_t Imbed = -1;       // 0-based index of the host element in the pond; -1 none
  // The pond editor's "large units" choice while the element's dialog runs; never in files.
  bool LargeUnits = false;

protected:
  // The class's length and slope fields with their keys, in file order; none in the base.
  virtual TChamberDimensions Dimensions() { return {}; }
  void WriteElementLines(TStringList& lines) const;  // the element and chamber keys
  void WriteDimensions(TStringList& lines) const;
  // Stores the wall of the shape grown by WallThick (its raw record) into the inner record.
  static void AddWall(TStorageData& inner, const TStorageData& outer);
  // Profile values 2 to 4 from Bottom and Top.
  void SetProfileHeights(TProfileExtents& extents) const;
  bool SetBoolField(bool& field, bool value, bool notify);
};

// Makes a storage element of a type, owned by the pond. A number outside the types raises the
// internal error "Invalid chamber type #" + number.
std::unique_ptr<TChamber> CreateChamber(TChamberType type, TPond* pond);

// Checks the embedding of the element at 0-based index among a pond's elements (an entry may be
// null). Embedding is one level deep, so an element embedded in itself, in an element that does
// not exist or in one that is itself embedded would silently lose its storage. Raises Exception
// "Storage volume #n (description) is embedded in itself", "... is embedded in volume #m, which
// does not exist" or "... is embedded in volume #m, which is itself embedded".
void ValidateEmbedding(const std::vector<const TChamber*>& elements, int index);

// ---- Simple shapes: lengths in calculation units ----

class TChamberPrism : public TChamber {
public:
  explicit TChamberPrism(TPond* pond) : TChamber(pond, TChamberType::Prism) {}
  void Validate() override;
  void GetDescription(std::string& text) const override;
  void StageAt(TStorageData& r, double elevation) override;
  double Top() const override { return Invert() + Height; }
  void GetProfileExtents(TProfileExtents& extents) const override;

  double Height = 0;
  double BotWidth = 0;
  double BotLength = 0;
  double SideZ = 0;  // horizontal run per unit rise of the sides

protected:
  TChamberDimensions Dimensions() override;
};

class TChamberCone : public TChamber {
public:
  explicit TChamberCone(TPond* pond) : TChamber(pond, TChamberType::Cone) {}
  void Validate() override;
  void GetDescription(std::string& text) const override;
  void StageAt(TStorageData& r, double elevation) override;
  double Top() const override { return Invert() + Height; }
  void GetProfileExtents(TProfileExtents& extents) const override;

  double Height = 0;
  double BotDiam = 0;
  double SideZ = 0;

protected:
  TChamberDimensions Dimensions() override;
};

// A conduit of any shape lying on a slope; Invert is the inside bottom at its low end.
class TChamberPipe : public TChamber {
public:
  explicit TChamberPipe(TPond* pond) : TChamber(pond, TChamberType::Hcyl) {}
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;
  void Validate() override;
  void GetDescription(std::string& text) const override;
  void GetDetails(std::string& text) const override;
  void Assign(const TChamber& source, bool notify) override;
  void StageAt(TStorageData& r, double elevation) override;
  double Bottom() const override { return Invert() - WallThick; }
  double Top() const override;
  void GetProfileExtents(TProfileExtents& extents) const override;

  TShapeCache InnerCache;  // section caches of the inside shape and of the shape with walls
  TShapeCache WallCache;
  TPipeShape Shape;
  double Length = 0;
  double Slope = 0;  // rise per unit length

protected:
  TChamberDimensions Dimensions() override;

private:
  double Rise() const;  // the greater of the shape's height and diameter
};

class TChamberArch : public TChamber {
public:
  explicit TChamberArch(TPond* pond) : TChamber(pond, TChamberType::Arch) {}
  void Validate() override;
  void GetDescription(std::string& text) const override;
  void StageAt(TStorageData& r, double elevation) override;
  double Top() const override { return Invert() + Height + WallThick; }
  void GetProfileExtents(TProfileExtents& extents) const override;

  double Width = 0;
  double Height = 0;
  double Length = 0;

protected:
  TChamberDimensions Dimensions() override;
};

// ---- Custom stage tables ----

class TChamberCustom;

// One stage row. Elevations and perimeters in length units, areas and storages in area and
// volume units (calculation units).
struct TChamberStage {
  double Elev = 0;
  double Area = 0;       // surface area at Elev
  double IncStore = 0;   // storage between the previous row and this one
  double CumStore = 0;   // storage from the first row up to this one
  double OpenSpace = 1;  // void fraction of the layer below this row
  double Perim = 0;      // perimeter at Elev (irregular shape)
  double CumWetted = 0;  // derived: wetted area up to this row
  double MaxArea = 0;    // derived: largest Area up to this row

  // Copies the eight values through the pond's change-aware setters.
  void Assign(TPond& pond, const TChamberStage& source, bool notify);
};

enum class TStageType : uint8_t { Area, IncStore, CumStore };

class TChamberCustom : public TChamber {
public:
  explicit TChamberCustom(TPond* pond) : TChamber(pond, TChamberType::Custom) {}

  double Invert() const override;  // the first row's Elev; 0 without rows
  // Moves every row by the difference to the first row's Elev.
  void SetInvert(double value) override;
  // The chamber keys, Shape and Recalc, then one "[STAGE]" section per row. Without a single
  // row raises "Custom storage data missing".
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;
  void Validate() override;
  void GetDescription(std::string& text) const override;
  void Assign(const TChamber& source, bool notify) override;
  void StageAt(TStorageData& r, double elevation) override;
  double Top() const override;  // the last row's Elev; 0 without rows
  // Asked for the wetted area of Prismatic area stages, the shape becomes Conic (with a message).
  bool SupportsAreaType(TAreaType areaType) override;
  bool HasUniformVoids() const override;
  bool HasNoStageVoids() const override;
  void GetProfileExtents(TProfileExtents& extents) const override;

  int StageCount() const { return static_cast<int>(Stages.size()); }
  const TChamberStage& GetStage(int index) const { return Stages.at(index); }
  TChamberStage& GetStage(int index) { return Stages.at(index); }
  // Appends empty rows (void fraction 1) or drops rows from the end.
  void SetStageCount(int count);
  // One row per elevation; row i takes value i of each other array that has it, else the
  // default. The derived columns are recomputed on the next use.
  void SetStages(TStageType stageType, TPondShape shape, const TDynamicRealArray& elevations,
                 const TDynamicRealArray& openSpaces, const TDynamicRealArray& perimeters,
                 const TDynamicRealArray& areas, const TDynamicRealArray& cumStores,
                 const TDynamicRealArray& incStores, bool recalc);
  // Recomputes the derived columns once until the rows change.
  void Prepare();
  // Where StageAt interpolates the storage linearly between rows that rise strictly (stored
  // storages, or areas not recalculated by the shape's law): each row's elevation and raw
  // cumulative storage, derived columns prepared; false, and nothing filled, otherwise.
  bool LinearStorageRows(std::vector<double>& elevations, std::vector<double>& storages);

  TStageType StageType = TStageType::Area;
  TPondShape Shape = TPondShape::Prismatic;
  bool Prepared = false;  // the derived columns are current
  bool Recalc = false;    // area stages interpolate by the shape law instead of linearly

private:
  bool GivesAreas() const { return StageType == TStageType::Area; }
  void ReadStage(TStringList& lines);
  // Incremental and cumulative storage, wetted and largest area of a row from its predecessor.
  void DeriveRow(const TChamberStage& previous, TChamberStage& row) const;
  void InterpolateStage(TStorageData& r, int upperRow, double elevation);
  void ValidateStages() const;

  std::vector<TChamberStage> Stages;
};

// Prefab chamber systems, the storage type with a definition file of its own, complete the family
// (their header needs TChamber above).
#include "routing/ChamberPrefab.h"
