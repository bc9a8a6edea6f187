// Tests of the subcatchment node: its [AREA] and [TC] sub-sections through the project file, the
// upkeep of its sub-area and segment lists, import placement, merging, adding data and editing.
#include "runoff/Subcat.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "RaisedText.h"
#include "SubcatTestHelpers.h"
#include "project/Hydro.h"
#include "platform/MessageDialog.h"
#include "project/EditorServices.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Undo.h"

namespace {

const std::string SubcatFixture = RunoffFixtures + "Subcats.pxp";

// Fixture that routes message dialogs to a scripted one and puts back the project source text,
// which lives outside the project and would otherwise carry over from one test to the next.
class SubcatTest : public SubcatProjectTest {
protected:
  SubcatTest() : Hook(Dialogs), SavedSource(ProjectSourceText()) {}
  ~SubcatTest() override { SetProjectSourceText(SavedSource); }

  // Loads a project file as opening it does, naming the project as the file does.
  void Open(const std::string& fileName) {
    const TStringList lines = ReadTextLines(fileName);
    // "Source=" has seven characters, so substr(7) leaves the value. It is set here, apart from
    // the loading below, because the round-trip tests compare the written text with the whole
    // file.
    for (const std::string& line : lines)
      if (ExtractKey(line) == "Source") SetProjectSourceText(line.substr(7));
    LoadProjectFromStrings(Project, lines, lmSkipDuplicates, lsAllSections);
    // Past the "[Pluvexis]" line, which would end the search.
    FindKeyValue(lines, "Name", Project.Name, 1);
    FindKeyValue(lines, "Path", Project.Path, 1);
  }

  TSubcat& Subcat(const std::string& number) {
    // Neither the lookup nor the cast is checked: the number must belong to an existing
    // subcatchment.
    return static_cast<TSubcat&>(*Project.FindNode(number));
  }

  // The message a node section's lines raise when the subcatchment reads them.
  std::string ReadError(TStringList lines) {
    // Reading consumes the lines, which is why they are taken by value and each case keeps its
    // own. "no error" is the text returned when nothing is raised.
    TSubcat& subcat = AddSubcat("9S", {});
    return RaisedMessage([&] { subcat.ReadFromList(lines); }, "no error");
  }

  TScriptedMessageDialog Dialogs;
  // Declared after Dialogs, so it is constructed once the dialog exists and destroyed before it.
  // Swapping the two members would leave the hook pointing at a dead object.
  TMessageDialogHookScope Hook;
  std::string SavedSource;
};

TEST_F(SubcatTest, ProjectFileRoundTripsByteForByte) {
  Open(SubcatFixture);
  // Compares the complete text, so a changed key order, number format or omitted default fails
  // here even if the values would load again.
  EXPECT_EQ(ProjectFileBytes(Project), ReadFileToString(SubcatFixture));
}

TEST_F(SubcatTest, ProjectFileRoundTripsUnderACommaLocale) {
  // Set before Open, so that both reading and writing run under the comma locale.
  TCommaLocale comma;
  Open(SubcatFixture);
  EXPECT_EQ(ProjectFileBytes(Project), ReadFileToString(SubcatFixture));
}

TEST_F(SubcatTest, SectionsReadInOrder) {
  Open(SubcatFixture);
  TSubcat& subcat = Subcat("1S");
  EXPECT_EQ(subcat.UHName, "Delmarva");
  ASSERT_EQ(subcat.SubAreaCount(), 4);
  EXPECT_EQ(subcat.GetSubArea(0).Desc, "Paved parking, HSG B");
  EXPECT_EQ(subcat.GetSubArea(0).CNindex, "P1B");
  EXPECT_EQ(subcat.GetSubArea(1).AreaID, "3A 3B");
  EXPECT_EQ(subcat.GetSubArea(1).Area, 21780.25);
  // A sub-area without Area, CN and C keys reads them as 0.
  EXPECT_EQ(subcat.GetSubArea(3).Area, 0);
  EXPECT_EQ(subcat.GetSubArea(3).CN, 0);
  EXPECT_EQ(subcat.GetSubArea(3).C, 0);
  // The sub-area without keys has a CN of 0, and that is what counts as missing.
  EXPECT_EQ(subcat.CountMissingCN(), 1);
  const TTcMethod methods[] = {TTcMethod::Sheet, TTcMethod::Shallow, TTcMethod::Pipe,
                               TTcMethod::Trap, TTcMethod::Direct};
  ASSERT_EQ(subcat.TcCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(subcat.GetTc(i).Method, methods[i]);
    // Each loaded segment must point back to the subcatchment that owns it.
    EXPECT_EQ(subcat.GetTc(i).Subcat, &subcat);
    EXPECT_EQ(subcat.GetTc(i).Source, &subcat);
  }
  EXPECT_TRUE(static_cast<TTcSheet&>(subcat.GetTc(0)).AutoLength);
  // A subcatchment without data still has its outflow, already named.
  EXPECT_FALSE(Subcat("2S").IsDescribed());
  EXPECT_EQ(Subcat("2S").GetOutflow(1).Name, "Runoff");
}

TEST_F(SubcatTest, TcWithoutMethodIsDirectEntryAndOldKeysAreDropped) {
  TSubcat& subcat = AddSubcat("1S", {});
  // The keys ahead of the first section are accepted and ignored, so Tc=600 gives no segment and
  // CN=70 no sub-area. Section names match in either case, as "[tc]" and "[Area]" show.
  TStringList lines = {"Area=5", "CN=70", "C=0.3", "Tc=600", "[tc]", "Tc=900", "[Area]", "CN=61"};
  subcat.ReadFromList(lines);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(subcat.TcCount(), 1);
  EXPECT_EQ(static_cast<TTcDirect&>(subcat.GetTc(0)).Tc, 900);
  ASSERT_EQ(subcat.SubAreaCount(), 1);
  EXPECT_EQ(subcat.GetSubArea(0).CN, 61);
}

TEST_F(SubcatTest, AreasConvertFromTheFileUnits) {
  TSubcat& subcat = AddSubcat("1S", {});
  // ReadingUnits tells the reader how to take the numbers: 100 square metres become 100 / 0.0929 =
  // 1076.39 square feet, while CN has no unit and stays 61.
  Project.ReadingUnits = TUnitsSystem::Metric;
  TStringList lines = {"[AREA]", "Area=100", "CN=61"};
  subcat.ReadFromList(lines);
  EXPECT_NEAR(subcat.GetSubArea(0).Area, 100 / (0.3048 * 0.3048), 1e-9);
  EXPECT_EQ(subcat.GetSubArea(0).CN, 61);
}

TEST_F(SubcatTest, ReadErrors) {
  // Keys are checked against the section they stand in: Kv is valid for a shallow segment yet
  // unknown under Method=Lake. An unknown section name is reported in capitals.
  struct TCase {
    const char* Name;
    TStringList Lines;
    std::string Message;
  } cases[] = {
      {"unknown key before the sections", {"Width=3", "[AREA]"}, "Unknown item:\rWidth=3"},
      {"unknown key in an area", {"[AREA]", "CN=61", "Slope=2"}, "Unknown item:\rSlope=2"},
      {"unknown key in a segment", {"[TC]", "Method=Lake", "Kv=2"}, "Unknown item:\rKv=2"},
      {"unknown section", {"[AREA]", "[Device]"}, "Unknown section:\r[DEVICE]"},
      {"unknown method", {"[TC]", "Method=Fast"}, "Unknown Tc method: Fast"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadError(c.Lines), c.Message);
  }
  // The project reader names the file's node.
  try {
    // Loading through the project wraps the node's own message: it gains a first line about the
    // file and a last one with the node's type and number.
    LoadProjectFromStrings(Project, {"[Pluvexis]", "[NODE]", "Number=5S", "Type=Subcat", "[X]"},
                           lmSkipDuplicates, lsAllSections);
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Cannot load file\r\rUnknown section:\r[X]\rin Subcat 5S");
  }
}

TEST_F(SubcatTest, BadNumbersRaise) {
  // Only the fact that an error is raised is checked, not its wording.
  EXPECT_NE(ReadError({"[AREA]", "Area=big"}), "no error");
  EXPECT_NE(ReadError({"[AREA]", "CN=x"}), "no error");
}

TEST_F(SubcatTest, ImportPlacementBySortAndCombine) {
  struct TImport {
    std::string Desc, LandUse, AreaID;
    double CN;
  };
  // Entries 1, 3 and 4 agree in description, land use and CN, and so can combine. The fifth
  // differs by land use alone and the sixth by CN alone, so both must stay separate.
  const TImport imports[] = {{"Lawn", "", "a1", 61}, {"Drive", "", "a2", 98},
                             {"Lawn", "", "a3", 61}, {"Lawn", "", "", 61},
                             {"Lawn", "Park", "a5", 61}, {"Lawn", "", "a6", 74}};
  // Combining adds areas and joins identifiers at the first match: three Lawn entries of 1 become
  // area 3 with "a1 a3", the blank one adding no identifier. Sorting puts land use ahead of CN, so
  // Park with 61 follows 74. Equal entries need not keep their import order.
  struct TCase {
    const char* Name;
    bool Sort, Combine;
    std::vector<std::string> Expected;  // Desc/LandUse/CN:area:ids per sub-area
  } cases[] = {
      {"neither", false, false,
       {"Lawn//61:1:a1", "Drive//98:1:a2", "Lawn//61:1:a3", "Lawn//61:1:", "Lawn/Park/61:1:a5",
        "Lawn//74:1:a6"}},
      {"combine only", false, true,
       {"Lawn//61:3:a1 a3", "Drive//98:1:a2", "Lawn/Park/61:1:a5", "Lawn//74:1:a6"}},
      {"sort only", true, false,
       {"Drive//98:1:a2", "Lawn//61:1:a1", "Lawn//61:1:", "Lawn//61:1:a3", "Lawn//74:1:a6",
        "Lawn/Park/61:1:a5"}},
      {"sort and combine", true, true,
       {"Drive//98:1:a2", "Lawn//61:3:a1 a3", "Lawn//74:1:a6", "Lawn/Park/61:1:a5"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.ImportItems.reset();
    Project.ImportItems.set(imSort, c.Sort);
    Project.ImportItems.set(imCombine, c.Combine);
    // A new subcatchment for each case, since placement depends on the sub-areas already in the
    // list.
    TSubcat& subcat = AddSubcat(c.Name, {});
    for (const TImport& i : imports)
      subcat.AddImportedSubArea(i.Desc, "", i.AreaID, i.LandUse, 1, i.CN, 0);
    std::vector<std::string> got;
    for (int i = 0; i < subcat.SubAreaCount(); ++i) {
      const TSubArea& s = subcat.GetSubArea(i);
      got.push_back(s.Desc + "/" + s.LandUse + "/" + FloatToStrG(s.CN) + ":" +
                    FloatToStrG(s.Area) + ":" + s.AreaID);
    }
    EXPECT_EQ(got, c.Expected);
  }
}

TEST_F(SubcatTest, SettersNotifyOnlyOnRealChanges) {
  TSubcat& subcat = AddSubcat("1S", {{1, 61, 0, "Lawn", "L1B", "Park"}});
  // The setters take square feet, unlike AddSubcat, so the one acre is converted to match the
  // existing sub-area.
  const std::vector<double> areas = {SquareFeetPerAcre}, cns = {61}, cs = {0};
  // Calculated serves as the probe: it is set by hand, and a setter that finds a real change
  // clears it.
  subcat.Calculated = true;
  subcat.SetSubAreas(areas, cns, cs, {"Lawn"}, {"L1B"}, {"Park"});
  EXPECT_TRUE(subcat.Calculated) << "unchanged values";
  // A direct write notifies nobody, so Calculated is still true when the setter is called, and the
  // clearing seen below comes from the setter.
  subcat.GetSubArea(0).AreaID = "7";
  subcat.SetSubAreas(areas, cns, cs, {"Lawn"}, {"L1B"}, {"Park"});
  EXPECT_EQ(subcat.GetSubArea(0).AreaID, "");  // the editor's setter clears it: a change
  EXPECT_FALSE(subcat.Calculated);
  subcat.Calculated = true;
  subcat.SetSubAreas(areas, {74}, cs, {"Lawn"}, {"L1B"}, {"Park"});
  EXPECT_FALSE(subcat.Calculated);
  subcat.Calculated = true;
  // The count is already 1, so nothing changes. Raising it to 3 below appends sub-areas with zero
  // values.
  subcat.SetSubAreaCount(1);
  EXPECT_TRUE(subcat.Calculated);
  subcat.SetSubAreaCount(3);
  EXPECT_FALSE(subcat.Calculated);
  EXPECT_EQ(subcat.SubAreaCount(), 3);
  EXPECT_EQ(subcat.GetSubArea(2).Area, 0);
  // The arrays must be of equal length: one area with no CN raises an exception.
  EXPECT_THROW(subcat.SetSubAreas(areas, {}, cs, {"x"}, {"y"}, {"z"}), Exception);
  subcat.ClearLandUses();
  EXPECT_EQ(subcat.GetSubArea(0).LandUse, "");
  subcat.Calculated = true;
  subcat.SetUHName("Delmarva");
  EXPECT_FALSE(subcat.Calculated);
  subcat.Calculated = true;
  subcat.SetUHName("Delmarva");
  EXPECT_TRUE(subcat.Calculated);
}

TEST_F(SubcatTest, UndoRestoresTheWholeSubcatchment) {
  TSubcat& subcat = AddSubcat("1S", {{1, 61, 0, "Lawn"}});
  subcat.AppendTcSegment(static_cast<int>(TTcMethod::Lake));
  // The state is recorded before the edits. The three that follow touch the name, the sub-area
  // list and the segment list, and a single undo must bring back all of them.
  subcat.RecordUndo(uaNodeEdit, false);
  subcat.SetUHName("Delmarva");
  subcat.AddSubArea("Roof", "", "", "", 1, 98, 0);
  subcat.ClearTc();
  Project.UndoRedo(false);
  EXPECT_EQ(subcat.UHName, "");
  ASSERT_EQ(subcat.SubAreaCount(), 1);
  EXPECT_EQ(subcat.GetSubArea(0).Desc, "Lawn");
  ASSERT_EQ(subcat.TcCount(), 1);
  EXPECT_EQ(subcat.GetTc(0).Method, TTcMethod::Lake);
}

TEST_F(SubcatTest, AssignTcSegmentsUpdatesOrReplacesBySegmentMethod) {
  TSubcat& subcat = AddSubcat("1S", {});
  subcat.AppendTcSegment(static_cast<int>(TTcMethod::Shallow));
  // The reference is kept to tell an update from a replacement. It stays valid only if the segment
  // at this position survives the assignment.
  TTc0& keptDirect = subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct));
  subcat.AppendTcSegment(static_cast<int>(TTcMethod::Lake));

  std::vector<std::unique_ptr<TTc0>> source;
  // Source segments are made without a subcatchment, so the owner pointers checked below can only
  // have been set by the assignment.
  source.push_back(CreateTcSegment(&Project, nullptr, static_cast<int>(TTcMethod::Sheet)));
  source.push_back(CreateTcSegment(&Project, nullptr, static_cast<int>(TTcMethod::Direct)));
  static_cast<TTcSheet&>(*source[0]).n = 0.24;
  static_cast<TTcDirect&>(*source[1]).Tc = 600;
  subcat.Calculated = true;
  // Segments are matched by position: Shallow gives way to Sheet, Direct is updated because the
  // method is the same, and the surplus Lake is removed.
  subcat.AssignTcSegments(source);
  EXPECT_FALSE(subcat.Calculated);
  ASSERT_EQ(subcat.TcCount(), 2);
  EXPECT_EQ(subcat.GetTc(0).Method, TTcMethod::Sheet);
  EXPECT_EQ(static_cast<TTcSheet&>(subcat.GetTc(0)).n, 0.24);
  EXPECT_EQ(subcat.GetTc(0).Subcat, &subcat);
  EXPECT_EQ(subcat.GetTc(0).Source, &subcat);
  EXPECT_EQ(&subcat.GetTc(1), &keptDirect);  // same method: updated in place
  EXPECT_EQ(static_cast<TTcDirect&>(keptDirect).Tc, 600);

  // A source longer than the list appends copies.
  source.push_back(CreateTcSegment(&Project, nullptr, static_cast<int>(TTcMethod::Kirpich)));
  subcat.AssignTcSegments(source);
  ASSERT_EQ(subcat.TcCount(), 3);
  EXPECT_EQ(subcat.GetTc(2).Method, TTcMethod::Kirpich);
  // A number that stands for no known method raises an exception instead of returning an empty
  // pointer.
  EXPECT_THROW(subcat.NewTcSegment(11), Exception);
}

TEST_F(SubcatTest, MergeCopiesSubAreasAndSegmentsByMask) {
  TSubcat& source = AddSubcat("1S", {{1, 61, 0, "Lawn", "", "", "id1"}, {2, 98, 0, "Roof"}});
  source.AppendTcSegment(static_cast<int>(TTcMethod::Lake));
  TSubcat& target = AddSubcat("2S", {{5, 55, 0, "Woods"}});
  // The mask limits what is taken: with segments alone, the target's sub-area stays as it was.
  target.MergeFrom(source, MergeTcSegments);
  EXPECT_EQ(target.SubAreaCount(), 1);
  EXPECT_EQ(target.TcCount(), 1);
  // Merging replaces the list rather than adding to it: "Woods" is gone and the two source
  // sub-areas remain.
  target.MergeFrom(source, MergeSubAreas);
  ASSERT_EQ(target.SubAreaCount(), 2);
  EXPECT_EQ(target.GetSubArea(0).AreaID, "id1");
  EXPECT_EQ(target.GetSubArea(1).Desc, "Roof");
}

TEST_F(SubcatTest, AddDataAppendsTheSections) {
  TSubcat& source = AddSubcat("1S", {{1.5, 61, 0, "Lawn"}});
  source.AppendTcSegment(static_cast<int>(TTcMethod::Kerby));
  TSubcat& target = AddSubcat("2S", {{5, 55, 0, "Woods"}});
  Project.FileUnits = TUnitsSystem::Metric;  // written and read back through the file units
  source.AddDataTo(&target);
  ASSERT_EQ(target.SubAreaCount(), 2);
  // Woods stays first and the added sub-area follows it. The tolerance allows for rounding as
  // 65340 square feet pass through metric units and back.
  EXPECT_NEAR(target.GetSubArea(1).Area, 1.5 * SquareFeetPerAcre, 1e-6);
  EXPECT_EQ(target.TcCount(), 1);
  // The reading units are switched for the transfer and must be put back afterwards, or later
  // reads would convert areas wrongly.
  EXPECT_EQ(Project.ReadingUnits, TUnitsSystem::English);
  EXPECT_THROW(source.AddDataTo(&source), Exception);
}

TEST_F(SubcatTest, AreaIdentifiers) {
  // A sub-area may hold several identifiers separated by blanks, so "A1 A2" counts as two.
  TSubcat& subcat = AddSubcat("1S", {{1, 61, 0, "Lawn", "", "", "A1 A2"}, {1, 98, 0, "Roof", "", "", "B7"}});
  TDynamicStringArray ids;
  subcat.GetAreaIDs(ids);
  EXPECT_EQ(ids, (TDynamicStringArray{"A1", "A2", "B7"}));
  subcat.ClearAreaIDs();
  // The same array is passed again while still holding three entries, so the call has to empty it
  // first.
  subcat.GetAreaIDs(ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(SubcatTest, EditOpensTheInstalledNodeEditor) {
  struct TFakeEditors : TEditorServices {
    bool EditNode(TNode& node) override {
      Edited = &node;
      return true;
    }
    TNode* Edited = nullptr;
  } editors;
  TSubcat& subcat = AddSubcat("1S", {});
  subcat.Edit();  // none installed: nothing happens
  // The installed editor must outlive this scope, which holds because it is declared earlier in
  // the test.
  TEditorServicesScope installed(&editors);
  subcat.Edit();
  EXPECT_EQ(editors.Edited, &subcat);
}

TEST_F(SubcatTest, HintTextOnceCalculated) {
  TSubcat& subcat = AddSubcat("1S", {{2.5, 61, 0, "Lawn"}});
  EXPECT_EQ(subcat.GetHintText(), "");
  THydro& runoff = subcat.GetOutflow(1);
  // Three values 60 seconds apart with only the middle one set, to 2 cubic feet per second: the
  // peak is 2 and the volume 2 * 60 = 120 cubic feet.
  runoff.SetDt(60);
  runoff.SetLength(3);
  runoff.SetValue(1, 2);
  // Set by hand because the hydrograph was filled directly. Until this flag is set the hint stays
  // empty.
  subcat.Calculated = true;
  EXPECT_EQ(subcat.GetHintText(), "\rArea= " + subcat.AreaUnit().FormatValue(2.5 * SquareFeetPerAcre, true) +
                                      "\rRunoff= " + Project.GetUnit("Flow1").FormatValue(2, true) +
                                      "  " + Project.VolumeUnit().FormatValue(120, true));
}

TEST_F(SubcatTest, DescriptionHelpers) {
  // A group of 0 means none. An "HSG" with no letter after it is still cut from the cover name,
  // with or without a comma before it.
  struct TCase {
    const char* Desc;
    const char* Cover;
    char Group;
  } cases[] = {{"Lawn, Good, HSG B", "Lawn, Good", 'B'},
               {"Woods HSG", "Woods", 0},
               {"Woods, HSG ", "Woods", 0},
               {"Paved parking", "Paved parking", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Desc);
    TSubArea subArea;
    subArea.Desc = c.Desc;
    EXPECT_EQ(SubAreaCoverName(subArea), c.Cover);
    EXPECT_EQ(SubAreaSoilGroup(subArea), c.Group);
  }
  TSubArea subArea;
  SetSubAreaDescription(subArea, "Meadow", 'C');
  EXPECT_EQ(subArea.Desc, "Meadow, HSG C");
  // The whole description is rewritten, so the earlier ", HSG C" must not remain when the group is
  // 0.
  SetSubAreaDescription(subArea, "Meadow", 0);
  EXPECT_EQ(subArea.Desc, "Meadow");
}

}  // namespace
