// The project on its routing diagram: drawing order, background picture and grid, extents, hit
// tests, the node picker, laying out unplaced nodes, the symbol size the spacing allows, close
// nodes and raising or lowering the selected nodes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/ImageUtils.h"
#include "project/Mesg.h"
#include "project/NodeSeparator.h"
#include "project/Project.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/TextNode.h"
#include "project/Utils.h"

namespace {

constexpr int BackgroundFailureHelp = 9470;
constexpr TColor GridColor = RGB(0xE0, 0xE0, 0xE0);
// Grid lines closer than this many pixels would only grey the view (and at a tiny grid size
// against a wide view, take forever to draw).
constexpr double MinGridPixels = 2;

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

bool IsPlaced(const TNode& node) { return std::isfinite(node.X) && std::isfinite(node.Y); }

// Calls line(at) for every multiple of the grid size from low up to below high. A view so wide
// that more lines than any surface has pixels would follow draws none.
template <class TLine>
void DrawGridLines(double low, double high, double size, TLine line) {
  constexpr double MaxGridLines = 100000;
  const double first = std::ceil(low / size);
  if (!((high - first * size) / size < MaxGridLines)) return;
  for (double k = first; k * size < high; k += 1) line(k * size);
}

// The room across each node's name where another node's name stands level with it, in world
// units: the distance to the nearest such node (its centre less than a diameter above or below,
// and at least half a diameter to the side: one further below stands under the name, not beside
// it), as each name is centred on its node and so may take half the gap on either side. Nodes
// are sorted into rows a diameter high once, so a paint looks only at its neighbours' rows.
std::unordered_map<const TNode*, double> LabelRooms(const TProject& project) {
  std::unordered_map<const TNode*, double> rooms;
  const double band = project.NodeDiam;
  if (!(band > 0) || project.NameHeight <= 0) return rooms;
  const auto rowOf = [band](double y) {
    return static_cast<long long>(std::clamp(std::floor(y / band), -1e15, 1e15));
  };
  std::unordered_map<long long, std::vector<const TNode*>> rows;
  for (const TNode* node : project.Nodes)
    if (node->IsCalcNode() && IsPlaced(*node)) rows[rowOf(node->Y)].push_back(node);
  const auto byX = [](const TNode* a, const TNode* b) { return a->X < b->X; };
  for (auto& [row, nodes] : rows) std::sort(nodes.begin(), nodes.end(), byX);
  // A row crowded with nodes further up or down is looked along this far at most.
  constexpr int MaxLook = 16;
  for (const auto& [row, nodes] : rows)
    for (const TNode* node : nodes) {
      double room = std::numeric_limits<double>::infinity();
      for (long long near = row - 1; near <= row + 1; ++near) {
        const auto found = rows.find(near);
        if (found == rows.end()) continue;
        const std::vector<const TNode*>& others = found->second;
        const auto at = std::lower_bound(others.begin(), others.end(), node, byX);
        const auto look = [&](const TNode* other) {
          const double dx = std::abs(other->X - node->X);
          if (other == node || dx < band / 2 || std::abs(other->Y - node->Y) >= band) return dx < room;
          room = std::min(room, dx);
          return false;
        };
        int looked = 0;
        for (auto right = at; right != others.end() && looked < MaxLook && look(*right); ++right) ++looked;
        looked = 0;
        for (auto left = at; left != others.begin() && looked < MaxLook && look(*(left - 1)); --left) ++looked;
      }
      if (std::isfinite(room)) rooms.emplace(node, room);
    }
  return rooms;
}

}  // namespace

// ---- Drawing ----

void TProject::DrawDiagram(TDiagDisp* display, bool all) {
  TDiagDisp* view = display ? display : Display.get();
  if (!view || !view->Canvas) return;
  if (display ? BGPrint : BGShow) DrawBackground(*view);
  if (!display && GridShow) DrawGrid(*view);
  const std::unordered_map<const TNode*, double> rooms = LabelRooms(*this);
  struct TRoomsScope {
    TDiagDisp& View;
    ~TRoomsScope() { View.LabelRooms = nullptr; }
  } scope{*view};
  view->LabelRooms = &rooms;
  // Text and pictures first, so that the hydrologic symbols lie on top of them.
  for (const bool calculable : {false, true})
    for (TNode* node : Nodes)
      if (node->IsCalcNode() == calculable && (all || node->Selected)) node->Draw(*view);
}

void TProject::DrawBackground(TDiagDisp& display) {
  if (BGFile.empty() || BackgroundFailed || !display.Canvas) return;
  try {
    if (!BackgroundImage)
      BackgroundImage = CreateImage(LocateFile(BGFile, ""), BGole);
    const TPoint topLeft = display.WorldToScreen({BGArea.X1, BGArea.Y2});
    const TPoint bottomRight = display.WorldToScreen({BGArea.X2, BGArea.Y1});
    BackgroundImage->Draw(*display.Canvas, {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
  } catch (const std::exception& error) {
    // Flagged first, and told after the paint: the repaint a message causes must not show it
    // again, and no dialog may open from inside a paint.
    BackgroundFailed = true;
    BackgroundImage.reset();
    const std::string text = std::string("Background image failure\r\r") + error.what();
    ShellServices().MainWindow->ShowAfterPaint([text] {
      ShowMessageDlg(text, mtWarning, mbOK, {}, mrNone, 0, BackgroundFailureHelp);
    });
  }
}

void TProject::DrawGrid(TDiagDisp& display) {
  if (!(GridSize > 0) || !display.Canvas || !(GridSize * display.Scale >= MinGridPixels)) return;
  TCanvas& canvas = *display.Canvas;
  canvas.Pen = TPen{GridColor, 1, psSolid, pmCopy};
  const TDRect& visible = display.Visible;
  const auto line = [&](TDPoint from, TDPoint to) {
    const TPoint a = display.WorldToScreen(from), b = display.WorldToScreen(to);
    canvas.Line(a.X, a.Y, b.X, b.Y);
  };
  DrawGridLines(visible.X1, visible.X2, GridSize,
                [&](double x) { line({x, visible.Y1}, {x, visible.Y2}); });
  DrawGridLines(visible.Y1, visible.Y2, GridSize,
                [&](double y) { line({visible.X1, y}, {visible.X2, y}); });
}

// ---- Extents and hit tests ----

namespace {

// Half the width and height of a text node's picture, centred on it as the diagram draws it
// (world units); none for other nodes and for a picture that cannot be loaded. The text is
// written under the picture.
TDPoint PictureHalfSize(const TNode& node) {
  const auto* text = dynamic_cast<const TTextNode*>(&node);
  if (!text || text->ImageFile.empty()) return {0, 0};
  const TAnyImage* image = text->GetImage();
  if (!image) return {0, 0};
  const double halfWidth = node.NodeDiam() / 2 * text->ImageWidth / 100;
  return {halfWidth, halfWidth * image->AspectRatio};
}

}  // namespace

TDRect TProject::GetExtents(bool all, int first, int last) const {
  if (last < 0) last = Nodes.Count() - 1;
  first = std::max(first, 0);
  last = std::min(last, Nodes.Count() - 1);
  // Room round each symbol: its own size above, and below and to the sides enough for the label
  // written under it (unless labels are hidden).
  const double top = NodeDiam;
  double side = NodeDiam, bottom = NodeDiam;
  if (NameHeight >= 1) {
    side = std::max(NodeDiam * 275 / 200, NodeDiam);
    bottom = std::max((NameHeight * 3.9 + 70) * NodeDiam / 100, NodeDiam);
  }
  TDRect extents{1e100, 1e100, -1e100, -1e100};
  bool included = false;
  for (int i = first; i <= last; ++i) {
    const TNode* node = Nodes[i];
    if (!all && !node->Selected) continue;
    included = true;
    const TDPoint picture = PictureHalfSize(*node);
    // A caption under a picture takes the room a label takes under a symbol (whose text starts
    // 0.7 diameters below the centre).
    const double caption = picture.Y > 0 ? picture.Y + std::max(bottom - 0.7 * NodeDiam, 0.0) : 0;
    extents.X1 = std::min(extents.X1, node->X - std::max(side, picture.X));
    extents.X2 = std::max(extents.X2, node->X + std::max(side, picture.X));
    extents.Y1 = std::min(extents.Y1, node->Y - std::max(bottom, caption));
    extents.Y2 = std::max(extents.Y2, node->Y + std::max(top, picture.Y));
  }
  if (BGFrame && !BGFile.empty() && all && first == 0 && last == Nodes.Count() - 1) {
    extents = UnionDRect(extents, BGArea);
    included = true;
  }
  return included ? extents : TDRect{0, 0, 10, 10};
}

bool TProject::NodesSpread() const {
  if (Nodes.Count() == 0) return false;
  const TNode* first = Nodes[0];
  return std::any_of(Nodes.begin(), Nodes.end(), [first](const TNode* node) {
    return node->X != first->X || node->Y != first->Y;
  });
}

TNode* TProject::NodeAtPoint(const TPoint& pixel, bool skipSelected, double factor) const {
  if (!Display) return nullptr;
  return NodeAtPosition(Display->ScreenToWorld(pixel), skipSelected, factor);
}

TNode* TProject::NodeAtPosition(const TDPoint& point, bool skipSelected, double factor) const {
  for (int i = Nodes.Count() - 1; i >= 0; --i) {
    TNode* node = Nodes[i];
    if (skipSelected && node->Selected) continue;
    if (node->HitTest(point, factor)) return node;
  }
  return nullptr;
}

TFlowItem TProject::ArrowAtPosition(const TDPoint& point) const {
  for (TNode* node : Nodes)
    if (const int outflow = node->ArrowHitTest(point)) return {node, outflow};
  return {};
}

// ---- The node picker ----

TNode* TProject::ChooseExistingNode() {
  TPickNode pick;
  pick.Type = ntAny;
  if (const TNode* first = FirstSelected(false)) pick.Number = first->Number;
  if (!PickNode(pick, PickExisting, {})) return nullptr;
  return FindNode(pick.Number);
}

bool TProject::PickNode(TPickNode& pick, int mode, const std::string& caption) {
  Nodes.Sort(CompareNodeNumbers);
  return ShellServices().MainWindow->PickNode(this, pick, mode, caption);
}

// ---- Layout ----

void TProject::RepositionUnplacedNodes() {
  if (NodesSpread()) {
    const double suggested = SuggestedNodeDiam();
    if (NodeDiam < suggested / 10 || NodeDiam > suggested) {
      SetNodeDiam(0.7 * suggested);
      View = GetExtents(true);
      Changed(true, false, false);
    }
  }
  int unplaced = 0;
  double x0 = 1e99, y0 = 1e99;
  for (TNode* node : Nodes) {
    const bool atOrigin = node->X == 0 && node->Y == 0;
    node->SetSelected(atOrigin);
    if (atOrigin) {
      ++unplaced;
    } else {
      x0 = std::min(x0, node->X);
      y0 = std::min(y0, node->Y);
    }
  }
  if (unplaced == 0) return;
  if (unplaced == Nodes.Count()) {
    x0 = 1;
    y0 = 0;
  } else {
    y0 -= 3 * NodeDiam;  // a row below the placed nodes
  }
  for (TNode* node : Nodes) {
    if (!node->Selected) continue;
    node->SetPosition(x0, y0);
    x0 += 2 * NodeDiam;
  }
  View = GetExtents(true);
  Changed(true, false, false);
  const std::string note = "Repositioned " + IntToStr(unplaced) + " nodes";
  ShowCalcMessage(NumberedMessage(4, TMesgKind::Note, note), nullptr, nullptr, "Current", false);
}

double TProject::SuggestedNodeDiam() const {
  const TUnit& unit = GetIOUnit("SymbolSize");
  // Sizes go in steps of the unit's minimum; a unit whose minimum is 0 steps by what it shows.
  double step = unit.MinValue();
  if (!(step > 0)) step = unit.Resolution();
  if (!(step > 0)) return NodeDiam;  // a unit without limits suggests nothing new
  const double distance = ClosestNodeDistance(1.3 * unit.MaxValue());
  // A distance that is a whole number of steps must not lose one to the division's rounding.
  const double steps = std::trunc((distance / 1.3) / step * (1 + 1e-12));
  return std::max(step, steps * step);
}

double TProject::ClosestNodeDistance(double limit) const {
  // Each position once: nodes standing on one another have no distance to offer.
  std::vector<std::pair<double, double>> points;  // (x, y)
  points.reserve(static_cast<std::size_t>(Nodes.Count()));
  for (const TNode* node : Nodes)
    if (IsPlaced(*node)) points.emplace_back(node->X, node->Y);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());

  // A sweep from left to right keeps the points within the best distance so far, ordered by y:
  // each new point meets only the few of them inside its band.
  double best = limit;
  std::set<std::pair<double, double>> band;  // (y, x)
  std::size_t oldest = 0;
  for (const auto& [x, y] : points) {
    for (; oldest < points.size() && x - points[oldest].first >= best; ++oldest)
      band.erase({points[oldest].second, points[oldest].first});
    for (auto it = band.lower_bound({y - best, -std::numeric_limits<double>::infinity()});
         it != band.end() && it->first <= y + best; ++it)
      best = std::min(best, Distance(x, y, it->second, it->first));
    band.emplace(y, x);
  }
  return best;
}

int TProject::SelectCloseNodes(bool selectBoth, double distance) {
  SelectAll(false);
  // Only nodes within the distance in x can pair, so a sweep in x order meets each pair once.
  std::vector<int> order;
  for (int i = 0; i < Nodes.Count(); ++i)
    if (IsPlaced(*Nodes[i])) order.push_back(i);
  std::sort(order.begin(), order.end(), [this](int a, int b) { return Nodes[a]->X < Nodes[b]->X; });
  int pairs = 0;
  for (std::size_t a = 0; a < order.size(); ++a) {
    for (std::size_t b = a + 1; b < order.size(); ++b) {
      TNode* first = Nodes[std::min(order[a], order[b])];
      TNode* second = Nodes[std::max(order[a], order[b])];
      if (Nodes[order[b]]->X - Nodes[order[a]]->X > distance) break;
      if (Distance(first->X, first->Y, second->X, second->Y) > distance) continue;
      ++pairs;
      if (selectBoth) {
        first->SetSelected(true);
        second->SetSelected(true);
      } else {
        (first->X > second->X ? first : second)->SetSelected(true);
      }
    }
  }
  return pairs;
}

void TProject::SeparateNode(TNode& node, double step) {
  if (!(step > 0)) return;  // a zero step could never move the node clear
  TNodeSeparator(*this, step, &node).Separate(node);
}

// ---- Elevations ----

void TProject::AdjustSelectedElevations(double delta) {
  if (delta == 0) return;
  for (TNode* node : Nodes)
    if (node->Selected) node->AdjustElevations(delta);
  AutoCalculate();
}
