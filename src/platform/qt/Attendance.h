// Whether anyone is at the screen to answer the program's windows.
#pragma once

// Off until the program's start finds it runs without a display; then a window that would wait
// for its user to close it (an import's status window when done) waits for no one, as the message
// dialogs are answered by their defaults. Tests leave it off.
void SetNobodyAtScreen(bool nobody);
bool NobodyAtScreen();

class QWidget;

// Whether windows show on a screen: not on Qt's offscreen and minimal platforms, which have none
// (a run without a display, the tests).
bool WindowsShowOnScreen();
// Raises the window above the others where windows show on a screen. Without one there is no
// stacking to change, and the platform would say on standard error, at every raise, that it
// cannot: noise among the messages of an unattended run.
void RaiseWindow(QWidget* window);
