// Whether anyone is at the screen to answer the program's windows.
#pragma once

// Off until the program's start finds it runs without a display; then a window that would wait
// for its user to close it (an import's status window when done) waits for no one, as the message
// dialogs are answered by their defaults. Tests leave it off.
void SetNobodyAtScreen(bool nobody);
bool NobodyAtScreen();
