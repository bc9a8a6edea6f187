// The program-wide settings: user preferences kept in the settings store, the program's folders
// and version, the report layouts and the form placements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformSettings.h"
#include "project/PXTypes.h"
#include "project/Utils.h"

// One named setting of the report printing dialog.
struct TReportSettings {
  std::string Name;
  std::string State;  // the dialog's state text
};
using TReportSettingsList = std::vector<TReportSettings>;

// Report kinds with their own window size and stored item selections: ntSubcat .. ntOverview.
inline constexpr int FirstReportKind = ntSubcat;
inline constexpr int LastReportKind = ntOverview;
inline constexpr int ReportKindCount = LastReportKind - FirstReportKind + 1;

struct TReportKindSettings {
  int32_t ReportWidth = 0;   // report window size in pixels; 0: the window's own
  int32_t ReportHeight = 0;
  TReportItems Items;
};

// The program's preferences and folders. One instance lives for the program's run (`Settings()`);
// the settings dialogs change it in memory and `SaveSettings` writes it back at program end.
// Members named as stored values keep the stored name; their initial values are the defaults.
struct TProgramSettings : TPlatformSettings {
  // ---- Folders, each with a trailing "/" ----
  // ProgramFolder (TPlatformSettings): folder of the running program
  std::string DataFolder;     // program data folder (ProgramFolder + "data/" when there is one):
                              // units files, Rainfall/, IDF/, Chambers/, templates
  // HelpFolder (TPlatformSettings): DataFolder + "help/", the help pages
  std::string ProjDir1;       // sample projects folder
  std::string DataDir1;       // application data folder
  std::string UserDataFolder;  // the user's own data files (units files the user saved), looked
                               // for before DataFolder; empty: none

  bool StartupSwitch = false;  // "/S" on the command line
  bool FirstRun = false;       // no program had saved settings before this run

  // ---- Stored values ----
  std::string Version;  // version text of the program that last saved
  // Where Help > Index, Reference Manual and Support Page lead: a page of the help folder, or a
  // web address. Read from the store (an installation may point them elsewhere), never written.
  std::string HelpIndex = "keywords.html";
  std::string ManualPage = "manual.html";
  std::string SupportPage = "support.html";
  // Where the chamber and unit-hydrograph viewers' "Get Updates..." lead, likewise.
  std::string ChamberUpdatesPage = "library-updates.html";
  std::string UnitHydroUpdatesPage = "library-updates.html";
  std::string Company = "{enter your company name here}";
  std::string ImpPath = "c:\\pluvexis\\pxdata\\";
  std::string ProjPath;  // current projects folder; the sample projects folder when unusable
  bool UpdatePath = true;
  std::string TR20Path = "c:\\";
  std::string SummaryFormat;
  std::string GraphFormat;
  std::string TableFormat;
  std::string ExportPath;
  std::string NetProgPath;
  bool Sounds = true;
  bool PrintColors = true;
  bool PrintPath = false;
  bool PrintDate = true;
  bool PrintTime = false;
  bool ResetPage = true;
  double MargL = 0.75;  // page margins of printed reports, inches
  double MargR = 0.75;
  double MargT = 0.75;
  double MargB = 0.75;
  std::string PrinterFontName = "Arial";
  int32_t PrinterFontSize = -12;  // points; negative: a cell height (the font dialog's size negated)
  bool FocusField = true;
  int32_t SplashTime = 6;  // seconds; 0 or less shows no splash screen
  bool ExtToolTips = true;
  bool EntryTips = true;
  bool SummaryHelp = true;
  bool HelpReminder = true;
  bool MultiWindow = false;
  bool AllowBeta = false;
  bool HelpOnTop = false;
  bool AllChambers = false;
  bool AllStorms = false;
  bool PeakTime = false;
  bool GraphFirst = true;
  bool Graph3D = true;
  bool LabelPeaks = true;
  bool ListPeaks = false;
  bool SeqNodeNum = true;
  bool OnTop = true;
  bool Minimize = true;
  bool SortDevices = false;
  int32_t MaxUndoSteps = 50;  // 0 or less: no undo
  bool LockProject = true;
  bool XSstretch = true;
  int32_t XSlines = 6;
  int32_t XSoutline = 2;
  int32_t ProLines = 6;
  int32_t LineWidth2D = 2;      // pixels
  int32_t HydroNoteWidth = 45;  // percent
  int32_t ManPrints = 0;        // single-page prints from node reports since the last quick tip
  TSkipMessages SkipMesgs;      // suppressed pop-up messages
  uint16_t MergeItems = 0xFFFF;  // merge options
  std::string ReportOptions;
  std::string ExtraPageHead;
  int32_t BackupInt = 0;  // minutes between automatic backups; 0: none
  bool ShowCmd = false;
  std::string EventLookup;
  std::string EventID;
  std::string UnitsFile;  // units set of new projects; by the locale when not stored
  TUnitsSystem UnitsSystem = TUnitsSystem::English;  // system of that units set
  bool ShowRouting = false;
  bool ListRouting = true;
  bool CustomEvent = true;
  std::string AcadMachine;  // read only
  bool Development = false;  // read only: reports add the developers' cross-checks
  bool AutoClose = false;
  bool ForceCAD = false;
  bool ResizeGrids = true;
  int32_t ReportWidth = 0;  // read only: report window size for kinds without their own
  int32_t ReportHeight = 0;

  // ---- Reports ----
  TReportSettingsList ReportSettings;
  std::array<TReportKindSettings, ReportKindCount> ReportKinds;
  // The settings of report kind ntSubcat .. ntOverview; another kind is an internal error.
  TReportKindSettings& ReportKind(int kind);

  // ---- Version of the running program ----
  TBuildInfo BuildInfo;
  std::string VersionText;      // "10.02"
  std::string FullVersionText;  // "10.02-3b"
  double NumericVersion = 0;

  // Proposed first page of the next print job; not stored.
  int32_t NextPageNumber = 1;
};

// The settings of this program run.
TProgramSettings& Settings();

// Reads the settings into `Settings()` at program start. programFolder is the running program's
// folder, commandLine the whole command line. Also checks the installation's folders: when one is
// missing or unusable, shows "Your Pluvexis installation is incomplete" (help context 9140) and
// returns false, and the caller ends the program. The local-machine store is "machine.ini" in the
// program folder. Never writes the store.
[[nodiscard]] bool LoadSettings(const std::string& programFolder, const std::string& commandLine);

// Writes every stored value of `Settings()` except the read-only ones, the report settings list and
// each report kind's size and items. Raises `Exception` naming the store when it cannot be written.
void SaveSettings();

// ---- Form placement ----

// The placement key of a form: its name up to the first "_" (the whole name when there is none or
// it comes first), so all windows of one kind share a key.
std::string FormKeyName(const std::string& formName);

enum TFormWindowState : int32_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

struct TFormPlacement {
  int32_t State = wsNormal;
  int32_t Left = 0;  // screen pixels
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool HasState = false;  // State was read
  bool Valid = false;     // State and all four bounds were read
};

// The stored placement of a form's key; never raises (a missing or bad value leaves it not valid).
TFormPlacement ReadFormPlacement(const std::string& formName);
// Stores the placement, the bounds only when not maximized. Never raises: a failure loses the
// placement, nothing else.
void WriteFormPlacement(const std::string& formName, const TFormPlacement& placement);

// A monitor's bounds: left and top inside, right and bottom outside.
struct TMonitorRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

enum class TPlacementAction {
  CenterDesigned,    // nothing usable stored: centre on the screen with the designed size
  UseStoredBounds,   // the stored bounds lie on a monitor: take them
  CenterStoredSize,  // stored on a monitor no longer there: centre with the stored size
};

// Where a form goes when it is created: the stored bounds when the middle of its top edge, 5 pixels
// down (Left + Width div 2, Top + 5), lies on one of the monitors.
TPlacementAction ChooseFormPlacement(const TFormPlacement& placement,
                                     const std::vector<TMonitorRect>& monitors);
