// The keys every node type writes and reads through the base class in its [NODE] section, the
// single-aspect lines of undo snapshots, and the Manning's n pair that several elements share.
#include <algorithm>

#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"

namespace {

// Outflows 1..3 carry a target and a tailwater setting.
constexpr int FirstTarget = 1;
constexpr int LastTarget = 3;

// The number of positional lines needed so that the last set item keeps its place.
template <class IsSet>
int PositionalLineCount(IsSet isSet) {
  for (int index = LastTarget; index >= FirstTarget; --index)
    if (isSet(index)) return index;
  return 0;
}

std::string TailwaterText(const TProject& project, const TTailwaterSetting& setting) {
  switch (setting.Mode) {
    case TTailwaterMode::FreeDischarge:
    case TTailwaterMode::Automatic:
      return {};
    case TTailwaterMode::FixedElevation:
      return project.FormatFileValue(TUnitType::Length, false, setting.Value);
    case TTailwaterMode::BelowHeadwater:
      return project.FormatFileValue(TUnitType::Length, false, setting.Value) + " diff";
  }
  return {};
}

// Empty: free discharge; a length, then "diff" (any case): depth below the headwater; a length
// alone: a fixed elevation. Other text after the length is refused: a unit or a misspelt "diff"
// would otherwise make a fixed elevation of a depth.
TTailwaterSetting ParseTailwater(const TProject& project, std::string text) {
  TTailwaterSetting setting;
  if (Trim(text).empty()) return setting;
  const std::string line = text;
  std::string number = TrimRight(text);
  const bool below = LowerCase(number).ends_with(" diff");
  if (below) number.resize(number.size() - 5);
  setting.Value = project.ParseFileValue(number, TUnitType::Length, false);
  setting.Mode = below ? TTailwaterMode::BelowHeadwater : TTailwaterMode::FixedElevation;
  // A depth below the headwater is a depth.
  if (setting.Mode == TTailwaterMode::BelowHeadwater)
    CheckFileValue(TQuantity::Length, setting.Value, "Tailwater", line);
  return setting;
}

// Removes every further line of the key: only the first three count.
void DropRemaining(TStringList& lines, const char* key) { TakeKeyValues(lines, key); }

// Keys the base reads once: a second line of one would stay among the node's lines and come back
// in place of the first on the next reading (or, for a node that keeps its own lines, be written
// out again), so a repeat is refused.
constexpr const char* SingleKeys[] = {"name",          "xypos",        "largeareas", "baseflow",
                                      "flowscale",     "elevintervals", "subintervals",
                                      "areamult",      "locked",        "noimport",   "areaid"};

void RefuseRepeatedKeys(const TStringList& lines) {
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') return;  // the node's sub-sections have keys of their own
    std::string lowerKey, value, key;
    SplitKeyValue(line, lowerKey, value, key);
    for (const char* single : SingleKeys)
      if (lowerKey == single) throw Exception("Repeated item:\r" + line);
  }
}

// The share of the area credited to the primary outflow; the writer leaves out 1 and above.
double AreaMultFromText(const std::string& text) {
  const double value = StrToFloatLoose(text);
  CheckFileValue(TQuantity::AreaShare, value, "AreaMult", text);
  return value;
}

}  // namespace

// ---- Manning's n ----

void ReadManning(TStringList& lines, TMannings& mannings) {
  std::string value;
  mannings.N = 0;
  TakeRangedNumber(lines, "n", TQuantity::ManningN, mannings.N);
  mannings.Desc = TakeKeyValue(lines, "nDesc", value) ? value : std::string();
}

void WriteManning(TStringList& lines, const TMannings& mannings) {
  if (mannings.N > 0) lines.push_back("n=" + FloatToStrG(mannings.N));
  if (!mannings.Desc.empty()) lines.push_back("nDesc=" + mannings.Desc);
}

// ---- Single aspects ----

void TNode::WriteXYPos(TStringList& lines) const {
  lines.push_back("XYPos=" + Project->FormatFileValue(TUnitType::Position, false, X) + " " +
                  Project->FormatFileValue(TUnitType::Position, false, Y));
}

void TNode::ReadXYPos(TStringList& lines) {
  std::string value;
  if (!TakeKeyValue(lines, "xypos", value)) return;
  // The whole line quoted: the reader's message alone would quote only what was left of it.
  const std::string given = value;
  try {
    const double x = Project->TakeFileValue(value, TUnitType::Position, false);
    const double y = Project->ParseFileValue(value, TUnitType::Position, false);
    SetPosition(x, y);
  } catch (const Exception& error) {
    throw Exception("XYPos=" + given + "\r" + error.Message);
  }
}

void TNode::WriteOutflows(TStringList& lines) const {
  const int count =
      PositionalLineCount([this](int index) { return !Outflows[index].Target.empty(); });
  for (int index = FirstTarget; index <= count; ++index)
    lines.push_back("Outflow=" + Outflows[index].Target);
}

void TNode::ReadOutflows(TStringList& lines, bool emptyRest) {
  std::string value;
  int index = FirstTarget;
  const int slots = std::min(OutflowSlots(), LastTarget);
  for (; index <= slots && TakeKeyValue(lines, "outflow", value); ++index)
    SetOutflow(index, value);
  // An Outflow= line past the kind's outflows would be kept as an outflow that carries nothing
  // (or dropped): the edit it stands for would change nothing, unseen.
  if (const int extra = FindKeyValue(lines, "outflow", value); extra >= 0) {
    const std::string& line = lines[static_cast<std::size_t>(extra)];
    if (slots == 0) throw Exception("Outflow of a node that has none:\r" + line);
    throw Exception("Repeated item:\r" + line + "\r" + GetLabel() + " has " +
                    (slots == 1 ? std::string("one outflow") : IntToStr(slots) + " outflows"));
  }
  if (emptyRest)
    for (; index <= LastTarget; ++index) SetOutflow(index, {});
}

// ---- The base keys ----

void TNode::WriteToList(TStringList& lines, bool full) const {
  // An empty name is written too: without the line, reading gives the type's default name.
  lines.push_back("Name=" + Name);
  if (full) {
    WriteXYPos(lines);
    WriteOutflows(lines);
  }
  const int tailwaterCount = PositionalLineCount([this](int index) {
    return Outflows[index].Tailwater.Mode != TTailwaterMode::FreeDischarge;
  });
  for (int index = FirstTarget; index <= tailwaterCount; ++index)
    lines.push_back("Tailwater=" + TailwaterText(*Project, Outflows[index].Tailwater));
  for (const std::string& note : Notes) lines.push_back("Note=" + note);
  // The file holds the text as read in the report units it is saved with.
  for (int index = 0; index < MessageCount(); ++index) lines.push_back("Message=" + GetMessage(index));
  if (LargeAreas) lines.push_back("LargeAreas=True");
  if (BaseFlow != 0)
    lines.push_back("BaseFlow=" + Project->FormatFileValue(TUnitType::Flow, false, BaseFlow));
  if (FlowScale != 0)
    lines.push_back("FlowScale=" + Project->FormatFileValue(TUnitType::Flow, false, FlowScale));
  if (ElevIntervals != 100) lines.push_back("ElevIntervals=" + IntToStr(ElevIntervals));
  if (SubIntervals > 1) lines.push_back("SubIntervals=" + IntToStr(SubIntervals));
  if (AreaMult < 1) lines.push_back("AreaMult=" + FloatToStrG(AreaMult));
  if (Locked) lines.push_back("Locked=True");
  if (NoImport.any()) lines.push_back("NoImport=" + ImportSetToStr(NoImport));
  if (!AreaID.empty()) lines.push_back("AreaID=" + AreaID);
  if (KeepsUnreadLines()) lines.insert(lines.end(), UnreadLines.begin(), UnreadLines.end());
}

void TNode::ReadFromList(TStringList& lines) {
  std::string value;
  if (TakeKeyValue(lines, "name", value)) Name = value;
  ReadXYPos(lines);
  ReadOutflows(lines, false);
  for (int index = FirstTarget; index <= LastTarget && TakeKeyValue(lines, "tailwater", value);
       ++index)
    SetTailwater(index, ParseTailwater(*Project, value));
  DropRemaining(lines, "tailwater");
  DropRemaining(lines, "source");
  for (std::string& note : TakeKeyValues(lines, "note")) Notes.push_back(std::move(note));
  for (std::string& message : TakeKeyValues(lines, "message")) Messages.push_back(std::move(message));
  if (TakeKeyValue(lines, "LargeAreas", value)) LargeAreas = StrToBool(value);
  double flow = 0;
  // The reach editor's inflow loss is kept as a base flow below zero.
  if (TakeRangedValue(lines, "BaseFlow", *Project, TUnitType::Flow, TQuantity::BaseFlow, flow))
    SetBaseFlow(flow);
  if (TakeRangedValue(lines, "FlowScale", *Project, TUnitType::Flow, TQuantity::Flow, flow))
    SetFlowScale(flow);
  if (TakeKeyValue(lines, "ElevIntervals", value)) ElevIntervals = StrToInt(value);
  if (TakeKeyValue(lines, "SubIntervals", value)) SubIntervals = SubIntervalsFromText(value);
  if (TakeKeyValue(lines, "AreaMult", value)) AreaMult = AreaMultFromText(value);
  if (TakeKeyValue(lines, "Locked", value)) Locked = StrToBool(value);
  if (TakeKeyValue(lines, "NoImport", value)) NoImport = StrToImportSet(value);
  if (TakeKeyValue(lines, "AreaID", value)) AreaID = value;
  RefuseRepeatedKeys(lines);
  if (KeepsUnreadLines()) {
    UnreadLines = std::move(lines);
    lines.clear();
  }
}

int32_t SubIntervalsFromText(const std::string& text) {
  const int32_t count = StrToInt(text);
  if (count > MaxSubIntervals)
    throw Exception("Too many sub-intervals: " + text + " (at most " + IntToStr(MaxSubIntervals) + ")");
  if (count < 1) throw Exception("Too few sub-intervals: " + text + " (at least 1)");
  return count;
}
