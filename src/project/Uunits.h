// Units of measure for display and input (`TUnit`) and the named sets they come in (`TUnits`),
// read from "<set>.pxu" files in the program data folder and from a project's "[UNITS]" lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

// What a unit and a units set need of the project that owns them. The project implements it;
// units read without a project (the units-default dialog, tests) have none.
class TUnitsProject {
public:
  virtual ~TUnitsProject() = default;
  // Factor from calculation units to units of `system` for the type (see ConversionFactor in
  // UnitConversion.h).
  virtual double ConversionFactor(TUnitsSystem system, TUnitType type, bool cost) const = 0;
  virtual std::string CurrencySymbol() const = 0;
  // The project's own "[UNITS]" lines, read at every filling of a set.
  virtual const TStringList& CustomUnitLines() const = 0;
  // The once-per-project "Missing units parameter" warning: true only the first time it is asked
  // for (it is then shown), also when nodes calculated on several threads ask at once.
  virtual bool TakeMissingUnitsWarning() = 0;
  // A set was switched to another definition file: the project has unsaved changes.
  virtual void UnitsSetRenamed() = 0;
};

// Digits after the point a unit may show; more than a double carries would only print noise.
constexpr int MaxUnitDecimals = 15;

// One unit of measure. Display value = internal value (calculation units) x Factor().
class TUnit {
public:
  // costMark "$" makes a cost unit (a price per unit). Decimals, step and the maximum text come
  // from maximumText: its digits after "." give the decimals; a maximumText that is not a number
  // gives a non-numeric unit (maximum 0, step 0), which labels a text field.
  TUnit(std::string name, TUnitsUse use, const std::string& description,
        const TUnitsProject* project, TUnitsSystem unitsSystem, TUnitType unitType,
        const std::string& costMark, double factor, std::string longLabel, std::string shortLabel,
        double minimum, const std::string& maximumText);

  const std::string& Name() const { return FName; }
  const std::string& ShortLabel() const { return FShortLabel; }
  const std::string& LongLabel() const { return FLongLabel; }
  const std::string& Description() const { return FDescription; }
  double RawFactor() const { return FFactor; }  // per unit of UnitsSystem()
  bool IsCost() const { return FIsCost; }
  TUnitType UnitType() const { return FUnitType; }
  TUnitsSystem UnitsSystem() const { return FUnitsSystem; }
  TUnitsUse Use() const { return FUse; }
  int Decimals() const { return FDecimals; }   // at most MaxUnitDecimals
  double Maximum() const { return FMaximum; }  // display units
  double Minimum() const { return FMinimum; }  // display units
  double Step() const { return FStep; }        // display units; 0 for a non-numeric unit
  const std::string& MaxText() const { return FMaxText; }
  const TUnitsProject* Project() const { return FProject; }

  // Calculation units to the definition's units system (1 without a project).
  double SystemFactor() const;
  double Factor() const { return SystemFactor() * FFactor; }

  // Display text of an internal value: general format when plain or non-numeric, else grouped
  // by thousands with Decimals() digits; withLabel appends the short label (a one-character
  // label below "A", such as "%" or a quote, attaches without a blank).
  std::string FormatValue(double value, bool withLabel, bool plain = false) const;
  // FormatValue, with the project's currency symbol and a blank in front for a cost unit.
  std::string FormatCost(double value, bool withLabel) const;
  // The maximum text as a column-width sample, optionally with the short label.
  std::string FormatMaxSample(bool withLabel) const;
  std::string HeadingSuffix() const;  // " (" + long label + ")", or empty
  // "(" + the label + ")", or empty for a unit without one (a weir coefficient, Manning's n).
  std::string ShortLabelInParens() const;
  std::string LongLabelInParens() const;
  // caption + " (" + short label + ")", or the caption alone for a unit without a label: a
  // heading never reads "Coef. ()".
  std::string WithShortLabel(const std::string& caption) const;
  std::string InputCaption() const;   // "(" + long label + ")", "($" + short label + ")" for costs
  std::string DisplayName() const;    // name, or name + ": " + description

  // Typed text to internal units: rounded to the displayed step, then checked against the limits.
  // Raises "can't be blank", a number error, or (help 6073) "can't exceed ..." / "can't be less
  // than ...".
  double ParseInput(const std::string& text) const;
  bool IsValidInput(const std::string& text) const;  // always true for a non-numeric unit
  bool IsNumeric() const { return FMaximum > 0; }
  double Resolution() const { return FStep / Factor(); }  // internal units
  double HalfResolution() const { return Resolution() / 2; }
  double MaxValue() const { return FMaximum / Factor(); }
  double MinValue() const { return FMinimum / Factor(); }

  // The unit as a definition line of a ".pxu" file or "[UNITS]" section.
  std::string DefinitionLine() const;

  // For the unit editor. A minimum of 0 leaves the stored minimum as it is.
  void SetLimits(int decimals, double maximum, double minimum);
  void SetLabels(const std::string& shortLabel, const std::string& longLabel, double factor);
  void SetUse(TUnitsUse use) { FUse = use; }

private:
  void DeriveFromMaximumText(const std::string& maximumText);

  std::string FName;
  std::string FShortLabel;
  std::string FLongLabel;
  std::string FDescription;
  double FFactor = 1;
  bool FIsCost = false;
  TUnitType FUnitType = TUnitType::None;
  TUnitsSystem FUnitsSystem = TUnitsSystem::None;
  int FDecimals = 0;
  double FMaximum = 0;
  double FMinimum = 0;
  double FStep = 0;
  std::string FMaxText;
  std::string FMaxWord;  // the maximum as written, kept for a non-numeric unit's definition line
  const TUnitsProject* FProject = nullptr;
  TUnitsUse FUse = TUnitsUse::All;
};

// Units that exist for the whole run, each non-numeric with factor 1: no labels, "?" labels
// (a name that no set defines) and "??" labels.
const TUnit& BlankUnit();
const TUnit& UnknownUnit();
const TUnit& NoProjectUnit();

// A named set of units, filled on the first lookup from the project's "[UNITS]" lines, then from
// the set's ".pxu" file in the program data folder.
class TUnits {
public:
  // use: which blocks of a definition the set takes: an Input set takes "All" and "Input" blocks,
  // a Reports set "All" and "Reports" blocks, and a set of use All takes every block.
  TUnits(TUnitsProject* project, TUnitsUse use);
  TUnits(const TUnits&) = delete;
  TUnits& operator=(const TUnits&) = delete;

  // The unit of that name (any case; the first definition wins, so project lines override the
  // file). Empty name: BlankUnit. Unknown name: UnknownUnit, and once per project a "Missing
  // units parameter" message (not for names containing "runtime"). Raises when the set cannot be
  // filled. The reference stays valid until the set is emptied.
  const TUnit& GetUnit(const std::string& name);
  // The same unit for editing, or null when the set defines no unit of that name (no message).
  TUnit* FindUnit(const std::string& name);
  // Appends the units defined by the lines; sourceName names them in errors ("Custom" for the
  // project's lines). A bad line empties the whole set and raises "Invalid units definition: ".
  void LoadDefinitions(const TStringList& lines, const std::string& sourceName);
  // The file of a set: "<setName>.pxu" in the user's data folder when it is there, else in the
  // program data folder.
  static std::string UnitsFilePath(const std::string& setName);
  // Reads the set's file (UnitsFilePath); raises "Cannot open units definition ".
  static void ReadUnitsFile(const std::string& setName, TStringList& lines);
  // Empties the set (it refills on the next lookup); a different name (any case) is stored and
  // the project told.
  void SetName(const std::string& setName);
  // Looks up "PageNum", which fills the set now and reports a missing or bad file here.
  void EnsureLoaded();

  const std::string& Name() const { return FSetName; }
  int Count() const { return static_cast<int>(FUnits.size()); }
  const TUnit& Item(int i) const;  // an index outside the set is an internal error
  TUnitsUse Use() const { return FUse; }
  void Clear() { FUnits.clear(); }

private:
  void Fill();
  TUnit* FindLoaded(const std::string& name) const;
  bool TakesUse(TUnitsUse lineUse) const;
  void LoadLine(const std::string& key, const std::string& value, TUnitsSystem system,
                TUnitsUse use);

  std::string FSetName;
  TUnitsProject* FProject = nullptr;  // not owned; may be none
  std::vector<std::unique_ptr<TUnit>> FUnits;
  TUnitsUse FUse = TUnitsUse::All;
};

// "[UNITS]" lines for the given units: a "FileUnits=" line before each change of units system
// (none for system 0 at the start) and a "UseFor=" line before each change of use (the start is
// "All"), then each unit's definition line.
TStringList UnitDefinitionLines(const std::vector<const TUnit*>& units);
