// The application object and the unattended services.
#include "shell/Application.h"

#include <QDialog>
#include <QGuiApplication>

#include <optional>

#include "platform/MessageDialog.h"
#include "platform/qt/Attendance.h"
#include "platform/qt/QtServices.h"
#include "forms/AppException.h"
#include "forms/FileDialogs.h"
#include "exchange/DrawingLink.h"
#include "reports/QtPrinter.h"
#include "shell/ProgramIcon.h"

namespace {

// A file dialog nobody can answer is a cancelled one.
class TUnattendedFileDialogs : public TFileDialogService {
public:
  bool OpenFile(const TFileDialogRequest&, std::string&) override { return false; }
  bool SaveFile(const TFileDialogRequest&, std::string&) override { return false; }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Every window, the splash screen first, shows the program's own icon.
  setWindowIcon(ProgramIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // Counted around the catch too: the policy must not show a message from inside the paint.
  std::optional<TPaintingScope> painting;
  if (event->type() == QEvent::Paint) painting.emplace();
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ApplicationException(error);
    return false;
  }
}

bool TApplication::HasScreen() { return WindowsShowOnScreen(); }

void TApplication::CloseModalDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
      dialog->reject();
}

void InstallUnattendedServices() {
  static TUnattendedFileDialogs fileDialogs;
  SetMessageDialogHook(nullptr);
  SetFileDialogs(&fileDialogs);
  SetNobodyAtScreen(true);
  // Nobody sees a layer flash or an entity blink: an unattended import does not wait for them.
  SetDrawingLinkPause([](int) {});
}

bool InstallProgramServices() {
  QApplication::setApplicationName("Pluvexis");
  InstallQtServices();
  InstallPrinting();
  const bool unattended = !TApplication::HasScreen();
  if (unattended) InstallUnattendedServices();
  return unattended;
}
