// The opening-size frame.
#include "editors/OrificeDim.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editors/FieldValues.h"
#include "forms/AppException.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

// Lets a size be entered either as a diameter or as width and height, and keeps the two forms
// exclusive. Typing in one form blanks the other through the change handlers, and FSetting stops
// the handlers from answering the changes they make themselves. SetDims remembers the values it
// shows, and GetDims hands them to KeptValue so that untouched fields do not lose digits to
// rounding.
TOrificeDimFrame::TOrificeDimFrame(QWidget* parent, const QString& heading) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  Heading = new QLabel(heading, this);
  Diam = new TInput6Frame(this, QStringLiteral("&Diameter:"), "Diam");
  Width = new TInput6Frame(this, QStringLiteral("&Width:"), "Diam");
  Height = new TInput6Frame(this, QStringLiteral("&Height:"), "Diam");
  for (QWidget* widget : {static_cast<QWidget*>(Heading), static_cast<QWidget*>(Diam),
                          static_cast<QWidget*>(Width), static_cast<QWidget*>(Height)})
    layout->addWidget(widget);
  connect(Diam->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { DiamFieldChange(); }); });
  for (TInput6Frame* box : {Width, Height})
    connect(box->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { BoxFieldChange(); }); });
}

void TOrificeDimFrame::SetDims(const TOrificeOpening& dims) {
  FSetting = true;
  // Kept in full precision for GetDims, as the fields hold only formatted text.
  FShown = dims;
  Diam->SetValueOrBlank(dims.Diam);
  Width->SetValueOrBlank(dims.Width);
  Height->SetValueOrBlank(dims.Height);
  FSetting = false;
}

TOrificeOpening TOrificeDimFrame::GetDims() {
  TOrificeOpening dims;
  if (!isEnabled()) return dims;
  // A diameter decides alone; width and height are read only without one and stay 0 otherwise.
  if (Diam->isEnabled() && !Diam->GetText().empty()) {
    dims.Diam = KeptValue(*Diam, FShown.Diam);
    return dims;
  }
  if (Width->GetText().empty() && Height->GetText().empty()) RaiseInputError("Dimensions required", Diam);
  dims.Width = KeptValue(*Width, FShown.Width);
  dims.Height = KeptValue(*Height, FShown.Height);
  return dims;
}

void TOrificeDimFrame::DiamFieldChange() {
  // An emptied diameter must not blank the box fields, or clearing it would wipe a width and
  // height.
  if (FSetting || Diam->GetText().empty()) return;
  FSetting = true;
  Width->SetText({});
  Height->SetText({});
  FSetting = false;
}

void TOrificeDimFrame::BoxFieldChange() {
  if (FSetting) return;
  // Only a box field with text displaces the diameter; blanking both leaves it alone.
  if (Width->GetText().empty() && Height->GetText().empty()) return;
  FSetting = true;
  Diam->SetText({});
  FSetting = false;
}

void TOrificeDimFrame::SetEnabled(bool on) {
  setEnabled(on);
  Heading->setEnabled(on);
  for (TInput6Frame* field : {Diam, Width, Height}) field->SetEnabled(on);
}
