// The main window's diagram commands on a project from disk: Print > Diagram on a recording
// printer, Diagram to File in each picture format, Diagram to Clipboard.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/MetafileReader.h"
#include "project/Futils.h"
#include "reports/ExportDialog.h"
#include "ui/reports/MainReportSupport.h"
#include "ui/reports/RecordingPrinter.h"
#include "ui/reports/ScriptedSaveDialog.h"

namespace {

class DiagramCommandsTest : public MainReportTest {
protected:
  // The recording printer comes after the main window, which looks for a system printer.
  DiagramCommandsTest() {
    Form();
    Messages.Requests.clear();  // "No default printer selected"
    printerScope.emplace(printer);
    SetSaveDialogHook(&saveDialog);
  }
  ~DiagramCommandsTest() override { SetSaveDialogHook(nullptr); }

  bool PrintedText(const std::string& text) const {
    const std::vector<std::string> texts = printer.PageTexts(0);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  TRecordingPrinter printer;
  std::optional<TPrinterScope> printerScope;
  ScriptedSaveDialog saveDialog;
};

TEST_F(DiagramCommandsTest, PrintDiagramTurnsThePaperForAWideDiagramAndPutsItBack) {
  TProject& project = OpenFixture({"reports/Report.pxp"});
  const TDRect extents = project.GetExtents(true);
  ASSERT_GT(extents.X2 - extents.X1, extents.Y2 - extents.Y1);  // nodes in a row

  Form().ActionPrintDiag->trigger();
  EXPECT_EQ(printer.Setups, 1);
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Ended, 1);
  EXPECT_EQ(printer.Title, "Pluvexis Diagram");
  const TRect paper = printer.Recording().DeviceRect();
  EXPECT_GT(paper.Width(), paper.Height());  // printed in landscape
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::Portrait);
  EXPECT_TRUE(PrintedText("Routing Diagram for Report"));
  for (const char* kind : {"Subcat", "Reach", "Pond", "Link", "1S", "2P"})
    EXPECT_TRUE(PrintedText(kind)) << kind;

  // A cancelled set-up prints nothing and leaves the paper as it was.
  printer.SetupCancels = true;
  printer.SetOrientation(TPrinterOrientation::Portrait);
  Form().ActionPrintDiag->trigger();
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::Portrait);
  EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();
}

TEST_F(DiagramCommandsTest, DiagramToFileWritesTheChosenFormat) {
  TProject& project = OpenFixture({"reports/Report.pxp"});
  struct TCase {
    int Filter;
    const char* Extension;
    int LongSide;
  };
  const TCase cases[] = {{1, ".emf", 3000}, {2, ".wmf", 3000}, {3, ".bmp", 500}, {4, ".jpg", 1000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Extension);
    saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Picture", c.Filter});
    Form().ActionExportDiag->trigger();
    ASSERT_FALSE(saveDialog.Requests.empty());
    EXPECT_EQ(saveDialog.Requests.back().Title, "Print Diagram to File");
    EXPECT_EQ(saveDialog.Requests.back().FileName, "Report Diagram");
    EXPECT_EQ(saveDialog.Requests.back().InitialFolder, project.Path);
    const std::string file = Folder + "Picture" + c.Extension;
    const std::string bytes = ReadTestFile(file);
    ASSERT_FALSE(bytes.empty());
    int width = 0, height = 0;
    if (c.Filter == 1) {
      const TEnhancedFile picture = ReadEnhancedMetafile(bytes);
      width = int(std::lround(picture.Frame[2] * 96 / 2540.0));  // 0.01 mm at 96 to the inch
      height = int(std::lround(picture.Frame[3] * 96 / 2540.0));
    } else if (c.Filter == 2) {
      const TWindowsFile picture = ReadWindowsMetafile(bytes);
      width = picture.Box[2] - picture.Box[0];
      height = picture.Box[3] - picture.Box[1];
    } else {
      const QImage image(QString::fromStdString(file), c.Filter == 3 ? "BMP" : "JPEG");
      ASSERT_FALSE(image.isNull());
      width = image.width();
      height = image.height();
    }
    EXPECT_EQ(std::max(width, height), c.LongSide);
    EXPECT_GT(width, height);
  }
  EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();
}

// Print > Diagram to File writes the name typed: a name of another kind the dialog offers is that
// kind's picture ("Fig 3.jpg"), any other takes the chosen kind's extension after it ("Fig 3.png"
// with the metafile chosen writes "Fig 3.png.emf", never over "Fig 3.emf"); a file standing there
// is replaced only when the user says so, No being what Enter answers.
TEST_F(DiagramCommandsTest, DiagramToFileWritesTheNameTypedAndAsksBeforeReplacing) {
  OpenFixture({"reports/Report.pxp"});
  const std::string figure = Folder + "Fig 3.emf";
  WriteTestFile(figure, "the user's figure");
  saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Fig 3.png", 1});
  Form().ActionExportDiag->trigger();
  EXPECT_EQ(ReadTestFile(figure), "the user's figure");
  EXPECT_NO_THROW(ReadEnhancedMetafile(ReadTestFile(Folder + "Fig 3.png.emf")));
  EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();

  saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Fig 3.jpg", 1});
  Form().ActionExportDiag->trigger();
  EXPECT_FALSE(QImage(QString::fromStdString(Folder + "Fig 3.jpg"), "JPEG").isNull());

  saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Fig 3", 1});
  Form().ActionExportDiag->trigger();  // unanswered: what Enter answers
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, figure + " already exists.\rDo you want to replace it?");
  EXPECT_EQ(ReadTestFile(figure), "the user's figure");
  saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Fig 3", 1});
  Messages.Answer(mrYes);
  Form().ActionExportDiag->trigger();
  EXPECT_NO_THROW(ReadEnhancedMetafile(ReadTestFile(figure)));
}

TEST_F(DiagramCommandsTest, DiagramToClipboardCarriesTheMetafileAndAnImage) {
  OpenFixture({"reports/Report.pxp"});
  QGuiApplication::clipboard()->clear();
  Form().ActionCopyDiag->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray emf = data->data("image/x-emf");
  ASSERT_FALSE(emf.isEmpty());
  EXPECT_NO_THROW(ReadEnhancedMetafile(emf.toStdString()));
  EXPECT_TRUE(data->hasImage());
  EXPECT_FALSE(FileExists(Folder + "clipboard.emf"));
}

}  // namespace
