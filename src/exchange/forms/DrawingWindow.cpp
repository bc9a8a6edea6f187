// The drawing window of the drawing link.
#include "exchange/forms/DrawingWindow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <set>

#include "exchange/DrawingLink.h"
#include "exchange/DxfCodePages.h"
#include "exchange/DxfPaths.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "platform/qt/Attendance.h"

// Draws the linked drawing in a window of its own. A change reported by the link only stores a
// pointer and marks the shapes stale; the next paint, fit or text query flattens the drawing's
// entities into a list of these shapes in world coordinates. One transform, made from the view
// rectangle and the window size, then takes them to pixels for painting and back for text boxes.
// The drawing belongs to the caller, so CloseDrawing has to drop the pointer before the drawing
// goes. The functions at the end make and remove the single window together with the link and the
// message filter.
struct TDrawingForm::TShape {
  std::string Layer, Id;  // its layer's key (LayerKey)
  QPolygonF Points;  // world coordinates
  bool Closed = false;
  QString Text;      // a text entity: drawn at Points[0], aligned there as Align says
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignBaseline;
  double Height = 0;
  QColor Colour;
};

namespace {

// Null except between InstallDrawingWindow and RemoveDrawingWindow. Qt deletes the window with its
// parent, so it has to be removed before the main window goes, or this pointer would dangle.
TDrawingForm* Window = nullptr;

// The first colours of the drawing colour index; the others are drawn grey.
QColor IndexColour(int index) {
  static const QColor colours[] = {Qt::black,    Qt::red,       QColor(200, 160, 0), QColor(0, 150, 0),
                                   Qt::darkCyan, Qt::blue,      Qt::magenta,         Qt::black,
                                   Qt::darkGray, Qt::lightGray};
  // The sign marks a layer that is off and is no part of the colour: -3 gives the green of 3.
  index = std::abs(index);
  return index < 10 ? colours[index] : QColor(Qt::gray);
}

// Where a text of these metrics stands in the window, about its point as its alignment says.
QRectF TextBox(Qt::Alignment align, const QString& text, const QFontMetricsF& metrics, QPointF at) {
  const double width = metrics.horizontalAdvance(text), height = metrics.ascent() + metrics.descent();
  // For a text 40 wide at x = 100 the left edge is 80 when centred, 60 when right-aligned and 100
  // otherwise.
  const double left = align & Qt::AlignHCenter ? at.x() - width / 2 : align & Qt::AlignRight ? at.x() - width : at.x();
  // The last case is the baseline: the box starts one ascent above the point, so the letters stand
  // on it and descenders hang below.
  const double top = align & Qt::AlignTop       ? at.y()
                     : align & Qt::AlignVCenter ? at.y() - height / 2
                     : align & Qt::AlignBottom  ? at.y() - height
                                                : at.y() - metrics.ascent();
  return {left, top, width, height};
}

// In DXF a negative colour (group 62) means the layer is off, and bit 1 of group 70 that it is
// frozen. A layer without a record counts as shown.
bool LayerShown(const TDxfRecord* layer) {
  return layer == nullptr || (layer->GetInt(62, 7) >= 0 && (layer->GetInt(70) & 1) == 0);
}

}  // namespace

TDrawingForm::TDrawingForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("DrawingForm"));
  setWindowTitle(QStringLiteral("Drawing"));
  resize(640, 480);
  // paintEvent paints no background itself; Qt fills the window with this palette colour first.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
}

TDrawingForm::~TDrawingForm() {
  // The link must not keep a pointer to a destroyed view, but a view installed in place of this
  // one is left alone.
  if (InstalledDrawingView() == this) SetDrawingView(nullptr);
}

// ---- The view's side of the link ----

void TDrawingForm::ShowDrawing(const TOpenDrawing& drawing) {
  // Compared before FPath is overwritten below: a change to the same file keeps the view, another
  // file is fitted anew.
  const bool another = FPath != drawing.Path;
  FDrawing = &drawing;
  FPath = drawing.Path;
  setWindowTitle(ModelTextToQt("Drawing - " + ExtractFileName(drawing.Path)));
  // The shapes are made again when next needed (a paint, a fit), not at each change: an import
  // changes the drawing many times (a hatch for each cover) between two paints.
  FStale = true;
  // A drawing without shapes has null bounds and leaves the view as it was; while that is empty,
  // each later change tries the fit again.
  if (another || FView.isEmpty()) FitAll();
  update();
}

void TDrawingForm::RaiseDrawing(const TOpenDrawing& drawing) {
  if (FDrawing != &drawing) ShowDrawing(drawing);
  show();
  RaiseWindow(this);
  activateWindow();
}

void TDrawingForm::BringIntoView(const TOpenDrawing& drawing, const std::vector<std::string>& ids) {
  if (FDrawing != &drawing) ShowDrawing(drawing);
  const QRectF bounds = BoundsOf(ids);
  // Ids that match no shape give null bounds, and the view stays where it is.
  if (!bounds.isNull()) FitTo(bounds);
}

void TDrawingForm::CloseDrawing(const TOpenDrawing& drawing) {
  if (FDrawing != &drawing) return;
  FDrawing = nullptr;
  FPath.clear();
  FShapes.clear();
  FStale = false;
  // With the view and path emptied, showing the same file again starts with a fit.
  FView = {};
  hide();
}

// ---- Shapes ----

void TDrawingForm::Rebuild() const {
  // Callers test FStale first. The members are mutable because the const queries fill them on
  // demand.
  FShapes.clear();
  FStale = false;
  if (FDrawing == nullptr) return;
  const TDxfDrawing& drawing = FDrawing->Drawing;
  const double chord = DxfDrawingTolerance(drawing, FDrawing->MetresPerUnit).Chord;
  // What block references place is drawn where they place it, under its own id, which the
  // import's messages and tables name.
  const TDxfPlacements placements(drawing);  // holds the placings the entities point into
  const auto layers = drawing.LayersByKey();
  for (const TDxfPlaced& placed : placements.All()) {
    const TDxfRecord* entity = placed.Entity;
    const std::string type = entity->Type();
    if (type == "INSERT") continue;
    TShape shape;
    shape.Layer = drawing.LayerKey(placed.Layer());
    shape.Id = placed.Id();
    const auto found = layers.find(shape.Layer);
    const TDxfRecord* layer = found == layers.end() ? nullptr : found->second;
    // Colours 1 to 255 are the entity's own; 0 and 256, which is also the default, take the
    // layer's, or 7 when the layer has no record.
    const int colour = entity->GetInt(62, 256);
    shape.Colour = IndexColour(colour > 0 && colour < 256 ? colour : layer ? layer->GetInt(62, 7) : 7);
    if (type == "TEXT" || type == "MTEXT" || type == "ATTRIB") {
      // A justified text stands about its alignment point, as the import reads its place: a
      // label centred in its area is drawn centred there, not running on from its centre.
      const bool attribute = type == "ATTRIB";
      // ATTRIB keeps its vertical justification in group 74, where TEXT uses 73. MTEXT gives other
      // meanings to these groups and to 11, so it is kept out of the test below.
      const int across = entity->GetInt(72), upright = entity->GetInt(attribute ? 74 : 73);
      const bool aligned = type != "MTEXT" && (across != 0 || upright != 0) && entity->Has(11);
      // Group 11 starts the alignment point, 10 the insertion point; y and z follow at x + 10 and
      // x + 20.
      const int x = aligned ? 11 : 10;
      const TDxfPoint at = placed.World({entity->GetDouble(x), entity->GetDouble(x + 10)}, entity->GetDouble(x + 20));
      shape.Points << QPointF(at.X, at.Y);
      if (type == "MTEXT") {
        // Its attachment point: 1 to 9, top left to bottom right.
        const int attachment = std::clamp(entity->GetInt(71, 1), 1, 9) - 1;
        // The remainder is the column and the quotient the row: attachment 6 becomes 5, so 5 % 3 =
        // 2 is right and 5 / 3 = 1 is middle.
        shape.Align = (attachment % 3 == 0 ? Qt::AlignLeft : attachment % 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight) |
                      (attachment / 3 == 0 ? Qt::AlignTop : attachment / 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
      } else if (aligned) {
        // Horizontal code 4 centres both ways, so with a vertical code of 0 it still gives the
        // vertical centre and not the baseline.
        shape.Align = (across == 1 || across == 4 ? Qt::AlignHCenter : across == 2 ? Qt::AlignRight : Qt::AlignLeft) |
                      (upright == 1 ? Qt::AlignBottom : upright == 2 || across == 4 ? Qt::AlignVCenter
                                                      : upright == 3 ? Qt::AlignTop : Qt::AlignBaseline);
      }
      shape.Text = ModelTextToQt(entity->Get(1));
      // The height is in world units, so a text placed by a block grows with the block's stretch.
      shape.Height = entity->GetDouble(40, 1) * (placed.Placement ? placed.Placement->Transform.Stretch() : 1);
    } else if (type == "LINE" || type == "ARC") {
      TDxfRing points;
      if (!DxfPiecePoints(placed, chord, points)) continue;
      for (const TDxfPoint& point : points) shape.Points << QPointF(point.X, point.Y);
    } else if (type == "HATCH") {
      // A hatch is drawn as its boundary paths, one shape each.
      std::vector<TDxfArea> areas;
      std::string why;
      if (!DxfHatchAreas(*entity, placed.Reading(chord), areas, why)) continue;
      shape.Closed = true;
      for (const TDxfArea& area : areas) {
        std::vector<const TDxfRing*> rings{&area.Outer};
        for (const TDxfRing& hole : area.Holes) rings.push_back(&hole);
        for (const TDxfRing* ring : rings) {
          // The copy carries layer, id and colour, so highlighting the hatch's id marks all its
          // paths.
          TShape path = shape;
          for (const TDxfPoint& p : *ring) path.Points << QPointF(p.X, p.Y);
          FShapes.push_back(std::move(path));
        }
      }
      // The paths are stored already; the shape itself has no points and must not be added.
      continue;
    } else {
      TDxfRing ring;
      if (!DxfOutline(drawing, *entity, placed.Reading(chord), ring, shape.Closed)) continue;
      for (const TDxfPoint& p : ring) shape.Points << QPointF(p.X, p.Y);
    }
    FShapes.push_back(std::move(shape));
  }
}

// The smaller ratio lets the whole view fit both ways: 640 by 480 pixels on a 100 by 100 view
// gives 4.8. The view must not be empty, or this would divide by zero.
double TDrawingForm::Scale() const { return std::min(width() / FView.width(), height() / FView.height()); }

QTransform TDrawingForm::ToWindow() const {
  // World to window: y up, the view centred.
  const double scale = Scale();
  const QPointF centre = FView.center();
  QTransform toWindow;
  // Qt applies the last call to a point first: the view's centre goes to the origin, is scaled
  // with y turned over, then moves to the middle of the window.
  toWindow.translate(width() / 2.0, height() / 2.0);
  toWindow.scale(scale, -scale);
  toWindow.translate(-centre.x(), -centre.y());
  return toWindow;
}

QFont TDrawingForm::TextFont(QFont font, const TShape& shape, double scale) {
  // At scale 4.8 a height of 2.5 gives 12 pixels, while a height of 1 would give 4 and is raised
  // to 6.
  font.setPixelSize(std::max(6, static_cast<int>(shape.Height * scale)));
  return font;
}

std::vector<QRectF> TDrawingForm::TextBoxes(const QString& text) const {
  std::vector<QRectF> boxes;
  if (FDrawing == nullptr || FView.isEmpty()) return boxes;
  if (FStale) Rebuild();
  const QTransform toWindow = ToWindow();
  for (const TShape& shape : FShapes)
    if (shape.Text == text) {
      const QFontMetricsF metrics(TextFont(font(), shape, Scale()));
      // The font and box are worked out as in paintEvent; a change to one must be made to the
      // other, or the answer no longer matches what is drawn.
      const QRectF box = TextBox(shape.Align, shape.Text, metrics, toWindow.map(shape.Points.front()));
      boxes.push_back(toWindow.inverted().mapRect(box));
    }
  return boxes;
}

QRectF TDrawingForm::BoundsOf(const std::vector<std::string>& ids) const {
  if (FStale) Rebuild();
  QRectF bounds;
  for (const TShape& shape : FShapes) {
    // An empty list of ids takes every shape, which is how FitAll asks. Layer visibility is not
    // considered here.
    if (!ids.empty() && std::none_of(ids.begin(), ids.end(),
                                     [&](const std::string& id) { return SameText(id, shape.Id); }))
      continue;
    QRectF box = shape.Points.boundingRect();
    // A text has one point and thus a box without size, which isNull would treat as nothing found;
    // a height of 2 makes it 4 by 4.
    if (box.width() == 0 && box.height() == 0) box.adjust(-shape.Height, -shape.Height, shape.Height, shape.Height);
    bounds = bounds.isNull() ? box : bounds.united(box);
  }
  return bounds;
}

void TDrawingForm::FitAll() { FitTo(BoundsOf({})); }

void TDrawingForm::FitTo(const QRectF& world) {
  if (world.isNull()) return;
  const double margin = std::max(world.width(), world.height()) * 0.05 + 1e-9;
  FView = world.adjusted(-margin, -margin, margin, margin);
  update();
}

// ---- Painting ----

void TDrawingForm::paintEvent(QPaintEvent*) {
  if (FDrawing == nullptr || FView.isEmpty()) return;
  if (FStale) Rebuild();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = Scale();
  const QTransform toWindow = ToWindow();
  const TDxfDrawing& drawing = FDrawing->Drawing;
  std::set<std::string> flashed;  // the flashed layers' keys
  // Shapes hold layer keys, so the flashed names are turned into keys before they are compared.
  for (const std::string& layer : FDrawing->FlashedLayers) flashed.insert(DxfNameKey(layer));
  auto marked = [&](const TShape& shape) {
    return FDrawing->Highlighted.count(shape.Id) > 0 || flashed.count(shape.Layer) > 0;
  };
  const auto layers = drawing.LayersByKey();
  auto shown = [&](const TShape& shape) {
    const auto found = layers.find(shape.Layer);
    return LayerShown(found == layers.end() ? nullptr : found->second);
  };
  for (int pass = 0; pass < 2; ++pass)  // highlighted entities over the others
    for (const TShape& shape : FShapes) {
      if (marked(shape) != (pass == 1) || !shown(shape)) continue;
      // Mapping the points here and not through the painter keeps pen widths and font sizes in
      // pixels.
      const QPolygonF points = toWindow.map(shape.Points);
      if (!shape.Text.isEmpty()) {
        const QFont font = TextFont(painter.font(), shape, scale);
        painter.setFont(font);
        painter.setPen(pass == 1 ? QColor(255, 120, 0) : shape.Colour);
        // TextBox has already applied the alignment, so the text goes to the box's top left
        // corner.
        painter.drawText(TextBox(shape.Align, shape.Text, QFontMetricsF(font), points.front()), Qt::AlignLeft | Qt::AlignTop,
                         shape.Text);
        continue;
      }
      QPen pen(pass == 1 ? QColor(255, 120, 0) : shape.Colour, pass == 1 ? 3 : 1);
      painter.setPen(pen);
      // The fill of a marked closed shape is translucent, so what was drawn in the first pass
      // shows through.
      painter.setBrush(pass == 1 && shape.Closed ? QColor(255, 120, 0, 60) : QColor(Qt::transparent));
      if (shape.Closed)
        painter.drawPolygon(points);
      else
        painter.drawPolyline(points);
    }
}

// ---- The program's window and commands ----

void InstallDrawingWindow(QWidget* mainWindow) {
  // A second call replaces the first window instead of leaving two.
  RemoveDrawingWindow();
  Window = new TDrawingForm(mainWindow);
  SetDrawingView(Window);
  InstallDrawingLink();
  RegisterMessageFilter();
}

void RemoveDrawingWindow() {
  // Undone in the reverse order of the installation; the view is withdrawn from the link before
  // the window is deleted.
  RevokeMessageFilter();
  UninstallDrawingLink();
  if (Window == nullptr) return;
  SetDrawingView(nullptr);
  delete Window;
  Window = nullptr;
}

TDrawingForm* TheDrawingWindow() { return Window; }

bool CloseLinkedDrawings() {
  TDxfBridge* bridge = InstalledDxfBridge();
  // Without a bridge there is nothing to close, and the program may go on closing.
  return bridge == nullptr || bridge->CloseAll();
}

void ToggleDrawingLink(TProject& project) { SetDrawingOpen(project, !project.DrawingLinkActive); }

void ToggleResultLayers(TProject& project) { ShowResultLayers(project, !project.DrawingLayersShown); }
