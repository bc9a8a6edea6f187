// The main window's life: creation, showing, the backup tick, the exception policy, the node
// palette, closing and the end of the program.
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "exchange/forms/DrawingWindow.h"
#include "platform/EndSignals.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/TextCodec.h"
#include "platform/WorkStop.h"
#include "platform/qt/DialogPlacement.h"
#include "platform/qt/QtServices.h"
#include "project/EditorServices.h"
#include "project/FileNameValue.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectLife.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/forms/FormUtils.h"
#include "reports/BaseReport.h"
#include "reports/NativeImage.h"
#include "reports/PictureExport.h"
#include "reports/Printer.h"
#include "reports/QtPrinter.h"
#include "shell/Application.h"
#include "shell/CalcSet.h"
#include "forms/DiagramBox.h"
#include "forms/HelpCommands.h"
#include "shell/DiagramExportHook.h"
#include "shell/Splash.h"
#include "shell/ProgramIcon.h"

namespace {

TMainForm* TheMainForm = nullptr;

constexpr const char* FormName = "MainForm";
constexpr int TutorialBit = 1;
constexpr int TutorialHelp = 10000;
constexpr int MaximizeBit = 10;
constexpr int MaximizeHelp = 805;
constexpr int NoPrinterHelp = 9125;
constexpr double PaletteSpacing = 2;      // node diameters between palette symbols
constexpr double PaletteSymbolSize = 1.9;  // palette symbols drawn larger than their spacing

// The palette project's file: in the program folder, else in the application data folder.
std::string PaletteFileName() {
  for (const std::string& folder : {Settings().ProgramFolder, Settings().DataDir1}) {
    if (folder.empty()) continue;
    const std::string found = FindFileIgnoringCase(IncludeTrailingSlash(folder) + "Palette.pxp");
    if (!found.empty()) return found;
  }
  return {};
}

// Each line break of a message as its own line, and the names of files in it as they are.
void WriteToStandardError(const std::string& text) {
  std::fputs((ModelTextToTerminal(text) + "\n").c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

TMainForm* MainForm() { return TheMainForm; }

std::string TMainForm::ProgramTitle() { return "Pluvexis " + VersionText(); }

// ---- Creation ----

TMainForm::TMainForm(bool unattended) : Unattended(unattended) {
  Terminate = [](int code) { QCoreApplication::exit(code); };
  HaltProcess = [](int code) {
    std::fflush(nullptr);
    std::_Exit(code);
  };
  setObjectName(QString::fromLatin1(FormName));
  // The windows the main window opens take the program's icon from the application.
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(ProgramIcon());
  setWindowIcon(QApplication::windowIcon());
  CreateControls();
  // Exceptions that reach the application come here.
  FPreviousHandler = SetAppExceptionHandler([this](const std::exception& error) { AppException(error); });
  TheMainForm = this;
  FPreviousMainWindow = ShellServices().MainWindow;
  ShellServices().MainWindow = this;
  SetMesgHost(this);
  // Nodes open their reports through the window's factory, and their editors through Editors.
  FPreviousReports = SetReportWindowFactory(&CreateReportWindow);
  InstallPictureLoader();
  InstallPictureService();
  AutoExports.DiagramExport = &ExportDiagramOnClose;
  InstallDrawingWindow(this);
  // The settings were loaded at program start, before any window: a broken installation ends
  // the program there.
  // The splash, which nobody would see without a screen.
  if (!Unattended) TSplashForm::ShowSplash(false);
  ProbeDefaultPrinter();
  RestoreFormPlacement(this, FormName, QSize(760, 540));
  // OpenProjects and NodeClipboard start empty.
  BuildPalette();
  // Qt paints every widget double-buffered.
  SetAutoCalc(true);
  Created = true;
  // Every input event of the program passes the window first (eventFilter).
  qApp->installEventFilter(this);
  // Every dialog, the program's own and the toolkit's, opens whole on the main window's screen.
  InstallDialogPlacement();
  InstallHelpKey(this, HelpContext);
  UpdateEnabling();
}

void TMainForm::CreateControls() {
  setWindowTitle(QString::fromStdString(ProgramTitle()));
  CreateActions();
  setMinimumSize(356, 262);
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(2);

  panPalette = new QWidget(central);
  panPalette->setFixedWidth(64);
  auto* paletteLayout = new QVBoxLayout(panPalette);
  paletteLayout->setContentsMargins(0, 0, 0, 0);
  pbPalette = new TDiagramBox(panPalette);
  pbPalette->setCursor(Qt::ArrowCursor);
  paletteLayout->addWidget(pbPalette);
  columns->addWidget(panPalette);

  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  panDiagram = new QWidget(central);
  auto* diagramLayout = new QGridLayout(panDiagram);
  diagramLayout->setContentsMargins(0, 0, 0, 0);
  diagramLayout->setSpacing(0);
  pbDiagram = new TDiagramBox(panDiagram);
  sbVert = new QScrollBar(Qt::Vertical, panDiagram);
  sbHoriz = new QScrollBar(Qt::Horizontal, panDiagram);
  for (QScrollBar* bar : {sbHoriz, sbVert}) {
    bar->setSingleStep(200);
    bar->setPageStep(ScrollRange);
    bar->setRange(0, 0);
  }
  diagramLayout->addWidget(pbDiagram, 0, 0);
  diagramLayout->addWidget(sbVert, 0, 1);
  diagramLayout->addWidget(sbHoriz, 1, 0);
  right->addWidget(panDiagram, 1);
  tcProject = new QTabBar(central);
  tcProject->setShape(QTabBar::RoundedSouth);
  tcProject->setDrawBase(false);
  tcProject->setExpanding(false);
  tcProject->setToolTip(QStringLiteral("Select an open project"));
  right->addWidget(tcProject);
  columns->addLayout(right, 1);
  setCentralWidget(central);

  // Panel 0 is the status bar's message area; the others stay.
  StatusX = new QLabel(this);
  StatusY = new QLabel(this);
  StatusCounts = new QLabel(this);
  for (QLabel* panel : {StatusX, StatusY, StatusCounts}) {
    panel->setMinimumWidth(90);
    statusBar()->addPermanentWidget(panel);
  }
  statusBar()->setToolTip(QStringLiteral("Status information appears here"));
  statusBar()->setProperty("helpContext", 960);

  SetAuto = new QAction(QStringLiteral("&Auto Calc"), this);
  SetAuto->setCheckable(true);
  connect(SetAuto, &QAction::triggered, this, [this] {
    RunHandler([this] { SetAutoClick(); });
    ScheduleEnabling();
  });
  CreateProjectMenu();
  CreateMenus();
  CreateToolBars();

  pbDiagram->OnPaint = [this](TCanvas& canvas) { pbDiagramPaint(canvas); };
  pbDiagram->OnResize = [this] { RunHandler([this] { panDiagramResize(); }); };
  pbDiagram->OnInvalidate = [this] { ScheduleEnabling(); };
  pbDiagram->setFocusPolicy(Qt::ClickFocus);
  pbPalette->OnPaint = [this](TCanvas& canvas) { pbPalettePaint(canvas); };
  pbPalette->OnResize = [this] { RunHandler([this] { pbPaletteResize(); }); };
  connect(sbHoriz, &QScrollBar::actionTriggered, this,
          [this](int action) { RunHandler([this, action] { sbHorizScroll(action); }); });
  connect(sbVert, &QScrollBar::actionTriggered, this,
          [this](int action) { RunHandler([this, action] { sbVertScroll(action); }); });
  connect(tcProject, &QTabBar::currentChanged, this, [this] { RunHandler([this] { tcProjectChange(); }); });

  EnablingTimer = new QTimer(this);
  EnablingTimer->setSingleShot(true);
  // Every change to the model comes this way (the diagram's invalidation schedules it), so the
  // status bar's description of the node under the pointer keeps up with it too.
  connect(EnablingTimer, &QTimer::timeout, this, [this] {
    RunHandler([this] {
      UpdateEnabling();
      RefreshDiagramHint();
    });
  });

  CommandTimer = new QTimer(this);
  CommandTimer->setSingleShot(true);
  connect(CommandTimer, &QTimer::timeout, this, [this] { RunPendingCommands(); });
}

void TMainForm::ProbeDefaultPrinter() {
  // The Qt printer falls back to a PDF file when the system has none, so only a program without
  // any printer installed has printing disabled.
  if (dynamic_cast<TQtPrinter*>(&Printer())) return;
  ShowMessageDlg("No default printer selected.\r\rTo print from Pluvexis you MUST set a default "
                 "printer\rin the Windows Control Panel BEFORE using Pluvexis.\r\rAlthough you "
                 "can use Pluvexis without a default\rprinter, all printing will be disabled.",
                 mtWarning, mbOK, {}, mrNone, 0, NoPrinterHelp);
}

void TMainForm::BuildPalette() {
  // The palette is read as data only: it is never saved, so it needs no lock, no backup and
  // no template, and a missing file is no error.
  PaletteProject = std::make_unique<TProject>(pbPalette, nullptr);
  TProject& palette = *PaletteProject;
  const std::string file = PaletteFileName();
  if (!file.empty()) {
    try {
      LoadProjectFromFile(palette, file, lmSkipDuplicates, lsAllSections);
    } catch (const Exception& error) {
      // Whatever nodes were read stay.
      ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
    }
  }
  if (palette.Nodes.Count() == 0) {
    for (const TNodeType type : {ntSubcat, ntReach, ntPond, ntLink, ntText}) {
      TNode* node = palette.CreateNode(type, NodeTypeToStr(type));
      node->SetName(NodeTypeToLongStr(type));
    }
  }
  palette.SetGridShow(false);
  palette.SetGridSnap(false);
  palette.SetBGShow(false);
  for (int i = 0; i < palette.Nodes.Count(); ++i)
    palette.Nodes[i]->SetPosition(0, -PaletteSpacing * i * palette.NodeDiam);
  palette.SetNameHeight(0);
  // The scale follows the paint box's width from now on (pbPaletteResize).
  PaletteWindow = palette.GetExtents(true);
  pbPaletteResize();
  palette.SetNodeDiam(palette.NodeDiam * PaletteSymbolSize);
}

// ---- Destruction ----

TMainForm::~TMainForm() {
  // The paint boxes are children, freed after this part of the window is gone: a paint, resize
  // or change they see meanwhile (as the platform hides them) must not call into it.
  for (TDiagramBox* box : {pbDiagram, pbPalette}) {
    box->OnPaint = nullptr;
    box->OnResize = nullptr;
    box->OnInvalidate = nullptr;
  }
  qApp->removeEventFilter(this);
  EnablingTimer->stop();
  CommandTimer->stop();
  if (BackupTimer) BackupTimer->stop();
  SaveSession();
  // Projects still open (the program was ended by its exception policy) keep their backups.
  for (TProject* project : OpenProjects) delete project;
  OpenProjects.clear();
  FCurrentProject = nullptr;
  NodeClipboard.clear();
  PaletteProject.reset();
  TSplashForm::FreeSplash();
  RemoveDrawingWindow();
  SetReportWindowFactory(FPreviousReports);
  SetMesgHost(nullptr);
  ShellServices().MainWindow = FPreviousMainWindow;
  SetAppExceptionHandler(std::move(FPreviousHandler));
  TheMainForm = nullptr;
}

// ---- Showing ----

void TMainForm::ShowMainWindow(const std::string& commandTail) {
  // Without a person at the screen the window stays hidden: nobody would see its diagram painted.
  if (!Unattended) show();
  RefreshUI();
  if (!BackupTimer) {
    BackupTimer = new QTimer(this);
    BackupTimer->setInterval(BackupInterval);
    connect(BackupTimer, &QTimer::timeout, this, [this] { RunHandler([this] { AutoBackupTick(); }); });
  }
  BackupTimer->start();
  // Only a person can answer the welcome question (unattended it would be asked on every run).
  if (!Settings().StartupSwitch && !Unattended && !TEndSignals::Requested()) OfferTutorial();
  // Asked to end meanwhile (a signal while the welcome question was up): nothing more starts.
  if (TEndSignals::Requested()) return;
  // Run once the event loop runs, as a command from another copy would be. The limit on a
  // command's length is the channel's between copies: this copy's own command line never
  // travels, so it is run whole, "/E" at its end included.
  const std::string tail = Trim(commandTail);
  // A run that is to end when its commands are done ends too when it was given none.
  if (!tail.empty() || EndWhenCommandsDone) PostCommand(tail);
}

void TMainForm::OfferTutorial() {
  const int answer = ShowMessageDlg(
      "Welcome to the Pluvexis\xAE Stormwater Modeling System!\r\r     Do you want to read the "
      "Tutorial?\r\r     (Highly recommended for all new users)",
      mtConfirmation, mbYes | mbNo, {}, mrNo, TutorialBit, 0);
  if (answer == mrYes) PlatformServices().Help->ShowHelpContext(TutorialHelp);
}

// ---- Auto Calc, backups, forgetting nodes ----

void TMainForm::SetAutoCalc(bool value) {
  const bool changed = value && value != FAutoCalc;
  FAutoCalc = value;
  if (changed) ProjectChanged();
  SetAuto->setChecked(value);
}

void TMainForm::AutoBackupTick() {
  // A calculation giving the interface its turn may have nodes half worked out on other threads:
  // the next tick writes the backup.
  if (!AutoBackupEnabled() || StoppableWorkRunning()) return;
  const double threshold = AutoBackupThreshold();
  for (TProject* project : OpenProjects) project->AutoBackup(threshold);
}

void TMainForm::ForgetNode(TNode* node) {
  if (DragNode == node) DragNode = nullptr;
  if (FDragMade == node) FDragMade = nullptr;
  if (ArrowNode == node) ArrowNode = nullptr;
  // Its hint goes with it: the status bar would go on naming a node that is no more.
  if (HintKey.Node == node) ClearHint(pbDiagram);
}

void TMainForm::WaitWhileSplashShown() { TSplashForm::WaitWhileSplashShown(); }

void TMainForm::ShowCalcSettings(TProject* project) {
  if (!project) return;
  TCalcSetForm dialog(project);
  dialog.exec();
}

// ---- The exception policy ----

void TMainForm::AppException(const std::exception& error) {
  const auto* known = dynamic_cast<const Exception*>(&error);
  const std::string text = FailureMessage(error);
  const int helpContext = known ? known->HelpContext : 0;
  // Only the exact classes are harmless: a descendant of either still ends the program.
  const bool fatal = typeid(error) != typeid(ENonFatal) && typeid(error) != typeid(EPrinter);
  const auto handle = [this, text, helpContext, fatal] {
    // The work goes to the backups before anything can keep the program from ending.
    if (fatal) WriteEmergencyBackups();
    ShowMessageDlg(text, mtError, mbOK, {}, mrNone, 0, helpContext);
    if (fatal) Terminate(1);
  };
  if (PaintingDepth() > 0)
    QTimer::singleShot(0, this, handle);
  else
    handle();
}

void TMainForm::WriteEmergencyBackups() {
  for (TProject* project : OpenProjects) {
    if (!project->Modified || project->Name.empty()) continue;
    UnsavedWork = true;
    const std::string changesOf = "Pluvexis: the unsaved changes of " + PrintedFileName(project->OwnName());
    try {
      const std::string backup = project->WriteBackup();
      WriteToStandardError(changesOf + " are kept in the backup file " + PrintedFileName(backup));
    } catch (const Exception& error) {
      WriteToStandardError(changesOf + " could not be kept: " + error.Message);
    }
  }
}

void TMainForm::Halt() {
  Halted = true;
  WriteEmergencyBackups();
  // Work kept only in a backup earlier in the run (a refused save, a backup left apart) is
  // unsaved work as much as the work the halt itself keeps.
  HaltProcess(ExitCode());
}

void TMainForm::EndBySignal() {
  if (!FEndedBySignal) {
    FEndedBySignal = true;
    WriteEmergencyBackups();
    // A dialog open now would hold the program (before the event loop runs, ending the loops
    // does not close it).
    TApplication::CloseModalDialogs();
  }
  Terminate(ExitCode());
}

bool TMainForm::SaveSession() {
  if (!Created || Halted || SessionSaved) return true;
  SessionSaved = true;
  try {
    SaveFormPlacement(this, FormName);
    SaveSettings();
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
    return false;
  }
  return true;
}

int TMainForm::ExitCode() const {
  // Ended while an opening asks about a backup holding changes the project lacks: they are left
  // in the backup alone.
  if (UnsavedWork || (FOpening && FOpening->WorkLeftInBackup)) return 1;
  return Unattended && DefaultMessageDialog().ErrorCount() > 0 ? 1 : 0;
}

// ---- Closing ----

bool TMainForm::FormCloseQuery() {
  if (!CloseAllProjects(false)) return false;
  if (!CloseLinkedDrawings()) return false;
  // The help pages open in the desktop's browser, which stays open on its own.
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool canClose = false;
  RunHandler([&] { canClose = FormCloseQuery(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  event->accept();
  Terminate(ExitCode());
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMaximized()) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  if (change->oldState() & Qt::WindowMaximized) return;
  ShowMessageDlg("Maximizing the main window may hide report windows.\r\rWe recommend that you "
                 "use a smaller window size\rso that any report windows are not fully obscured.",
                 mtWarning, mbOK | mbYesToAll, {}, mrOk, MaximizeBit, MaximizeHelp);
}
