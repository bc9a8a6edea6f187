// The declared ranges of the stored quantities, and their checks on reading and on input.
#include "project/ValueRanges.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/Exception.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"

namespace {

// The table below holds one row per stored quantity, and RangeOf reads it by using the enumerator
// as the index. IsInRange decides, RangeText words the range, and RangeFault, CheckRange and
// CheckFileValue turn a failed check into a message or an Exception. The TakeRanged functions go
// further: they take a key's line out of the project text, parse it, check the number and only
// then store it. Max stands for "no bound" in the table, so a High of Max is worded as open-ended
// although the check still applies it.
constexpr double Max = MaxFileValue;

// In the order of TQuantity.
constexpr TValueRange Ranges[] = {
    {TQuantity::CurveNumber, "Curve number", 0, 100, true, false, false, "CN"},
    {TQuantity::Amc, "Antecedent moisture condition", 1, 3, true, false, true, "AMC"},
    {TQuantity::RunoffCoefficient, "Runoff coefficient", 0, 1, true, false, false, "RatC"},
    {TQuantity::IaRatio, "Initial abstraction ratio", 0, 1, true, false, false, "Ia/S"},
    {TQuantity::Area, "Area", 0, Max, true, false, false, ""},
    {TQuantity::AreaShare, "Area share", 0, 1, true, false, false, "AreaMult"},
    {TQuantity::Fraction, "Fraction", 0, 1, true, false, false, ""},
    {TQuantity::RainDepth, "Rain depth", 0, Max, true, false, false, ""},
    {TQuantity::Duration, "Duration", 0, Max, true, false, false, ""},
    {TQuantity::TimeStep, "Time step", 0, Max, false, false, false, ""},
    {TQuantity::OptionalStep, "Interval", 0, Max, true, false, false, ""},
    {TQuantity::BackToBack, "Back-to-back storms", 1, 99, true, false, true, "BBStorms"},
    {TQuantity::Intensity, "Rainfall intensity", 0, Max, true, false, false, ""},
    {TQuantity::Factor, "Factor", 0, Max, false, false, false, "RatFreq RatRate"},
    {TQuantity::Multiplier, "Multiplier", 0, Max, true, false, false, ""},
    {TQuantity::ManningN, "Manning's n", 0.001, 1, true, true, false, "n"},
    {TQuantity::Retardance, "Retardance coefficient", 0, 1, true, false, false, "Kerby"},
    {TQuantity::Coefficient, "Coefficient", 0, Max, true, false, false, ""},
    {TQuantity::Velocity, "Velocity", 0, Max, true, false, false, ""},
    {TQuantity::Length, "Length", 0, Max, true, false, false, ""},
    {TQuantity::Slope, "Slope", 0, Max, true, false, false, ""},
    {TQuantity::SideSlope, "Side slope", 0, Max, true, false, false, ""},
    {TQuantity::Flow, "Flow", 0, Max, true, false, false, ""},
    {TQuantity::Volume, "Volume", 0, Max, true, false, false, ""},
    {TQuantity::Elevation, "Elevation", -Max, Max, true, false, false, ""},
    {TQuantity::Time, "Time", -Max, Max, true, false, false, ""},
    {TQuantity::BaseFlow, "Base flow", -Max, Max, true, false, false, ""},
};

// RangeOf indexes by enumerator, so a row inserted or moved without the same change in TQuantity
// would give a quantity its neighbour's limits. This compares each row's own tag with its
// position.
bool RangesInOrder() {
  for (std::size_t i = 0; i < std::size(Ranges); ++i)
    if (static_cast<std::size_t>(Ranges[i].Quantity) != i) return false;
  return true;
}

std::string Bound(double value) { return value >= Max ? std::string() : FloatToStrG(value); }

}  // namespace

const TValueRange& RangeOf(TQuantity quantity) {
  // The order is tested once, on the first call, and the result is kept for later calls.
  static const bool ordered = RangesInOrder();
  // The size test also stops an enumerator that has no row yet, before it could index past the
  // table.
  if (!ordered || static_cast<std::size_t>(quantity) >= std::size(Ranges))
    throw InternalError("Value range table out of order");
  return Ranges[static_cast<std::size_t>(quantity)];
}

// The order of the tests matters for Manning's n: 0 passes through ZeroIsNone before the lower
// bound 0.001 would refuse it, while 0.0005 fails. A time step of 0 fails because its low end is
// excluded, and an AMC of 2.5 fails as not whole.
bool IsInRange(TQuantity quantity, double value) {
  const TValueRange& range = RangeOf(quantity);
  if (!std::isfinite(value)) return false;
  if (range.ZeroIsNone && value == 0) return true;
  if (range.Whole && value != std::floor(value)) return false;
  const bool aboveLow = range.LowIncluded ? value >= range.Low : value > range.Low;
  return aboveLow && value <= range.High;
}

// The open-ended cases come first, so that Max itself is not printed. Elevation gives "any
// number", Factor "above 0", Area "0 or above"; the zero prefix and the whole-number suffix are
// then added around that text.
std::string RangeText(TQuantity quantity) {
  const TValueRange& range = RangeOf(quantity);
  std::string text;
  if (range.Low <= -Max && range.High >= Max)
    text = "any number";
  else if (range.High >= Max)
    text = range.LowIncluded ? Bound(range.Low) + " or above" : "above " + Bound(range.Low);
  else
    text = (range.LowIncluded ? Bound(range.Low) : "above " + Bound(range.Low)) + " to " + Bound(range.High);
  if (range.ZeroIsNone) text = "0, or " + text;
  if (range.Whole) text += ", whole numbers";
  return text;
}

std::string RangeFault(TQuantity quantity, double value, const std::string& text) {
  if (IsInRange(quantity, value)) return {};
  // Beyond any quantity: what it is meant to be does not matter.
  if (!(std::fabs(value) <= Max)) return "Value out of range: " + text;
  // A curve number of 150, written "150", gives "Curve number 150 out of range (0 to 100)".
  return std::string(RangeOf(quantity).Name) + " " + text + " out of range (" + RangeText(quantity) + ")";
}

void CheckRange(TQuantity quantity, double value, const std::string& text) {
  if (const std::string fault = RangeFault(quantity, value, text); !fault.empty()) throw Exception(fault);
}

// Names compare without regard to case, and the first row that lists the name wins: both "ratfreq"
// and "RATRATE" give Factor. When nothing matches, quantity keeps the value it had.
bool QuantityOfInputUnit(const std::string& unitName, TQuantity& quantity) {
  const std::string name = LowerCase(unitName);
  for (const TValueRange& range : Ranges) {
    const std::string units = range.InputUnits;
    std::string word;
    // The loop has no step of its own: NextWord has to move pos forward.
    for (std::size_t pos = 0; NextWord(units, pos, word);) {
      if (LowerCase(word) == name) {
        quantity = range.Quantity;
        return true;
      }
    }
  }
  return false;
}

TUnitType UnitTypeOfQuantity(TQuantity quantity) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point at a
  // quantity added without a unit type.
  switch (quantity) {
    case TQuantity::Area: return TUnitType::Area;
    case TQuantity::RainDepth:
    case TQuantity::Elevation:
    case TQuantity::Length: return TUnitType::Length;
    case TQuantity::Duration:
    case TQuantity::TimeStep:
    case TQuantity::OptionalStep:
    case TQuantity::Time: return TUnitType::Time;
    case TQuantity::Intensity:
    case TQuantity::Velocity: return TUnitType::Velocity;
    case TQuantity::Slope: return TUnitType::Slope;
    case TQuantity::BaseFlow:
    case TQuantity::Flow: return TUnitType::Flow;
    case TQuantity::Volume: return TUnitType::Volume;
    case TQuantity::CurveNumber: case TQuantity::Amc: case TQuantity::RunoffCoefficient: case TQuantity::IaRatio:
    case TQuantity::AreaShare: case TQuantity::Fraction: case TQuantity::BackToBack: case TQuantity::Factor:
    case TQuantity::Multiplier: case TQuantity::ManningN: case TQuantity::Retardance: case TQuantity::Coefficient:
    case TQuantity::SideSlope: return TUnitType::None;
  }
  // Reached only by a value that is none of the enumerators.
  return TUnitType::None;
}

void CheckFileValue(TQuantity quantity, double value, const std::string& key, const std::string& text) {
  // The "\r" divides the quoted line from the reason, as in the messages of ParseKeyLine.
  if (!IsInRange(quantity, value)) throw Exception(key + "=" + text + "\rmust be " + RangeText(quantity));
}

namespace {

// Reads the key's line through parse. An error that does not quote the value (an empty one
// quotes nothing that would tell which line it was) is given the line in front.
template <class Parse>
double ParseKeyLine(const std::string& key, const std::string& value, Parse parse) {
  try {
    return parse();
  } catch (const Exception& error) {
    // A message that already quotes the value, such as one holding '12x' for the value 12x, goes
    // on unchanged.
    if (!value.empty() && error.Message.find("'" + value + "'") != std::string::npos) throw;
    // The help context is carried over, so the reworded error still leads to the same help topic.
    throw Exception(key + "=" + value + "\r" + error.Message, error.HelpContext);
  }
}

}  // namespace

bool TakeRangedValue(TStringList& lines, const std::string& key, const TProject& project, TUnitType type,
                     TQuantity quantity, double& field) {
  std::string value;
  // An absent key leaves field alone, so a default set by the caller stands.
  if (!TakeKeyValue(lines, key, value)) return false;
  const double number = ParseKeyLine(key, value, [&] { return project.ParseFileValue(value, type, false); });
  CheckFileValue(quantity, number, key, value);
  // Stored last: when parsing or the check raises, field still holds its old value, although the
  // line has already been taken.
  field = number;
  return true;
}

// Works as TakeRangedValue does, but needs no project because the number has no unit to convert.
bool TakeRangedNumber(TStringList& lines, const std::string& key, TQuantity quantity, double& field) {
  std::string value;
  if (!TakeKeyValue(lines, key, value)) return false;
  const double number = ParseKeyLine(key, value, [&] { return StrToFloatLoose(value); });
  CheckFileValue(quantity, number, key, value);
  field = number;
  return true;
}

void ParseSideSlopes(const std::string& value, double& left, double& right) {
  // TakeNumber works on this copy, so the error below can still quote the whole value.
  std::string text = value;
  left = TakeNumber(text);
  // "2 3" gives 2 and 3, while "2" leaves nothing after the first number and gives 2 for both
  // sides. With "2 3 4" the "4" is left over and raises, by which time left and right are already
  // set.
  right = Trim(text).empty() ? left : TakeNumber(text);
  if (!Trim(text).empty()) throw Exception("'" + value + "' is not a valid floating point value");
  CheckFileValue(TQuantity::SideSlope, std::min(left, right), "SideZ", value);
}
