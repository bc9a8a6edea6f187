// The in-process drawing bridge on DXF files: the watershed operations give the areas known by
// hand, in R12, R2000 and state-plane drawings; drawings are saved back without loss; and the
// program's side of the bridge names drivers, releases and close modes.
#include "exchange/DxfBridge.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

#include "DrawingTestSupport.h"
#include "RaisedText.h"
#include "exchange/DxfAreas.h"
#include "platform/FileWrite.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Sutils.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(PLUVEXIS_FIXTURES) + "/drawing/" + name;
}

class DxfBridgeTest : public ::testing::Test {
protected:
  DxfBridgeTest() { ResetCadBridge(); }
  ~DxfBridgeTest() override { ResetCadBridge(); }

  std::string Copy(const std::string& name) {
    WriteTestFile(Folder.Path + name, ReadTestFile(Fixture(name)));
    return Folder.Path + name;
  }

  // The overlay and cuts of a drawing import, as the import calls them.
  std::vector<std::string> Process(const std::string& drawing) {
    TCadBridge& bridge = GetCadBridge();
    CadOpenDrawing(drawing, false);
    for (const char* layer : {"SUBAREAS", "SUBAREAS-TEXT", "SUBAREAS-HATCH"}) bridge.EraseLayer(drawing, layer);
    bridge.OverlayLayer(drawing, "COVER-GRASS", "SUBAREAS", "GroundCover=Grass");
    bridge.OverlayLayer(drawing, "COVER-PAVEMENT", "SUBAREAS", "GroundCover=Pavement");
    std::vector<std::string> warnings;
    for (const auto& warning : bridge.AssignLabels(drawing, "SUBCAT-NUMBERS", "SUBCATS", "").Warnings)
      warnings.push_back(warning.Text);
    bridge.CutByBoundaries(drawing, "SUBCATS", "SUBAREAS", "NodeNumber");
    bridge.AssignLabels(drawing, "SOIL-LETTERS", "SOILS", "");
    bridge.CutByBoundaries(drawing, "SOILS", "SUBAREAS", "SoilGroup");
    return warnings;
  }

  // Areas of the exported table summed by "node cover soil".
  std::map<std::string, double> ExportedAreas(const std::string& drawing, std::string* heading = nullptr) {
    const std::string csv = Folder.Path + "areas.csv";
    GetCadBridge().ExportAreas(drawing, "SUBAREAS", csv);
    return SumAreasByNodeCoverSoil(ReadTestFile(csv), heading);
  }

  TempStoreFolder Folder;
};

TEST_F(DxfBridgeTest, TheImportOperationsGiveTheAreasKnownByHand) {
  // 1S: 9,600 sq ft of grass around 400 of pavement, all split in half by the soil line at
  // y = 50 (the pavement runs from 40 to 60); 2S: 10,000 of grass, halved.
  const std::map<std::string, double> expected{
      {"1S Grass A", 4800}, {"1S Grass B", 4800}, {"1S Pavement A", 200},
      {"1S Pavement B", 200}, {"2S Grass A", 5000}, {"2S Grass B", 5000}};
  for (const char* name : {"Watershed2000.dxf", "Watershed12.dxf", "StatePlane2000.dxf"}) {
    SCOPED_TRACE(name);
    const std::string drawing = Copy(name);
    EXPECT_TRUE(Process(drawing).empty());
    std::string heading;
    const auto areas = ExportedAreas(drawing, &heading);
    EXPECT_EQ(heading.substr(0, 20), std::string(name).find("12") != std::string::npos
                                         ? "Node Number,Area,Are"
                                         : "Node Number,Area (sf");
    ASSERT_EQ(areas.size(), expected.size());
    for (const auto& [key, area] : expected) EXPECT_NEAR(areas.at(key), area, 1e-6) << key;
    // Done twice, the operations give the same pieces: results are replaced, not added to.
    Process(drawing);
    EXPECT_EQ(ExportedAreas(drawing).size(), expected.size());
    GetCadBridge().CloseDrawing(drawing, false, 2);
  }
}

// A round pond in 2S, on soil A, in every release: its piece is written as its circle, and the
// pond and the grass about it make up their half of 2S.
// What a write-back of the drawing killed on a file system without unnamed files (a FAT disk)
// left beside it, its temporaries named as every writer names them, is removed when the drawing
// is next opened; a write under way (too young, or locked) and the user's own files that merely
// look alike stay.
TEST_F(DxfBridgeTest, WhatAKilledWriteBackLeftIsRemovedAtTheNextOpening) {
  const std::string drawing = Copy("Watershed2000.dxf");
  const std::string killed = drawing + ".tmp-0123456789ab";
  const std::string killedBackup = drawing + ".bak.tmp-ba9876543210";
  const std::string young = drawing + ".tmp-00000000000f";
  const std::string lookAlike = drawing + ".tmp-backup";
  for (const std::string& name : {killed, killedBackup, young, lookAlike})
    WriteTestFile(name, ReadTestFile(drawing).substr(0, 100));
  const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  for (const std::string& name : {killed, killedBackup, lookAlike})
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), hourAgo, 0), 0);
  CadOpenDrawing(drawing, false);
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_FALSE(std::filesystem::exists(killedBackup));
  EXPECT_TRUE(std::filesystem::exists(young));
  EXPECT_TRUE(std::filesystem::exists(lookAlike));
}

TEST_F(DxfBridgeTest, ARoundPondIsWrittenAsItsCircleAndKeepsItsGround) {
  for (const char* name : {"Watershed2000.dxf", "Watershed12.dxf", "StatePlane2000.dxf"}) {
    SCOPED_TRACE(name);
    const std::string drawing = Copy(name);
    CadOpenDrawing(drawing, false);
    TDxfBridge& bridge = *InstalledDxfBridge();
    TDxfDrawing& model = bridge.Find(drawing)->Drawing;
    const auto corner = bridge.LayerExtents(drawing, "SUBCATS");
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(NewDxfRecord("ENTITIES", {{0, "CIRCLE"}, {8, "COVER-PAVEMENT"}, {10, DxfNumber(corner[0] + 150)},
                                                {20, DxfNumber(corner[1] + 25)}, {30, "0.0"}, {40, "8"}}));
    model.AppendEntity(std::move(records));
    EXPECT_TRUE(Process(drawing).empty());
    const auto areas = ExportedAreas(drawing);
    ASSERT_EQ(areas.count("2S Pavement A"), 1u);
    const double pond = areas.at("2S Pavement A");
    EXPECT_NEAR(pond, std::numbers::pi * 64, 2 * std::numbers::pi * 8 * Chord);
    EXPECT_NEAR(areas.at("2S Grass A"), 5000 - pond, 1e-6);
    int circles = 0;
    for (const TDxfRecord* piece : model.EntitiesOn("SUBAREAS"))
      circles += piece->Type() == "CIRCLE" && piece->Tag(DxfTagApplication, "GroundCover") == "Pavement";
    EXPECT_EQ(circles, 1);
    bridge.CloseDrawing(drawing, false, 2);
  }
}

TEST_F(DxfBridgeTest, LaterCoversCutAwayEarlierOnesAndLabelsAreAreasOwn) {
  const std::string drawing = Copy("Watershed2000.dxf");
  Process(drawing);
  TDxfBridge& bridge = *InstalledDxfBridge();
  TOpenDrawing& open = *bridge.Find(drawing);
  // Texts of the covers at a point inside each piece, and the label of 2S at its alignment point.
  bridge.LabelAreas(drawing, "SUBAREAS", "SUBAREAS-TEXT", 2.5);
  EXPECT_EQ(open.Drawing.EntitiesOn("SUBAREAS-TEXT").size(), 6u);
  const auto at = bridge.LabelPosition(drawing, "SUBCAT-NUMBERS", "2S");
  EXPECT_EQ(at[0], 150.0);
  EXPECT_EQ(at[1], 80.0);
  EXPECT_NE(RaisedMessage([&] { bridge.LabelPosition(drawing, "SUBCAT-NUMBERS", "9S"); })
                .find("Label 9S not found"),
            std::string::npos);
  // Hatching: the pavement pieces, one hatch each.
  bridge.HatchLayer(drawing, "SUBAREAS", "SUBAREAS-HATCH", "GroundCover=Pavement", "ANSI37", 2, 8);
  bridge.HatchLayer(drawing, "SUBAREAS", "SUBAREAS-HATCH", "GroundCover=Grass", "SOLID", 2, -1);
  const auto hatches = open.Drawing.EntitiesOn("SUBAREAS-HATCH");
  ASSERT_EQ(hatches.size(), 6u);
  EXPECT_EQ(hatches.front()->Get(2), "ANSI37");
  EXPECT_EQ(hatches.front()->Get(78), "2");
  EXPECT_EQ(hatches.back()->Get(70), "1");
  // A pond wholly inside 2S on soil A leaves a hole in the grass, written as a second polyline
  // that belongs to its outline: the table counts the grass without it.
  TDxfAreaWork(open.Drawing).WriteArea("COVER-POND", {{{120, 20}, {130, 20}, {130, 30}, {120, 30}}, {}}, {});
  bridge.OverlayLayer(drawing, "COVER-POND", "SUBAREAS", "GroundCover=Pond");
  bridge.CutByBoundaries(drawing, "SUBCATS", "SUBAREAS", "NodeNumber");
  bridge.CutByBoundaries(drawing, "SOILS", "SUBAREAS", "SoilGroup");
  EXPECT_EQ(open.Drawing.EntitiesOn("SUBAREAS").size(), 8u);
  const auto areas = ExportedAreas(drawing);
  EXPECT_NEAR(areas.at("2S Grass A"), 4900, 1e-6);
  EXPECT_NEAR(areas.at("2S Pond A"), 100, 1e-6);
  EXPECT_EQ(areas.size(), 7u);
}

// A table of more areas than one block of the file holds is written whole, row by row in the
// drawing's order, each area with its holes taken out.
TEST_F(DxfBridgeTest, ATableOfThousandsOfAreasIsWrittenWhole) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TOpenDrawing& open = *InstalledDxfBridge()->Find(drawing);
  TDxfAreaWork work(open.Drawing);
  constexpr int Count = 3000;
  for (int k = 0; k < Count; ++k) {
    const double x = (k % 60) * 10.0, y = 1000 + (k / 60) * 10.0;
    TDxfArea area{{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}, {}};
    if (k == Count / 2) area.Holes.push_back({{x + 4, y + 4}, {x + 6, y + 4}, {x + 6, y + 6}, {x + 4, y + 6}});
    work.WriteArea("LOTS", area, {"NodeNumber=" + std::to_string(k + 1) + "S"});
  }
  const std::string csv = Folder.Path + "lots.csv";
  GetCadBridge().ExportAreas(drawing, "LOTS", csv);
  const std::string table = ReadTestFile(csv);
  ASSERT_GT(table.size(), std::size_t{1} << 16);
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Node Number,Area", 0), 0u);
  int row = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.back(), '\r') << "row " << row;
    const auto comma = line.find(',');
    EXPECT_EQ(line.substr(0, comma), std::to_string(row + 1) + "S");
    EXPECT_EQ(std::stod(line.substr(comma + 1)), row == Count / 2 ? 96 : 100) << line;
    ++row;
  }
  EXPECT_EQ(row, Count);
}

TEST_F(DxfBridgeTest, UnlabelledAndTwiceLabelledBoundariesAreReported) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TDxfBridge& bridge = *InstalledDxfBridge();
  TDxfDrawing& model = bridge.Find(drawing)->Drawing;
  TDxfAreaWork work(model);
  work.WriteArea("SUBCATS", {{{0, 200}, {100, 200}, {100, 300}, {0, 300}}, {}}, {});
  work.WriteArea("SUBCATS", {{{100, 200}, {200, 200}, {200, 300}, {100, 300}}, {}}, {});
  // A third area holds its tag twice (copied, or placed again with a leader): one name, no doubt.
  work.WriteArea("SUBCATS", {{{200, 200}, {300, 200}, {300, 300}, {200, 300}}, {}}, {});
  for (const auto& [label, x] : {std::pair{"3S", "150.0"}, {"4S", "150.0"}, {"5S", "240.0"}, {"5S", "260.0"}}) {
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(NewDxfRecord("ENTITIES", {{0, "TEXT"}, {8, "SUBCAT-NUMBERS"},
                                                {10, x}, {20, "250.0"}, {1, label}}));
    model.AppendEntity(std::move(records));
  }
  const TCadBridge::TLabelling labelling = bridge.AssignLabels(drawing, "SUBCAT-NUMBERS", "SUBCATS", "");
  const auto fifth = std::find_if(labelling.Labelled.begin(), labelling.Labelled.end(),
                                  [](const auto& area) { return area.Label == "5S"; });
  ASSERT_NE(fifth, labelling.Labelled.end());
  EXPECT_NEAR(fifth->Area, 10000, 1e-6);
  EXPECT_EQ(std::count(labelling.UnusedLabels.begin(), labelling.UnusedLabels.end(), "5S"), 0);
  const auto& warnings = labelling.Warnings;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].Text.find("has no label on layer SUBCAT-NUMBERS: its area of 10000.00 square drawing units is left out"),
            std::string::npos)
      << warnings[0].Text;
  EXPECT_NE(warnings[1].Text.find("has 2 labels (3S, 4S)"), std::string::npos) << warnings[1].Text;
}

TEST_F(DxfBridgeTest, InvalidPolylinesAreFoundByHandleAndFixedWhereTheirEndsMeet) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TDxfBridge& bridge = *InstalledDxfBridge();
  TDxfDrawing& model = bridge.Find(drawing)->Drawing;
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Points;
    bool Invalid, InvalidAfterFix;
    const char* Why = "";  // how the user is told where it is and why it is refused
  };
  const TCase cases[] = {
      {"closed by its ends", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false, false},
      {"ends apart", {{5, 0}, {10, 0}, {10, 10}, {0, 1}}, true, true, " from 5.00, 0.00: not closed"},
      // Closed as it is read; the fix flags it closed in the drawing.
      {"ends within the tolerance", {{0, 0}, {10, 0}, {10, 10}, {0, 0.001}}, false, false},
      {"two points", {{0, 0}, {10, 0}, {0, 0}}, true, true, ": fewer than three distinct points"},
      {"crossing itself", {{30, 40}, {10, 10}, {10, 40}, {30, 10}, {30, 40}}, true, true,
       " from 30.00, 40.00: crossing itself"},
      {"doubling back on one line", {{0, 60}, {50, 60}, {100, 60}, {0, 60}}, true, true,
       " from 0.00, 60.00: its points lie on one line"},
  };
  std::vector<std::string> ids;
  for (const TCase& c : cases) {
    std::vector<TDxfPair> pairs{{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {8, "CHECK"},
                                {100, "AcDbPolyline"}, {90, std::to_string(c.Points.size())},
                                {70, "0"}};
    for (auto [x, y] : c.Points) pairs.insert(pairs.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(NewDxfRecord("ENTITIES", std::move(pairs)));
    ids.push_back(model.AppendEntity(std::move(records))->Id());
  }
  for (bool fix : {false, true}) {
    const auto invalid = bridge.FindInvalidPolylines(drawing, "CHECK", fix);
    // Only a polyline closed by the fix changes the drawing.
    EXPECT_EQ(bridge.Find(drawing)->Modified, fix);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].Name);
      const auto found = std::find_if(invalid.begin(), invalid.end(), [&](const auto& one) { return one.Id == ids[i]; });
      EXPECT_EQ(found != invalid.end(), fix ? cases[i].InvalidAfterFix : cases[i].Invalid);
      if (found == invalid.end()) continue;
      EXPECT_EQ(found->Text.rfind("LWPOLYLINE EntityID " + ids[i], 0), 0u) << found->Text;
      EXPECT_TRUE(found->Text.ends_with(cases[i].Why)) << found->Text;
    }
  }
}

TEST_F(DxfBridgeTest, SavingKeepsEveryRecordAndRefusesADrawingChangedOnDisk) {
  const std::string drawing = Copy("Watershed2000.dxf");
  const std::string original = ReadTestFile(drawing);
  Process(drawing);
  TDxfBridge& bridge = *InstalledDxfBridge();
  bridge.SetLayerState(drawing, "SUBAREAS", false, true);
  bridge.CloseDrawing(drawing, false, 1);
  const std::string saved = ReadTestFile(drawing);
  EXPECT_EQ(ReadTestFile(drawing + ".bak"), original);
  // Every record but the header, the edited layer, and the labelled boundaries stands as it was.
  const TDxfDrawing before = TDxfDrawing::Parse(original, "before");
  for (const auto& record : before.Records) {
    const std::string layer = record->Layer();
    if (record->Section == "HEADER" || layer == "SUBCATS" || layer == "SOILS" ||
        record->Get(2) == "SUBAREAS")
      continue;
    std::string text;
    for (const TDxfPair& pair : record->Pairs) text += pair.Raw();
    EXPECT_NE(saved.find(text), std::string::npos) << text;
  }
  const TDxfDrawing after = TDxfDrawing::Parse(saved, "after");
  EXPECT_EQ(after.FindLayer("SUBAREAS")->Get(62), "-5");
  EXPECT_EQ(after.FindLayer("SUBAREAS")->Get(70), "4");
  // Changed on disk while open with changes: not overwritten.
  CadOpenDrawing(drawing, false);
  bridge.EraseLayer(drawing, "SUBAREAS");
  WriteTestFile(drawing, saved + "\r\n");
  EXPECT_NE(RaisedMessage([&] { bridge.CloseDrawing(drawing, false, 1); })
                .find("was changed on disk after Pluvexis read it, so it was not overwritten"),
            std::string::npos);
  EXPECT_EQ(ReadTestFile(drawing), saved + "\r\n");
}

// The drawing is written and compared a piece at a time, its last content on disk kept as a
// print: a second save backs up the first one's file, and a change on disk after a save, even
// one of the same size, is still refused.
TEST_F(DxfBridgeTest, ASecondSaveBacksUpTheFirstAndStillSeesAChangeOnDisk) {
  const std::string drawing = Copy("Watershed2000.dxf");
  const std::string original = ReadTestFile(drawing);
  Process(drawing);
  TDxfBridge& bridge = *InstalledDxfBridge();
  bridge.Save(drawing);
  const std::string first = ReadTestFile(drawing);
  EXPECT_EQ(first, bridge.Find(drawing)->Drawing.Text());
  EXPECT_EQ(ReadTestFile(drawing + ".bak"), original);

  bridge.EraseLayer(drawing, "SUBAREAS");
  bridge.Save(drawing);
  const std::string second = ReadTestFile(drawing);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, bridge.Find(drawing)->Drawing.Text());
  EXPECT_EQ(ReadTestFile(drawing + ".bak"), first);
  // Nothing changed since: nothing is written, the backup stays.
  bridge.Save(drawing);
  EXPECT_EQ(ReadTestFile(drawing + ".bak"), first);

  bridge.SetLayerState(drawing, "SUBCATS", false, true);
  std::string edited = second;
  const std::size_t digit = edited.find_first_of("123456789", edited.find("ENTITIES"));
  ASSERT_NE(digit, std::string::npos);
  edited[digit] = edited[digit] == '9' ? '8' : static_cast<char>(edited[digit] + 1);
  WriteTestFile(drawing, edited);
  EXPECT_NE(RaisedMessage([&] { bridge.Save(drawing); })
                .find("was changed on disk after Pluvexis read it, so it was not overwritten"),
            std::string::npos);
  EXPECT_EQ(ReadTestFile(drawing), edited);
  EXPECT_EQ(ReadTestFile(drawing + ".bak"), first);
}

// Records the program never read stand in the file: after two saves in a row they are read from
// the file saved last, and give it back byte for byte.
TEST_F(DxfBridgeTest, RecordsLeftInTheFileAreReadFromTheFileSavedLast) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TDxfBridge& bridge = *InstalledDxfBridge();
  for (const bool visible : {false, true}) {
    bridge.SetLayerState(drawing, "SUBCATS", visible, true);
    bridge.Save(drawing);
  }
  const std::string saved = ReadTestFile(drawing);
  // Nor does the drawing hold the files it replaced open (their space stays taken while it does).
  for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(descriptor.path(), error).string();
    EXPECT_EQ(target.find(drawing + " (deleted)"), std::string::npos) << target;
  }
  TDxfDrawing& model = bridge.Find(drawing)->Drawing;
  const auto cold = std::count_if(model.Records.begin(), model.Records.end(),
                                  [](const auto& record) { return record->Pairs.Cold(); });
  EXPECT_GT(cold, 0);
  for (const auto& record : model.Records) record->Pairs.Warm();
  EXPECT_EQ(model.Text(), saved);
  EXPECT_EQ(TDxfDrawing::Parse(saved, "saved").Text(), saved);
}

TEST_F(DxfBridgeTest, ADrawingEditedElsewhereIsReadAgainBeforeItIsWorkedOn) {
  const std::string drawing = Copy("Watershed2000.dxf");
  const std::string original = ReadTestFile(drawing);
  // The drawing as another program saves it with the pavement erased.
  TDxfDrawing edited = TDxfDrawing::Parse(original, "edited");
  edited.DeleteEntity(edited.EntitiesOn("COVER-PAVEMENT").front());
  const std::string withoutPavement = edited.Text();
  TScriptedMessageDialog dialogs;
  TMessageDialogHookScope hook(dialogs);
  TDxfBridge& bridge = static_cast<TDxfBridge&>(GetCadBridge());

  // Unchanged by us: the next operation reads the file again, without a question.
  CadOpenDrawing(drawing, false);
  EXPECT_EQ(bridge.Find(drawing)->Drawing.EntitiesOn("COVER-PAVEMENT").size(), 1u);
  WriteTestFile(drawing, withoutPavement);
  EXPECT_EQ(bridge.LayerExtents(drawing, "COVER-PAVEMENT"), (std::array<double, 4>{}));
  WriteTestFile(drawing, original);

  // Changed by us: saved again unchanged elsewhere, it is worked on as it is.
  Process(drawing);
  WriteTestFile(drawing, original);
  EXPECT_NEAR(ExportedAreas(drawing).at("1S Pavement A"), 200, 1e-6);
  // Edited elsewhere: an operation is refused; opening asks, and reads it again on Yes.
  WriteTestFile(drawing, withoutPavement);
  EXPECT_NE(RaisedMessage([&] { ExportedAreas(drawing); })
                .find("was changed on disk after Pluvexis read it, while Pluvexis had changes of its own"),
            std::string::npos);
  dialogs.Answer(mrYes);
  Process(drawing);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_NE(dialogs.Requests[0].Text.find("was changed on disk after Pluvexis read it.\rRead it again?"),
            std::string::npos);
  const auto areas = ExportedAreas(drawing);
  EXPECT_EQ(areas.count("1S Pavement A"), 0u);
  EXPECT_NEAR(areas.at("1S Grass A"), 5000, 1e-6);
  // On No the drawing stays as it is, and is not saved over the file.
  WriteTestFile(drawing, original);
  dialogs.Answer(mrNo);
  CadOpenDrawing(drawing, false);
  EXPECT_NEAR(ExportedAreas(drawing).at("1S Grass A"), 5000, 1e-6);
  EXPECT_NE(RaisedMessage([&] { bridge.CloseDrawing(drawing, false, 1); }).find("so it was not overwritten"),
            std::string::npos);
  EXPECT_EQ(ReadTestFile(drawing), original);
  EXPECT_EQ(dialogs.UnansweredCount, 0);
}

// Another program's save that keeps the file's size and puts its time back (a copy, an unpacked
// archive, a sync client) is still seen at the next operation, which reads the drawing again.
TEST_F(DxfBridgeTest, AnEditOfTheSameSizeWithItsTimePutBackIsReadAgain) {
  const std::string drawing = Copy("Watershed2000.dxf");
  const std::string original = ReadTestFile(drawing);
  const timespec earlier[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, drawing.c_str(), earlier, 0), 0);
  CadOpenDrawing(drawing, false);
  TDxfBridge& bridge = *InstalledDxfBridge();
  std::string edited = original;
  const std::size_t digit = edited.find_first_of("123456789", edited.find("ENTITIES"));
  ASSERT_NE(digit, std::string::npos);
  edited[digit] = edited[digit] == '9' ? '8' : static_cast<char>(edited[digit] + 1);
  WriteTestFile(drawing, edited);
  ASSERT_EQ(utimensat(AT_FDCWD, drawing.c_str(), earlier, 0), 0);
  bridge.LayerNames(drawing);
  EXPECT_EQ(bridge.Find(drawing)->Drawing.Text(), edited);
}

// A large drawing takes a while to write back: another program's save that lands meanwhile is
// not overwritten. The check is made again once the new content is written, just before it takes
// the drawing's name.
TEST_F(DxfBridgeTest, AnEditSavedWhileTheDrawingIsWrittenBackIsNotOverwritten) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TDxfBridge& bridge = *InstalledDxfBridge();
  {
    TDxfAreaWork work(bridge.Find(drawing)->Drawing);
    for (int k = 0; k < 20000; ++k) {
      const double x = (k % 100) * 10.0, y = 1000 + (k / 100) * 10.0;
      work.WriteArea("LOTS", TDxfArea{{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}, {}},
                     {"NodeNumber=" + std::to_string(k + 1) + "S"});
    }
  }
  const std::string theirs = ReadTestFile(drawing) + "\r\n";
  // The other program saves as soon as the old drawing has been backed up, while the new one is
  // being written.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, Folder.Path.c_str(), IN_MOVED_TO), 0);
  std::thread other([&] {
    alignas(inotify_event) char events[4096];
    for (bool backedUp = false; !backedUp;) {
      const ssize_t count = read(watch, events, sizeof events);
      if (count <= 0) return;
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        backedUp = backedUp || (event->len > 0 && std::string(event->name).ends_with(".dxf.bak"));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    WriteTestFile(drawing, theirs);
  });
  const std::string message = RaisedMessage([&] { bridge.Save(drawing); });
  other.join();
  close(watch);
  EXPECT_NE(message.find("was changed on disk after Pluvexis read it, so it was not overwritten"),
            std::string::npos)
      << message;
  EXPECT_EQ(ReadTestFile(drawing), theirs);
}

// The other program's save lands before the new drawing is written, while records that stand in
// the old file are still to be copied from it: the save is refused with the same words.
TEST_F(DxfBridgeTest, AnEditSavedBeforeTheStandingRecordsAreCopiedIsNotOverwritten) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TDxfBridge& bridge = *InstalledDxfBridge();
  TDxfAreaWork(bridge.Find(drawing)->Drawing)
      .WriteArea("LOTS", TDxfArea{{{0, 1000}, {10, 1000}, {10, 1010}, {0, 1010}}, {}}, {"NodeNumber=1S"});
  // A comment put first moves every record of the file.
  const std::string theirs = "999\r\nedited\r\n" + ReadTestFile(drawing);
  std::string message;
  {
    // In place, as many programs save: the bytes the drawing's records stand in change under them.
    TReplaceRaceScope other([&](const std::string& target) {
      if (target.ends_with(".bak")) WriteTestFile(drawing, theirs);
    });
    message = RaisedMessage([&] { bridge.Save(drawing); });
  }
  EXPECT_NE(message.find("was changed on disk after Pluvexis read it, so it was not overwritten"),
            std::string::npos)
      << message;
  EXPECT_EQ(ReadTestFile(drawing), theirs);
}

TEST_F(DxfBridgeTest, AReadOnlyDrawingIsNotSavedOver) {
  const std::string drawing = Copy("Watershed2000.dxf");
  const std::string original = ReadTestFile(drawing);
  std::filesystem::permissions(drawing, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
  Process(drawing);
  TDxfBridge& bridge = *InstalledDxfBridge();
  EXPECT_NE(RaisedMessage([&] { bridge.CloseDrawing(drawing, false, 1); })
                .find("Cannot write file \"" + bridge.Find(drawing)->Path + "\": the drawing is read-only"),
            std::string::npos);
  EXPECT_EQ(ReadTestFile(drawing), original);
  EXPECT_FALSE(std::filesystem::exists(drawing + ".bak"));
  ASSERT_NE(bridge.Find(drawing), nullptr);  // still open with its changes
  EXPECT_TRUE(bridge.Find(drawing)->Modified);
  std::filesystem::permissions(drawing, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  bridge.CloseDrawing(drawing, false, 1);
  EXPECT_NE(ReadTestFile(drawing).find("GroundCover=Pavement"), std::string::npos);
}

TEST_F(DxfBridgeTest, LayersAreCreatedAndOnlyEmptyOnesRemoved) {
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  TCadBridge& bridge = GetCadBridge();
  bridge.CreateLayer(drawing, "COVER-WOODS", 3, "Pluvexis Woods");
  auto names = bridge.LayerNames(drawing);
  EXPECT_EQ(names.size(), 12u);  // the drawing's name first, which callers pass over
  EXPECT_EQ(names.back(), "COVER-WOODS");
  bridge.DeleteLayer(drawing, "COVER-WOODS");
  for (const char* layer : {"SUBCATS", "0"})
    EXPECT_NE(RaisedMessage([&] { bridge.DeleteLayer(drawing, layer); }).find("Layer " + std::string(layer)),
              std::string::npos);
  EXPECT_EQ(bridge.LayerNames(drawing).size(), 11u);
}

// ---- The program's side ----

TEST(CadDriverNames, ReleasesAndDescriptions) {
  struct TCase {
    const char* Driver;
    const char* Release;
    const char* Description;
  };
  const TCase cases[] = {
      {"Pluv2006", "", "AutoCAD 2006"},
      {"Pluv2026x64", "25.1", "AutoCAD 2026 64-bit"},
      {"Pluv2018x64", "22", "AutoCAD 2018 64-bit"},
      {"Bcad21", "21.0", "BricsCAD V21"},
      {"Bcad21.2x64", "21.2", "BricsCAD V21.2 64-bit"},
      {"Bcad21x64", "21.0", "BricsCAD V21 64-bit"},
      {DxfDriverName, DxfDriverName, "DXF drawings"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Driver);
    EXPECT_EQ(CadReleaseForDriver(c.Driver), c.Release);
    EXPECT_EQ(DescribeCadDriver(c.Driver), c.Description);
  }
  EXPECT_EQ(std::string(DxfDriverName).find_first_of("xX"), std::string::npos);
}

// Records the preparation and the close modes the program asks for.
class TRecordingBridge : public TDxfBridge {
public:
  explicit TRecordingBridge(std::string* log) : Log(log) {}
  void SetUp(int step, const std::string& text) override {
    *Log += std::to_string(step) + "(" + text + ") ";
    TDxfBridge::SetUp(step, text);
  }
  std::string DriverName() override {
    *Log += "3 ";
    return "Pluv2020x64";
  }
  void CloseDrawing(const std::string&, bool closeProgram, int saveMode) override {
    *Log += "close " + std::to_string(closeProgram) + " " + std::to_string(saveMode) + " ";
  }
  std::string* Log;
};

TEST_F(DxfBridgeTest, TheBridgeIsPreparedInOrderAndCloseFlagsChooseTheSaveMode) {
  std::string log;
  SetCadBridgeFactory([&](const std::string&) { return std::make_unique<TRecordingBridge>(&log); });
  EXPECT_EQ(GetCadDriverName(), "Pluv2020x64");
  EXPECT_EQ(log, "0() 3 1() 2(Pluvexis 1.0) ");
  log.clear();
  for (unsigned flags : {0x180u, 0x100u, 0x0u, 0x40u}) CadCloseDrawing("d.dxf", flags);
  CadCloseAfterImport("d.dxf", 0x80);  // neither close flag: stays open
  CadCloseAfterImport("d.dxf", 0x20 | 0x100);
  EXPECT_EQ(log, "close 0 1 close 0 2 close 0 0 close 1 0 close 0 2 ");
  // A bridge that cannot be made: no driver name and no message; the next call tries again.
  SetCadBridgeFactory([](const std::string&) -> std::unique_ptr<TCadBridge> {
    throw Exception("no such class");
  });
  EXPECT_EQ(GetCadDriverName(), "");
  const auto error = RaisedException([] { GetCadBridge(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Unable to connect to Pluv.DLL \r\rno such class");
  EXPECT_EQ(error->HelpContext, 9180);
  SetCadBridgeFactory(nullptr);
}

TEST_F(DxfBridgeTest, OpeningAnythingButAsciiDxfSaysToSaveTheDrawingAsDxf) {
  WriteTestFile(Folder.Path + "site.dwg", std::string("AC1032\0\0", 8));
  const auto error = RaisedException([&] { CadOpenDrawing(Folder.Path + "site.dwg", false); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->HelpContext, 9185);
  EXPECT_NE(error->Message.find("Unable to open " + Folder.Path + "site.dwg with Drawings"),
            std::string::npos);
  EXPECT_NE(error->Message.find("Please save the drawing as DXF"), std::string::npos);
}

}  // namespace

namespace {

// An outline found valid is not checked again when its layer is read again, until it is edited:
// a vertex moved so that the outline crosses itself makes it no area.
TEST(DxfAreaWork, AnOutlineEditedAfterItsCheckIsCheckedAgain) {
  TDxfDrawing drawing = TDxfDrawing::Parse(
      "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\nA\n 90\n4\n 70\n1\n 10\n0\n 20\n0\n"
      " 10\n10\n 20\n0\n 10\n10\n 20\n10\n 10\n0\n 20\n10\n  0\nENDSEC\n  0\nEOF\n",
      "square.dxf");
  TDxfAreaWork work(drawing);
  std::vector<TDxfAreaFault> faults;
  ASSERT_EQ(work.LayerAreas("A", &faults).size(), 1u);
  drawing.EntitiesOn("A").front()->SetDouble(10, 20);
  EXPECT_TRUE(work.LayerAreas("A", &faults).empty());
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Reason, "crossing itself");
}

}  // namespace

namespace {

// The drawings every census test reads: the fixtures, and any in the folder named by
// PLUVEXIS_DXF_SAMPLES (drawings from the field, kept outside the source tree).
std::vector<std::string> CensusDrawings() {
  std::vector<std::string> files;
  std::vector<std::string> folders{std::string(PLUVEXIS_FIXTURES) + "/drawing"};
  if (const char* samples = std::getenv("PLUVEXIS_DXF_SAMPLES")) folders.push_back(samples);
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
      if (entry.is_regular_file() && LowerCase(entry.path().extension().string()) == ".dxf")
        files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whatever a layer holds, every entity on it is imported or left out, once: taken as a cover, as
// boundaries labelled by texts of another layer, and as boundaries with their own texts, the
// counts add up to the entities the layer holds, in every drawing at hand. A drawing the model
// refuses (binary, damaged) is refused whole, changing nothing.
TEST_F(DxfBridgeTest, EveryEntityOfEveryLayerIsImportedOrLeftOutInEveryDrawing) {
  const std::vector<std::string> drawings = CensusDrawings();
  ASSERT_GE(drawings.size(), 5u);
  for (const std::string& file : drawings) {
    SCOPED_TRACE(file);
    ResetCadBridge();
    const std::string drawing = Folder.Path + "census.dxf";
    WriteTestFile(drawing, ReadTestFile(file));
    TCadBridge& bridge = GetCadBridge();
    if (RaisedException([&] { CadOpenDrawing(drawing, false); })) continue;
    std::set<std::string> layers;
    for (const TDxfRecord* entity : InstalledDxfBridge()->Find(drawing)->Drawing.Entities()) layers.insert(entity->Layer());
    for (const std::string& layer : layers) {
      SCOPED_TRACE(layer);
      std::size_t total = 0;
      for (const auto& [kind, count] : bridge.LayerCensus(drawing, layer)) total += count;
      const auto overlay = bridge.OverlayLayer(drawing, layer, "CENSUS-PIECES", "GroundCover=Census");
      EXPECT_EQ(overlay.Count.Imported + overlay.Count.LeftOut, total);
      EXPECT_GE(overlay.Warnings.size(), overlay.Count.LeftOut > 0 ? 1u : 0u);
      bridge.EraseLayer(drawing, "CENSUS-PIECES");
      for (const std::string& texts : {std::string("CENSUS-NO-TEXTS"), layer}) {
        const auto labelling = bridge.AssignLabels(drawing, texts, layer, "");
        ASSERT_FALSE(labelling.Counts.empty());
        EXPECT_EQ(labelling.Counts.front().Imported + labelling.Counts.front().LeftOut, total) << texts;
        EXPECT_GE(labelling.Warnings.size(), labelling.Counts.front().LeftOut > 0 ? 1u : 0u);
      }
    }
    bridge.CloseDrawing(drawing, false, 2);
  }
}

}  // namespace

namespace {

// The attributes of a block reference on another layer each label on their own; a block of
// thousands of them is read in a few walks over the drawing's records, each reading each record's
// type once or twice, without a walk back over the attributes before each (which would read
// their count squared over two, 8,000,000 here).
TEST(DxfAreaWork, EachAttributeOfAManyAttributeBlockLabelsOnItsOwn) {
  constexpr int count = 4000;
  std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  5\n10\n  8\n0\n 66\n1\n  2\nTAGS\n 10\n0\n 20\n0\n";
  for (int k = 0; k < count; ++k)
    text += "  0\nATTRIB\n  5\n" + std::to_string(100000 + k) + "\n  8\nT\n 10\n" + std::to_string(k) +
            "\n 20\n0\n 40\n1\n  1\nL" + std::to_string(k) + "\n  2\nTAG\n 70\n0\n";
  text += "  0\nSEQEND\n  5\n11\n  8\n0\n  0\nENDSEC\n  0\nEOF\n";
  TDxfDrawing drawing = TDxfDrawing::Parse(text, "tags.dxf");
  const std::uint64_t before = DxfRecordTypeReads();
  const auto labels = TDxfAreaWork(drawing).Labels("T");
  const std::uint64_t reads = DxfRecordTypeReads() - before;
  ASSERT_EQ(labels.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(labels.back().Text, "L" + std::to_string(count - 1));
  EXPECT_EQ(labels.back().Position.X, count - 1);
  EXPECT_LE(reads, 20 * drawing.Records.size());
}

}  // namespace

namespace {

// A drawing of the entities given (each its groups after its type), its header naming the unit.
TDxfDrawing DrawingOf(int units, const std::vector<std::string>& entities) {
  std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n" +
                     std::to_string(units) + "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (const std::string& entity : entities) text += entity;
  return TDxfDrawing::Parse(text + "  0\nENDSEC\n  0\nEOF\n", "drawn.dxf");
}

std::string LwPolyline(const std::string& layer, const std::vector<std::pair<double, double>>& points, bool closed) {
  std::string text = "  0\nLWPOLYLINE\n  8\n" + layer + "\n 90\n" + std::to_string(points.size()) + "\n 70\n" +
                     (closed ? "1" : "0") + "\n";
  for (const auto& [x, y] : points) text += " 10\n" + DxfNumber(x) + "\n 20\n" + DxfNumber(y) + "\n";
  return text;
}

// The import takes two points as one within 0.005 ft (1.524 mm) whatever the unit it is drawn in:
// a lot whose last corner stops 0.9 of that short of its first is closed, one 1.1 of it short is
// not; and a pond of radius 100 ft is drawn with as many chords as keep their sag within it.
TEST(DxfAreaWork, TheChordToleranceIsFiveThousandthsOfAFootInEveryUnit) {
  struct TUnit {
    const char* Name;
    int Code;
    double Metres;
  };
  for (const TUnit& unit : {TUnit{"feet", 2, 0.3048}, TUnit{"metres", 6, 1}, TUnit{"millimetres", 4, 0.001}}) {
    SCOPED_TRACE(unit.Name);
    const double foot = 0.3048 / unit.Metres, chord = 0.005 * foot;  // in the drawing's unit
    EXPECT_NEAR(TDxfTolerance::ForUnit(unit.Metres).Chord, chord, chord * 1e-12);
    const double side = 100 * foot, radius = 100 * foot;
    TDxfDrawing drawing = DrawingOf(
        unit.Code, {LwPolyline("NEAR", {{0, 0}, {side, 0}, {side, side}, {0, 0.9 * chord}}, false),
                    LwPolyline("FAR", {{0, 0}, {side, 0}, {side, side}, {0, 1.1 * chord}}, false),
                    "  0\nCIRCLE\n  8\nPOND\n 10\n0\n 20\n0\n 30\n0\n 40\n" + DxfNumber(radius) + "\n"});
    TDxfAreaWork work(drawing);
    std::vector<TDxfAreaFault> faults;
    EXPECT_EQ(work.LayerAreas("NEAR", &faults).size(), 1u);
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(work.LayerAreas("FAR", &faults).empty());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].Reason.rfind("not closed", 0), 0u) << faults[0].Reason;
    const std::vector<TDxfLayerArea> pond = work.LayerAreas("POND");
    ASSERT_EQ(pond.size(), 1u);
    // Each chord of an arc of radius r, sagging s, spans 2 acos(1 - s / r).
    const auto chords = static_cast<std::size_t>(std::ceil(std::numbers::pi / std::acos(1 - 0.005 / 100)));
    EXPECT_EQ(pond[0].Area.Outer.size(), chords);
  }
}

// A lawn hatched as one with twenty-two roofs as islands, the roofs then laid over it on their own
// layer exactly on the islands: no roof takes any of the lawn, which is left as it stands (the
// same piece, not one cut and written again). Two of them are an L and a square in its notch,
// within the L's bounds: each is seen against both islands near it.
TEST(DxfAreaWork, RoofsLaidOnALawnsIslandsLeaveTheLawnAsItStands) {
  using TPoints = std::vector<std::pair<double, double>>;
  std::vector<TPoints> roofs;
  for (int roof = 0; roof < 20; ++roof) {
    const double x0 = 20.0 + 50 * roof, x1 = x0 + 30;
    roofs.push_back({{x0, 50}, {x1, 50}, {x1, 80}, {x0, 80}});
  }
  roofs.push_back({{100, 100}, {160, 100}, {160, 130}, {130, 130}, {130, 190}, {100, 190}});  // 3,600 sq ft
  roofs.push_back({{140, 150}, {155, 150}, {155, 180}, {140, 180}});                          // 450
  const double roofGroundDrawn = 20 * 900 + 3600 + 450;
  const auto path = [](const TPoints& points, bool outer) {
    std::string text = std::string(" 92\n") + (outer ? "3" : "2") + "\n 72\n0\n 73\n1\n 93\n" +
                       std::to_string(points.size()) + "\n";
    for (const auto& [x, y] : points) text += " 10\n" + DxfNumber(x) + "\n 20\n" + DxfNumber(y) + "\n";
    return text + " 97\n0\n";
  };
  std::string lawn = "  0\nHATCH\n  5\n1F\n  8\nGRASS\n 10\n0\n 20\n0\n 30\n0\n210\n0\n220\n0\n230\n1\n  2\nSOLID\n"
                     " 70\n1\n 71\n0\n 91\n" +
                     std::to_string(1 + roofs.size()) + "\n" + path({{0, 0}, {1100, 0}, {1100, 200}, {0, 200}}, true);
  std::vector<std::string> entities;
  for (const TPoints& roof : roofs) {
    lawn += path(roof, false);
    entities.push_back(LwPolyline("ROOFS", roof, true));
  }
  entities.insert(entities.begin(), lawn + " 75\n0\n 76\n1\n 98\n0\n");
  TDxfDrawing drawing = DrawingOf(2, entities);
  TDxfAreaWork(drawing).OverlayLayer("GRASS", "PIECES", "GroundCover=Grass");
  const std::vector<TDxfLayerArea> laid = TDxfAreaWork(drawing).LayerAreas("PIECES");
  ASSERT_EQ(laid.size(), 1u);
  ASSERT_EQ(laid[0].Area.Holes.size(), roofs.size());
  const std::string lawnPiece = laid[0].Entity.Id();
  TDxfAreaWork(drawing).OverlayLayer("ROOFS", "PIECES", "GroundCover=Roof");
  double lawnGround = -1, roofGround = 0;
  for (const TDxfLayerArea& piece : TDxfAreaWork(drawing).LayerAreas("PIECES")) {
    double ground = std::abs(DxfRingArea(piece.Area.Outer));
    for (const TDxfRing& hole : piece.Area.Holes) ground -= std::abs(DxfRingArea(hole));
    if (piece.Entity.Id() == lawnPiece)
      lawnGround = ground;
    else
      roofGround += ground;
  }
  EXPECT_EQ(lawnGround, 220000 - roofGroundDrawn) << "the lawn piece as it stood";
  EXPECT_EQ(roofGround, roofGroundDrawn);
}

// An overlay that lays pieces into the drawing asks the drawing window to draw it again, once, and
// marks it changed; one of a layer with nothing on it asks nothing.
TEST_F(DxfBridgeTest, AnOverlayThatLaysPiecesRedrawsTheDrawingOnce) {
  struct TCountingView : TDrawingView {
    int Shown = 0;
    void ShowDrawing(const TOpenDrawing&) override { ++Shown; }
    void RaiseDrawing(const TOpenDrawing&) override {}
    void BringIntoView(const TOpenDrawing&, const std::vector<std::string>&) override {}
    void CloseDrawing(const TOpenDrawing&) override {}
  } view;
  const std::string drawing = Copy("Watershed2000.dxf");
  CadOpenDrawing(drawing, false);
  SetDrawingView(&view);
  TCadBridge& bridge = GetCadBridge();
  view.Shown = 0;
  bridge.OverlayLayer(drawing, "NOTHING-HERE", "SUBAREAS", "GroundCover=None");
  EXPECT_EQ(view.Shown, 0);
  EXPECT_FALSE(InstalledDxfBridge()->Find(drawing)->Modified);
  bridge.OverlayLayer(drawing, "COVER-GRASS", "SUBAREAS", "GroundCover=Grass");
  EXPECT_EQ(view.Shown, 1);
  EXPECT_TRUE(InstalledDxfBridge()->Find(drawing)->Modified);
  SetDrawingView(nullptr);
}

}  // namespace
