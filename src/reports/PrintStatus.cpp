// The print-report job's progress window.
#include "reports/PrintStatus.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"

TPrintStatusForm::TPrintStatusForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("PrintStatusForm");
  setWindowTitle("Printing");
  setModal(false);
  lblEvent = new QLabel("Event", this);
  lblNode = new QLabel("Node xxx", this);
  lblPage = new QLabel("Page xxx", this);
  btnCancel = new QPushButton("&Cancel", this);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  for (QLabel* label : {lblEvent, lblNode, lblPage}) {
    label->setMinimumWidth(220);
    layout->addWidget(label);
  }
  layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
  connect(btnCancel, &QPushButton::clicked, this, &TPrintStatusForm::btnCancelClick);
  // The job's calculations let this window paint and its Cancel be pressed.
  MarkProgressWindow(this);
  MarkStopButton(btnCancel);
}

void TPrintStatusForm::btnCancelClick() {
  btnCancel->setEnabled(false);
  Cancelled = true;
}
