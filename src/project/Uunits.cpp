// Units of measure: formatting and parsing of displayed values, and the unit definition syntax
// shared by ".pxu" files and the project's "[UNITS]" lines.
#include "project/Uunits.h"

#include <algorithm>
#include <cmath>

#include "project/CalcPosts.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/ValueRanges.h"

namespace {

constexpr int HelpUnitsFile = 9440;        // units file missing or empty
constexpr int HelpUnitsDefinition = 9445;  // bad definition line
constexpr int HelpMissingUnit = 9447;      // a unit the program asks for is not defined
constexpr int HelpInputRange = 6073;       // typed value outside the unit's limits

// A one-character label that sorts below "A" (a percent sign, a quote) attaches to the number.
bool AttachesDirectly(const std::string& label) {
  return label.size() == 1 && static_cast<unsigned char>(label[0]) < 'A';
}

// A definition writes "." for an empty label.
std::string LabelFromDefinition(const std::string& word) {
  return word == "." ? std::string() : word;
}
std::string LabelToDefinition(const std::string& label) { return label.empty() ? "." : label; }

// "(" + label + ")", or empty for no label.
std::string InParens(const std::string& label) { return label.empty() ? std::string() : "(" + label + ")"; }

// The maximum as written in a definition: a plain number with "." as the decimal point and no
// thousands separators.
bool ParseMaximumText(const std::string& text, double& value) {
  if (text.empty() || text.find(',') != std::string::npos) return false;
  try {
    value = StrToFloatLoose(text);
  } catch (const Exception&) {
    return false;
  }
  return std::isfinite(value);
}

std::string RangeMessage(const std::string& limitText, const std::string& longLabel,
                         const std::string& name) {
  return limitText + " " + longLabel + "\r\r(Parameter=" + name + ")";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TUnit

TUnit::TUnit(std::string name, TUnitsUse use, const std::string& description,
             const TUnitsProject* project, TUnitsSystem unitsSystem, TUnitType unitType,
             const std::string& costMark, double factor, std::string longLabel,
             std::string shortLabel, double minimum, const std::string& maximumText)
    : FName(std::move(name)),
      FShortLabel(std::move(shortLabel)),
      FLongLabel(std::move(longLabel)),
      FDescription(Trim(description)),
      FFactor(factor),
      FIsCost(costMark == "$"),
      FUnitType(unitType),
      FUnitsSystem(unitsSystem),
      FMinimum(minimum),
      FProject(project),
      FUse(use) {
  DeriveFromMaximumText(maximumText);
}

void TUnit::DeriveFromMaximumText(const std::string& maximumText) {
  FMaxWord = maximumText;
  double maximum = 0;
  if (!ParseMaximumText(maximumText, maximum)) {
    // A word instead of a number labels a text field; the word serves as its width sample.
    FMaximum = 0;
    FDecimals = 0;
    FStep = 0;
    FMaxText = maximumText;
    return;
  }
  const size_t point = maximumText.find('.');
  FDecimals = point == std::string::npos ? 0 : static_cast<int>(maximumText.size() - point - 1);
  SetLimits(FDecimals, maximum, 0);
}

double TUnit::SystemFactor() const {
  return FProject ? FProject->ConversionFactor(FUnitsSystem, FUnitType, FIsCost) : 1.0;
}

std::string TUnit::FormatValue(double value, bool withLabel, bool plain) const {
  const double display = value * Factor();
  std::string text =
      plain || FStep == 0 ? FloatToStrG(display) : FloatToStrF(display, FDecimals, true);
  if (withLabel && !FShortLabel.empty())
    text += (AttachesDirectly(FShortLabel) ? "" : " ") + FShortLabel;
  return text;
}

std::string TUnit::FormatCost(double value, bool withLabel) const {
  const std::string text = FormatValue(value, withLabel, false);
  if (FIsCost && FProject) return FProject->CurrencySymbol() + " " + text;
  return text;
}

std::string TUnit::FormatMaxSample(bool withLabel) const {
  if (!withLabel || FShortLabel.empty()) return FMaxText;
  const bool blank = static_cast<unsigned char>(FShortLabel[0]) >= 'A';
  return FMaxText + (blank ? " " : "") + FShortLabel;
}

std::string TUnit::HeadingSuffix() const {
  return FLongLabel.empty() ? std::string() : " " + LongLabelInParens();
}

std::string TUnit::ShortLabelInParens() const { return InParens(FShortLabel); }

std::string TUnit::LongLabelInParens() const { return InParens(FLongLabel); }

std::string TUnit::WithShortLabel(const std::string& caption) const {
  return FShortLabel.empty() ? caption : caption + " " + ShortLabelInParens();
}

std::string TUnit::InputCaption() const {
  if (FLongLabel.empty()) return {};
  if (FIsCost && FProject) return "(" + FProject->CurrencySymbol() + FShortLabel + ")";
  return LongLabelInParens();
}

std::string TUnit::DisplayName() const {
  return FDescription.empty() ? FName : FName + ": " + FDescription;
}

double TUnit::ParseInput(const std::string& text) const {
  if (Trim(text).empty()) throw Exception("can't be blank");
  const double value = RoundToMultiple(FStep, StrToFloatLoose(text));
  if (FMaximum != 0 || FMinimum != 0) {
    // The upper limit is tested first, so a unit whose minimum lies above its maximum reports
    // the maximum.
    if (value > FMaximum)
      throw Exception(
          "can't exceed " + RangeMessage(FloatToStrF(FMaximum, FDecimals, true), FLongLabel, FName),
          HelpInputRange);
    if (value < FMinimum)
      throw Exception(
          "can't be less than " + RangeMessage(FloatToStrG(FMinimum), FLongLabel, FName),
          HelpInputRange);
  }
  // The unit's limits are how a value shows; the declared range is what a calculation can use.
  // A value below the displayed step is 0 already, so only units of a finer step reach this.
  const double internal = value / Factor();
  TQuantity quantity;
  if (QuantityOfInputUnit(FName, quantity) && !IsInRange(quantity, internal)) {
    const TValueRange& range = RangeOf(quantity);
    if (internal > range.High) throw Exception("can't exceed " + FloatToStrG(range.High), HelpInputRange);
    throw Exception("must be " + RangeText(quantity), HelpInputRange);
  }
  return internal;
}

bool TUnit::IsValidInput(const std::string& text) const {
  if (!IsNumeric()) return true;
  try {
    ParseInput(text);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

std::string TUnit::DefinitionLine() const {
  const std::string maximum =
      FStep == 0 && !FMaxWord.empty() ? FMaxWord : FloatToStrF(FMaximum, FDecimals, false);
  const std::string factor = FFactor > 0 && FFactor < 1
                                 ? "1/" + FloatToStrG(RoundToDigits(14, 1 / FFactor))
                                 : FloatToStrG(FFactor);
  return FName + "=  " + maximum + "  " + FloatToStrG(FMinimum) + "  " +
         LabelToDefinition(FShortLabel) + "  " + LabelToDefinition(FLongLabel) + "  " + factor +
         "  " + UnitTypeToStr(FUnitType, FIsCost) + "  " + FDescription;
}

void TUnit::SetLimits(int decimals, double maximum, double minimum) {
  FMaximum = maximum;
  FDecimals = std::clamp(decimals, 0, MaxUnitDecimals);
  FStep = std::pow(10.0, -FDecimals);
  FMaxText = FloatToStrF(std::fabs(maximum), FDecimals, true);
  FMaxWord = FloatToStrF(maximum, FDecimals, false);
  if (minimum != 0) FMinimum = minimum;
}

void TUnit::SetLabels(const std::string& shortLabel, const std::string& longLabel, double factor) {
  FShortLabel = shortLabel;
  FLongLabel = longLabel;
  FFactor = factor;
}

namespace {
// A unit for the whole run: no name, factor 1, non-numeric, with the same short and long label.
TUnit LabelOnlyUnit(const std::string& label) {
  return TUnit("", TUnitsUse::All, "", nullptr, TUnitsSystem::None, TUnitType::None, "", 1, label,
               label, 0, "");
}
}  // namespace

const TUnit& BlankUnit() {
  static const TUnit unit = LabelOnlyUnit("");
  return unit;
}

const TUnit& UnknownUnit() {
  static const TUnit unit = LabelOnlyUnit("?");
  return unit;
}

const TUnit& NoProjectUnit() {
  static const TUnit unit = LabelOnlyUnit("??");
  return unit;
}

// ---------------------------------------------------------------------------------------------
// TUnits

TUnits::TUnits(TUnitsProject* project, TUnitsUse use) : FProject(project), FUse(use) {}

const TUnit& TUnits::Item(int i) const {
  if (i < 0 || i >= Count())
    throw InternalError("Unit index " + std::to_string(i) + " outside the set of " +
                        std::to_string(Count()));
  return *FUnits[static_cast<size_t>(i)];
}

void TUnits::Fill() {
  if (FProject) LoadDefinitions(FProject->CustomUnitLines(), "Custom");
  if (!FSetName.empty()) {
    TStringList lines;
    ReadUnitsFile(FSetName, lines);
    LoadDefinitions(lines, FSetName);
  }
  if (FUnits.empty()) throw Exception("No units data specified", HelpUnitsFile);
}

TUnit* TUnits::FindLoaded(const std::string& name) const {
  for (const auto& unit : FUnits)
    if (SameText(unit->Name(), name)) return unit.get();
  return nullptr;
}

TUnit* TUnits::FindUnit(const std::string& name) {
  if (FUnits.empty()) Fill();
  return FindLoaded(name);
}

const TUnit& TUnits::GetUnit(const std::string& name) {
  if (name.empty()) return BlankUnit();
  if (const TUnit* unit = FindUnit(name)) return *unit;
  // Units whose names hold "runtime" are looked up by code that copes with their absence.
  if (LowerCase(name).find("runtime") == std::string::npos && FProject &&
      FProject->TakeMissingUnitsWarning()) {
    // A node calculated on a worker thread has it shown on the main thread, among its posts.
    const auto warn = [text = "Missing units parameter \"" + name + "\" in " + FSetName] {
      ShowMessageDlg(text, mtError, mbOK, {}, mrNone, 0, HelpMissingUnit);
    };
    if (!DeferCalcAction(warn)) warn();
  }
  return UnknownUnit();
}

bool TUnits::TakesUse(TUnitsUse lineUse) const {
  return lineUse == TUnitsUse::All || FUse == TUnitsUse::All || lineUse == FUse;
}

void TUnits::LoadLine(const std::string& key, const std::string& value, TUnitsSystem system,
                      TUnitsUse use) {
  std::string rest = value;
  const std::string maximumText = TakeWord(rest);
  const double minimum = TakeNumber(rest);
  const std::string shortLabel = LabelFromDefinition(TakeWord(rest));
  const std::string longLabel = LabelFromDefinition(TakeWord(rest));
  const std::string factorText = FirstWord(rest);
  const double factor = TakeFraction(rest);
  // Display values are divided by the factor: zero, negative or overflowing ones cannot convert.
  if (!(factor > 0) || !std::isfinite(factor)) throw Exception("Invalid factor: " + factorText);
  const std::string costMark = TakeCurrencyMark(rest);
  const TUnitType unitType = StrToUnitType(TakeWord(rest));
  FUnits.push_back(std::make_unique<TUnit>(key, use, rest, FProject, system, unitType, costMark,
                                           factor, longLabel, shortLabel, minimum, maximumText));
}

void TUnits::LoadDefinitions(const TStringList& lines, const std::string& sourceName) {
  TUnitsSystem system = TUnitsSystem::English;
  TUnitsUse use = TUnitsUse::All;
  for (const std::string& line : lines) {
    std::string lowerKey;
    std::string value;
    std::string key;
    SplitKeyValue(line, lowerKey, value, key);
    if (lowerKey.empty() || lowerKey == "name") continue;
    try {
      if (lowerKey == "fileunits")
        system = StrToUnitsSystem(FirstWord(value), true);
      else if (lowerKey == "usefor")
        use = StrToUnitsUse(FirstWord(value));
      else if (TakesUse(use))
        LoadLine(key, value, system, use);
    } catch (const Exception& e) {
      FUnits.clear();
      throw Exception("Invalid units definition: " + sourceName + "\r\rInvalid line= " + line +
                          "\r\r" + e.Message,
                      HelpUnitsDefinition);
    }
  }
}

std::string TUnits::UnitsFilePath(const std::string& setName) {
  const std::string fileName = setName + ".pxu";
  const std::string& own = Settings().UserDataFolder;
  if (!own.empty() && FileExists(own + fileName)) return own + fileName;
  return Settings().DataFolder + fileName;
}

void TUnits::ReadUnitsFile(const std::string& setName, TStringList& lines) {
  const std::string fileName = setName + ".pxu";
  try {
    // A set is a file of the data folder, never a path elsewhere ("\" is a character of a name).
    if (setName.find('/') != std::string::npos)
      throw Exception("A units set is named without a folder");
    lines = ReadTextLines(UnitsFilePath(setName));
  } catch (const Exception& e) {
    throw Exception("Cannot open units definition " + fileName + "\r\r" + e.Message, HelpUnitsFile);
  }
}

void TUnits::SetName(const std::string& setName) {
  FUnits.clear();
  if (SameText(setName, FSetName)) return;
  FSetName = setName;
  if (FProject) FProject->UnitsSetRenamed();
}

void TUnits::EnsureLoaded() { GetUnit("PageNum"); }

// ---------------------------------------------------------------------------------------------

TStringList UnitDefinitionLines(const std::vector<const TUnit*>& units) {
  TStringList lines;
  TUnitsSystem system = TUnitsSystem::None;
  TUnitsUse use = TUnitsUse::All;
  for (const TUnit* unit : units) {
    if (unit->UnitsSystem() != system) {
      system = unit->UnitsSystem();
      lines.push_back("FileUnits=" + UnitsSystemToStr(system));
    }
    if (unit->Use() != use) {
      use = unit->Use();
      lines.push_back("UseFor=" + UnitsUseToStr(use));
    }
    lines.push_back(unit->DefinitionLine());
  }
  return lines;
}
