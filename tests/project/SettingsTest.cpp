// Tests of the program settings: defaults, text forms of flags and numbers, report layouts, the
// installation checks and form placement.
#include "project/Settings.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "platform/MessageDialog.h"
#include "platform/Registry.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/NetworkFolder.h"
#include "CommaLocale.h"

namespace {

// These tests drive the settings code from outside: they put values into a temporary user store,
// call LoadSettings, look at the object that Settings() returns, then call SaveSettings and read
// the store back through a separate registry object. That settings object outlives a single test,
// so the fixture resets it when it is torn down, and tests that reload assign a blank
// TProgramSettings first. Message boxes go to a scripted dialog, whose recorded requests show what
// the user would have been told. The form placement tests work without the fixture and either
// bring their own temporary store or need none.
const char* const SettingsKey = "\\Software\\Pluvexis\\Settings";

// A temporary user store and an installed program folder with its "examples/" and "data/" folders.
class SettingsTest : public ::testing::Test {
protected:
  // The default units follow the locale, so it is fixed here: under en_US the defaults are
  // English, under de_DE they are Metric, as DependentDefaults shows. Without this the expected
  // defaults would depend on the machine that runs the tests.
  SettingsTest() : Locale("LC_ALL", "en_US.UTF-8"), Hook(Dialogs) {
    // The path ends with "/" because the tests, and the folder values they expect, append names to
    // it directly. It lies inside the temporary store folder.
    ProgramFolder = Store.Path + "install/bin/";
    std::filesystem::create_directories(ProgramFolder + "examples");
    std::filesystem::create_directories(ProgramFolder + "data");
  }
  ~SettingsTest() override {
    // Settings() hands out one shared object, so values left here would reach the next test. The
    // machine store file name is set by a free function and outlasts the fixture in the same way.
    Settings() = TProgramSettings{};
    SetMachineStoreFile("");
  }

  // An ASSERT ends only the function it stands in. When the load fails, the failure is recorded
  // but the calling test carries on after Load().
  void Load() { ASSERT_TRUE(LoadSettings(ProgramFolder, "pluvexis")); }

  // Writes values into the user store as another run of the program would have left them.
  void StoreValues(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    // The second argument lets the key be created, which a fresh store needs. Stored passes false
    // instead, so that looking for a value does not add its key.
    ASSERT_TRUE(registry.OpenKey(key, true));
    for (const auto& [name, value] : values) registry.WriteString(name, value);
    // The values must be out of this object before LoadSettings reads the store through its own.
    registry.Flush();
  }

  // The result is nullopt both when the key is missing and when the key exists without that value,
  // so a test can compare with nullopt without knowing which of the two holds.
  std::optional<std::string> Stored(const std::string& key, const std::string& name) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (!registry.OpenKey(key, false)) return std::nullopt;
    return registry.ReadValue(name);
  }

  // The machine store is a file beside the program with the sections of an ini file. A second call
  // in the same test replaces its whole text.
  void WriteMachineStore(const std::string& text) {
    WriteTestFile(ProgramFolder + "machine.ini", text);
  }

  // The order of these members matters, as they are built from top to bottom: Hook takes Dialogs
  // in its constructor and so must come after it, and the constructor body needs Store.Path. They
  // are destroyed in reverse, so the hook goes before the dialog it refers to.
  TempStoreFolder Store;
  ScopedEnvironment Locale;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  std::string ProgramFolder;
};

// Every stored value of a fresh profile, as the table of settings gives it.
TEST_F(SettingsTest, FreshStoreGivesEveryDefaultAndSaveWritesThemAll) {
  Load();
  const TProgramSettings& settings = Settings();
  EXPECT_EQ(settings.ProgramFolder, ProgramFolder);
  // Without a network program folder the data folder in use is the installed one, so DataFolder
  // and DataDir1 agree here. NetworkFolderIsCheckedAtStart covers the case where they differ.
  EXPECT_EQ(settings.DataFolder, ProgramFolder + "data/");
  EXPECT_EQ(settings.ProjDir1, ProgramFolder + "examples/");
  EXPECT_EQ(settings.DataDir1, ProgramFolder + "data/");
  EXPECT_TRUE(settings.FirstRun);
  EXPECT_FALSE(settings.StartupSwitch);
  EXPECT_EQ(settings.NextPageNumber, 1);
  EXPECT_TRUE(Dialogs.Requests.empty());
  SaveSettings();

  const std::string examples = ProgramFolder + "examples/";
  // Flags are written as "1" or "0" and numbers as plain text. SkipMesgs and MergeItems are
  // strings with one digit per bit, 56 and 16 of them. A new stored setting needs a line here, or
  // the count below no longer matches.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Version", settings.VersionText}, {"Company", "{enter your company name here}"},
      {"ImpPath", "c:\\pluvexis\\pxdata\\"}, {"ProjPath", examples}, {"UpdatePath", "1"},
      {"TR20Path", "c:\\"}, {"SummaryFormat", ""}, {"GraphFormat", ""}, {"TableFormat", ""},
      {"ExportPath", ""}, {"NetProgPath", ""}, {"Sounds", "1"}, {"PrintColors", "1"},
      {"PrintPath", "0"}, {"PrintDate", "1"}, {"PrintTime", "0"}, {"ResetPage", "1"},
      {"MargL", "0.75"}, {"MargR", "0.75"}, {"MargT", "0.75"}, {"MargB", "0.75"},
      {"PrinterFontName", "Arial"}, {"PrinterFontSize", "-12"}, {"FocusField", "1"},
      {"SplashTime", "6"}, {"ExtToolTips", "1"}, {"EntryTips", "1"}, {"SummaryHelp", "1"},
      {"HelpReminder", "1"}, {"MultiWindow", "0"}, {"AllowBeta", "0"}, {"HelpOnTop", "0"},
      {"AllChambers", "0"}, {"AllStorms", "0"}, {"PeakTime", "0"}, {"GraphFirst", "1"},
      {"Graph3D", "1"}, {"LabelPeaks", "1"}, {"ListPeaks", "0"}, {"SeqNodeNum", "1"},
      {"OnTop", "1"}, {"Minimize", "1"}, {"SortDevices", "0"}, {"MaxUndoSteps", "50"},
      {"LockProject", "1"}, {"XSstretch", "1"}, {"XSlines", "6"}, {"XSoutline", "2"},
      {"ProLines", "6"}, {"LineWidth2D", "2"}, {"HydroNoteWidth", "45"}, {"ManPrints", "0"},
      {"SkipMesgs", std::string(56, '0')}, {"MergeItems", std::string(16, '1')},
      {"ReportOptions", ""}, {"ExtraPageHead", ""}, {"BackupInt", "0"}, {"ShowCmd", "0"},
      {"EventLookup", ""}, {"EventID", ""}, {"UnitsFile", "English"}, {"UnitsSystem", "English"},
      {"ShowRouting", "0"}, {"ListRouting", "1"}, {"CustomEvent", "1"}, {"AutoClose", "0"},
      {"ForceCAD", "0"}, {"ResizeGrids", "1"},
  };
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey(SettingsKey, false));
  // The count catches a value that is written but not listed, which the loop over the expected
  // names could not notice. The loop catches a listed value that is absent or has another text.
  EXPECT_EQ(registry.GetValueNames().size(), expected.size());
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(registry.ReadValue(name), text);
  }
  // These three can be read from the store but must not appear in it after a save. Naming them
  // shows which one was written when the count is off.
  for (const char* readOnly : {"AcadMachine", "ReportWidth", "ReportHeight"})
    EXPECT_FALSE(registry.ValueExists(readOnly)) << readOnly;
}

TEST_F(SettingsTest, ChangedValuesSurviveAReload) {
  Load();
  TProgramSettings& settings = Settings();
  settings.Company = "Storm & Co.";
  settings.Sounds = false;
  settings.MultiWindow = true;
  // 1.125 has an exact binary form and 0.1 has not, so the pair checks both a plain number and one
  // that depends on enough digits being written.
  settings.MargL = 1.125;
  settings.MargB = 0.1;
  settings.SplashTime = -3;
  settings.UnitsFile = "Custom metric";
  settings.UnitsSystem = TUnitsSystem::Metric;
  // The default has all sixteen bits set. 0x00F0 sets only bits 4 to 7, so bits lost or reversed
  // on the way through the store would show.
  settings.MergeItems = 0x00F0;
  // The store file is made of name=value lines. A value that itself holds an equals sign and a
  // line break must come back as one value and not be cut at either.
  settings.ReportOptions = "a=b\r\nc";
  SaveSettings();
  // Clearing the object makes sure that the values checked below come from the store and not from
  // memory. The reference taken above stays valid, because the assignment changes the object in
  // place.
  Settings() = TProgramSettings{};
  ASSERT_TRUE(LoadSettings(ProgramFolder, ""));
  // The save above left values in the store, so this load no longer counts as a first run.
  EXPECT_FALSE(settings.FirstRun);
  EXPECT_EQ(settings.Version, settings.VersionText);
  EXPECT_EQ(settings.Company, "Storm & Co.");
  EXPECT_FALSE(settings.Sounds);
  EXPECT_TRUE(settings.MultiWindow);
  EXPECT_EQ(settings.MargL, 1.125);
  EXPECT_EQ(settings.MargB, 0.1);  // general format keeps 15 digits, enough for 0.1 to return
  EXPECT_EQ(settings.SplashTime, -3);
  EXPECT_EQ(settings.UnitsFile, "Custom metric");
  EXPECT_EQ(settings.UnitsSystem, TUnitsSystem::Metric);
  EXPECT_EQ(settings.MergeItems, 0x00F0);
  EXPECT_EQ(settings.ReportOptions, "a=b\r\nc");
}

// Flags are on for any integer above 0, off for any other integer, and keep their default for text
// that is no integer; they are always written back as "1" or "0".
TEST_F(SettingsTest, FlagAndNumberTexts) {
  // The pointer to member lets one loop check a different flag in each case. The written column is
  // the text expected in the store after a save, which can differ from the text read: "2" and " 3
  // " both come back as "1".
  struct Case {
    const char* name;
    const char* text;
    bool TProgramSettings::*flag;
    bool expected;
    const char* written;
  };
  // For example, "-1" is a valid integer but not above 0, so PrintDate goes off although its
  // default is on, and "0" is written. "abc" is no integer, so OnTop stays on and PeakTime stays
  // off, each as its default says.
  const Case cases[] = {
      {"2 is on", "2", &TProgramSettings::PrintPath, true, "1"},
      {"-1 is off", "-1", &TProgramSettings::PrintDate, false, "0"},
      {"0 is off", "0", &TProgramSettings::Sounds, false, "0"},
      {"text keeps default on", "abc", &TProgramSettings::OnTop, true, "1"},
      {"text keeps default off", "abc", &TProgramSettings::PeakTime, false, "0"},
      {"empty keeps default", "", &TProgramSettings::GraphFirst, true, "1"},
      {"blanks around", " 3 ", &TProgramSettings::AllowBeta, true, "1"},
  };
  // The names stand in the same order as the cases, since both arrays are indexed by the same i. A
  // case added above needs its name at the same place here.
  const char* names[] = {"PrintPath", "PrintDate", "Sounds", "OnTop", "PeakTime", "GraphFirst",
                         "AllowBeta"};
  std::vector<std::pair<std::string, std::string>> values;
  for (size_t i = 0; i < std::size(cases); ++i) values.emplace_back(names[i], cases[i].text);
  // Numbers follow the same rule as flags: "many" and "abc" cannot be read, so MaxUndoSteps stays
  // at 50 and MargR at 0.75, while "9" and "1.5" are taken.
  values.push_back({"MaxUndoSteps", "many"});
  values.push_back({"XSlines", "9"});
  values.push_back({"MargR", "abc"});
  values.push_back({"MargT", "1.5"});
  StoreValues(SettingsKey, values);

  Load();
  // One load and one save serve all cases, which works because each case uses a setting of its
  // own.
  SaveSettings();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Settings().*cases[i].flag, cases[i].expected);
    EXPECT_EQ(Stored(SettingsKey, names[i]), cases[i].written);
  }
  EXPECT_EQ(Settings().MaxUndoSteps, 50);
  EXPECT_EQ(Settings().XSlines, 9);
  EXPECT_EQ(Settings().MargR, 0.75);
  EXPECT_EQ(Settings().MargT, 1.5);
  EXPECT_EQ(Stored(SettingsKey, "MargT"), "1.5");
}

// The developers' cross-checks in reports are switched on only in the store, by hand: the value
// is read and never written back.
TEST_F(SettingsTest, TheDevelopmentSwitchIsReadFromTheStoreOnly) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool expected;
  };
  const Case cases[] = {{"on", "1", true}, {"off", "0", false}, {"absent", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store file. Without removing it, the "0" stored by the second case would
    // still be there when the third expects no value.
    std::filesystem::remove(Store.Path + "settings.ini");
    if (c.stored) StoreValues(SettingsKey, {{"Development", *c.stored}});
    Load();
    EXPECT_EQ(Settings().Development, c.expected);
    // The value is turned round before the save so that writing it back would show: with "1"
    // stored the setting becomes false, and a save that included it would leave "0".
    Settings().Development = !c.expected;
    SaveSettings();
    EXPECT_EQ(Stored(SettingsKey, "Development"), c.stored) << "written back";
    Settings() = TProgramSettings{};
  }
}

// Margins are stored with "." whatever the C locale says.
TEST_F(SettingsTest, NumbersIgnoreTheCLocale) {
  StoreValues(SettingsKey, {{"MargT", "1.5"}});
  // The value is stored before the locale changes, as another run would have left it. In a comma
  // locale the C functions read "1.5" as 1 and print 0.75 as "0,75", so both directions are
  // checked.
  TCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  Load();
  EXPECT_EQ(Settings().MargT, 1.5);
  SaveSettings();
  // MargL was not stored beforehand, so this text is a default formatted by the save, while MargT
  // has been read and written again.
  EXPECT_EQ(Stored(SettingsKey, "MargL"), "0.75");
  EXPECT_EQ(Stored(SettingsKey, "MargT"), "1.5");
}

TEST_F(SettingsTest, DependentDefaults) {
  // A stored value can be present and still be unusable: a project folder that does not exist
  // gives way to the samples folder, and an empty font name to the default font.
  StoreValues(SettingsKey, {{"ProjPath", Store.Path + "no such folder/"}, {"PrinterFontName", ""}});
  Load();
  EXPECT_EQ(Settings().ProjPath, ProgramFolder + "examples/");
  EXPECT_EQ(Settings().PrinterFontName, "Arial");
  EXPECT_EQ(Settings().UnitsFile, "English");

  StoreValues(SettingsKey, {{"ProjPath", Store.Path}});
  // Nothing was saved after the first load, so UnitsFile is still not in the store and the second
  // load picks its default anew, this time from the German locale.
  ScopedEnvironment german("LC_ALL", "de_DE.UTF-8");
  Load();
  EXPECT_EQ(Settings().ProjPath, Store.Path);
  EXPECT_EQ(Settings().UnitsFile, "Metric");
  EXPECT_EQ(Settings().UnitsSystem, TUnitsSystem::Metric);
}

TEST_F(SettingsTest, UnitsSystemFallsBackOnTheUnitsFileThenEnglish) {
  struct Case {
    const char* name;
    const char* unitsSystem;
    const char* unitsFile;
    TUnitsSystem expected;
  };
  // The units file is consulted only when the stored system is not usable. "Imperial" with the
  // file "Metric" gives Metric, while "Imperial" with "Custom" gives English, because only the
  // file name Metric points to the metric system.
  const Case cases[] = {
      {"stored system wins", "Metric", "English", TUnitsSystem::Metric},
      {"any case", "english", "Metric", TUnitsSystem::English},
      {"no system, Metric set", "Imperial", "Metric", TUnitsSystem::Metric},
      {"no system, custom set", "Imperial", "Custom", TUnitsSystem::English},
      {"none is no system", "none", "Metric", TUnitsSystem::Metric},
      {"empty", "", "Custom", TUnitsSystem::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are overwritten in each round, so nothing of the case before is left and the
    // store need not be removed.
    StoreValues(SettingsKey, {{"UnitsSystem", c.unitsSystem}, {"UnitsFile", c.unitsFile}});
    Load();
    EXPECT_EQ(Settings().UnitsSystem, c.expected);
  }
}

// Every suppressible message, bit 55 included, must stay suppressed after a restart.
TEST_F(SettingsTest, AllFiftySixSuppressedMessageBitsSurvive) {
  Load();
  TSkipMessages skip;
  // Bits are counted from 0, so 55 is the last of the 56, and 54 beside it would expose a shift by
  // one.
  for (int bit : {1, 29, 54, 55}) skip.set(static_cast<size_t>(bit));
  Settings().SkipMesgs = skip;
  SaveSettings();
  // One character per bit is stored. A missing value becomes an empty text here, so the check
  // fails with size 0 instead of reading an empty optional.
  EXPECT_EQ(Stored(SettingsKey, "SkipMesgs").value_or("").size(), 56u);
  Settings() = TProgramSettings{};
  Load();
  EXPECT_EQ(Settings().SkipMesgs, skip);
}

TEST_F(SettingsTest, ReportSettingsAndKindsRoundTrip) {
  // The sizes under the general key are the defaults for each kind of report. Pond has a width of
  // its own but no height, so it gets 800 from its own key and 480 from here.
  StoreValues("\\Software\\Pluvexis\\Settings", {{"ReportWidth", "640"}, {"ReportHeight", "480"}});
  StoreValues("\\Software\\Pluvexis\\Reports", {{"Short", "state 1"}, {"Full", "state 2"}});
  StoreValues("\\Software\\Pluvexis\\Pond", {{"ReportWidth", "800"}});
  StoreValues("\\Software\\Pluvexis\\Pond\\Items", {{"Peak", "1,2,3"}, {"Volume", "4"}});
  Load();
  TProgramSettings& settings = Settings();
  ASSERT_EQ(settings.ReportSettings.size(), 2u);
  EXPECT_EQ(settings.ReportSettings[1].Name, "Full");
  EXPECT_EQ(settings.ReportSettings[1].State, "state 2");
  EXPECT_EQ(settings.ReportKind(ntPond).ReportWidth, 800);
  EXPECT_EQ(settings.ReportKind(ntPond).ReportHeight, 480);  // the general default
  // Reach has no key in the store, so its width comes from the general value.
  EXPECT_EQ(settings.ReportKind(ntReach).ReportWidth, 640);
  ASSERT_EQ(settings.ReportKind(ntPond).Items.size(), 2u);
  EXPECT_EQ(settings.ReportKind(ntPond).Items[0].Key, "Peak");
  EXPECT_EQ(settings.ReportKind(ntPond).Items[0].Items, "1,2,3");
  // ntAny has no report settings of its own, and asking for them raises an error.
  EXPECT_THROW(settings.ReportKind(ntAny), Exception);

  // Reading keeps the items in the store: a crash before SaveSettings must not lose them.
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Pond\\Items", "Peak"), "1,2,3");

  // The lists are replaced as a whole. The save must therefore remove entries that are no longer
  // in them, such as "Short" and "Peak", besides writing the new ones, or they would come back
  // with the next load.
  settings.ReportSettings = {{"Only", "state 3"}};
  settings.ReportKind(ntPond).Items = {{"Volume", "5"}};
  settings.ReportKind(ntOverview).Items = {{"All", "x"}};
  SaveSettings();
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Reports", "Short"), std::nullopt);
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Reports", "Only"), "state 3");
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Pond\\Items", "Peak"), std::nullopt);
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Pond\\Items", "Volume"), "5");
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Overview\\Items", "All"), "x");
  // Subcat had no stored height. The save writes the one it took over from the general default.
  EXPECT_EQ(Stored("\\Software\\Pluvexis\\Subcat", "ReportHeight"), "480");
}

TEST_F(SettingsTest, DamagedStoreFileIsTolerated) {
  std::filesystem::create_directories(Store.Path);
  // The first section header lacks its closing bracket, so Sounds=0 belongs to no known section
  // and the default stays on. The second header is whole: the nonsense line after it is skipped
  // and PrintTime=1 is still read.
  WriteTestFile(Store.Path + "settings.ini",
                "\x7F\x45LF garbage\n[Software\\Pluvexis\\Settings\nSounds=0\n"
                "[Software\\Pluvexis\\Settings]\nnonsense line\nPrintTime=1\n\xFF\xFE\n");
  Load();
  EXPECT_TRUE(Settings().Sounds);  // its key line is broken
  EXPECT_TRUE(Settings().PrintTime);
  SaveSettings();
  EXPECT_EQ(Stored(SettingsKey, "PrintTime"), "1");
}

TEST_F(SettingsTest, StartupSwitchFromTheCommandLine) {
  struct Case {
    const char* commandLine;
    bool quiet;
  };
  // A plain search for "/s" in any case would also hit "/srv" and "/sam/Sites.pxp". The switch has
  // to be recognised both ahead of the project name and directly attached to its end.
  const Case cases[] = {
      {"pluvexis /s project.pxp", true},
      {"pluvexis project.pxp", false},
      {"pluvexis project.pxp/S", true},
      // Folders are written with "/": a path is no switch.
      {"pluvexis /srv/a.pxp", false},
      {"pluvexis /home/sam/Sites.pxp", false},
      {"pluvexis \"/srv/My Sites/a.pxp\" /C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // Each load sets the switch anew: the cases that expect false come after cases that left it
    // true.
    ASSERT_TRUE(LoadSettings(ProgramFolder, c.commandLine));
    EXPECT_EQ(Settings().StartupSwitch, c.quiet);
  }
}

TEST_F(SettingsTest, MachineStoreNamesTheInstallationFolders) {
  std::string samples = Store.Path + "samples";
  std::string data = Store.Path + "appdata";
  std::filesystem::create_directories(samples);
  std::filesystem::create_directories(data);
  // The folders are written without a trailing slash, and the loaded paths have one added.
  WriteMachineStore("[Software\\Pluvexis]\nProjDir1=" + samples + "\nDataDir1=" + data + "\n");
  Load();
  EXPECT_EQ(Settings().ProjDir1, samples + "/");
  EXPECT_EQ(Settings().DataDir1, data + "/");
  // No project path is stored, so it falls back on the samples folder, here the one named in the
  // machine store.
  EXPECT_EQ(Settings().ProjPath, samples + "/");
  EXPECT_TRUE(std::filesystem::is_empty(data)) << "the access test leaves nothing behind";
}

// Run from a build tree, the data folder is the copy beside the program and the samples come from
// the source tree the build was made from.
TEST_F(SettingsTest, BuildTreeTakesTheSamplesOfItsSourceTree) {
  std::string source = Store.Path + "source/";
  std::string build = Store.Path + "source/build/debug/";
  // Only the source tree gets an "examples" folder and only the build tree a "data" folder, so
  // each expected path can come from one place alone.
  std::filesystem::create_directories(source + "examples");
  std::filesystem::create_directories(build + "data");
  // CMake records the source folder in its cache without a trailing slash, so the last character
  // is dropped before writing it.
  WriteTestFile(build + "CMakeCache.txt", "# cache\nCMAKE_HOME_DIRECTORY:INTERNAL=" +
                                              source.substr(0, source.size() - 1) + "\n");
  ASSERT_TRUE(LoadSettings(build, ""));
  EXPECT_EQ(Settings().ProjDir1, source + "examples/");
  EXPECT_EQ(Settings().DataDir1, build + "data/");
}

TEST_F(SettingsTest, BrokenInstallationShowsTheInstallationMessage) {
  struct Case {
    const char* name;
    const char* machineStore;  // %S: an existing folder, %M: a missing one
    bool removeData;
    const char* reason;
  };
  // With no machine store entry and no data folder beside the program there is no path to name, so
  // the reason is "not defined". A path that is named but leads nowhere, or to a plain file, is
  // quoted with a slash added.
  const Case cases[] = {
      {"no data folder", "", true, "Application data path not defined"},
      {"data folder missing", "[Software\\Pluvexis]\nDataDir1=%M\n", false,
       "Application data path does not exist:\r%M/"},
      {"data folder not a folder", "[Software\\Pluvexis]\nDataDir1=%F\n", false,
       "Application data path does not exist:\r%F/"},
  };
  std::string missing = Store.Path + "missing";
  std::string file = Store.Path + "plain-file";
  WriteTestFile(file, "x");
  // Each mark is replaced until none is left. The search restarts from the front after a
  // replacement, so the inserted path must not contain the mark itself.
  auto expand = [&](std::string text) {
    for (auto [mark, value] : {std::pair{"%M", missing}, std::pair{"%F", file}})
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, 2, value);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMachineStore(expand(c.machineStore));
    if (c.removeData) std::filesystem::remove_all(ProgramFolder + "data");
    // Earlier requests are dropped so that the count of one below belongs to this case alone.
    Dialogs.Requests.clear();
    EXPECT_FALSE(LoadSettings(ProgramFolder, ""));
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    const TMessageDialogRequest& request = Dialogs.Requests[0];
    EXPECT_EQ(request.HelpContext, 9140);
    EXPECT_EQ(request.Kind, mtError);
    EXPECT_TRUE(request.Buttons & mbOK);
    EXPECT_NE(request.Text.find("Your Pluvexis installation is incomplete\r\r" + expand(c.reason)),
              std::string::npos)
        << request.Text;
    // The first case removed the folder, and the later ones must fail for their own reason and not
    // for this one.
    std::filesystem::create_directories(ProgramFolder + "data");
  }
}

TEST_F(SettingsTest, MissingSamplesFolderIsReported) {
  std::filesystem::remove_all(ProgramFolder + "examples");
  EXPECT_FALSE(LoadSettings(ProgramFolder, ""));
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_NE(Dialogs.Requests[0].Text.find("Sample projects path not defined"), std::string::npos);
}

TEST_F(SettingsTest, DataFolderWithoutWriteAccessIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
  std::string data = ProgramFolder + "data/";
  // Read and execute rights remain, so the folder still exists and can be entered, and only the
  // creation of a file in it fails.
  std::filesystem::permissions(data, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_exec);
  bool loaded = LoadSettings(ProgramFolder, "");
  // The rights are restored before the first check, so that the folder can be cleaned up whatever
  // the checks say.
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_NE(Dialogs.Requests[0].Text.find(
                "User must have full access rights to data folder:\r" + data + "\r\rCannot create file "),
            std::string::npos)
      << Dialogs.Requests[0].Text;
}

// A limit on the size of the files the program may write (ulimit -f 0) is said as what it is,
// never as a want of access rights to the data folder nor as an incomplete installation.
TEST_F(SettingsTest, AFileSizeLimitIsSaidAsSuchNotAsMissingRights) {
  // The limit and the signal setting apply to a whole process, so the load runs in a child and
  // only its text comes back. In this process the limit would also hit the files of the other
  // tests. The first function prepares the child and the second makes the report.
  const std::string said = ReportFromChild(
      [] {
        signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails rather than ending it
        rlimit limit{};
        // The present limits are read first so that only the soft limit changes and the hard one
        // is passed back as it was.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [this] {
        const bool loaded = LoadSettings(ProgramFolder, "");
        return std::string(loaded ? "started" : "refused") + ": " +
               (Dialogs.Requests.empty() ? std::string() : Dialogs.Requests[0].Text);
      });
  // rfind with position 0 looks at the start of the text only, so this asks whether the report
  // begins with "refused: ".
  EXPECT_EQ(said.rfind("refused: ", 0), 0u) << said;
  EXPECT_NE(said.find("Pluvexis cannot write its files: the system limits the size of a file it may write "
                      "(ulimit -f) to 0 bytes, too little for a test file in the data folder " +
                      ProgramFolder + "data/"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(said.find("access rights"), std::string::npos) << said;
  EXPECT_EQ(said.find("incomplete"), std::string::npos) << said;
}

TEST(FormPlacement, KeyNameStopsAtTheFirstUnderscore) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // A name that starts with an underscore is kept whole, since cutting it there would leave an
  // empty key. An underscore further on cuts the name, even when nothing follows it.
  const Case cases[] = {{"TReportForm_3", "TReportForm"}, {"TReportForm_3_b", "TReportForm"},
                        {"TMainForm", "TMainForm"},       {"_Odd", "_Odd"},
                        {"Trailing_", "Trailing"},        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormKeyName(c.name), c.expected);
  }
}

TEST(FormPlacement, WindowsOfOneKindShareTheirPlacement) {
  TempStoreFolder store;
  EXPECT_FALSE(ReadFormPlacement("TReportForm_1").HasState);
  // Both numbered names are cut to TReportForm, so what window 1 writes is what window 2 reads.
  WriteFormPlacement("TReportForm_1", {wsNormal, 10, 20, 300, 200});
  TFormPlacement placement = ReadFormPlacement("TReportForm_2");
  EXPECT_TRUE(placement.Valid);
  EXPECT_EQ(placement.Left, 10);
  EXPECT_EQ(placement.Top, 20);
  EXPECT_EQ(placement.Width, 300);
  EXPECT_EQ(placement.Height, 200);

  // Maximized: only the state is written, the last normal bounds stay.
  WriteFormPlacement("TReportForm", {wsMaximized, 0, 0, 1920, 1080});
  // The state now says maximized while the width is still the 300 written before, so the window
  // has a normal size to return to.
  placement = ReadFormPlacement("TReportForm_9");
  EXPECT_EQ(placement.State, wsMaximized);
  EXPECT_EQ(placement.Width, 300);

  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\TReportForm", false));
  // A bound that is no number makes the bounds unusable, but the state is judged apart from them
  // and still counts as present.
  registry.WriteString("Top", "high");
  registry.Flush();
  placement = ReadFormPlacement("TReportForm");
  EXPECT_TRUE(placement.HasState);
  EXPECT_FALSE(placement.Valid);
}

TEST(FormPlacement, StoredBoundsAreUsedOnlyOnAnAttachedMonitor) {
  // Each monitor is given as left, top, right and bottom: two screens side by side, the second
  // spanning 1920 to 3200 across and ending higher, at 1024.
  const std::vector<TMonitorRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  struct Case {
    const char* name;
    TFormPlacement placement;
    TPlacementAction expected;
  };
  auto at = [](int32_t left, int32_t top, int32_t width) {
    return TFormPlacement{wsNormal, left, top, width, 100, true, true};
  };
  // At left 1720 a width of 400 ends at 2120, which lies on the second monitor, so the bounds are
  // kept. At left 3000 it ends at 3400, beyond the last edge at 3200. A top of 1075 with height
  // 100 ends at 1175, below 1080. A top of -5 is still accepted and -6 is not.
  const Case cases[] = {
      {"nothing stored", TFormPlacement{}, TPlacementAction::CenterDesigned},
      {"inside", at(100, 100, 400), TPlacementAction::UseStoredBounds},
      {"top-left corner is inside", at(-200, -5, 400), TPlacementAction::UseStoredBounds},
      {"right edge is outside (second monitor)", at(1720, 10, 400), TPlacementAction::UseStoredBounds},
      {"right edge of the last monitor", at(3000, 10, 400), TPlacementAction::CenterStoredSize},
      {"bottom edge is outside", at(100, 1075, 400), TPlacementAction::CenterStoredSize},
      {"above the screens", at(100, -6, 400), TPlacementAction::CenterStoredSize},
      {"monitor gone", at(4000, 100, 400), TPlacementAction::CenterStoredSize},
      {"huge values", at(INT32_MAX, INT32_MAX, INT32_MAX), TPlacementAction::CenterStoredSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseFormPlacement(c.placement, monitors), c.expected);
  }
  // With no monitor known no stored position can fit, but the stored size is still used.
  EXPECT_EQ(ChooseFormPlacement(at(0, 0, 10), {}), TPlacementAction::CenterStoredSize);
}

}  // namespace

namespace {

// A shared installation on a network gives the data folder only when it holds this program; when
// it does not, OK goes on with the local files and Cancel ends the start.
TEST_F(SettingsTest, NetworkFolderIsCheckedAtStart) {
  const std::string shared = Store.Path + "shared/";
  std::filesystem::create_directories(shared + "data");
  // The shared folder counts as an installation when it holds a file with the name of the running
  // program, so the test puts one there under its own name. The text inside plays no part in this
  // test.
  WriteTestFile(shared + RunningProgramName(), "program");
  const std::string empty = Store.Path + "empty";
  std::filesystem::create_directories(empty);
  struct Case {
    const char* name;
    std::string folder;
    int answer;  // to the "not found" message; mrNone: no message
    bool started;
    std::string dataFolder;
  };
  // The answer decides only whether the start goes on. In both cases without the program the data
  // folder stays the local one, even when Cancel ends the start.
  const Case cases[] = {
      {"none", "", mrNone, true, ProgramFolder + "data/"},
      {"a folder holding the program", shared, mrNone, true, shared + "data/"},
      {"a folder without it, OK", empty, mrOk, true, ProgramFolder + "data/"},
      {"a folder without it, Cancel", empty, mrCancel, false, ProgramFolder + "data/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreValues(SettingsKey, {{"NetProgPath", c.folder}});
    Dialogs.Requests.clear();
    // The answer must be queued before the load, because the message appears during it. Cases
    // without a message queue none.
    if (c.answer != mrNone) Dialogs.Answer(c.answer);
    EXPECT_EQ(LoadSettings(ProgramFolder, ""), c.started);
    EXPECT_EQ(Settings().DataFolder, c.dataFolder);
    if (c.answer == mrNone) {
      EXPECT_TRUE(Dialogs.Requests.empty()) << Dialogs.Texts();
    } else {
      ASSERT_EQ(Dialogs.Requests.size(), 1u);
      EXPECT_EQ(Dialogs.Requests[0].Text, "Error 150:  Pluvexis network files not found:\r\r" + empty +
                                              "/\r\rSelect OK to use local files for this session.");
      EXPECT_EQ(Dialogs.Requests[0].HelpContext, 9150);
    }
  }
}

}  // namespace
