// The coordinate dialog.
#include "shell/GetXY.h"

#include <QApplication>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"
#include "forms/Input1.h"

namespace {

// Lets the user edit a diagram position as two numbers. AskXY gives the form a copy of the
// caller's point; FormShow fills the fields from that copy, OK replaces it, and the caller's point
// is written only after the dialog was accepted.
const char* const PositionUnit = "XYpos";

}  // namespace

TGetXYForm::TGetXYForm(QWidget* parent, TProject* project, const std::string& caption,
                       const TDPoint& point)
    : TDialog1Form(parent, project), Point(point) {
  setWindowTitle(ModelTextToQt(caption));
  HelpContext = FormHelpContext;
  auto* layout = new QVBoxLayout(ClientArea);
  X = new TInput1Frame(ClientArea, QStringLiteral("&X Coordinate:"), PositionUnit);
  Y = new TInput1Frame(ClientArea, QStringLiteral("&Y Coordinate:"), PositionUnit);
  layout->addWidget(X);
  layout->addWidget(Y);
}

void TGetXYForm::FormShow() {
  TDialog1Form::FormShow();
  X->SetValue(Point.X);
  Y->SetValue(Point.Y);
  X->SetFocus();
}

void TGetXYForm::btnOKClick() {
  // Collects both coordinates first: if X reads well but Y is refused, Point keeps its old pair,
  // not a mix.
  TDPoint entered;
  if (!TryInput([&] {
        // The focus moves before each read, so a failed read leaves it on the field at fault.
        X->SetFocus();
        entered.X = X->GetValue();
        Y->SetFocus();
        entered.Y = Y->GetValue();
      }))
    return;
  Point = entered;
  accept();
}

bool AskXY(TDPoint& point, const std::string& caption, TProject* project) {
  TGetXYForm form(QApplication::activeWindow(), project, caption, point);
  if (form.exec() != QDialog::Accepted) return false;
  point = form.Point;
  return true;
}
