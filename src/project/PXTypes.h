// Types every part of the model shares: the program-wide exceptions, the dynamic arrays and the
// small enumerations with the words that stand for them in files, dialogs and reports.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/FontStyles.h"

// Growable zero-based arrays with value semantics (copies are independent).
using TDynamicRealArray = std::vector<double>;
using TDynamicStringArray = std::vector<std::string>;

// Suppressed pop-up messages: bit i set means message i is not shown again (bit 0 is unused).
using TSkipMessages = std::bitset<56>;

// An exception that is shown to the user but does not end the program.
class ENonFatal : public Exception {
public:
  using Exception::Exception;
};

// A dialog control as the model sees it: the UI layer hands in its own widgets behind this
// interface, so validation code can name the field to focus without knowing about Qt.
class TFocusTarget {
public:
  virtual ~TFocusTarget() = default;
  virtual bool CanFocus() const = 0;  // enabled and visible
  virtual void SetFocus() = 0;
  // Grid input frames answer true and move their cursor; other controls keep the defaults.
  virtual bool IsGridFrame() const { return false; }
  virtual void SetCurrentDataRow(int /*row*/) {}
  virtual void SetCol(int /*col*/) {}
};

// A bad value typed into a dialog: names the control to focus and, for grids, the cell.
class EInputError : public Exception {
public:
  EInputError(std::string message, TFocusTarget* control, int32_t row, int32_t col, int helpContext)
      : Exception(std::move(message), helpContext), Control(control), Row(row), Col(col) {}

  // Moves the keyboard focus (and a grid's cursor) to the offending field; never throws.
  void FocusControl() const noexcept;

  TFocusTarget* Control = nullptr;  // may be none
  int32_t Row = -1;                 // data row of a grid frame, -1 for none
  int32_t Col = -1;                 // column of a grid frame, -1 for none
};

// ---------------------------------------------------------------------------------------------
// Enumerations stored in files and shown in dialogs as words. Each is held in one byte; the
// converters below turn an index into its word and back. Words are matched without regard to
// ASCII case and are never trimmed; a word that matches nothing raises Exception with the
// table's message followed by the text as passed.

enum class TUnitsUse : uint8_t { All, Input, Reports };
inline constexpr int UnitsUseCount = 3;

// 0 none; formulas switch their constants on English (1) or Metric (2).
enum class TUnitsSystem : uint8_t { None, English, Metric };
inline constexpr int UnitsSystemCount = 3;

enum class TUnitType : uint8_t {
  None, Slope, Time, Position, Length, Area, Volume, Velocity, Flow, WeirCoef, Weight, Density
};
inline constexpr int UnitTypeCount = 12;

enum class TRunoffMethod : uint8_t { ScsTr20, Sbuh, Rational };
inline constexpr int RunoffMethodCount = 3;

enum class TReachMethod : uint8_t {
  StorInd, StorIndTrans, DynStorInd, SimRoute, MuskingumCunge, DynMuskingumCunge, Convex, DynConvex
};
inline constexpr int ReachMethodCount = 8;

enum class TPondMethod : uint8_t { StorInd, DynStorInd, SimRoute };
inline constexpr int PondMethodCount = 3;

enum class TTcMethod : uint8_t {
  Direct, Lag, Sheet, Shallow, Kerby, Kirpich, Channel, Pipe, Parabol, Trap, Lake
};
inline constexpr int TcMethodCount = 11;

enum class TManningMode : uint8_t { Const, Horton, Pavlovskii, Lotter, Subdiv, SubdivN };
inline constexpr int ManningModeCount = 6;

enum class TInterpMode : uint8_t { Linear, MultiPoint, Parabolic, Logarithmic };
inline constexpr int InterpModeCount = 4;

enum class TPondShape : uint8_t { Prismatic, Pyramidal, Conic, Irregular };
inline constexpr int PondShapeCount = 4;

// The kind of a conduit cross-section (the conduit-shape class itself is TPipeShape).
enum class TPipeShapeType : uint8_t { None, Round, Box, Arch, PipeArch, Elliptical, Ellipse };
inline constexpr int PipeShapeCount = 7;

enum class TDeviceType : uint8_t {
  SCRWeir, BCRWeir, SCVWeir, CustWeir, AsymWeir, Channel, Breach, Delayed, Orifice, Culvert,
  Tube, Pump, Constant, Special, Exfilt, FlowMatch, RockFill
};
inline constexpr int DeviceTypeCount = 17;

enum class TChamberType : uint8_t { Prism, Cone, Hcyl, Arch, Prefab, Custom };
inline constexpr int ChamberTypeCount = 6;

enum class TWizardType : uint8_t { None, Prefab1 };
inline constexpr int WizardTypeCount = 2;

enum class TOrientation : uint8_t { Horiz, Vert, Custom };
inline constexpr int OrientationCount = 3;

enum class TAreaType : uint8_t { Surface, Horizontal, Wetted };
inline constexpr int AreaTypeCount = 3;

enum class TEventSort : uint8_t { Manual, Depth, Name };
inline constexpr int EventSortCount = 3;

enum class TDurationMode : uint8_t { Default, Scale, Trim };
inline constexpr int DurationModeCount = 3;

enum class TPollutantMode : uint8_t { Project, LandUse, Subcat, SubcatLandUse, SubcatRunoff };
inline constexpr int PollutantModeCount = 5;

enum class TSmoothing : uint8_t { Auto, Off, On };
inline constexpr int SmoothingCount = 3;

// The law that governs a device's flow at one evaluation (0 none, 1 Weir ... 12 Rockfill); its
// values are listed with the device flow record in routing/Hutils.h.
enum TFlowControl : uint8_t;
inline constexpr int FlowControlCount = 13;

// Node types (2..6 are the types of nodes) and report kinds (also 7 and 8); a plain byte enum
// because node records and registry keys store the number.
enum TNodeType : uint8_t {
  ntUnknown, ntAny, ntSubcat, ntReach, ntPond, ntLink, ntText, ntComparison, ntOverview
};
inline constexpr int NodeTypeCount = 9;

// Unit words of unit definitions: "Unknown units use" / "Unknown unit type: " (help 9445).
std::string UnitsUseToStr(TUnitsUse use);
TUnitsUse StrToUnitsUse(std::string_view text);
std::string UnitsSystemToStr(TUnitsSystem system);  // "none", "English", "Metric"
// Only "English" and "Metric" are accepted; otherwise None, or with raise set Exception
// "Unknown units system: " + text (help 9445).
TUnitsSystem StrToUnitsSystem(std::string_view text, bool raise);
std::string UnitTypeToStr(TUnitType type, bool cost = false);  // cost puts "$" in front
TUnitType StrToUnitType(std::string_view text);
// Name of the internal (base) unit of a unit type: "Foot", "Cubic-Meter/Sec", ...; empty for
// types without one and for units system None.
std::string BaseUnitToStr(TUnitType type, TUnitsSystem system);

std::string PipeShapeToStr(TPipeShapeType shape);
TPipeShapeType StrToPipeShape(std::string_view text);

std::string RunoffMethodToStr(TRunoffMethod method);
TRunoffMethod StrToRunoffMethod(std::string_view text);
std::string ReachMethodToStr(TReachMethod method);
TReachMethod StrToReachMethod(std::string_view text);
std::string PondMethodToStr(TPondMethod method);
TPondMethod StrToPondMethod(std::string_view text);
std::string TcMethodToStr(TTcMethod method);  // file word: "Direct" ... "Lake"
TTcMethod StrToTcMethod(std::string_view text);
std::string TcMethodToLongStr(TTcMethod method);  // display: "Direct Entry" ...
std::string ManningModeToStr(TManningMode mode);
TManningMode StrToManningMode(std::string_view text);
std::string ManningModeToLongStr(TManningMode mode);
std::string InterpModeToStr(TInterpMode mode);
TInterpMode StrToInterpMode(std::string_view text);
std::string PondShapeToStr(TPondShape shape);
TPondShape StrToPondShape(std::string_view text);
std::string DeviceTypeToStr(TDeviceType type);
TDeviceType StrToDeviceType(std::string_view text);
std::string DeviceTypeToLongStr(TDeviceType type);
std::string ChamberTypeToStr(TChamberType type);
TChamberType StrToChamberType(std::string_view text);
std::string ChamberTypeToLongStr(TChamberType type);
std::string WizardTypeToStr(TWizardType type);
TWizardType StrToWizardType(std::string_view text);
std::string WizardTypeToLongStr(TWizardType type);
std::string OrientationToStr(TOrientation orientation);
TOrientation StrToOrientation(std::string_view text);
std::string AreaTypeToStr(TAreaType type);
TAreaType StrToAreaType(std::string_view text);
std::string EventSortToStr(TEventSort sort);
TEventSort StrToEventSort(std::string_view text);
std::string DurationModeToStr(TDurationMode mode);
TDurationMode StrToDurationMode(std::string_view text);
// Rainfall calculation notes: "defaulted to", "scaled to" or "trimmed to".
std::string DurationModeToPhrase(TDurationMode mode);
std::string PollutantModeToStr(TPollutantMode mode);
TPollutantMode StrToPollutantMode(std::string_view text);
std::string SmoothingToStr(TSmoothing smoothing);
TSmoothing StrToSmoothing(std::string_view text);
std::string FlowControlToStr(TFlowControl control);  // empty for None

std::string NodeTypeToStr(TNodeType type);      // "Subcat", "Reach", ... ("(any)" for ntAny)
std::string ReportTypeToStr(TNodeType type);    // same words; 2..8 name the report registry keys
std::string NodeTypeToLongStr(TNodeType type);  // "Subcatchment", ..., "Text/Image"
// "(any)" .. "Text" (any case) give ntAny..ntText; anything else, report kinds included, gives
// ntUnknown. Never raises.
TNodeType StrToNodeType(std::string_view text);

// ---- Booleans ----
std::string BoolToStr(bool value);    // "True" / "False" (file form)
std::string BoolToYesNo(bool value);  // "Yes" / "No" (display only)
// Trimmed and lower-cased "true" or "false"; else Exception "Invalid True/False value: " + the
// trimmed lower-cased text.
bool StrToBool(std::string_view text);

// ---- Option sets: bit i stands for entry i ----

// Export options (project key Export=), 16 bits.
enum TExportItem : uint8_t {
  exInflows, exAll, exUnrouted, exDiagram, exNodeTables, exAllColumns, exHydroTables,
  exFullPrec, exAllEvents, exSubcats
};
using TExportSet = std::bitset<16>;
// Each member's word followed by one blank, in bit order ("Inflows Diagram ").
std::string ExportSetToStr(const TExportSet& set);
// Blank-separated words in any order and case; an unknown word raises
// "Unknown export mode: " + word.
TExportSet StrToExportSet(std::string_view text);

// Drawing-import options (project key ImportItems=, node key NoImport=), 32 bits.
enum TImportItem : uint8_t {
  imNil, imPosition, imPosLabel, imArea, imTc, imCloseFile, imCloseEng, imSaveChanges,
  imDiscardChanges, imCheckPoly, imFixPoly, imHotTrack, imAutoView, imHatch, imLabel,
  imLockResults, imShowResults, imFeet, imMeters, imSort, imCombine
};
using TImportSet = std::bitset<32>;
std::string ImportSetToStr(const TImportSet& set);  // as ExportSetToStr
TImportSet StrToImportSet(std::string_view text);   // "Unknown import mode: " + word
bool HasImportItems(const TImportSet& set);         // any of imNil..imCombine set

// Label font style of text nodes (key NameStyle=): the low three bits are the font's bold,
// italic and underline; fsLarge draws the label 125/100 as large.
std::string FontStylesToStr(const TFontStyles& styles);  // "Bold Underline": single blanks
TFontStyles StrToFontStyles(std::string_view text);      // "Unknown font style: " + word

// Sections of a report window's summary.
enum TReportSection : uint8_t {
  rsNotes, rsPrivateNotes, rsMessages, rsDetentionTime, rsOutletDiagram, rsDeviceFlows,
  rsPollutants, rsProject
};
inline constexpr int ReportSectionCount = 8;
using TReportSections = std::bitset<8>;
std::string ReportSectionToStr(TReportSection section);
// Sets (include) or clears bit index of the set; indices outside 0..7 are ignored.
void SetReportSection(TReportSections& sections, int index, bool include);

// Suppressed messages (setting SkipMesgs): one "0"/"1" character per bit.
// Reading starts empty; "1" at position i sets bit i for i <= 55. Writing gives 56 characters,
// so every suppressible message, the highest ones included, survives a restart.
TSkipMessages StrToSkipMessages(std::string_view text);
std::string SkipMessagesToStr(const TSkipMessages& skip);

// Merge options (setting MergeItems), 16 bits: bit i is character i == "1"; positions beyond
// the text take bit i of defaultBits. Writing gives exactly 16 characters.
uint16_t StrToMergeOptions(std::string_view text, uint16_t defaultBits);
std::string MergeOptionsToStr(uint16_t options);

// ---- Routing targets of devices and pond overflows ----
// 0 "Discarded", 1 "Primary", 2 "Secondary", 3 "Tertiary", n > 3 "Outflow n", n < 0 "Device |n|".
std::string OutflowName(int index);
// The inverse of OutflowName (any case); else Exception "Invalid device routing: " + the
// lower-cased first word + " " + the rest of the text after that word.
int StrToOutflowIndex(std::string_view text);

// Storage volume choices: -1 "Nothing", i "Volume i+1".
std::string VolumeIndexToStr(int index);
// "Volume n" (any case) gives n - 1; another first word gives -1; a bad n raises.
int StrToVolumeIndex(std::string_view text);

// Device equation letters: 0 "A", 1 "B", ...; empty for a negative index.
std::string EquationToStr(int index);
// Empty text gives 0; else the upper-cased first letter minus "A", which must lie in
// 0..highestIndex or Exception "Invalid equation type: " + the upper-cased text is raised.
int StrToEquation(std::string_view text, int highestIndex);

// Hatch pattern names offered for drawing-import layers, in menu order.
inline constexpr int CadHatchPatternCount = 44;
extern const char* const CadHatchPatterns[CadHatchPatternCount];
