// Drawings cut short: a file that ends inside a section or one of its records is refused, naming
// the file and the line it was read to, and the import leaves the user's drawing and project as
// they were; whole files in every form writers write, and one lacking only its closing EOF, read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImportTestSupport.h"
#include "RaisedText.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "exchange/DxfModel.h"
#include "project/Project.h"

namespace {

using TGroups = std::vector<std::pair<int, std::string>>;

// A closed outline from its corners.
TGroups Outline(const std::vector<std::pair<double, double>>& corners) {
  TGroups groups{{90, std::to_string(corners.size())}, {70, "1"}};
  for (const auto& [x, y] : corners) groups.insert(groups.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
  return groups;
}

TGroups Box(double x1, double y1, double x2, double y2) { return Outline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}); }

TGroups Label(double x, double y, const std::string& text) {
  return {{10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0.0"}, {40, "4.0"}, {1, text}};
}

// A drawing of release 2000 in feet, as drawing programs write one: a header, the layer table,
// the entities (each with its handle), and its end. Codes right-aligned in three columns, or
// unpadded as some writers leave them; every line ended by `eol`.
class TDrawingText {
public:
  TDrawingText& Entity(const std::string& type, const std::string& layer, const TGroups& groups) {
    if (std::find(Layers.begin(), Layers.end(), layer) == Layers.end()) Layers.push_back(layer);
    Entities.push_back({{0, type}, {5, std::to_string(256 + Entities.size())}, {8, layer}});
    Entities.back().insert(Entities.back().end(), groups.begin(), groups.end());
    return *this;
  }
  // Only an entities section, as R12 writers may write it.
  std::string EntitiesOnly(const std::string& eol, bool padded = true) const {
    TGroups all{{0, "SECTION"}, {2, "ENTITIES"}};
    for (const TGroups& entity : Entities)
      for (const auto& group : entity)
        if (group.first != 5) all.push_back(group);
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return Lines(all, eol, padded);
  }
  std::string Text(const std::string& eol, bool padded = true) const {
    TGroups all{{0, "SECTION"}, {2, "HEADER"},  {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "2"},
                {0, "ENDSEC"},  {0, "SECTION"}, {2, "TABLES"},   {0, "TABLE"},  {2, "LAYER"},     {70, std::to_string(Layers.size())}};
    for (const std::string& layer : Layers) all.insert(all.end(), {{0, "LAYER"}, {2, layer}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
    all.insert(all.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    for (const TGroups& entity : Entities) all.insert(all.end(), entity.begin(), entity.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return Lines(all, eol, padded);
  }

private:
  static std::string Lines(const TGroups& groups, const std::string& eol, bool padded) {
    std::string text;
    for (const auto& [code, value] : groups) {
      const std::string number = std::to_string(code);
      text += (padded && number.size() < 3 ? std::string(3 - number.size(), ' ') : "") + number + eol + value + eol;
    }
    return text;
  }
  std::vector<std::string> Layers;
  std::vector<TGroups> Entities;
};

// Two lots on SUBCATS; the last one drawn (handle 101) is the one a cut falls in.
TDrawingText TwoLots() {
  TDrawingText drawing;
  drawing.Entity("LWPOLYLINE", "SUBCATS", Box(0, 0, 100, 100));
  drawing.Entity("LWPOLYLINE", "SUBCATS", Box(100, 0, 200, 100));
  return drawing;
}

// The bytes up to where `marker` starts (its `nth` occurrence, from 1), or up to its end.
std::string CutAt(const std::string& text, const std::string& marker, int nth = 1, bool keepMarker = false) {
  std::size_t at = std::string::npos;
  for (int i = 0; i < nth; ++i) at = text.find(marker, at == std::string::npos ? 0 : at + 1);
  EXPECT_NE(at, std::string::npos) << marker;
  return text.substr(0, at == std::string::npos ? text.size() : at + (keepMarker ? marker.size() : 0));
}

// The lines a text holds, counted as an editor counts them: a last line without its end counts.
int LineCount(const std::string& text, char eolChar) {
  int lines = 0;
  for (const char c : text) lines += c == eolChar;
  return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r' ? 1 : 0);
}

TEST(DxfCutShort, AFileEndingInsideASectionIsRefusedAtItsLastLineAndAWholeOneIsRead) {
  const TDrawingText lots = TwoLots();
  const std::string crlf = lots.Text("\r\n"), lf = lots.Text("\n"), cr = lots.Text("\r");
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Refusal;  // a part of the refusal after "Line N: ", or null: read, both lots
  };
  const TCase cases[] = {
      // The last lot declares 4 corners and gives 1; the last line ended.
      {"inside the last entity", CutAt(crlf, " 10\r\n100.000000\r\n 20\r\n0.000000", 2, true) + "\r\n",
       "inside its ENTITIES section, inside LWPOLYLINE 257 on layer SUBCATS (from line "},
      {"inside the last entity, no last line end", CutAt(lf, " 10\n100.000000\n 20\n0.000000", 2, true),
       "inside its ENTITIES section, inside LWPOLYLINE 257 on layer SUBCATS (from line "},
      {"inside a value, CR alone", CutAt(cr, "00.000000\r 20\r100.000000", 2, false) + "1",
       "inside its ENTITIES section, inside LWPOLYLINE 257"},
      {"after the last entity, without ENDSEC", CutAt(crlf, "  0\r\nENDSEC\r\n  0\r\nEOF"),
       "inside its ENTITIES section, inside LWPOLYLINE 257"},
      {"in the ENDSEC line", CutAt(crlf, "SEC\r\n  0\r\nEOF"), "inside its ENTITIES section, inside END "},
      {"in a section's head", CutAt(lf, "  0\nLWPOLYLINE"), "inside its ENTITIES section, before the section end"},
      {"in the header", CutAt(lf, "  9\n$INSUNITS"), "inside its HEADER section"},
      {"in the layer table", CutAt(lf, "  0\nENDTAB"), "inside its TABLES section, inside LAYER "},
      {"R12 entities only, without ENDSEC", CutAt(lots.EntitiesOnly("\r\n"), "  0\r\nENDSEC"),
       "inside its ENTITIES section, inside LWPOLYLINE on layer SUBCATS"},
      {"whole, CR LF", crlf, nullptr},
      {"whole, LF", lf, nullptr},
      {"whole, CR alone", cr, nullptr},
      {"whole, no last line end", crlf.substr(0, crlf.size() - 2), nullptr},
      {"whole, codes unpadded", lots.Text("\n", false), nullptr},
      {"R12 entities only", lots.EntitiesOnly("\r\n"), nullptr},
      {"R12 entities only, codes unpadded", lots.EntitiesOnly("\n", false), nullptr},
      // Every section ended: nothing of the drawing is lost with the EOF.
      {"no EOF", CutAt(crlf, "  0\r\nEOF"), nullptr},
      {"no EOF, no last line end", CutAt(lf, "\n  0\nEOF"), nullptr},
      {"R12 entities only, no EOF", CutAt(lots.EntitiesOnly("\n"), "  0\nEOF"), nullptr},
  };
  TempStoreFolder folder;
  const std::string path = folder.Path + "Site.dxf";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteTestFile(path, c.Bytes);
    std::unique_ptr<TDxfDrawing> drawing;
    const std::string message = RaisedMessage([&] { drawing = std::make_unique<TDxfDrawing>(TDxfDrawing::Read(path)); }, "");
    if (c.Refusal == nullptr) {
      EXPECT_EQ(message, "");
      ASSERT_TRUE(drawing);
      EXPECT_EQ(drawing->EntitiesOn("SUBCATS").size(), 2u);
      continue;
    }
    const char eolChar = c.Bytes.find('\n') == std::string::npos ? '\r' : '\n';
    const std::string last = std::to_string(LineCount(c.Bytes, eolChar));
    EXPECT_EQ(message.rfind("Unable to read " + path + ":\rLine " + last + ": the file ends at line " + last + " ", 0), 0u)
        << message;
    EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
    EXPECT_NE(message.find("the section end (ENDSEC): the drawing was cut short"), std::string::npos) << message;
  }
}

// The drawing link as the import runs it, with no pause while it waits on the drawing.
class DxfCutShortImport : public ImportTest {
protected:
  DxfCutShortImport() {
    ResetCadBridge();
    SetDrawingLinkPause([](int) {});
  }
  ~DxfCutShortImport() override {
    SetDrawingLinkPause(nullptr);
    ResetCadBridge();
  }
};

// A drawing cut inside its last roof, imported by the command Import Now runs with the drawing
// to be saved after the import: refused, naming the drawing and its last line, with the drawing,
// its backup and the project file as they were. The same drawing whole imports its lot.
TEST_F(DxfCutShortImport, ADrawingCutShortIsRefusedAndChangesNothing) {
  // A lot of lawn on soil B with a roof, on the layers the shipped table names (no layer set).
  TDrawingText site;
  site.Entity("LWPOLYLINE", "-Subcats", Box(0, 0, 100, 100))
      .Entity("TEXT", "-SubcatNumbers", Label(40, 90, "1S"))
      .Entity("LWPOLYLINE", "-SoilGroups", Box(0, 0, 100, 100))
      .Entity("TEXT", "-SoilGroupLetters", Label(5, 5, "B"))
      .Entity("LWPOLYLINE", "-OpenSpace", Box(0, 0, 100, 100))
      .Entity("LWPOLYLINE", "-Impervious", Box(20, 20, 40, 40));
  const std::string whole = site.Text("\r\n");
  const std::string cut = CutAt(whole, " 10\r\n40.000000\r\n 20\r\n20.000000");
  ASSERT_LT(cut.find("-Impervious"), cut.size());

  const std::string drawingPath = Write("Site.dxf", cut);
  const std::string projectPath = Folder.Path + "Site.pxp";
  TProject project;
  ASSERT_TRUE(project.OpenProject(projectPath, true)) << Shown();
  project.ImportAreas = "Site.dxf";
  project.ImportItems.set(imArea).set(imPosition).set(imPosLabel).set(imCloseFile).set(imSaveChanges);
  project.GroundCoverKeys = "3,4,";
  ASSERT_TRUE(project.Save(true));
  const std::string savedProject = ReadTestFile(projectPath);

  // The failure goes to the window that ran the command, which shows it.
  const std::string refusal =
      RaisedMessage([&] { ImportWatershed(project, false, [] { return std::make_unique<TDrawingImportStatus>(); }); });
  const std::string last = std::to_string(LineCount(cut, '\n'));
  EXPECT_NE(refusal.find("Unable to read " + drawingPath + ":\rLine " + last + ": the file ends at line " + last),
            std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("LWPOLYLINE 261 on layer -Impervious"), std::string::npos) << refusal;
  EXPECT_EQ(Shown().find("complete"), std::string::npos) << Shown();
  EXPECT_TRUE(ReadTestFile(drawingPath) == cut);
  EXPECT_FALSE(std::filesystem::exists(drawingPath + ".bak"));
  EXPECT_FALSE(std::filesystem::exists(DrawingImportTableName(project, "SubAreas")));
  EXPECT_TRUE(ReadTestFile(projectPath) == savedProject);
  EXPECT_EQ(project.Nodes.Count(), 0);

  // Whole, the drawing imports: the refusal was the cut's.
  Write("Site.dxf", whole);
  ImportWatershed(project, true, [] { return std::make_unique<TDrawingImportStatus>(); });
  EXPECT_NE(project.FindNode("1S"), nullptr) << Shown();
}

}  // namespace
