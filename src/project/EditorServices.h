// The property dialogs the model opens: node editors and time-of-concentration segment editors,
// installed by the user interface. Nothing here is called during a calculation.
#pragma once

class TNode;
class TTc0;

// One interface for the editors of nodes and Tc segments. Outlet devices and storage elements
// keep their own hooks (Devices.h, Chambers.h): their dialogs also take the routing choices and
// the embedding targets. The default opens nothing: it beeps and answers false.
class TEditorServices {
public:
  virtual ~TEditorServices() = default;
  // Shows the node's property dialog modally; the dialog applies its changes itself through the
  // node's setters. True when the user applied changes.
  virtual bool EditNode(TNode& node);
  // Shows the segment's dialog modally; true when it closed with OK (the dialog has then changed
  // the segment's fields).
  virtual bool EditTcSegment(TTc0& segment);
};

// The installed editors (the default while none is installed).
TEditorServices& EditorServices();
// Installs editors (not owned; null puts the default back) and returns the previous ones.
TEditorServices* SetEditorServices(TEditorServices* services);

// Installs editors for the life of the scope (tests, batch runs).
class TEditorServicesScope {
public:
  explicit TEditorServicesScope(TEditorServices* services)
      : FPrevious(SetEditorServices(services)) {}
  ~TEditorServicesScope() { SetEditorServices(FPrevious); }
  TEditorServicesScope(const TEditorServicesScope&) = delete;
  TEditorServicesScope& operator=(const TEditorServicesScope&) = delete;

private:
  TEditorServices* FPrevious;
};
