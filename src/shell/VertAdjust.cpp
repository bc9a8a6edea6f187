// The elevation adjustment dialog.
#include "shell/VertAdjust.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "project/Project.h"
#include "forms/Input1.h"

TVertAdjustForm::TVertAdjustForm(QWidget* parent, TProject* project, int nodeCount)
    : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Adjust Elevation of %1 Nodes").arg(nodeCount));
  auto* layout = new QVBoxLayout(ClientArea);
  Adjustment = new TInput1Frame(ClientArea, QStringLiteral("Adjustment:"), "Elev");
  layout->addWidget(Adjustment);
}

void TVertAdjustForm::FormShow() {
  TDialog1Form::FormShow();
  Adjustment->SetValue(Value);
  Adjustment->SetFocus();
}

void TVertAdjustForm::btnOKClick() {
  double value = 0;
  // The field takes the focus before it is read, so a refused entry leaves the cursor there.
  // Reading into a local keeps Value unchanged when TryInput returns false.
  if (!TryInput([&] {
        Adjustment->SetFocus();
        value = Adjustment->GetValue();
      }))
    return;
  Value = value;
  accept();
}

bool RaiseLowerSelected(TProject& project) {
  double delta = 0;
  // An accepted 0 opens a fresh dialog, while an entry such as -1.5 ends the loop and lowers the
  // nodes. Cancel returns before the project is touched.
  while (delta == 0) {
    TVertAdjustForm form(QApplication::activeWindow(), &project, project.SelectedCount(false));
    if (form.exec() != QDialog::Accepted) return false;
    delta = form.Value;
  }
  project.AdjustSelectedElevations(delta);
  return true;
}
