// The conduit shape frame: which fields each shape uses, the corner radius of three-radius
// shapes, the readout, the sketch and the standard sizes.
#include "editors/PipeShape.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

#include "platform/MessageDialog.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "project/Csv.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Dutils.h"
#include "forms/AppException.h"
#include "forms/FrameProject.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/InputError.h"

namespace {

// Enters a pipe cross section by shape and dimensions, solves the corner radius where the shape
// needs one, and shows area, perimeter and a sketch. Changes in the fields run through SizeChange
// to RefreshReadout, which calls GetPipe and keeps the result in FShape for the painter. SetPipe
// loads a whole shape with FLoading set, so the field handlers stay quiet until everything is in
// place. The standard sizes are read from a text table at the first SetPipe and go back through
// SetPipe when one is picked.
constexpr const char* PipeSizesFile = "PipeSizes.txt";
constexpr const char* FirstSizeEntry = "Select pipe size";

// Which dimension fields a shape uses.
struct TShapeFields {
  // Width stands for the height as well, since the shapes that use one use both. Corner marks a
  // radius that is solved from the other dimensions and not typed.
  bool Diameter, Width, TopRadius, BottomRadius, Corner;
};
TShapeFields FieldsOf(TPipeShapeType shape) {
  switch (shape) {
    case TPipeShapeType::None:
    case TPipeShapeType::Round:
      return {true, false, false, false, false};
    case TPipeShapeType::Box:
    case TPipeShapeType::Ellipse:
      return {false, true, false, false, false};
    case TPipeShapeType::Arch:
      return {false, true, true, false, false};
    case TPipeShapeType::PipeArch:
      return {false, true, true, true, true};
    case TPipeShapeType::Elliptical:
      return {false, true, true, false, true};
  }
  return {false, false, false, false, false};
}

// Numbers of a size line: an empty field counts as 0.
double SizeNumber(std::string& rest) {
  const std::string field = Trim(TakeQuotedCsvField(rest));
  if (field.empty()) return 0;
  // NaN serves as the fallback because 0 is a valid entry and could not be told from a bad one.
  const double value = StrToFloatDef(field, std::nan(""));
  if (std::isnan(value)) throw Exception("Invalid number: " + field);
  return value;
}

}  // namespace

// Appends to sizes and throws at the first fault, so the entries added before a defective line
// stay in the list. Units and data lines are collected first, because the series to use is known
// only when all have been seen.
void ReadPipeSizes(const TStringList& text, const TProject& project, double shownFactor, TStandardSizes& sizes) {
  // Each `units` line starts a series; its `data` lines follow it.
  struct TSeries {
    TDataUnits Units;
    TStringList Data;
  };
  std::vector<TSeries> series;
  for (const std::string& line : text) {
    std::string value;
    const TStringList one{line};
    if (FindKeyValue(one, "units", value, 0) >= 0) {
      const TDataUnits units = project.ParseDataUnits(Trim(value));
      // Written as a negation so that NaN is refused too; the multiplier is a divisor further
      // down.
      if (!(units.Multiplier > 0)) throw Exception("Invalid units: " + value);
      series.push_back({units, {}});
    } else if (FindKeyValue(one, "data", value, 0) >= 0) {
      if (series.empty()) throw Exception("Missing units line");
      series.back().Data.push_back(value);
    }
  }
  if (series.empty()) throw Exception("Missing units line");
  // The series in the units the diameter is shown in (a metric project's pipes in millimetres);
  // a file of one series serves every project.
  const TSeries* chosen = &series.front();
  // The tolerance scales with the factor, so 12 matches within 0.000000012. Without a match the
  // first series is used.
  for (const TSeries& one : series)
    if (std::fabs(one.Units.Multiplier - shownFactor) <= 1e-9 * shownFactor) {
      chosen = &one;
      break;
    }
  const double factor = chosen->Units.Multiplier;
  for (const std::string& value : chosen->Data) {
    std::string rest = value;
    const std::string name = TakeQuotedCsvField(rest);
    const std::string size = TakeQuotedCsvField(rest);
    // A line without its first dimension is refused rather than read past its end.
    if (Trim(rest).empty()) throw Exception("Incomplete pipe size: " + value);
    // Each call takes one field off rest, so these four must run in the order of the columns. With
    // a multiplier of 12, a listed 24 is stored as 2.
    const double a = SizeNumber(rest) / factor;
    const double b = SizeNumber(rest) / factor;
    const double r1 = SizeNumber(rest) / factor;
    const double r2 = SizeNumber(rest) / factor;
    TPipeShape shape;
    // A second dimension makes it a width and height; without one the first number is a diameter.
    if (b > 0) {
      shape.Width = a;
      shape.Height = b;
    } else {
      shape.Diam = a;
    }
    shape.Rtop = r1;
    // A missing bottom radius takes the top one.
    shape.Rbot = r2 > 0 ? r2 : r1;
    // A negative fill means that the table gives none, and SetPipe then leaves the fill field as
    // the user has it.
    shape.Fill = -1;
    // Inferred last, when all the dimensions it can draw on are set.
    shape.Shape = InferPipeShape(shape);
    // The joined text is both the list entry and the key by which a chosen size is found again.
    sizes.emplace_back(Trim(name) + "  " + Trim(size), shape);
  }
}

TPipeShapeFrame::TPipeShapeFrame(QWidget* parent) : QWidget(parent) {
  ShapeTypeFrame = new TInput2Frame(this, "Shape:");
  Diameter = new TInput1Frame(this, "Di&ameter:", "Diam");
  PipeWidth = new TInput1Frame(this, "&Width:", "Diam");
  PipeHeight = new TInput1Frame(this, "Hei&ght:", "Diam");
  TopRadius = new TInput1Frame(this, "&Top Radius:", "Diam");
  BotRadius = new TInput1Frame(this, "&Bottom Radius:", "Diam");
  PipeFill = new TInput1Frame(this, "Inside &Fill:", "Thick");
  SizeSelect = new TInput2Frame(this, "Pipe Size Loo&kup:");
  PipeResult = new QLabel(this);
  ShapeTypeFrame->setToolTip("Pipe shape");
  Diameter->setToolTip("Pipe inside diameter");
  PipeWidth->setToolTip("Pipe inside width or span");
  PipeHeight->setToolTip("Pipe inside height");
  TopRadius->setToolTip("Pipe top radius");
  BotRadius->setToolTip("Pipe bottom radius");
  PipeFill->setToolTip("Depth of inside fill, if any");
  SizeSelect->setToolTip("Select standard pipe size for automatic setup");
  SizeSelect->Field->setMaxVisibleItems(11);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  for (QWidget* field : std::initializer_list<QWidget*>{ShapeTypeFrame, Diameter, PipeWidth, PipeHeight, TopRadius,
                                                        BotRadius, PipeFill, SizeSelect, PipeResult})
    layout->addWidget(field, row++, 0);

  TDynamicStringArray names;
  for (int code = 0; code < PipeShapeCount; ++code) names.push_back(PipeShapeToStr(static_cast<TPipeShapeType>(code)));
  ShapeTypeFrame->SetItems(names, PipeShapeCount - 1, 1);

  connect(ShapeTypeFrame->Field, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { ShapeTypeFrameFieldChange(); }); });
  // These fields pass false because a change in them can alter the corner radius and counts as an
  // edit by hand; the fill below passes true.
  for (TInput1Frame* field : {Diameter, PipeWidth, PipeHeight, TopRadius, BotRadius})
    connect(field->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { SizeChange(false); }); });
  connect(PipeFill->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { SizeChange(true); }); });
  // The activated signal comes only from a choice by the user, so filling the list and setting its
  // index in code do not load a size.
  connect(SizeSelect->Field, &QComboBox::activated, this, [this] { RunHandler([this] { SizeSelectFieldChange(); }); });
}

TPipeShapeType TPipeShapeFrame::SelectedShape() const {
  const int code = ShapeTypeFrame->GetIndex();
  // Any index outside the known shapes, including -1 for no selection, counts as None.
  return code >= 1 && code < PipeShapeCount ? static_cast<TPipeShapeType>(code) : TPipeShapeType::None;
}

bool TPipeShapeFrame::HasCornerRadius() const { return FieldsOf(SelectedShape()).Corner; }

void TPipeShapeFrame::SetPipe(const TPipeShape& shape) {
  // Each field set below emits textChanged. Without this flag SizeChange would mark the pipe as
  // edited and solve the corner from half-loaded dimensions.
  FLoading = true;
  Diameter->SetValue(shape.Diam);
  PipeWidth->SetValue(shape.Width);
  PipeHeight->SetValue(shape.Height);
  TopRadius->SetValue(shape.Rtop);
  BotRadius->SetValue(shape.Rbot);
  if (shape.Fill >= 0) PipeFill->SetValueOrBlank(shape.Fill);
  // The given corner radius is taken over as it is; SizeChange, which would solve it again,
  // returns early during loading.
  FCorner = shape.Rcor;
  // A pipe without a shape is shown as the entry with code 1.
  ShapeTypeFrame->SetIndex(shape.Shape == TPipeShapeType::None ? 1 : static_cast<int>(shape.Shape));
  // Called directly, because setting an index that is already current emits no signal and the
  // fields would keep their old state.
  ShapeTypeFrameFieldChange();
  LoadStandardSizes();
  FLoading = false;
  // Cleared after loading, so a pipe set by the program does not count as typed by hand.
  FEditedByHand = false;
  RefreshReadout();
}

void TPipeShapeFrame::ShapeTypeFrameFieldChange() {
  const TShapeFields fields = FieldsOf(SelectedShape());
  Diameter->SetEnabled(fields.Diameter);
  Diameter->setVisible(fields.Diameter);
  PipeWidth->SetEnabled(fields.Width);
  PipeWidth->setVisible(fields.Width);
  // Height is only disabled for a round pipe, while diameter and width are also hidden when the
  // shape has no use for them.
  PipeHeight->SetEnabled(fields.Width);
  TopRadius->SetEnabled(fields.TopRadius);
  BotRadius->SetEnabled(fields.BottomRadius);
  // FCorner is -1 for a shape without a corner radius and 0 for one whose radius is still to be
  // solved; only a value above 0 passes GetPipe.
  if (fields.Corner && FCorner < 0) FCorner = 0;
  if (!fields.Corner && FCorner >= 0) FCorner = -1;
  SizeChange(false);
}

void TPipeShapeFrame::SizeChange(bool fillOnly) {
  if (FLoading) return;
  // Fill is not part of a standard size, so changing it alone does not set the flag
  // HasStandardSize looks at.
  if (!fillOnly) FEditedByHand = true;
  if (!HasCornerRadius()) {
    RefreshReadout();
    return;
  }
  // The old radius and sketch are dropped before the fields are read. If one of them fails,
  // GetPipe then refuses the pipe and does not combine new dimensions with an old corner.
  FCorner = 0;
  FShape = {};
  if (FSketchBox) FSketchBox->update();
  try {
    TPipeShape trial;
    trial.Shape = SelectedShape();
    trial.Width = PipeWidth->GetValue();
    trial.Height = PipeHeight->GetValue();
    trial.Fill = PipeFill->GetValueOrZero();
    trial.Rtop = TopRadius->GetValue();
    // The elliptical shape has its bottom field disabled and uses the top radius for both, as
    // GetPipe does.
    trial.Rbot = BotRadius->isEnabled() ? BotRadius->GetValue() : trial.Rtop;
    FCorner = SolveCornerRadius(trial);
    // Must follow the assignment to FCorner, since GetPipe refuses these shapes while it is not
    // above 0.
    RefreshReadout();
  } catch (const EInvalidShapeArgument& error) {
    PipeResult->setText(ModelTextToQt(error.what()));
  } catch (const std::exception&) {
    PipeResult->setText("Invalid Geometry");
  }
}

// Reads only the fields the selected shape uses and raises an input error on the field at fault.
// For shapes with a corner radius it relies on the one SizeChange or SetPipe left in FCorner.
TPipeShape TPipeShapeFrame::GetPipe() {
  TPipeShape shape;
  shape.Shape = SelectedShape();
  switch (shape.Shape) {
    case TPipeShapeType::None:
      RaiseInputError("Shape required", ShapeTypeFrame);
    case TPipeShapeType::Round:
      shape.Diam = Diameter->GetValue();
      break;
    case TPipeShapeType::Box:
    case TPipeShapeType::Ellipse:
      shape.Width = PipeWidth->GetValue();
      shape.Height = PipeHeight->GetValue();
      break;
    case TPipeShapeType::Arch: {
      shape.Width = PipeWidth->GetValue();
      shape.Height = PipeHeight->GetValue();
      shape.Rtop = TopRadius->GetValue();
      const double r = shape.Rtop;
      // Half the width and the radius give the rise of the arch. A width of 6 and a radius of 5
      // give 25 - 9 = 16, so the rise is 5 - 4 = 1 and any height from 1 up is accepted.
      const double root = r * r - shape.Width * shape.Width / 4;
      // A negative root has no square root, so the rise falls back to the full radius; the next
      // line judges such a radius by its diameter.
      const double rise = root >= 0 ? std::max(0.0, r - std::sqrt(root)) : r;
      if (2 * r < shape.Width || rise > shape.Height) RaiseInputError("Invalid arch radius", TopRadius);
      break;
    }
    case TPipeShapeType::PipeArch:
    case TPipeShapeType::Elliptical:
      shape.Width = PipeWidth->GetValue();
      shape.Height = PipeHeight->GetValue();
      shape.Rtop = TopRadius->GetValue();
      shape.Rbot = shape.Shape == TPipeShapeType::PipeArch ? BotRadius->GetValue() : shape.Rtop;
      if (!(FCorner > 0)) {
        // The fault the readout shows; never a blank message.
        const std::string fault = QtTextToModel(PipeResult->text());
        RaiseInputError(fault.find("No Corner") != std::string::npos || fault.find("Invalid") != std::string::npos
                            ? fault
                            : "Invalid Geometry",
                        TopRadius);
      }
      shape.Rcor = FCorner;
      break;
  }
  // A barrel of no size is refused on its own field before the fill is compared with it.
  if (shape.Shape == TPipeShapeType::Round) {
    // The negated comparison refuses NaN along with zero and negative sizes.
    if (!(shape.Diam > 0)) RaiseInputError(Diameter->CaptionText() + " must be greater than zero", Diameter);
  } else {
    if (!(shape.Width > 0)) RaiseInputError(PipeWidth->CaptionText() + " must be greater than zero", PipeWidth);
    if (!(shape.Height > 0)) RaiseInputError(PipeHeight->CaptionText() + " must be greater than zero", PipeHeight);
  }
  shape.Fill = PipeFill->GetValueOrZero();
  // Either the height or the diameter is filled in, so the larger is the barrel's height. A fill
  // equal to it is refused as well.
  if (!(std::max(shape.Height, shape.Diam) > shape.Fill)) RaiseInputError("Fill must be less than height", PipeFill);
  return shape;
}

void TPipeShapeFrame::RefreshReadout() {
  try {
    // Uses the same checks as the final read, so the readout and the sketch show only a pipe that
    // GetPipe accepts.
    FShape = GetPipe();
    TProject* project = GetFrameProject(this);
    if (!project) throw Exception("Project not found");
    const TSectionData full = FullSectionProps(FShape);
    std::string text = "Area= " + project->GetIOUnit("ChambArea").FormatValue(full.Area, true) + "\r" +
                       "Perimeter= " + project->GetIOUnit("Perim").FormatValue(full.WetPerim, true);
    if (FShape.Rcor > 0) text += "\rCorner Radius= " + project->GetIOUnit("Diam").FormatValue(FShape.Rcor, true);
    PipeResult->setText(ModelTextToQt(text));
  } catch (const std::exception& error) {
    // Emptied so that the sketch does not go on showing the last good pipe.
    FShape = {};
    const std::string message = error.what();
    // Only geometry faults are shown. Messages such as "Shape required" leave the readout blank,
    // as they just mean that the entry is not complete yet.
    PipeResult->setText(message.find("Invalid") != std::string::npos || message.find("No Corner") != std::string::npos
                            ? ModelTextToQt(message)
                            : QString());
  }
  if (FSketchBox) FSketchBox->update();
}

bool TPipeShapeFrame::HasStandardSize(const std::string& text) const {
  // A size picked from the list resets this flag through SetPipe, so a match is reported only
  // after a dimension or the shape was changed by hand.
  if (!FEditedByHand) return false;
  for (const auto& [name, shape] : StandardSizes)
    if (name == text) return true;
  return false;
}

void TPipeShapeFrame::LoadStandardSizes() {
  // The list is filled once. SizeSelectFieldChange also depends on this return: it reaches here
  // through SetPipe while looping over StandardSizes, which must not change under it.
  if (SizeSelect->Field->count() > 0) return;
  SizeSelect->Sorted = false;
  SizeSelect->AttachDropDownTree();
  SizeSelect->AddItem(FirstSizeEntry);
  SizeSelect->Field->setCurrentIndex(0);
  TProject* project = GetFrameProject(this);
  if (!project) throw InternalError("Project not found");
  try {
    ReadPipeSizes(ReadTextLines(Settings().DataFolder + PipeSizesFile), *project, Diameter->GetUnit()->Factor(),
                  StandardSizes);
  } catch (const std::exception& error) {
    // A defective table only warns; the sizes read before the fault are still offered below.
    ShowMessageDlg(std::string("Defective pipe size lookup table\r\r") + error.what(), mtWarning, mbOK);
  }
  for (const auto& [name, shape] : StandardSizes) SizeSelect->AddItem(name);
}

void TPipeShapeFrame::SizeSelectFieldChange() {
  // The heading entry matches no size name, so picking it changes nothing. When two sizes share a
  // name, the first is used.
  const std::string chosen = SizeSelect->GetText();
  for (const auto& [name, size] : StandardSizes) {
    if (name != chosen) continue;
    try {
      TPipeShape shape = size;
      // Table entries carry no corner radius, so it is solved here; SetPipe does not solve it and
      // GetPipe would refuse the pipe without it.
      if (shape.Rtop > 0 && (shape.Shape == TPipeShapeType::PipeArch || shape.Shape == TPipeShapeType::Elliptical))
        shape.Rcor = SolveCornerRadius(shape);
      SetPipe(shape);
    } catch (const std::exception&) {
      ShowMessageDlg("Invalid pipe lookup data for\r" + name, mtError, mbOK);
    }
    return;
  }
}

void TPipeShapeFrame::SetSketchBox(QWidget* box) {
  FSketchBox = box;
  // The frame paints the box by watching its events, so the box can be a plain widget.
  box->installEventFilter(this);
  // Fills FShape from the current fields and requests a repaint, in case the pipe was loaded
  // before the box was attached.
  RefreshReadout();
}

bool TPipeShapeFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FSketchBox && event->type() == QEvent::Paint) {
    PaintSketch();
    // Returning true ends the event here, so the box's own paint handling does not run after the
    // sketch.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TPipeShapeFrame::PaintSketch() {
  // FShape is empty while the entry is incomplete or faulty, and then nothing is drawn.
  if (!(FShape.Diam > 0 || FShape.Width > 0)) return;
  // Qt allows painting on a widget only during its paint event, so this must be reached through
  // eventFilter and not called directly.
  QPainter painter(FSketchBox);
  TQtCanvas canvas(painter);
  canvas.Brush.Color = clAqua;
  canvas.Pen.Width = 2;
  TRect rect{0, 0, FSketchBox->width(), FSketchBox->height()};
  try {
    DrawCrossSection(canvas, rect, FShape, 0);
  } catch (const std::exception&) {
    // A sketch that cannot be drawn leaves the box empty; the readout names the fault.
  }
}
