// The import status window.
#include "exchange/forms/ImportStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "platform/qt/Attendance.h"
#include "platform/qt/QtServices.h"
#include "project/Settings.h"
#include "project/Utils.h"

namespace {
constexpr int CopiedMessageBit = 29;
}

TImportStatusForm::TImportStatusForm(QWidget* owner, const std::string& caption) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Import Status"));
  setWindowModality(Qt::ApplicationModal);
  EventLabel = new QLabel(QString::fromStdString(caption), this);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setRange(0, 100);  // the caller sets the maximum when it knows the steps
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  btnPause = new QPushButton(QStringLiteral("&Pause"), this);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnClose = new QPushButton(QStringLiteral("C&lose"), this);
  btnCopy = new QPushButton(QStringLiteral("C&opy"), this);
  btnPause->setObjectName(QStringLiteral("btnPause"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  btnClose->setEnabled(false);
  CloseWhenDone = new QCheckBox(QStringLiteral("Close automatically when done"), this);
  CloseWhenDone->setChecked(Settings().AutoClose);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CloseWhenDone);
  buttons->addStretch();
  for (QPushButton* button : {btnPause, btnCancel, btnClose, btnCopy}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(EventLabel);
  layout->addWidget(Memo, 1);
  layout->addWidget(ProgressBar);
  layout->addLayout(buttons);
  resize(480, 320);

  connect(btnPause, &QPushButton::clicked, this, &TImportStatusForm::btnPauseClick);
  connect(btnCancel, &QPushButton::clicked, this, &TImportStatusForm::btnCancelClick);
  // The import's calculations let this window paint and its Pause and Cancel be pressed.
  MarkProgressWindow(this);
  MarkStopButton(btnPause);
  MarkStopButton(btnCancel);
  connect(btnClose, &QPushButton::clicked, this, &TImportStatusForm::btnCloseClick);
  connect(btnCopy, &QPushButton::clicked, this, &TImportStatusForm::btnCopyClick);

  // Sized by its layout before its window is made: settled as the window shows, its least size
  // would be handed to a platform window that may take none (without a screen it says so on
  // standard error).
  layout->activate();
  show();
  BringToFront();
  PlayImportSound();
}

void TImportStatusForm::StepBar() {
  if (ProgressBar->value() >= ProgressBar->maximum()) ProgressBar->setMaximum(ProgressBar->maximum() * 2);
  ProgressBar->setValue(ProgressBar->value() + 1);
}

void TImportStatusForm::BringToFront() {
  RaiseWindow(this);
  activateWindow();
  repaint();
}

bool TImportStatusForm::Step(const std::string& message, bool force) {
  if (!force) QApplication::processEvents();
  if (!FCancelled || force) {
    // A pause holds the import here; waiting for the next event keeps the processor idle.
    while (FPaused && !force) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (FCancelled) return true;
    }
    Memo->appendPlainText(ModelTextToQt(message));
    StepBar();
    PlayImportSound();
  }
  BringToFront();
  return FCancelled;
}

void TImportStatusForm::Log(const std::string& message) {
  Memo->appendPlainText(ModelTextToQt(message));
}

void TImportStatusForm::Finish() {
  btnPause->setEnabled(false);
  btnCancel->setEnabled(false);
  btnClose->setEnabled(true);
  Memo->appendPlainText(QStringLiteral("Done"));
  // The bar's end grows ahead of the steps, which cannot be counted beforehand: done is full.
  ProgressBar->setValue(ProgressBar->maximum());
  // Nobody at the screen would ever close it: an unattended run goes on to its next command.
  if (CloseWhenDone->isChecked() || NobodyAtScreen()) {
    hide();
    return;
  }
  hide();
  exec();
}

std::string TImportStatusForm::LastMessage() const {
  const QStringList lines = Memo->toPlainText().split(QLatin1Char('\n'));
  return lines.isEmpty() ? std::string() : lines.last().toStdString();
}

void TImportStatusForm::btnPauseClick() {
  FPaused = !FPaused;
  btnPause->setText(FPaused ? QStringLiteral("&Continue") : QStringLiteral("&Pause"));
}

void TImportStatusForm::btnCancelClick() {
  btnCancel->setEnabled(false);
  FCancelled = true;
  Memo->appendPlainText(QStringLiteral("Canceling..."));
}

void TImportStatusForm::btnCloseClick() {
  Settings().AutoClose = CloseWhenDone->isChecked();
  done(QDialog::Accepted);
}

void TImportStatusForm::btnCopyClick() {
  PlatformServices().Clipboard->SetText("Pluvexis " + VersionText() + "\r\n" +
                                        Memo->toPlainText().toStdString() + "\r\n");
  ShowMessageDlg("Messages have been copied to the clipboard", mtInformation, mbOK, {}, mrNone,
                 CopiedMessageBit);
}

void TImportStatusForm::closeEvent(QCloseEvent* event) {
  if (btnClose->isEnabled()) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  if (!FCancelled) btnCancelClick();
}

void TImportStatusForm::reject() {
  if (btnClose->isEnabled())
    QDialog::reject();
  else if (!FCancelled)
    btnCancelClick();
}
