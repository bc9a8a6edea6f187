// The program-wide settings and their loading from and saving to the settings store.
#include "project/Settings.h"

#include <sys/resource.h>

#include <cerrno>
#include <fstream>
#include <string_view>
#include <variant>

#include "platform/Registry.h"
#include "project/CommandLine.h"
#include "project/Futils.h"
#include "project/NetworkFolder.h"
#include "project/Sutils.h"

namespace {

const char* const SettingsKey = "\\Software\\Pluvexis\\Settings";
const char* const ReportsKey = "\\Software\\Pluvexis\\Reports";
const char* const ProgramKey = "\\Software\\Pluvexis";
const char* const ItemsSubkey = "Items";

// One stored value of the plain kinds: text, flag ("1"/"0"), integer or general-format number.
using TSettingMember = std::variant<std::string TProgramSettings::*, bool TProgramSettings::*,
                                    int32_t TProgramSettings::*, double TProgramSettings::*>;

struct TSettingEntry {
  const char* Name;
  TSettingMember Member;
  bool Saved = true;  // false: read only
};

using S = TProgramSettings;

// In the order they are saved. SkipMesgs, MergeItems and UnitsSystem have text forms of their own.
const TSettingEntry SettingEntries[] = {
    {"Version", &S::Version},
    {"Company", &S::Company},
    {"ImpPath", &S::ImpPath},
    {"ProjPath", &S::ProjPath},
    {"UpdatePath", &S::UpdatePath},
    {"TR20Path", &S::TR20Path},
    {"SummaryFormat", &S::SummaryFormat},
    {"GraphFormat", &S::GraphFormat},
    {"TableFormat", &S::TableFormat},
    {"ExportPath", &S::ExportPath},
    {"NetProgPath", &S::NetProgPath},
    {"Sounds", &S::Sounds},
    {"PrintColors", &S::PrintColors},
    {"PrintPath", &S::PrintPath},
    {"PrintDate", &S::PrintDate},
    {"PrintTime", &S::PrintTime},
    {"ResetPage", &S::ResetPage},
    {"MargL", &S::MargL},
    {"MargR", &S::MargR},
    {"MargT", &S::MargT},
    {"MargB", &S::MargB},
    {"PrinterFontName", &S::PrinterFontName},
    {"PrinterFontSize", &S::PrinterFontSize},
    {"FocusField", &S::FocusField},
    {"SplashTime", &S::SplashTime},
    {"ExtToolTips", &S::ExtToolTips},
    {"EntryTips", &S::EntryTips},
    {"SummaryHelp", &S::SummaryHelp},
    {"HelpReminder", &S::HelpReminder},
    {"MultiWindow", &S::MultiWindow},
    {"AllowBeta", &S::AllowBeta},
    {"HelpOnTop", &S::HelpOnTop},
    {"AllChambers", &S::AllChambers},
    {"AllStorms", &S::AllStorms},
    {"PeakTime", &S::PeakTime},
    {"GraphFirst", &S::GraphFirst},
    {"Graph3D", &S::Graph3D},
    {"LabelPeaks", &S::LabelPeaks},
    {"ListPeaks", &S::ListPeaks},
    {"SeqNodeNum", &S::SeqNodeNum},
    {"OnTop", &S::OnTop},
    {"Minimize", &S::Minimize},
    {"SortDevices", &S::SortDevices},
    {"MaxUndoSteps", &S::MaxUndoSteps},
    {"LockProject", &S::LockProject},
    {"XSstretch", &S::XSstretch},
    {"XSlines", &S::XSlines},
    {"XSoutline", &S::XSoutline},
    {"ProLines", &S::ProLines},
    {"LineWidth2D", &S::LineWidth2D},
    {"HydroNoteWidth", &S::HydroNoteWidth},
    {"ManPrints", &S::ManPrints},
    {"ReportOptions", &S::ReportOptions},
    {"ExtraPageHead", &S::ExtraPageHead},
    {"BackupInt", &S::BackupInt},
    {"ShowCmd", &S::ShowCmd},
    {"EventLookup", &S::EventLookup},
    {"EventID", &S::EventID},
    {"UnitsFile", &S::UnitsFile},
    {"ShowRouting", &S::ShowRouting},
    {"ListRouting", &S::ListRouting},
    {"CustomEvent", &S::CustomEvent},
    {"AcadMachine", &S::AcadMachine, false},
    {"Development", &S::Development, false},
    {"AutoClose", &S::AutoClose},
    {"ForceCAD", &S::ForceCAD},
    {"ResizeGrids", &S::ResizeGrids},
    {"ReportWidth", &S::ReportWidth, false},
    {"ReportHeight", &S::ReportHeight, false},
    {"HelpIndex", &S::HelpIndex, false},
    {"ManualPage", &S::ManualPage, false},
    {"SupportPage", &S::SupportPage, false},
    {"ChamberUpdatesPage", &S::ChamberUpdatesPage, false},
    {"UnitHydroUpdatesPage", &S::UnitHydroUpdatesPage, false},
};

// A flag is on when its text is an integer above 0; text that is no integer gives the default.
bool TextToFlag(const std::string& text, bool defaultValue) {
  try {
    return StrToInt(text) > 0;
  } catch (const Exception&) {
    return defaultValue;
  }
}

std::string FlagToText(bool value) { return value ? "1" : "0"; }

// Reads one value into the settings; missing, empty or unreadable text keeps the default.
void ReadEntry(const TRegistry& registry, const TSettingEntry& entry, TProgramSettings& settings) {
  std::string text = registry.ReadString(entry.Name);
  std::visit(
      [&](auto member) {
        auto& field = settings.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (!text.empty()) field = text;
        } else if constexpr (std::is_same_v<T, bool>) {
          field = TextToFlag(text, field);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          field = StrToIntDef(text, field);
        } else {
          field = StrToFloatDef(text, field);
        }
      },
      entry.Member);
}

std::string EntryText(const TSettingEntry& entry, const TProgramSettings& settings) {
  return std::visit(
      [&](auto member) -> std::string {
        const auto& field = settings.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>)
          return field;
        else if constexpr (std::is_same_v<T, bool>)
          return FlagToText(field);
        else if constexpr (std::is_same_v<T, int32_t>)
          return IntToStr(field);
        else
          return FloatToStrG(field);
      },
      entry.Member);
}

std::string ReportKindKey(int kind) {
  return std::string(ProgramKey) + "\\" + ReportTypeToStr(static_cast<TNodeType>(kind));
}

void ReadReports(TRegistry& registry, TProgramSettings& settings) {
  settings.ReportSettings.clear();
  if (registry.OpenKey(ReportsKey, false))
    for (const std::string& name : registry.GetValueNames())
      settings.ReportSettings.push_back({name, registry.ReadString(name)});

  for (int kind = FirstReportKind; kind <= LastReportKind; ++kind) {
    TReportKindSettings& report = settings.ReportKind(kind);
    report.ReportWidth = settings.ReportWidth;
    report.ReportHeight = settings.ReportHeight;
    report.Items.clear();
    if (!registry.OpenKey(ReportKindKey(kind), false)) continue;
    report.ReportWidth = StrToIntDef(registry.ReadString("ReportWidth"), settings.ReportWidth);
    report.ReportHeight = StrToIntDef(registry.ReadString("ReportHeight"), settings.ReportHeight);
    // The items stay in the store until SaveSettings rewrites them, so a crash cannot lose them.
    if (!registry.OpenKey(ItemsSubkey, false)) continue;
    for (const std::string& key : registry.GetValueNames())
      report.Items.push_back({key, registry.ReadString(key)});
  }
}

void WriteReports(TRegistry& registry, const TProgramSettings& settings) {
  registry.DeleteKey(ReportsKey);
  registry.OpenKey(ReportsKey, true);
  for (const TReportSettings& report : settings.ReportSettings)
    registry.WriteString(report.Name, report.State);

  for (int kind = FirstReportKind; kind <= LastReportKind; ++kind) {
    const TReportKindSettings& report = settings.ReportKinds[kind - FirstReportKind];
    std::string key = ReportKindKey(kind);
    registry.OpenKey(key, true);
    registry.WriteString("ReportWidth", IntToStr(report.ReportWidth));
    registry.WriteString("ReportHeight", IntToStr(report.ReportHeight));
    registry.DeleteKey(key + "\\" + ItemsSubkey);
    registry.OpenKey(key + "\\" + ItemsSubkey, true);
    for (const TReportItemsRecord& item : report.Items) registry.WriteString(item.Key, item.Items);
  }
}

// Reads the user's values and report layouts; returns the stored units system text, which is
// resolved once the units file is known. Nothing is written: without a stored key every value keeps
// its default until SaveSettings creates it.
std::string ReadUserSettings(TProgramSettings& settings) {
  TRegistry registry(TRegistryRoot::CurrentUser);
  std::string unitsSystem;
  if (registry.OpenKey(SettingsKey, false)) {
    for (const TSettingEntry& entry : SettingEntries) ReadEntry(registry, entry, settings);
    settings.SkipMesgs = StrToSkipMessages(registry.ReadString("SkipMesgs"));
    settings.MergeItems = StrToMergeOptions(registry.ReadString("MergeItems"), 0xFFFF);
    unitsSystem = registry.ReadString("UnitsSystem");
  }
  settings.FirstRun = settings.Version.empty();
  ReadReports(registry, settings);
  return unitsSystem;
}

// The source tree of a build tree, from the build's cache; empty when the folder is no build tree.
std::string SourceTreeOfBuild(const std::string& buildFolder) {
  std::ifstream cache(buildFolder + "CMakeCache.txt");
  const std::string_view prefix = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  std::string line;
  for (int count = 0; count < 100000 && std::getline(cache, line); ++count)
    if (line.starts_with(prefix)) return IncludeTrailingSlash(line.substr(prefix.size()));
  return {};
}

// An installation keeps "examples/" and "data/" beside the program. A program run from its build
// tree finds the data folder copied beside it and the sample projects in the source tree.
std::string FindInstallationFolder(const std::string& programFolder, const std::string& name) {
  std::string folder = programFolder + name + "/";
  if (FolderExists(folder)) return folder;
  std::string sourceTree = SourceTreeOfBuild(programFolder);
  if (!sourceTree.empty() && FolderExists(sourceTree + name + "/")) return sourceTree + name + "/";
  return {};
}

// The installation's folders, checked once the user's own settings are read and before anything
// relies on them: a program that cannot find or write its data folder would fail later, at a worse
// moment. The local-machine store names them; on a system without one, the folders of an ordinary
// installation stand in. Empty when all is well, else the message that says why the program
// cannot start.
std::string CheckInstallation(TProgramSettings& settings) {
  const auto incomplete = [](const std::string& reason) {
    return "Your Pluvexis installation is incomplete\r\r" + reason;
  };
  TRegistry machine(TRegistryRoot::LocalMachine);
  const bool opened = machine.OpenKey(ProgramKey, false);
  // The store's value, else the installation's subfolder; false when neither names one.
  const auto locate = [&](std::string& folder, const char* valueName, const char* subfolder) {
    folder = opened ? machine.ReadString(valueName) : "";
    if (folder.empty()) folder = FindInstallationFolder(settings.ProgramFolder, subfolder);
    if (folder.empty()) return false;
    folder = IncludeTrailingSlash(folder);
    return true;
  };
  if (!locate(settings.ProjDir1, "ProjDir1", "examples")) return incomplete("Sample projects path not defined");
  if (!locate(settings.DataDir1, "DataDir1", "data")) return incomplete("Application data path not defined");
  if (!FolderExists(settings.DataDir1))
    return incomplete("Application data path does not exist:\r" + settings.DataDir1);
  std::string message;
  int error = 0;
  if (CanWriteToFolder(settings.DataDir1, message, &error)) return {};
  // A limit on the size of the files the program may write (ulimit -f) is no want of access
  // rights: under it no save and no backup could be written, and every change would be lost.
  if (error == EFBIG) {
    rlimit limit {};
    const std::string size = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                 ? std::to_string(limit.rlim_cur) + " bytes"
                                 : "a size";
    return "Pluvexis cannot write its files: the system limits the size of a file it may write "
           "(ulimit -f) to " + size + ", too little for a test file in the data folder " +
           settings.DataDir1 + ", so neither a project nor a backup of the work could be saved. "
           "Raise the limit, then start Pluvexis again.\r\r" + message;
  }
  return incomplete("User must have full access rights to data folder:\r" + settings.DataDir1 + "\r\r" + message);
}

// The values whose defaults depend on other values or on the system; they come after the
// installation check because the project folder falls back on the installation's sample folder.
void ApplyDependentDefaults(TProgramSettings& settings) {
  if (settings.ProjPath.empty() || !FolderExists(settings.ProjPath))
    settings.ProjPath = settings.ProjDir1;
  if (settings.UnitsFile.empty())
    settings.UnitsFile = GetLocaleCountry().find("USA") != std::string::npos ? "English" : "Metric";
}

TUnitsSystem ReadUnitsSystem(const std::string& text, const std::string& unitsFile) {
  TUnitsSystem system = StrToUnitsSystem(text, false);
  if (system == TUnitsSystem::None) system = StrToUnitsSystem(unitsFile, false);
  return system == TUnitsSystem::None ? TUnitsSystem::English : system;
}

void SetVersion(TProgramSettings& settings) {
  settings.BuildInfo = ProgramBuildInfo();
  settings.VersionText = VersionText(settings.BuildInfo);
  settings.FullVersionText = FullVersionText(settings.BuildInfo);
  settings.NumericVersion = NumericVersion(settings.BuildInfo);
}

}  // namespace

TReportKindSettings& TProgramSettings::ReportKind(int kind) {
  if (kind < FirstReportKind || kind > LastReportKind)
    throw InternalError("report kind " + IntToStr(kind));
  return ReportKinds[static_cast<size_t>(kind - FirstReportKind)];
}

TProgramSettings& Settings() {
  static TProgramSettings settings;
  // The platform's services read their part of the settings through the platform layer.
  static const bool installed = (SetPlatformSettings(&settings), true);
  (void)installed;
  return settings;
}

bool LoadSettings(const std::string& programFolder, const std::string& commandLine) {
  TProgramSettings settings;
  settings.StartupSwitch = CommandHasSwitch(commandLine, "/S");
  // The number format needs no fixing here: every number conversion of the program is locale-free.
  settings.ProgramFolder = IncludeTrailingSlash(programFolder);
  // The program's data (units files, Rainfall/, IDF/, Chambers/, the templates) stand in "data/"
  // beside the program, where the build copies them; a program without that folder keeps them in
  // its own folder.
  settings.DataFolder = FolderExists(settings.ProgramFolder + "data/") ? settings.ProgramFolder + "data/"
                                                                      : settings.ProgramFolder;
  settings.HelpFolder = settings.DataFolder + "help/";
  // The installed data folder may be read-only: files the user changes are kept with the user's
  // settings.
  settings.UserDataFolder = UserStoreFolder() + "data/";
  SetMachineStoreFile(settings.ProgramFolder + "machine.ini");

  std::string unitsSystem = ReadUserSettings(settings);
  // A shared installation the user gave up on ends the program, as an incomplete one does.
  if (!UseNetworkFolder(settings)) {
    Settings() = std::move(settings);
    return false;
  }
  std::string failure = CheckInstallation(settings);
  if (!failure.empty()) {
    Settings() = std::move(settings);
    ShowMessageDlg(failure, mtError, mbOK, {}, mrNone, 0, 9140);
    return false;
  }
  ApplyDependentDefaults(settings);
  settings.UnitsSystem = ReadUnitsSystem(unitsSystem, settings.UnitsFile);
  SetVersion(settings);
  Settings() = std::move(settings);
  return true;
}

void SaveSettings() {
  TProgramSettings& settings = Settings();
  settings.Version = settings.VersionText;
  TRegistry registry(TRegistryRoot::CurrentUser);
  registry.OpenKey(SettingsKey, true);
  for (const TSettingEntry& entry : SettingEntries)
    if (entry.Saved) registry.WriteString(entry.Name, EntryText(entry, settings));
  registry.WriteString("SkipMesgs", SkipMessagesToStr(settings.SkipMesgs));
  registry.WriteString("MergeItems", MergeOptionsToStr(settings.MergeItems));
  registry.WriteString("UnitsSystem", UnitsSystemToStr(settings.UnitsSystem));
  WriteReports(registry, settings);
  registry.Flush();
}
