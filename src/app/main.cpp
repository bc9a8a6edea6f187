// Program start: one copy per user (a later copy hands its command line over and ends), the
// settings, then the main window and the message window, and the event loop.
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/EndSignals.h"
#include "platform/OneCopy.h"
#include "project/CommandLine.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "shell/Application.h"
#include "shell/ProgramWindows.h"

namespace {

constexpr int AlreadyRunningHelp = 9218;
constexpr int UnableToHaltHelp = 9219;

// The folder the program was started in, byte for byte as the system names it: a folder name that
// is no UTF-8 must not turn into the name of another folder. What cannot be asked (the folder was
// removed) leaves relative names relative.
std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.native();
}

// The single-instance check: true when this copy goes on to start; else the exit code is set.
bool SingleInstanceCheck(TOneCopy& oneCopy, const std::string& command, int& exitCode) {
  const bool halt = CommandHasSwitch(command, "/H");
  // "/E" is meant for the copy it was given to: the running copy does not close for it.
  const std::string forwarded = RemoveFirstSwitch(command, "/E");
  exitCode = 1;
  switch (oneCopy.Start(forwarded, halt)) {
    case TOneCopyOutcome::Run:
      return true;
    case TOneCopyOutcome::Forwarded:
    case TOneCopyOutcome::Halted:
      exitCode = 0;
      return false;
    case TOneCopyOutcome::HaltTimedOut:
      ShowMessageDlg("Unable to Halt Pluvexis", mtWarning, mbOK, {}, mrNone, 0, UnableToHaltHelp);
      return false;
    case TOneCopyOutcome::NotReached:
      ShowMessageDlg("Pluvexis is already running!\r\rPlease use the existing Pluvexis window.",
                     mtWarning, mbOK, {}, mrNone, 0, AlreadyRunningHelp);
      return false;
    case TOneCopyOutcome::TooLong:
      // Dropping it would leave the running copy brought to the front and nothing done.
      CommandToAtom(forwarded);  // says "Pluvexis command too long"
      return false;
    case TOneCopyOutcome::Failed:
      ShowMessageDlg(oneCopy.Failure(), mtError, mbOK);
      return false;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before anything else: a request to end that comes while the program starts is remembered
  // and acted on as soon as there is something to act on, rather than killing it half-started.
  const int endSignals = TEndSignals::Install();
  // Without a display there is nothing to show windows on: the program runs unattended.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  const bool unattended = InstallProgramServices();
  // Watched from the first dialog on: one the start shows (a settings error, the welcome
  // question) is answered as Escape answers it, and once the main window exists it ends the
  // program keeping the unsaved work.
  TMainForm* window = nullptr;
  std::unique_ptr<QSocketNotifier> endRequests;
  if (endSignals >= 0) {
    endRequests = std::make_unique<QSocketNotifier>(endSignals, QSocketNotifier::Read);
    QObject::connect(endRequests.get(), &QSocketNotifier::activated, [&window] {
      if (TEndSignals::Take() == 0) return;
      if (window)
        window->EndBySignal();
      else
        TApplication::CloseModalDialogs();
    });
  }

  // Names are made absolute here: the running copy that may receive them works in another folder.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string command =
      CommandFromArguments(arguments, IncludeTrailingSlash(CurrentFolder()));
  TOneCopy oneCopy;
  int exitCode = 0;
  if (!SingleInstanceCheck(oneCopy, command, exitCode)) return exitCode;
  // Asked to end before anything was opened: there is nothing to keep.
  if (TEndSignals::Requested()) return 0;

  const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
  if (!LoadSettings(programFolder, command)) return 1;
  if (TEndSignals::Requested()) return 0;

  TProgramWindows windows(unattended);
  TMainForm& mainForm = windows.Main;
  window = &mainForm;
  QSocketNotifier commands(oneCopy.ListenDescriptor(), QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, &mainForm, [&] {
    std::string received;
    while (oneCopy.ReceiveCommand(received)) mainForm.PostCommand(received);
  });
  // Without a display nobody can close the window: the run ends once its commands are done,
  // unless asked to stay for the commands of later copies (until "/H" or a signal ends it).
  mainForm.EndWhenCommandsDone = unattended && qEnvironmentVariable("PLUVEXIS_KEEP_RUNNING") != "1";
  mainForm.ShowMainWindow(command);
  // Asked to end while the window came up (a dialog of its start was open): the event loop
  // would start afresh and run on, so the program ends here.
  if (TEndSignals::Requested()) {
    mainForm.EndBySignal();
    exitCode = mainForm.ExitCode();
  } else {
    exitCode = application.exec();
  }
  // The session is saved here rather than as the window goes, so that a failure can still be
  // shown and end the program with a failure.
  if (!mainForm.SaveSession() && exitCode == 0) exitCode = 1;
  window = nullptr;
  return exitCode;
}
