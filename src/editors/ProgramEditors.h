// The dialogs the model opens, installed together for the life of the main window: the node
// editors by type, the outlet device dialogs, the storage editors and wizard, and the wizard
// reports.
#pragma once

#include "editors/DevEdit.h"
#include "editors/NodeEdit.h"

// Installs every editor hook of the model when made and puts back what was there when it goes.
class TProgramEditors {
public:
  TProgramEditors();
  ~TProgramEditors();
  TProgramEditors(const TProgramEditors&) = delete;
  TProgramEditors& operator=(const TProgramEditors&) = delete;

  TQtEditorServices Nodes;
  TQtDeviceEditors Devices;

private:
  TEditorServices* FPreviousNodes;
  TDeviceEditorHook* FPreviousDevices;
};
