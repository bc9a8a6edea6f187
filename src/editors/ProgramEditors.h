// The dialogs the model opens, installed together for the life of the main window: the node
// editors by type, the outlet device dialogs, and a plain word for those not built yet.
#pragma once

#include "editors/DevEdit.h"
#include "editors/NodeEdit.h"

// Installs every editor hook of the model when made and puts back what was there when it goes.
// A node type, storage element or wizard without a dialog says that it is not available yet,
// so no command that edits ends in silence.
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
