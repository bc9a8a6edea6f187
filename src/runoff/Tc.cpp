// Time-of-concentration segments: construction, copying, file keys and the segment factory. The
// travel-time formulas are in TcMethods.cpp.
#include "runoff/Tc.h"

#include <cassert>
#include <utility>

#include "project/EditorServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "project/ValueRanges.h"
#include "runoff/Subcat.h"

namespace {

// A key points at one field, a number, a text or a flag, and whichever pointer is set decides how
// the value is parsed. Numbers go through the range check with the key's own unit and range.
void ReadKey(const TProject& project, TStringList& lines, const TTcKey& key) {
  if (key.Number) {
    TakeRangedValue(lines, key.Key, project, key.Unit, key.Range, *key.Number);
    return;
  }
  std::string value;
  // A key that isn't in the list leaves its field as it was, so the defaults set at construction
  // stand.
  if (!TakeKeyValue(lines, key.Key, value)) return;
  if (key.Text) {
    *key.Text = value;
  } else if (key.Flag) {
    *key.Flag = StrToBool(value);
  }
}

// The counterpart of ReadKey writes only what differs from nothing: numbers above zero, texts that
// aren't empty and flags that are true. A number of 0 leaves no line, and reading then keeps the
// field's default.
void WriteKey(const TProject& project, TStringList& lines, const TTcKey& key) {
  const std::string prefix = std::string(key.Key) + "=";
  if (key.Number) {
    if (*key.Number > 0) lines.push_back(prefix + project.FormatFileValue(key.Unit, false, *key.Number));
  } else if (key.Text) {
    if (!key.Text->empty()) lines.push_back(prefix + *key.Text);
  } else if (key.Flag) {
    if (*key.Flag) lines.push_back(prefix + BoolToStr(true));
  }
}

using TSegmentMaker = std::unique_ptr<TTc0> (*)(TProject*, TSubcat*);

// Gives every segment class a maker of one signature, so that a plain table of function pointers
// can hold them all.
template <class T>
std::unique_ptr<TTc0> MakeSegment(TProject* project, TSubcat* subcat) {
  return std::make_unique<T>(project, subcat);
}

// In the order of TTcMethod.
constexpr TSegmentMaker SegmentMakers[TcMethodCount] = {
    MakeSegment<TTcDirect>,  MakeSegment<TTcLag>,     MakeSegment<TTcSheet>,
    MakeSegment<TTcShallow>, MakeSegment<TTcKerby>,   MakeSegment<TTcKirpich>,
    MakeSegment<TTcChannel>, MakeSegment<TTcPipe>,    MakeSegment<TTcParab>,
    MakeSegment<TTcTrap>,    MakeSegment<TTcLake>,
};

}  // namespace

// ---- TTc0 ----

TTc0::TTc0(TProject* project, TSubcat* subcat, TTcMethod method)
    : Project(project), Subcat(subcat), Method(method) {
  // Project is used unchecked by the reading, writing and unit methods, while Subcat may be null
  // and is tested before use.
  assert(project && "a Tc segment belongs to a project");
}

// Copies the common fields, then the keyed fields pair by pair, then what the key table can't
// hold. The methods must match, because the pairing goes by index and AssignExtra casts the source
// to its own class. A mismatch throws before any field has changed.
void TTc0::Assign(const TTc0& source, bool notify) {
  if (source.Method != Method) throw InternalError("Tc type mismatch");
  SetText(Desc, source.Desc, notify);
  SetFloat(Length, source.Length, notify);
  SetFloat(Slope, source.Slope, notify);
  // These keys point into this segment, so writing through them sets its fields.
  const TTcKeys own = OwnKeys();
  const TTcKeys theirs = source.ConstKeys();
  assert(own.size() == theirs.size() && "same method, same keys");
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (own[i].Number) {
      SetFloat(*own[i].Number, *theirs[i].Number, notify);
    } else if (own[i].Text) {
      SetText(*own[i].Text, *theirs[i].Text, notify);
    } else if (own[i].Flag && *own[i].Flag != *theirs[i].Flag) {
      *own[i].Flag = *theirs[i].Flag;
      // Flags have no setter such as SetFloat, so a changed one is reported to the subcatchment
      // here, and an equal one not at all.
      if (notify && Subcat) Subcat->Changed(false, true, true);
    }
  }
  AssignExtra(source, notify);
}

void TTc0::ReadFromList(TStringList& lines) {
  // The own keys go first: a Direct Entry segment's Tc= is its data, not the legacy key.
  for (const TTcKey& key : OwnKeys()) ReadKey(*Project, lines, key);
  ReadExtra(lines);
  std::string value;
  if (TakeKeyValue(lines, "Desc", value)) Desc = value;
  TakeRangedValue(lines, "Length", *Project, TUnitType::Length, TQuantity::Length, Length);
  TakeRangedValue(lines, "Slope", *Project, TUnitType::None, TQuantity::Slope, Slope);
  // The text is dropped: only Direct Entry stores a Tc, and it has read its own above.
  TakeKeyValue(lines, "Tc", value);
  // Must come last, as a segment may override a common field here: TTcLag clears the Slope read
  // just before.
  AfterRead();
}

void TTc0::WriteToList(TStringList& lines) const {
  if (!Desc.empty()) lines.push_back("Desc=" + Desc);
  if (Length > 0) lines.push_back("Length=" + Project->FormatFileValue(TUnitType::Length, false, Length));
  if (Slope > 0) lines.push_back("Slope=" + Project->FormatFileValue(TUnitType::None, false, Slope));
  for (const TTcKey& key : ConstKeys()) WriteKey(*Project, lines, key);
  WriteExtra(lines);
}

bool TTc0::Edit() { return EditorServices().EditTcSegment(*this); }

TUnitsSystem TTc0::Units() const { return Project->CalcSystem; }

double TTc0::LengthInFeet() const { return Length / LengthUnitInFeet(Units()); }

// With a subcatchment the change goes through its setter, which gets the notify choice. A segment
// without one is simply set, and notify has no effect.
void TTc0::SetFloat(double& field, double value, bool notify) {
  if (Subcat) {
    Subcat->SetFloatField(field, value, notify);
  } else {
    field = value;
  }
}

void TTc0::SetText(std::string& field, const std::string& value, bool notify) {
  if (Subcat) {
    Subcat->SetStringField(field, value, notify);
  } else {
    field = value;
  }
}

double TTc0::TotalArea() const { return Source ? Source->TotalArea() : 0; }
double TTc0::WeightedCN() const { return Source ? Source->WeightedCN() : 0; }

// ---- Keys of each method ----

TTcKeys TTcDirect::OwnKeys() {
  // The three pointers stand in the order number, text, flag. The nulls only fill the places
  // before the range.
  return {{"Tc", TUnitType::Time, &Tc, nullptr, nullptr, TQuantity::Duration},
          {"V", TUnitType::Velocity, &V, nullptr, nullptr, TQuantity::Velocity}};
}

TTcKeys TTcLag::OwnKeys() {
  return {{"Clength", TUnitType::Length, &Clength}, {"Cinterval", TUnitType::Length, &Cinterval}};
}

void TTcLag::AfterRead() {
  // With contours given, the slope is derived from them at every calculation.
  if (Clength > 0 && Cinterval > 0) Slope = 0;
}

// Rational runoff works from a runoff coefficient, not from a curve number as the other methods
// do.
bool TTcLag::IsAllowed() const { return Project->RunoffMethod != TRunoffMethod::Rational; }

TTcKeys TTcSheet::OwnKeys() {
  return {{"Surface", TUnitType::None, nullptr, &Surface},
          {"n", TUnitType::None, &n, nullptr, nullptr, TQuantity::ManningN},
          {"P2", TUnitType::Length, &P2, nullptr, nullptr, TQuantity::RainDepth},
          {"AutoLength", TUnitType::None, nullptr, nullptr, &AutoLength}};
}

// The event's P2 wins even over the segment's own, and the project's is the last resort. With 0
// for the event, 3.2 here and 3 in the project, the result is 3.2.
double TTcSheet::GetP2() const {
  const double eventP2 = Source ? Source->EventP2() : 0;
  if (eventP2 > 0) return eventP2;
  if (P2 > 0) return P2;
  return Project->P2;
}

TTcKeys TTcShallow::OwnKeys() {
  return {{"Surface", TUnitType::None, nullptr, &Surface},
          {"Kv", TUnitType::Velocity, &Kv, nullptr, nullptr, TQuantity::Velocity}};
}

TTcKeys TTcKerby::OwnKeys() {
  return {{"Surface", TUnitType::None, nullptr, &Surface},
          {"N", TUnitType::None, &N, nullptr, nullptr, TQuantity::Retardance}};
}

TTcKeys TTcKirpich::OwnKeys() {
  return {{"Surface", TUnitType::None, nullptr, &Surface},
          {"k", TUnitType::None, &k, nullptr, nullptr, TQuantity::Coefficient}};
}

TTcKeys TTcLake::OwnKeys() { return {{"Depth", TUnitType::Length, &Depth}}; }

TTcKeys TTc2::OwnKeys() {
  return {{"n", TUnitType::None, &Mannings.N, nullptr, nullptr, TQuantity::ManningN},
          {"nDesc", TUnitType::None, nullptr, &Mannings.Desc}};
}

TTcKeys TTcChannel::OwnKeys() {
  // The Manning keys of the base come first and the channel's own are added, so an override that
  // left out this call would stop n and nDesc from being read, written and copied.
  TTcKeys keys = TTc2::OwnKeys();
  keys.push_back({"Area", TUnitType::Area, &Area, nullptr, nullptr, TQuantity::Area});
  keys.push_back({"Perim", TUnitType::Length, &Perim});
  return keys;
}

void TTcPipe::ReadExtra(TStringList& lines) { ReadPipeShape(lines, Shape, *Project); }

void TTcPipe::WriteExtra(TStringList& lines) const { WritePipeShape(lines, Shape, *Project); }

// The shape isn't in the key table, so it is copied whole. An equal shape returns early and raises
// no change.
void TTcPipe::AssignExtra(const TTc0& source, bool notify) {
  const TPipeShape& other = static_cast<const TTcPipe&>(source).Shape;
  if (Shape == other) return;
  Shape = other;
  if (notify && Subcat) Subcat->Changed(false, true, true);
}

TTcKeys TTcParab::OwnKeys() {
  TTcKeys keys = TTc2::OwnKeys();
  keys.push_back({"Width", TUnitType::Length, &Width});
  keys.push_back({"Depth", TUnitType::Length, &Depth});
  return keys;
}

void TTcTrap::ReadExtra(TStringList& lines) {
  std::string value;
  if (TakeKeyValue(lines, "SideZ", value)) ParseSideSlopes(value, SideZ1, SideZ2);
}

void TTcTrap::WriteExtra(TStringList& lines) const {
  // Both slopes share one line, so one above zero is enough to write the pair: 2 and 0 keeps its
  // zero, which shows the side it belongs to.
  if (SideZ1 > 0 || SideZ2 > 0)
    lines.push_back("SideZ=" + Project->FormatFileValue(TUnitType::None, false, SideZ1) + " " +
                    Project->FormatFileValue(TUnitType::None, false, SideZ2));
}

void TTcTrap::AssignExtra(const TTc0& source, bool notify) {
  const auto& other = static_cast<const TTcTrap&>(source);
  SetFloat(SideZ1, other.SideZ1, notify);
  SetFloat(SideZ2, other.SideZ2, notify);
}

// ---- Factory ----

std::unique_ptr<TTc0> CreateTcSegment(TProject* project, TSubcat* subcat, int methodIndex) {
  // The index comes before any table access, valid from 0 to TcMethodCount - 1; index 2 makes a
  // TTcSheet. A new method needs its maker at the same place in the table, since an entry left out
  // would be null.
  if (methodIndex < 0 || methodIndex >= TcMethodCount)
    throw Exception("Invalid Tc method #" + IntToStr(methodIndex));
  return SegmentMakers[methodIndex](project, subcat);
}

// Takes the project from the subcatchment, which therefore can't be null here, though the overload
// above accepts a segment without one.
std::unique_ptr<TTc0> CreateTcSegment(TSubcat* subcat, int methodIndex) {
  assert(subcat && "a subcatchment");
  return CreateTcSegment(subcat->Project, subcat, methodIndex);
}
