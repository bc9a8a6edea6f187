// The watershed import from a drawing: the steps in order, the sub-area table it hands to the
// sub-area import with the areas known by hand, cancelling, invalid polylines, and the checks of
// the automatic import.
#include "exchange/DrawingImport.h"

#include <gtest/gtest.h>


#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <numbers>
#include <set>
#include <sstream>
#include <tuple>

#include "DrawingTestSupport.h"
#include "RaisedText.h"
#include "exchange/DrawingLink.h"
#include "exchange/DxfBridge.h"
#include "exchange/DxfGeometry.h"
#include "exchange/DxfPaths.h"
#include "exchange/DxfReads.h"
#include "platform/EndSignals.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "runoff/Subcat.h"

namespace {

// Records the steps; cancels at the step that starts with CancelAt.
class TRecordingStatus : public TDrawingImportStatus {
public:
  bool Step(const std::string& message) override {
    Steps.push_back(message);
    if (!FailAt.empty() && message.rfind(FailAt, 0) == 0) throw Exception("The step failed");
    return !CancelAt.empty() && message.rfind(CancelAt, 0) == 0;
  }
  void SetMaximum(int steps) override { Maximum = steps; }
  void Log(const std::string& message) override {
    Logged.push_back(message);
    if (KeepLog != nullptr) KeepLog->push_back(message);
  }
  void Finish() override { Finished = true; }
  std::string LastMessage() const override { return Steps.empty() ? "" : Steps.back(); }
  std::vector<std::string> Steps, Logged;
  std::string CancelAt;
  std::string FailAt;  // the step that starts with it fails
  std::vector<std::string>* KeepLog = nullptr;  // outlives the status, which the import ends
  int Maximum = 0;
  bool Finished = false;
};

// The import's last message: the areas the boundaries made, and the entities of their layer left
// out.
std::string Counted(std::size_t areas, std::size_t leftOut) {
  return "Subcatchment boundaries on layer SUBCATS: " + std::to_string(areas) + (areas == 1 ? " area" : " areas") +
         " imported, " + std::to_string(leftOut) + (leftOut == 1 ? " entity" : " entities") + " left out";
}

// The entities of each layer, counted from the file's groups alone: each record of the entities
// section (but a polyline's vertices and end), in model space or paper space, by its first layer
// group, and what each block reference of model space places, its block's records (but attribute definitions) on their layers or,
// on layer 0, on the reference's, as many times as its rows and columns; nested references too. A
// reference scaled to nothing, or by a scale that is no number, places nothing.
std::map<std::string, std::size_t> EntitiesByLayer(const std::string& drawing) {
  struct TRecord {
    std::string Type, Layer, Name;
    int Columns = 1, Rows = 1;
    double Scale = 1;  // the product of its x and y scales
    bool Paper = false;
  };
  std::vector<TRecord> model;
  std::map<std::string, std::vector<TRecord>> blocks;
  std::string text;  // lines ended by LF, whatever ended them
  for (std::size_t i = 0; i < drawing.size(); ++i)
    text += drawing[i] == '\r' && (i + 1 == drawing.size() || drawing[i + 1] != '\n') ? '\n' : drawing[i];
  std::istringstream lines(text);
  auto trim = [](std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
  };
  std::string code, value, section, block;
  TRecord record;
  bool layerRead = false;
  auto settle = [&] {
    const std::string& type = record.Type;
    const bool skipped = type.empty() || type == "VERTEX" || type == "SEQEND" || type == "ENDSEC" || type == "ATTDEF";
    if (section == "ENTITIES" && !skipped) model.push_back(record);
    if (section == "BLOCKS" && type == "BLOCK") block = UpperCase(record.Name);
    if (section == "BLOCKS" && type == "ENDBLK") block.clear();
    if (section == "BLOCKS" && !block.empty() && !skipped && type != "BLOCK") blocks[block].push_back(record);
    record = TRecord{};
    layerRead = false;
  };
  while (std::getline(lines, code) && std::getline(lines, value)) {
    code = trim(code), value = trim(value);
    if (code == "0") {
      settle();
      record.Type = value;
    } else if (code == "2" && record.Type == "SECTION") {
      section = value;
    } else if (code == "2") {
      record.Name = value;
    } else if (code == "8" && !layerRead) {
      record.Layer = value;
      layerRead = true;
    } else if (code == "67") {
      record.Paper = value == "1";
    } else if (record.Type == "INSERT" && (code == "70" || code == "71")) {
      (code == "70" ? record.Columns : record.Rows) = std::max(1, std::stoi(value));
    } else if (record.Type == "INSERT" && (code == "41" || code == "42")) {
      record.Scale *= std::strtod(value.c_str(), nullptr);
    }
  }
  settle();
  std::map<std::string, std::size_t> counts;
  std::vector<std::string> path;
  std::function<void(const TRecord&, const std::string&)> count = [&](const TRecord& entity, const std::string& layer) {
    ++counts[UpperCase(layer)];
    const std::string name = UpperCase(entity.Name);
    if (entity.Type != "INSERT" || entity.Paper || !blocks.count(name) || std::count(path.begin(), path.end(), name) ||
        !std::isfinite(entity.Scale) || entity.Scale == 0)
      return;
    path.push_back(name);
    for (int cell = 0; cell < entity.Columns * entity.Rows; ++cell)
      for (const TRecord& member : blocks.at(name)) count(member, member.Layer == "0" ? layer : member.Layer);
    path.pop_back();
  };
  for (const TRecord& entity : model) count(entity, entity.Layer);
  return counts;
}

// The log without its closing census, which is checked here: one line a layer of the import,
// "Layer L: N entities (by kind): I imported, O left out", whose imported and left out add up to
// N, and N the entities the file holds on that layer; the boundaries' closing line counts the
// entities of their layer left out as its line does, and no more areas than entities imported.
std::vector<std::string> CheckedCensus(const std::vector<std::string>& logged, const std::string& drawing) {
  std::vector<std::string> rest;
  const auto counts = EntitiesByLayer(drawing);
  std::set<std::string> layers;
  std::size_t boundariesImported = 0, boundariesLeftOut = 0;
  bool boundariesCounted = false;
  for (const std::string& line : logged) {
    if (line.rfind("Layer ", 0) != 0 || line.find(": ") == std::string::npos) {
      rest.push_back(line);
      continue;
    }
    const std::string layer = line.substr(6, line.find(": ") - 6);
    layers.insert(layer);
    const auto held = counts.count(UpperCase(layer)) ? counts.at(UpperCase(layer)) : 0;
    if (line.find("no entities") != std::string::npos) {
      EXPECT_EQ(held, 0u) << line;
      continue;
    }
    std::size_t total = 0, imported = 0, leftOut = 0;
    const auto colon = line.find(": ");
    std::sscanf(line.c_str() + colon + 2, "%zu", &total);
    const auto counted = line.rfind("): ");
    std::sscanf(line.c_str() + counted + 3, "%zu imported, %zu left out", &imported, &leftOut);
    EXPECT_EQ(imported + leftOut, total) << line;
    EXPECT_EQ(total, held) << line;
    if (layer == "SUBCATS") boundariesImported = imported, boundariesLeftOut = leftOut, boundariesCounted = true;
  }
  EXPECT_EQ(layers, (std::set<std::string>{"COVER-GRASS", "COVER-PAVEMENT", "SUBCATS", "SUBCAT-NUMBERS", "SOILS",
                                            "SOIL-LETTERS"}));
  for (const std::string& line : rest) {
    if (line.rfind("Subcatchment boundaries on layer SUBCATS: ", 0) != 0) continue;
    EXPECT_TRUE(boundariesCounted) << line;
    std::size_t areas = 0;
    std::sscanf(line.c_str() + line.find(": ") + 2, "%zu", &areas);
    EXPECT_LE(areas, boundariesImported) << line;
    EXPECT_EQ(line, Counted(areas, boundariesLeftOut));
  }
  return rest;
}

// The lines the import logs with, before them, the warning of each ticked cover (grass, laid
// first, then pavement) whose layer the drawing has but holds nothing on, worked out from the
// file's groups: what the import says once it has looked at every layer, after what reading the
// drawing found (an end without its EOF mark, entities in paper space).
std::vector<std::string> WithEmptyCoverLayers(const std::string& drawing, std::vector<std::string> logged) {
  const auto counts = EntitiesByLayer(drawing);
  const TDxfDrawing parsed = TDxfDrawing::Parse(drawing, "expected");
  std::size_t at = 0;
  while (at < logged.size() && (logged[at].find(" has no EOF mark") != std::string::npos ||
                                logged[at].find(" in paper space, a layout,") != std::string::npos))
    ++at;
  for (const auto& [layer, cover] : {std::pair{"COVER-GRASS", "90 Grass"}, {"COVER-PAVEMENT", "91 Pavement"}})
    if (counts.count(layer) == 0 && parsed.FindLayer(layer) != nullptr)
      logged.insert(logged.begin() + static_cast<std::ptrdiff_t>(at++),
                    std::string("Warning: the drawing's layer ") + layer + " holds nothing, and the ticked cover " +
                        cover + " names: nothing of it is imported");
  return logged;
}

// Every length unit a drawing header may name ($INSUNITS), by its definition in metres: the
// international inch (0.0254 m), foot, yard and mile; the metric units; the astronomical unit,
// light year (Julian years of light) and parsec; the US survey foot of 1200/3937 m and its inch,
// yard and mile.
struct TLengthUnit {
  const char* Name;
  int Code;
  double Metres;
};
const double SurveyFoot = 1200.0 / 3937.0;
const TLengthUnit LengthUnits[] = {
    {"inches", 1, 0.0254},          {"feet", 2, 0.3048},          {"miles", 3, 1609.344},
    {"millimetres", 4, 1e-3},       {"centimetres", 5, 1e-2},     {"metres", 6, 1},
    {"kilometres", 7, 1e3},         {"microinches", 8, 0.0254e-6}, {"mils", 9, 0.0254e-3},
    {"yards", 10, 0.9144},          {"angstroms", 11, 1e-10},     {"nanometres", 12, 1e-9},
    {"microns", 13, 1e-6},          {"decimetres", 14, 0.1},      {"decametres", 15, 10},
    {"hectometres", 16, 100},       {"gigametres", 17, 1e9},      {"astronomical units", 18, 149597870700},
    {"light years", 19, 299792458.0 * 86400 * 365.25},
    {"parsecs", 20, 149597870700 * 648000 / std::numbers::pi},
    {"US survey feet", 21, SurveyFoot}, {"US survey inches", 22, SurveyFoot / 12},
    {"US survey yards", 23, SurveyFoot * 3}, {"US survey miles", 24, SurveyFoot * 5280},
};

// A drawing, and what its import gives: the areas handed on, the log in order, or the error.
struct TDrawingCase {
  std::string Name;
  std::string Drawing;
  std::map<std::string, double> Expected;  // square feet by "node cover soil"
  std::vector<std::string> Logged;
  std::string Error = {};   // a part of the error's message; empty when the drawing imports
  double Tolerance = 1e-6;  // square feet: the sums of many pieces
};

class DrawingImportTest : public ::testing::Test {
protected:
  DrawingImportTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
    ResetCadBridge();
    SetDrawingLinkPause([](int) {});
    SetDrawingSubAreaImporter([this](TProject&, const TSubAreaImportCall& call) {
      Calls.push_back(call);
      Tables.push_back(ReadTestFile(call.FileName));
    });
    Project.Path = Folder.Path;
    Project.Name = "Site";
    // Pavement is drawn over the grass (a higher order) though listed first.
    SetDrawingImportSettings(Project, "Pavement");
    WriteTestFile(Folder.Path + "Site.dxf",
                  ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf"));
    Project.ImportAreas = "Site.dxf";
  }
  ~DrawingImportTest() override {
    SetDrawingSubAreaImporter(nullptr);
    SetDrawingLinkPause(nullptr);
    ResetCadBridge();
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // Writes the drawing as the project's and imports it: the areas of the sub-area table handed
  // on, summed by "node cover soil" (none when no table was handed on).
  std::map<std::string, double> ImportDrawing(const std::string& drawing, TRecordingStatus& status) {
    WriteTestFile(Folder.Path + "Site.dxf", drawing);
    std::filesystem::remove(Folder.Path + "Site.dxf.bak");
    Tables.clear();
    ImportFromDrawing(Project, Project.ImportAreas, status);
    return Tables.empty() ? std::map<std::string, double>{} : SumAreasByNodeCoverSoil(Tables[0]);
  }

  void ExpectImport(const TDrawingCase& c) {
    SCOPED_TRACE(c.Name);
    ResetCadBridge();  // a case that failed leaves its drawing open
    TRecordingStatus status;
    std::map<std::string, double> areas;
    const auto error = RaisedException([&] { areas = ImportDrawing(c.Drawing, status); });
    const bool layersLookedAt = std::count(status.Steps.begin(), status.Steps.end(), "Erasing results layers") > 0;
    if (!c.Error.empty()) {
      EXPECT_EQ(status.Logged, layersLookedAt ? WithEmptyCoverLayers(c.Drawing, c.Logged) : c.Logged);
      ASSERT_TRUE(error);
      EXPECT_NE(error->Message.find(c.Error), std::string::npos) << error->Message;
      return;
    }
    if (error || Tables.empty()) {
      ADD_FAILURE() << (error ? error->Message : "no table");
      return;
    }
    EXPECT_EQ(CheckedCensus(status.Logged, c.Drawing), WithEmptyCoverLayers(c.Drawing, c.Logged));
    EXPECT_EQ(areas.size(), c.Expected.size());
    for (const auto& [key, area] : c.Expected)
      if (areas.count(key) == 0)
        ADD_FAILURE() << "no " << key;
      else
        EXPECT_NEAR(areas.at(key), area, c.Tolerance) << key;
  }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
  std::vector<TSubAreaImportCall> Calls;
  std::vector<std::string> Tables;
};

TEST_F(DrawingImportTest, TheImportHandsTheSubAreaImportTheAreasKnownByHand) {
  TRecordingStatus status;
  ImportWatershed(Project, true, [&] { return std::make_unique<TRecordingStatus>(); });
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].FileName, Folder.Path + "Site~SubAreas.csv");
  EXPECT_TRUE(Calls[0].TakePositions);
  EXPECT_FALSE(Calls[0].VerifyOnly);
  EXPECT_EQ(Calls[0].AreaFactor, 1);
  const std::map<std::string, double> expected{
      {"1S Grass A", 4800}, {"1S Grass B", 4800}, {"1S Pavement A", 200},
      {"1S Pavement B", 200}, {"2S Grass A", 5000}, {"2S Grass B", 5000}};
  const auto areas = SumAreasByNodeCoverSoil(Tables[0]);
  ASSERT_EQ(areas.size(), expected.size());
  for (const auto& [key, area] : expected) EXPECT_NEAR(areas.at(key), area, 1e-6) << key;
  // The verification reads the boundaries by their node numbers.
  EXPECT_TRUE(Calls[1].VerifyOnly);
  EXPECT_EQ(Calls[1].FileName, Folder.Path + "Site~Subcats.csv");
  const auto boundaries = SumAreasByNodeCoverSoil(Tables[1]);
  EXPECT_NEAR(boundaries.at("1S  "), 10000, 1e-9);
  EXPECT_NEAR(boundaries.at("2S  "), 10000, 1e-9);
  // Closed with its changes saved: the pieces are in the file, the old one beside it.
  EXPECT_FALSE(Project.DrawingLinkActive);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path + "Site.dxf.bak"));
  EXPECT_NE(ReadTestFile(Folder.Path + "Site.dxf").find("GroundCover=Pavement"), std::string::npos);
}

// A drawing the import leaves open closes with its project, as the link closes it: the drawing
// window shows it no more once the project is gone.
TEST_F(DrawingImportTest, TheLinkedDrawingClosesWithItsProject) {
  struct TView : TDrawingView {
    std::vector<std::string> Closed;
    void ShowDrawing(const TOpenDrawing&) override {}
    void RaiseDrawing(const TOpenDrawing&) override {}
    void BringIntoView(const TOpenDrawing&, const std::vector<std::string>&) override {}
    void CloseDrawing(const TOpenDrawing& drawing) override { Closed.push_back(drawing.Path); }
  } view;
  SetDrawingView(&view);
  InstallDrawingLink();
  Project.ImportItems.reset(imCloseFile).reset(imSaveChanges).set(imDiscardChanges);
  ImportWatershed(Project, true, [&] { return std::make_unique<TRecordingStatus>(); });
  EXPECT_TRUE(Project.DrawingLinkActive);
  EXPECT_TRUE(view.Closed.empty());
  EXPECT_TRUE(Project.CloseProject(true));
  EXPECT_EQ(view.Closed.size(), 1u);
  EXPECT_FALSE(Project.DrawingLinkActive);
  UninstallDrawingLink();
  SetDrawingView(nullptr);
}

// Without an importer of its own the import reads its table through the project's sub-area
// import: the subcatchments are made with the pieces measured in the drawing.
TEST_F(DrawingImportTest, TheProjectReadsTheDrawingsPiecesIntoItsSubcatchments) {
  SetDrawingSubAreaImporter(nullptr);
  Project.SetInputUnits("English");
  Project.SetReportUnits("English");
  ImportWatershed(Project, true, [&] { return std::make_unique<TRecordingStatus>(); });
  const std::map<std::string, int> pieces{{"1S", 4}, {"2S", 2}};
  for (const auto& [number, count] : pieces) {
    const auto* subcat = dynamic_cast<const TSubcat*>(Project.FindNode(number));
    ASSERT_NE(subcat, nullptr) << number;
    EXPECT_EQ(subcat->SubAreaCount(), count) << number;
    EXPECT_NEAR(subcat->TotalArea(), 10000, 1e-6) << number;  // square feet, as drawn
  }
}

// Drawings as other writers write them import end to end: metric units (the table in square
// metres), entities alone with a leading comment, MTEXT labels with their formatting, CR line
// ends with a byte-order mark. Each subcatchment gets its 100 by 100 square, and the drawing
// saved with the pieces reads again.
TEST_F(DrawingImportTest, DrawingsAsOtherWritersWriteThemImportEndToEnd) {
  SetDrawingSubAreaImporter(nullptr);
  Project.SetInputUnits("English");
  Project.SetReportUnits("English");
  const std::string fixtures = std::string(PLUVEXIS_FIXTURES) + "/drawing/";
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  auto mtextLabels = [&](const std::string& bytes) {
    TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "labels");
    for (TDxfRecord* text : drawing.EntitiesOn("SUBCAT-NUMBERS")) {
      text->Pairs.SetValue(0, "MTEXT");
      text->Set(1, text->Get(1) == "1S" ? "\\A1;1S" : "{\\fArial|b0|i0|c0|p34;\\H3;2S}");
    }
    return drawing.Text();
  };
  std::string crOnly;
  for (char c : ReadTestFile(fixtures + "Watershed12.dxf")) crOnly += c == '\n' ? '\r' : c;
  const double squareMetre = 1 / (0.3048 * 0.3048);  // square feet, the project's area unit
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool Feet;           // the import says the drawing is in feet; else the table's heading does
    double AreaFactor;  // of each 10,000 square drawing units
  };
  const TCase cases[] = {
      {"metric", replaced(ReadTestFile(fixtures + "Watershed2000.dxf"), "$INSUNITS\r\n 70\r\n2\r\n",
                          "$INSUNITS\r\n 70\r\n6\r\n"),
       false, squareMetre},
      {"entities alone", ReadTestFile(fixtures + "Entities12.dxf"), true, 1},
      {"MTEXT labels", mtextLabels(ReadTestFile(fixtures + "Watershed2000.dxf")), true, 1},
      {"CR line ends and a byte-order mark", "\xEF\xBB\xBF" + crOnly, true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteTestFile(Folder.Path + "Site.dxf", c.Bytes);
    std::filesystem::remove(Folder.Path + "Site.dxf.bak");
    Project.ImportItems.set(imFeet, c.Feet);
    std::vector<std::string> logged;
    bool made = false;
    ImportWatershed(Project, true, [&] {
      auto status = std::make_unique<TRecordingStatus>();
      status->KeepLog = &logged;
      made = true;
      return status;
    });
    ASSERT_TRUE(made);
    // The first import makes the subcatchments, which the others import into again.
    std::vector<std::string> expected{Counted(2, 0)};
    if (&c == &cases[0]) expected.insert(expected.begin(), "2 subcatchments made: 1S, 2S; each is named in Site~Import.log");
    EXPECT_EQ(CheckedCensus(logged, c.Bytes), expected);
    for (const char* number : {"1S", "2S"}) {
      const auto* subcat = dynamic_cast<const TSubcat*>(Project.FindNode(number));
      ASSERT_NE(subcat, nullptr) << number;
      EXPECT_NEAR(subcat->TotalArea(), 10000 * c.AreaFactor, 1e-6) << number;
    }
    const std::string saved = ReadTestFile(Folder.Path + "Site.dxf");
    EXPECT_NE(saved.find("GroundCover=Pavement"), std::string::npos);
    EXPECT_EQ(saved.substr(0, 8), c.Bytes.substr(0, 8));
    EXPECT_EQ(TDxfDrawing::Parse(saved, "saved").EntitiesOn("SUBCATS").size(), 2u);
  }
}

// Subcatchments move to the first text that reads their number, without regard to case or
// blanks, among a thousand texts of other nodes; the positions are those the bridge gives for
// each label asked on its own, in every flavour of drawing.
TEST_F(DrawingImportTest, NodesArePlacedAtTheFirstLabelThatReadsTheirNumber) {
  SetDrawingSubAreaImporter(nullptr);
  Project.SetInputUnits("English");
  Project.SetReportUnits("English");
  Project.ImportItems.set(imPosLabel);
  constexpr int Extra = 1000;
  for (int i = 0; i < Extra; ++i) Project.CreateNode(ntSubcat, "L" + std::to_string(i));
  // Texts far outside every boundary, so no area takes them as its label; later texts that
  // read the numbers of 1S and 2S again do not move them.
  auto texts = [](const std::string& eol) {
    std::ostringstream records;
    auto text = [&](int handle, double x, double y, const std::string& label) {
      records << "  0" << eol << "TEXT" << eol << "  5" << eol << std::hex << std::uppercase << handle
              << std::dec << eol << "  8" << eol << "SUBCAT-NUMBERS" << eol << " 10" << eol << x << eol
              << " 20" << eol << y << eol << " 30" << eol << "0.0" << eol << " 40" << eol << "3.0"
              << eol << "  1" << eol << label << eol;
    };
    for (int i = 0; i < Extra; ++i) text(0x10000 + i, -5000 - i, -3000 + 2 * i, "l" + std::to_string(i));
    text(0x20000, -9000, -9000, "1s");
    text(0x20001, -9000, -9100, " 2S ");
    return records.str();
  };
  for (const char* fixture : {"Watershed2000.dxf", "Watershed12.dxf", "StatePlane2000.dxf"}) {
    SCOPED_TRACE(fixture);
    std::string drawing = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/" + fixture);
    const std::string eol = drawing.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const auto entities = drawing.find("ENTITIES" + eol);
    ASSERT_NE(entities, std::string::npos);
    drawing.insert(drawing.find("  0" + eol + "ENDSEC", entities), texts(eol));
    WriteTestFile(Folder.Path + "Site.dxf", drawing);
    std::filesystem::remove(Folder.Path + "Site.dxf.bak");
    ImportWatershed(Project, true, [&] { return std::make_unique<TRecordingStatus>(); });
    ASSERT_EQ(Project.NodeCount(true), Extra + 2);

    const std::string path = Folder.Path + "Site.dxf";
    CadOpenDrawing(path, false);
    TCadBridge& bridge = GetCadBridge();
    // Asking label by label walks the layer each time: a sample of the nodes is enough.
    for (const char* number : {"1S", "2S", "L0", "L17", "L500", "L999"}) {
      const TNode* node = Project.FindNode(number);
      ASSERT_TRUE(node) << number;
      const auto at = bridge.LabelPosition(path, "SUBCAT-NUMBERS", node->Number);
      EXPECT_EQ(node->X, at[0]) << node->Number;
      EXPECT_EQ(node->Y, at[1]) << node->Number;
    }
    EXPECT_EQ(Project.FindNode("L17")->X, -5017);
    EXPECT_EQ(Project.FindNode("L17")->Y, -2966);
    if (std::string(fixture) == "Watershed2000.dxf") {
      EXPECT_EQ(Project.FindNode("1S")->X, 47);
      EXPECT_EQ(Project.FindNode("1S")->Y, 78.5);
      EXPECT_EQ(Project.FindNode("2S")->X, 150);  // an aligned text stands at its alignment point
      EXPECT_EQ(Project.FindNode("2S")->Y, 80);
    }
    GetCadBridge().CloseDrawing(path, false, 2);
  }
}

// Each length unit a drawing may name is converted under Automatic: the 1S and 2S squares of 100 by
// 100 ft, drawn in the unit, take 10,000 sq ft (the unit's length by its definition: an inch is
// 0.0254 m, a foot 0.3048 m, a US survey foot 1200/3937 m); the table's factor is the square of the
// unit in feet.
// A drawing naming no unit, or one that is no length, is refused before anything changes, naming
// the code; a unit chosen in the settings holds, with a warning naming both where the drawing
// says otherwise, by its unit or, naming none, by its measurement system ($MEASUREMENT): a metric
// drawing taken as feet would give areas 10.76 times too small.
TEST_F(DrawingImportTest, EveryLengthUnitIsConvertedOrRefusedNamingItsCode) {
  struct TCase {
    std::string Name;
    std::string Code;  // the header's $INSUNITS; "": the header names none
    TImportItem Chosen;  // imFeet, imMeters, or imArea for Automatic
    double MetresPerUnit;  // 0: refused
    std::string Expected;  // the warning, or a part of the error
    std::string Measurement = {};  // the header's $MEASUREMENT; "": the header names none
  };
  std::vector<TCase> cases;
  for (const TLengthUnit& unit : LengthUnits) cases.push_back({unit.Name, std::to_string(unit.Code), imArea, unit.Metres, ""});
  cases.insert(cases.end(), {
      {"unitless", "0", imArea, 0, "The drawing names no units ($INSUNITS 0, unitless)"},
      {"no unit at all", "", imArea, 0, "The drawing names no units (its header has no $INSUNITS)"},
      {"a code no release defines", "25", imArea, 0, "The drawing's units ($INSUNITS 25) are none"},
      {"feet chosen, metres drawn", "6", imFeet, 0.3048,
       "Warning: the drawing says its units are metres ($INSUNITS 6), but the import settings say feet: its "
       "lengths are taken as feet"},
      {"metres chosen, millimetres drawn", "4", imMeters, 1,
       "Warning: the drawing says its units are millimetres ($INSUNITS 4), but the import settings say metres: "
       "its lengths are taken as metres"},
      {"feet chosen, survey feet drawn", "21", imFeet, 0.3048, ""},
      {"metres chosen, no unit drawn", "", imMeters, 1, ""},
      {"feet chosen, no unit drawn, metric", "", imFeet, 0.3048,
       "Warning: the drawing says it is metric ($MEASUREMENT 1) and names no length unit (no $INSUNITS), but the "
       "import settings say feet: its lengths are taken as feet",
       "1"},
      {"feet chosen, unitless, metric", "0", imFeet, 0.3048,
       "Warning: the drawing says it is metric ($MEASUREMENT 1) and names no length unit ($INSUNITS 0), but the "
       "import settings say feet: its lengths are taken as feet",
       "1"},
      {"metres chosen, no unit drawn, imperial", "", imMeters, 1,
       "Warning: the drawing says it is imperial ($MEASUREMENT 0) and names no length unit (no $INSUNITS), but the "
       "import settings say metres: its lengths are taken as metres",
       "0"},
      {"feet chosen, no unit drawn, imperial", "", imFeet, 0.3048, "", "0"},
      {"metres chosen, no unit drawn, metric", "", imMeters, 1, "", "1"},
      // The unit named decides; the measurement system says nothing more.
      {"feet chosen, feet drawn, metric", "2", imFeet, 0.3048, "", "1"},
  });
  const std::string fixture = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const std::string written = "  9\r\n$INSUNITS\r\n 70\r\n2\r\n";
  ASSERT_NE(fixture.find(written), std::string::npos);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetCadBridge();
    std::string drawing = fixture;
    drawing.replace(drawing.find(written), written.size(),
                    (c.Code.empty() ? "" : "  9\r\n$INSUNITS\r\n 70\r\n" + c.Code + "\r\n") +
                        (c.Measurement.empty() ? "" : "  9\r\n$MEASUREMENT\r\n 70\r\n" + c.Measurement + "\r\n"));
    if (c.Chosen == imArea && c.MetresPerUnit > 0) drawing = ScaledDrawing(fixture, 0.3048 / c.MetresPerUnit, std::stoi(c.Code));
    Project.ImportItems.reset(imFeet).reset(imMeters);
    if (c.Chosen != imArea) Project.ImportItems.set(c.Chosen);
    Calls.clear();
    TRecordingStatus status;
    const auto error = RaisedException([&] { ImportDrawing(drawing, status); });
    if (c.MetresPerUnit == 0) {
      ASSERT_TRUE(error);
      EXPECT_NE(error->Message.find(c.Expected), std::string::npos) << error->Message;
      EXPECT_NE(error->Message.find("Choose Feet or Meters"), std::string::npos);
      EXPECT_TRUE(Calls.empty());
      // Refused at the opening, before the results layers were erased.
      EXPECT_EQ(status.Steps.back(), "Opening Site.dxf");
      continue;
    }
    ASSERT_FALSE(error) << error->Message;
    ASSERT_EQ(Calls.size(), 2u);
    const double feet = c.MetresPerUnit / 0.3048;
    EXPECT_NEAR(Calls[0].AreaFactor, feet * feet, 1e-12 * feet * feet);
    EXPECT_EQ(Calls[1].AreaFactor, Calls[0].AreaFactor);
    // A drawing in its own unit is the site drawn to scale; one in a unit the settings overrule
    // is the fixture's 100 units, taken as the unit chosen.
    const double drawn = c.Chosen == imArea ? 10000 : 10000 * feet * feet;
    const double squareFeet = SumAreasByNodeCoverSoil(Tables[1]).at("1S  ") * Calls[0].AreaFactor;
    EXPECT_NEAR(squareFeet, drawn, 1e-9 * drawn);
    const bool warned = !status.Logged.empty() && status.Logged.front().rfind("Warning: the drawing says", 0) == 0;
    EXPECT_EQ(warned ? status.Logged.front() : std::string(), c.Expected);
  }
}

TEST_F(DrawingImportTest, StepsComeInOrderAndCoversByDrawingOrder) {
  TRecordingStatus status;
  ImportFromDrawing(Project, Project.ImportAreas, status);
  EXPECT_EQ(status.Maximum, 2 + 10);
  const std::vector<std::string> expected{
      "Opening Site.dxf", "Erasing results layers", "Overlaying COVER-GRASS 1",
      "Overlaying COVER-PAVEMENT 2", "Cutting subcatchment boundaries", "Cutting soil boundaries",
      "Generating import data", "Importing data", "Positioning nodes",
      "Verifying subcatchment areas", "Finalizing drawing"};
  EXPECT_EQ(status.Steps, expected);
  EXPECT_TRUE(status.Finished);
  EXPECT_EQ(CheckedCensus(status.Logged, ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf")),
            std::vector<std::string>{Counted(2, 0)});
}

// Labelling a layer reads every text against every boundary: each layer is labelled once, its
// warnings logged, and the node numbers it writes serve the verification too.
TEST_F(DrawingImportTest, EachBoundaryLayerIsLabelledOnce) {
  class TCountingBridge : public TDxfBridge {
  public:
    explicit TCountingBridge(std::map<std::string, int>& counts) : Counts(counts) {}
    TLabelling AssignLabels(const std::string& path, const std::string& textLayer,
                            const std::string& polylineLayer, const std::string& key) override {
      ++Counts[polylineLayer];
      return TDxfBridge::AssignLabels(path, textLayer, polylineLayer, key);
    }
    std::map<std::string, int>& Counts;
  };
  std::map<std::string, int> counts;
  SetCadBridgeFactory([&](const std::string&) { return std::make_unique<TCountingBridge>(counts); });
  TRecordingStatus status;
  ImportFromDrawing(Project, Project.ImportAreas, status);
  SetCadBridgeFactory(nullptr);
  EXPECT_EQ(counts, (std::map<std::string, int>{{"SOILS", 1}, {"SUBCATS", 1}}));
  ASSERT_EQ(Tables.size(), 2u);
  const auto boundaries = SumAreasByNodeCoverSoil(Tables[1]);
  EXPECT_NEAR(boundaries.at("1S  "), 10000, 1e-9);
  EXPECT_NEAR(boundaries.at("2S  "), 10000, 1e-9);
}

TEST_F(DrawingImportTest, CancellingWhileOverlayingImportsNothingAndLeavesTheDrawingOpen) {
  TRecordingStatus status;
  status.CancelAt = "Overlaying";
  ImportFromDrawing(Project, Project.ImportAreas, status);
  EXPECT_TRUE(Calls.empty());
  EXPECT_FALSE(status.Finished);
  ASSERT_TRUE(InstalledDxfBridge());
  EXPECT_TRUE(InstalledDxfBridge()->Find(Folder.Path + "Site.dxf"));
}

// A request to end the program (a signal) stops the import before its next step, whether it came
// before the import or while a step ran: nothing is handed to the sub-area import and the user's
// drawing stays as it was saved, though the covers had been laid into it.
TEST_F(DrawingImportTest, ARequestToEndStopsTheImportBetweenStepsLeavingTheDrawingAsItWas) {
  class TSignallingStatus : public TRecordingStatus {
  public:
    bool Step(const std::string& message) override {
      if (!RaiseAt.empty() && message.rfind(RaiseAt, 0) == 0) raise(SIGTERM);
      return TRecordingStatus::Step(message);
    }
    std::string RaiseAt;
  };
  const std::string path = Folder.Path + "Site.dxf", saved = ReadTestFile(path);
  struct TCase {
    const char* raiseAt;  // the step during which the request comes; "" before the import
    std::vector<std::string> steps;
  };
  const TCase cases[] = {
      {"", {}},
      {"Cutting subcatchment boundaries",
       {"Opening Site.dxf", "Erasing results layers", "Overlaying COVER-GRASS 1", "Overlaying COVER-PAVEMENT 2",
        "Cutting subcatchment boundaries"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.raiseAt);
    const std::string report = Folder.Path + "stopped.txt";
    // The request is the process's for good: it is made in a child of its own, which writes what
    // it found wrong.
    const pid_t child = fork();
    if (child == 0) {
      TEndSignals::Install();
      TSignallingStatus status;
      status.RaiseAt = c.raiseAt;
      if (status.RaiseAt.empty()) raise(SIGTERM);
      std::string wrong;
      const auto error = RaisedException([&] { ImportFromDrawing(Project, Project.ImportAreas, status); });
      if (!error || error->Message.find("The import was stopped: Pluvexis was asked to end.") == std::string::npos)
        wrong += "not stopped: " + (error ? error->Message : std::string("no error")) + "\n";
      if (status.Steps != c.steps) {
        wrong += "steps:";
        for (const std::string& step : status.Steps) wrong += " [" + step + "]";
        wrong += "\n";
      }
      if (!Calls.empty()) wrong += "a sub-area table was handed on\n";
      if (InstalledDxfBridge() != nullptr && !InstalledDxfBridge()->CloseAll()) wrong += "the drawing did not close\n";
      if (ReadTestFile(path) != saved) wrong += "the drawing changed\n";
      if (std::filesystem::exists(path + ".bak")) wrong += "a backup was left\n";
      WriteTestFile(report, wrong);
      _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadTestFile(report), "");
  }
}

TEST_F(DrawingImportTest, OnlyAnImportRunToItsEndIsReportedComplete) {
  for (const char* cancelAt : {"Overlaying", ""}) {
    SCOPED_TRACE(cancelAt);
    Dialogs.Requests.clear();
    ImportWatershed(Project, false, [&]() -> std::unique_ptr<TDrawingImportStatus> {
      auto status = std::make_unique<TRecordingStatus>();
      status->CancelAt = cancelAt;
      return status;
    });
    const bool reported = std::any_of(Dialogs.Requests.begin(), Dialogs.Requests.end(), [](const auto& request) {
      return request.Text.rfind("Watershed import complete!", 0) == 0;
    });
    EXPECT_EQ(reported, *cancelAt == 0);
  }
}

TEST_F(DrawingImportTest, AnOpenPolylineOnACoverLayerStopsTheImportAndIsHighlighted) {
  std::string drawing = ReadTestFile(Folder.Path + "Site.dxf");
  // The grass outline loses its closed flag and its last corner.
  const auto grass = drawing.find("COVER-GRASS\r\n100\r\nAcDbPolyline\r\n 90\r\n4\r\n 70\r\n1");
  ASSERT_NE(grass, std::string::npos);
  drawing.replace(drawing.find(" 70\r\n1", grass), 6, " 70\r\n0");
  WriteTestFile(Folder.Path + "Site.dxf", drawing);
  Project.ImportItems.set(imCheckPoly);
  TRecordingStatus status;
  const auto error = RaisedException([&] { ImportFromDrawing(Project, Project.ImportAreas, status); });
  ASSERT_TRUE(error);
  // The polyline is named by its handle, where it starts and why.
  const TOpenDrawing* open = InstalledDxfBridge()->Find(Folder.Path + "Site.dxf");
  ASSERT_TRUE(open);
  ASSERT_EQ(open->Highlighted.size(), 1u);
  EXPECT_EQ(error->Message, "1 Invalid polylines on layer COVER-GRASS:\rLWPOLYLINE EntityID " + *open->Highlighted.begin() +
                                " from 0.00, 0.00: not closed\r\rWhile Overlaying COVER-GRASS 1");
  EXPECT_EQ(error->HelpContext, 9188);
  EXPECT_TRUE(Calls.empty());
}

// A failed import leaves the user's drawing as it was: with its changes discarded it is read again
// as it stands; else the question whether to save them, asked at the end, is answered No unattended.
TEST_F(DrawingImportTest, AFailedImportLeavesTheDrawingAsItWasUnlessSavingIsChosen) {
  const std::string path = Folder.Path + "Site.dxf";
  std::string drawing = ReadTestFile(path);
  // A lot drawn as a bow tie: the import fails once the covers are laid into the drawing.
  const std::string square = " 10\r\n100.0\r\n 20\r\n0.0\r\n 10\r\n100.0\r\n 20\r\n100.0";
  const auto lot = drawing.find(square, drawing.find("SUBCATS\r\n100\r\nAcDbPolyline"));
  ASSERT_NE(lot, std::string::npos);
  drawing.replace(lot, square.size(), " 10\r\n100.0\r\n 20\r\n100.0\r\n 10\r\n100.0\r\n 20\r\n0.0");
  WriteTestFile(path, drawing);
  Project.ImportItems.set(imCheckPoly);
  for (const TImportItem mode : {imDiscardChanges, imNil, imSaveChanges}) {
    SCOPED_TRACE(mode);
    WriteTestFile(path, drawing);
    std::filesystem::remove(path + ".bak");
    Project.ImportItems.reset(imSaveChanges).reset(imDiscardChanges).set(mode, mode != imNil);
    TRecordingStatus status;
    const auto error = RaisedException([&] { ImportFromDrawing(Project, Project.ImportAreas, status); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->Message.find("1 Invalid polylines on layer SUBCATS:\rLWPOLYLINE EntityID "), std::string::npos);
    EXPECT_NE(error->Message.find(" from 0.00, 0.00: crossing itself\r"), std::string::npos) << error->Message;
    // The program ends with the drawing open.
    ASSERT_TRUE(InstalledDxfBridge());
    EXPECT_TRUE(InstalledDxfBridge()->CloseAll());
    EXPECT_TRUE(ReadTestFile(path) == drawing);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
  }
}

// With Save Changes and the drawing left open, an import that did not finish leaves its half state
// in the drawing: the project's close writes it only on a Yes to a question that says so, whose
// answer Enter and an unattended run give is No. An import run whole after it is saved as the
// settings say, with nothing asked.
TEST_F(DrawingImportTest, AnImportThatDidNotFinishIsWrittenOnlyOnAYesToAQuestionSayingSo) {
  InstallDrawingLink();
  const std::string path = Folder.Path + "Site.dxf", drawing = ReadTestFile(path);
  Project.ImportItems.reset(imCloseFile);
  struct TCase {
    const char* Name;
    std::vector<std::string> Imports;  // where each is cancelled, or, after "!", fails; "" run whole
    int Answer;                        // to the question; mrNone: nobody answers
    bool Asked, Written;
  };
  const TCase cases[] = {
      {"whole, then cancelled, nobody answers", {"", "Overlaying"}, mrNone, true, false},
      {"whole, then cancelled, Yes", {"", "Overlaying"}, mrYes, true, true},
      {"cancelled, then whole", {"Overlaying", ""}, mrNone, false, true},
      {"whole, then failed, nobody answers", {"", "!Cutting soil"}, mrNone, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetCadBridge();
    WriteTestFile(path, drawing);
    std::filesystem::remove(path + ".bak");
    for (const std::string& stop : c.Imports)
      RaisedMessage([&] {
        ImportWatershed(Project, true, [&]() -> std::unique_ptr<TDrawingImportStatus> {
          auto status = std::make_unique<TRecordingStatus>();
          (stop.starts_with("!") ? status->FailAt : status->CancelAt) = stop.substr(stop.starts_with("!") ? 1 : 0);
          return status;
        });
      });
    ASSERT_TRUE(Project.DrawingLinkActive);
    Dialogs.Requests.clear();
    if (c.Answer != mrNone) Dialogs.Answer(c.Answer);
    SetDrawingOpen(Project, false);  // as the project's close does
    ASSERT_EQ(Dialogs.Requests.size(), c.Asked ? 1u : 0u) << Dialogs.Texts();
    if (c.Asked) {
      const std::string& asked = Dialogs.Requests[0].Text;
      EXPECT_EQ(asked.rfind("Save changes to ", 0), 0u) << asked;
      const std::string ended = c.Imports.back().starts_with("!") ? "failed" : "was cancelled";
      EXPECT_NE(asked.find("Site.dxf?\rThe last import into it " + ended + ": saving writes what it left half done."),
                std::string::npos) << asked;
      EXPECT_EQ(Dialogs.Requests[0].DefaultButton, mrNo);
    }
    EXPECT_EQ(ReadTestFile(path) != drawing, c.Written);
    // What is written is what the last import left: the cancelled one had only erased the results.
    EXPECT_EQ(ReadTestFile(path).find("GroundCover=Pavement") != std::string::npos, c.Imports.back().empty());
  }
  UninstallDrawingLink();
}

// A drawing that cannot be written back (read-only here) takes nothing from the areas the import
// brought in: the import stands, and says, on screen and in its log, that the drawing was not
// written and why; the drawing is as it was.
TEST_F(DrawingImportTest, ADrawingThatCannotBeWrittenBackIsSaidNotWritten) {
  const std::string path = Folder.Path + "Site.dxf", drawing = ReadTestFile(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  ImportWatershed(Project, true, [&] { return std::make_unique<TRecordingStatus>(); });
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(Calls.size(), 2u) << "the areas imported";
  ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
  const TMessageDialogRequest& said = Dialogs.Requests[0];
  EXPECT_EQ(said.Kind, mtError);
  EXPECT_EQ(said.Text.rfind("The watershed import is complete: its sub-areas are in the project.", 0), 0u) << said.Text;
  EXPECT_NE(said.Text.find("Site.dxf was not written, so its result layers are not in the file:\rCannot write file"),
            std::string::npos) << said.Text;
  EXPECT_NE(said.Text.find("the drawing is read-only"), std::string::npos) << said.Text;
  EXPECT_NE(ReadTestFile(Folder.Path + "Site~Import.log")
                .find("Warning: the sub-areas are imported, but Site.dxf was not written, so its result layers are not in "
                      "the file: Cannot write file"),
            std::string::npos);
  EXPECT_TRUE(ReadTestFile(path) == drawing);
}

TEST_F(DrawingImportTest, TheAutomaticImportChecksItsSettings) {
  struct TCase {
    const char* Name;
    std::function<void(TProject&)> Change;
    const char* Expected;
  };
  const TCase cases[] = {
      {"Rational method", [](TProject& p) { p.RunoffMethod = TRunoffMethod::Rational; },
       "Not configured for auto-import or read-only"},
      {"read-only", [](TProject& p) { p.ReadOnly = true; }, "Not configured for auto-import or read-only"},
      {"area table of another program", [](TProject& p) { p.ImportAreas = "site.apr"; },
       ".APR Area import not implemented"},
      {"unknown area source", [](TProject& p) { p.ImportAreas = "site.txt"; }, "Unknown file extension: .TXT"},
      {"drawing as Tc source",
       [](TProject& p) {
         p.ImportItems.reset(imArea).set(imTc);
         p.ImportTc = "site.dwg";
       },
       ".DWG Tc import not implemented"},
      // Failures before the first step have no step to name.
      {"no cover active", [](TProject& p) { p.GroundCoverKeys = "999"; }, "No active ground-covers found!"},
      {"a table of its own without the boundaries' row",
       [&](TProject& p) {
         WriteTestFile(Folder.Path + "CNOwn.txt", "Format=CSV\r\nLine= Code,Imp %,Condition,A,B,C,D,Cover\r\n");
         p.CNlookup = "CNOwn.txt";
         std::erase_if(p.GroundCoverEntries, [](const TGroundEntry& row) { return row.Cover.Text == "Subcats"; });
       },
       "Layer not specified: Subcats\r\rThe ground-cover table CNOwn.txt has no row Subcats. Choose the shipped "
       "table CN020.txt in Settings > Watershed, whose rows name a layer for every role, or add the row to an "
       "override file, as in: Line= R1,,,,,,,Subcats,,SUBCATS,,,"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    project.Path = Project.Path;
    project.Name = Project.Name;
    project.GroundCoverEntries = Project.GroundCoverEntries;
    project.GroundCoverKeys = Project.GroundCoverKeys;
    project.ImportAreas = Project.ImportAreas;
    project.ImportItems = Project.ImportItems;
    c.Change(project);
    EXPECT_EQ(RaisedMessage([&] {
                ImportWatershed(project, true, [] { return std::make_unique<TRecordingStatus>(); });
              }),
              c.Expected);
  }
}

}  // namespace

namespace {

// Drawings of our own on the fixture's tables: a grass cover over 200 x 100 ft, the fixture's two
// soils (A below y = 50, B above) and the entities of each case, written as a drawing program of
// release 2000 writes them (handles, subclass markers, CR LF).
using TGroups = std::vector<std::pair<int, std::string>>;

std::string Entity(const std::string& type, int handle, const std::string& layer, const std::string& subclass,
                   const TGroups& groups) {
  std::ostringstream text;
  text << "  0\r\n" << type << "\r\n  5\r\n" << std::hex << std::uppercase << handle << std::dec
       << "\r\n100\r\nAcDbEntity\r\n  8\r\n" << layer << "\r\n100\r\n" << subclass << "\r\n";
  for (const auto& [code, value] : groups) text << std::setw(3) << code << "\r\n" << value << "\r\n";
  return text.str();
}

// A polyline of vertices (x, y, bulge), with its flags and groups after its vertices (an
// extrusion).
std::string Polyline(int handle, const std::string& layer, const std::vector<std::array<double, 3>>& vertices,
                     const std::string& flags = "1", const TGroups& after = {}) {
  TGroups groups{{90, std::to_string(vertices.size())}, {70, flags}};
  for (const auto& [x, y, bulge] : vertices) {
    groups.insert(groups.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
    if (bulge != 0) groups.emplace_back(42, DxfNumber(bulge));
  }
  groups.insert(groups.end(), after.begin(), after.end());
  return Entity("LWPOLYLINE", handle, layer, "AcDbPolyline", groups);
}

std::string LotPolyline(int handle, const std::string& layer, const std::vector<std::array<double, 2>>& points) {
  std::vector<std::array<double, 3>> vertices;
  for (const auto& [x, y] : points) vertices.push_back({x, y, 0});
  return Polyline(handle, layer, vertices);
}

std::string LotText(int handle, const std::string& layer, double x, double y, const std::string& label) {
  return Entity("TEXT", handle, layer, "AcDbText",
                {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {40, "3.0"}, {1, label}, {100, "AcDbText"}});
}

std::string LotCircle(int handle, const std::string& layer, double x, double y, double radius) {
  return Entity("CIRCLE", handle, layer, "AcDbCircle",
                {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {40, DxfNumber(radius)}});
}

// The fixture's header and tables around the entities, with the blocks defined before its own.
std::string FixtureAround(const std::string& entities, const std::string& blocks = {}) {
  std::string fixture = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const auto first = fixture.find("  0\r\nLWPOLYLINE");
  fixture = fixture.substr(0, first) + entities + fixture.substr(fixture.find("  0\r\nENDSEC", first));
  return fixture.insert(fixture.find("  0\r\nBLOCK\r\n"), blocks);
}

// The grass and soils about the point (x, y).
std::string Ground(double x = 0, double y = 0) {
  return LotPolyline(0x180, "SOILS", {{x, y}, {x + 200, y}, {x + 200, y + 50}, {x, y + 50}}) +
         LotPolyline(0x181, "SOILS", {{x, y + 50}, {x + 200, y + 50}, {x + 200, y + 100}, {x, y + 100}}) +
         LotText(0x182, "SOIL-LETTERS", x + 177, y + 23.5, "A") + LotText(0x183, "SOIL-LETTERS", x + 177, y + 73.5, "B") +
         LotPolyline(0x184, "COVER-GRASS", {{x, y}, {x + 200, y}, {x + 200, y + 100}, {x, y + 100}});
}

std::string DrawingWith(const std::string& caseEntities) { return FixtureAround(Ground() + caseEntities); }

// The two lots side by side: 1S (0 to 100) and 2S (100 to 200), with their numbers.
const std::string Lot1 = LotPolyline(0x200, "SUBCATS", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}) +
                         LotText(0x202, "SUBCAT-NUMBERS", 47, 78.5, "1S");
const std::string Lot2 = LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {100, 100}});
const std::string Label2 = LotText(0x203, "SUBCAT-NUMBERS", 147, 78.5, "2S");
// 1S imported with its grass, 2S's ground outside every subcatchment.
const std::map<std::string, double> Lot2LeftOut{
    {"1S Grass A", 5000}, {"1S Grass B", 5000}, {" Grass A", 5000}, {" Grass B", 5000}};
const std::map<std::string, double> BothLots{
    {"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 5000}, {"2S Grass B", 5000}};

const std::string Label2InNoArea =
    "Warning: the text 2S (EntityID 203) on layer SUBCAT-NUMBERS lies in no area of layer SUBCATS: it labels none";

// Covers and boundaries as engineers draw them: every case imports, each piece of ground counted once, and
// an area left out says so once, naming its entity.
TEST_F(DrawingImportTest, SharedEdgesIslandsAndCrossingBoundariesKeepTheGroundTheyShould) {
  const TDrawingCase cases[] = {
      // A driveway digitised with a spike 4e-8 ft wide: on the overlay's grid the spike is a
      // line beside the pavement's area, and the next overlay must not be handed that mix.
      {"a cover with a spike thinner than the grid",
       DrawingWith(LotPolyline(0x1F0, "COVER-PAVEMENT", {{40, 40}, {60, 40}, {60, 60}, {50.00000004, 60}, {50.00000002, 70}, {50, 60}, {40, 60}}) +
                   Lot1 + Lot2 + Label2),
       {{"1S Grass A", 4800}, {"1S Grass B", 4800}, {"1S Pavement A", 200}, {"1S Pavement B", 200},
        {"2S Grass A", 5000}, {"2S Grass B", 5000}},
       {Counted(2, 0)}},
      // A sump draining elsewhere drawn inside 1S, with its own label: 1S holds two labels and
      // is left out; the island keeps its 400 sq ft.
      {"an island inside a boundary",
       DrawingWith(LotPolyline(0x200, "SUBCATS", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}) +
                   LotPolyline(0x201, "SUBCATS", {{40, 40}, {60, 40}, {60, 60}, {40, 60}}) +
                   LotPolyline(0x202, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {100, 100}}) +
                   LotText(0x203, "SUBCAT-NUMBERS", 10, 90, "1S") + LotText(0x204, "SUBCAT-NUMBERS", 50, 55, "3S") +
                   LotText(0x205, "SUBCAT-NUMBERS", 147, 78.5, "2S")),
       {{" Grass A", 4800}, {" Grass B", 4800}, {"3S Grass A", 200}, {"3S Grass B", 200},
        {"2S Grass A", 5000}, {"2S Grass B", 5000}},
       {"Warning: the area EntityID 200 on layer SUBCATS has 2 labels (1S, 3S) on layer "
        "SUBCAT-NUMBERS: its area of 10000.00 square drawing units is left out",
        Counted(2, 1)}},
      // A bow tie on a cover layer is no cover either: its ground stays grass, and the log
      // names it with the ground of its two loops.
      {"a cover crossing itself",
       DrawingWith(LotPolyline(0x1F0, "COVER-PAVEMENT", {{20, 20}, {40, 40}, {40, 20}, {20, 40}}) + Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (crossing itself): "
        "its area of 200.00 square drawing units is left out",
        Counted(2, 0)}},
      // With the polyline checks off, a bow tie is no area: its ground stays outside every
      // subcatchment, and the log says which entity it was.
      {"a boundary crossing itself",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 100}, {200, 0}, {100, 100}}) +
                   LotText(0x203, "SUBCAT-NUMBERS", 120, 50, "2S")),
       Lot2LeftOut,
       {"Warning: the area EntityID 201 on layer SUBCATS is no valid area (crossing itself): its "
        "area of 5000.00 square drawing units is left out",
        Label2InNoArea, Counted(1, 1)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// Every boundary on the subcatchment layer is imported, or left out with a warning naming its
// entity, its layer and its area; every text of the numbers' layer labels a boundary or is named;
// a drawing whose numbers are no numbers, or whose layer holds no boundary, is refused saying so.
TEST_F(DrawingImportTest, EveryBoundaryIsImportedOrLeftOutSayingWhy) {
  const std::string labels = LotText(0x202, "SUBCAT-NUMBERS", 47, 78.5, "1S") + Label2;
  // Texts of one kind are told in one line, with their count and names.
  const std::string labelsInNoArea =
      "Warning: 2 texts on layer SUBCAT-NUMBERS lie in no area of layer SUBCATS and label none: 1S (EntityID 202), 2S "
      "(EntityID 203); each is named in Site~Import.log";
  const double far = 1e12;  // a state plane's coordinates in millimetres, say
  const TDrawingCase cases[] = {
      {"a boundary not closed",
       DrawingWith(Lot1 + Polyline(0x201, "SUBCATS", {{100, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0.5}}, "128") +
                   Label2),
       Lot2LeftOut,
       {"Warning: the area EntityID 201 on layer SUBCATS is no valid area (not closed: its ends are 100.00 "
        "drawing units apart): it is left out",
        Label2InNoArea, Counted(1, 1)}},
      // Its arc bites a half disc of radius 50 out of 2S, which stays outside every subcatchment.
      {"a boundary with an arc not flagged closed whose ends meet within the tolerance",
       DrawingWith(Lot1 + Polyline(0x201, "SUBCATS", {{100, 0, 0}, {200, 0, 0}, {200, 100, -1}, {100, 100, 0}, {100, 0.004, 0}}, "0") +
                   LotText(0x203, "SUBCAT-NUMBERS", 147, 20, "2S")),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 5000},
        {"2S Grass B", 5000 - std::numbers::pi * 1250}, {" Grass B", std::numbers::pi * 1250}},
       {Counted(2, 0)}, "", std::numbers::pi * 50 * Chord},
      {"blank labels",
       DrawingWith(Lot1 + Lot2 + LotText(0x203, "SUBCAT-NUMBERS", 147, 78.5, "") +
                   Entity("MTEXT", 0x204, "SUBCAT-NUMBERS", "AcDbMText",
                          {{10, "47"}, {20, "60"}, {30, "0.0"}, {40, "3.0"}, {1, "{\\fArial|b0|i0;\\A1;\\P}"}}) +
                   LotText(0x205, "SUBCAT-NUMBERS", 147, 60, "  ")),
       Lot2LeftOut,
       {"Warning: the area EntityID 201 on layer SUBCATS has no label on layer SUBCAT-NUMBERS: its area of "
        "10000.00 square drawing units is left out",
        "Warning: 3 texts on layer SUBCAT-NUMBERS are blank and label no area: EntityID 203, EntityID 204, "
        "EntityID 205; each is named in Site~Import.log",
        Counted(1, 1)}},
      {"a label in no boundary",
       DrawingWith(Lot1 + Lot2 + Label2 + LotText(0x204, "SUBCAT-NUMBERS", 250, 50, "3S")),
       BothLots,
       {"Warning: the text 3S (EntityID 204) on layer SUBCAT-NUMBERS lies in no area of layer SUBCATS: it labels none",
        Counted(2, 0)}},
      {"a decimal comma in a corner",
       DrawingWith(Lot1 + Entity("LWPOLYLINE", 0x201, "SUBCATS", "AcDbPolyline",
                                 {{90, "4"}, {70, "1"}, {10, "100"}, {20, "0"}, {10, "200,5"}, {20, "0"},
                                  {10, "200"}, {20, "100"}, {10, "100"}, {20, "100"}}) +
                   Label2),
       {}, {}, "the number \"200,5\" of group 10 of LWPOLYLINE 201 on layer SUBCATS is not a number"},
      {"nan as a polyline's flags",
       DrawingWith(Lot1 + Polyline(0x201, "SUBCATS", {{100, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}}, "nan") +
                   Label2),
       {}, {}, "the number \"nan\" of group 70 of LWPOLYLINE 201 on layer SUBCATS is not a finite number"},
      {"a circle of radius 0 on a cover",
       DrawingWith(LotCircle(0x1F0, "COVER-PAVEMENT", 50, 50, 0) + Lot1 + Lot2 + Label2), BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (a circle of radius 0.0): its "
        "area of 0.00 square drawing units is left out",
        Counted(2, 0)}},
      {"a cover with an extrusion of 0, 0, 0",
       DrawingWith(Polyline(0x1F0, "COVER-PAVEMENT", {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}}, "1",
                            {{210, "0.0"}, {220, "0.0"}, {230, "0.0"}}) +
                   Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (an extrusion direction of 0, "
        "0, 0, which gives it no plane): its area of 400.00 square drawing units is left out",
        Counted(2, 0)}},
      {"a cover drawn in an upright plane",
       DrawingWith(Polyline(0x1F0, "COVER-PAVEMENT", {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}}, "1",
                            {{210, "1.0"}, {220, "0.0"}, {230, "0.0"}}) +
                   Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (drawn in an upright plane, "
        "its extrusion direction 1.0, 0.0, 0): its area of 0.00 square drawing units is left out",
        Counted(2, 0)}},
      // The arc of a bulge of 1e15 on a side of 100 is nearly a whole circle of radius 2.5e16:
      // its ground is half r squared times 2 pi.
      {"a bulge of 1e15",
       DrawingWith(Lot1 + Polyline(0x201, "SUBCATS", {{100, 0, 0}, {200, 0, 0}, {200, 100, 1e15}, {100, 100, 0}}) +
                   Label2),
       Lot2LeftOut,
       {"Warning: the area EntityID 201 on layer SUBCATS is no valid area (an arc of radius 2.5e+16, too large "
        "to draw within 0.005 drawing units): its area of 1.9635e+33 square drawing units is left out",
        Label2InNoArea, Counted(1, 1)}},
      {"a vertex at 1e300",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {1e300, 100}, {100, 100}}) + Label2),
       Lot2LeftOut,
       {"Warning: the area EntityID 201 on layer SUBCATS is no valid area (it reaches 1e+300 drawing units from "
        "the layer's other areas, beyond the drawing's precision): its area of 5e+301 square drawing units is "
        "left out",
        Label2InNoArea, Counted(1, 1)}},
      {"boundaries on a misspelt layer",
       DrawingWith(LotPolyline(0x200, "SUBCAT", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}) +
                   LotPolyline(0x201, "SUBCAT", {{100, 0}, {200, 0}, {200, 100}, {100, 100}}) + labels),
       {}, {labelsInNoArea}, "Layer SUBCATS holds no closed boundary\r\rWhile Cutting subcatchment boundaries"},
      {"a number used twice",
       DrawingWith(Lot1 + Lot2 + LotText(0x203, "SUBCAT-NUMBERS", 147, 78.5, "1S")),
       {{"1S Grass A", 10000}, {"1S Grass B", 10000}},
       {"Warning: 2 areas on layer SUBCATS read 1S: EntityID 200 (1S, 10000.00 square drawing units), EntityID "
        "201 (1S, 10000.00 square drawing units); their ground makes one subcatchment 1S",
        Counted(2, 0)}},
      {"a number used twice in another case",
       DrawingWith(Lot1 + Lot2 + LotText(0x203, "SUBCAT-NUMBERS", 147, 78.5, "1s")),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"1s Grass A", 5000}, {"1s Grass B", 5000}},
       {"Warning: 2 areas on layer SUBCATS read 1S: EntityID 200 (1S, 10000.00 square drawing units), EntityID "
        "201 (1s, 10000.00 square drawing units); their ground makes one subcatchment 1S",
        Counted(2, 0)}},
      // A north arrow at 0, 0 drawn first, the site a trillion units off.
      {"lots at 1e12 beside a text at 0, 0",
       FixtureAround(LotText(0x17F, "0", 0, 0, "N") + Ground(far, far) +
                     LotPolyline(0x200, "SUBCATS", {{far, far}, {far + 100, far}, {far + 100, far + 100}, {far, far + 100}}) +
                     LotPolyline(0x201, "SUBCATS", {{far + 100, far}, {far + 200, far}, {far + 200, far + 100}, {far + 100, far + 100}}) +
                     LotText(0x202, "SUBCAT-NUMBERS", far + 47, far + 78.5, "1S") +
                     LotText(0x203, "SUBCAT-NUMBERS", far + 147, far + 78.5, "2S")),
       BothLots, {Counted(2, 0)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// The entity moved to paper space (a layout), as a drawing program writes it there.
std::string InPaperSpace(std::string entity) {
  return entity.insert(entity.find("AcDbEntity\r\n") + 12, " 67\r\n1\r\n");
}

// The drawing without its closing "0 / EOF", ending after its last ENDSEC with what is given.
std::string WithoutEof(const std::string& drawing, const std::string& after) {
  return drawing.substr(0, drawing.rfind("  0\r\nEOF")) + after;
}

// The warning of a drawing without its EOF mark, naming its last line that holds anything.
std::string NoEofWarning(const std::string& drawing) {
  const std::string held = drawing.substr(0, drawing.find_last_not_of("\r\n") + 1);
  return "Warning: Site.dxf has no EOF mark at its end: it was read to its last line, line " +
         std::to_string(std::count(held.begin(), held.end(), '\n') + 1) +
         "; a copy cut short between sections may have lost what followed";
}

// What the import does not read still counts: an entity in paper space on a layer of the import
// is named, left out and counted with its layer's entities; a file that ends without its EOF mark
// is read, and said to be.
TEST_F(DrawingImportTest, WhatTheImportPassesOverIsSaid) {
  const std::string roof = InPaperSpace(LotCircle(0x1F0, "COVER-PAVEMENT", 50, 50, 10));
  const std::string lots = DrawingWith(Lot1 + Lot2 + Label2);
  const std::string cutAfterEndsec = WithoutEof(lots, "");
  const std::string blankAfterEndsec = WithoutEof(lots, "\r\n\r\n");
  const TDrawingCase cases[] = {
      {"a roof in paper space on a cover's layer", DrawingWith(roof + Lot1 + Lot2 + Label2), BothLots,
       {"Warning: the CIRCLE EntityID 1F0 on layer COVER-PAVEMENT is in paper space, a layout, which the import does "
        "not read: it is left out; move it to model space",
        Counted(2, 0)}},
      {"a roof and a driveway in paper space",
       DrawingWith(roof + InPaperSpace(LotPolyline(0x1F1, "COVER-PAVEMENT", {{140, 40}, {160, 40}, {160, 60}, {140, 60}})) +
                   Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: 2 entities on layer COVER-PAVEMENT are in paper space, a layout, which the import does not read, and "
        "are left out (move them to model space): CIRCLE EntityID 1F0, LWPOLYLINE EntityID 1F1; each is named in "
        "Site~Import.log",
        Counted(2, 0)}},
      {"a boundary in paper space",
       DrawingWith(Lot1 + Lot2 + Label2 +
                   InPaperSpace(LotPolyline(0x204, "SUBCATS", {{0, 0}, {200, 0}, {200, 100}, {0, 100}}))),
       BothLots,
       {"Warning: the LWPOLYLINE EntityID 204 on layer SUBCATS is in paper space, a layout, which the import does not "
        "read: it is left out; move it to model space",
        Counted(2, 1)}},
      {"a file ending after its last section", cutAfterEndsec, BothLots, {NoEofWarning(cutAfterEndsec), Counted(2, 0)}},
      {"a file ending in blank lines after its last section", blankAfterEndsec, BothLots,
       {NoEofWarning(blankAfterEndsec), Counted(2, 0)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

}  // namespace

namespace {

// A grid of lots of 100 x 100 ft, each with its number and a pond on the pavement layer (a square
// of 20 x 20 ft, or a circle of radius 8 ft), over one grass cover, a soil strip a row (A and B in
// turn), with or without a street of 20 ft above each row that no boundary holds. Under more than
// four boundaries (3 x 3 lots and more) the grass, holding every pond as a hole, is cut near each
// boundary alone; at 2 x 2 (three boundaries) one after another. Either way each lot holds its pond
// and the rest of its 10,000 sq ft as grass, on its row's soil; the last lot, drawn without its
// boundary, and the streets keep their ground outside every subcatchment. A round pond's ground
// is the circle's within the chords' tolerance, the same in every lot, and its piece is written
// as a circle.
TEST_F(DrawingImportTest, ALotGridWithAPondInEveryLotKeepsEachLotsGround) {
  struct TCase {
    int Side;
    bool Round;
    double Street;  // ft
  };
  for (const TCase& c : {TCase{2, false, 0}, TCase{2, true, 20}, TCase{3, false, 0}, TCase{24, false, 0},
                         TCase{3, true, 20}, TCase{24, true, 0}, TCase{24, true, 20}}) {
    const int side = c.Side;
    SCOPED_TRACE(std::to_string(side) + (c.Round ? " round" : " square") + " street " + std::to_string(c.Street));
    const double pitch = 100 + c.Street, width = side * 100.0;
    std::string entities = LotPolyline(0x1000, "COVER-GRASS", {{0, 0}, {width, 0}, {width, side * pitch}, {0, side * pitch}});
    int handle = 0x1001;
    for (int row = 0; row < side; ++row) {
      const double y = row * pitch;
      entities += LotPolyline(handle++, "SOILS", {{0, y}, {width, y}, {width, y + pitch}, {0, y + pitch}});
      entities += LotText(handle++, "SOIL-LETTERS", 5, y + 5, row % 2 ? "B" : "A");
      for (int column = 0; column < side; ++column) {
        const double x = column * 100.0;
        const std::string number = std::to_string(row * side + column + 1) + "S";
        entities += c.Round ? LotCircle(handle++, "COVER-PAVEMENT", x + 70, y + 70, 8)
                            : LotPolyline(handle++, "COVER-PAVEMENT", {{x + 60, y + 60}, {x + 80, y + 60}, {x + 80, y + 80}, {x + 60, y + 80}});
        if (row == side - 1 && column == side - 1) continue;  // the last lot has no boundary yet
        entities += LotPolyline(handle++, "SUBCATS", {{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}});
        entities += LotText(handle++, "SUBCAT-NUMBERS", x + 50, y + 50, number);
      }
    }
    TRecordingStatus status;
    const std::string drawing = FixtureAround(entities);
    const auto areas = ImportDrawing(drawing, status);
    ASSERT_EQ(areas.count("1S Pavement A"), 1u);
    const double pond = c.Round ? areas.at("1S Pavement A") : 400;
    // The chords cut inside the circle, by at most its perimeter times their tolerance.
    EXPECT_NEAR(pond, c.Round ? std::numbers::pi * 64 : 400, c.Round ? 2 * std::numbers::pi * 8 * Chord : 1e-6);
    std::map<std::string, double> expected;
    for (int lot = 0; lot < side * side; ++lot) {
      // The last lot's ground, in no boundary, is left over as it stands.
      const std::string node = lot + 1 < side * side ? std::to_string(lot + 1) + "S" : "";
      const std::string soil = (lot / side) % 2 ? "B" : "A";
      expected[node + " Grass " + soil] += 10000 - pond;
      expected[node + " Pavement " + soil] += pond;
      if (c.Street > 0 && lot % side == 0) expected[" Grass " + soil] += width * c.Street;
    }
    EXPECT_EQ(areas.size(), expected.size());
    for (const auto& [key, area] : expected)
      if (areas.count(key) == 0)
        ADD_FAILURE() << "no " << key;
      else
        EXPECT_NEAR(areas.at(key), area, 1e-6) << key;
    EXPECT_EQ(CheckedCensus(status.Logged, drawing), std::vector<std::string>{Counted(side * side - 1, 0)});
    if (!c.Round) continue;
    // Cut near each boundary, the grass of each lot with its boundary keeps the circle as its hole,
    // the grass written as one hatch of its outline and the circle's chords (the last lot's, in
    // none, may come back from an overlay as other chords).
    const TDxfDrawing saved = TDxfDrawing::Parse(ReadTestFile(Folder.Path + "Site.dxf"), "saved");
    const std::size_t circleChords = DxfCircleRing({0, 0}, 8, Chord).size();
    int ponds = 0, holes = 0;
    for (const TDxfRecord* piece : saved.EntitiesOn("SUBAREAS")) {
      if (piece->Type() == "CIRCLE") ponds += piece->Tag(DxfTagApplication, "GroundCover") == "Pavement";
      if (piece->Type() != "HATCH") continue;
      std::vector<TDxfArea> areas;
      std::string why;
      ASSERT_TRUE(DxfHatchAreas(*piece, {}, areas, why)) << why;
      for (const TDxfArea& area : areas)
        for (const TDxfRing& hole : area.Holes) holes += hole.size() == circleChords;
    }
    EXPECT_EQ(ponds, side * side);
    if (side == 24) {
      EXPECT_GE(holes, side * side - 1);
    }
  }
}

}  // namespace

namespace {

// The second import of a drawing whose 1S was imported before, now with an island drawn inside
// it: 1S, left out for its two labels, takes no ground by the node number the first import wrote
// on it, and the island keeps its 400 sq ft.
TEST_F(DrawingImportTest, AnIslandDrawnAfterAnImportKeepsItsGroundAtTheNext) {
  const std::string lots = LotPolyline(0x200, "SUBCATS", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}) +
                           LotPolyline(0x202, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {100, 100}}) +
                           LotText(0x203, "SUBCAT-NUMBERS", 10, 90, "1S") +
                           LotText(0x205, "SUBCAT-NUMBERS", 147, 78.5, "2S");
  TRecordingStatus first;
  ImportDrawing(DrawingWith(lots), first);
  std::string drawing = ReadTestFile(Folder.Path + "Site.dxf");
  ASSERT_NE(drawing.find("NodeNumber=1S"), std::string::npos);
  const auto end = drawing.find("  0\r\nENDSEC", drawing.find("ENTITIES\r\n"));
  drawing.insert(end, LotPolyline(0x1F0, "SUBCATS", {{40, 40}, {60, 40}, {60, 60}, {40, 60}}) +
                          LotText(0x1F1, "SUBCAT-NUMBERS", 50, 55, "3S"));
  TRecordingStatus second;
  const auto areas = ImportDrawing(drawing, second);
  EXPECT_EQ(areas.count("1S Grass A"), 0u);
  ASSERT_EQ(areas.count("3S Grass A"), 1u);
  EXPECT_NEAR(areas.at("3S Grass A"), 200, 1e-6);
  EXPECT_NEAR(areas.at("3S Grass B"), 200, 1e-6);
  EXPECT_NEAR(areas.at(" Grass A"), 4800, 1e-6);
  EXPECT_EQ(CheckedCensus(second.Logged, drawing),
            WithEmptyCoverLayers(drawing, {"Warning: the area EntityID 200 on layer SUBCATS has 2 labels (1S, 3S) on layer "
                                           "SUBCAT-NUMBERS: its area of 10000.00 square drawing units is left out",
                                           Counted(2, 1)}));
}

}  // namespace

namespace {

std::string EllipseEntity(int handle, const std::string& layer, double x, double y, double major, double ratio) {
  return Entity("ELLIPSE", handle, layer, "AcDbEllipse",
                {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {11, DxfNumber(major)}, {21, "0.0"}, {31, "0.0"},
                 {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {40, DxfNumber(ratio)}, {41, "0.0"},
                 {42, DxfNumber(2 * std::numbers::pi)}});
}

// A closed periodic quadratic spline about the corners given, written as drawing programs write
// one: its first two control points again at its end, uniform knots.
std::string PeriodicSpline(int handle, const std::string& layer, const std::vector<std::array<double, 2>>& corners) {
  std::vector<std::array<double, 2>> control = corners;
  control.push_back(corners[0]);
  control.push_back(corners[1]);
  TGroups groups{{210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {70, "11"}, {71, "2"},
                 {72, std::to_string(control.size() + 3)}, {73, std::to_string(control.size())}, {74, "0"}};
  for (std::size_t k = 0; k < control.size() + 3; ++k) groups.emplace_back(40, DxfNumber(static_cast<double>(k)));
  for (const auto& [x, y] : control) groups.insert(groups.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}});
  return Entity("SPLINE", handle, layer, "AcDbSpline", groups);
}

// A hatch of polyline paths (each a ring of corners) or, with edges, of line edges.
std::string HatchEntity(int handle, const std::string& layer, const std::vector<std::vector<std::array<double, 2>>>& paths,
                        bool edges = false) {
  TGroups groups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {2, "SOLID"},
                 {70, "1"}, {71, "0"}, {91, std::to_string(paths.size())}};
  for (std::size_t p = 0; p < paths.size(); ++p) {
    const auto& path = paths[p];
    if (edges) {
      groups.insert(groups.end(), {{92, p == 0 ? "1" : "16"}, {93, std::to_string(path.size())}});
      for (std::size_t k = 0; k < path.size(); ++k) {
        const auto& a = path[k];
        const auto& b = path[(k + 1) % path.size()];
        groups.insert(groups.end(), {{72, "1"}, {10, DxfNumber(a[0])}, {20, DxfNumber(a[1])}, {11, DxfNumber(b[0])},
                                     {21, DxfNumber(b[1])}});
      }
    } else {
      groups.insert(groups.end(), {{92, p == 0 ? "3" : "2"}, {72, "0"}, {73, "1"}, {93, std::to_string(path.size())}});
      for (const auto& [x, y] : path) groups.insert(groups.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
    }
    groups.emplace_back(97, "0");
  }
  groups.insert(groups.end(), {{75, "0"}, {76, "1"}, {98, "1"}, {10, "150.0"}, {20, "50.0"}});
  return Entity("HATCH", handle, layer, "AcDbHatch", groups);
}

std::string LineEntity(int handle, const std::string& layer, double x1, double y1, double x2, double y2) {
  return Entity("LINE", handle, layer, "AcDbLine",
                {{10, DxfNumber(x1)}, {20, DxfNumber(y1)}, {30, "0.0"}, {11, DxfNumber(x2)}, {21, DxfNumber(y2)}, {31, "0.0"}});
}

std::string ArcEntity(int handle, const std::string& layer, double x, double y, double radius, double start, double end) {
  return Entity("ARC", handle, layer, "AcDbCircle",
                {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {40, DxfNumber(radius)}, {100, "AcDbArc"},
                 {50, DxfNumber(start)}, {51, DxfNumber(end)}});
}

// A block reference on the layer with its attributes (on layer 0) reading the values given.
std::string TagBlock(int handle, const std::string& layer, double x, double y, const std::vector<std::string>& values) {
  std::string text = Entity("INSERT", handle, layer, "AcDbBlockReference",
                            {{66, "1"}, {2, "LOT-TAG"}, {10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}});
  for (std::size_t k = 0; k < values.size(); ++k)
    text += Entity("ATTRIB", handle + 1 + static_cast<int>(k), "0", "AcDbText",
                   {{10, DxfNumber(x)}, {20, DxfNumber(y - 5.0 * static_cast<double>(k))}, {30, "0.0"}, {40, "3.0"},
                    {1, values[k]}, {100, "AcDbAttribute"}, {2, "TAG" + std::to_string(k)}, {70, "0"}});
  return text + "  0\r\nSEQEND\r\n  5\r\n" + std::to_string(handle + 90) + "\r\n100\r\nAcDbEntity\r\n  8\r\n" + layer + "\r\n";
}

// The lot of 2S, 100 x 100 from (100, 0), as its corners.
const std::vector<std::array<double, 2>> Lot2Corners{{100, 0}, {200, 0}, {200, 100}, {100, 100}};

// Boundaries, covers and labels that are no polylines, and rings closed or touched within the
// tolerance: each imports with its ground, worked out by formula (an ellipse's pi a b; a periodic
// quadratic spline's ground is the polygon of its control sides' midpoints with two thirds of each
// corner's triangle, Archimedes' parabolic segment; a half disc's pi r squared over 2), or is
// named and counted. Chords fall inside curves by at most the perimeter times their tolerance.
TEST_F(DrawingImportTest, OutlinesThatAreNoPolylinesImportWithTheGroundTheyEnclose) {
  const double pi = std::numbers::pi;
  const double ellipse = pi * 50 * 30 / 2;  // each soil's half of 2S's ellipse
  const double spline = (5000 + 4 * 1250 * 2.0 / 3) / 2;
  const double halfDisc = pi * 50 * 50 / 2;
  const double pond = pi * 20 * 10 / 2;  // each soil's half of 1S's elliptic pond
  const std::string mtext2 =
      Entity("MTEXT", 0x203, "SUBCAT-NUMBERS", "AcDbMText", {{10, "147"}, {20, "78.5"}, {30, "0.0"}, {40, "3.0"}, {1, "\\A1;2S\\PNorth lot"}});
  const TDrawingCase cases[] = {
      {"an ellipse as a boundary", DrawingWith(Lot1 + EllipseEntity(0x201, "SUBCATS", 150, 50, 50, 0.6) + Label2),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", ellipse}, {"2S Grass B", ellipse},
        {" Grass A", 5000 - ellipse}, {" Grass B", 5000 - ellipse}},
       {Counted(2, 0)}, "", 2 * pi * 50 * Chord},
      {"a closed periodic spline as a boundary", DrawingWith(Lot1 + PeriodicSpline(0x201, "SUBCATS", Lot2Corners) + Label2),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", spline}, {"2S Grass B", spline},
        {" Grass A", 5000 - spline}, {" Grass B", 5000 - spline}},
       {Counted(2, 0)}, "", 400 * Chord},
      {"a hatch with an island as a boundary",
       DrawingWith(Lot1 + HatchEntity(0x201, "SUBCATS", {Lot2Corners, {{140, 20}, {160, 20}, {160, 40}, {140, 40}}}) + Label2),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 4600}, {"2S Grass B", 5000}, {" Grass A", 400}},
       {Counted(2, 0)}},
      {"a hatch of line edges as a boundary", DrawingWith(Lot1 + HatchEntity(0x201, "SUBCATS", {Lot2Corners}, true) + Label2),
       BothLots, {Counted(2, 0)}},
      {"four lines drawn every which way as a boundary",
       DrawingWith(Lot1 + LineEntity(0x201, "SUBCATS", 100, 0, 200, 0) + LineEntity(0x204, "SUBCATS", 100, 100, 200, 100) +
                   LineEntity(0x205, "SUBCATS", 200, 0, 200, 100) + LineEntity(0x206, "SUBCATS", 100, 0, 100, 100) + Label2),
       BothLots, {Counted(2, 0)}},
      {"three lines and an arc dipping into the lot as a boundary",
       DrawingWith(Lot1 + LineEntity(0x201, "SUBCATS", 100, 0, 200, 0) + LineEntity(0x204, "SUBCATS", 200, 0, 200, 100) +
                   ArcEntity(0x205, "SUBCATS", 150, 100, 50, 180, 360) + LineEntity(0x206, "SUBCATS", 100, 100, 100, 0) +
                   LotText(0x203, "SUBCAT-NUMBERS", 147, 20, "2S")),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 5000}, {"2S Grass B", 5000 - halfDisc},
        {" Grass B", halfDisc}},
       {Counted(2, 0)}, "", pi * 50 * Chord},
      // The line across meets the square's sides in their middles: the square closes, the line is
      // left over.
      {"a line across a square of lines",
       DrawingWith(Lot1 + LineEntity(0x201, "SUBCATS", 100, 0, 200, 0) + LineEntity(0x204, "SUBCATS", 200, 0, 200, 100) +
                   LineEntity(0x205, "SUBCATS", 200, 100, 100, 100) + LineEntity(0x206, "SUBCATS", 100, 100, 100, 0) +
                   LineEntity(0x207, "SUBCATS", 150, 0, 150, 100) + Label2),
       BothLots,
       {"Warning: the area EntityID 207 on layer SUBCATS is no valid area (a piece of linework whose ends meet no closed "
        "chain): its area of 0.00 square drawing units is left out",
        Counted(2, 1)}},
      // Two halves of 2S sharing the line at x = 150: no chain closes without a branch.
      {"lines that branch",
       DrawingWith(Lot1 + LineEntity(0x201, "SUBCATS", 100, 0, 150, 0) + LineEntity(0x204, "SUBCATS", 150, 0, 200, 0) +
                   LineEntity(0x205, "SUBCATS", 200, 0, 200, 100) + LineEntity(0x206, "SUBCATS", 200, 100, 150, 100) +
                   LineEntity(0x207, "SUBCATS", 150, 100, 100, 100) + LineEntity(0x208, "SUBCATS", 100, 100, 100, 0) +
                   LineEntity(0x209, "SUBCATS", 150, 0, 150, 100) + Label2),
       Lot2LeftOut,
       {[] {
          std::string line = "Warning: 7 entities on layer SUBCATS are no valid area and are left out: ";
          for (const char* id : {"201", "204", "205", "206", "207"})
            line += std::string(id == std::string("201") ? "" : ", ") + "LINE EntityID " + id +
                    " (a piece of linework that branches (lines shared by areas side by side): join each area's lines "
                    "into a closed polyline)";
          return line + ", and 2 more; each is named in Site~Import.log";
        }(),
        Label2InNoArea, Counted(1, 7)}},
      {"a point on the boundaries' layer",
       DrawingWith(Lot1 + Lot2 + Label2 + Entity("POINT", 0x207, "SUBCATS", "AcDbPoint", {{10, "5"}, {20, "5"}, {30, "0"}})),
       BothLots, {"Warning: the POINT EntityID 207 on layer SUBCATS encloses no area: it is left out", Counted(2, 1)}},
      {"an elliptic pond on a cover layer",
       DrawingWith(EllipseEntity(0x1F0, "COVER-PAVEMENT", 50, 50, 20, 0.5) + Lot1 + Lot2 + Label2),
       {{"1S Grass A", 5000 - pond}, {"1S Grass B", 5000 - pond}, {"1S Pavement A", pond}, {"1S Pavement B", pond},
        {"2S Grass A", 5000}, {"2S Grass B", 5000}},
       {Counted(2, 0)}, "", 2 * pi * 20 * Chord},
      {"pavement hatched on a cover layer",
       DrawingWith(HatchEntity(0x1F0, "COVER-PAVEMENT", {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}}) + Lot1 + Lot2 + Label2),
       {{"1S Grass A", 4800}, {"1S Grass B", 4800}, {"1S Pavement A", 200}, {"1S Pavement B", 200},
        {"2S Grass A", 5000}, {"2S Grass B", 5000}},
       {Counted(2, 0)}},
      // Ends that meet within the tolerance close the ring, the last corner landing on or inside
      // the first side: float noise of a snap.
      {"a last corner 1e-9 along the first side",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {100, 100}, {100.000000001, 0}}) + Label2),
       BothLots, {Counted(2, 0)}},
      {"a last corner 4e-14 inside the first side",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {100, 100}, {100.00000000000004, 4e-14}}) + Label2),
       BothLots, {Counted(2, 0)}},
      {"a last corner 0.001 inside, not flagged closed",
       DrawingWith(Lot1 + Polyline(0x201, "SUBCATS", {{100, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}, {100.001, 0.001, 0}}, "0") + Label2),
       BothLots, {Counted(2, 0)}},
      // Two squares of 50 sharing a corner at (150, 50): 2,500 on each soil.
      {"a ring of two squares sharing a corner",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {150, 0}, {150, 50}, {200, 50}, {200, 100}, {150, 100}, {150, 50}, {100, 50}}) +
                   LotText(0x203, "SUBCAT-NUMBERS", 120, 20, "2S")),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 2500}, {"2S Grass B", 2500}, {" Grass A", 2500},
        {" Grass B", 2500}},
       {Counted(2, 0)}},
      // A notch from the top whose tip touches the bottom side: the notch, 20 wide at the top and
      // 100 deep, holds y / 5 of each height y: 250 below the soil line, 750 above.
      {"a notch whose tip touches the first side",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {160, 100}, {150, 0}, {140, 100}, {100, 100}}) +
                   LotText(0x203, "SUBCAT-NUMBERS", 120, 20, "2S")),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 4750}, {"2S Grass B", 4250}, {" Grass A", 250},
        {" Grass B", 750}},
       {Counted(2, 0)}},
      {"an MTEXT label of two paragraphs", DrawingWith(Lot1 + Lot2 + mtext2), BothLots,
       {"Warning: the text 2S (EntityID 203) on layer SUBCAT-NUMBERS holds more than one paragraph: its first, 2S, is its "
        "label, and the rest (North lot) is left out",
        Counted(2, 0)}},
      {"a label held as a block's attribute", DrawingWith(Lot1 + Lot2 + TagBlock(0x210, "SUBCAT-NUMBERS", 147, 78.5, {"2S"})),
       BothLots, {Counted(2, 0)}},
      {"a block with two attributes on the labels' layer",
       DrawingWith(Lot1 + Lot2 + TagBlock(0x210, "SUBCAT-NUMBERS", 147, 78.5, {"2S", "0.23 ac"})), Lot2LeftOut,
       {"Warning: the area EntityID 201 on layer SUBCATS has no label on layer SUBCAT-NUMBERS: its area of 10000.00 square "
        "drawing units is left out",
        "Warning: the block reference EntityID 210 on layer SUBCAT-NUMBERS is a block reference (block LOT-TAG) with 2 "
        "attributes that show text (2S, 0.23 ac): it labels no area",
        Counted(1, 1)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// With the polyline checks on, a ring whose ends meet within the tolerance is no invalid polyline.
TEST_F(DrawingImportTest, EndsWithinTheToleranceAreNoInvalidPolylines) {
  for (const TImportItem check : {imCheckPoly, imFixPoly}) {
    Project.ImportItems.reset(imCheckPoly).reset(imFixPoly).set(check);
    for (const std::string& last : {std::string("1.000000001"), std::string("1.001")}) {
      SCOPED_TRACE(last);
      ResetCadBridge();
      const double x = 100 + (std::stod(last) - 1);
      const std::string drawing =
          DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {200, 100}, {100, 100}, {x, 0}}) + Label2);
      TRecordingStatus status;
      const auto error = RaisedException([&] { ImportDrawing(drawing, status); });
      EXPECT_FALSE(error) << error->Message;
    }
  }
}

}  // namespace

namespace {

// Drawings of every kind the import reads, each as one file. Kinds2000: 1S of lines and an arc
// dipping to the soil line (half a disc of radius 50 taken from its top), with a spline pond (a
// periodic quadratic one about a square of 20: 400 less a third of its corners' triangles, 333.33)
// and an MTEXT label of two paragraphs; 2S an ellipse of axes 50 and 30; 3S a hatch labelled by a
// block's attribute; a point, a text on the pond's layer and a label outside every area, each
// named. Blocks2000: 1S drawn with a solid of 20 x 20 across the soil line and two roofs of 20 x
// 10 placed from layer 0, one mirrored, a roof on each soil; 2S a lot on layer 0 in a block turned
// a quarter, placed from the boundaries' layer, holding an array of two round ponds of radius 8;
// 3S a hatch whose top is an elliptic arc of axes 40 and 20 from 30 to 150 degrees (its ground as
// in the hatch case of the table above), with a pond of fit points on a circle of radius 6
// (12 of them: the cubic strays under 0.006 ft from the circle). Bulges2000: bulged sides and
// arcs, each arc's circular segment r^2 / 2 (theta - sin theta) on its chord c, theta = 4 atan |b|
// and r = c (1 + b^2) / 4 |b| for the bulge b: 1S with its north side dipping into it (bulge
// -0.25 going west), holding a square pond of 30 with its east side bowed out (0.5) and a square
// of 20 bowed out alike but written seen from below (extrusion 0, 0, -1, its bulge turned); 2S
// of three lines and an arc taking a half disc of radius 50 from its west side, holding a 2D
// polyline of 30 bowed out north (0.4) and a hatch of a half disc of radius 20 from a line edge
// and an arc edge. Curves2000: 1S on its layer named in other capitals ("Subcats"), labelled by an
// MTEXT of font, height, colour, alignment and underline codes, holding a pond drawn as a rational
// quadratic spline that is a circle of radius 10 (its nine control points the corners and
// midpoints of the square about it, the corners weighted 1 / sqrt 2: pi r^2); 2S a hatch of edges
// whose top is an arc edge drawn clockwise, a half disc of radius 50 over 100 x 50, holding a
// spline-fit polyline whose fit vertices are a rectangle of 40 x 20 and whose frame is larger;
// 3S a curve-fit polyline whose north side dips to a vertex the fitting added 20 below it (a
// triangle of 1,000 taken from soil B); a note of percent codes outside every lot. Faces2000:
// 1S a square with its elevation (0) written, holding a trace of 20 x 20 across the soil line (its corners
// crosswise) and a 3D face of a triangle of 200; 2S a hatch of a polyline path whose north side
// dips into the lot (bulge -0.25 going west); 3S a hatch whose top is the elliptic arc of the hatch
// case above drawn clockwise, labelled by a block's constant attribute placed by a reference
// written seen from below (its insertion point's x mirrored). Placing2000: 1S labelled by a text
// centred on its alignment point (its insertion point outside every lot), holding an array of 2 x 2
// roofs of 10 x 5 (a block of 10 x 10 scaled by half along y) turned a quarter, whose 60 ft column
// spacing runs north and 20 ft row spacing west with it (a roof of 50 on each soil in each of two
// columns), and a hatch of 20 x 20 topped by a quadratic spline edge rising 10 at its middle (its
// parabola's segment 2/3 x 20 x 5); soil A lettered by a text aligned in the middle, its insertion
// point on soil B; 2S labelled by a block reference whose one attribute showing text is aligned
// (another, and its block's constant one, are invisible), holding a 3D polyline of 20 x 20 at a
// height of 3 ft, a circle of radius 5, meshes and an external reference left out, and pavement of
// 20 x 20 in paper space, which is named and left out; 3S labelled by an MTEXT of two chunks, holding an
// upright whole ellipse of axes 15 and 7.5 written from a quarter turn to a quarter past a whole one,
// and a pond of fit points on a circle of radius 6 with its end tangents. Each ends counting the
// areas its boundaries made, not their entities.
TEST_F(DrawingImportTest, DrawingsOfEveryKindImportTheirGroundAndCountEveryEntity) {
  const double pi = std::numbers::pi, pond = 400 - 4 * 50.0 / 3, disc = pi * 1250, ellipse = pi * 750;
  const double t1 = std::atan2(std::sin(pi / 6), 0.5 * std::cos(pi / 6)), dt = pi - 2 * t1, width = 80 * std::cos(t1);
  const double below = width * 50, above = width * 20 * std::sin(t1) + 40 * 20 * (dt - std::sin(dt)) / 2;
  const double ponds = 2 * pi * 64, fitPond = pi * 36;
  // The same arc of an ellipse of axes 60 and 30.
  const double wide = 120 * std::cos(t1), wideAbove = wide * 30 * std::sin(t1) + 60 * 30 * (dt - std::sin(dt)) / 2;
  const auto fixture = [](const char* name) { return ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/" + name); };
  // A bulge's segment on its chord, and the length of its arc.
  const auto segment = [](double chord, double bulge) {
    const double theta = 4 * std::atan(bulge), radius = chord * (1 + bulge * bulge) / (4 * bulge);
    return radius * radius / 2 * (theta - std::sin(theta));
  };
  const auto arc = [](double chord, double bulge) { return chord * (1 + bulge * bulge) / (4 * bulge) * 4 * std::atan(bulge); };
  const double dip = segment(100, 0.25), half = pi * 625, pondA = 900 + segment(30, 0.5), pondB = 400 + segment(20, 0.5);
  const double drive = 900 + segment(30, 0.4), cup = pi * 200;
  // Placing2000: the roofs of each soil, the hatch under its spline edge, the ellipse, the circle and
  // the pond of fit points.
  const double roofs = 100, spline = 400 + 2.0 / 3 * 20 * 5, ellipsePond = pi * 15 * 7.5, circle = pi * 25,
               fitCircle = pi * 36;
  const double bulgedArcs = arc(100, 0.25) + pi * 50 + arc(30, 0.5) + arc(20, 0.5) + arc(30, 0.4) + pi * 20;
  const TDrawingCase cases[] = {
      {"every kind",
       fixture("Kinds2000.dxf"),
       {{"1S Grass A", 5000 - pond}, {"1S Pavement A", pond}, {"1S Grass B", 5000 - disc}, {" Grass B", disc + 5000 - ellipse},
        {"2S Grass A", ellipse}, {"2S Grass B", ellipse}, {" Grass A", 5000 - ellipse}, {"3S Grass A", 5000},
        {"3S Grass B", 5000}},
       {"Warning: the TEXT EntityID 208 on layer COVER-PAVEMENT encloses no area: it is left out",
        "Warning: the POINT EntityID 206 on layer SUBCATS encloses no area: it is left out",
        "Warning: the text 1S (EntityID 209) on layer SUBCAT-NUMBERS holds more than one paragraph: its first, 1S, is its "
        "label, and the rest (West lot) is left out",
        "Warning: the text 9S (EntityID 20E) on layer SUBCAT-NUMBERS lies in no area of layer SUBCATS: it labels none",
        Counted(3, 1)},
       "",
       2 * pi * 50 * Chord},
      {"blocks and filled areas",
       fixture("Blocks2000.dxf"),
       {{"1S Pavement A", 400}, {"1S Pavement B", 400}, {"1S Grass A", 4600}, {"1S Grass B", 4600},
        {"2S Pavement A", ponds}, {"2S Grass A", 5000 - ponds}, {"2S Grass B", 5000}, {"3S Pavement A", fitPond},
        {"3S Grass A", below - fitPond}, {"3S Grass B", above}, {" Grass A", 5000 - below}, {" Grass B", 5000 - above}},
       {Counted(3, 0)},
       "",
       (2 * pi * 8 * 2 + 2 * pi * 40) * Chord + 2 * pi * 6 * 0.006},
      {"bulges and arcs",
       fixture("Bulges2000.dxf"),
       {{"1S Pavement A", pondA}, {"1S Grass A", 5000 - pondA}, {"1S Pavement B", pondB}, {"1S Grass B", 5000 - dip - pondB},
        {"2S Pavement A", drive}, {"2S Grass A", 5000 - half - drive}, {"2S Pavement B", cup},
        {"2S Grass B", 5000 - half - cup}, {" Grass A", half}, {" Grass B", half + dip}},
       {Counted(2, 0)},
       "",
       bulgedArcs * Chord},
      {"weights, fit vertices, a clockwise edge and formatting codes",
       fixture("Curves2000.dxf"),
       {{"1S Pavement A", pi * 100}, {"1S Grass A", 5000 - pi * 100}, {"1S Grass B", 5000}, {"2S Pavement A", 800},
        {"2S Grass A", 4200}, {"2S Grass B", disc}, {"3S Grass A", 5000}, {"3S Grass B", 4000},
        {" Grass B", 5000 - disc + 1000}},
       {"Warning: the text 1S (EntityID 206) on layer SUBCAT-NUMBERS holds more than one paragraph: its first, 1S, is its "
        "label, and the rest (West 1/2 lot \xB2) is left out",
        "Warning: the text \xB0N\xB1" "1\xD8%X (EntityID 21C) on layer SUBCAT-NUMBERS lies in no area of layer SUBCATS: it "
        "labels none",
        Counted(3, 0)},
       "",
       (2 * pi * 10 + pi * 50) * Chord},
      {"faces, a bulged hatch path, a clockwise elliptic edge and a constant attribute",
       fixture("Faces2000.dxf"),
       {{"1S Pavement A", 400}, {"1S Pavement B", 200}, {"1S Grass A", 4600}, {"1S Grass B", 4800}, {"2S Grass A", 5000},
        {"2S Grass B", 5000 - dip}, {"3S Grass A", wide * 50}, {"3S Grass B", wideAbove}, {" Grass A", 5000 - wide * 50},
        {" Grass B", dip + 5000 - wideAbove}},
       {Counted(3, 0)},
       "",
       (arc(100, 0.25) + pi * 60) * Chord},
      {"arrays turned, justified texts, invisible attributes, paper space and an ellipse's parameters",
       fixture("Placing2000.dxf"),
       {{"1S Pavement A", roofs}, {"1S Pavement B", roofs + spline}, {"1S Grass A", 5000 - roofs},
        {"1S Grass B", 5000 - roofs - spline}, {"2S Pavement A", 400 + circle}, {"2S Grass A", 4600 - circle},
        {"2S Grass B", 5000}, {"3S Pavement A", ellipsePond}, {"3S Grass A", 5000 - ellipsePond},
        {"3S Pavement B", fitCircle}, {"3S Grass B", 5000 - fitCircle}},
       {"Warning: the LWPOLYLINE EntityID 414 on layer COVER-PAVEMENT is in paper space, a layout, which the import does "
        "not read: it is left out; move it to model space",
        "Warning: 2 entities on layer COVER-PAVEMENT are no valid area and are left out: POLYLINE EntityID 41B (a mesh, "
        "which has no outline), POLYLINE EntityID 422 (a mesh, which has no outline); each is named in Site~Import.log",
        "Warning: the block reference EntityID 429 of block SURVEY on layer COVER-PAVEMENT places nothing: its block SURVEY "
        "is an external reference, whose drawing is not read: bind it in the drawing program",
        Counted(3, 0)},
       "",
       (2 * pi * 5 + 2 * pi * 15) * Chord + 2 * pi * 6 * 0.006},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// Every code and flag the import reads (DxfReadCodes) stands in a fixture whose ground is worked
// out by formula or by hand: a code read but met by no fixture could be read wrongly and no test
// would tell. A hatch's groups are parted as its reader parts them: its paths (polyline paths
// and each edge by its type) and, around them, its own.
TEST(DrawingFixtures, EveryCodeTheImportReadsStandsInAFixtureOfKnownGround) {
  const char* const fixtures[] = {"Watershed2000.dxf", "Watershed12.dxf", "StatePlane2000.dxf", "Entities12.dxf",
                                  "Kinds2000.dxf",     "Blocks2000.dxf",  "Bulges2000.dxf",     "Curves2000.dxf",
                                  "Faces2000.dxf",     "Placing2000.dxf"};
  // The layers the import's settings name, in capitals.
  const std::set<std::string> layers{"SUBCATS", "SUBCAT-NUMBERS", "SOILS", "SOIL-LETTERS", "COVER-GRASS", "COVER-PAVEMENT"};
  const std::vector<TDxfReadCode>& codes = DxfReadCodes();
  std::vector<bool> met(codes.size(), false);
  const auto meet = [&](const std::string& kind, int code, const std::string& value) {
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const TDxfReadCode& read = codes[k];
      if (read.Code != code || (read.Kind != kind && std::string(read.Kind) != "*")) continue;
      const int whole = static_cast<int>(DxfReal(value, 0));
      switch (read.Match) {
        case TDxfReadMatch::Present: met[k] = true; break;
        case TDxfReadMatch::Set: met[k] = met[k] || (whole & read.Bit) != 0; break;
        case TDxfReadMatch::Clear: met[k] = met[k] || (whole & read.Bit) == 0; break;
        case TDxfReadMatch::Holds: met[k] = met[k] || value.find(read.Text) != std::string::npos; break;
        case TDxfReadMatch::OtherCase:
          met[k] = met[k] || (layers.count(UpperCase(Trim(value))) != 0 && layers.count(Trim(value)) == 0);
          break;
      }
    }
  };
  for (const char* name : fixtures) {
    const TDxfDrawing drawing = TDxfDrawing::Parse(ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/" + name), name);
    for (const auto& record : drawing.Records) {
      const std::string type = record->Type();
      if (record->Section != "ENTITIES" && record->Section != "BLOCKS" && type != "LAYER") continue;
      std::string part = type;
      bool edges = false;
      for (std::size_t i = 0; i < record->Pairs.size(); ++i) {
        const int code = record->Pairs.Code(i);
        const std::string value(record->Pairs.Value(i));
        if (type == "HATCH" && code == 92) {
          edges = (static_cast<int>(DxfReal(value, 0)) & 2) == 0;
          meet(type, code, value);
          part = edges ? type : type + " polyline path";
          continue;
        }
        if (type == "HATCH" && code == 72 && edges) {
          meet(type, code, value);
          const char* const kinds[] = {"", " line edge", " arc edge", " elliptic edge", " spline edge"};
          const int edge = static_cast<int>(DxfReal(value, 0));
          part = type + (edge >= 1 && edge <= 4 ? kinds[edge] : "");
          continue;
        }
        if (type == "HATCH" && (code == 97 || code == 75) && part != "HATCH spline edge") part = type;
        meet(part, code, value);
      }
    }
  }
  for (std::size_t k = 0; k < codes.size(); ++k)
    EXPECT_TRUE(met[k]) << codes[k].Kind << " " << codes[k].Code << " (" << codes[k].What << ") stands in no fixture"
                        << (codes[k].Match == TDxfReadMatch::Set     ? " with its flag " + std::to_string(codes[k].Bit) + " set"
                            : codes[k].Match == TDxfReadMatch::Clear ? " with its flag " + std::to_string(codes[k].Bit) + " clear"
                            : codes[k].Match == TDxfReadMatch::Holds ? std::string(" holding ") + codes[k].Text
                                                                      : std::string());
}

}  // namespace

namespace {

// Layer names beyond ASCII are read as the drawing's texts are and matched in any case, in every
// place a layer is named: a project naming its pavement layer BOIS-FORÊT and its boundaries'
// GRÜNFLÄCHE (Windows-1252, as it keeps names) finds them written in UTF-8 (R2007 on), as \U+
// escapes and in the drawing's code page, each in other capitals.
TEST_F(DrawingImportTest, LayerNamesBeyondAsciiAreReadAsTextsAreAndFoundInAnyCase) {
  for (auto& entry : Project.GroundCoverEntries) {
    if (entry.LayerName.Text == "COVER-PAVEMENT") entry.LayerName.Text = "BOIS-FOR\xCAT";
    if (entry.LayerName.Text == "SUBCATS") entry.LayerName.Text = "GR\xDCNFL\xC4" "CHE";
  }
  struct TCase {
    const char* Name;
    const char* Version;   // $ACADVER
    const char* CodePage;  // $DWGCODEPAGE
    std::string Woods, Green;
  };
  const TCase cases[] = {
      {"UTF-8, from R2007 on", "AC1021", "ANSI_1252", "bois-for\xC3\xAAt", "Gr\xC3\xBCnfl\xC3\xA4" "che"},
      {"escaped", "AC1015", "ANSI_1252", "Bois-For\\U+00EAt", "gr\\U+00FCNFL\\U+00C4che"},
      {"Windows-1252, the code page", "AC1015", "ANSI_1252", "bois-for\xEAt", "gr\xFCnfl\xE4" "che"},
      // Windows-1250 writes Ü and Ä with Windows-1252's bytes, and has no Ê (its 0xCA is Ę).
      {"Windows-1250, another code page", "AC1015", "ANSI_1250", "bois-for\\U+00EAt", "GR\xDCNFL\xC4" "CHE"},
      // DOS's Western European page has ê at 0x88, Ü at 0x9A and Ä at 0x8E.
      {"DOS850, a page of DOS", "AC1009", "DOS850", "bois-for\x88t", "GR\x9ANFL\x8E" "CHE"},
      // A program that writes a later drawing in its code page's bytes, which no UTF-8 has.
      {"an R2018 drawing in Windows-1252's bytes", "AC1032", "ANSI_1252", "bois-for\xEAt", "GR\xDCNFL\xC4" "CHE"},
  };
  const std::string fixture = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetCadBridge();
    std::string drawing = replaced(fixture, "\r\nSUBCATS\r\n", "\r\n" + c.Green + "\r\n");
    drawing = replaced(drawing, "\r\nCOVER-PAVEMENT\r\n", "\r\n" + c.Woods + "\r\n");
    drawing = replaced(drawing, "AC1015", c.Version);
    drawing = replaced(drawing, "$ACADVER\r\n  1\r\n", "$DWGCODEPAGE\r\n  3\r\n" + std::string(c.CodePage) +
                                                            "\r\n  9\r\n$ACADVER\r\n  1\r\n");
    TRecordingStatus status;
    std::map<std::string, double> areas;
    const auto error = RaisedException([&] { areas = ImportDrawing(drawing, status); });
    ASSERT_FALSE(error) << error->Message;
    const std::map<std::string, double> expected{{"1S Grass A", 4800}, {"1S Grass B", 4800}, {"1S Pavement A", 200},
                                                 {"1S Pavement B", 200}, {"2S Grass A", 5000}, {"2S Grass B", 5000}};
    EXPECT_EQ(areas.size(), expected.size());
    for (const auto& [key, area] : expected) EXPECT_NEAR(areas[key], area, 1e-6) << key;
    for (const std::string& line : status.Logged) EXPECT_EQ(line.find("no entities"), std::string::npos) << line;
    // The pieces are written on the result layers in the drawing's own text, and read again.
    EXPECT_NE(ReadTestFile(Folder.Path + "Site.dxf").find("GroundCover=Pavement"), std::string::npos);
  }
}

// Layer names in a code page the import does not read cannot be matched: the layer the project
// names is then said to be missing, and the drawing's unread names with their code page beside it,
// never only "no entities".
TEST_F(DrawingImportTest, LayerNamesInACodePageNotReadAreNamedWhereTheLayerIsMissing) {
  for (auto& entry : Project.GroundCoverEntries) {
    if (entry.LayerName.Text == "COVER-PAVEMENT") entry.LayerName.Text = "BOIS-FOR\xCAT";
    if (entry.LayerName.Text == "SUBCATS") entry.LayerName.Text = "GR\xDCNFL\xC4" "CHE";
  }
  const std::string fixture = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  // Japanese drawings write their names in a double-byte page; the boundaries' layer written in
  // the project's letters is found, the woods' is not.
  std::string drawing = replaced(fixture, "$ACADVER\r\n  1\r\n",
                                 "$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n  9\r\n$ACADVER\r\n  1\r\n");
  drawing = replaced(drawing, "\r\nSUBCATS\r\n", "\r\nGR\xDCNFL\xC4" "CHE\r\n");
  drawing = replaced(drawing, "\r\nCOVER-PAVEMENT\r\n", "\r\nBOIS-FOR\x82\xA0\r\n");
  {
    SCOPED_TRACE("the woods' layer is not found");
    TRecordingStatus status;
    const auto error = RaisedException([&] { ImportDrawing(drawing, status); });
    ASSERT_FALSE(error) << error->Message;
    const std::string census = "Layer BOIS-FOR\xCAT: no entities; the drawing's layer names ";
    const auto said = std::find_if(status.Logged.begin(), status.Logged.end(),
                                   [&](const std::string& line) { return line.rfind(census, 0) == 0; });
    ASSERT_NE(said, status.Logged.end());
    for (const char* name : {"BOIS-FOR\x82\xA0", "written in code page ANSI_932 ($DWGCODEPAGE), which the import does not read"})
      EXPECT_NE(said->find(name), std::string::npos) << *said;
  }
  {
    SCOPED_TRACE("the boundaries' layer is not found");
    ResetCadBridge();
    drawing = replaced(drawing, "\r\nGR\xDCNFL\xC4" "CHE\r\n", "\r\nGR\x82\xA0NFL\r\n");
    TRecordingStatus status;
    const auto error = RaisedException([&] { ImportDrawing(drawing, status); });
    ASSERT_TRUE(error);
    const std::string said = "The drawing has no layer GR\xDCNFL\xC4" "CHE of subcatchment boundaries, or the drawing's "
                             "layer names ";
    EXPECT_NE(error->Message.find(said), std::string::npos) << error->Message;
    for (const char* name : {"GR\x82\xA0NFL", "BOIS-FOR\x82\xA0", "written in code page ANSI_932"})
      EXPECT_NE(error->Message.find(name), std::string::npos) << error->Message;
  }
}

// Texts outside every lot (a sheet's notes on the numbers' layer) are told in one line with their
// count and the first five, not a line each; the import's log beside the project names every one,
// with every step.
TEST_F(DrawingImportTest, StrayLabelsAreToldInOneLineAndEachIsNamedInTheLog) {
  std::string strays;
  for (int k = 0; k < 12; ++k) strays += LotText(0x400 + k, "SUBCAT-NUMBERS", 500 + 10 * k, 500, "N" + std::to_string(k));
  TRecordingStatus status;
  ImportDrawing(DrawingWith(Lot1 + Lot2 + Label2 + strays), status);
  const std::vector<std::string> logged = CheckedCensus(status.Logged, DrawingWith(Lot1 + Lot2 + Label2 + strays));
  EXPECT_EQ(logged, WithEmptyCoverLayers(
                        DrawingWith(Lot1 + Lot2 + Label2 + strays),
                        {"Warning: 12 texts on layer SUBCAT-NUMBERS lie in no area of layer SUBCATS and label none: N0 "
                         "(EntityID 400), N1 (EntityID 401), N2 (EntityID 402), N3 (EntityID 403), N4 (EntityID 404), and 7 "
                         "more; each is named in Site~Import.log",
                         Counted(2, 0)}));
  const std::string log = ReadTestFile(DrawingImportLogName(Project));
  EXPECT_EQ(log.rfind("The watershed import of " + Project.LocateFile(Project.ImportAreas, {}) + ":\r\nOpening Site.dxf\r\n", 0),
            0u)
      << log;
  for (int k = 0; k < 12; ++k) {
    std::ostringstream id;
    id << std::hex << std::uppercase << 0x400 + k;
    const std::string line = "Warning: the text N" + std::to_string(k) + " (EntityID " + id.str() +
                             ") on layer SUBCAT-NUMBERS lies in no area of layer SUBCATS: it labels none\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_NE(log.find("Layer SUBCAT-NUMBERS: 14 entities (14 TEXT): 2 imported, 12 left out\r\n"), std::string::npos);
  EXPECT_NE(log.find(Counted(2, 0) + "\r\n"), std::string::npos);
}

// A project with no file yet has nowhere to keep the log, so the line does not send the user to one.
TEST_F(DrawingImportTest, StrayLabelsOfAProjectNotYetSavedNameNoLogThatIsNotWritten) {
  std::string strays;
  for (int k = 0; k < 3; ++k) strays += LotText(0x400 + k, "SUBCAT-NUMBERS", 500 + 10 * k, 500, "N" + std::to_string(k));
  const std::string drawing = DrawingWith(Lot1 + Lot2 + Label2 + strays);
  WriteTestFile(Folder.Path + "Site.dxf", drawing);
  Project.ImportAreas = Folder.Path + "Site.dxf";
  Project.Name.clear();
  TRecordingStatus status;
  ImportFromDrawing(Project, Project.ImportAreas, status);
  const auto line = std::find_if(status.Logged.begin(), status.Logged.end(),
                                 [](const std::string& l) { return l.rfind("Warning: 3 texts", 0) == 0; });
  ASSERT_NE(line, status.Logged.end());
  EXPECT_NE(line->find("save the project to have each named in an import log"), std::string::npos) << *line;
  EXPECT_FALSE(std::filesystem::exists(Folder.Path + "~Import.log"));
}

}  // namespace

namespace {

// The ground of a drawing imported in the unit it names, in square feet by the table's factor,
// summed by "node cover soil".
struct TUnitImport {
  std::map<std::string, double> SquareFeet;
  std::vector<std::string> Logged;
};

// Small things drawn in large units and large things in small ones keep their ground: every
// tolerance of the import is a real length. On the fixture's site, in feet: a roof of 9.5 x 10 ft
// in 1S (95 sq ft, under the 100 square metres a sliver bound of 1e-4 km2 would drop); 2S a strip
// of 100 x 4 ft drawn from a corner (its last corner 4 ft from its first: within 0.005 km); 3S a lot
// of 8 x 10 m (80 square metres, 861.11 sq ft, under a bound of 1e-4 square miles); a pond of
// radius 15 ft outside every lot (pi r squared, 706.86 sq ft, which a chord tolerance of 0.005 km
// or miles would make an octagon or nothing). Drawn in each unit, each imports with that ground.
TEST_F(DrawingImportTest, EveryToleranceIsARealLengthInEveryUnit) {
  const double pi = std::numbers::pi, metre = 1 / 0.3048;  // feet
  const double lot3 = 8 * metre * 10 * metre, pond = pi * 15 * 15;
  const std::string site = FixtureAround(
      Ground() + Lot1 + LotPolyline(0x1F0, "COVER-PAVEMENT", {{20, 20}, {29.5, 20}, {29.5, 30}, {20, 30}}) +
      LotPolyline(0x201, "SUBCATS", {{100, 0}, {200, 0}, {200, 4}, {100, 4}}) + LotText(0x203, "SUBCAT-NUMBERS", 150, 2, "2S") +
      LotPolyline(0x204, "SUBCATS", {{160, 10}, {160 + 8 * metre, 10}, {160 + 8 * metre, 10 + 10 * metre}, {160, 10 + 10 * metre}}) +
      LotText(0x205, "SUBCAT-NUMBERS", 170, 25, "3S") + LotCircle(0x1F1, "COVER-PAVEMENT", 150, 75, 15));
  const std::map<std::string, double> expected{
      {"1S Pavement A", 95}, {"1S Grass A", 5000 - 95}, {"1S Grass B", 5000}, {"2S Grass A", 400}, {"3S Grass A", lot3},
      {" Grass A", 5000 - 400 - lot3}, {" Grass B", 5000 - pond}, {" Pavement B", pond}};
  struct TUnit {
    const char* Name;
    int Code;
    double Metres;
  };
  const double surveyMile = 5280 * 1200.0 / 3937;
  const TUnit units[] = {{"feet", 2, 0.3048},     {"millimetres", 4, 0.001},         {"kilometres", 7, 1000},
                         {"hectometres", 16, 100}, {"miles", 3, 1609.344},           {"US survey miles", 24, surveyMile}};
  Project.ImportItems.reset(imFeet);
  for (const TUnit& unit : units) {
    SCOPED_TRACE(unit.Name);
    ResetCadBridge();
    TRecordingStatus status;
    const auto error = RaisedException([&] { ImportDrawing(ScaledDrawing(site, 0.3048 / unit.Metres, unit.Code), status); });
    ASSERT_FALSE(error) << error->Message;
    std::map<std::string, double> areas;
    for (const auto& [key, area] : SumAreasByNodeCoverSoil(Tables[0])) areas[key] = area * Calls.back().AreaFactor;
    EXPECT_EQ(areas.size(), expected.size());
    // The pond's chords fall inside it by at most its perimeter times the tolerance.
    for (const auto& [key, area] : expected)
      EXPECT_NEAR(areas[key], area, key.find("Pavement B") != std::string::npos || key == " Grass B" ? 2 * pi * 15 * Chord : 1e-6 * area)
          << key;
    EXPECT_EQ(status.Logged.back(), Counted(3, 0));
  }
}

}  // namespace

namespace {

// A block definition as a drawing program of release 2000 writes one, holding the entities given.
std::string BlockDefinition(const std::string& name, const std::string& members, int flags = 0, double baseX = 0,
                            double baseY = 0) {
  return "  0\r\nBLOCK\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbBlockBegin\r\n  2\r\n" + name + "\r\n 70\r\n" +
         std::to_string(flags) + "\r\n 10\r\n" + DxfNumber(baseX) + "\r\n 20\r\n" + DxfNumber(baseY) +
         "\r\n 30\r\n0.0\r\n  3\r\n" + name + "\r\n  1\r\n\r\n" + members +
         "  0\r\nENDBLK\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbBlockEnd\r\n";
}

// An attribute definition flagged constant: the text every reference to its block shows, with
// no attribute of its own.
std::string ConstantAttribute(int handle, double x, double y, const std::string& text) {
  return Entity("ATTDEF", handle, "0", "AcDbText",
                {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {40, "3.0"}, {1, text}, {100, "AcDbAttributeDefinition"},
                 {3, "Lot number"}, {2, "NUMBER"}, {70, "2"}});
}

// A block reference: its scales, rotation (degrees) and array of columns and rows.
struct TPlacing {
  double X = 0, Y = 0, ScaleX = 1, ScaleY = 1, Angle = 0;
  int Columns = 1, Rows = 1;
  double ColumnSpacing = 0, RowSpacing = 0;
};
std::string Reference(int handle, const std::string& layer, const std::string& block, const TPlacing& p) {
  TGroups groups{{2, block}, {10, DxfNumber(p.X)}, {20, DxfNumber(p.Y)}, {30, "0.0"}, {41, DxfNumber(p.ScaleX)},
                 {42, DxfNumber(p.ScaleY)}, {50, DxfNumber(p.Angle)}};
  if (p.Columns * p.Rows > 1)
    groups.insert(groups.end(), {{70, std::to_string(p.Columns)}, {71, std::to_string(p.Rows)},
                                 {44, DxfNumber(p.ColumnSpacing)}, {45, DxfNumber(p.RowSpacing)}});
  return Entity("INSERT", handle, layer, "AcDbBlockReference", groups);
}

// Blocks placed from layer 0 put their entities on the layers they stand on, and one on layer 0 on
// the reference's: each is imported through its references, turned, mirrored, scaled, nested and
// arrayed, with the ground worked out by formula; a block's constant attribute labels as the
// reference's own would; a reference that places nothing is named.
TEST_F(DrawingImportTest, BlocksPlaceTheirEntitiesOnTheLayersTheyStandOn) {
  const double pi = std::numbers::pi;
  // A roof of 20 x 10 ft on the pavement's layer; a lot of 100 x 100 ft on layer 0; a round pond
  // of radius 10 and a square one of 10 x 10 on the pavement's layer.
  const std::string roof = BlockDefinition("HOUSE", LotPolyline(0x500, "COVER-PAVEMENT", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}));
  const std::string lot = BlockDefinition("LOT", LotPolyline(0x510, "0", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  const std::string pond = BlockDefinition("POND", LotCircle(0x520, "COVER-PAVEMENT", 0, 0, 10));
  const std::string square = BlockDefinition("SQUARE", LotPolyline(0x530, "COVER-PAVEMENT", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // The roof turned a quarter about (5, 5) in OUTER: it spans x -5 to 5 and y 5 to 25 there.
  const std::string nested = roof + BlockDefinition("OUTER", Reference(0x540, "0", "HOUSE", {5, 5, 1, 1, 90}));
  const std::string lot2 = BlockDefinition("LOT2", LotPolyline(0x550, "SUBCATS", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}) +
                                                       LotText(0x551, "SUBCAT-NUMBERS", 47, 78.5, "2S"));
  const auto site = [](const std::string& entities, const std::string& blocks) {
    return FixtureAround(Ground() + entities, blocks);
  };
  const std::string lots = Lot1 + Lot2 + Label2;
  const double ellipse = pi * 20 * 10;  // the pond of radius 10 stretched to 20 along x
  const TDrawingCase cases[] = {
      {"roofs in a block placed three times from layer 0",
       site(lots + Reference(0x600, "0", "HOUSE", {10, 10}) + Reference(0x601, "0", "HOUSE", {30, 60}) +
                Reference(0x602, "0", "HOUSE", {130, 20}),
            roof),
       {{"1S Pavement A", 200}, {"1S Pavement B", 200}, {"1S Grass A", 4800}, {"1S Grass B", 4800},
        {"2S Pavement A", 200}, {"2S Grass A", 4800}, {"2S Grass B", 5000}},
       {Counted(2, 0)}},
      {"a lot on layer 0 in a block placed from the boundaries' layer",
       site(Lot1 + Label2 + Reference(0x600, "SUBCATS", "LOT", {100, 0}), lot), BothLots, {Counted(2, 0)}},
      {"the lot turned a quarter about (200, 0)",
       site(Lot1 + Label2 + Reference(0x600, "SUBCATS", "LOT", {200, 0, 1, 1, 90}), lot), BothLots, {Counted(2, 0)}},
      {"the lot mirrored about x = 200", site(Lot1 + Label2 + Reference(0x600, "SUBCATS", "LOT", {200, 0, -1}), lot),
       BothLots, {Counted(2, 0)}},
      {"a lot and its number in one block placed from layer 0",
       site(Lot1 + Reference(0x600, "0", "LOT2", {100, 0}), lot2), BothLots, {Counted(2, 0)}},
      {"a round pond stretched twice along x", site(lots + Reference(0x600, "0", "POND", {150, 25, 2, 1}), pond),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Pavement A", ellipse}, {"2S Grass A", 5000 - ellipse},
        {"2S Grass B", 5000}},
       {Counted(2, 0)}, "", 2 * pi * 20 * Chord},
      {"a roof turned in a block turned again", site(lots + Reference(0x600, "0", "OUTER", {40, 10}), nested),
       {{"1S Pavement A", 200}, {"1S Grass A", 4800}, {"1S Grass B", 5000}, {"2S Grass A", 5000}, {"2S Grass B", 5000}},
       {Counted(2, 0)}},
      {"an array of 3 by 2 square ponds",
       site(lots + Reference(0x600, "0", "SQUARE", {110, 60, 1, 1, 0, 3, 2, 20, 15}), square),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Pavement B", 600}, {"2S Grass A", 5000}, {"2S Grass B", 4400}},
       {Counted(2, 0)}},
      {"a label held as a constant attribute of its block",
       site(Lot1 + Lot2 + Reference(0x600, "SUBCAT-NUMBERS", "LOT-NUMBER", {147, 78.5}),
            BlockDefinition("LOT-NUMBER", ConstantAttribute(0x570, 0, 0, "2S"))),
       BothLots, {Counted(2, 0)}},
      {"a reference to a block not in the drawing", site(lots + Reference(0x600, "COVER-PAVEMENT", "NONE", {10, 10}), ""),
       BothLots,
       {"Warning: the block reference EntityID 600 of block NONE on layer COVER-PAVEMENT places nothing: its block NONE "
        "is not in the drawing",
        Counted(2, 0)}},
      {"a block that places itself, with a roof",
       site(lots + Reference(0x600, "COVER-PAVEMENT", "LOOP", {10, 10}),
            BlockDefinition("LOOP", LotPolyline(0x560, "COVER-PAVEMENT", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}) +
                                        Reference(0x561, "0", "LOOP", {50, 0}))),
       {{"1S Pavement A", 200}, {"1S Grass A", 4800}, {"1S Grass B", 5000}, {"2S Grass A", 5000}, {"2S Grass B", 5000}},
       {"Warning: the block reference EntityID 600/561 (block LOOP) of block LOOP on layer COVER-PAVEMENT places "
        "nothing: its block LOOP places itself",
        Counted(2, 0)}},
      // Numbers inside blocks are not checked as the file is read.
      {"a reference in a block whose scale is no number",
       site(lots + Reference(0x600, "COVER-PAVEMENT", "BAD", {10, 10}),
            roof + BlockDefinition("BAD", Entity("INSERT", 0x5A0, "0", "AcDbBlockReference",
                                                 {{2, "HOUSE"}, {10, "0"}, {20, "0"}, {30, "0"}, {41, "nan"}}))),
       BothLots,
       {"Warning: the block reference EntityID 600/5A0 (block BAD) of block HOUSE on layer COVER-PAVEMENT places "
        "nothing: its insertion point, scale, rotation or spacing is no finite number",
        Counted(2, 0)}},
      {"a block that is an external reference", site(lots + Reference(0x600, "COVER-PAVEMENT", "SURVEY", {0, 0}),
                                                     BlockDefinition("SURVEY", "", 4)),
       BothLots,
       {"Warning: the block reference EntityID 600 of block SURVEY on layer COVER-PAVEMENT places nothing: its block "
        "SURVEY is an external reference, whose drawing is not read: bind it in the drawing program",
        Counted(2, 0)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

}  // namespace

namespace {

// The import's ground does not depend on the drawing's unit, on how blocks place its entities or
// on the plane they are drawn in. Every fixture drawing (bulged and arc-bounded outlines among
// them), drawn in each length unit a header may name (scaled, with its $INSUNITS), and with its
// entities put into blocks based far from them and placed from layer 0 (as they stand, turned,
// mirrored, nested in a mirrored block, or a block a layer placed from it with its entities on
// layer 0: flat, each entity carried into a tilted plane at a height of its own, or raised by a
// height a layer and placed by a reference in a tilted plane at a height of its own, each as
// WrappedInBlocks says), and written otherwise as drawing programs write the same ground (as
// RewrittenDrawing says: splines weighted, polylines spline-fit or curve-fit, hatch edges written
// end to start and turned the other way, paths starting at another vertex), gives the fixture's
// ground in square feet by node, cover and soil, and leaves out no more of its entities. Chords fall inside a curve by at most its perimeter times the tolerance (0.005 ft);
// each fixture's curves lie within a site of 300 x 100 ft, whose perimeter of 800 ft bounds a
// convex curve's: two readings agree within twice 800 times 0.005 sq ft.
TEST_F(DrawingImportTest, EveryFixtureGivesTheSameGroundInEveryUnitAndThroughBlocks) {
  constexpr double Agree = 2 * 800 * Chord;
  Project.ImportItems.reset(imFeet).reset(imSaveChanges).set(imDiscardChanges);
  struct TGround {
    std::map<std::string, double> SquareFeet;
    std::size_t LeftOut = 0;
  };
  const auto import = [&](const std::string& drawing) {
    ResetCadBridge();
    TRecordingStatus status;
    TGround ground;
    const auto error = RaisedException([&] { ImportDrawing(drawing, status); });
    if (error || Tables.empty()) {
      ADD_FAILURE() << (error ? error->Message : "no table");
      return ground;
    }
    for (const auto& [key, area] : SumAreasByNodeCoverSoil(Tables[0])) ground.SquareFeet[key] = area * Calls.back().AreaFactor;
    CheckedCensus(status.Logged, drawing);
    for (const std::string& line : status.Logged) {
      std::size_t imported = 0, leftOut = 0;
      if (line.rfind("Layer ", 0) == 0 && line.find("): ") != std::string::npos &&
          std::sscanf(line.c_str() + line.rfind("): ") + 3, "%zu imported, %zu left out", &imported, &leftOut) == 2)
        ground.LeftOut += leftOut;
    }
    return ground;
  };
  const auto expectSame = [&](const TGround& got, const TGround& expected) {
    EXPECT_EQ(got.LeftOut, expected.LeftOut);
    EXPECT_EQ(got.SquareFeet.size(), expected.SquareFeet.size());
    for (const auto& [key, area] : expected.SquareFeet)
      if (got.SquareFeet.count(key) == 0)
        ADD_FAILURE() << "no " << key;
      else
        EXPECT_NEAR(got.SquareFeet.at(key), area, Agree) << key;
  };
  const struct {
    const char* Name;
    TBlockPlacing Placing;
  } placings[] = {{"one block", TBlockPlacing::Plain},       {"turned", TBlockPlacing::Rotated},
                  {"mirrored", TBlockPlacing::Mirrored},     {"nested", TBlockPlacing::Nested},
                  {"from its layer", TBlockPlacing::FromItsLayer},
                  {"entities in a tilted plane", TBlockPlacing::TiltedEntities},
                  {"references in a tilted plane", TBlockPlacing::TiltedReferences}};
  const std::filesystem::path folder = std::string(PLUVEXIS_FIXTURES) + "/drawing";
  std::vector<std::string> fixtures;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".dxf") fixtures.push_back(entry.path().string());
  std::sort(fixtures.begin(), fixtures.end());
  ASSERT_GE(fixtures.size(), 5u);
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const std::string feet = ScaledDrawing(ReadTestFile(fixture), 1, 2);
    const TGround expected = import(feet);
    ASSERT_FALSE(expected.SquareFeet.empty());
    for (const TLengthUnit& unit : LengthUnits) {
      SCOPED_TRACE(unit.Name);
      expectSame(import(ScaledDrawing(feet, 0.3048 / unit.Metres, unit.Code)), expected);
    }
    for (const auto& placing : placings) {
      SCOPED_TRACE(placing.Name);
      expectSame(import(WrappedInBlocks(feet, placing.Placing)), expected);
    }
    for (const auto& [name, rewrite] : {std::pair{"weighted", TRewrite::Weights}, std::pair{"spline-fit", TRewrite::SplineFit},
                                        std::pair{"curve-fit", TRewrite::CurveFit},
                                        std::pair{"edges reversed", TRewrite::ReversedEdges},
                                        std::pair{"starting at the next vertex", TRewrite::NextStart}}) {
      SCOPED_TRACE(name);
      expectSame(import(RewrittenDrawing(feet, rewrite)), expected);
    }
  }
}

}  // namespace

namespace {

// A closed spline given by its fit points alone, as simple writers write one: the points given,
// on a circle of that radius about (x, y).
std::string FitSpline(int handle, const std::string& layer, double x, double y, double radius, int points) {
  TGroups groups{{210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {70, "11"}, {71, "3"}, {72, "0"}, {73, "0"},
                 {74, std::to_string(points)}};
  for (int k = 0; k < points; ++k) {
    const double angle = 2 * std::numbers::pi * k / points;
    groups.insert(groups.end(), {{11, DxfNumber(x + radius * std::cos(angle))}, {21, DxfNumber(y + radius * std::sin(angle))},
                                 {31, "0.0"}});
  }
  return Entity("SPLINE", handle, layer, "AcDbSpline", groups);
}

// A solid, trace or 3D face with its four corners as written (a solid's and a trace's third and
// fourth crosswise).
std::string Face(const std::string& type, int handle, const std::string& layer, const std::vector<std::array<double, 2>>& corners) {
  TGroups groups;
  for (std::size_t k = 0; k < corners.size(); ++k)
    groups.insert(groups.end(), {{static_cast<int>(10 + k), DxfNumber(corners[k][0])}, {static_cast<int>(20 + k), DxfNumber(corners[k][1])},
                                 {static_cast<int>(30 + k), "0.0"}});
  return Entity(type, handle, layer, type == "3DFACE" ? "AcDbFace" : "AcDbTrace", groups);
}

// A hatch of one path: lines between the corners given in turn, but the side from the last corner
// back to the first, an arc of the ellipse about the centre with the major axis and ratio from the
// start angle to the end (degrees from the major axis, as drawing programs write them;
// counter-clockwise, or else clockwise, its angles then written mirrored).
std::string EllipticHatch(int handle, const std::string& layer, const std::vector<std::array<double, 2>>& corners,
                          std::array<double, 2> centre, std::array<double, 2> major, double ratio, double start, double end,
                          bool counterClockwise) {
  TGroups groups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {2, "SOLID"},
                 {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, std::to_string(corners.size())}};
  for (std::size_t k = 0; k + 1 < corners.size(); ++k)
    groups.insert(groups.end(), {{72, "1"}, {10, DxfNumber(corners[k][0])}, {20, DxfNumber(corners[k][1])},
                                 {11, DxfNumber(corners[k + 1][0])}, {21, DxfNumber(corners[k + 1][1])}});
  groups.insert(groups.end(), {{72, "3"}, {10, DxfNumber(centre[0])}, {20, DxfNumber(centre[1])}, {11, DxfNumber(major[0])},
                               {21, DxfNumber(major[1])}, {40, DxfNumber(ratio)},
                               {50, DxfNumber(counterClockwise ? start : 360 - start)},
                               {51, DxfNumber(counterClockwise ? end : 360 - end)}, {73, counterClockwise ? "1" : "0"},
                               {97, "0"}, {75, "0"}, {76, "1"}, {98, "1"}, {10, "150.0"}, {20, "30.0"}});
  return Entity("HATCH", handle, layer, "AcDbHatch", groups);
}

// What the import leaves out is named with its true reason and the ground it encloses, and what
// it can read it imports: a closed spline of fit points alone (a cubic through them: through 24
// points of a circle of radius 50 it strays from the circle by under 5/384 h^4 / r^3, h its
// spans of 13 ft, 0.004 ft); solids, traces and 3D faces (a solid's corners crosswise, as
// written); a hatch edge of an elliptic arc written with angles, its axis along x or turned; two
// labelled boundaries that overlap, each overlap named with its ground; a region, and a circle
// within the tolerance. Lines and a point left out beside the boundaries are counted alike in the
// layer's census and the closing count.
std::string EdgeHatch(int handle, const std::string& layer, const std::vector<std::array<double, 2>>& corners,
                      const std::set<std::size_t>& reversed);

TEST_F(DrawingImportTest, WhatIsLeftOutIsNamedWithItsTrueReasonAndGround) {
  const double pi = std::numbers::pi, circle = pi * 2500 / 2;
  // The elliptic arc from 30 to 150 degrees of the ellipse of axes 60 and 30 about (150, 50): its
  // points at parameters t with tan t = tan(angle) / 0.5; the lot under it from x1 to x2, and
  // above the line y1 an elliptic segment of a b (dt - sin dt) / 2.
  const double t1 = std::atan2(std::sin(pi / 6), 0.5 * std::cos(pi / 6)), dt = pi - 2 * t1;
  const double x1 = 150 - 60 * std::cos(t1), x2 = 150 + 60 * std::cos(t1), y1 = 50 + 30 * std::sin(t1);
  const double below = (x2 - x1) * 50, above = (x2 - x1) * (y1 - 50) + 60 * 30 * (dt - std::sin(dt)) / 2;
  const std::vector<std::array<double, 2>> arcLot{{x1, y1}, {x1, 0}, {x2, 0}, {x2, y1}};
  const std::map<std::string, double> arcAreas{{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", below},
                                               {"2S Grass B", above}, {" Grass A", 5000 - below}, {" Grass B", 5000 - above}};
  const std::string label2 = LotText(0x203, "SUBCAT-NUMBERS", 150, 30, "2S");
  // The same arc stood upright about (150, 30): its major axis of 60 along y, its minor of 30
  // along x; its ends at parameters -t1 and t1.
  const double u1 = 150 - 30 * std::sin(t1), u2 = 150 + 30 * std::sin(t1), v1 = 30 + 60 * std::cos(t1);
  const double uprightBelow = (u2 - u1) * 50, uprightAbove = (u2 - u1) * (v1 - 50) + 60 * 30 * (2 * t1 - std::sin(2 * t1)) / 2;
  const std::vector<std::array<double, 2>> uprightLot{{u1, v1}, {u1, 0}, {u2, 0}, {u2, v1}};
  const std::map<std::string, double> uprightAreas{{"1S Grass A", 5000},         {"1S Grass B", 5000},
                                                   {"2S Grass A", uprightBelow}, {"2S Grass B", uprightAbove},
                                                   {" Grass A", 5000 - uprightBelow}, {" Grass B", 5000 - uprightAbove}};
  const std::string branches =
      "a piece of linework that branches (lines shared by areas side by side): join each area's lines into a closed polyline";
  const auto line = [](int handle, double x1, double y1, double x2, double y2) {
    return Entity("LINE", handle, "SUBCATS", "AcDbLine",
                  {{10, DxfNumber(x1)}, {20, DxfNumber(y1)}, {30, "0.0"}, {11, DxfNumber(x2)}, {21, DxfNumber(y2)}, {31, "0.0"}});
  };
  const std::vector<std::array<double, 2>> sliver{{40, 40}, {70, 40}, {70, 40.002}, {40, 40.002}};
  const std::string thin =
      "a sliver 0.000999967 drawing units wide, twice its area over its perimeter: narrower than the 0.005 within which "
      "the import takes two points as one";
  const std::string within = "a piece lying within the 0.005 drawing units in which points are taken as one: it adds "
                             "nothing to a ring";
  std::string sliverLines;
  for (std::size_t k = 0; k < sliver.size(); ++k) {
    const auto a = sliver[k], b = sliver[(k + 1) % sliver.size()];
    sliverLines += Entity("LINE", 0x1F0 + static_cast<int>(k), "COVER-PAVEMENT", "AcDbLine",
                          {{10, DxfNumber(a[0])}, {20, DxfNumber(a[1])}, {30, "0.0"}, {11, DxfNumber(b[0])},
                           {21, DxfNumber(b[1])}, {31, "0.0"}});
  }
  const TDrawingCase cases[] = {
      {"a closed spline of fit points alone as a boundary", DrawingWith(Lot1 + FitSpline(0x201, "SUBCATS", 150, 50, 50, 24) + label2),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", circle}, {"2S Grass B", circle},
        {" Grass A", 5000 - circle}, {" Grass B", 5000 - circle}},
       {Counted(2, 0)}, "", pi * 50 * (Chord + 0.004)},
      {"a solid, a trace and a 3D face on the pavement's layer",
       DrawingWith(Face("SOLID", 0x1F0, "COVER-PAVEMENT", {{40, 40}, {60, 40}, {40, 60}, {60, 60}}) +
                   Face("3DFACE", 0x1F1, "COVER-PAVEMENT", {{110, 10}, {150, 10}, {110, 40}, {110, 40}}) +
                   Face("TRACE", 0x1F2, "COVER-PAVEMENT", {{130, 60}, {170, 60}, {130, 80}, {170, 80}}) + Lot1 + Lot2 + Label2),
       {{"1S Pavement A", 200}, {"1S Pavement B", 200}, {"1S Grass A", 4800}, {"1S Grass B", 4800}, {"2S Pavement A", 600},
        {"2S Grass A", 4400}, {"2S Pavement B", 800}, {"2S Grass B", 4200}},
       {Counted(2, 0)}},
      // Its corners written in turn, not crosswise, make a bow tie of two triangles of 100.
      {"a solid whose corners cross",
       DrawingWith(Face("SOLID", 0x1F0, "COVER-PAVEMENT", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}) + Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (crossing itself): its area of 200.00 "
        "square drawing units is left out",
        Counted(2, 0)}},
      {"a hatch edge of an elliptic arc drawn counter-clockwise",
       DrawingWith(Lot1 + EllipticHatch(0x201, "SUBCATS", arcLot, {150, 50}, {60, 0}, 0.5, 30, 150, true) + label2), arcAreas,
       {Counted(2, 0)}, "", pi * 60 * Chord},
      {"a hatch edge of an elliptic arc drawn clockwise",
       DrawingWith(Lot1 + EllipticHatch(0x201, "SUBCATS", {{x2, y1}, {x2, 0}, {x1, 0}, {x1, y1}}, {150, 50}, {60, 0}, 0.5, 150, 30,
                                        false) +
                   label2),
       arcAreas, {Counted(2, 0)}, "", pi * 60 * Chord},
      // As drawing programs save one: the arc's major axis turned along y, and its end written
      // past a whole turn (330 to 390 degrees from the axis). The lot from x1 to x2 under the
      // chord at y1, an elliptic segment of a b (dt - sin dt) / 2 above it.
      {"a hatch edge of an elliptic arc turned upright, its end written past a whole turn",
       DrawingWith(Lot1 + EllipticHatch(0x201, "SUBCATS", uprightLot, {150, 30}, {0, 60}, 0.5, 330, 390, true) + label2),
       uprightAreas, {Counted(2, 0)}, "", pi * 60 * Chord},
      // Lines that branch and a point share the boundaries' layer: the layer's census and the
      // closing count say the same.
      {"lines that branch and a point beside the boundaries",
       DrawingWith(Lot1 + Lot2 + Label2 + line(0x204, 50, 20, 50, 50) + line(0x205, 20, 60, 50, 50) +
                   line(0x206, 80, 60, 50, 50) + Entity("POINT", 0x207, "SUBCATS", "AcDbPoint", {{10, "150"}, {20, "20"}, {30, "0.0"}})),
       BothLots,
       {"Warning: 3 entities on layer SUBCATS are no valid area and are left out: LINE EntityID 204 (" + branches +
            "), LINE EntityID 205 (" + branches + "), LINE EntityID 206 (" + branches + "); each is named in Site~Import.log",
        "Warning: the POINT EntityID 207 on layer SUBCATS encloses no area: it is left out", Counted(2, 4)}},
      // 2S drawn from x = 80 overlaps 1S by 20 x 100 ft, which 1S, drawn first, takes.
      {"two labelled boundaries that overlap",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{80, 0}, {200, 0}, {200, 100}, {80, 100}}) + Label2), BothLots,
       {"Warning: the areas EntityID 200 (1S) and EntityID 201 (2S) on layer SUBCATS overlap by 2000.00 square drawing "
        "units: the overlap is counted in 1S alone, the earlier in the drawing",
        Counted(2, 0)}},
      {"a region on the pavement's layer",
       DrawingWith(Entity("REGION", 0x1F0, "COVER-PAVEMENT", "AcDbModelerGeometry", {{70, "1"}, {1, "modeler data"}}) + Lot1 +
                   Lot2 + Label2),
       BothLots,
       {"Warning: the REGION EntityID 1F0 on layer COVER-PAVEMENT is not read (its shape is kept in solid-modeler data, "
        "which the import does not read: explode it into polylines): it is left out",
        Counted(2, 0)}},
      // Parcels a civil package saves unexploded: a multi-polygon, and a proxy of its own object.
      {"a multi-polygon and a proxy entity on the pavement's layer",
       DrawingWith(Entity("MPOLYGON", 0x1F0, "COVER-PAVEMENT", "AcDbMPolygon",
                          {{70, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"},
                           {93, "4"}, {10, "10"}, {20, "10"}, {10, "30"}, {20, "10"}, {10, "30"}, {20, "30"}, {10, "10"}, {20, "30"}}) +
                   Entity("ACAD_PROXY_ENTITY", 0x1F1, "COVER-PAVEMENT", "AcDbProxyEntity", {{90, "498"}, {91, "23"}, {92, "0"}}) +
                   Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: 2 entities on layer COVER-PAVEMENT are not read and are left out: MPOLYGON EntityID 1F0 (a "
        "multi-polygon, whose outline the import does not read: explode it (convert it to polylines)), ACAD_PROXY_ENTITY "
        "EntityID 1F1 (a proxy entity, an object of an application the drawing was made with, whose data the import does "
        "not read: explode it (convert it to polylines) in that application); each is named in Site~Import.log",
        Counted(2, 0)}},
      // A circle of radius 0.0015 ft, all of it within the 0.005 ft in which points are one (its
      // chords' box 0.003 ft square), and one of radius 0.004 ft: an area under 1e-4 sq ft.
      {"a circle within the tolerance", DrawingWith(LotCircle(0x1F0, "COVER-PAVEMENT", 50, 20, 0.0015) + Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (an outline 0.00424264 drawing units "
        "across, within the 0.005 drawing units in which points are taken as one): its area of 7.06858e-06 square drawing "
        "units is left out",
        Counted(2, 0)}},
      {"a circle under the sliver bound", DrawingWith(LotCircle(0x1F0, "COVER-PAVEMENT", 50, 20, 0.004) + Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (an area of 4.52548e-05 square drawing "
        "units, less than the 0.0001 below which overlays drop a piece as a sliver): its area of 4.52548e-05 square "
        "drawing units is left out",
        Counted(2, 0)}},
      // A roof closed onto its own edge, 30 ft by 0.002 ft, drawn as a polyline, as lines and as a
      // hatch. Its third corner lies within the tolerance of the second, so the outline read is the
      // triangle of the other three: 0.03 sq ft, far above the sliver bound, 2 x 0.03 / 60.002 ft
      // wide. As lines, the two short ones add nothing, and the long ones enclose nothing.
      {"a roof drawn as a sliver", DrawingWith(LotPolyline(0x1F0, "COVER-PAVEMENT", sliver) + Lot1 + Lot2 + Label2), BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (" + thin + "): its area of 0.03 square "
        "drawing units is left out",
        Counted(2, 0)}},
      {"a roof drawn as a sliver of lines", DrawingWith(sliverLines + Lot1 + Lot2 + Label2), BothLots,
       {"Warning: 3 entities on layer COVER-PAVEMENT are no valid area and are left out: LINE EntityID 1F1 (" + within +
            "), LINE EntityID 1F3 (" + within + "), LINE EntityID 1F0 (with 1F2) (a chain of lines and arcs enclosing an "
            "area of 0.00 square drawing units, less than the 0.0001 below which overlays drop a piece as a sliver); each "
            "is named in Site~Import.log",
        Counted(2, 0)}},
      {"a roof hatched as a sliver", DrawingWith(EdgeHatch(0x1F0, "COVER-PAVEMENT", sliver, {}) + Lot1 + Lot2 + Label2),
       BothLots,
       {"Warning: the area EntityID 1F0 on layer COVER-PAVEMENT is no valid area (" + thin + "): its area of 0.03 square "
        "drawing units is left out",
        Counted(2, 0)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// A hatch of one path of line edges between the corners in turn, the edges numbered in reversed
// written from their end to their start.
std::string EdgeHatch(int handle, const std::string& layer, const std::vector<std::array<double, 2>>& corners,
                      const std::set<std::size_t>& reversed) {
  TGroups groups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"}, {2, "SOLID"},
                 {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, std::to_string(corners.size())}};
  for (std::size_t k = 0; k < corners.size(); ++k) {
    auto a = corners[k], b = corners[(k + 1) % corners.size()];
    if (reversed.count(k) != 0) std::swap(a, b);
    groups.insert(groups.end(), {{72, "1"}, {10, DxfNumber(a[0])}, {20, DxfNumber(a[1])}, {11, DxfNumber(b[0])},
                                 {21, DxfNumber(b[1])}});
  }
  groups.insert(groups.end(), {{97, "0"}, {75, "0"}, {76, "1"}, {98, "1"}, {10, "150.0"}, {20, "50.0"}});
  return Entity("HATCH", handle, layer, "AcDbHatch", groups);
}

// Hatch islands that touch the path about them, edges written end to start, and lots of lines
// holding a piece no longer than the tolerance, each with its ground by formula. In 2S (100 to
// 200 by 0 to 100, soil A below y = 50), on every side, each island starting at each of its
// corners: a building of 20 x 20 against the side at its middle (on the east and west sides 200
// on each soil, on the north 400 on B, on the south 400 on A); a triangle touching the side's
// middle at a corner, its base of 20 parallel to the side 20 inside (half the building's ground).
// A stray piece is named and counted with the lines left out.
TEST_F(DrawingImportTest, IslandsTouchingTheirPathAndStrayPiecesKeepTheirGround) {
  const auto holed = [](double a, double b) {
    std::map<std::string, double> areas{{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 5000 - a},
                                        {"2S Grass B", 5000 - b}};
    if (a > 0) areas[" Grass A"] = a;
    if (b > 0) areas[" Grass B"] = b;
    return areas;
  };
  const auto hatch = [&](const std::vector<std::array<double, 2>>& island) {
    return DrawingWith(Lot1 + HatchEntity(0x201, "SUBCATS", {Lot2Corners, island}) + Label2);
  };
  // Each side: its middle, the way into the lot, and the ground a building there takes from soils
  // A and B.
  struct TSide {
    const char* Name;
    double X, Y, InX, InY, A, B;
  };
  const TSide sides[] = {{"east", 200, 50, -1, 0, 200, 200},
                         {"west", 100, 50, 1, 0, 200, 200},
                         {"north", 150, 100, 0, -1, 0, 400},
                         {"south", 150, 0, 0, 1, 400, 0}};
  std::vector<TDrawingCase> cases;
  for (const TSide& side : sides) {
    // Across the side, 10 each way; into the lot, 20.
    const double ax = side.InY, ay = side.InX;
    const std::vector<std::array<double, 2>> building{{side.X - 10 * ax, side.Y - 10 * ay},
                                                      {side.X + 10 * ax, side.Y + 10 * ay},
                                                      {side.X + 10 * ax + 20 * side.InX, side.Y + 10 * ay + 20 * side.InY},
                                                      {side.X - 10 * ax + 20 * side.InX, side.Y - 10 * ay + 20 * side.InY}};
    const std::vector<std::array<double, 2>> triangle{{side.X, side.Y}, building[2], building[3]};
    for (const auto& [shape, corners, share] : {std::tuple{"a building", building, 1.0}, std::tuple{"a triangle", triangle, 0.5}})
      for (std::size_t first = 0; first < corners.size(); ++first) {
        std::vector<std::array<double, 2>> island;
        for (std::size_t k = 0; k < corners.size(); ++k) island.push_back(corners[(first + k) % corners.size()]);
        cases.push_back({std::string(shape) + " against the " + side.Name + " side, starting at its corner " + std::to_string(first),
                         hatch(island), holed(side.A * share, side.B * share), {Counted(2, 0)}});
      }
  }
  const auto stray = [](const char* id) {
    return "Warning: the area EntityID " + std::string(id) +
           " on layer SUBCATS is no valid area (a piece lying within the 0.005 drawing units in which points are taken "
           "as one: it adds nothing to a ring): its area of 0.00 square drawing units is left out";
  };
  const std::string lines = LineEntity(0x201, "SUBCATS", 100, 0, 200, 0) + LineEntity(0x204, "SUBCATS", 200, 0, 200, 100) +
                            LineEntity(0x205, "SUBCATS", 200, 100, 100, 100);
  cases.insert(cases.end(), {
      {"a hatch whose first edge is written end to start",
       DrawingWith(Lot1 + EdgeHatch(0x201, "SUBCATS", Lot2Corners, {0}) + Label2), BothLots, {Counted(2, 0)}},
      {"a hatch whose first two edges are written end to start",
       DrawingWith(Lot1 + EdgeHatch(0x201, "SUBCATS", Lot2Corners, {0, 1}) + Label2), BothLots, {Counted(2, 0)}},
      {"a lot of lines with a line of no length at a corner",
       DrawingWith(Lot1 + lines + LineEntity(0x206, "SUBCATS", 100, 100, 100, 0) + LineEntity(0x207, "SUBCATS", 200, 0, 200, 0) +
                   Label2),
       BothLots, {stray("207"), Counted(2, 1)}},
      {"a lot of lines closed by a line of 0.003",
       DrawingWith(Lot1 + lines + LineEntity(0x206, "SUBCATS", 100, 100, 100, 0.003) +
                   LineEntity(0x207, "SUBCATS", 100, 0.003, 100, 0) + Label2),
       BothLots, {stray("207"), Counted(2, 1)}},
      // The lines end at the fillet's ends, 0.00283 apart, which meet: the ring runs from (100, 0)
      // to (200, 0.002), a wedge of 100 x 0.002 / 2 = 0.1 short of the lot.
      {"a lot of lines with a fillet of radius 0.002",
       DrawingWith(Lot1 + LineEntity(0x201, "SUBCATS", 100, 0, 199.998, 0) + ArcEntity(0x207, "SUBCATS", 199.998, 0.002, 0.002, 270, 0) +
                   LineEntity(0x204, "SUBCATS", 200, 0.002, 200, 100) + LineEntity(0x205, "SUBCATS", 200, 100, 100, 100) +
                   LineEntity(0x206, "SUBCATS", 100, 100, 100, 0) + Label2),
       BothLots, {stray("207"), Counted(2, 1)}, "", 0.1 + 1e-6},
  });
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// Labels are read in the drawing's code page: before R2007 its $DWGCODEPAGE (a Baltic drawing's
// byte 0xA8 is Ø, which Windows-1252 writes as 0xD8; a central European one's 0xA3 and 0x8C are
// Ł and Ś), from R2007 on UTF-8. A label with a letter Windows-1252, the text the project keeps,
// has no form for is named with its code point and counted as left out, as is one in a code page
// the import does not read, never taken as another node's number.
TEST_F(DrawingImportTest, LabelsAreReadInTheDrawingsCodePage) {
  const auto drawing = [](const std::string& version, const std::string& codePage, const std::string& label) {
    std::string text = DrawingWith(Lot1 + Lot2 + LotText(0x203, "SUBCAT-NUMBERS", 147, 78.5, label));
    const std::string written = "$ACADVER\r\n  1\r\nAC1015\r\n";
    text.replace(text.find(written), written.size(),
                 "$ACADVER\r\n  1\r\n" + version + "\r\n" +
                     (codePage.empty() ? "" : "  9\r\n$DWGCODEPAGE\r\n  3\r\n" + codePage + "\r\n"));
    return text;
  };
  const auto leftOut = [](const std::string& why) {
    return std::vector<std::string>{
        "Warning: the area EntityID 201 on layer SUBCATS has no label on layer SUBCAT-NUMBERS: its area of 10000.00 "
        "square drawing units is left out",
        "Warning: the text EntityID 203 on layer SUBCAT-NUMBERS holds " + why + ": it labels no area", Counted(1, 1)};
  };
  const std::string lacks = ", which Windows-1252, the text the project keeps, has no form for";
  const std::map<std::string, double> oslash{
      {"1S Grass A", 5000}, {"1S Grass B", 5000}, {"\xD8" "2 Grass A", 5000}, {"\xD8" "2 Grass B", 5000}};
  const TDrawingCase cases[] = {
      {"a Baltic drawing labelled \xD8" "2", drawing("AC1015", "ANSI_1257", "\xA8" "2"), oslash, {Counted(2, 0)}},
      {"a Windows-1252 drawing labelled \xD8" "2", drawing("AC1015", "ANSI_1252", "\xD8" "2"), oslash, {Counted(2, 0)}},
      // The table of an R2007 drawing is UTF-8, as its texts are, which the table's reading takes.
      {"an R2007 drawing labelled \xD8" "2", drawing("AC1021", "ANSI_1257", "\xC3\x98" "2"),
       {{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"\xC3\x98" "2 Grass A", 5000}, {"\xC3\x98" "2 Grass B", 5000}},
       {Counted(2, 0)}},
      {"a central European drawing labelled L1 with a stroke", drawing("AC1015", "ANSI_1250", "\xA3" "1"), Lot2LeftOut,
       leftOut("<U+0141>" + lacks)},
      {"a central European drawing labelled S1 with an acute", drawing("AC1015", "ansi_1250", "\x8C" "1"), Lot2LeftOut,
       leftOut("<U+015A>" + lacks)},
      {"an R2007 drawing labelled L1 with a stroke", drawing("AC1021", "ANSI_1252", "\xC5\x81" "1"), Lot2LeftOut,
       leftOut("<U+0141>" + lacks)},
      // Drawing programs write a character the code page lacks as an escape in a TEXT too.
      {"a TEXT labelled \xD8" "2 by its escape", drawing("AC1015", "ANSI_1252", "\\U+00D82"), oslash, {Counted(2, 0)}},
      {"a TEXT labelled L1 with a stroke by its escape", drawing("AC1015", "ANSI_1252", "\\U+01411"), Lot2LeftOut,
       leftOut("<U+0141>" + lacks)},
      {"a Japanese drawing", drawing("AC1015", "ANSI_932", "\x82\xA0" "1"), Lot2LeftOut,
       leftOut("characters of code page ANSI_932 ($DWGCODEPAGE), which the import does not read")},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

// A subcatchment drawn as several areas is compared with its boundaries' ground once, as a whole:
// a ring touching itself and two lots under one number give no area mismatch; a boundary whose
// ground no cover holds all of still does, once. Two lots that overlap, the overlap named and
// counted in the earlier, each have the ground they kept: no mismatch. The subcatchment knows each
// of its areas.
TEST_F(DrawingImportTest, ASubcatchmentOfSeveralAreasIsVerifiedOnceAsAWhole) {
  SetDrawingSubAreaImporter(nullptr);
  Project.SetInputUnits("English");
  Project.SetReportUnits("English");
  struct TCase {
    const char* Name;
    std::string Drawing;
    std::map<std::string, int> Mismatches;  // area-mismatch messages by node
    std::vector<std::string> Boundaries;     // the entities of 1S's boundary
  };
  const TCase cases[] = {
      {"a ring of two squares touching at a corner",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {150, 0}, {150, 50}, {200, 50}, {200, 100}, {150, 100}, {150, 50}, {100, 50}}) +
                   LotText(0x203, "SUBCAT-NUMBERS", 120, 20, "2S")),
       {{"1S", 0}, {"2S", 0}}, {"200"}},
      {"two lots under one number", DrawingWith(Lot1 + Lot2 + LotText(0x203, "SUBCAT-NUMBERS", 147, 78.5, "1S")), {{"1S", 0}},
       {"200", "201"}},
      // 2S runs on to x = 250, past the grass, which leaves 5,000 sq ft of it without a cover.
      {"a lot partly outside every cover",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{100, 0}, {250, 0}, {250, 100}, {100, 100}}) + Label2),
       {{"1S", 0}, {"2S", 1}}, {"200"}},
      // 2S reaches 30 ft into 1S, drawn before it: 3,000 sq ft of 2S's boundary are 1S's.
      {"a later lot overlapping an earlier one",
       DrawingWith(Lot1 + LotPolyline(0x201, "SUBCATS", {{70, 0}, {200, 0}, {200, 100}, {70, 100}}) + Label2),
       {{"1S", 0}, {"2S", 0}}, {"200"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetCadBridge();
    for (TNode* node : Project.Nodes) node->AddMessage("");  // each case's messages alone
    TRecordingStatus status;
    ImportDrawing(c.Drawing, status);
    for (const auto& [number, count] : c.Mismatches) {
      const TNode* node = Project.FindNode(number);
      ASSERT_TRUE(node) << number;
      int mismatches = 0;
      for (int k = 0; k < node->MessageCount(); ++k) mismatches += node->GetMessage(k).find("Area mismatch") != std::string::npos;
      EXPECT_EQ(mismatches, count) << number;
    }
    // Each entity of the boundary is highlighted with the subcatchment.
    const TDynamicStringArray ids = Project.FindNode("1S")->AllAreaIDs();
    for (const std::string& id : c.Boundaries) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
}

}  // namespace

namespace {

// A plane tilted 36.87 degrees about the x axis: the extrusion (0, 0.6, 0.8). By the arbitrary-axis
// rule its x axis is world Z crossed with the extrusion, (-1, 0, 0), and its y axis the extrusion
// crossed with that, (0, -0.8, 0.6): its point (x, y) at the height h along the extrusion stands
// above the ground point (-x, 0.6 h - 0.8 y). A length along its y axis is 0.8 of it seen from
// above; a circle of radius r, an ellipse of axes r and 0.8 r.
const TGroups Tilted{{210, "0.0"}, {220, "0.6"}, {230, "0.8"}};

// The point of the tilted plane at the height h that stands above the ground point (x, y).
std::array<double, 2> InTilt(double x, double y, double h) { return {-x, (0.6 * h - y) / 0.8}; }

// The groups of the points given (ground points, carried into the tilted plane at the height h):
// each as codes 10 and 20, and 30 with the height when given.
TGroups TiltedPoints(const std::vector<std::array<double, 2>>& points, double h, bool height, int code = 10) {
  TGroups groups;
  for (const auto& [x, y] : points) {
    const auto [ownX, ownY] = InTilt(x, y, h);
    groups.insert(groups.end(), {{code, DxfNumber(ownX)}, {code + 10, DxfNumber(ownY)}});
    if (height) groups.emplace_back(code + 20, DxfNumber(h));
  }
  return groups;
}

TGroups operator+(TGroups a, const TGroups& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Entities drawn in a tilted plane at a height stand where the plane carries them, seen from
// above: each kind that writes its points in its own plane, at its own height (an LWPOLYLINE's
// elevation, a 2D polyline's, a circle's, arc's and text's point, a hatch's elevation point, a
// solid's corners, a block reference's insertion point, and what a block holds above its base),
// gives the ground worked out by formula. Without its height each would stand 0.6 h off (180 ft
// south at a height of 300), outside every lot.
TEST_F(DrawingImportTest, EntitiesInATiltedPlaneStandWhereThePlaneCarriesThem) {
  const double pi = std::numbers::pi, h = 300;
  // A square of 20 x 20 about (150, 50) in 2S, across the soil line; a round pond of radius 10 at
  // (150, 25), seen from above an ellipse of axes 10 and 8; a block's square of 10 x 10 scaled
  // twice, 20 x 16 from (140, 30); a ring of two lines 60 long at y = 10 and 40 between the
  // halves of an ellipse of axes 18.75 and 15 about (120, 25) and (180, 25).
  const std::vector<std::array<double, 2>> square{{140, 40}, {160, 40}, {160, 60}, {140, 60}};
  const double pond = pi * 10 * 8, block = 20 * 16, ring = 60 * 30 + pi * 18.75 * 15;
  const auto in2S = [](double pavementA, double pavementB) {
    std::map<std::string, double> areas{{"1S Grass A", 5000}, {"1S Grass B", 5000}, {"2S Grass A", 5000 - pavementA},
                                        {"2S Grass B", 5000 - pavementB}};
    if (pavementA > 0) areas["2S Pavement A"] = pavementA;
    if (pavementB > 0) areas["2S Pavement B"] = pavementB;
    return areas;
  };
  const std::string lots = Lot1 + Lot2 + Label2;
  const auto seqend = [](int handle) {
    std::ostringstream text;
    text << "  0\r\nSEQEND\r\n  5\r\n" << std::hex << std::uppercase << handle << "\r\n100\r\nAcDbEntity\r\n  8\r\nCOVER-PAVEMENT\r\n";
    return text.str();
  };
  std::string polyline = Entity("POLYLINE", 0x1F0, "COVER-PAVEMENT", "AcDb2dPolyline",
                                TGroups{{66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, DxfNumber(h)}, {70, "1"}} + Tilted);
  for (std::size_t k = 0; k < square.size(); ++k)
    polyline += Entity("VERTEX", 0x1F1 + static_cast<int>(k), "COVER-PAVEMENT", "AcDbVertex",
                       TGroups{{100, "AcDb2dVertex"}} + TiltedPoints({square[k]}, h, false) + TGroups{{30, "0.0"}});
  polyline += seqend(0x1F5);
  const TGroups hatchPath = TiltedPoints(square, h, false);
  const auto arc = [&](int handle, double x, double start, double end) {
    return Entity("ARC", handle, "COVER-PAVEMENT", "AcDbCircle",
                  TiltedPoints({{x, 25}}, h, true) + TGroups{{40, "18.75"}} + Tilted +
                      TGroups{{100, "AcDbArc"}, {50, DxfNumber(start)}, {51, DxfNumber(end)}});
  };
  const auto [squareX, squareY] = InTilt(160, 46, h);
  const auto [pondX, pondY] = InTilt(150, 25, h);
  const TDrawingCase cases[] = {
      {"pavement as an LWPOLYLINE of elevation 300",
       DrawingWith(Entity("LWPOLYLINE", 0x1F0, "COVER-PAVEMENT", "AcDbPolyline",
                          TGroups{{90, "4"}, {70, "1"}, {38, DxfNumber(h)}} + TiltedPoints(square, h, false) + Tilted) +
                   lots),
       in2S(200, 200), {Counted(2, 0)}},
      {"pavement as a 2D polyline of elevation 300, its vertices at 0", DrawingWith(polyline + lots), in2S(200, 200),
       {Counted(2, 0)}},
      {"pavement as a hatch whose elevation point is at 300",
       DrawingWith(Entity("HATCH", 0x1F0, "COVER-PAVEMENT", "AcDbHatch",
                          TGroups{{10, "0.0"}, {20, "0.0"}, {30, DxfNumber(h)}} + Tilted +
                              TGroups{{2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}, {92, "3"}, {72, "0"}, {73, "1"}, {93, "4"}} +
                              hatchPath + TGroups{{97, "0"}, {75, "0"}, {76, "1"}, {98, "1"}} + TiltedPoints({{150, 50}}, h, false)) +
                   lots),
       in2S(200, 200), {Counted(2, 0)}},
      {"pavement as a solid at 300, its corners crosswise",
       DrawingWith(Entity("SOLID", 0x1F0, "COVER-PAVEMENT", "AcDbTrace",
                          TiltedPoints({square[0]}, h, true, 10) + TiltedPoints({square[1]}, h, true, 11) +
                              TiltedPoints({square[3]}, h, true, 12) + TiltedPoints({square[2]}, h, true, 13) + Tilted) +
                   lots),
       in2S(200, 200), {Counted(2, 0)}},
      {"a round pond whose centre is at 300",
       DrawingWith(Entity("CIRCLE", 0x1F0, "COVER-PAVEMENT", "AcDbCircle",
                          TiltedPoints({{150, 25}}, h, true) + TGroups{{40, "10"}} + Tilted) +
                   lots),
       in2S(pond, 0), {Counted(2, 0)}, "", 2 * pi * 10 * Chord},
      // The arcs turn counter-clockwise in the plane, seen from above clockwise: the one about
      // (180, 25) from 90 to 270 degrees bulges east.
      {"a pond of two lines and two arcs at 300",
       DrawingWith(LineEntity(0x1F0, "COVER-PAVEMENT", 120, 10, 180, 10) + arc(0x1F1, 180, 90, 270) +
                   LineEntity(0x1F2, "COVER-PAVEMENT", 180, 40, 120, 40) + arc(0x1F3, 120, 270, 90) + lots),
       in2S(ring, 0), {Counted(2, 0)}, "", (120 + 2 * pi * 18.75) * Chord},
      {"a block of a square placed at 300 in the plane, scaled twice",
       FixtureAround(Ground() + lots +
                         Entity("INSERT", 0x600, "0", "AcDbBlockReference",
                                TGroups{{2, "SQUARE"}, {10, DxfNumber(squareX)}, {20, DxfNumber(squareY)}, {30, DxfNumber(h)},
                                        {41, "2"}, {42, "2"}, {43, "2"}} +
                                    Tilted),
                     BlockDefinition("SQUARE", LotPolyline(0x530, "COVER-PAVEMENT", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}))),
       in2S(block, 0), {Counted(2, 0)}},
      // The block's pond stands 50 above its base, the reference at 250: the pond at 300.
      {"a block holding a pond 50 above its base, placed at 250 in the plane",
       FixtureAround(Ground() + lots +
                         Entity("INSERT", 0x600, "0", "AcDbBlockReference",
                                TGroups{{2, "POND"}, {10, DxfNumber(pondX)}, {20, DxfNumber(pondY)}, {30, DxfNumber(h - 50)}} +
                                    Tilted),
                     BlockDefinition("POND", Entity("CIRCLE", 0x520, "COVER-PAVEMENT", "AcDbCircle",
                                                    {{10, "0.0"}, {20, "0.0"}, {30, "50.0"}, {40, "10.0"}}))),
       in2S(pond, 0), {Counted(2, 0)}, "", 2 * pi * 10 * Chord},
      {"2S's boundary at an elevation of 120 and its label at 300",
       DrawingWith(Lot1 +
                   Entity("LWPOLYLINE", 0x201, "SUBCATS", "AcDbPolyline",
                          TGroups{{90, "4"}, {70, "1"}, {38, "120"}} + TiltedPoints(Lot2Corners, 120, false) + Tilted) +
                   Entity("TEXT", 0x203, "SUBCAT-NUMBERS", "AcDbText",
                          TiltedPoints({{147, 78.5}}, h, true) + TGroups{{40, "3.0"}, {1, "2S"}} + Tilted +
                              TGroups{{100, "AcDbText"}})),
       BothLots, {Counted(2, 0)}},
  };
  for (const TDrawingCase& c : cases) ExpectImport(c);
}

}  // namespace
