// Tests of the library viewer base and the prefab chamber viewer: reached from the main window's
// View menu and by a ".pxc" file on the command line, on a data folder copied from the fixtures;
// the outline and area curves, sizes as children, the colours, the comment, and deletion.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "ui/shell/MainTestSupport.h"
#include "project/Hydro.h"
#include "project/Table.h"
#include "reports/ChamberReport.h"
#include "reports/Chart.h"
#include "reports/TablePaintBox.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "forms/Input6.h"
#include "forms/TreeCheck.h"
#include "ui/reports/RecordingPrinter.h"
#include "ui/shell/ShellTestSupport.h"
#include "ui/reports/ScriptedSaveDialog.h"
#include "ui/TestPictures.h"

namespace fs = std::filesystem;

namespace {

class ChamberViewerTest : public MainFormTest {
protected:
  ChamberViewerTest() : DataCopy(Folder + "data/") {
    fs::copy(PLUVEXIS_DATA, DataCopy, fs::copy_options::recursive);
    fs::remove_all(DataCopy + "Chambers");
    fs::copy(std::string(PLUVEXIS_FIXTURES) + "/reports/Chambers", DataCopy + "Chambers");
    Settings().DataFolder = DataCopy;
  }

  // Runs check on the viewer once its modal loop runs, then closes it; fails when none opened.
  void WhenViewerShows(std::function<void(TChamberReportForm&)> check) {
    Seen = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [this, timer, check] {
      auto* form = qobject_cast<TChamberReportForm*>(QApplication::activeModalWidget());
      if (!form) return;
      timer->stop();
      timer->deleteLater();
      Seen = true;
      check(*form);
      form->accept();
    });
    timer->start(10);
  }

  static QTreeWidgetItem* Node(TChamberReportForm& form, const std::string& item) {
    for (QTreeWidgetItemIterator it(form.TreeFrame->Tree); *it; ++it)
      if (form.ItemName(*it) == item) return *it;
    return nullptr;
  }

  static std::vector<std::string> Titles(const TChamberReportForm& form) {
    std::vector<std::string> titles;
    for (const auto& series : form.CurveChart->Series) titles.push_back(series->Title);
    return titles;
  }

  // The rectangle of the pixels of a colour within a part of a picture; empty when none has it.
  static QRect PixelsOf(const QImage& image, QRgb colour, const QRect& part) {
    QRect found;
    const QRect within = part.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) found |= QRect(x, y, 1, 1);
    return found;
  }


  // A right click on a widget, as the window system delivers it.
  static void RightClick(QWidget* widget, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
  }

  const std::string DataCopy;
  bool Seen = false;
};

TEST_F(ChamberViewerTest, ViewChamberListsTicksAndPlotsModels) {
  TMainForm& window = Form();
  WhenViewerShows([&](TChamberReportForm& form) {
    EXPECT_EQ(form.windowTitle().toStdString(), "Prefab Chamber Report");
    std::vector<std::string> names;
    for (const TObjectString& file : form.FileList) names.push_back(file.Text);
    // A hidden model is listed only with AllChambers.
    EXPECT_EQ(names, (std::vector<std::string>{"New Model", "Pipe 24", "Twin Span", "Two Sizes"}));

    // A pipe's inside and outside differ: a solid curve and a dotted one without a legend entry.
    QTreeWidgetItem* pipe = Node(form, "Pipe 24");
    ASSERT_TRUE(pipe);
    form.TreeFrame->Toggle(pipe);
    ASSERT_EQ(Titles(form), (std::vector<std::string>{"Pipe 24", "Pipe 24"}));
    const TChartSeries& inside = *form.CurveChart->Series[1];
    EXPECT_EQ(inside.PenStyle, psDot);
    EXPECT_FALSE(inside.ShowInLegend);
    EXPECT_EQ(inside.SeriesColor, form.CurveChart->Series[0]->SeriesColor);
    EXPECT_EQ(form.CurveTable->ColumnCount(), 2);
    EXPECT_EQ(form.CurveTable->Column(1).Title, "Inside");
    EXPECT_NE(form.FileComment->text().toStdString().find("Generic round pipe"), std::string::npos);

    // Area mode: the top of each curve is the circle's area, pi r^2 (the definition's 100 steps
    // approximate the circle within 0.2 %); inches are 12 to the foot in the English units.
    form.ShowInten->click();
    const auto top = [&](int series) { return form.CurveChart->Series[series]->Points().back().X; };
    EXPECT_NEAR(top(0), std::numbers::pi * 1.25 * 1.25, 0.002 * std::numbers::pi * 1.5625);
    EXPECT_NEAR(top(1), std::numbers::pi * 1.0, 0.002 * std::numbers::pi);
    EXPECT_EQ(form.CurveChart->Title.front(), "Cross-Sectional Area vs. Height");
    EXPECT_EQ(form.CurveTable->Caption, "Cross-Sectional Area vs. Height");
    const TColData& outsideColumn = form.CurveTable->Column(0);
    const THydro& rows = *outsideColumn.Hydro;
    EXPECT_NEAR(rows.GetValue(rows.Count() - 1), std::numbers::pi * 1.5625, 0.003 * std::numbers::pi * 1.5625);

    // A model of two sizes gets a child a size and loses its own tick; a redraw adds none again.
    QTreeWidgetItem* sized = Node(form, "Two Sizes");
    ASSERT_TRUE(sized);
    form.TreeFrame->Toggle(sized);
    ASSERT_EQ(sized->childCount(), 2);
    EXPECT_EQ(sized->child(0)->text(0).toStdString(), "~ Small");
    EXPECT_EQ(TTreeCheckFrame::State(sized), csNoImage);
    form.RedrawCurves();
    EXPECT_EQ(sized->childCount(), 2);
    form.TreeFrame->Toggle(sized->child(1));
    EXPECT_GE(form.FindSeries("Two Sizes~ Large"), 0);

    // Unticking removes both curves of an item and their columns.
    const int before = form.CurveTable->ColumnCount();
    form.TreeFrame->Toggle(pipe);
    EXPECT_EQ(form.FindSeries("Pipe 24"), -1);
    EXPECT_EQ(form.FindTableColumn("Pipe 24"), -1);
    EXPECT_EQ(form.CurveTable->ColumnCount(), before - 2);
    EXPECT_EQ(form.CurveTable->ColumnCount(), static_cast<int>(form.CurveChart->Series.size()));

    // The increment input serves only the table page.
    EXPECT_FALSE(form.TimeInc->isEnabled());
    form.PageControl->setCurrentWidget(form.TableTab);
    EXPECT_TRUE(form.TimeInc->isEnabled());
    form.PageControl->setCurrentWidget(form.ChartTab);

    form.resize(900, 560);
    form.ShowDepth->click();
    form.TreeFrame->Toggle(Node(form, "Twin Span"));
    QApplication::processEvents();
    KeepPicture(form, "ChamberViewer.png");
    form.ShowInten->click();
    form.PageControl->setCurrentWidget(form.TableTab);
    form.grab();  // the first paint sizes the table's box
    QApplication::processEvents();
    KeepPicture(form, "ChamberTable.png");
    EXPECT_GT(form.TablePaintBox->height(), 200) << "the table's rows are drawn, not a blank box";
  });
  window.ActionViewChamber->trigger();
  EXPECT_TRUE(Seen);
}

// File > Web Help opens the model's web page, and only a web page; a model that names none, and
// a menu without a model chosen, say so.
TEST_F(ChamberViewerTest, WebHelpOpensTheModelsWebPageOnly) {
  const std::string pipe = "comment=Generic round pipe\r\nType=Pipe\r\nlength=20\r\nDiam=2\r\nSteps=100\r\n";
  for (const auto& [name, url] : {std::pair<std::string, std::string>{"Web Pipe", "https://example.org/pipe"},
                                  {"Local Pipe", "file:///etc/passwd"}}) {
    std::ofstream file(DataCopy + "Chambers/" + name + ".pxc", std::ios::binary);
    file << "Name=" << name << "\r\n" << pipe << "url=" << url << "\r\n";
  }
  TRecordingShell shell;
  PlatformServices().Shell = &shell;
  TMainForm& window = Form();
  const struct {
    const char* Model;  // none: nothing chosen
    std::vector<std::string> Opened;
    std::string Told;
  } cases[] = {
      {"Web Pipe", {"https://example.org/pipe"}, ""},
      {"Local Pipe", {}, "Not a web address: file:///etc/passwd"},
      {"Pipe 24", {}, "No web help is given for Pipe 24"},
      {nullptr, {}, "Please select a file first"},
  };
  WhenViewerShows([&](TChamberReportForm& form) {
    EXPECT_TRUE(form.MenuWebHelp->isVisible());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Model ? c.Model : "nothing chosen");
      form.TreeFrame->Tree->setCurrentItem(c.Model ? Node(form, c.Model) : nullptr);
      Messages.Requests.clear();
      shell.Opened.clear();
      form.MenuWebHelp->trigger();
      EXPECT_EQ(shell.Opened, c.Opened);
      EXPECT_EQ(MessageTexts(), c.Told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Told});
    }
  });
  window.ActionViewChamber->trigger();
  EXPECT_TRUE(Seen);
}

TEST_F(ChamberViewerTest, AChamberFileOnTheCommandLineOpensTheViewerInItsFolder) {
  TMainForm& window = Form();
  fs::create_directories(Folder + "site");
  fs::copy_file(DataCopy + "Chambers/Twin Span.pxc", Folder + "site/Local Span.pxc");
  WhenViewerShows([&](TChamberReportForm& form) {
    EXPECT_TRUE(form.OwnsProject);
    EXPECT_EQ(form.InitialFile, "Local Span");
    EXPECT_NE(form.FindSeries("Local Span"), -1) << "the file named is ticked and plotted";
    EXPECT_EQ(form.FileList.size(), 5u) << "the folder's own model beside the library's";
  });
  Messages.Requests.clear();
  window.WMUserCommand("\"" + Folder + "site/Local Span.pxc\"");
  EXPECT_TRUE(Seen);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ChamberViewerTest, ViewingLeavesTheProjectAsItWas) {
  TMainForm& window = Form();
  TProject* project = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(project);
  project->ClearModified();
  const int nodes = project->Nodes.Count();
  WhenViewerShows([&](TChamberReportForm& form) {
    form.TreeFrame->Toggle(Node(form, "Pipe 24"));
    form.TreeFrame->Toggle(Node(form, "New Model"));
    EXPECT_FALSE(project->Modified);
    EXPECT_EQ(form.Project, project);
    EXPECT_EQ(project->Nodes.Count(), nodes) << "the viewer's pond is not one of the project's nodes";
  });
  window.ActionViewChamber->trigger();
  EXPECT_TRUE(Seen);
  EXPECT_FALSE(project->Modified);
  EXPECT_EQ(project->Nodes.Count(), nodes);
}

TEST_F(ChamberViewerTest, DeleteRemovesOnlyTheItemsOwnFile) {
  Form();
  // Opened on an old model name, the viewer lists it and reads the renamed model's file; its one
  // size is a child of the model's node.
  TChamberReportForm renamed(nullptr, "", DataCopy + "Chambers/Old Model.pxc");
  renamed.show();
  QTreeWidgetItem* old = Node(renamed, "Old Model~ 1");
  ASSERT_TRUE(old);
  renamed.TreeFrame->Tree->setCurrentItem(old);
  Messages.Requests.clear();
  renamed.DeleteClick();
  EXPECT_TRUE(fs::exists(DataCopy + "Chambers/New Model.pxc")) << "another model's file stays";
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_NE(Messages.Requests[0].Text.find("Unable to delete Old Model"), std::string::npos);

  // A model of its own is deleted after two yes answers; its group goes with it.
  TChamberReportForm viewer(nullptr, "", "");
  viewer.show();
  QTreeWidgetItem* twin = Node(viewer, "Twin Span");
  ASSERT_TRUE(twin);
  viewer.TreeFrame->Tree->setCurrentItem(twin);
  Messages.Answer(mrYes);
  Messages.Answer(mrYes);
  viewer.DeleteClick();
  EXPECT_FALSE(fs::exists(DataCopy + "Chambers/Twin Span.pxc"));
  EXPECT_EQ(Node(viewer, "Twin Span"), nullptr);
  for (const TObjectString& file : viewer.FileList) EXPECT_NE(file.Text, "Twin Span");

  // Nothing selected: the user is told so.
  viewer.TreeFrame->Tree->setCurrentItem(nullptr);
  Messages.Requests.clear();
  viewer.DeleteClick();
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Please select a file first");
}

TEST_F(ChamberViewerTest, ColoursCommentsAndAxes) {
  Form();
  TChamberReportForm viewer(nullptr, "", "");
  // Seven colours handed out evenly: the eighth is the least used, the first one again.
  std::vector<TColor> taken;
  for (int i = 0; i < 8; ++i) taken.push_back(viewer.TakeSeriesColour());
  EXPECT_EQ(taken[0], RGB(255, 0, 0));
  EXPECT_EQ(taken[6], RGB(0, 255, 255));
  EXPECT_EQ(taken[7], RGB(255, 0, 0));
  viewer.ReleaseSeriesColour(RGB(0, 128, 0));
  EXPECT_EQ(viewer.TakeSeriesColour(), RGB(0, 128, 0));

  viewer.ShowComment("Bad file", 9105);
  EXPECT_EQ(viewer.FileComment->text().toStdString(), "Error 105: Bad file");
  EXPECT_EQ(viewer.FileComment->toolTip().toStdString(), "Click for help");
  EXPECT_TRUE(viewer.FileComment->font().bold());
  viewer.FileCommentClick();
  EXPECT_EQ(Help.Contexts, std::vector<int>{9105});
  viewer.ShowComment("Plain", -1);
  EXPECT_FALSE(viewer.FileComment->font().bold());
  EXPECT_TRUE(viewer.FileComment->toolTip().isEmpty());

  std::string file, curve;
  viewer.SplitEntry("Two Sizes~ Large", file, curve);
  EXPECT_EQ(file, "Two Sizes");
  EXPECT_EQ(curve, "Large");
  viewer.SplitEntry("Pipe 24", file, curve);
  EXPECT_EQ(file, "Pipe 24");
  EXPECT_TRUE(curve.empty());

  // A linear axis of positive data starts at 0; of negative data 1 % below its minimum.
  TChartSeries& series = viewer.CurveChart->AddSeries("S", "S", clRed);
  series.AddXY(-2, 3);
  series.AddXY(4, 5);
  viewer.TCurveReportForm::ScaleAxes();
  EXPECT_DOUBLE_EQ(viewer.CurveChart->LeftAxis.Minimum, 0);
  EXPECT_DOUBLE_EQ(viewer.CurveChart->LeftAxis.Maximum, 5.05);
  EXPECT_DOUBLE_EQ(viewer.CurveChart->BottomAxis.Minimum, -2.02);
}

TEST_F(ChamberViewerTest, OutlineOfEverySpan) {
  TProject project;
  TPond pond(&project);
  TChamberPrefab element(&pond);
  element.Model = "Twin Span";
  element.Validate();
  // Two spans of a 2.0-wide model with a 0.8-wide row: the right edge (0.4 + 1.0) / 2 = 0.7, the
  // left edge of the right span 0.3, the other span its mirror about 0.
  const auto points = ChamberCurvePoints(element, false, false, 1, 1, 1);
  std::vector<std::pair<double, double>> xy;
  for (const auto& p : points) xy.emplace_back(p.X, p.Y);
  const std::vector<std::pair<double, double>> expected = {{0.7, 0}, {0.7, 1}, {0.3, 1}, {0.3, 0},
                                                           {-0.3, 0}, {-0.3, 1}, {-0.7, 1}, {-0.7, 0}};
  ASSERT_EQ(xy.size(), expected.size());
  for (size_t i = 0; i < xy.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(xy[i].first, expected[i].first, 1e-12);
    EXPECT_NEAR(xy[i].second, expected[i].second, 1e-12);
  }
}

// A 30-inch round pipe is drawn as a circle, as high as it is wide on the screen, at the size the
// window opens and after each resize, also a wide and flat one; a click puts right axes that were
// left wrong.
TEST_F(ChamberViewerTest, TheOutlineKeepsItsTrueAspectAtEverySizeAndAfterAClick) {
  TMainForm& window = Form();
  WhenViewerShows([&](TChamberReportForm& form) {
    form.TreeFrame->Toggle(Node(form, "Pipe 24"));
    TChart& chart = *form.CurveChart;
    const QRgb red = qRgb(255, 0, 0);  // the first series colour: the outside outline is solid
    // The outline as painted, in screen pixels: its width against its height.
    const auto shape = [&](const char* name) {
      QApplication::processEvents();
      const QImage picture = KeepPicture(chart, name);
      // Within the plot: the legend's sample of the curve lies beside it.
      const TRect& area = chart.ChartArea;
      return PixelsOf(picture, red, QRect(area.Left, area.Top, area.Width(), area.Height()));
    };
    const struct {
      const char* name;
      QSize size;
    } sizes[] = {{"PipeDefault.png", form.size()}, {"PipeWide.png", QSize(1400, 450)},
                 {"PipeTall.png", QSize(520, 760)}, {"PipeBack.png", QSize(760, 520)}};
    for (const auto& c : sizes) {
      SCOPED_TRACE(c.name);
      form.resize(c.size);
      const QRect circle = shape(c.name);
      ASSERT_FALSE(circle.isEmpty());
      // A pixel of pen either way: the outline is 2.5 ft across and 2.5 ft high.
      EXPECT_NEAR(circle.width(), circle.height(), 3) << circle.width() << " x " << circle.height();
      EXPECT_GT(circle.height(), chart.height() / 3) << "the circle fills the plot";
    }
    chart.BottomAxis.SetMinMax(-10, 10);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(chart.width() / 2, chart.height() / 2));
    const QRect clicked = shape("PipeClicked.png");
    EXPECT_NEAR(clicked.width(), clicked.height(), 3) << clicked.width() << " x " << clicked.height();
  });
  window.ActionViewChamber->trigger();
  EXPECT_TRUE(Seen);
}

// The chart and the table share the graph menu: Print, Export to File... and Copy to Clipboard
// act on the page shown.
TEST_F(ChamberViewerTest, TheGraphMenuPrintsExportsAndCopiesTheGraphOrTheTable) {
  TMainForm& window = Form();
  TRecordingPrinter printer;
  TPrinterScope printerScope(printer);
  ScriptedSaveDialog saveDialog;
  SetSaveDialogHook(&saveDialog);
  WhenViewerShows([&](TChamberReportForm& form) {
    form.TreeFrame->Toggle(Node(form, "Pipe 24"));
    QApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto copied = [&]() -> QSize {
      clipboard->clear();
      form.GraphMenuCopy->trigger();
      const QMimeData* data = clipboard->mimeData();
      if (!data || !data->hasFormat("image/x-emf") || !data->hasImage()) return {};
      return qvariant_cast<QImage>(data->imageData()).size();
    };

    RightClick(form.CurveChart, QPoint(40, 40));
    ASSERT_TRUE(form.GraphMenu->isVisible());
    std::vector<std::string> captions;
    for (QAction* action : form.GraphMenu->actions()) captions.push_back(action->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Print", "Export to File...", "Copy to Clipboard"}));
    KeepPicture(*form.GraphMenu, "GraphMenu.png");
    form.GraphMenu->hide();
    EXPECT_EQ(copied(), form.CurveChart->size()) << "the graph, as large as on the screen";
    form.GraphMenuPrint->trigger();
    EXPECT_EQ(printer.Documents, 1);
    EXPECT_EQ(printer.Title, "Pluvexis CurveChart");
    form.GraphMenuExport->trigger();
    ASSERT_EQ(saveDialog.Requests.size(), 1u);
    EXPECT_NE(saveDialog.Requests.back().FileName.find("Chamber Width vs"), std::string::npos)
        << saveDialog.Requests.back().FileName;

    form.PageControl->setCurrentWidget(form.TableTab);
    form.grab();  // the first paint sizes the table's box
    QApplication::processEvents();
    RightClick(form.TablePaintBox, QPoint(10, 10));
    ASSERT_TRUE(form.GraphMenu->isVisible()) << "the table has the same menu";
    form.GraphMenu->hide();
    const QSize table = copied();
    EXPECT_FALSE(table.isEmpty());
    EXPECT_NE(table, form.CurveChart->size()) << "the table, not the graph";
    form.GraphMenuExport->trigger();
    ASSERT_EQ(saveDialog.Requests.size(), 2u);
    EXPECT_NE(saveDialog.Requests.back().FileName.find("Table"), std::string::npos)
        << saveDialog.Requests.back().FileName;
  });
  window.ActionViewChamber->trigger();
  SetSaveDialogHook(nullptr);
  EXPECT_TRUE(Seen);
}

}  // namespace
