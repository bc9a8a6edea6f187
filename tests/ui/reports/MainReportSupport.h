// Report windows as a user reaches them: a project fixture copied from disk, opened in the main
// window, the node selected and Node Report chosen; the page drawn on a recording canvas or
// grabbed from the screen.
#pragma once

#include <QApplication>
#include <QImage>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/RecordingCanvas.h"
#include "reports/BaseReport.h"
#include "reports/ReportBox.h"
#include "reports/TablePaintBox.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

class MainReportTest : public MainFormTest {
protected:
  // The report windows come from the factory the main window installs.
  ~MainReportTest() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Copies fixture files (paths under tests/fixtures) into the folder; the first is the project,
  // opened in the main window.
  TProject& OpenFixture(std::initializer_list<std::string> fixtures) {
    std::string project;
    for (const std::string& fixture : fixtures) {
      const std::string target = Folder + std::filesystem::path(fixture).filename().string();
      std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/" + fixture, target,
                                 std::filesystem::copy_options::overwrite_existing);
      if (project.empty()) project = target;
    }
    TProject* opened = Form().OpenProject(project, true);
    EXPECT_NE(opened, nullptr) << Messages.Texts();
    return *opened;
  }

  // The shipped example, opened as yet unchanged.
  TProject& OpenExample() {
    const std::string file = Folder + "Example.pxp";
    std::filesystem::copy_file(std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp", file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << Messages.Texts();
    project->ClearModified();
    return *project;
  }

  // The node's report window, opened by Node Report with the node selected alone.
  template <class TForm>
  TForm& OpenReport(TProject& project, const std::string& number) {
    project.SelectAll(false);
    TNode* node = project.FindNode(number);
    EXPECT_NE(node, nullptr) << number;
    node->SetSelected(true);
    Form().UpdateEnabling();
    Form().ActionViewReport->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(node->ReportWindows.empty()) << Messages.Texts();
    auto* report = dynamic_cast<TForm*>(node->ReportWindows.back());
    EXPECT_NE(report, nullptr) << number;
    report->resize(900, 640);
    QApplication::processEvents();
    return *report;
  }

  // The summary page's text lines, drawn on a recording canvas.
  static std::string SummaryText(TBaseReportForm& report, TRecordingCanvas& canvas) {
    report.DrawSummary(TReportDestination::Picture(canvas));
    std::string text;
    int lastY = -1;
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) {
      const int y = record.Args.size() > 1 ? record.Args[1] : 0;
      text += (y == lastY ? " | " : "\n") + record.Text;
      lastY = y;
    }
    return text;
  }
  static std::string SummaryText(TBaseReportForm& report) {
    TRecordingCanvas canvas(1000, 3000, 96);
    return SummaryText(report, canvas);
  }

  // The summary page as shown on screen, kept as a picture under the name; returns the image.
  QImage GrabSummary(TBaseReportForm& report, const std::string& name) {
    return GrabTab(report, report.TabSummary, report.SummaryTableBox, name);
  }
  // The same for the widget on a tab, the tab shown first.
  QImage GrabTab(TBaseReportForm& report, QWidget* tab, QWidget* widget, const std::string& name) {
    report.PageControl->setCurrentWidget(tab);
    QApplication::processEvents();
    return KeepPicture(*widget, QString::fromStdString(name));
  }

  // Dark pixels of a grab: the text and lines drawn on a white page.
  static int Dark(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
  }
};
