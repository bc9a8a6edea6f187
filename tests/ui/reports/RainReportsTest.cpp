// Tests of the rainfall distribution, unit-hydrograph and IDF viewers, reached from the main
// window's View menu, the command line and the IDF dialogs' view buttons, on a data folder copied
// from the shipped one; plotted values are checked against the published NRCS tables and the
// shipped NOAA depths. Also the library viewers' Edit command, reached from View > Chamber.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ui/ModalDriver.h"
#include "ui/shell/MainTestSupport.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Table.h"
#include "platform/RecordingCanvas.h"
#include "reports/ChamberReport.h"
#include "reports/Chart.h"
#include "reports/CurveEdit.h"
#include "reports/IDFReport.h"
#include "reports/StormReport.h"
#include "reports/TablePaintBox.h"
#include "reports/UHReport.h"
#include "runoff/forms/RainSourcesForm.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "runoff/forms/StormDuratFrame.h"
#include "forms/Input6.h"
#include "forms/TreeCheck.h"
#include "ui/TestPictures.h"

namespace fs = std::filesystem;

namespace {

// Opens the storm, unit-hydrograph, IDF and chamber viewers on a private copy of the data folder,
// so tests can add, edit and save files there without changing the shipped ones. Viewers reached
// through a menu, the command line or a button run a modal loop, so the test hands its checks to
// Expect, which runs them from inside that loop; the other tests build a viewer directly and show
// it without one. In both cases a test finds a tree item, ticks it, and reads the points back from
// the chart's series. New data files have to be in the copy before the viewer that lists them is
// made.
class RainViewersTest : public MainFormTest {
protected:
  // The base class is constructed first, so Folder is already set when DataCopy is derived from
  // it. The settings are redirected here, before a test body can build a window that reads them.
  RainViewersTest() : DataCopy(Folder + "data/") {
    fs::copy(PLUVEXIS_DATA, DataCopy, fs::copy_options::recursive);
    const std::string runoff = std::string(PLUVEXIS_FIXTURES) + "/runoff/";
    // The fixtures are flattened into Rainfall: filename() drops the subfolder, so
    // storms/Steady.pxr becomes Rainfall/Steady.pxr. copy_file throws when the target exists, so a
    // fixture added here must not share its name with a shipped rainfall file.
    for (const char* name : {"storms/Steady.pxr", "Rainfall/Events.pxr", "Rainfall/Triangle.puh"})
      fs::copy_file(runoff + name, DataCopy + "Rainfall/" + fs::path(name).filename().string());
    Settings().DataFolder = DataCopy;
  }

  // Runs check on the viewer of the class once its modal loop runs; fails when none opened.
  template <class TForm>
  void Expect(const std::function<void()>& open, const std::function<void(TForm&)>& check) {
    // The callback is registered before open() because open() does not return until the viewer's
    // modal loop has ended. The flag is set ahead of check, so a check that stops early on an
    // ASSERT is not also reported as a viewer that never opened.
    bool seen = false;
    WhenModal<TForm>([&](TForm& form) {
      seen = true;
      check(form);
    });
    open();
    EXPECT_TRUE(seen) << "the viewer did not open";
  }

  // Searches the whole tree, children included, and returns the first item of that name.
  // ADD_FAILURE does not stop the test, so a caller still receives null for a missing item and
  // needs its own ASSERT before dereferencing it.
  static QTreeWidgetItem* Node(TCurveReportForm& form, const std::string& item) {
    for (QTreeWidgetItemIterator it(form.TreeFrame->Tree); *it; ++it)
      if (form.ItemName(*it) == item) return *it;
    ADD_FAILURE() << "no node " << item;
    return nullptr;
  }

  // The plotted value at x (axis units), or NaN when no point lies there.
  static double At(const TChartSeries& series, double x) {
    // Nothing is interpolated: x has to be a plotted point, so a test picks an increment that
    // lands on it. A missed point gives NaN, which fails EXPECT_NEAR whatever the tolerance.
    for (const TChartPoint& point : series.Points())
      if (std::fabs(point.X - x) < 1e-6) return point.Y;
    return std::nan("");
  }

  // Calls the change handler itself, because QLineEdit::setText does not emit textEdited as typing
  // does.
  static void SetIncrement(TCurveReportForm& form, const char* text) {
    form.TimeInc->Field->setText(text);
    form.TimeIncFieldChange();
  }

  // The fixed size keeps pictures comparable between runs, and the pending resize is processed
  // before the picture is taken.
  void Save(TCurveReportForm& form, const std::string& name) {
    form.resize(900, 560);
    QApplication::processEvents();
    KeepPicture(form, QString::fromStdString(name));
  }

  // Ends in a slash, so file names are appended to it directly.
  const std::string DataCopy;
};

TEST_F(RainViewersTest, StormViewerPlotsTheNrcsTypeIIDistribution) {
  TMainForm& window = Form();
  Expect<TStormReportForm>([&] { window.ActionViewStorm->trigger(); }, [&](TStormReportForm& form) {
    EXPECT_EQ(form.windowTitle().toStdString(), "Storm Distribution Report");
    // The published mass curve is compared with the tabled one, joined by straight lines.
    form.Project->RainSmoothing = TSmoothing::Off;
    QTreeWidgetItem* typeII = Node(form, "Type II 24-hr");
    form.TreeFrame->Tree->setCurrentItem(typeII);
    form.TreeFrame->Toggle(typeII);
    ASSERT_EQ(form.CurveChart->Series.size(), 1u);
    // Half an hour puts a point on each published hour, 11.5 included, which a whole-hour
    // increment would miss.
    SetIncrement(form, "0.5");
    const TChartSeries& curve = *form.CurveChart->Series[0];
    // Cumulative fractions of the 24-hour depth, NRCS TR-55 (1986) table of the Type II storm.
    const struct {
      double Hour, Fraction;
    } published[] = {{0, 0}, {6, 0.080}, {10, 0.181}, {11.5, 0.283}, {12, 0.663}, {13, 0.772}, {16, 0.880},
                     {20, 0.952}, {24, 1}};
    for (const auto& p : published) EXPECT_NEAR(At(curve, p.Hour), p.Fraction, 0.0015) << p.Hour << " h";
    EXPECT_EQ(form.CurveChart->LeftAxis.Title, "Fractional Rainfall Depth");
    EXPECT_EQ(form.CurveChart->BottomAxis.Title, "Elapsed Time  (hours)");
    const THydro& rows = *form.CurveTable->Column(0).Hydro;
    // 24 h / 0.5 h makes 48 steps, and the row at time 0 makes 49. Row 24 is therefore 24 x 0.5 =
    // 12 h, where the published fraction is 0.663.
    EXPECT_EQ(rows.Count(), 49) << "24 h at half an hour";
    EXPECT_NEAR(rows.GetValue(24), 0.663, 0.0015);
    EXPECT_NE(form.FileComment->text().toStdString().find("NRCS Type II 24-hour distribution"), std::string::npos);
    Save(form, "StormViewer.png");
    // The disabled duration of the default mode shows whole: "24.00", not its last digits.
    const QLineEdit& duration = *form.StormDurat->DuratFrame->Edit;
    EXPECT_FALSE(duration.isEnabled());
    EXPECT_EQ(duration.text().toStdString(), "24.00");
    // The 8 pixels leave room for the field's frame and margins around the text.
    EXPECT_GE(duration.width(), duration.fontMetrics().horizontalAdvance(duration.text()) + 8);
    // A line edit scrolls to keep its cursor in view, so a cursor at the end could push the first
    // digits out of a narrow field.
    EXPECT_EQ(duration.cursorPosition(), 0);
    form.PageControl->setCurrentWidget(form.TableTab);
    form.grab();  // the first paint sizes the table's box
    Save(form, "StormTable.png");
    EXPECT_GT(form.TablePaintBox->height(), 200) << "the table's rows are drawn, not a blank box";
  });
}

// Steady rains at a constant rate for 24 hours, so each mode has an exact value at hour 12: the
// fraction 0.5, the intensity 1/24 per hour, and 0.5 x 3 = 1.5 inches once the depth is applied.
TEST_F(RainViewersTest, StormViewerDepthsIntensitiesAndIncrements) {
  Form();
  TStormReportForm form(nullptr, "", "");
  // The depth is held in feet, while the axis shows inches.
  form.CurrentDepthValue = 3.0 / 12;  // 3 in
  form.show();
  EXPECT_TRUE(form.CurrentDepth->isEnabled());
  form.TreeFrame->Toggle(Node(form, "Steady"));
  ASSERT_EQ(form.CurveChart->Series.size(), 1u);
  // This reference is used across the changes of increment and mode below, so the test also relies
  // on the viewer refilling the series instead of replacing it.
  const TChartSeries& curve = *form.CurveChart->Series[0];
  SetIncrement(form, "1");
  EXPECT_NEAR(At(curve, 12), 0.5, 1e-9) << "dimensionless";
  form.ShowInten->click();
  EXPECT_NEAR(At(curve, 12), 1.0 / 24, 1e-9) << "a fraction of the depth per hour";
  EXPECT_EQ(form.CurveChart->LeftAxis.Title, "Fractional Rainfall Intensity (1/hours)");
  // The duration a whole number of increments: the closing point at the duration adds nothing.
  EXPECT_EQ(curve.Points().back().X, 24);
  EXPECT_NEAR(curve.Points().back().Y, 0, 1e-12);
  form.ShowDepth->click();
  form.CurrentDepth->click();
  EXPECT_NEAR(At(curve, 12), 1.5, 1e-9) << "inches of a 3-inch storm";
  EXPECT_EQ(form.CurveChart->LeftAxis.Title, "Actual Rainfall Depth (inches)");

  // An increment typed as 0, or half typed, never divides by zero nor stalls the window.
  for (const char* typed : {"0", "0.", "abc", ""}) {
    SCOPED_TRACE(typed);
    SetIncrement(form, typed);
    // Stops here on an empty series, since back() on an empty vector is undefined.
    ASSERT_GT(curve.Count(), 1);
    EXPECT_NEAR(curve.Points().back().Y, 3.0, 1e-9);
    EXPECT_LE(curve.Count(), TRainReportForm::MaxRows + 1);
  }
}

TEST_F(RainViewersTest, StormWithoutItsOwnDepthSaysSoInEventDepthMode) {
  Form();
  // The temporary stream is destroyed at the end of this statement, which closes the file, so its
  // content is on disk before the viewer is built.
  std::ofstream(DataCopy + "Rainfall/NoDepth.pxr") << "comment=no depth\r\ntimeunits=hours\r\nduration=6\r\ndepth=0 0.5 1\r\n";
  TStormReportForm form(nullptr, "", "");
  form.show();
  form.TreeFrame->Toggle(Node(form, "NoDepth"));
  form.EventDepth->click();
  const std::string comment = form.FileComment->text().toStdString();
  EXPECT_NE(comment.find("distribution does not specify a storm"), std::string::npos) << comment;
  // at() throws if nothing was plotted, where an index would read past the end.
  const TChartSeries& curve = *form.CurveChart->Series.at(0);
  ASSERT_GT(curve.Count(), 1) << "the points are still computed";
  // With no storm depth to multiply by, the fractions 0, 0.5 and 1 come out as zero depths; the
  // curve keeps its points.
  for (const TChartPoint& point : curve.Points()) EXPECT_EQ(point.Y, 0);
}

// A 3-hour storm in the default mode: the greyed duration beside it says the 3 hours it is drawn
// over, not a day, and its file, alone of its first word, stands whole in the tree.
TEST_F(RainViewersTest, TheDefaultModeShowsTheDurationOfTheStormShown) {
  Form();
  std::ofstream(DataCopy + "Rainfall/Local 3h storm.pxr")
      << "comment=a local 3-hour storm\r\ntimeunits=hours\r\nduration=3\r\ndepth=0 0.5 1\r\n";
  TStormReportForm form(nullptr, "", "");
  form.show();
  const QLineEdit& duration = *form.StormDurat->DuratFrame->Edit;
  // The first storm comes back a third time so that the duration is also seen to fall from 24 to 3
  // hours, with both storms ticked by then.
  const struct {
    const char* storm;
    const char* duration;  // hours
  } cases[] = {{"Local 3h storm", "3.00"}, {"Type II 24-hr", "24.00"}, {"Local 3h storm", "3.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storm);
    QTreeWidgetItem* node = Node(form, c.storm);
    ASSERT_TRUE(node);
    form.TreeFrame->Tree->setCurrentItem(node);
    // Toggle would untick a storm that is already ticked, as Local 3h storm is on the third pass.
    // That pass changes just the current item, and RecalcAll then brings the duration up to date.
    if (!form.TreeFrame->IsChecked(node)) form.TreeFrame->Toggle(node);
    form.RecalcAll();
    EXPECT_FALSE(duration.isEnabled());
    EXPECT_EQ(duration.text().toStdString(), c.duration);
  }
  EXPECT_EQ(Node(form, "Local 3h storm")->parent(), nullptr) << "not \"Local\" > \"3h storm\"";
  // Two storms are plotted by now, so the series is looked up by name and not taken as the first.
  const int local = form.FindSeries("Local 3h storm");
  ASSERT_GE(local, 0);
  EXPECT_DOUBLE_EQ(form.CurveChart->Series[local]->Points().back().X, 3);
  Save(form, "StormDefaultDuration.png");
}

TEST_F(RainViewersTest, AFileOfNamedCurvesOnTheCommandLineTicksTheCurveByChild) {
  TMainForm& window = Form();
  fs::create_directories(Folder + "site");
  fs::copy_file(DataCopy + "Rainfall/Events.pxr", Folder + "site/Local.pxr");
  // The quotes keep the path a single argument even if the folder's name contains spaces.
  Expect<TStormReportForm>([&] { window.WMUserCommand("\"" + Folder + "site/Local.pxr\""); },
                           [&](TStormReportForm& form) {
                             EXPECT_TRUE(form.OwnsProject);
                             QTreeWidgetItem* local = Node(form, "Local");
                             ASSERT_TRUE(local);
                             ASSERT_EQ(local->childCount(), 2) << "one child a curve";
                             // The file's own item carries no check box, because it is the curves
                             // beneath it that are ticked.
                             EXPECT_EQ(TTreeCheckFrame::State(local), csNoImage);
                             form.RedrawCurves();
                             EXPECT_EQ(local->childCount(), 2) << "a redraw adds no second set";
                             form.TreeFrame->Toggle(local->child(1));
                             // A curve's series is named after its file and the curve, joined by
                             // "~ ", so curves of the same name in two files stay distinct.
                             EXPECT_GE(form.FindSeries("Local~ Six"), 0);
                             EXPECT_DOUBLE_EQ(form.CurveChart->Series[0]->Points().back().X, 6);
                           });
  // Opened on a curve, that curve's child is ticked and plotted at once.
  TStormReportForm onCurve(nullptr, "Six", DataCopy + "Rainfall/Events.pxr");
  onCurve.show();
  // Index 0 for Six and -1 for Day show that the file's other curve was not ticked along with it.
  EXPECT_EQ(onCurve.FindSeries("Events~ Six"), 0);
  EXPECT_EQ(onCurve.FindSeries("Events~ Day"), -1);
}

TEST_F(RainViewersTest, UnitHydrographViewerMatchesTheNrcsDimensionlessHydrograph) {
  TMainForm& window = Form();
  Expect<TUHReportForm>([&] { window.ActionViewUH->trigger(); }, [&](TUHReportForm& form) {
    EXPECT_EQ(form.windowTitle().toStdString(), "Unit Hydrograph Report");
    EXPECT_TRUE(form.ShowInten->isChecked());
    form.TreeFrame->Toggle(Node(form, "SCS"));
    ASSERT_EQ(form.CurveChart->Series.size(), 1u);
    // The horizontal axis is time divided by time to peak, so the peak lies at 1.0 and the rising
    // limb is what comes before it.
    const TChartSeries& curve = *form.CurveChart->Series[0];
    // NEH 630 ch. 16: the peak rate factor 484 is 645.333 K, K the peak of the rate per time to
    // peak; the rising limb holds 37.5 % of the volume.
    EXPECT_NEAR(At(curve, 1.0), 484 / 645.333, 0.01);
    EXPECT_EQ(curve.Points().back().X, 5) << "the time base is five times to peak";
    EXPECT_EQ(form.CurveChart->BottomAxis.Title, "Relative Time ");
    // Switches from the rate to the accumulated volume as a fraction of the whole, which is why
    // the curve has to end at 1.
    form.ShowDepth->click();
    EXPECT_NEAR(At(curve, 1.0), 0.375, 0.01);
    EXPECT_NEAR(curve.Points().back().Y, 1, 1e-9);
    Save(form, "UHViewer.png");
  });
}

TEST_F(RainViewersTest, TheChooserEntryOpensTheViewerOnItsUnitHydrograph) {
  Form();
  // ViewUnitHydrograph runs the viewer's modal loop before it returns, so it can serve as the
  // opening step.
  Expect<TUHReportForm>([] { ViewUnitHydrograph("Triangle"); }, [&](TUHReportForm& form) {
    // Already plotted although nothing was toggled: the name passed in ticked it.
    ASSERT_EQ(form.FindSeries("Triangle"), 0);
    form.ShowDepth->click();
    const TChartSeries& curve = *form.CurveChart->Series[0];
    const double half = curve.Points().back().X / 2;
    EXPECT_NEAR(At(curve, half), 0.5, 1e-9) << "a symmetric triangle holds half its volume before its peak";
  });
}

TEST_F(RainViewersTest, IdfViewerShowsOneFileOfNoaaDepths) {
  TMainForm& window = Form();
  // Copied before the menu command so that the viewer lists it; it is the second file ticked at
  // the end of the test.
  fs::copy_file(std::string(PLUVEXIS_FIXTURES) + "/runoff/IDF/AnnArborPoints.pxi", DataCopy + "IDF/Points.pxi");
  Expect<TIDFReportForm>([&] { window.ActionViewIDF->trigger(); }, [&](TIDFReportForm& form) {
    EXPECT_EQ(form.windowTitle().toStdString(), "IDF Curve Report");
    form.TreeFrame->Toggle(Node(form, "Ann Arbor MI"));
    ASSERT_EQ(form.CurveChart->Series.size(), 10u) << "one series an event";
    EXPECT_TRUE(form.CurveChart->LeftAxis.Logarithmic);
    // A logarithmic scale has no place for zero.
    EXPECT_GT(form.CurveChart->LeftAxis.Minimum, 0);
    EXPECT_EQ(form.CurveChart->Title.front(), "Ann Arbor MI Intensity vs. Duration");
    form.ShowDepth->click();
    const int twoYear = form.FindSeries("2-yr");
    ASSERT_GE(twoYear, 0);
    const TChartSeries& curve = *form.CurveChart->Series[twoYear];
    // Durations are plotted in minutes, so 1440 below is 24 hours and 2880 is 48.
    EXPECT_NEAR(At(curve, 60), 1.14, 1e-9) << "the file's 60-minute 2-year depth, inches";
    EXPECT_NEAR(At(curve, 1440), 2.35, 1e-9);
    EXPECT_EQ(curve.Points().back().X, 1440) << "24-Hour Max";
    // The limit is on when the viewer opens; this click lifts it, and the curve runs on to the
    // file's 2880-minute depth.
    form.LimitTime->click();
    EXPECT_EQ(curve.Points().back().X, 2880);
    EXPECT_NEAR(curve.Points().back().Y, 2.69, 1e-9);
    // The first click makes the duration axis linear, starting at 0; the second restores the
    // logarithmic one for the picture.
    form.ShowLog->click();
    EXPECT_FALSE(form.CurveChart->BottomAxis.Logarithmic);
    EXPECT_EQ(form.CurveChart->BottomAxis.Minimum, 0);
    form.ShowLog->click();
    Save(form, "IDFViewer.png");

    // A second file replaces the first, which is unticked.
    form.TreeFrame->Toggle(Node(form, "Points"));
    EXPECT_EQ(form.ShownName(), "Points");
    EXPECT_EQ(TTreeCheckFrame::State(Node(form, "Ann Arbor MI")), csUnchecked);
    EXPECT_FALSE(form.CurveChart->Series.empty());
  });
}

// Both durations, 2000 and 2880 minutes, exceed the 1440-minute limit. The event keeps its series,
// but the series and the table column are empty until the limit is lifted, so code that scales or
// draws must cope with a series of no points.
TEST_F(RainViewersTest, IdfFileWhoseDurationsAllExceedADayPlotsNothingUnderTheLimit) {
  Form();
  std::ofstream(DataCopy + "IDF/Long.pxi") << "Comment=long\r\nDepthUnits= inches\r\nDuratUnits= minutes\r\n"
                                               "Duration= 2000 2880\r\nEvent= 2-yr\r\nDepth= 2 2.5\r\n";
  TIDFReportForm form(nullptr, "", DataCopy + "IDF/Long.pxi");
  form.show();
  ASSERT_EQ(form.CurveChart->Series.size(), 1u);
  EXPECT_EQ(form.CurveChart->Series[0]->Count(), 0);
  EXPECT_EQ(form.CurveTable->Column(0).Hydro->Count(), 0);
  form.LimitTime->click();
  EXPECT_GT(form.CurveChart->Series[0]->Count(), 1);
}

TEST_F(RainViewersTest, TheIdfDialogsViewButtonOpensTheViewer) {
  Form();
  Expect<TIDFReportForm>(
      [&] {
        // The dialog is shown without a modal loop of its own, and the click returns once the
        // viewer has closed, so the dialog outlives the viewer it opened.
        TRainSourcesForm dialog(nullptr, "Ann Arbor MI", true, true);
        dialog.show();
        QApplication::processEvents();
        dialog.btnViewIDF->click();
      },
      [&](TIDFReportForm& form) { EXPECT_EQ(form.ShownName(), "Ann Arbor MI"); });
}

TEST_F(RainViewersTest, LogarithmicAxesScaleOnPositiveValuesOnly) {
  Form();
  TUHReportForm form(nullptr, "", "");
  TChartSeries& series = form.CurveChart->AddSeries("S", "S", clRed);
  // The same numbers go to both axes, so the logarithmic left axis and the linear bottom one can
  // be compared on one series. The left axis passes over the 0 and takes 1, the smallest positive
  // value, giving 1 / 1.1 = 0.909 to 4 x 1.1 = 4.4.
  for (const double x : {0.0, 1.0, 4.0}) series.AddXY(x, x);
  form.CurveChart->LeftAxis.Logarithmic = true;
  form.ScaleAxes();
  EXPECT_NEAR(form.CurveChart->LeftAxis.Minimum, 1 / 1.1, 1e-12);
  EXPECT_NEAR(form.CurveChart->LeftAxis.Maximum, 4 * 1.1, 1e-12);
  EXPECT_EQ(form.CurveChart->BottomAxis.Minimum, 0) << "a linear axis starts at 0";
}

// Opened with nothing ticked and at their opening size, the viewers' empty graphs run 0 to 1
// along the bottom: the last label stands whole inside the graph ("1.0", not "1.(").
TEST_F(RainViewersTest, TheViewersGraphsShowTheirLastAxisLabelWhole) {
  TMainForm& window = Form();
  // Takes the viewers' common base class, so the same check serves the storm and the chamber
  // viewer.
  const auto check = [](TCurveReportForm& form, const char* name) {
    SCOPED_TRACE(name);
    QApplication::processEvents();
    KeepPicture(form, name);
    TChart& chart = *form.CurveChart;
    ASSERT_TRUE(chart.Series.empty());
    // The chart is drawn again at its on-screen size on a canvas that records each text with its
    // position, so clipping is judged by numbers and not from pixels.
    TRecordingCanvas canvas(chart.width(), chart.height());
    chart.Draw(canvas, {0, 0, chart.width(), chart.height()});
    bool lastLabel = false;
    for (const TCanvasRecord& text : canvas.RecordsOf("TextOut")) {
      if (text.Font.Orientation != 0) continue;  // the turned axis title
      EXPECT_GE(text.Args[0], 0) << text.Text;
      // A text's left edge plus its width must not pass the chart's right edge.
      EXPECT_LE(text.Args[0] + canvas.TextWidth(text.Text), chart.width()) << text.Text;
      lastLabel = lastLabel || text.Text == "1.0";
    }
    // The edge checks above would pass on a graph with no labels, so the last label must also have
    // been seen.
    EXPECT_TRUE(lastLabel);
  };
  Expect<TStormReportForm>([&] { window.ActionViewStorm->trigger(); },
                           [&](TStormReportForm& form) { check(form, "StormEmpty.png"); });
  Expect<TChamberReportForm>([&] { window.ActionViewChamber->trigger(); },
                             [&](TChamberReportForm& form) { check(form, "ChamberEmpty.png"); });
}

TEST_F(RainViewersTest, EditFromTheChamberViewerSavesAndListsTheNewFile) {
  TMainForm& window = Form();
  // Expect reports just on the outer viewer; this flag shows that the editor nested inside it
  // opened as well.
  bool edited = false;
  Expect<TChamberReportForm>([&] { window.ActionViewChamber->trigger(); }, [&](TChamberReportForm& form) {
    QTreeWidgetItem* pipe = Node(form, "Round Pipe 24");
    ASSERT_TRUE(pipe);
    form.TreeFrame->Tree->setCurrentItem(pipe);
    // The answers are queued before the click that raises the questions, in the order in which
    // they are asked.
    Messages.Answer(mrYes);  // an advanced feature
    Messages.Answer(mrYes);  // save under the new name
    WhenModal<TCurveEditForm>([&](TCurveEditForm& editor) {
      edited = true;
      // A find result of 0 means that the title begins with the path of the file being edited.
      EXPECT_EQ(editor.windowTitle().toStdString().find(DataCopy + "Chambers/Round Pipe 24.pxc"), 0u);
      QStringList lines = editor.Memo->toPlainText().split('\n');
      ASSERT_EQ(lines[0].toLower().toStdString(), "name=round pipe 24");
      // The changed Name line is what makes the editor save to a new file, Round Pipe 25.pxc.
      lines[0] = "Name=Round Pipe 25";
      editor.Memo->setPlainText(lines.join('\n'));
      // setPlainText clears the document's modified flag, so it is set by hand to make the text
      // count as edited.
      editor.Memo->document()->setModified(true);
      editor.btnOK->click();
    });
    form.EditButton->click();
    EXPECT_TRUE(form.Edited);
    EXPECT_TRUE(fs::exists(DataCopy + "Chambers/Round Pipe 25.pxc"));
    QTreeWidgetItem* copy = Node(form, "Round Pipe 25");
    ASSERT_TRUE(copy);
    EXPECT_EQ(form.TreeFrame->Tree->currentItem(), copy) << "the saved file is selected";
    EXPECT_EQ(TTreeCheckFrame::State(copy), csChecked);
    EXPECT_GE(form.FindSeries("Round Pipe 25"), 0) << "and plotted";
  });
  EXPECT_TRUE(edited);
}

TEST_F(RainViewersTest, EditingAFileInPlaceReplotsItsCurve) {
  Form();
  TUHReportForm form(nullptr, "", DataCopy + "Rainfall/Triangle.puh");
  form.show();
  form.ShowDepth->click();
  ASSERT_EQ(form.FindSeries("Triangle"), 0);
  // Fetches the series anew on each call, since ticking the item again after the edit may have
  // replaced the object.
  const auto half = [&] {
    const TChartSeries& curve = *form.CurveChart->Series.at(0);
    return At(curve, curve.Points().back().X / 2);
  };
  EXPECT_NEAR(half(), 0.5, 1e-9);
  Messages.Answer(mrYes);  // an advanced feature
  Messages.Answer(mrYes);  // replace the original
  WhenModal<TCurveEditForm>([&](TCurveEditForm& editor) {
    QString text = editor.Memo->toPlainText();
    // With values 0 1 0 the peak is at mid-base, so half the volume falls before it. With 0 1 0 0
    // 0 the same base has four steps and the pulse is over after two, so the whole volume falls in
    // the first half. Should the file's line ever be worded differently, nothing is replaced and
    // the last check fails at 0.5.
    text.replace("inten=0 1 0", "inten=0 1 0 0 0");
    editor.Memo->setPlainText(text);
    editor.Memo->document()->setModified(true);
    editor.btnOK->click();
  });
  form.EditButton->click();
  ASSERT_EQ(form.CurveChart->Series.size(), 1u) << "the same item, ticked again";
  EXPECT_NEAR(half(), 1, 1e-9) << "all the volume now in the first half: the saved file is plotted";
}

}  // namespace
