// The program-wide exceptions and the words of the small enumerations, with their converters.
#include "project/PXTypes.h"

#include <cassert>
#include <iterator>
#include <limits>
#include <span>

#include "project/Sutils.h"

void EInputError::FocusControl() const noexcept {
  if (Control == nullptr) return;
  try {
    if (Control->CanFocus()) Control->SetFocus();
    // The grid cursor moves even when the grid itself cannot take focus (a hidden tab).
    if (Control->IsGridFrame()) {
      if (Row >= 0) Control->SetCurrentDataRow(Row);
      if (Col >= 0) Control->SetCol(Col);
    }
  } catch (...) {
    // Focusing is a courtesy; a failure must not hide the error being reported.
  }
}

// ---------------------------------------------------------------------------------------------
// Enumeration words. Every table is data; the few helpers below do all the converting.

namespace {

constexpr int UnitsHelpContext = 9445;

using TWords = std::span<const char* const>;

// A file keyword table with the message raised for a word it does not hold.
struct TKeywordTable {
  TWords Words;
  const char* Message;          // followed by the text as passed, unless appendText is off
  int HelpContext = 0;
  bool AppendText = true;
};

std::string WordAt(TWords words, std::size_t index) {
  assert(index < words.size() && "enumeration value outside its table");
  return index < words.size() ? std::string(words[index]) : std::string();
}

template <class E>
std::string WordOf(TWords words, E value) {
  return WordAt(words, static_cast<std::size_t>(value));
}

// Index of the first entry equal to the text without regard to ASCII case; -1 when none.
int FindWord(TWords words, std::string_view text) {
  const std::string wanted(text);
  for (std::size_t i = 0; i < words.size(); ++i)
    if (SameText(words[i], wanted)) return static_cast<int>(i);
  return -1;
}

template <class E>
E ParseWord(const TKeywordTable& table, std::string_view text) {
  const int index = FindWord(table.Words, text);
  if (index < 0) {
    std::string message = table.Message;
    if (table.AppendText) message.append(text);
    throw Exception(std::move(message), table.HelpContext);
  }
  return static_cast<E>(index);
}

// The members of a bit set as their words, each followed by the separator; bits without a word
// are not written.
std::string SetToWords(unsigned long long bits, TWords words, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i)
    if ((bits >> i) & 1u) text.append(words[i]).append(separator);
  return text;
}

// Blank-separated words in any order and case; an unknown word raises message + word.
unsigned long long WordsToSet(std::string_view text, TWords words, const char* message) {
  unsigned long long bits = 0;
  std::string rest(text);
  for (std::string word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
    const int index = FindWord(words, word);
    if (index < 0) throw Exception(message + word);
    bits |= 1ull << index;
  }
  return bits;
}

// A run of "0"/"1" characters, one per bit from bit 0.
template <std::size_t N>
std::string BitsToDigits(const std::bitset<N>& bits) {
  std::string text(N, '0');
  for (std::size_t i = 0; i < N; ++i)
    if (bits.test(i)) text[i] = '1';
  return text;
}

constexpr const char* UnitsUseWords[] = {"All", "Input", "Reports"};
constexpr const char* UnitsSystemWords[] = {"none", "English", "Metric"};
constexpr const char* UnitTypeWords[] = {"None",   "Slope",  "Time",     "Position",
                                         "Length", "Area",   "Volume",   "Velocity",
                                         "Flow",   "WeirCoef", "Weight", "Density"};
constexpr const char* EnglishBaseUnits[] = {"",     "Slope",       "Second",     "",
                                            "Foot", "Square-Foot", "Cubic-Foot", "Foot/Sec",
                                            "Cubic-Foot/Sec", "",  "Pound",      "Pounds/Cubic-Foot"};
constexpr const char* MetricBaseUnits[] = {"",      "Slope",        "Second",      "",
                                           "Meter", "Square-Meter", "Cubic-Meter", "Meter/Sec",
                                           "Cubic-Meter/Sec", "",   "Kilogram",
                                           "Kilograms/Cubic-Meter"};
constexpr const char* RunoffMethodWords[] = {"SCS TR-20", "SBUH", "Rational"};
constexpr const char* ReachMethodWords[] = {"Stor-Ind",        "Stor-Ind+Trans",
                                            "Dyn-Stor-Ind",    "Sim-Route",
                                            "Muskingum-Cunge", "Dyn-Muskingum-Cunge",
                                            "Convex",          "Dyn-Convex"};
constexpr const char* PondMethodWords[] = {"Stor-Ind", "Dyn-Stor-Ind", "Sim-Route"};
constexpr const char* TcMethodWords[] = {"Direct",  "Lag",     "Sheet",   "Shallow",
                                         "Kerby",   "Kirpich", "Channel", "Pipe",
                                         "Parabol", "Trap",    "Lake"};
constexpr const char* TcMethodLongWords[] = {"Direct Entry",
                                             "Lag/CN Method",
                                             "Sheet Flow",
                                             "Shallow Concentrated Flow",
                                             "Kerby Method",
                                             "Kirpich Method",
                                             "Channel Flow",
                                             "Pipe Channel",
                                             "Parabolic Channel",
                                             "Trap/Vee/Rect Channel Flow",
                                             "Lake or Reservoir"};
constexpr const char* ManningModeWords[] = {"Const",  "Horton", "Pavlovskii",
                                            "Lotter", "Subdiv", "SubdivN"};
constexpr const char* ManningModeLongWords[] = {
    "Constant Manning's",  "Horton (deep flow)",  "Pavlovskii (shallow flow)",
    "Lotter (subdivided)", "Segment Subdivision", "Manning's Subdivision"};
constexpr const char* InterpModeWords[] = {"Linear", "Multi-point", "Parabolic", "Logarithmic"};
constexpr const char* PondShapeWords[] = {"Prismatic", "Pyramidal", "Conic", "Irregular"};
constexpr const char* PipeShapeWords[] = {"None",      "Round",      "Box",    "Arch",
                                          "Pipe Arch", "Elliptical", "Ellipse"};
constexpr const char* DeviceTypeWords[] = {
    "SCRWeir", "BCRWeir", "SCVWeir",  "CustWeir", "AsymWeir", "Channel", "Breach",   "Delayed",
    "Orifice", "Culvert", "Tube",     "Pump",     "Constant", "Special", "Exfilt",   "FlowMatch",
    "RockFill"};
constexpr const char* DeviceTypeLongWords[] = {"Sharp-Crested Rectangular Weir",
                                               "Broad-Crested Rectangular Weir",
                                               "Sharp-Crested Vee/Trap Weir",
                                               "Custom Weir/Orifice",
                                               "Asymmetrical Weir",
                                               "Channel/Reach",
                                               "Dam Breach",
                                               "Delayed Weir/Valve",
                                               "Orifice/Grate",
                                               "Culvert",
                                               "Tube/Siphon/Float Valve",
                                               "Pump",
                                               "Constant Flow/Skimmer",
                                               "Special & User-Defined",
                                               "Exfiltration",
                                               "Flow Match",
                                               "Rock Fill"};
constexpr const char* ChamberTypeWords[] = {"Prism", "Cone", "Hcyl", "Arch", "Prefab", "Custom"};
constexpr const char* ChamberTypeLongWords[] = {"Prismatoid",     "Vertical Cone/Cylinder",
                                                "Pipe Storage",   "Parabolic Arch",
                                                "Prefab Chamber", "Custom Stage Data"};
constexpr const char* WizardTypeWords[] = {"None", "Prefab1"};
constexpr const char* WizardTypeLongWords[] = {"None", "Chamber Wizard"};
constexpr const char* OrientationWords[] = {"Horiz", "Vert", "Custom"};
constexpr const char* AreaTypeWords[] = {"Surface", "Horizontal", "Wetted"};
constexpr const char* EventSortWords[] = {"Manual", "Depth", "Name"};
constexpr const char* DurationModeWords[] = {"Default", "Scale", "Trim"};
constexpr const char* DurationModePhrases[] = {"defaulted to", "scaled to", "trimmed to"};
constexpr const char* PollutantModeWords[] = {"Project", "LandUse", "Subcat", "SubcatLandUse",
                                              "SubcatRunoff"};
constexpr const char* SmoothingWords[] = {"Auto", "Off", "On"};
constexpr const char* FlowControlWords[] = {"",       "Weir",  "Orifice", "Barrel", "Exfiltration",
                                            "Custom", "Inlet", "Outlet",  "Tube",   "Pump",
                                            "Constant", "Channel", "Rockfill"};
constexpr const char* NodeTypeWords[] = {"Unknown", "(any)", "Subcat", "Reach",   "Pond",
                                         "Link",    "Text",  "Comparison", "Overview"};
constexpr const char* NodeTypeLongWords[] = {"Unknown", "(any)",      "Subcatchment",
                                             "Reach",   "Pond",       "Link",
                                             "Text/Image", "Comparison", "Overview"};
constexpr const char* ReportSectionWords[] = {"Notes",          "Private Notes",
                                              "Messages",       "Detention Time",
                                              "Outlet Diagram", "Device Flows",
                                              "Pollutant Concentrations", "Project"};
constexpr const char* ExportWords[] = {"Inflows",    "All",         "Unrouted", "Diagram",
                                       "NodeTables", "AllColumns",  "HydroTables",
                                       "FullPrec",   "AllEvents",   "Subcats"};
constexpr const char* ImportWords[] = {
    "Nil",       "Position", "PosLabel", "Area",        "Tc",          "CloseFile",
    "CloseEng",  "SaveChanges", "DiscardChanges", "CheckPoly", "FixPoly", "HotTrack",
    "AutoView",  "Hatch",    "Label",    "LockResults", "ShowResults", "Feet",
    "Meters",    "Sort",     "Combine"};
constexpr const char* FontStyleWords[] = {"Bold", "Italic", "Underline", "Large"};

static_assert(std::size(UnitsUseWords) == UnitsUseCount);
static_assert(std::size(UnitsSystemWords) == UnitsSystemCount);
static_assert(std::size(UnitTypeWords) == UnitTypeCount);
static_assert(std::size(EnglishBaseUnits) == UnitTypeCount);
static_assert(std::size(MetricBaseUnits) == UnitTypeCount);
static_assert(std::size(RunoffMethodWords) == RunoffMethodCount);
static_assert(std::size(ReachMethodWords) == ReachMethodCount);
static_assert(std::size(PondMethodWords) == PondMethodCount);
static_assert(std::size(TcMethodWords) == TcMethodCount);
static_assert(std::size(TcMethodLongWords) == TcMethodCount);
static_assert(std::size(ManningModeWords) == ManningModeCount);
static_assert(std::size(ManningModeLongWords) == ManningModeCount);
static_assert(std::size(InterpModeWords) == InterpModeCount);
static_assert(std::size(PondShapeWords) == PondShapeCount);
static_assert(std::size(PipeShapeWords) == PipeShapeCount);
static_assert(std::size(DeviceTypeWords) == DeviceTypeCount);
static_assert(std::size(DeviceTypeLongWords) == DeviceTypeCount);
static_assert(std::size(ChamberTypeWords) == ChamberTypeCount);
static_assert(std::size(ChamberTypeLongWords) == ChamberTypeCount);
static_assert(std::size(WizardTypeWords) == WizardTypeCount);
static_assert(std::size(WizardTypeLongWords) == WizardTypeCount);
static_assert(std::size(OrientationWords) == OrientationCount);
static_assert(std::size(AreaTypeWords) == AreaTypeCount);
static_assert(std::size(EventSortWords) == EventSortCount);
static_assert(std::size(DurationModeWords) == DurationModeCount);
static_assert(std::size(DurationModePhrases) == DurationModeCount);
static_assert(std::size(PollutantModeWords) == PollutantModeCount);
static_assert(std::size(SmoothingWords) == SmoothingCount);
static_assert(std::size(FlowControlWords) == FlowControlCount);
static_assert(std::size(NodeTypeWords) == NodeTypeCount);
static_assert(std::size(NodeTypeLongWords) == NodeTypeCount);
static_assert(std::size(ReportSectionWords) == ReportSectionCount);
static_assert(std::size(ExportWords) <= TExportSet().size());
static_assert(std::size(ImportWords) <= TImportSet().size());
static_assert(std::size(FontStyleWords) <= TFontStyles().size());

const TKeywordTable UnitsUseTable{UnitsUseWords, "Unknown units use", UnitsHelpContext, false};
const TKeywordTable UnitTypeTable{UnitTypeWords, "Unknown unit type: ", UnitsHelpContext};
const TKeywordTable RunoffMethodTable{RunoffMethodWords, "Unknown runoff method: "};
const TKeywordTable ReachMethodTable{ReachMethodWords, "Unknown reach routing method: "};
const TKeywordTable PondMethodTable{PondMethodWords, "Unknown pond routing method: "};
const TKeywordTable TcMethodTable{TcMethodWords, "Unknown Tc method: "};
const TKeywordTable ManningModeTable{ManningModeWords, "Unknown Manning's mode: "};
const TKeywordTable InterpModeTable{InterpModeWords, "Unknown Interpolation mode: "};
const TKeywordTable PondShapeTable{PondShapeWords, "Unknown pond shape: "};
const TKeywordTable PipeShapeTable{PipeShapeWords, "Unknown pipe shape: "};
const TKeywordTable DeviceTypeTable{DeviceTypeWords, "Unknown outlet device type: "};
const TKeywordTable ChamberTypeTable{ChamberTypeWords, "Unknown storage chamber type: "};
const TKeywordTable WizardTypeTable{WizardTypeWords, "Unknown pond wizard type: "};
const TKeywordTable OrientationTable{OrientationWords, "Unknown orientation: "};
const TKeywordTable AreaTypeTable{AreaTypeWords, "Unknown area type: "};
const TKeywordTable EventSortTable{EventSortWords, "Unknown event sorting: "};
const TKeywordTable DurationModeTable{DurationModeWords, "Unknown duration mode: "};
const TKeywordTable PollutantModeTable{PollutantModeWords, "Unknown pollutant mode: "};
const TKeywordTable SmoothingTable{SmoothingWords, "Unknown smoothing mode: "};

}  // namespace

// clang-format off
std::string UnitsUseToStr(TUnitsUse use) { return WordOf(UnitsUseWords, use); }
TUnitsUse StrToUnitsUse(std::string_view text) { return ParseWord<TUnitsUse>(UnitsUseTable, text); }
std::string UnitsSystemToStr(TUnitsSystem system) { return WordOf(UnitsSystemWords, system); }
TUnitType StrToUnitType(std::string_view text) { return ParseWord<TUnitType>(UnitTypeTable, text); }
std::string RunoffMethodToStr(TRunoffMethod method) { return WordOf(RunoffMethodWords, method); }
TRunoffMethod StrToRunoffMethod(std::string_view text) { return ParseWord<TRunoffMethod>(RunoffMethodTable, text); }
std::string ReachMethodToStr(TReachMethod method) { return WordOf(ReachMethodWords, method); }
TReachMethod StrToReachMethod(std::string_view text) { return ParseWord<TReachMethod>(ReachMethodTable, text); }
std::string PondMethodToStr(TPondMethod method) { return WordOf(PondMethodWords, method); }
TPondMethod StrToPondMethod(std::string_view text) { return ParseWord<TPondMethod>(PondMethodTable, text); }
std::string TcMethodToStr(TTcMethod method) { return WordOf(TcMethodWords, method); }
TTcMethod StrToTcMethod(std::string_view text) { return ParseWord<TTcMethod>(TcMethodTable, text); }
std::string TcMethodToLongStr(TTcMethod method) { return WordOf(TcMethodLongWords, method); }
std::string ManningModeToStr(TManningMode mode) { return WordOf(ManningModeWords, mode); }
TManningMode StrToManningMode(std::string_view text) { return ParseWord<TManningMode>(ManningModeTable, text); }
std::string ManningModeToLongStr(TManningMode mode) { return WordOf(ManningModeLongWords, mode); }
std::string InterpModeToStr(TInterpMode mode) { return WordOf(InterpModeWords, mode); }
TInterpMode StrToInterpMode(std::string_view text) { return ParseWord<TInterpMode>(InterpModeTable, text); }
std::string PondShapeToStr(TPondShape shape) { return WordOf(PondShapeWords, shape); }
TPondShape StrToPondShape(std::string_view text) { return ParseWord<TPondShape>(PondShapeTable, text); }
std::string PipeShapeToStr(TPipeShapeType shape) { return WordOf(PipeShapeWords, shape); }
TPipeShapeType StrToPipeShape(std::string_view text) { return ParseWord<TPipeShapeType>(PipeShapeTable, text); }
std::string DeviceTypeToStr(TDeviceType type) { return WordOf(DeviceTypeWords, type); }
TDeviceType StrToDeviceType(std::string_view text) { return ParseWord<TDeviceType>(DeviceTypeTable, text); }
std::string DeviceTypeToLongStr(TDeviceType type) { return WordOf(DeviceTypeLongWords, type); }
std::string ChamberTypeToStr(TChamberType type) { return WordOf(ChamberTypeWords, type); }
TChamberType StrToChamberType(std::string_view text) { return ParseWord<TChamberType>(ChamberTypeTable, text); }
std::string ChamberTypeToLongStr(TChamberType type) { return WordOf(ChamberTypeLongWords, type); }
std::string WizardTypeToStr(TWizardType type) { return WordOf(WizardTypeWords, type); }
TWizardType StrToWizardType(std::string_view text) { return ParseWord<TWizardType>(WizardTypeTable, text); }
std::string WizardTypeToLongStr(TWizardType type) { return WordOf(WizardTypeLongWords, type); }
std::string OrientationToStr(TOrientation orientation) { return WordOf(OrientationWords, orientation); }
TOrientation StrToOrientation(std::string_view text) { return ParseWord<TOrientation>(OrientationTable, text); }
std::string AreaTypeToStr(TAreaType type) { return WordOf(AreaTypeWords, type); }
TAreaType StrToAreaType(std::string_view text) { return ParseWord<TAreaType>(AreaTypeTable, text); }
std::string EventSortToStr(TEventSort sort) { return WordOf(EventSortWords, sort); }
TEventSort StrToEventSort(std::string_view text) { return ParseWord<TEventSort>(EventSortTable, text); }
std::string DurationModeToStr(TDurationMode mode) { return WordOf(DurationModeWords, mode); }
TDurationMode StrToDurationMode(std::string_view text) { return ParseWord<TDurationMode>(DurationModeTable, text); }
std::string DurationModeToPhrase(TDurationMode mode) { return WordOf(DurationModePhrases, mode); }
std::string PollutantModeToStr(TPollutantMode mode) { return WordOf(PollutantModeWords, mode); }
TPollutantMode StrToPollutantMode(std::string_view text) { return ParseWord<TPollutantMode>(PollutantModeTable, text); }
std::string SmoothingToStr(TSmoothing smoothing) { return WordOf(SmoothingWords, smoothing); }
TSmoothing StrToSmoothing(std::string_view text) { return ParseWord<TSmoothing>(SmoothingTable, text); }
std::string FlowControlToStr(TFlowControl control) { return WordOf(FlowControlWords, control); }
std::string NodeTypeToStr(TNodeType type) { return WordOf(NodeTypeWords, type); }
std::string ReportTypeToStr(TNodeType type) { return WordOf(NodeTypeWords, type); }
std::string NodeTypeToLongStr(TNodeType type) { return WordOf(NodeTypeLongWords, type); }
std::string ReportSectionToStr(TReportSection section) { return WordOf(ReportSectionWords, section); }
// clang-format on

TUnitsSystem StrToUnitsSystem(std::string_view text, bool raise) {
  // "none" is a word for writing only: a file or setting naming it has no usable system.
  const int index = FindWord(UnitsSystemWords, text);
  if (index > 0) return static_cast<TUnitsSystem>(index);
  if (raise) throw Exception("Unknown units system: " + std::string(text), UnitsHelpContext);
  return TUnitsSystem::None;
}

std::string UnitTypeToStr(TUnitType type, bool cost) {
  return (cost ? "$" : "") + WordOf(UnitTypeWords, type);
}

std::string BaseUnitToStr(TUnitType type, TUnitsSystem system) {
  switch (system) {
    case TUnitsSystem::English: return WordOf(EnglishBaseUnits, type);
    case TUnitsSystem::Metric: return WordOf(MetricBaseUnits, type);
    case TUnitsSystem::None: return {};
  }
  return {};
}

TNodeType StrToNodeType(std::string_view text) {
  // Report kinds share the table but never name a node.
  const int index = FindWord(NodeTypeWords, text);
  return index >= ntAny && index <= ntText ? static_cast<TNodeType>(index) : ntUnknown;
}

std::string BoolToStr(bool value) { return value ? "True" : "False"; }
std::string BoolToYesNo(bool value) { return value ? "Yes" : "No"; }

bool StrToBool(std::string_view text) {
  const std::string word = LowerCase(Trim(std::string(text)));
  if (word == "true") return true;
  if (word == "false") return false;
  throw Exception("Invalid True/False value: " + word);
}

std::string ExportSetToStr(const TExportSet& set) {
  return SetToWords(set.to_ullong(), ExportWords, " ");
}

TExportSet StrToExportSet(std::string_view text) {
  return TExportSet(WordsToSet(text, ExportWords, "Unknown export mode: "));
}

std::string ImportSetToStr(const TImportSet& set) {
  return SetToWords(set.to_ullong(), ImportWords, " ");
}

TImportSet StrToImportSet(std::string_view text) {
  return TImportSet(WordsToSet(text, ImportWords, "Unknown import mode: "));
}

bool HasImportItems(const TImportSet& set) {
  return (set.to_ullong() & ((1ull << std::size(ImportWords)) - 1)) != 0;
}

std::string FontStylesToStr(const TFontStyles& styles) {
  std::string text = SetToWords(styles.to_ullong(), FontStyleWords, " ");
  if (!text.empty()) text.pop_back();
  return text;
}

TFontStyles StrToFontStyles(std::string_view text) {
  return TFontStyles(WordsToSet(text, FontStyleWords, "Unknown font style: "));
}

void SetReportSection(TReportSections& sections, int index, bool include) {
  if (index < 0 || index >= static_cast<int>(sections.size())) return;
  sections.set(static_cast<std::size_t>(index), include);
}

TSkipMessages StrToSkipMessages(std::string_view text) {
  TSkipMessages skip;
  for (std::size_t i = 0; i < text.size() && i < skip.size(); ++i)
    if (text[i] == '1') skip.set(i);
  return skip;
}

std::string SkipMessagesToStr(const TSkipMessages& skip) { return BitsToDigits(skip); }

uint16_t StrToMergeOptions(std::string_view text, uint16_t defaultBits) {
  std::bitset<16> options(defaultBits);
  for (std::size_t i = 0; i < text.size() && i < options.size(); ++i)
    options.set(i, text[i] == '1');
  return static_cast<uint16_t>(options.to_ulong());
}

std::string MergeOptionsToStr(uint16_t options) {
  return BitsToDigits(std::bitset<16>(options));
}

namespace {
constexpr const char* OutflowWords[] = {"Discarded", "Primary", "Secondary", "Tertiary"};
}  // namespace

std::string OutflowName(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(OutflowWords))) return OutflowWords[index];
  // Widened so that the most negative index still has a magnitude.
  const int64_t number = index;
  return number > 0 ? "Outflow " + IntToStr(number) : "Device " + IntToStr(-number);
}

int StrToOutflowIndex(std::string_view text) {
  std::string rest(text);
  const std::string word = LowerCase(TakeWord(rest));
  const int named = FindWord(OutflowWords, word);
  if (named >= 0) return named;
  if (word == "outflow" || word == "device") {
    try {
      const int number = StrToInt(rest);
      if (word == "outflow") return number;
      if (number != std::numeric_limits<int>::min()) return -number;
    } catch (const Exception&) {
      // reported below with the whole routing text
    }
  }
  throw Exception("Invalid device routing: " + word + " " + rest);
}

std::string VolumeIndexToStr(int index) {
  return index < 0 ? std::string("Nothing") : "Volume " + IntToStr(int64_t{index} + 1);
}

int StrToVolumeIndex(std::string_view text) {
  std::string rest(text);
  if (!SameText(TakeWord(rest), "volume")) return -1;
  const int number = StrToInt(rest);
  // Volumes count from 1; anything lower chooses no volume.
  return number > 0 ? number - 1 : -1;
}

std::string EquationToStr(int index) {
  assert(index <= 'Z' - 'A' && "equation index beyond the alphabet");
  if (index < 0 || index > 'Z' - 'A') return {};
  return std::string(1, static_cast<char>('A' + index));
}

int StrToEquation(std::string_view text, int highestIndex) {
  if (text.empty()) return 0;
  const std::string upper = UpperCase(std::string(text));
  const int index = static_cast<unsigned char>(upper[0]) - 'A';
  if (index < 0 || index > highestIndex) throw Exception("Invalid equation type: " + upper);
  return index;
}

const char* const CadHatchPatterns[CadHatchPatternCount] = {
    "SOLID",  "ANGLE",  "BOX",    "BRASS",  "BRICK",  "BRSTONE", "CLAY",   "CORK",   "CROSS",
    "DASH",   "DOLMIT", "DOTS",   "EARTH",  "ESCHER", "FENCE",   "GRASS",  "GRATE",  "GRAVEL",
    "HEX",    "HONEY",  "HOUND",  "INSUL",  "LINE",   "MUDST",   "NET",    "NET3",   "PLAST",
    "PLASTI", "SACNCR", "SQUARE", "STARS",  "STEEL",  "SWAMP",   "TRANS",  "TRIANG", "ZIGZAG",
    "ANSI31", "ANSI32", "ANSI33", "ANSI34", "ANSI35", "ANSI36",  "ANSI37", "ANSI38"};
