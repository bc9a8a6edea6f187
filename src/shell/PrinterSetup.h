// The printer set-up dialog of the Print menu, on the installed printer.
#pragma once

#include <functional>

class QWidget;

// The dialog itself: true when the user accepted it. The program's shows the system's print
// dialog on the Qt printer; tests install their own.
using TPrinterSetupDialog = std::function<bool(QWidget* owner)>;
// Installs a dialog (empty: the program's own) and returns the previous one.
TPrinterSetupDialog SetPrinterSetupDialog(TPrinterSetupDialog dialog);

// Shows the set-up dialog for the installed printer. Cancel (or a failure) puts the printer's
// orientation back as it was, whatever the dialog did to it. False when cancelled.
bool ShowPrinterSetup(QWidget* owner);
