// The small "Printing" window of the print-report job: the event, node and page being printed,
// and a Cancel button that the job notices at its next check.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TPrintStatusForm : public QDialog {
  Q_OBJECT

public:
  explicit TPrintStatusForm(QWidget* owner);

  QLabel* lblEvent;
  QLabel* lblNode;
  QLabel* lblPage;
  QPushButton* btnCancel;
  bool Cancelled = false;

public slots:
  // Disables the button and sets the cancel flag.
  void btnCancelClick();

protected:
  // Closing the window by its frame is not offered: only Cancel stops the job.
  void reject() override {}
};
