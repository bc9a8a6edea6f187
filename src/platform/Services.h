// Small operating-system services the model calls on, as interfaces with do-nothing defaults.
// The UI installs real ones at start-up; tests and batch runs keep the defaults or install fakes.
#pragma once

#include <string>

class TSoundService {
public:
  virtual ~TSoundService() = default;
  // Plays a wave file without waiting and without cutting off a sound already playing.
  virtual void PlaySoundFile(const std::string& /*fileName*/) {}
  // The alert of a message dialog of that kind (TMsgDlgType: warning, error, information,
  // confirmation; custom gets the plain beep).
  virtual void Beep(int /*dialogKind*/) {}
};

class TShellService {
public:
  virtual ~TShellService() = default;
  // Opens a document, folder or web address with the desktop's associated program.
  virtual bool ShellOpen(const std::string& /*target*/) { return false; }
};

class THelpService {
public:
  virtual ~THelpService() = default;
  virtual void ShowHelpContext(int /*helpContext*/) {}
};

class TBusyCursorService {
public:
  virtual ~TBusyCursorService() = default;
  virtual void BeginBusy() {}
  virtual void EndBusy() {}
};

class TEventPumpService {
public:
  virtual ~TEventPumpService() = default;
  // Lets the interface repaint and take clicks (a Stop button) during long work.
  virtual void ProcessMessages() {}
  // Between two steps of stoppable work (platform/WorkStop): the windows that show its progress
  // paint, and the user's stop (Esc, a Stop button) is taken; any other input is dropped, and the
  // other windows paint once the work has ended (StoppableWorkEnded). They may be reading what the
  // work is changing.
  virtual void PollStop() {}
  virtual void StoppableWorkEnded() {}
};

class TClipboardService {
public:
  virtual ~TClipboardService() = default;
  virtual void SetText(const std::string& /*text*/) {}
  virtual std::string GetText() { return {}; }
};

// The installed services. Never null: each slot falls back to its do-nothing default.
struct TPlatformServices {
  TSoundService* Sound;
  TShellService* Shell;
  THelpService* Help;
  TBusyCursorService* BusyCursor;
  TEventPumpService* EventPump;
  TClipboardService* Clipboard;
};

TPlatformServices& PlatformServices();
// Puts every slot back to its default (tests call it between cases).
void ResetPlatformServices();

// Shows the busy cursor for the life of the object, also when the work throws.
class TBusyCursorScope {
public:
  TBusyCursorScope() { PlatformServices().BusyCursor->BeginBusy(); }
  ~TBusyCursorScope() { PlatformServices().BusyCursor->EndBusy(); }
  TBusyCursorScope(const TBusyCursorScope&) = delete;
  TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;
};
