// The orifice, culvert and tube dialogs.
#include "editors/DevOrificeEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

#include "editors/FieldValues.h"
#include "editors/Mannings.h"
#include "editors/OrificeDim.h"
#include "editors/PipeShape.h"
#include "editors/SketchBox.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "routing/DevCulvert.h"
#include "routing/DevOrifice.h"
#include "routing/DevTube.h"
#include "forms/AppException.h"
#include "forms/Input2.h"
#include "forms/Input4.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

namespace {

// A sketch of more openings than this would be a grey smear; none is drawn.
constexpr long MaxSketchOpenings = 10000;
// The sketch keeps clear of the box's edges by this many pixels: an outline drawn on the edge
// (or, at the bottom, a pixel past it) is cut off.
constexpr int SketchMargin = 2;

// A diameter above zero takes precedence over width and height and gives the square around the
// circle. With Diam 6 and Width 12 the result is 6 by 6.
void OpeningSize(const TOrificeOpening& opening, double& width, double& height) {
  width = opening.Diam > 0 ? opening.Diam : opening.Width;
  height = opening.Diam > 0 ? opening.Diam : opening.Height;
}

// Rejects infinity and NaN as well as zero and negative sizes, so the divisions and pixel
// conversions below get usable numbers.
bool Positive(double x) { return std::isfinite(x) && x > 0; }

}  // namespace

// ---- Orifice/grate ----

std::optional<TOrificeSketch> LayOutOrificeSketch(const TDevOrifice& device, bool rowSpaceEnabled,
                                                  int boxWidth, int boxHeight) {
  // The layout is worked out in the device's own units first: pitch, offset and overall extent.
  // One scale then turns it all into pixels, so grate and openings keep their true proportions.
  double w = 0, h = 0;
  OpeningSize(device.Opening, w, h);
  const int columns = device.OrificeCount();
  const int rows = device.RowMult;
  // Rows, columns or an opening of no size leave nothing to draw and would divide by zero.
  if (rows < 1 || columns < 1 || !Positive(w) || !Positive(h)) return std::nullopt;
  // Exactly 10000 openings are still drawn: 100 rows of 100 pass, 101 rows of 100 do not.
  if (static_cast<long>(rows) * columns > MaxSketchOpenings) return std::nullopt;

  TOrificeSketch sketch;
  double gw = 0, gh = 0;
  OpeningSize(device.Grate, gw, gh);
  // A grate with one dimension missing counts as no grate, and the openings are then laid out by
  // spacing alone.
  sketch.HasGrate = Positive(gw) && Positive(gh);
  double rowPitch = 0, columnPitch = 0, xOffset = 0, yOffset = 0, extentWidth = 0, extentHeight = 0;
  if (sketch.HasGrate) {
    sketch.RoundGrate = device.Grate.Diam > 0;
    // On a round grate the openings are drawn in by a ninth of the diameter, which keeps the outer
    // ones away from the rim. With a diameter of 18, two columns and openings 4 wide, the margin
    // is 2, the pitch (18 - 2) / 2 = 8 and the offset (8 - 4 + 2) / 2 = 3. The openings then span
    // 3 to 7 and 11 to 15, centred in the 18.
    const double margin = sketch.RoundGrate ? device.Grate.Diam / 9 : 0;
    rowPitch = (gh - margin) / rows;
    columnPitch = (gw - margin) / columns;
    xOffset = (columnPitch - w + margin) / 2;
    yOffset = (rowPitch - h + margin) / 2;
    extentWidth = gw;
    extentHeight = gh;
  } else {
    // Without a grate the columns, and rows whose spacing field is off, are set 1.3 opening sizes
    // apart, leaving a gap of 0.3 of an opening. Three columns 2 wide have a pitch of 2.6 and an
    // extent of 2 * 2.6 + 2 = 7.2.
    rowPitch = rowSpaceEnabled ? device.RowSpace : 1.3 * h;
    columnPitch = 1.3 * w;
    extentWidth = (columns - 1) * columnPitch + w;
    extentHeight = (rows - 1) * rowPitch + h;
  }
  // A negative row spacing can bring the extent down to zero or below, which would spoil the
  // scale.
  if (!Positive(extentWidth) || !Positive(extentHeight)) return std::nullopt;
  // Pixels left of the drawing's left edge and the row of its bottom edge (the last inside).
  const int left = SketchMargin;
  // Pixel rows count downwards while heights count upwards, so vertical positions are subtracted
  // from this bottom row. A box 100 pixels high gives 97.
  const int base = boxHeight - 1 - SketchMargin;
  // The smaller ratio is used so that both directions fit. In a box of 100 by 100, an extent of 10
  // wide and 20 high gives min(95 / 10, 95 / 20) = 4.75 pixels per unit.
  const double scale = std::min((boxWidth - 1 - 2 * SketchMargin) / extentWidth,
                                (boxHeight - 1 - 2 * SketchMargin) / extentHeight);
  // A box 5 pixels or less in either direction has no room left between the margins, so the scale
  // is not positive.
  if (!Positive(scale)) return std::nullopt;
  // Edges are converted from their true positions instead of adding up rounded sizes. Rounding
  // errors therefore do not build up across many columns, though equal openings can differ by a
  // pixel.
  const auto pixel = [scale](double x) { return static_cast<int>(std::lround(x * scale)); };

  if (sketch.HasGrate) {
    double open = 0, grateArea = 0, ratio = 1;
    device.OpeningArea(open, grateArea, ratio);
    // The share of open area is set only when there is a grate to compare with; a ratio of 0.254
    // becomes 25. DrawSketch shows it when it is not negative.
    sketch.OpenPercent = static_cast<int>(std::lround(ratio * 100));
    sketch.Grate = QRect(QPoint(left, base - pixel(gh)), QPoint(left + pixel(gw), base));
  }
  sketch.RoundOpenings = device.Opening.Diam > 0;
  // Row 0 is the lowest, since y is measured up from the base.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int x = left + pixel(c * columnPitch + xOffset);
      const int right = left + pixel(c * columnPitch + xOffset + w);
      const int bottom = base - pixel(r * rowPitch + yOffset);
      const int top = base - pixel(r * rowPitch + yOffset + h);
      sketch.Openings.push_back(QRect(QPoint(x, top), QPoint(right, bottom)));
    }
  }
  return sketch;
}

TDevOrificeEditForm::TDevOrificeEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Lowest point in orifice opening"));
  DischMult->setToolTip(QStringLiteral("Total number of openings or columns"));
  C = AddSpin("Discharge &Coefficient:", "UnityCoef", "Orifice discharge coefficient");
  auto* orientBox = new QGroupBox(QStringLiteral("&Opening in:"), ClientArea);
  orientBox->setToolTip(QStringLiteral("Orifice orientation"));
  // The three planes side by side: one above the other they made the dialog taller than a
  // 768-pixel screen holds with its title bar.
  auto* orientLayout = new QHBoxLayout(orientBox);
  Orient = new QButtonGroup(this);
  const QString items[] = {QStringLiteral("Horizontal Plane = 0°"), QStringLiteral("Vertical Plane = 90°"),
                           QStringLiteral("Custom Angle: 0-90°")};
  // The button ids 0, 1 and 2 must equal the values of TOrientation: ShowFields and ApplyFields
  // cast between the two without a table.
  for (int index = 0; index < 3; ++index) {
    auto* button = new QRadioButton(items[index], orientBox);
    Orient->addButton(button, index);
    orientLayout->addWidget(button);
  }
  FieldsLayout->addWidget(orientBox);
  Angle = AddSpin("Angle:", "GAngle", "0=Horizontal plane, 90=Vertical");
  RowMult = AddSpin("Ro&ws:", "RowCount", "Number of rows");
  RowSpace = AddSpin("Row &Spacing cc:", "Diam", "Vertical center-center row spacing");
  WeirFlow = AddCheck("Use weir flow at low head", "Evaluate possible weir flow at low head");
  Orifice = new TOrificeDimFrame(ClientArea, QStringLiteral("Orifice: (each opening)"));
  Orifice->setToolTip(QStringLiteral("Size of a single orifice opening"));
  PerimFlow = AddCheck("Set &Grate dimensions", "Evaluate possible weir flow at grate perimeter");
  PerimFlow->setChecked(true);
  Grate = new TOrificeDimFrame(ClientArea, QStringLiteral("Grate: (overall size)"));
  Grate->setToolTip(QStringLiteral("Overall size of the grate"));
  // The opening and the grate side by side: one above the other the dialog outgrew a 768-pixel
  // screen.
  FieldsLayout->removeWidget(PerimFlow);
  auto* dimsRow = new QHBoxLayout;
  auto* grateColumn = new QVBoxLayout;
  // AddCheck had already put the box into the main layout, so it was taken out there before
  // joining this column.
  grateColumn->addWidget(PerimFlow);
  grateColumn->addWidget(Grate);
  auto* orificeColumn = new QVBoxLayout;
  orificeColumn->addStretch(1);  // level with the grate below its check box
  orificeColumn->addWidget(Orifice);
  dimsRow->addLayout(orificeColumn, 1);
  dimsRow->addLayout(grateColumn, 1);
  FieldsLayout->addLayout(dimsRow);
  auto* sketchRow = new QHBoxLayout;
  pbSketch = new TSketchBox(ClientArea);
  auto* sketchSide = new QVBoxLayout;
  SpaceLabel = new QLabel(ClientArea);
  btnUpdateSketch = new QPushButton(QStringLiteral("&Update Sketch"), ClientArea);
  cbAutoUpdate = new QCheckBox(QStringLiteral("&Auto Update"), ClientArea);
  cbAutoUpdate->setChecked(true);
  sketchSide->addWidget(SpaceLabel);
  sketchSide->addWidget(btnUpdateSketch);
  sketchSide->addWidget(cbAutoUpdate);
  sketchSide->addStretch();
  sketchRow->addWidget(pbSketch);
  sketchRow->addLayout(sketchSide);
  FieldsLayout->addLayout(sketchRow);

  // Painting uses only the layout stored by DrawSketch and never reads the fields, so a repaint
  // cannot raise an input error. The grate is drawn first because its fill would cover the
  // openings.
  pbSketch->OnPaint = [this](QPainter& painter) {
    if (!Sketch) return;
    painter.setPen(Qt::black);
    if (Sketch->HasGrate) {
      painter.setBrush(Qt::gray);
      if (Sketch->RoundGrate)
        painter.drawEllipse(Sketch->Grate);
      else
        painter.drawRect(Sketch->Grate);
    }
    painter.setBrush(Qt::cyan);
    for (const QRect& opening : Sketch->Openings) {
      if (Sketch->RoundOpenings)
        painter.drawEllipse(opening);
      else
        painter.drawRect(opening);
    }
  };
  // The idClicked signal comes from user clicks, not from setChecked, so code that sets the plane
  // has to call OrientClick itself.
  connect(Orient, &QButtonGroup::idClicked, this, [this] { RunHandler([this] { OrientClick(); }); });
  OnTextChange(RowMult, [this] { RowMultFieldChange(); });
  connect(PerimFlow, &QCheckBox::clicked, this, [this] { RunHandler([this] { PerimFlowClick(); }); });
  // These fields affect nothing but the drawing. RowMult is connected separately because it also
  // changes captions and enabled fields.
  for (TInput1Frame* field : {static_cast<TInput1Frame*>(DischMult), static_cast<TInput1Frame*>(RowSpace),
                              static_cast<TInput1Frame*>(Orifice->Diam), static_cast<TInput1Frame*>(Orifice->Width),
                              static_cast<TInput1Frame*>(Orifice->Height), static_cast<TInput1Frame*>(Grate->Diam),
                              static_cast<TInput1Frame*>(Grate->Width), static_cast<TInput1Frame*>(Grate->Height)})
    OnTextChange(field, [this] { RefreshSketch(); });
  ConnectSketchButtons(this, btnUpdateSketch, cbAutoUpdate, [this](bool showErrors) { DrawSketch(showErrors); });
}

// Defined here, where TDevOrifice is a complete type, so that FScratch can delete its device.
TDevOrificeEditForm::~TDevOrificeEditForm() = default;

// The cast is unchecked, so this dialog may only be opened for an orifice device; the registration
// by device type sees to that.
TDevOrifice& TDevOrificeEditForm::Device() const { return static_cast<TDevOrifice&>(*MyDevice); }

// The button group returns -1 when nothing is checked, which is read as 0, the horizontal plane.
int TDevOrificeEditForm::Orientation() const { return std::max(Orient->checkedId(), 0); }

void TDevOrificeEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  // The sketch works on a separate orifice device, so drawing half-edited values never touches the
  // device being edited.
  FScratch.reset(static_cast<TDevOrifice*>(MakeDevice(MyPond, static_cast<int>(TDeviceType::Orifice)).release()));
  FScratch->Assign(Device(), false);
  Orifice->SetDims(Device().Opening);
  RowMult->SetIntValue(Device().RowMult);
  RowSpace->SetValueOrBlank(Device().RowSpace);
  C->SetValue(Device().C);
  Angle->SetValue(Device().Angle);
  Grate->SetDims(Device().Grate);
  PerimFlow->setChecked(Device().HasSecondOpening());
  WeirFlow->setChecked(Device().WeirFlow);
  Orient->button(static_cast<int>(Device().Plane))->setChecked(true);
  // Comes last because it derives captions, enabled fields and the first sketch from the values
  // just filled in. The text handlers were silent during loading and did none of this.
  OrientClick();
}

// Brings the rest of the dialog in line with the chosen plane. The check boxes are settled first,
// because PerimFlowClick and RowMultFieldChange then read them and the plane to enable the grate
// and row spacing.
void TDevOrificeEditForm::OrientClick() {
  const int orientation = Orientation();
  const bool horizontal = orientation == static_cast<int>(TOrientation::Horiz);
  const bool vertical = orientation == static_cast<int>(TOrientation::Vert);
  const bool custom = orientation == static_cast<int>(TOrientation::Custom);
  for (TOrificeDimFrame* frame : {Orifice, Grate})
    frame->Height->Caption->setText(horizontal ? QStringLiteral("&Length:") : QStringLiteral("&Height:"));
  // A grate is offered only in the horizontal plane. Unchecking the box does not emit clicked, so
  // PerimFlowClick is called below to disable the grate fields.
  if (!horizontal) PerimFlow->setChecked(false);
  PerimFlow->setEnabled(horizontal);
  // Weir flow is forced on and locked for a vertical opening. Going back to another plane unlocks
  // the box but leaves it checked.
  if (vertical) WeirFlow->setChecked(true);
  WeirFlow->setEnabled(!vertical);
  // A custom angle takes no round opening, so the diameter is closed to input.
  if (Orifice->isEnabled()) Orifice->Diam->SetEnabled(!custom);
  Angle->SetEnabled(custom);
  PerimFlowClick();
  RowMultFieldChange();
}

// While the row count cannot be read, as in the middle of typing, captions, enabled fields and
// sketch stay as they were.
void TDevOrificeEditForm::RowMultFieldChange() {
  int rows = 0;
  try {
    rows = RowMult->GetRoundedValue();
  } catch (const std::exception&) {
    return;
  }
  const int orientation = Orientation();
  // Row spacing is a vertical distance, so it needs two rows and a plane that is not horizontal.
  // DrawSketch and ApplyFields both rely on this enabled state.
  RowSpace->SetEnabled(rows >= 2 && orientation != static_cast<int>(TOrientation::Horiz));
  DischMult->Caption->setText(rows < 2 ? QStringLiteral("Discharge &Multiplier:") : QStringLiteral("Co&lumns:"));
  RefreshSketch();
}

void TDevOrificeEditForm::PerimFlowClick() {
  Grate->SetEnabled(PerimFlow->isChecked());
  RefreshSketch();
}

// Without automatic updating the old drawing stays until the button is pressed, but the open-area
// figure is cleared because it may no longer match the fields.
void TDevOrificeEditForm::RefreshSketch() {
  if (cbAutoUpdate->isChecked()) {
    DrawSketch(false);
  } else {
    SpaceLabel->clear();
  }
}

// Runs the fields through ApplyFields into the scratch device and lays out the result. With
// showErrors a bad field is reported to the user; otherwise the error is swallowed and the box is
// left empty, so typing does not bring up messages. Before ShowFields has run there is no scratch
// device and nothing is drawn.
void TDevOrificeEditForm::DrawSketch(bool showErrors) {
  Sketch.reset();
  SpaceLabel->clear();
  if (FScratch) {
    const auto draw = [this] {
      ApplyFields(*FScratch);
      Sketch = LayOutOrificeSketch(*FScratch, RowSpace->isEnabled(), pbSketch->width(), pbSketch->height());
    };
    if (showErrors) {
      TryInput(draw);
    } else {
      try {
        draw();
      } catch (const std::exception&) {
        Sketch.reset();
      }
    }
  }
  if (Sketch && Sketch->OpenPercent >= 0)
    SpaceLabel->setText(QString::number(Sketch->OpenPercent) + QStringLiteral("% open area"));
  pbSketch->update();
}

// Shared by the sketch and by WriteFields, so both apply the same checks. When called from
// WriteFields, target and stored are the same device; that works because each stored value is read
// before its own field is overwritten. A disabled angle or row spacing leaves the target's value
// alone.
void TDevOrificeEditForm::ApplyFields(TDevOrifice& target) {
  const TDevOrifice& stored = Device();
  target.DischMult = KeptValue(*DischMult, stored.DischMult);
  if (Angle->isEnabled()) target.Angle = KeptValue(*Angle, stored.Angle);
  target.C = KeptValue(*C, stored.C);
  target.Plane = static_cast<TOrientation>(Orientation());
  target.WeirFlow = WeirFlow->isChecked();
  const int rows = RowMult->GetRoundedValue();
  if (rows < 1) RaiseInputError("Rows must be at least 1", RowMult);
  target.RowMult = rows;
  if (RowSpace->isEnabled()) target.RowSpace = KeptValue(*RowSpace, stored.RowSpace);
  target.Opening = Orifice->GetDims();
  target.Grate = Grate->GetDims();
}

void TDevOrificeEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  ApplyFields(Device());
  // The area check has to follow ApplyFields, since OpeningArea works from the values in the
  // device. A ratio of exactly 1 is accepted. The error concerns several fields together, so it is
  // not tied to one of them.
  double open = 0, grateArea = 0, ratio = 1;
  Device().OpeningArea(open, grateArea, ratio);
  if (ratio > 1) throw Exception("Total orifice area cannot exceed overall grate area.");
  cbAutoUpdate->setChecked(false);
}

// ---- Culvert ----

TDevCulvertEditForm::TDevCulvertEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->Caption->setText(QStringLiteral("&Inlet Invert:"));
  Invert->setToolTip(QStringLiteral("Culvert inlet invert"));
  OutletInvert = AddSpin("&Outlet Invert:", "Elev", "Culvert outlet invert");
  Length = AddSpin("L&ength:", "ReachLen", "Culvert length");
  Slope = AddSpin("&Slope:", "SlopeA-", "Culvert slope");
  auto* locks = new QHBoxLayout;
  LockSlope = new QPushButton(QStringLiteral("Lock Slope"), ClientArea);
  LockSlope->setToolTip(QStringLiteral("Lock Slope"));
  LockOutlet = new QPushButton(QStringLiteral("Lock Outlet"), ClientArea);
  LockOutlet->setToolTip(QStringLiteral("Lock Outlet Elevation"));
  for (QPushButton* lock : {LockSlope, LockOutlet}) {
    lock->setCheckable(true);
    locks->addWidget(lock);
  }
  FieldsLayout->addLayout(locks);
  Mannings = new TManningsFrame(ClientArea);
  Mannings->setToolTip(QStringLiteral("Effective Manning's number"));
  FieldsLayout->addWidget(Mannings);
  auto* pipeRow = new QHBoxLayout;
  Pipe = new TPipeShapeFrame(ClientArea);
  pbSection = new QWidget(ClientArea);
  pbSection->setFixedSize(120, 120);
  Pipe->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  pipeRow->addWidget(Pipe);
  pipeRow->addWidget(pbSection);
  FieldsLayout->addLayout(pipeRow);
  Entrance = new TInput4Frame(ClientArea, "Ke.txt", "Ke");
  Entrance->List->Caption->setText(QStringLiteral("&Entrance:"));
  Entrance->List->setToolTip(QStringLiteral("Culvert entrance type"));
  Entrance->List->Field->setMaxVisibleItems(10);
  Entrance->Edit->Caption->setText(QStringLiteral("&Ke:"));
  Entrance->Edit->setToolTip(QStringLiteral("Entrance energy loss coefficient"));
  FieldsLayout->addWidget(Entrance);
  Cc = AddSpin("&Contraction Coefficient:", "UnityCoef", "Entrance contraction coefficient");

  // Inlet, outlet, length and slope are tied by slope = (inlet - outlet) / length. Editing one
  // makes its handler recompute another, and the two lock buttons decide which one gives way.
  OnTextChange(Length, [this] { LengthChange(); });
  OnTextChange(Invert, [this] { InvertChange(); });
  OnTextChange(OutletInvert, [this] { OutletInvertChange(); });
  OnTextChange(Slope, [this] { SlopeChange(); });
  // The activated signal is sent for a choice made by the user, so showing a stored pipe does not
  // overwrite the description.
  connect(Pipe->SizeSelect->Field, &QComboBox::activated, this,
          [this] { RunHandler([this] { SizeSelectFieldChange(); }); });
}

TDevCulvert& TDevCulvertEditForm::Device() const { return static_cast<TDevCulvert&>(*MyDevice); }

// Writing the target fires that field's own change handler, which would recompute a further field
// from it. FComputing makes the nested handlers return at once, so one edit changes one other
// field. Fields that are blank or unreadable raise an error in the formula, and the target is then
// blanked.
void TDevCulvertEditForm::Compute(TInput1Frame* target, const std::function<double()>& formula) {
  if (FComputing) return;
  FComputing = true;
  try {
    const double value = formula();
    // A zero length or slope gives no profile: the field is blanked rather than showing inf.
    if (std::isfinite(value))
      target->SetValue(value);
    else
      target->SetText({});
  } catch (const std::exception&) {
    target->SetText({});
  }
  FComputing = false;
}

double TDevCulvertEditForm::SlopeValue() { return Slope->GetValue(); }

// With inlet 100, outlet 99 and slope 0.02, a length of 100 and the slope locked moves the outlet
// to 100 - 0.02 * 100 = 98. If the outlet is locked too, the inlet rises to 99 + 2 = 101. With the
// slope unlocked it becomes (100 - 99) / 100 = 0.01, and the outlet lock plays no part.
void TDevCulvertEditForm::LengthChange() {
  if (FComputing) return;
  if (LockSlope->isChecked()) {
    if (LockOutlet->isChecked())
      Compute(Invert, [this] { return OutletInvert->GetValue() + SlopeValue() * Length->GetValue(); });
    else
      Compute(OutletInvert, [this] { return Invert->GetValue() - SlopeValue() * Length->GetValue(); });
  } else {
    Compute(Slope, [this] { return (Invert->GetValue() - OutletInvert->GetValue()) / Length->GetValue(); });
  }
}

// With both locks on, only the length is free: raising the inlet to 101 over an outlet of 99 at
// slope 0.02 gives (101 - 99) / 0.02 = 100. A locked slope of 0 makes this division non-finite,
// and Compute blanks the length.
void TDevCulvertEditForm::InvertChange() {
  if (FComputing) return;
  if (LockSlope->isChecked()) {
    if (LockOutlet->isChecked())
      Compute(Length, [this] { return (Invert->GetValue() - OutletInvert->GetValue()) / SlopeValue(); });
    else
      Compute(OutletInvert, [this] { return Invert->GetValue() - SlopeValue() * Length->GetValue(); });
  } else {
    Compute(Slope, [this] { return (Invert->GetValue() - OutletInvert->GetValue()) / Length->GetValue(); });
  }
}

// The outlet lock is not consulted here, because the user is changing the outlet itself. A locked
// slope shifts the inlet by the same amount.
void TDevCulvertEditForm::OutletInvertChange() {
  if (FComputing) return;
  if (LockSlope->isChecked())
    Compute(Invert, [this] { return OutletInvert->GetValue() + SlopeValue() * Length->GetValue(); });
  else
    Compute(Slope, [this] { return (Invert->GetValue() - OutletInvert->GetValue()) / Length->GetValue(); });
}

// An edit of the slope is taken as meant even when it is locked. Either the inlet or the outlet
// follows, never the length.
void TDevCulvertEditForm::SlopeChange() {
  if (FComputing) return;
  if (LockOutlet->isChecked())
    Compute(Invert, [this] { return OutletInvert->GetValue() + SlopeValue() * Length->GetValue(); });
  else
    Compute(OutletInvert, [this] { return Invert->GetValue() - SlopeValue() * Length->GetValue(); });
}

// The first list item, or no item, leaves the description as it is.
void TDevCulvertEditForm::SizeSelectFieldChange() {
  if (Pipe->SizeSelect->Field->currentIndex() > 0) Desc->SetText(Pipe->SizeSelect->GetText());
}

void TDevCulvertEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TPipe& barrel = Device().Barrel;
  Length->SetValue(barrel.Length);
  OutletInvert->SetValue(barrel.OutletInvert);
  // The slope is not stored by WriteFields, so it is derived from the inverts and length set just
  // before. The call is explicit because the change handlers are silent during loading.
  Compute(Slope, [this] { return (Invert->GetValue() - OutletInvert->GetValue()) / Length->GetValue(); });
  Mannings->SetMannings(barrel.Mannings);
  Cc->SetValue(barrel.CC);
  Entrance->LoadLookup();
  // An entrance of the project file that the list does not hold is offered as it stands.
  if (!barrel.Entrance.empty() && Entrance->List->Field->findText(ModelTextToQt(barrel.Entrance)) < 0)
    Entrance->List->Field->addItem(ModelTextToQt(barrel.Entrance));
  Entrance->SetDescription(barrel.Entrance);
  // Set after the description so that the stored coefficient has the last word. A value of 0
  // stands for none entered, matching the blank that WriteFields stores as 0.
  if (barrel.Ke > 0) Entrance->SetValue(barrel.Ke);
  Entrance->List->AttachDropDownTree();
  Pipe->SetSketchBox(pbSection);
  Pipe->SetPipe(barrel.Shape);
}

void TDevCulvertEditForm::WriteFields() {
  // Has to come before the base WriteFields, which is what stores the description.
  if (Pipe->HasStandardSize(Desc->GetText())) Desc->SetText(Device().DefaultDescription());
  TDevEditForm::WriteFields();
  TPipe& barrel = Device().Barrel;
  barrel.SetOutletInvert(KeptValue(*OutletInvert, barrel.OutletInvert));
  barrel.SetLength(KeptValue(*Length, barrel.Length));
  TPipeShape shape = Pipe->GetPipe();
  // Dimensions left as shown keep their stored value unrounded.
  const TPipeShape& stored = barrel.Shape;
  // Field texts can be rounded, so reading them back could alter a pipe nobody edited. The
  // comparison makes sense only while the shape type is the same; a new type takes the fields as
  // read.
  if (shape.Shape == stored.Shape) {
    const std::pair<TInput1Frame*, double TPipeShape::*> fields[] = {
        {Pipe->Diameter, &TPipeShape::Diam}, {Pipe->PipeWidth, &TPipeShape::Width},
        {Pipe->PipeHeight, &TPipeShape::Height}, {Pipe->TopRadius, &TPipeShape::Rtop},
        {Pipe->BotRadius, &TPipeShape::Rbot}, {Pipe->PipeFill, &TPipeShape::Fill}};
    // A dimension counts as changed when it differs from the stored one and its field no longer
    // shows that stored value. If 12.3456 is shown as 12.35, reading 12.35 is no change. One real
    // change makes the whole shape come from the fields, the other dimensions included.
    bool unchanged = true;
    for (const auto& [field, member] : fields)
      if (shape.*member != stored.*member && !field->SameAsValue(stored.*member)) unchanged = false;
    if (unchanged) shape = stored;
  }
  barrel.SetShape(shape);
  TMannings mannings = Mannings->GetMannings();
  // The roughness value gets the same protection against rounding as the dimensions above.
  if (Mannings->SameAsValue(barrel.Mannings.N)) mannings.N = barrel.Mannings.N;
  barrel.SetMannings(mannings);
  barrel.SetCC(KeptValue(*Cc, barrel.CC));
  barrel.SetEntrance(Entrance->GetDescription());
  barrel.SetKe(Entrance->Edit->GetText().empty() ? 0 : Entrance->GetValue());
}

// ---- Tube/siphon/float valve ----

TDevTubeEditForm::TDevTubeEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  auto* types = new QHBoxLayout;
  IsTube = new QRadioButton(QStringLiteral("Regular Tube"), ClientArea);
  IsSiphon = new QRadioButton(QStringLiteral("Siphon or Float Valve"), ClientArea);
  IsTrickle = new QRadioButton(QStringLiteral("Float Valve with Trickle"), ClientArea);
  for (QRadioButton* button : {IsTube, IsSiphon, IsTrickle}) {
    button->setToolTip(QStringLiteral("Select tube type"));
    types->addWidget(button);
    connect(button, &QRadioButton::clicked, this, [this] { RunHandler([this] { TubeTypeClick(); }); });
  }
  IsTube->setChecked(true);
  // Puts the type choice above the base fields, since it governs which of them are open.
  FieldsLayout->insertLayout(0, types);
  StartElev = AddSpin("&Start Elevation:", "Elev", "Flow starts above this WSE");
  BreakElev = AddSpin("&Break Elevation:", "Elev", "Flow stops below this WSE");
  DischElev = AddSpin("&Outlet Elevation:", "Elev", "Tube outlet elevation");
  Length = AddSpin("Tube &Length:", "ReachLen0", "Tube length (use 0 to ignore frictional losses)");
  DischDiam = AddSpin("D&iameter:", "SmallDiam", "Orifice/Tube diameter");
  DischCoef = AddSpin("Ha&zen-Williams Coef:", "Chw", "Tube frictional coefficient");
  TrickDiam = AddSpin("&Trickle Diam:", "SmallDiam", "");
  OrifCoef = AddSpin("Orifice &Coefficient:", "UnityCoef", "Orifice coefficient");
  OnTextChange(Length, [this] { DischLenFieldChange(); });
}

TDevTube& TDevTubeEditForm::Device() const { return static_cast<TDevTube&>(*MyDevice); }

// A siphon can be checked yet disabled, when the stored device is one but its routing does not
// allow it. Such a siphon does not count as chosen here.
bool TDevTubeEditForm::SiphonChosen() const { return IsSiphon->isEnabled() && IsSiphon->isChecked(); }

void TDevTubeEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const bool dynamic = Device().NeedsDynamicRouting();
  IsSiphon->setEnabled(dynamic);
  IsTrickle->setEnabled(dynamic);
  // The tube type is not stored but inferred from the values. The checks run in rising priority: a
  // start or break elevation other than 0 means a siphon, and a trickle diameter above 0 then
  // overrides that. Start 10, break 8 and trickle 0.5 thus open as a valve with trickle.
  IsTube->setChecked(true);
  if (Device().StartElev != 0 || Device().BreakElev != 0) IsSiphon->setChecked(true);
  if (Device().TrickDiam > 0) IsTrickle->setChecked(true);
  Length->SetValueOrBlank(Device().Length);
  StartElev->SetValueOrBlank(Device().StartElev);
  BreakElev->SetValueOrBlank(Device().BreakElev);
  DischElev->SetValueOrBlank(Device().DischElev);
  TrickDiam->SetValueOrBlank(Device().TrickDiam);
  DischDiam->SetValue(Device().OrifDiam);
  OrifCoef->SetValue(Device().OrifCoef);
  // WriteFields stores 0 when the coefficient does not apply, so 130 is offered then as a starting
  // value.
  DischCoef->SetValue(Device().DischCoef > 0 ? Device().DischCoef : 130);
  TubeTypeClick();
}

void TDevTubeEditForm::TubeTypeClick() {
  const bool trickle = IsTrickle->isEnabled() && IsTrickle->isChecked();
  TrickDiam->SetEnabled(trickle);
  StartElev->SetEnabled(SiphonChosen() || trickle);
  BreakElev->SetEnabled(SiphonChosen() || trickle);
  // Tests the button alone, not SiphonChosen, so the invert is also closed for a siphon the
  // routing does not allow. The base WriteFields stores a closed invert as 0.
  Invert->SetEnabled(!IsSiphon->isChecked());
  DischLenFieldChange();
  QRadioButton* checked = IsTube->isChecked() ? IsTube : IsSiphon->isChecked() ? IsSiphon : IsTrickle;
  // If the stored type is not available under the present routing, OK stays disabled until the
  // user picks one that is.
  btnOK->setEnabled(checked->isEnabled());
}

// Length above 0 makes the device a tube with friction, which needs the coefficient and an outlet;
// at 0 or blank it is a plain orifice. TubeTypeClick calls this as well, because a siphon needs
// the outlet elevation at any length. An unreadable length changes nothing.
void TDevTubeEditForm::DischLenFieldChange() {
  double length = 0;
  try {
    length = Length->GetValueOrZero();
  } catch (const std::exception&) {
    return;
  }
  DischCoef->SetEnabled(length > 0);
  DischElev->SetEnabled(length > 0 || SiphonChosen());
  if (length > 0) {
    Invert->Caption->setText(QStringLiteral("Inlet &Elevation:"));
    Invert->setToolTip(QStringLiteral("Tube inlet elevation"));
  } else {
    Invert->Caption->setText(QStringLiteral("Discharge &Elev:"));
    Invert->setToolTip(QStringLiteral("Orifice discharge elevation"));
  }
}

void TDevTubeEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  TDevTube& tube = Device();
  // The limit carries the lowest elevation accepted so far down the chain start > break > inlet >=
  // outlet, skipping disabled fields. With start 10, break 8 and inlet 6, an outlet of 6 passes
  // and 6.5 is refused. The starting value is simply an upper bound for a regular tube, which has
  // no start or break.
  double limit = 1000000;
  if (StartElev->isEnabled()) {
    tube.StartElev = KeptValue(*StartElev, tube.StartElev);
    limit = tube.StartElev;
  } else {
    // Zero matters when the device is opened again: ShowFields would take a leftover elevation as
    // the sign of a siphon.
    tube.StartElev = 0;
  }
  if (BreakElev->isEnabled()) {
    tube.BreakElev = KeptValue(*BreakElev, tube.BreakElev);
    if (!(tube.BreakElev < limit)) RaiseInputError("Break elevation must be below Start", BreakElev);
    limit = tube.BreakElev;
  } else {
    tube.BreakElev = 0;
  }
  if (Invert->isEnabled()) {
    // The base WriteFields has already stored the new invert, so this checks the edited value.
    // Writing the test as a negated less-than refuses equal elevations and NaN too.
    if (!(tube.Invert() < limit)) RaiseInputError("Inlet elevation must be below Break", Invert);
    limit = tube.Invert();
  }
  if (DischElev->isEnabled()) {
    tube.DischElev = KeptValue(*DischElev, tube.DischElev);
    // A regular tube may have its outlet above its inlet; the other two types may not. For a
    // siphon the inlet is disabled, so the outlet is held against the break elevation instead.
    if (!IsTube->isChecked() && tube.DischElev > limit)
      RaiseInputError("Outlet elevation cannot exceed Inlet elevations", DischElev);
  } else {
    tube.DischElev = 0;
  }
  tube.OrifDiam = KeptValue(*DischDiam, tube.OrifDiam);
  tube.TrickDiam = TrickDiam->isEnabled() ? KeptValue(*TrickDiam, tube.TrickDiam) : 0;
  tube.OrifCoef = KeptValue(*OrifCoef, tube.OrifCoef);
  tube.Length = Length->isEnabled() ? KeptValueOrZero(*Length, tube.Length) : 0;
  // The coefficient is enabled by a length above 0, so a device without friction stores 0.
  tube.DischCoef = DischCoef->isEnabled() ? KeptValue(*DischCoef, tube.DischCoef) : 0;
  // Checked after both diameters are stored; equal diameters are refused as well.
  if (!(tube.TrickDiam < tube.OrifDiam))
    RaiseInputError("Trickle diameter must be less than full-flow diameter", TrickDiam);
}
