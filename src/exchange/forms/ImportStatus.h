// The import status window: the progress of a long import that runs in the interface thread,
// with a log, a bar, and Pause, Cancel, Close and Copy between steps.
#pragma once

#include <QDialog>
#include <string>

#include "exchange/TR20.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TImportStatusForm : public QDialog, public TImportProgress {
  Q_OBJECT

public:
  // Centred on the owner and shown at once without blocking; while shown it is application
  // modal, so the user can neither close the project nor start another import under it, and
  // queued commands wait.
  TImportStatusForm(QWidget* owner, const std::string& caption);

  // Lets the buttons work (unless forced), waits while paused (for events, never spinning),
  // logs the message and steps the bar. True when the user cancelled; a cancel during a pause
  // returns at once without logging.
  bool Step(const std::string& message, bool force);
  bool Step(const std::string& message) override { return Step(message, false); }
  // Adds a line to the log, as it stands (what the import found, for the user to read or copy).
  void Log(const std::string& message);
  // Pause and Cancel off, Close on, "Done" logged. With "Close automatically when done" the
  // window closes; otherwise it stays as a modal window until the user closes it.
  void Finish();
  std::string LastMessage() const;
  bool Cancelled() const { return FCancelled; }
  bool Paused() const { return FPaused; }

  QLabel* EventLabel;
  QPlainTextEdit* Memo;
  QProgressBar* ProgressBar;
  QPushButton* btnPause;
  QPushButton* btnCancel;
  QPushButton* btnClose;
  QPushButton* btnCopy;
  QCheckBox* CloseWhenDone;

  void btnPauseClick();
  void btnCancelClick();
  void btnCloseClick();
  void btnCopyClick();

protected:
  // Closing by the frame during the import acts as Cancel.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void BringToFront();
  void StepBar();
  bool FCancelled = false;
  bool FPaused = false;
};
