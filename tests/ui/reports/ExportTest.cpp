// Tests of the table and graph exports: the save dialog's bookkeeping (folder, format, forced
// extension, replacing), metafile sizes and the clipboard, and the picture formats.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include "ScriptedSaveDialog.h"
#include "platform/Exception.h"
#include "platform/MessageDialog.h"
#include "platform/MetafileReader.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "project/Settings.h"
#include "project/TestTables.h"
#include "reports/ExportDialog.h"
#include "reports/GraphExport.h"
#include "reports/TablePaint.h"

namespace {

// A red square on white, 40 by 30 pixels.
class SquareGraph : public TGraphDrawing {
public:
  TPoint GraphSize() const override { return {40, 30}; }
  void DrawGraph(TCanvas& canvas, const TRect& rect) override {
    canvas.Brush.Color = clRed;
    canvas.Pen.Color = clRed;
    canvas.Rectangle({rect.Left + 10, rect.Top + 5, rect.Left + 30, rect.Top + 25});
  }
};

class ExportTest : public testing::Test {
protected:
  ExportTest() : saved(Settings()) {
    SetSaveDialogHook(&saveDialog);
    flows.Add("Inflow", {1, 2, 3});
  }
  ~ExportTest() override {
    SetSaveDialogHook(nullptr);
    Settings() = saved;
  }
  std::string Path(const char* name) const { return QtTextToModel(folder.filePath(name)); }
  std::string Folder() const { return QtTextToModel(folder.path()) + "/"; }

  TProgramSettings saved;
  QTemporaryDir folder;
  ScriptedSaveDialog saveDialog;
  TScriptedMessageDialog messages;
  TMessageDialogHookScope messageScope{messages};
  TFlowTable flows;
};

}  // namespace

TEST_F(ExportTest, TableDialogWritesTheNameTypedAndRemembersItsFormat) {
  Settings().TableFormat = ".csv";
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("Pond 1 Hydrograph.txt"), 3});
  ExportTableToFile(flows.table, Folder(), "Basin: Pond 1 Hydrograph Table", false);
  ASSERT_EQ(saveDialog.Requests.size(), 1u);
  const TSaveDialogRequest& request = saveDialog.Requests[0];
  EXPECT_EQ(request.Title, "Export Table to File");
  EXPECT_EQ(request.HelpContext, 5604);
  EXPECT_EQ(request.Filter,
            "Enhanced Metafile (*.emf)|*.emf;*.wmf;*.csv;*.txt|"
            "Windows Metafile (*.wmf)|*.emf;*.wmf;*.csv;*.txt|"
            "Comma Separated Values (*.csv)|*.emf;*.wmf;*.csv;*.txt|"
            "Text File (*.txt)|*.emf;*.wmf;*.csv;*.txt");
  EXPECT_EQ(request.FilterIndex, 3);  // the remembered CSV
  EXPECT_EQ(request.FileName, "Basin  Pond 1 Hydrograph Table");  // made safe
  EXPECT_EQ(request.InitialFolder, Folder());
  // The name typed is the file written: a ".txt" name typed under the CSV filter is a text table
  // under that name, never a CSV file beside it.
  EXPECT_FALSE(FileExists(Path("Pond 1 Hydrograph.csv")));
  EXPECT_NE(ReadFileToString(Path("Pond 1 Hydrograph.txt")).substr(0, 7), "\"Time\n(");
  EXPECT_EQ(Settings().TableFormat, ".txt");
  EXPECT_EQ(Settings().ExportPath, "");  // the given folder itself is not remembered
  // A name of no type of the dialog's takes the chosen one's extension after it.
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("Pond 1.old"), 3});
  ExportTableToFile(flows.table, Folder(), "t", false);
  EXPECT_EQ(ReadFileToString(Path("Pond 1.old.csv")).substr(0, 7), "\"Time\n(");
  EXPECT_EQ(Settings().TableFormat, ".csv");

  // Another folder is remembered and offered next time, exactly as spelled.
  QTemporaryDir other;
  const std::string otherFolder = QtTextToModel(other.path()) + "/";
  saveDialog.Answers.push_back(TSaveDialogChoice{otherFolder + "t", 4});
  ExportTableToFile(flows.table, Folder(), "t", false);
  EXPECT_EQ(Settings().ExportPath, otherFolder);
  EXPECT_EQ(Settings().TableFormat, ".txt");
  EXPECT_TRUE(FileExists(otherFolder + "t.txt"));
  saveDialog.Answers.push_back(std::nullopt);  // cancelled: nothing changes
  ExportTableToFile(flows.table, Folder(), "t", false);
  EXPECT_EQ(saveDialog.Requests.back().InitialFolder, otherFolder);
  EXPECT_EQ(saveDialog.Requests.back().FilterIndex, 4);
  EXPECT_EQ(Settings().ExportPath, otherFolder);
}

TEST_F(ExportTest, ReplacingAFileIsConfirmed) {
  WriteFileAtomic(Path("t.csv"), "old");
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("t"), 3});
  messages.Answer(mrNo);
  ExportTableToFile(flows.table, Folder(), "t", false);
  EXPECT_EQ(ReadFileToString(Path("t.csv")), "old");
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_NE(messages.Requests[0].Text.find("already exists"), std::string::npos);
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("t"), 3});
  messages.Answer(mrYes);
  ExportTableToFile(flows.table, Folder(), "t", false);
  EXPECT_NE(ReadFileToString(Path("t.csv")), "old");
}

TEST_F(ExportTest, TableMetafileTakesItsPaintedSizeElseAPrintablePage) {
  ExportTableMetafile(flows.table, Path("page.emf"), false);
  const TEnhancedFile page = ReadEnhancedMetafile(ReadFileToString(Path("page.emf")));
  // Letter paper less 0.75-inch margins: 7 by 9.5 inches in hundredths of a millimetre.
  EXPECT_EQ(page.Frame[2], 17780);
  EXPECT_EQ(page.Frame[3], 24130);
  EXPECT_EQ(page.Description, "Pluvexis|Summary||");
  std::vector<std::string> texts;
  for (const TMetaRecord& record : page.Of(84)) texts.push_back(EnhancedText(record));
  EXPECT_EQ(texts.front(), "Hydrograph for Pond 1P: Basin");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "3.00"), texts.end());

  flows.table.PaintedWidth = 192;
  flows.table.PaintedHeight = 96;
  ExportTableMetafile(flows.table, Path("painted.WMF"), false);
  const TWindowsFile painted = ReadWindowsMetafile(ReadFileToString(Path("painted.WMF")));
  EXPECT_EQ((std::vector<int>(painted.Box, painted.Box + 4)), (std::vector<int>{0, 0, 192, 96}));

  TFlowTable empty;
  try {
    ExportTableMetafile(empty.table, Path("empty.emf"), false);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Cannot export empty table for\rPond 1P: Basin");
  }
  EXPECT_FALSE(FileExists(Path("empty.emf")));
}

TEST_F(ExportTest, ClipboardGetsTheMetafileAndAnImage) {
  flows.table.PaintedWidth = 200;
  flows.table.PaintedHeight = 100;
  ExportTableMetafile(flows.table, "Clipboard.emf", false);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat("image/x-emf"));
  const QByteArray bytes = data->data("image/x-emf");
  EXPECT_EQ(ReadEnhancedMetafile(bytes.toStdString()).Frame[2], 5292);  // 200 / 96 x 2540
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(image.size(), QSize(200, 100));
  EXPECT_FALSE(FileExists("Clipboard.emf"));
}

TEST_F(ExportTest, GraphExportWritesEveryFormatUnderItsOwnExtension) {
  SquareGraph graph;
  // The JPEG filter with a ".png" name, a type the dialog has not: a JPEG named ".png.jpg".
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("chart.png"), 4});
  ExportGraphToFile(&graph, Folder(), "Pond 1 Hydrograph");
  EXPECT_EQ(saveDialog.Requests[0].Title, "Export Graph to File");
  EXPECT_EQ(saveDialog.Requests[0].HelpContext, 5603);
  EXPECT_EQ(saveDialog.Requests[0].Filter,
            "Enhanced Metafile (*.emf)|*.emf;*.wmf;*.bmp;*.jpg|"
            "Windows Metafile (*.wmf)|*.emf;*.wmf;*.bmp;*.jpg|"
            "Bitmap (*.bmp)|*.emf;*.wmf;*.bmp;*.jpg|Jpeg File (*.jpg)|*.emf;*.wmf;*.bmp;*.jpg");
  EXPECT_FALSE(FileExists(Path("chart.png")));
  const std::string jpeg = ReadFileToString(Path("chart.png.jpg"));
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(QByteArray(jpeg.data(), qsizetype(jpeg.size())), "JPG"));
  EXPECT_EQ(decoded.size(), QSize(40, 30));
  // Lossy: within 24 of each channel at quality 90, away from the square's edges.
  const auto near = [](QRgb pixel, int red, int green, int blue) {
    return std::abs(qRed(pixel) - red) < 24 && std::abs(qGreen(pixel) - green) < 24 &&
           std::abs(qBlue(pixel) - blue) < 24;
  };
  EXPECT_TRUE(near(decoded.pixel(20, 15), 255, 0, 0));
  EXPECT_TRUE(near(decoded.pixel(2, 2), 255, 255, 255));
  EXPECT_EQ(Settings().GraphFormat, ".jpg");

  // The JPEG filter with a ".bmp" name: the name typed is the file written, a bitmap.
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("chart.bmp"), 4});
  ExportGraphToFile(&graph, Folder(), "Pond 1 Hydrograph");
  EXPECT_FALSE(FileExists(Path("chart.bmp.jpg")));
  EXPECT_EQ(Settings().GraphFormat, ".bmp");
  QImage bitmap(QString::fromStdString(Path("chart.bmp")), "BMP");
  ASSERT_FALSE(bitmap.isNull());
  EXPECT_EQ(bitmap.pixel(20, 15), qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.pixel(2, 2), qRgb(255, 255, 255));

  SaveGraphAs(graph, Path("chart.emf"), ".emf");
  const TEnhancedFile emf = ReadEnhancedMetafile(ReadFileToString(Path("chart.emf")));
  EXPECT_EQ(emf.Of(43).size(), 1u);  // the square
  SaveGraphAs(graph, Path("chart.wmf"), ".wmf");
  EXPECT_NO_THROW(ReadWindowsMetafile(ReadFileToString(Path("chart.wmf"))));
  try {
    SaveGraphAs(graph, Path("chart.gif"), ".gif");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Invalid file type: .gif");
  }
  ExportGraphToFile(nullptr, Folder(), "none");  // no chart: no dialog
  EXPECT_EQ(saveDialog.Requests.size(), 2u);
}

TEST_F(ExportTest, TableExportRefusesAnUnknownType) {
  try {
    ExportTableAs(flows.table, Path("t.pdf"), ".pdf", false);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Invalid file type: .pdf");
  }
}

TEST_F(ExportTest, QtSaveDialogOffersTheFiltersAndReportsTheChoice) {
  SetSaveDialogHook(nullptr);
  Settings().TableFormat = ".txt";
  const QString typed = folder.filePath("typed.txt");
  QStringList filters;
  QString title;
  QString selected;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    selected = dialog->selectedNameFilter();
    dialog->selectNameFilter(filters.value(2));
    dialog->selectFile(typed);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  ExportTableToFile(flows.table, Folder(), "typed", false);
  EXPECT_EQ(title, "Export Table to File");
  ASSERT_EQ(filters.size(), 4);
  EXPECT_EQ(filters[0], "Enhanced Metafile (*.emf *.wmf *.csv *.txt)");
  EXPECT_TRUE(filters[3].startsWith(selected));  // the remembered text format
  // The name typed is the file written, in the type its name says.
  EXPECT_FALSE(FileExists(Path("typed.csv")));
  EXPECT_TRUE(FileExists(Path("typed.txt")));
  EXPECT_EQ(Settings().TableFormat, ".txt");
}

// A file that cannot be written is shown and the program carries on: the failure reaches the
// exception policy as a non-fatal error, with the writer's own text.
TEST_F(ExportTest, AnExportThatCannotBeWrittenDoesNotEndTheProgram) {
  saveDialog.Answers.push_back(TSaveDialogChoice{Path("missing folder/t"), 3});
  try {
    ExportTableToFile(flows.table, Folder(), "t", false);
    FAIL() << "no error";
  } catch (const ENonFatal& error) {
    EXPECT_NE(error.Message.find("missing folder"), std::string::npos) << error.Message;
  }
}
