// The two windows the program makes as it starts: the main window, and the message window that
// shows its calculations.
#pragma once

#include "project/forms/MesgForm.h"
#include "shell/Main.h"

struct TProgramWindows {
  // unattended: nobody is at the screen, and neither window is ever shown.
  explicit TProgramWindows(bool unattended) : Main(unattended), Messages(unattended) {
    Main.MessageWindow = &Messages;
  }
  TMainForm Main;
  TMesgForm Messages;
};
