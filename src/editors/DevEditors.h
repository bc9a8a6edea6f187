// The outlet device dialogs of the program, one for each device type.
#pragma once

class TQtDeviceEditors;

// Registers every device type's dialog.
void RegisterDeviceEditors(TQtDeviceEditors& editors);
