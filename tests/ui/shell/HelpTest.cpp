// The help pages and the ways to them: a page for every topic the program names, the Help menu,
// F1 and the welcome prompt's tutorial, with the desktop's opener replaced by a recorder.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HelpContextScan.h"
#include "MainTestSupport.h"
#include "platform/qt/QtMessageDialog.h"
#include "platform/qt/QtServices.h"
#include "reports/ChamberReport.h"
#include "reports/UHReport.h"
#include "runoff/forms/RainSourcesForm.h"
#include "shell/GetXY.h"
#include "shell/UnitsSet.h"
#include "forms/HelpCommands.h"
#include "forms/Input2.h"
#include "ui/ModalDriver.h"
#include "ui/TestPictures.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceRoot = fs::path(PLUVEXIS_DATA).parent_path();
const fs::path HelpFolder = fs::path(PLUVEXIS_DATA) / "help";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every topic the sources name has its page; the contents (0) is the index page. The failure lists
// each missing page with where its topic is used, ready to be written.
TEST(HelpPagesTest, EveryHelpContextOfTheSourcesHasItsPage) {
  const helpscan::TContexts contexts = helpscan::TScanner(SourceRoot).Scan();
  // The scan must see a topic written down in each of the habits it knows, or a scan that found
  // nothing would pass: a named constant, a form's constant, a list, a table of pairs, a table of
  // structures, a literal argument of a call and of a constructor, a property, a numbered message.
  for (int known : {800, 4400, 4150, 6310, 1093, 9187, 9750, 5710, 5210, 9028, 10000})
    EXPECT_TRUE(contexts.count(known)) << known;
  std::string missing;
  for (const auto& [context, places] : contexts) {
    const std::string page = context == 0 ? "index.html" : std::to_string(context) + ".html";
    if (fs::exists(HelpFolder / page)) continue;
    missing += "  data/help/" + page + "  used at";
    for (const std::string& place : places) missing += " " + place;
    missing += "\n";
  }
  EXPECT_TRUE(missing.empty()) << "help pages to write:\n" << missing;
}

// Each page has a title and a heading, leads back to the contents and is listed there, and each of
// its links to a local page finds it.
TEST(HelpPagesTest, PagesAreCompleteListedAndTheirLinksLeadSomewhere) {
  int pages = 0;
  const std::regex link(R"(href="([^"#:]+)(#[^"]*)?")");
  const std::string contents = ReadAll(HelpFolder / "index.html");
  for (const auto& entry : fs::directory_iterator(HelpFolder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    const std::string name = entry.path().filename().string();
    const std::string text = ReadAll(entry.path());
    SCOPED_TRACE(name);
    EXPECT_NE(text.find("<title>"), std::string::npos);
    EXPECT_NE(text.find("<h1>"), std::string::npos);
    if (name != "index.html") { EXPECT_NE(text.find("href=\"index.html\""), std::string::npos); }
    if (std::isdigit(static_cast<unsigned char>(name[0]))) {
      EXPECT_NE(contents.find("href=\"" + name + "\""), std::string::npos) << name << " is not in the contents";
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(fs::exists(HelpFolder / (*it)[1].str())) << (*it)[1].str();
  }
  EXPECT_GT(pages, 100);
}

// The program has no web site of its own: an address under its name, on any page, leads nowhere.
TEST(HelpPagesTest, NoPageSendsTheUserToAWebSiteOfTheProgramsOwn) {
  const std::regex ownSite(R"((https?://|mailto:|www\.)[^"<\s]*pluvexis)", std::regex::icase);
  for (const auto& entry : fs::directory_iterator(HelpFolder)) {
    if (entry.path().extension() != ".html") continue;
    const std::string text = ReadAll(entry.path());
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, ownSite)) << entry.path().filename() << ": " << found.str();
  }
}

class HelpTest : public MainFormTest {
protected:
  HelpTest() {
    PlatformServices().Help = &qtHelp;
    PlatformServices().Shell = &shell;
    Settings().HelpFolder = HelpFolder.string() + "/";
  }
  std::string Page(const std::string& name) const { return (HelpFolder / name).string(); }

  QAction* HelpItem(const char* caption) { return MenuItem(Form().HelpMenu, caption); }

  TQtHelpService qtHelp;
  TRecordingShell shell;
};

TEST_F(HelpTest, TopicsOpenTheirPageAndATopicWithoutOneTheIndex) {
  PlatformServices().Help->ShowHelpContext(4400);
  EXPECT_EQ(shell.Last(), Page("4400.html"));
  PlatformServices().Help->ShowHelpContext(0);
  EXPECT_EQ(shell.Last(), Page("index.html"));
  PlatformServices().Help->ShowHelpContext(123456);
  EXPECT_EQ(shell.Last(), Page("index.html"));
  EXPECT_TRUE(Messages.Requests.empty());
}

TEST_F(HelpTest, WithoutTheHelpFolderOrAnOpenerTheUserIsTold) {
  Settings().HelpFolder = Folder + "nohelp/";
  PlatformServices().Help->ShowHelpContext(4400);
  EXPECT_TRUE(shell.Opened.empty());
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_NE(Messages.Requests[0].Text.find("nohelp"), std::string::npos);

  Settings().HelpFolder = HelpFolder.string() + "/";
  shell.Succeeds = false;
  PlatformServices().Help->ShowHelpContext(4400);
  ASSERT_EQ(Messages.Requests.size(), 2u);
  EXPECT_NE(Messages.Requests[1].Text.find("4400.html"), std::string::npos);
}

TEST_F(HelpTest, HelpMenuCommandsOpenTheirPages) {
  struct Case {
    const char* caption;
    std::string opened;
  };
  const Case cases[] = {
      {"&Contents", Page("index.html")},
      {"&Index", Page("keywords.html")},
      {"&Tutorials", Page("10000.html")},
      {"Reference &Manual", Page("manual.html")},
      {"&Support Page", Page("support.html")},
  };
  Form();
  Messages.Requests.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QAction* item = HelpItem(c.caption);
    ASSERT_TRUE(item);
    shell.Opened.clear();
    item->trigger();
    EXPECT_EQ(shell.Opened, std::vector<std::string>{c.opened});
  }
  // The tool bar's Contents button is the menu's item.
  EXPECT_TRUE(Form().ToolBar->actions().contains(HelpItem("&Contents")));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(HelpTest, HelpSettingsLeadToOtherPagesOrAddressesAndAMissingPageIsReported) {
  Settings().ManualPage = "4400.html";
  Settings().SupportPage = "mailto:support@pluvexis.example";
  Settings().HelpIndex = "gone.html";
  HelpItem("Reference &Manual")->trigger();
  EXPECT_EQ(shell.Last(), Page("4400.html"));
  HelpItem("&Support Page")->trigger();
  EXPECT_EQ(shell.Last(), "mailto:support@pluvexis.example");
  shell.Opened.clear();
  HelpItem("&Index")->trigger();
  EXPECT_TRUE(shell.Opened.empty());
  EXPECT_TRUE(Shown("Help page not found:\r" + Page("gone.html")));
  // The change list ships in the data folder; one beside the program (an installation's) comes
  // first, and a missing one is reported rather than passed over.
  shell.Opened.clear();
  HelpItem("Software Cha&nges")->trigger();
  EXPECT_EQ(shell.Opened, std::vector<std::string>{Settings().DataFolder + "Changes.htm"});
  Settings().DataFolder = Folder;
  HelpItem("Software Cha&nges")->trigger();
  EXPECT_TRUE(Shown("Help page not found:\r" + Folder + "Changes.htm"));
}

TEST_F(HelpTest, F1InADialogOpensThatDialogsPage) {
  TMainForm& window = Form();
  OpenReportFixture();
  window.UpdateEnabling();
  bool driven = false;
  WhenModal<TGetXYForm>([&](TGetXYForm& dialog) {
    driven = true;
    QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(focus, Qt::Key_F1);
  });
  window.ActionDiagPanToXY->trigger();
  EXPECT_TRUE(driven);
  EXPECT_EQ(shell.Opened, std::vector<std::string>{Page(std::to_string(TGetXYForm::FormHelpContext) + ".html")});
}

// F1 in a message box opens the box's own topic, or, for a box of none, the topic of the dialog
// that asked it, never the main window's beneath both: the boxes of Settings > Units on screen.
TEST_F(HelpTest, F1InAMessageBoxOpensItsTopicElseThatOfTheDialogThatAskedIt) {
  TMainForm& window = Form();
  OpenReportFixture();  // nodes: changing the input units is warned of
  // Boxes on screen from here on: the window's start and the opening answered as scripted.
  TQtMessageDialog onScreen;
  TMessageDialogHookScope boxes(onScreen);
  // Chooses another entry of a choice as the user does.
  const auto chooseAnother = [](TInput2Frame* choice) {
    choice->SetIndex(choice->GetIndex() == 0 ? 1 : 0);
    emit choice->Field->activated(choice->Field->currentIndex());
  };
  struct Case {
    const char* name;
    TInput2Frame* TUnitsSetForm::*choice;
    int topic;
  };
  const Case cases[] = {
      {"new calculation units, a box of no topic: the Units topic", &TUnitsSetForm::CalcUnits, 6070},
      {"new input units, a box of its own topic", &TUnitsSetForm::InputUnits, 6072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.Opened.clear();
    bool pressed = false;
    WhenModal<TUnitsSetForm>([&](TUnitsSetForm& form) {
      WhenModal<TMessageDialogForm>([&](TMessageDialogForm& box) {
        pressed = true;
        KeepPicture(box, QStringLiteral("units-box-%1.png").arg(c.topic));
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_F1);
        box.ButtonFor(mrOk)->click();
      });
      chooseAnother(form.*c.choice);
      form.reject();
    });
    window.ActionSetUnits->trigger();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(shell.Opened, std::vector<std::string>{Page(std::to_string(c.topic) + ".html")});
  }
}

TEST_F(HelpTest, F1InTheMainWindowOpensItsPageOrThatOfTheStatusBar) {
  TMainForm& window = Form();
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_F1);
  EXPECT_EQ(shell.Last(), Page("800.html"));
  EXPECT_EQ(HelpContextOf(window.statusBar()), 960);
}

// F1 on an item of the Project menu, or on one of its submenus, opens that item's page.
TEST_F(HelpTest, F1OnAProjectMenuItemOpensItsPage) {
  TMainForm& window = Form();
  OpenReportFixture();  // the items that need a project are enabled
  window.UpdateEnabling();
  const std::map<std::string, int> someTopics = {
      {"&Open...", 1010}, {"&Import", 1080},   {"&TR-20...", 1085}, {"&Ground Cover Lookup Table...", 1121},
      {"Sa&ve All", 1045}, {"Save &As...", 1050}, {"C&lose All", 1035}, {"E&xit", 1110}};
  int checked = 0;
  std::vector<std::pair<QMenu*, QAction*>> items;
  const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      items.emplace_back(menu, action);
      if (action->menu()) collect(action->menu());
    }
  };
  collect(window.ProjectMenu);
  ASSERT_GT(items.size(), 20u);
  for (const auto& [menu, action] : items) {
    const std::string caption = action->text().section(QLatin1Char('\t'), 0, 0).toStdString();
    SCOPED_TRACE(caption);
    menu->popup(window.geometry().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(action);
    shell.Opened.clear();
    QTest::keyClick(menu, Qt::Key_F1);
    menu->hide();
    ASSERT_EQ(shell.Opened.size(), 1u);
    EXPECT_NE(shell.Opened[0], Page("index.html")) << "not the contents";
    EXPECT_TRUE(fs::exists(shell.Opened[0])) << shell.Opened[0];
    if (const auto known = someTopics.find(caption); known != someTopics.end()) {
      EXPECT_EQ(shell.Opened[0], Page(std::to_string(known->second) + ".html"));
      ++checked;
    }
  }
  EXPECT_EQ(checked, int(someTopics.size()));
}

TEST_F(HelpTest, TheWelcomePromptsTutorialOpensTheTutorialPage) {
  Settings().StartupSwitch = false;
  TMainForm& window = Form();
  Messages.Requests.clear();
  Messages.Answer(mrYes);
  window.ShowMainWindow("");
  EXPECT_TRUE(Shown("Do you want to read the Tutorial?"));
  EXPECT_EQ(shell.Opened, std::vector<std::string>{Page("10000.html")});
  // The tutorial walks through the example project that ships with the program.
  const std::string tutorial = ReadAll(HelpFolder / "10000.html");
  EXPECT_NE(tutorial.find("Example.pxp"), std::string::npos);
  EXPECT_TRUE(fs::exists(SourceRoot / "examples" / "Example.pxp"));
}

// The library viewers' "Get Updates..." lead to the page on adding library files, or to the
// address an installation set.
TEST_F(HelpTest, TheLibraryViewersUpdatesButtonsOpenTheirPage) {
  TMainForm& window = Form();
  Messages.Requests.clear();
  WhenModal<TChamberReportForm>([](TChamberReportForm& viewer) { viewer.DownloadButton->click(); });
  window.ActionViewChamber->trigger();
  Settings().UnitHydroUpdatesPage = "https://example.org/unit-hydrographs";
  WhenModal<TUHReportForm>([](TUHReportForm& viewer) { viewer.DownloadButton->click(); });
  window.ActionViewUH->trigger();
  EXPECT_EQ(shell.Opened,
            (std::vector<std::string>{Page("library-updates.html"), "https://example.org/unit-hydrographs"}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

// The rainfall dialog's library buttons lead to the shipped page on where storms and rainfall data
// come from: the program fetches nothing, so no button may lead to an address that is not there.
TEST_F(HelpTest, TheRainfallLibraryButtonsOpenTheShippedSupportPage) {
  TMainForm& window = Form();
  Messages.Requests.clear();
  WhenModal<TRainSourcesForm>([](TRainSourcesForm& dialog) {
    dialog.btnStormLibrary->click();
    dialog.btnIDFlibrary->click();
    dialog.btnPFDdownload->click();
    dialog.reject();
  });
  window.ActionViewRainfall->trigger();
  EXPECT_EQ(shell.Opened, std::vector<std::string>(3, Page("support.html")));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  const std::string page = ReadAll(HelpFolder / "support.html");
  for (const char* section : {"id=\"support\"", "id=\"storms\"", "id=\"idf\"", "id=\"pfd\""})
    EXPECT_NE(page.find(section), std::string::npos) << section;
  // A help folder without the page says so rather than opening nothing.
  Settings().HelpFolder = Folder;
  shell.Opened.clear();
  WhenModal<TRainSourcesForm>([](TRainSourcesForm& dialog) {
    dialog.btnStormLibrary->click();
    dialog.reject();
  });
  window.ActionViewRainfall->trigger();
  EXPECT_TRUE(shell.Opened.empty());
  EXPECT_TRUE(Shown("Help page not found:\r" + Folder + "support.html"));
}

}  // namespace
