// The routing diagram as a picture and as a printed page: picture sizes from the extents, the
// format from the extension, metafiles read back, and the page's frame, title block and legend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../platform/MetafileReader.h"
#include "../platform/TestFiles.h"
#include "platform/MessageDialog.h"
#include "platform/RecordingCanvas.h"
#include "project/PictureService.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

// Records what the model asks of the picture service instead of rendering it.
struct TRecordingPictures : TPictureService {
  void SaveRaster(const std::string& fileName, int width, int height, int jpegQuality,
                  const TDrawPicture& draw, const std::string& permissionsOf) override {
    FileName = fileName;
    PermissionsOf = permissionsOf;
    Width = width;
    Height = height;
    Quality = jpegQuality;
    TRecordingCanvas canvas(width, height);
    draw(canvas);
    Drawn = canvas.RecordsOf("TextOut").size();
  }
  std::string FileName, PermissionsOf;
  int Width = 0, Height = 0, Quality = -1;
  std::size_t Drawn = 0;
};

class ProjectDiagramExportTest : public ::testing::Test {
protected:
  ProjectDiagramExportTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
    SetPictureService(&Pictures);
    char pattern[] = "/tmp/pxdiagXXXXXX";
    Folder = std::string(mkdtemp(pattern)) + "/";
    Project.SetDefaults();
    Project.Name = "Two";
    Project.Path = Folder;
    Project.NodeDiam = 1;
    Project.NameHeight = 0;  // extents of exactly one symbol diameter round each node
  }
  ~ProjectDiagramExportTest() override {
    SetPictureService(nullptr);
    std::filesystem::remove_all(Folder);
    Settings() = TProgramSettings{};
  }

  // Nodes at (0, 0) and (dx, dy): extents (dx + 2) by (dy + 2) with a symbol diameter of 1.
  void TwoNodes(double dx, double dy) {
    Project.CreateNode(ntSubcat, "1S")->SetPosition(0, 0);
    Project.CreateNode(ntReach, "2R")->SetPosition(dx, dy);
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TRecordingPictures Pictures;
  TProject Project;
  std::string Folder;
};

TEST_F(ProjectDiagramExportTest, TheExtensionAndTheExtentsGiveFormatAndSize) {
  struct TCase {
    const char* Name;
    double Dx, Dy;  // second node's offset
    const char* File;
    char Format;  // 'E' enhanced, 'W' Windows, 'J' JPEG, 'B' bitmap
    int Width, Height;
  };
  const TCase cases[] = {
      {"wide emf", 2, 0, "Wide.emf", 'E', 3000, 1500},
      {"tall emf, any case", 0, 2, "Tall.EMF", 'E', 1500, 3000},
      {"wmf", 2, 0, "Wide.wmf", 'W', 3000, 1500},
      {"no extension is a Windows metafile", 2, 0, "Plain", 'W', 3000, 1500},
      {"part of a raster extension is a metafile", 2, 0, "Part.bm", 'W', 3000, 1500},
      {"jpeg", 2, 0, "Wide.jpg", 'J', 1000, 500},
      {"bitmap, any case", 0, 2, "Tall.BMP", 'B', 250, 500},
      {"square", 0, 0, "Square.bmp", 'B', 500, 500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    TwoNodes(c.Dx, c.Dy);
    Pictures = {};
    const std::string file = Folder + c.File;
    ASSERT_TRUE(Project.ExportDiagram(file));
    if (c.Format == 'J' || c.Format == 'B') {
      EXPECT_EQ(Pictures.FileName, file);
      EXPECT_EQ(Pictures.Width, c.Width);
      EXPECT_EQ(Pictures.Height, c.Height);
      EXPECT_EQ(Pictures.Quality, c.Format == 'J' ? 90 : 0);
      EXPECT_EQ(Pictures.Drawn, 2u);  // both node numbers
      continue;
    }
    EXPECT_TRUE(Pictures.FileName.empty());
    const std::string bytes = ReadTestFile(file);
    if (c.Format == 'E') {
      const TEnhancedFile picture = ReadEnhancedMetafile(bytes);
      // The frame, in hundredths of a millimetre, of a picture of 96 pixels to the inch.
      EXPECT_EQ(std::lround(picture.Frame[2] * 96 / 2540.0), c.Width);
      EXPECT_EQ(std::lround(picture.Frame[3] * 96 / 2540.0), c.Height);
      EXPECT_NE(picture.Description.find("Pluvexis|Routing Diagram|"), std::string::npos)
          << picture.Description;
      EXPECT_FALSE(picture.Records.empty());
    } else {
      const TWindowsFile picture = ReadWindowsMetafile(bytes);
      EXPECT_EQ(picture.Box[2] - picture.Box[0], c.Width);
      EXPECT_EQ(picture.Box[3] - picture.Box[1], c.Height);
      EXPECT_FALSE(picture.Records.empty());
    }
  }
  EXPECT_TRUE(Dialogs.Requests.empty());
}

TEST_F(ProjectDiagramExportTest, AnEmptyNameWritesTheSideFiles) {
  TwoNodes(2, 0);
  // A private project's pictures beside it are no more readable than the project.
  const std::string projectFile = Folder + "Two.pxp";
  WriteTestFile(projectFile, "[Pluvexis]\r\n");
  ASSERT_EQ(chmod(projectFile.c_str(), 0600), 0);
  ASSERT_TRUE(Project.ExportDiagram(""));
  EXPECT_NO_THROW(ReadEnhancedMetafile(ReadTestFile(Folder + "Two~Diagram.emf")));
  struct stat status {};
  ASSERT_EQ(stat((Folder + "Two~Diagram.emf").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_TRUE(Project.ExportDiagramRaster(""));
  EXPECT_EQ(Pictures.FileName, Folder + "Two~Diagram.bmp");
  EXPECT_EQ(Pictures.PermissionsOf, projectFile);
  // A picture the user names elsewhere takes the usual permissions.
  ASSERT_TRUE(Project.ExportDiagramRaster(Folder + "Elsewhere.bmp"));
  EXPECT_EQ(Pictures.PermissionsOf, "");
}

TEST_F(ProjectDiagramExportTest, AFailureIsShownAndReported) {
  TwoNodes(2, 0);
  SetPictureService(nullptr);  // the default makes no bitmaps and has no clipboard
  EXPECT_FALSE(Project.ExportDiagram(Folder + "none/Missing.emf"));
  EXPECT_FALSE(Project.ExportDiagram("clipboard.emf"));
  EXPECT_FALSE(Project.ExportDiagram(Folder + "Wide.jpg"));
  ASSERT_EQ(Dialogs.Requests.size(), 3u);
  for (const TMessageDialogRequest& request : Dialogs.Requests) EXPECT_EQ(request.Kind, mtError);
  EXPECT_FALSE(std::filesystem::exists(Folder + "Wide.jpg"));
}

// The printed page: a frame and a title block drawn with a pen of 1/300 of the width, the title
// lines, the four legend symbols, and the diagram fitted to the nodes that print.
class DiagramPageTest : public ProjectDiagramExportTest {
protected:
  DiagramPageTest() {
    Settings().Company = "Acme Engineering";
    Settings().PrintDate = true;
    Project.RevDate = "3/4/2026";
    TwoNodes(10, 0);
  }

  std::vector<TCanvasRecord> Print(bool all) {
    TRecordingCanvas canvas(Page.Right + 10, Page.Bottom + 10, 600);
    Project.PrintDiagram(canvas, Page, all, "1/2/2026");
    return canvas.Records;
  }
  static std::vector<std::string> Texts(const std::vector<TCanvasRecord>& records) {
    std::vector<std::string> texts;
    for (const TCanvasRecord& record : records)
      if (record.Operation == "TextOut") texts.push_back(record.Text);
    return texts;
  }
  static const TCanvasRecord* Text(const std::vector<TCanvasRecord>& records,
                                   const std::string& text) {
    for (const TCanvasRecord& record : records)
      if (record.Operation == "TextOut" && record.Text == text) return &record;
    return nullptr;
  }

  const TRect Page{100, 200, 4600, 6200};  // 4500 wide: 15-pixel lines
};

TEST_F(DiagramPageTest, FrameTitleBlockAndLegend) {
  const std::vector<TCanvasRecord> records = Print(true);
  // P shrunk by 7 on each side; T 55 % of its width (2467) and 12 % of that (296) high.
  const TRect page{107, 207, 4593, 6193};
  const TRect title{4593 - 2467, 6193 - 296, 4593, 6193};
  std::vector<std::vector<int>> thick;
  for (const TCanvasRecord& record : records)
    if (record.Operation == "Rectangle" && record.Pen.Width == 15) thick.push_back(record.Args);
  ASSERT_EQ(thick.size(), 2u);
  EXPECT_EQ(thick[0], (std::vector<int>{page.Left, page.Top, page.Right, page.Bottom}));
  EXPECT_EQ(thick[1], (std::vector<int>{title.Left, title.Top, title.Right, title.Bottom}));

  const TCanvasRecord* heading = Text(records, "Routing Diagram for Two,  Revised 3/4/2026");
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(heading->Font.Style.test(fsBold));
  EXPECT_EQ(heading->Font.Name, "Arial");
  EXPECT_EQ(heading->Font.Height, 86);  // 29 % of 296
  EXPECT_EQ(heading->Args[1], title.Top + 86 / 4);
  const TCanvasRecord* preparer =
      Text(records, "Prepared by Acme Engineering,  Printed 1/2/2026");
  ASSERT_NE(preparer, nullptr);
  EXPECT_FALSE(preparer->Font.Style.test(fsBold));
  EXPECT_EQ(preparer->Args[1], heading->Args[1] + 86);
  bool programLine = false;
  for (const TCanvasRecord& record : records)
    if (record.Operation == "TextOut" && record.Text.rfind("Pluvexis ", 0) == 0) {
      programLine = true;
      EXPECT_EQ(record.Font.Height, 86 * 7 / 8);
    }
  EXPECT_TRUE(programLine);
  // Every title line fits 95 % of the block's width.
  for (const TCanvasRecord* line : {heading, preparer})
    EXPECT_LE(int(std::lround(0.6 * std::abs(line->Font.Height) * line->Text.size())), 2344);

  // The legend: one symbol of each kind, inside the strip left of the title block.
  const int legendTop = 6193 - (4486 / 10);
  for (const char* kind : {"Subcat", "Reach", "Pond", "Link"}) {
    SCOPED_TRACE(kind);
    const TCanvasRecord* label = Text(records, kind);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->Args[0], page.Left);
    EXPECT_LT(label->Args[0], title.Left);
    EXPECT_GE(label->Args[1], legendTop);
  }
  // No background picture: nothing is painted white over the page.
  for (const TCanvasRecord& record : records) EXPECT_NE(record.Operation, "FillRect");
}

TEST_F(DiagramPageTest, OnlyTheSelectedNodesPrintFittedToThemWithTheWholeLegend) {
  Project.Nodes[1]->Selected = true;
  const std::vector<TCanvasRecord> selected = Print(false);
  EXPECT_EQ(Text(selected, "1S"), nullptr);
  const TCanvasRecord* number = Text(selected, "2R");
  ASSERT_NE(number, nullptr);
  // Fitted to the one node, its number stands at the middle of the diagram area.
  const int diagramCentre = (107 + 7 + 4593 - 7) / 2;
  const int width = int(std::lround(0.6 * std::abs(number->Font.Height) * 2));
  EXPECT_NEAR(number->Args[0] + width / 2, diagramCentre, 2);
  for (const char* kind : {"Subcat", "Reach", "Pond", "Link"}) EXPECT_NE(Text(selected, kind), nullptr);
  EXPECT_NE(Text(selected, "Routing Diagram for Two,  Revised 3/4/2026"), nullptr);

  // All nodes: the second one stands right of the middle.
  const std::vector<TCanvasRecord> all = Print(true);
  ASSERT_NE(Text(all, "1S"), nullptr);
  EXPECT_GT(Text(all, "2R")->Args[0], diagramCentre + 500);
}

TEST_F(DiagramPageTest, ABackgroundPictureIsCutBackToTheDiagramArea) {
  Project.BGPrint = true;
  const std::vector<TCanvasRecord> records = Print(true);
  int white = 0;
  for (const TCanvasRecord& record : records)
    if (record.Operation == "FillRect" && record.Brush.Color == clWhite) ++white;
  EXPECT_EQ(white, 4);
}

TEST_F(DiagramPageTest, NothingPrintsOnAnEmptyPage) {
  TRecordingCanvas canvas(100, 100);
  Project.PrintDiagram(canvas, {10, 10, 10, 50}, true, "today");
  EXPECT_TRUE(canvas.Records.empty());
}

}  // namespace
