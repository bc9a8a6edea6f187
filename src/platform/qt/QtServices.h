// The Qt side of the model's platform services: sound, shell open, help, busy cursor, event pump
// and clipboard, plus the text conversion at the model's boundary.
#pragma once

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

// Model text (Windows-1252, "\r\n" or "\r" line breaks; file names in it as the file system
// has them, see ModelTextToUtf8) as Unicode with "\n" line breaks.
QString ModelTextToQt(const std::string& cp1252);
// Unicode as model text: Windows-1252 ("?" for what it cannot hold), "\r\n" line breaks.
std::string QtTextToModel(const QString& text);
// A name of a file or folder as the model holds it (the file system's bytes, UTF-8 here; a name
// from a Windows project in Windows-1252) to Unicode and back, every character kept: no line
// break changed, nothing outside Windows-1252 lost. FileNameFromQt(FileNameToQt(name)) == name
// for every UTF-8 name.
QString FileNameToQt(const std::string& name);
std::string FileNameFromQt(const QString& name);

class TQtSoundService : public TSoundService {
public:
  // Hands the file to the desktop's sound player; skipped while an earlier sound still plays or
  // when no player is installed.
  void PlaySoundFile(const std::string& fileName) override;
  void Beep(int dialogKind) override;

private:
  QPointer<QProcess> player;  // owned by the application, so it goes before the application does
};

class TQtShellService : public TShellService {
public:
  // A web or mail address opens as such; anything else as a local file or folder.
  bool ShellOpen(const std::string& target) override;
};

class TQtHelpService : public THelpService {
public:
  // Opens the page of the topic through the shell service (the desktop's browser):
  // "<context>.html" in the help folder, else the help index; without either, says where the
  // pages were looked for.
  void ShowHelpContext(int helpContext) override;
  // The page that would open; empty when there is none. Context 0 is the index itself.
  static QString HelpPageFor(int helpContext);
};

class TQtBusyCursorService : public TBusyCursorService {
public:
  void BeginBusy() override;
  void EndBusy() override;
};

class TPaintHold;

class TQtEventPumpService : public TEventPumpService {
public:
  TQtEventPumpService();
  ~TQtEventPumpService() override;
  TQtEventPumpService(const TQtEventPumpService&) = delete;
  TQtEventPumpService& operator=(const TQtEventPumpService&) = delete;

  void ProcessMessages() override;
  // Runs the events that have come, with input dropped but for Esc (which asks the work to stop)
  // and the clicks of stop buttons (MarkStopButton); a window asked to close stays. Windows other
  // than progress windows (MarkProgressWindow) are held unpainted from the first poll to the
  // work's end, when they paint what was asked of them meanwhile, and only that.
  void PollStop() override;
  void StoppableWorkEnded() override;
  // Whether a long job is letting events run now (ProcessMessages or PollStop is on the stack).
  static bool Pumping();

private:
  std::unique_ptr<TPaintHold> FHold;  // from the work's first poll to its end
};

// A window that shows the progress of long work: it paints while the work polls.
void MarkProgressWindow(QWidget* window);
// A button that stops long work (or, unmarked, no longer does): its clicks are taken while a
// calculation within that work polls.
void MarkStopButton(QWidget* button, bool stops = true);

class TQtClipboardService : public TClipboardService {
public:
  void SetText(const std::string& text) override;
  std::string GetText() override;
};

// Installs the Qt services and the Qt message dialog; the program calls it once after creating
// its QApplication.
void InstallQtServices();
