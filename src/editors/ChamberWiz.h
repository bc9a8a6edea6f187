// The chamber-field wizard: a field of prefab chambers laid in rows inside a bed of stone, sized
// from the chamber model, the rows, the spacing and the stone around them, with its storage,
// excavation and an optional cost estimate; written back into the stone prismatoid and the
// chamber system embedded in it.
#pragma once

#include <string>
#include <vector>

#include "editors/PondWiz.h"
#include "routing/ChamberPrefab.h"
#include "routing/Chambers.h"
#include "routing/Materials.h"

class QCheckBox;
class TChamberPrefabSelectFrame;
class TInput1Frame;
class TInput6Frame;
class TMatEditFrame;

// What the wizard holds: its inputs, the chamber model's values and the layout derived from them
// (calculation units).
struct TChamberFieldValues {
  int rows = 1, perRow = 1, total = 1;
  double effLength = 0, chamberWidth = 0, chamberHeight = 0;
  double rowAdjust = 0;
  bool rowAdjustFixed = true, splitRowAdjust = false;
  double capLength = 0, capVolume = 0, rowOffset = 0, nesting = 0;
  int headers = 0;
  bool headersAllowed = false;
  int stack = 1;
  double sideBorder = 0, endBorder = 0;
  bool allowVoids = true;
  std::string material = "Stone";
  double spacing = 0, sideStone = 0, endStone = 0, base = 0, cover = 0, sideZ = 0, voids = 0, invert = 0;
  double costEach = 0, costStone = 0, costExcav = 0;
  bool showCosts = false;
  // The layout.
  double rowLength = 0, offsetTerm = 0, baseLength = 0, pitch = 0, rowSpan = 0, baseWidth = 0;
  double fieldHeight = 0, flare = 0, topLength = 0, topWidth = 0;

  // The chamber values from a loaded definition; none clears them (no row adjustment allowed).
  void TakeDefinition(const TChamberPrefab* definition);
  // Lengths, widths and heights of the field from the inputs.
  void UpdateLayout();
  // The stone inputs that give back a stored field of baseLength by baseWidth and height.
  void DeriveStone(double fieldInvert, double chambersInvert, double storedHeight);
};

// The storage of a field as the pond counts it (calculation units): one chamber's volume and
// section at the top, inside and outside; the top stage's inside section, which turns cap volume
// into chamber length; the system's storage inside and its displacement outside (borders and
// perimeter walls included); and the field's own volume.
struct TChamberFieldStorage {
  TInOutPair PerChamber, Section;
  double TopSection = 0;
  double Inside = 0, Outside = 0, Wall = 0, Field = 0;
  TBorderGeometry Border;
  // The chambers displace more than the field holds.
  bool Overfull() const;
};

// The price-list name of an envelope material: "Clean Stone" for "Stone".
std::string MaterialPriceName(const std::string& material);

class TChamberPrefabWiz1Form : public TPondWizForm {
  Q_OBJECT

public:
  // Raises "Chamber not defined" / "Field not defined" without the elements.
  TChamberPrefabWiz1Form(TChamberPrefab* chambers, bool areaExfiltration, TChamberPrism* field);
  ~TChamberPrefabWiz1Form() override;

  bool Calculate() override;
  // The report, with OK refused while the field is smaller than its chambers.
  void RefreshReport() override;
  TChamberFieldStorage FieldStorage() const;
  // Loads the chosen model and computes the stored group without showing the form, for its
  // report; false when there is nothing to report.
  bool PrepareReport();
  void GetTitle(std::string& title) override;
  void GetReportLines(TStringList& lines, bool forPrint) override;
  void DrawSketch(TCanvas& canvas, const TRect& rect) override;

  // The prices and the cost option the user confirmed, for the pond editor to store.
  TWizardProjectValues ProjectValues() const;
  const TChamberFieldValues& Values() const { return V; }

  TChamberPrefabSelectFrame* ChamberFrame;
  TInput6Frame* ChamberCost;
  TInput6Frame* ExcavCost;
  TInput6Frame* StoneCost;
  QCheckBox* AutoSpacing;
  TInput6Frame* RowCount;
  TInput6Frame* ChambersRow;
  TInput6Frame* Spacing;
  TInput6Frame* SideStone;
  TInput6Frame* EndStone;
  TInput6Frame* StoneCover;
  TInput6Frame* StoneBase;
  TInput6Frame* StoneSideZ;
  TInput6Frame* StoneVoids;
  TInput6Frame* StoneInvert;
  QCheckBox* ShowCost;
  TMatEditFrame* MatEditFrame;
  TInput6Frame* RowAdjust;
  TInput6Frame* HeaderCount;
  QCheckBox* AllowExfilt;
  TInput1Frame* FieldDesc;

  static constexpr int FormHelpContext = 4665;

public slots:
  void btnOKClick() override;
  void ModelFieldChange();
  void MySizeFieldChange();
  void AutoSpacingClick();
  void ShowCostClick();
  void CostFieldChange();
  void MaterialsChange();

protected:
  void FormShow() override;

private:
  // The group's model into the chooser and the layout from it; adjustRows takes a row adjustment
  // the model defines when the group has none, and says so.
  void LoadModel(bool adjustRows);
  // The input's value into the wizard's; any failure shows the waiting state.
  void InputChange(TInput6Frame* input);
  void LayoutUpdate();
  void ModelChange(bool sizeOnly);
  void MaterialUpdate(bool transferPrice);
  void ApplyTypicalSpacing();
  bool TypicalSpacingShown();
  double Price(const std::string& name) const;
  void KeepPrice(const std::string& name, const char* unit, TUnitType type, double cost);
  std::string Format(const char* unitKey, double value) const;
  std::string Signed(const char* unitKey, double value) const;
  TChamberPrefab* System() const;

  TChamberPrefab* FChambers;
  TChamberPrism* FField;
  bool FAreaExfiltration;
  TChamberFieldValues V;
  TMatList FMaterials;
  std::string FMaterialWord = "Stone";
  std::string FCaption;
  std::string FModelAndSize;  // of the loaded definition, for the price list
  std::vector<TWizardPrice> FPrices;  // kept while the wizard runs; the pond stores them
};
