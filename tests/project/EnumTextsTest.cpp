// The words of the small enumerations: every table read back from its own words, the option
// sets, the routing names and the message texts of bad words.
#include "project/PXTypes.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "RaisedText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Runs the call and returns the exception it raises; fails the test when it raises none.
Exception RaisedBy(const std::function<void()>& call) {
  if (std::optional<Exception> error = RaisedException(call)) return *error;
  ADD_FAILURE() << "no exception raised";
  return Exception("");
}

using TToText = std::function<std::string(int)>;
using TFromText = std::function<int(std::string_view)>;

template <class E>
TToText To(std::string (*convert)(E)) {
  return [convert](int i) { return convert(static_cast<E>(i)); };
}

template <class E>
TFromText From(E (*convert)(std::string_view)) {
  return [convert](std::string_view text) { return static_cast<int>(convert(text)); };
}

// One enumeration: its words as they must stand, its converters, and for file keywords the
// message of a word it does not know.
struct TTableCase {
  const char* name;
  std::vector<std::string> words;
  int count;  // the header's count constant
  TToText toText;
  TFromText fromText;  // empty for display tables
  const char* message = "";
  int helpContext = 0;
  bool messageHasText = true;
};

std::vector<TTableCase> AllTables() {
  return {
      {"units use", {"All", "Input", "Reports"}, UnitsUseCount, To(UnitsUseToStr),
       From(StrToUnitsUse), "Unknown units use", 9445, false},
      {"unit type",
       {"None", "Slope", "Time", "Position", "Length", "Area", "Volume", "Velocity", "Flow",
        "WeirCoef", "Weight", "Density"},
       UnitTypeCount, [](int i) { return UnitTypeToStr(static_cast<TUnitType>(i)); },
       From(StrToUnitType), "Unknown unit type: ", 9445},
      {"runoff method", {"SCS TR-20", "SBUH", "Rational"}, RunoffMethodCount,
       To(RunoffMethodToStr), From(StrToRunoffMethod), "Unknown runoff method: "},
      {"reach method",
       {"Stor-Ind", "Stor-Ind+Trans", "Dyn-Stor-Ind", "Sim-Route", "Muskingum-Cunge",
        "Dyn-Muskingum-Cunge", "Convex", "Dyn-Convex"},
       ReachMethodCount, To(ReachMethodToStr), From(StrToReachMethod),
       "Unknown reach routing method: "},
      {"pond method", {"Stor-Ind", "Dyn-Stor-Ind", "Sim-Route"}, PondMethodCount,
       To(PondMethodToStr), From(StrToPondMethod), "Unknown pond routing method: "},
      {"Tc method",
       {"Direct", "Lag", "Sheet", "Shallow", "Kerby", "Kirpich", "Channel", "Pipe", "Parabol",
        "Trap", "Lake"},
       TcMethodCount, To(TcMethodToStr), From(StrToTcMethod), "Unknown Tc method: "},
      {"Manning's mode", {"Const", "Horton", "Pavlovskii", "Lotter", "Subdiv", "SubdivN"},
       ManningModeCount, To(ManningModeToStr), From(StrToManningMode),
       "Unknown Manning's mode: "},
      {"interpolation mode", {"Linear", "Multi-point", "Parabolic", "Logarithmic"},
       InterpModeCount, To(InterpModeToStr), From(StrToInterpMode),
       "Unknown Interpolation mode: "},
      {"pond shape", {"Prismatic", "Pyramidal", "Conic", "Irregular"}, PondShapeCount,
       To(PondShapeToStr), From(StrToPondShape), "Unknown pond shape: "},
      {"pipe shape", {"None", "Round", "Box", "Arch", "Pipe Arch", "Elliptical", "Ellipse"},
       PipeShapeCount, To(PipeShapeToStr), From(StrToPipeShape), "Unknown pipe shape: "},
      {"device type",
       {"SCRWeir", "BCRWeir", "SCVWeir", "CustWeir", "AsymWeir", "Channel", "Breach", "Delayed",
        "Orifice", "Culvert", "Tube", "Pump", "Constant", "Special", "Exfilt", "FlowMatch",
        "RockFill"},
       DeviceTypeCount, To(DeviceTypeToStr), From(StrToDeviceType),
       "Unknown outlet device type: "},
      {"chamber type", {"Prism", "Cone", "Hcyl", "Arch", "Prefab", "Custom"}, ChamberTypeCount,
       To(ChamberTypeToStr), From(StrToChamberType), "Unknown storage chamber type: "},
      {"wizard type", {"None", "Prefab1"}, WizardTypeCount, To(WizardTypeToStr),
       From(StrToWizardType), "Unknown pond wizard type: "},
      {"orientation", {"Horiz", "Vert", "Custom"}, OrientationCount, To(OrientationToStr),
       From(StrToOrientation), "Unknown orientation: "},
      {"area type", {"Surface", "Horizontal", "Wetted"}, AreaTypeCount, To(AreaTypeToStr),
       From(StrToAreaType), "Unknown area type: "},
      {"event sorting", {"Manual", "Depth", "Name"}, EventSortCount, To(EventSortToStr),
       From(StrToEventSort), "Unknown event sorting: "},
      {"duration mode", {"Default", "Scale", "Trim"}, DurationModeCount, To(DurationModeToStr),
       From(StrToDurationMode), "Unknown duration mode: "},
      {"pollutant mode", {"Project", "LandUse", "Subcat", "SubcatLandUse", "SubcatRunoff"},
       PollutantModeCount, To(PollutantModeToStr), From(StrToPollutantMode),
       "Unknown pollutant mode: "},
      {"smoothing", {"Auto", "Off", "On"}, SmoothingCount, To(SmoothingToStr),
       From(StrToSmoothing), "Unknown smoothing mode: "},
      // Display tables: to text only.
      {"units system", {"none", "English", "Metric"}, UnitsSystemCount, To(UnitsSystemToStr), {}},
      {"Tc method (long)",
       {"Direct Entry", "Lag/CN Method", "Sheet Flow", "Shallow Concentrated Flow",
        "Kerby Method", "Kirpich Method", "Channel Flow", "Pipe Channel", "Parabolic Channel",
        "Trap/Vee/Rect Channel Flow", "Lake or Reservoir"},
       TcMethodCount, To(TcMethodToLongStr), {}},
      {"Manning's mode (long)",
       {"Constant Manning's", "Horton (deep flow)", "Pavlovskii (shallow flow)",
        "Lotter (subdivided)", "Segment Subdivision", "Manning's Subdivision"},
       ManningModeCount, To(ManningModeToLongStr), {}},
      {"device type (long)",
       {"Sharp-Crested Rectangular Weir", "Broad-Crested Rectangular Weir",
        "Sharp-Crested Vee/Trap Weir", "Custom Weir/Orifice", "Asymmetrical Weir",
        "Channel/Reach", "Dam Breach", "Delayed Weir/Valve", "Orifice/Grate", "Culvert",
        "Tube/Siphon/Float Valve", "Pump", "Constant Flow/Skimmer", "Special & User-Defined",
        "Exfiltration", "Flow Match", "Rock Fill"},
       DeviceTypeCount, To(DeviceTypeToLongStr), {}},
      {"chamber type (long)",
       {"Prismatoid", "Vertical Cone/Cylinder", "Pipe Storage", "Parabolic Arch",
        "Prefab Chamber", "Custom Stage Data"},
       ChamberTypeCount, To(ChamberTypeToLongStr), {}},
      {"wizard type (long)", {"None", "Chamber Wizard"}, WizardTypeCount,
       To(WizardTypeToLongStr), {}},
      {"flow control",
       {"", "Weir", "Orifice", "Barrel", "Exfiltration", "Custom", "Inlet", "Outlet", "Tube",
        "Pump", "Constant", "Channel", "Rockfill"},
       FlowControlCount, [](int i) { return FlowControlToStr(static_cast<TFlowControl>(i)); }, {}},
      {"duration phrase", {"defaulted to", "scaled to", "trimmed to"}, DurationModeCount,
       To(DurationModeToPhrase), {}},
      {"report section",
       {"Notes", "Private Notes", "Messages", "Detention Time", "Outlet Diagram", "Device Flows",
        "Pollutant Concentrations", "Project"},
       ReportSectionCount, To(ReportSectionToStr), {}},
      {"node type",
       {"Unknown", "(any)", "Subcat", "Reach", "Pond", "Link", "Text", "Comparison", "Overview"},
       NodeTypeCount, To(NodeTypeToStr), {}},
      {"report type",
       {"Unknown", "(any)", "Subcat", "Reach", "Pond", "Link", "Text", "Comparison", "Overview"},
       NodeTypeCount, To(ReportTypeToStr), {}},
      {"node type (long)",
       {"Unknown", "(any)", "Subcatchment", "Reach", "Pond", "Link", "Text/Image", "Comparison",
        "Overview"},
       NodeTypeCount, To(NodeTypeToLongStr), {}},
  };
}

TEST(EnumTexts, EveryTableHoldsItsWordsAndReadsThemBackInAnyCase) {
  for (const TTableCase& table : AllTables()) {
    SCOPED_TRACE(table.name);
    ASSERT_EQ(table.count, static_cast<int>(table.words.size()));
    for (int i = 0; i < table.count; ++i) {
      SCOPED_TRACE(table.words[i]);
      EXPECT_EQ(table.toText(i), table.words[i]);
      if (!table.fromText) continue;
      EXPECT_EQ(table.fromText(table.toText(i)), i);
      EXPECT_EQ(table.fromText(Lower(table.words[i])), i);
      EXPECT_EQ(table.fromText(Upper(table.words[i])), i);
    }
  }
}

TEST(EnumTexts, EveryKeywordTableNamesAnUnknownWordAsPassed) {
  for (const TTableCase& table : AllTables()) {
    if (!table.fromText) continue;
    SCOPED_TRACE(table.name);
    const std::string texts[] = {"Bogus", "", " " + table.words[0], table.words[0] + " "};
    for (const std::string& text : texts) {
      SCOPED_TRACE("[" + text + "]");
      const Exception e = RaisedBy([&] { table.fromText(text); });
      EXPECT_EQ(e.Message, table.message + (table.messageHasText ? text : std::string()));
      EXPECT_EQ(e.HelpContext, table.helpContext);
    }
  }
}

TEST(EnumTexts, ReachMethodWordIsMatchedWithoutTrimming) {
  EXPECT_EQ(StrToReachMethod("stor-ind"), TReachMethod::StorInd);
  EXPECT_EQ(StrToPondMethod("stor-ind"), TPondMethod::StorInd);
  EXPECT_EQ(RaisedBy([] { StrToReachMethod(" stor-ind"); }).Message,
            "Unknown reach routing method:  stor-ind");
  EXPECT_EQ(RaisedBy([] { StrToPondMethod(" stor-ind"); }).Message,
            "Unknown pond routing method:  stor-ind");
}

TEST(EnumTexts, BooleansAreTrimmedAndLowerCased) {
  EXPECT_EQ(BoolToStr(true), "True");
  EXPECT_EQ(BoolToStr(false), "False");
  EXPECT_EQ(BoolToYesNo(true), "Yes");
  EXPECT_EQ(BoolToYesNo(false), "No");
  EXPECT_TRUE(StrToBool("  TRUE \t"));
  EXPECT_FALSE(StrToBool("False"));
  const Exception e = RaisedBy([] { StrToBool("  Maybe "); });
  EXPECT_EQ(e.Message, "Invalid True/False value: maybe");
  EXPECT_EQ(e.HelpContext, 0);
  EXPECT_EQ(RaisedBy([] { StrToBool(""); }).Message, "Invalid True/False value: ");
}

TEST(EnumTexts, NodeTypeReadsOnlyNodeWordsAndNeverRaises) {
  const struct {
    const char* text;
    TNodeType expected;
  } cases[] = {
      {"(any)", ntAny},    {"SUBCAT", ntSubcat},     {"reach", ntReach},
      {"Pond", ntPond},    {"link", ntLink},         {"Text", ntText},
      {"Comparison", ntUnknown}, {"Overview", ntUnknown}, {"Unknown", ntUnknown},
      {"", ntUnknown},     {" Pond", ntUnknown},     {"Subcatchment", ntUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToNodeType(c.text), c.expected);
  }
}

TEST(EnumTexts, UnitsSystemAcceptsOnlyEnglishAndMetric) {
  EXPECT_EQ(StrToUnitsSystem("english", false), TUnitsSystem::English);
  EXPECT_EQ(StrToUnitsSystem("METRIC", true), TUnitsSystem::Metric);
  EXPECT_EQ(StrToUnitsSystem("none", false), TUnitsSystem::None);
  EXPECT_EQ(StrToUnitsSystem("Imperial", false), TUnitsSystem::None);
  for (const char* text : {"none", "Imperial", ""}) {
    SCOPED_TRACE(text);
    const Exception e = RaisedBy([&] { StrToUnitsSystem(text, true); });
    EXPECT_EQ(e.Message, std::string("Unknown units system: ") + text);
    EXPECT_EQ(e.HelpContext, 9445);
  }
}

TEST(EnumTexts, UnitTypeWordsAndBaseUnits) {
  EXPECT_EQ(UnitTypeToStr(TUnitType::Flow, true), "$Flow");
  EXPECT_EQ(UnitTypeToStr(TUnitType::Flow, false), "Flow");
  const struct {
    TUnitType type;
    const char* english;
    const char* metric;
  } cases[] = {
      {TUnitType::None, "", ""},
      {TUnitType::Slope, "Slope", "Slope"},
      {TUnitType::Time, "Second", "Second"},
      {TUnitType::Position, "", ""},
      {TUnitType::Length, "Foot", "Meter"},
      {TUnitType::Area, "Square-Foot", "Square-Meter"},
      {TUnitType::Volume, "Cubic-Foot", "Cubic-Meter"},
      {TUnitType::Velocity, "Foot/Sec", "Meter/Sec"},
      {TUnitType::Flow, "Cubic-Foot/Sec", "Cubic-Meter/Sec"},
      {TUnitType::WeirCoef, "", ""},
      {TUnitType::Weight, "Pound", "Kilogram"},
      {TUnitType::Density, "Pounds/Cubic-Foot", "Kilograms/Cubic-Meter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UnitTypeToStr(c.type));
    EXPECT_EQ(BaseUnitToStr(c.type, TUnitsSystem::English), c.english);
    EXPECT_EQ(BaseUnitToStr(c.type, TUnitsSystem::Metric), c.metric);
    EXPECT_EQ(BaseUnitToStr(c.type, TUnitsSystem::None), "");
  }
}

TEST(EnumTexts, ExportSetWordsEachEndWithABlank) {
  TExportSet set;
  set.set(exDiagram).set(exInflows);
  EXPECT_EQ(ExportSetToStr(set), "Inflows Diagram ");
  EXPECT_EQ(StrToExportSet("diagram  inflows"), set);
  EXPECT_EQ(StrToExportSet(ExportSetToStr(set)), set);
  EXPECT_EQ(ExportSetToStr(TExportSet()), "");
  EXPECT_EQ(StrToExportSet("   "), TExportSet());

  TExportSet all;
  for (int i = exInflows; i <= exSubcats; ++i) all.set(i);
  EXPECT_EQ(ExportSetToStr(all),
            "Inflows All Unrouted Diagram NodeTables AllColumns HydroTables FullPrec AllEvents "
            "Subcats ");
  EXPECT_EQ(StrToExportSet(ExportSetToStr(all)), all);

  const Exception e = RaisedBy([] { StrToExportSet("Inflows Sideways"); });
  EXPECT_EQ(e.Message, "Unknown export mode: Sideways");
  EXPECT_EQ(e.HelpContext, 0);
}

TEST(EnumTexts, ImportSetRoundTripsEveryItem) {
  const char* const words[] = {
      "Nil",       "Position",       "PosLabel",  "Area",     "Tc",       "CloseFile",
      "CloseEng",  "SaveChanges",    "DiscardChanges", "CheckPoly", "FixPoly", "HotTrack",
      "AutoView",  "Hatch",          "Label",     "LockResults", "ShowResults", "Feet",
      "Meters",    "Sort",           "Combine"};
  ASSERT_EQ(std::size(words), static_cast<std::size_t>(imCombine) + 1);
  for (std::size_t i = 0; i < std::size(words); ++i) {
    SCOPED_TRACE(words[i]);
    TImportSet one;
    one.set(i);
    EXPECT_EQ(ImportSetToStr(one), std::string(words[i]) + " ");
    EXPECT_EQ(StrToImportSet(Lower(words[i])), one);
    EXPECT_TRUE(HasImportItems(one));
  }
  TImportSet set;
  set.set(imHotTrack).set(imArea).set(imCombine);
  EXPECT_EQ(ImportSetToStr(set), "Area HotTrack Combine ");
  EXPECT_EQ(StrToImportSet("combine HOTTRACK area"), set);
  EXPECT_EQ(RaisedBy([] { StrToImportSet("Area Walls"); }).Message, "Unknown import mode: Walls");
}

TEST(EnumTexts, HasImportItemsLooksAtTheNamedItemsOnly) {
  EXPECT_FALSE(HasImportItems(TImportSet()));
  TImportSet beyond;
  beyond.set(21).set(31);  // bits without an item name
  EXPECT_FALSE(HasImportItems(beyond));
  EXPECT_EQ(ImportSetToStr(beyond), "");
  EXPECT_TRUE(HasImportItems(TImportSet().set(imNil)));
}

TEST(EnumTexts, FontStylesAreJoinedBySingleBlanks) {
  TFontStyles styles;
  styles.set(fsBold).set(fsUnderline);
  EXPECT_EQ(FontStylesToStr(styles), "Bold Underline");
  EXPECT_EQ(StrToFontStyles(" underline   BOLD "), styles);
  EXPECT_EQ(FontStylesToStr(TFontStyles()), "");
  EXPECT_EQ(FontStylesToStr(TFontStyles().set(fsLarge)), "Large");
  TFontStyles all;
  all.set(fsBold).set(fsItalic).set(fsUnderline).set(fsLarge);
  EXPECT_EQ(FontStylesToStr(all), "Bold Italic Underline Large");
  EXPECT_EQ(StrToFontStyles(FontStylesToStr(all)), all);
  EXPECT_EQ(RaisedBy([] { StrToFontStyles("Bold Heavy"); }).Message, "Unknown font style: Heavy");
}

TEST(EnumTexts, SetReportSectionIgnoresIndicesOutsideTheByte) {
  TReportSections sections;
  SetReportSection(sections, rsMessages, true);
  SetReportSection(sections, rsProject, true);
  SetReportSection(sections, 8, true);
  SetReportSection(sections, -1, true);
  EXPECT_EQ(sections.to_ulong(), 0x84u);
  SetReportSection(sections, rsMessages, false);
  EXPECT_EQ(sections.to_ulong(), 0x80u);
}

TEST(EnumTexts, SuppressedMessagesKeepAllFiftySixBits) {
  // Regression: writing only 50 characters lost messages 50..55 at every restart.
  const std::string sixty(60, '1');
  const TSkipMessages read = StrToSkipMessages(sixty);
  EXPECT_TRUE(read.all());
  const std::string written = SkipMessagesToStr(read);
  EXPECT_EQ(written, std::string(56, '1'));
  EXPECT_EQ(StrToSkipMessages(written), read);

  TSkipMessages high;
  high.set(55).set(50).set(3);
  EXPECT_EQ(StrToSkipMessages(SkipMessagesToStr(high)), high);

  EXPECT_EQ(StrToSkipMessages("01x1").to_ullong(), 0b1010u);  // only "1" sets a bit
  EXPECT_TRUE(StrToSkipMessages("").none());
  EXPECT_EQ(SkipMessagesToStr(TSkipMessages()), std::string(56, '0'));
}

TEST(EnumTexts, MergeOptionsFillMissingPositionsFromTheDefault) {
  EXPECT_EQ(StrToMergeOptions("101", 0xFFFF), 0xFFFD);
  EXPECT_EQ(StrToMergeOptions("101", 0x0000), 0x0005);
  EXPECT_EQ(StrToMergeOptions("", 0x1234), 0x1234);
  EXPECT_EQ(StrToMergeOptions(std::string(20, '1'), 0), 0xFFFF);  // extra characters ignored
  EXPECT_EQ(MergeOptionsToStr(0x0005), "1010000000000000");
  EXPECT_EQ(MergeOptionsToStr(0x8001).size(), 16u);
  for (const uint16_t bits : {0x0000, 0x8001, 0x5A5A, 0xFFFF}) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(StrToMergeOptions(MergeOptionsToStr(bits), 0), bits);
  }
}

TEST(EnumTexts, OutflowNamesReadBack) {
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {0, "Discarded"},  {1, "Primary"},   {2, "Secondary"}, {3, "Tertiary"},
      {4, "Outflow 4"},  {5, "Outflow 5"}, {-1, "Device 1"}, {-2, "Device 2"},
      {INT_MAX, "Outflow 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutflowName(c.index), c.name);
    EXPECT_EQ(StrToOutflowIndex(c.name), c.index);
    EXPECT_EQ(StrToOutflowIndex(Upper(c.name)), c.index);
  }
  EXPECT_EQ(OutflowName(INT_MIN), "Device 2147483648");
  EXPECT_EQ(StrToOutflowIndex("Outflow 7"), 7);
  EXPECT_EQ(StrToOutflowIndex("device  2 "), -2);
  EXPECT_EQ(StrToOutflowIndex("  Primary and more"), 1);  // only the first word counts
}

TEST(EnumTexts, NumberedNamesIgnoreTheLocale) {
  const TCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  EXPECT_EQ(OutflowName(12345), "Outflow 12345");
  EXPECT_EQ(OutflowName(-12345), "Device 12345");
  EXPECT_EQ(StrToOutflowIndex("Outflow 12345"), 12345);
  EXPECT_EQ(VolumeIndexToStr(12344), "Volume 12345");
  EXPECT_EQ(StrToVolumeIndex("Volume 12345"), 12344);
}

TEST(EnumTexts, BadRoutingNamesTheLowerCasedWordAndTheRest) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Elsewhere 3", "Invalid device routing: elsewhere  3"},
      {"Outflow x", "Invalid device routing: outflow  x"},
      {"Device", "Invalid device routing: device "},
      {"Device 2 3", "Invalid device routing: device  2 3"},
      {"", "Invalid device routing:  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Exception e = RaisedBy([&] { StrToOutflowIndex(c.text); });
    EXPECT_EQ(e.Message, c.message);
    EXPECT_EQ(e.HelpContext, 0);
  }
}

TEST(EnumTexts, VolumeChoices) {
  EXPECT_EQ(VolumeIndexToStr(-1), "Nothing");
  EXPECT_EQ(VolumeIndexToStr(0), "Volume 1");
  EXPECT_EQ(VolumeIndexToStr(11), "Volume 12");
  for (int i = -1; i < 12; ++i) EXPECT_EQ(StrToVolumeIndex(VolumeIndexToStr(i)), i);
  EXPECT_EQ(StrToVolumeIndex("VOLUME 3"), 2);
  EXPECT_EQ(StrToVolumeIndex("Storage 3"), -1);
  EXPECT_EQ(StrToVolumeIndex(""), -1);
  EXPECT_FALSE(RaisedBy([] { StrToVolumeIndex("Volume three"); }).Message.empty());
}

TEST(EnumTexts, EquationLetters) {
  EXPECT_EQ(EquationToStr(0), "A");
  EXPECT_EQ(EquationToStr(1), "B");
  EXPECT_EQ(EquationToStr(-1), "");
  EXPECT_EQ(StrToEquation("", 0), 0);
  EXPECT_EQ(StrToEquation("a", 0), 0);
  EXPECT_EQ(StrToEquation("c", 2), 2);
  EXPECT_EQ(StrToEquation("Bx", 1), 1);  // only the first letter counts
  const struct {
    const char* text;
    int highest;
    const char* message;
  } bad[] = {
      {"B", 0, "Invalid equation type: B"},
      {"d", 2, "Invalid equation type: D"},
      {"@", 5, "Invalid equation type: @"},
      {"\xE9", 5, "Invalid equation type: \xE9"},  // a Windows-1252 letter is not upper-cased
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(RaisedBy([&] { StrToEquation(c.text, c.highest); }).Message, c.message);
  }
}

TEST(EnumTexts, HatchPatternsAreUniqueWithTheAlphabeticalRunInOrder) {
  ASSERT_EQ(CadHatchPatternCount, 44);
  EXPECT_STREQ(CadHatchPatterns[0], "SOLID");
  EXPECT_STREQ(CadHatchPatterns[13], "ESCHER");
  EXPECT_STREQ(CadHatchPatterns[15], "GRASS");
  EXPECT_STREQ(CadHatchPatterns[43], "ANSI38");
  // After SOLID the named patterns run alphabetically up to ZIGZAG, then the numbered ones.
  const auto less = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
  EXPECT_TRUE(std::is_sorted(CadHatchPatterns + 1, CadHatchPatterns + 36, less));
  EXPECT_TRUE(std::is_sorted(CadHatchPatterns + 36, CadHatchPatterns + 44, less));
  std::vector<std::string> names(CadHatchPatterns, CadHatchPatterns + CadHatchPatternCount);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
