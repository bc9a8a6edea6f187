// Windows on screens smaller than the one they were last used on: the main window comes back
// within the screen, and a dialog taller than the screen opens cut to it with its buttons in view.
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "MainTestSupport.h"
#include "NodeEditDriver.h"
#include "editors/DevEdit.h"
#include "editors/DevOrificeEdit.h"
#include "editors/PondEdit.h"
#include "platform/TestFiles.h"
#include "platform/qt/DialogPlacement.h"
#include "ui/ModalDriver.h"
#include "ui/TestPictures.h"
#include "HangGuard.h"

namespace {

namespace fs = std::filesystem;

constexpr int FinishMs = HangGuardMs;

// The integer values of one key of a settings file.
std::map<std::string, int> KeyValues(const std::string& settings, const std::string& key) {
  std::map<std::string, int> values;
  const std::size_t start = settings.find("[" + key + "]");
  if (start == std::string::npos) return values;
  std::size_t line = settings.find('\n', start) + 1;
  while (line < settings.size() && settings[line] != '[') {
    const std::size_t end = settings.find('\n', line);
    const std::string text = settings.substr(line, end - line);
    if (const std::size_t equals = text.find('='); equals != std::string::npos)
      values[text.substr(0, equals)] = std::atoi(text.c_str() + equals + 1);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return values;
}

class ScreenFitTest : public MainFormTest {};

// The program saved a 1366 x 768 window last time; it starts now on a smaller screen, opens a
// project and ends. The window it kept, as it saves it at the end, stands within the screen.
TEST_F(ScreenFitTest, TheMainWindowSavedOnALargerScreenComesBackWithinTheScreen) {
  struct Case {
    const char* name;
    int width, height;  // the screen's pixels
    int dotsPerInch;    // 192 is a scale factor of 2
  };
  const Case cases[] = {
      {"a 1024 x 600 screen", 1024, 600, 96},
      {"a 1920 x 1080 screen at scale factor 2", 1920, 1080, 192},
  };
  const std::string folder = Folder + "screens/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string config = folder + "config/";
    const std::string runtime = folder + "runtime/";
    fs::remove_all(config);
    fs::create_directories(config);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    WriteTestFile(config + "settings.ini",
                  "[Software\\Pluvexis\\MainForm]\nState=0\nLeft=0\nTop=0\nWidth=1366\nHeight=768\n");
    const std::string screens = folder + "screens.json";
    WriteTestFile(screens, "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": " +
                               std::to_string(c.width) + ", \"height\": " + std::to_string(c.height) +
                               ", \"logicalDpi\": " + std::to_string(c.dotsPerInch) +
                               ", \"logicalBaseDpi\": 96}]}");
    fs::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/shell/Site.pxp", folder + "Site.pxp",
                  fs::copy_options::overwrite_existing);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    environment.insert("PLUVEXIS_CONFIG_DIR", QString::fromStdString(config));
    environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + screens));
    environment.remove("PLUVEXIS_INSTANCE");
    environment.remove("QT_SCALE_FACTOR");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(folder));
    program.start(PLUVEXIS_PROGRAM, {"Site.pxp", "/S", "/C", "/E"});
    ASSERT_TRUE(program.waitForFinished(FinishMs)) << "the program hung";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    // The screen in the program's own (logical) pixels, as windows are placed and saved.
    const int scale = c.dotsPerInch / 96;
    const QRect screen(0, 0, c.width / scale, c.height / scale);
    std::map<std::string, int> kept = KeyValues(ReadTestFile(config + "settings.ini"), "Software\\Pluvexis\\MainForm");
    const QRect window(kept["Left"], kept["Top"], kept["Width"], kept["Height"]);
    EXPECT_FALSE(window.isEmpty());
    EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                         << window.height() << " on " << screen.width() << "x" << screen.height();
  }
}

// The screens of the small-screen cases, in the program's own (logical) pixels.
constexpr const char* SmallScreenVariable = "PLUVEXIS_TEST_SMALL_SCREEN";

// The pond editor of a pond with every outlet is taller than a 500-line screen and than a 1080-line
// one at scale factor 2: it opens within the screen, OK and Cancel in view; and each outlet's
// dialog opened from it fits the screen, not the editor it came from. The tests' own screen is
// larger, so each screen runs this test again in a process of its own started on that screen.
TEST_F(ScreenFitTest, ADialogTallerThanTheScreenOpensCutToItWithItsButtonsInView) {
  if (!qEnvironmentVariableIsSet(SmallScreenVariable)) {
    struct Case {
      const char* name;
      int width, height, dotsPerInch;
    };
    const Case cases[] = {
        {"an 800 x 500 screen", 800, 500, 96},
        {"a 1920 x 1080 screen at scale factor 2", 1920, 1080, 192},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string screens = Folder + "screens.json";
      WriteTestFile(screens, "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": " +
                                 std::to_string(c.width) + ", \"height\": " + std::to_string(c.height) +
                                 ", \"logicalDpi\": " + std::to_string(c.dotsPerInch) +
                                 ", \"logicalBaseDpi\": 96}]}");
      const int scale = c.dotsPerInch / 96;
      QProcess run;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + screens));
      environment.insert(SmallScreenVariable, QStringLiteral("%1x%2").arg(c.width / scale).arg(c.height / scale));
      environment.remove("QT_SCALE_FACTOR");
      run.setProcessEnvironment(environment);
      run.setProcessChannelMode(QProcess::MergedChannels);
      run.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ScreenFitTest.ADialogTallerThanTheScreenOpensCutToItWithItsButtonsInView"});
      ASSERT_TRUE(run.waitForFinished(FinishMs)) << "the test hung";
      const std::string output = run.readAll().toStdString();
      EXPECT_EQ(run.exitCode(), 0) << output;
      EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
    return;
  }

  // On the small screen.
  const QStringList wanted = qEnvironmentVariable(SmallScreenVariable).split('x');
  ASSERT_EQ(wanted.size(), 2);
  const std::string file = Folder + "AllOutlets.pxp";
  fs::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/AllOutlets.pxp", file, fs::copy_options::overwrite_existing);
  TProject* project = Form().OpenProject(file, true);
  ASSERT_NE(project, nullptr);
  project->SelectAll(false);
  project->FindNode("1P")->SetSelected(true);
  Form().UpdateEnabling();
  bool shown = false;
  WhenModal<TPondEditForm>([&](TPondEditForm& editor) {
    shown = true;
    const QRect area = editor.screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(wanted[0].toInt(), wanted[1].toInt())) << "not on the small screen";
    const QRect frame = editor.geometry().marginsAdded(DialogFrameMargins(editor));
    EXPECT_TRUE(area.contains(frame)) << frame.width() << " x " << frame.height() << " at " << frame.x() << ","
                                      << frame.y() << " on " << area.width() << " x " << area.height();
    EXPECT_TRUE(editor.PageControl->isVisible()) << "the fields are not shown";
    for (QPushButton* button : {editor.btnOK, editor.btnCancel, editor.btnApply}) {
      SCOPED_TRACE(button->text().toStdString());
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(editor.rect().contains(QRect(button->mapTo(&editor, QPoint(0, 0)), button->size())))
          << "the button is cut off";
    }
    KeepPicture(editor, QStringLiteral("pond-editor-on-a-%1-line-screen.png").arg(area.height()));
    // Each outlet's dialog, opened from the editor cut to the screen, fits the screen, not the
    // editor: as wide as its fields ask where the screen has room, else as the screen.
    const int outlets = editor.OutletTable->UsedRowCount();
    EXPECT_GE(outlets, 10);
    for (int row = 0; row < outlets; ++row) {
      SCOPED_TRACE("outlet row " + std::to_string(row + 1));
      bool opened = false;
      WhenModal<TDevEditForm>([&](TDevEditForm& device) {
        opened = true;
        const QRect frame = device.geometry().marginsAdded(DialogFrameMargins(device));
        EXPECT_TRUE(area.contains(frame)) << frame.width() << " x " << frame.height() << " at " << frame.x() << ","
                                          << frame.y();
        if (const auto* scroller = device.findChild<QScrollArea*>()) {
          const int asked = scroller->widget()->sizeHint().width();
          EXPECT_TRUE(scroller->viewport()->width() >= asked || frame.width() >= area.width() - 1)
              << "its fields have " << scroller->viewport()->width() << " of the " << asked << " pixels they ask in a "
              << frame.width() << "-pixel dialog";
          EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "its fields scroll sideways";
        }
        if (qobject_cast<TDevOrificeEditForm*>(&device))
          KeepPicture(device, QStringLiteral("orifice-on-a-%1-line-screen.png").arg(area.height()));
        device.reject();
      });
      DoubleClickRow(editor.OutletTable, row);
      EXPECT_TRUE(opened);
    }
    editor.reject();
  });
  Form().ActionNodeEdit->trigger();
  EXPECT_TRUE(shown);
}

}  // namespace
