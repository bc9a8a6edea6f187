// The printer set-up dialog.
#include "shell/PrinterSetup.h"

#include <QPrintDialog>

#include <utility>

#include "project/Utils.h"
#include "reports/Printer.h"
#include "reports/QtPrinter.h"

namespace {

bool SystemDialog(QWidget* owner) {
  auto* printer = dynamic_cast<TQtPrinter*>(&Printer());
  if (!printer) {
    ShowMessageDlg("No printer is installed.", mtError, mbOK);
    return false;
  }
  QPrintDialog dialog(&printer->Device(), owner);
  dialog.setWindowTitle(QStringLiteral("Printer Settings"));
  return dialog.exec() == QDialog::Accepted;
}

TPrinterSetupDialog Installed;

}  // namespace

TPrinterSetupDialog SetPrinterSetupDialog(TPrinterSetupDialog dialog) {
  return std::exchange(Installed, std::move(dialog));
}

bool ShowPrinterSetup(QWidget* owner) {
  const TPrinterOrientation saved = Printer().Orientation();
  bool accepted = false;
  try {
    accepted = Installed ? Installed(owner) : SystemDialog(owner);
  } catch (...) {
    Printer().SetOrientation(saved);
    throw;
  }
  if (!accepted) Printer().SetOrientation(saved);
  return accepted;
}
