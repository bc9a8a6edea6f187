// Whether anyone is at the screen: one flag of the program run.
#include "platform/qt/Attendance.h"

namespace {
bool Nobody = false;
}

void SetNobodyAtScreen(bool nobody) { Nobody = nobody; }
bool NobodyAtScreen() { return Nobody; }
