// The program's application object: every event passes through it, so an exception that an
// event handler lets through is caught here and goes to the exception policy.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  // Dispatches the event; an exception (of the std::exception family) goes to
  // ApplicationException and the event counts as not handled. Paint events are counted while
  // they run (PaintingDepth).
  bool notify(QObject* receiver, QEvent* event) override;
  // Whether the program runs without a screen (no display, or Qt's offscreen platform).
  static bool HasScreen();
  // Answers every open modal dialog as Escape would (reject), which never loses work: the
  // program was asked to end and nobody will answer it.
  static void CloseModalDialogs();
};

// Installs what the program uses when nobody is at the screen: messages go to standard error
// and take their default answers (never Retry), and file dialogs are cancelled.
void InstallUnattendedServices();

// Installs what the program runs on once its application object exists: its name, the Qt
// services and printing, and without a screen the unattended ones. True when nobody is at the
// screen.
bool InstallProgramServices();
