// A node on the routing diagram: its symbol by type, the arrows along its outflows (whose heads are
// kept for clicks), open ends, import and lock marks, the number inside and the name beneath.
// Every size derives from the symbol's pixel radius r, so the picture scales with the view.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "project/DiagDisp.h"
#include "project/Gutils.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/TextNode.h"
#include "routing/Pond.h"

namespace {

// Rounds half to even, as the view transform does.
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }

// a x b / c rounded half away from zero; 0 when c is 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  return static_cast<int>(std::lround(double(a) * double(b) / double(c)));
}

constexpr TColor ArrowHeadFill = RGB(0xE0, 0xE0, 0xE0);
constexpr TColor OutflowColors[OutflowCount] = {clBlack, clNavy, clRed, clOlive};
// Arrows longer than this in x or y are not drawn: their target lies far off any surface.
constexpr int FarPixels = 32768;

// What a node's symbol looks like: outline, fill, the corners as offsets from the centre (dx to
// the right, dy upward) and how wide the number may be, in percent of r.
struct TSymbol {
  TColor Outline = clRed;
  TColor Fill = RGB(0xFF, 0xE0, 0xE0);
  std::vector<TPoint> Corners;
  int NumberWidth = 140;
};

TSymbol SymbolOf(const TNode& node, int r) {
  TSymbol symbol;
  switch (node.Type) {
    case ntSubcat: {
      const int a = Round(r / 2.0), b = Round(0.866 * r);
      return {clGreen, RGB(0xC0, 0xFF, 0xC0), {{-a, -b}, {-r, 0}, {-a, b}, {a, b}, {r, 0}, {a, -b}},
              160};
    }
    case ntReach: {
      const int c = Round(0.75 * r);
      return {RGB(0x80, 0x40, 0x00), RGB(0xFF, 0xE0, 0xC0), {{-c, -c}, {-c, c}, {c, c}, {c, -c}},
              140};
    }
    case ntPond: {
      const auto* pond = dynamic_cast<const TPond*>(&node);
      const bool catchBasin = pond && pond->IsCatchBasin();
      const int low = -Round(r / 2.0);
      return {catchBasin ? clBlack : clBlue,
              catchBasin ? RGB(0xE0, 0xE0, 0xE0) : RGB(0xD0, 0xF0, 0xFF),
              {{-r, low}, {0, Round(1.1 * r)}, {r, low}},
              120};
    }
    case ntLink: {
      const int f = Round(0.75 * r), e = Round(f / 4.0);
      symbol.Corners = {{-f, -f}, {-f, f},     {-e, f + e}, {e, f - e},
                        {f, f},   {f, -f},     {e, -f - e}, {-e, e - f}};
      return symbol;
    }
    case ntText:  // drawn as corner marks, see DrawTextMarks
      return symbol;
    case ntUnknown:
    case ntAny:
    case ntComparison:
    case ntOverview: break;
  }
  const int h = Round(1.1 * r);
  symbol.Corners = {{0, -h}, {-h, 0}, {0, h}, {h, 0}};
  return symbol;
}

bool IsCatchBasin(const TNode& node) {
  const auto* pond = dynamic_cast<const TPond*>(&node);
  return pond && pond->IsCatchBasin();
}

// The pixel of an offset from the centre (dy upward).
TPoint At(TPoint centre, int dx, int dy) { return {centre.X + dx, centre.Y - dy}; }

// A small black padlock on white: combined with the drawing by AND, only the lock shows.
const TImage& LockPicture() {
  static const TImage picture = [] {
    static const char* const rows[] = {
        "................", ".....######.....", "....#......#....", "....#......#....",
        "....#......#....", "....#......#....", "..############..", "..############..",
        "..#####..#####..", "..####....####..", "..#####..#####..", "..#####..#####..",
        "..############..", "..############..", "..############..", "................",
    };
    TImage image(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (rows[y][x] == '#') image.SetPixel(x, y, 0xFF000000);
    return image;
  }();
  return picture;
}

// Draws one node onto a view; holds what every step shares.
class TNodePainter {
public:
  TNodePainter(TNode& node, TDiagDisp& display)
      : Node(node),
        Display(display),
        Canvas(*display.Canvas),
        Centre(display.WorldToScreen({node.X, node.Y})),
        R(std::max(1, Round(node.NodeDiam() * display.Scale / 2))),
        W(R / 35 + 1),
        Symbol(SymbolOf(node, R)),
        OnScreen(display.PaintBox != nullptr) {}

  void Paint() {
    Canvas.Pen = TPen{clBlack, W, psSolid, pmCopy};
    Canvas.Font.Name = "Arial";
    Canvas.Font.Style.reset();
    DrawArrows();
    DrawImage();
    DrawSymbol();
    DrawImportMark();
    DrawLockMark();
    DrawNumber();
    DrawName();
  }

private:
  TNode* TargetOf(int index) const {
    const std::string& number = Node.Outflows[index].Target;
    return Node.Project->FindNode(number);
  }

  void DrawArrows() {
    int count = 0;
    for (int i = 1; i < OutflowCount; ++i)
      if (Node.HasOutflow(i)) count = i;
    const TDRect& visible = Display.Visible;
    for (int i = 1; i < OutflowCount; ++i) {
      TOutflow& outflow = Node.Outflows[i];
      // Parked left of the view by its own width, a hidden arrow can never be clicked.
      outflow.ArrowTip.X = visible.X1 - (visible.X2 - visible.X1);
      Canvas.Pen.Color = OutflowColors[i];
      if (i == 1 && !OnScreen && !Settings().PrintColors) Canvas.Pen.Color = clBlack;
      if (const TNode* target = TargetOf(i))
        DrawArrow(outflow, i, Display.WorldToScreen({target->X, target->Y}));
      else if (Node.HasOutflow(i))
        DrawOpenEnd(outflow, i, count);
    }
  }

  void DrawArrow(TOutflow& outflow, int index, TPoint target) {
    const int dx = target.X - Centre.X, dy = target.Y - Centre.Y;
    if (std::abs(dx) >= FarPixels || std::abs(dy) >= FarPixels) return;
    const int length = Round(std::sqrt(double(dx) * dx + double(dy) * dy));
    const int gap = Round(1.2 * R);  // the arrow starts and ends this far from the centres
    if (2 * gap >= length) return;
    const TPoint o{MulDiv(dx, gap, length), MulDiv(dy, gap, length)};
    const TPoint start{Centre.X + o.X, Centre.Y + o.Y};
    const TPoint end{target.X - o.X, target.Y - o.Y};
    if (index == 1)
      Canvas.Line(start.X, start.Y, end.X, end.Y);
    else
      DrawDashedLine(start, end, R / 3, Canvas);
    const int a = Round(o.X / 4.0), b = Round(o.Y / 4.0);
    Canvas.Brush = TBrush{ArrowHeadFill, bsSolid};
    Canvas.Polygon({{end.X - a - b, end.Y + a - b}, end, {end.X + b - a, end.Y - a - b}});
    outflow.ArrowTip = Display.ScreenToWorld(end);
  }

  // Up to three open ends side by side below the symbol, in the places of their outflow numbers.
  void DrawOpenEnd(TOutflow& outflow, int index, int count) {
    const TPoint end = At(Centre, (2 * index - count - 1) * R / 2 + 1, -Round(11 * R / 10.0));
    outflow.ArrowTip = Display.ScreenToWorld(end);
    if (!Display.Interactive) return;
    const int radius = R / 3;
    Canvas.Brush.Style = bsClear;
    Canvas.Ellipse({end.X - radius, end.Y - radius, end.X + radius, end.Y + radius});
  }

  void DrawImage() {
    const auto* textNode = dynamic_cast<const TTextNode*>(&Node);
    TAnyImage* image = textNode ? textNode->GetImage() : nullptr;
    if (!image) return;
    const int halfWidth = Round(R * textNode->ImageWidth / 100.0);
    const int halfHeight = Round(halfWidth * image->AspectRatio);
    PictureHalfHeight = halfHeight;
    image->Draw(Canvas, {Centre.X - halfWidth, Centre.Y - halfHeight, Centre.X + halfWidth,
                         Centre.Y + halfHeight});
  }

  void DrawSymbol() {
    Canvas.Pen.Width = (Node.Selected && OnScreen) ? 3 * W : W;
    if (Node.Type == ntText) {
      DrawTextMarks();
      return;
    }
    Canvas.Pen.Color = Symbol.Outline;
    // With the status view on, what is not calculated is drawn hollow.
    const bool filled = Node.Calculated || !Display.StatusView;
    Canvas.Brush = TBrush{Symbol.Fill, filled ? bsSolid : bsClear};
    std::vector<TPoint> corners;
    for (const TPoint& offset : Symbol.Corners) corners.push_back(At(Centre, offset.X, offset.Y));
    Canvas.Polygon(corners);
  }

  // A text node shows four corner marks on screen only; on paper it is its text and picture.
  void DrawTextMarks() {
    if (!OnScreen) return;
    Canvas.Pen.Color = clGray;
    const int half = Round(0.75 * R), arm = Round(half / 3.0);
    for (const int sx : {-1, 1})
      for (const int sy : {-1, 1}) {
        const TPoint corner = At(Centre, sx * half, sy * half);
        Canvas.Line(corner.X - sx * arm, corner.Y, corner.X, corner.Y);
        Canvas.Line(corner.X, corner.Y, corner.X, corner.Y + sy * arm);
      }
  }

  // A small arrow pointing left at the symbol's right: red while the drawing import may change
  // everything it applies to, maroon when some of it is excluded, silver when all is.
  void DrawImportMark() {
    if (!Display.Interactive || Node.Locked || !Node.CanAutoImport(imNil)) return;
    TColor color = clRed;
    if (Node.IsImportExcluded(imNil))
      color = (ImportItemsOfType(Node.Type) & ~Node.NoImport).any() ? clMaroon : clSilver;
    Canvas.Pen = TPen{color, 2 * W, psSolid, pmCopy};
    const int third = R / 3;
    const TPoint apex = At(Centre, Round(2 * R / 3.0), -1);
    Canvas.Line(apex.X + third, apex.Y - third, apex.X, apex.Y);
    Canvas.Line(apex.X, apex.Y, apex.X + third, apex.Y + third);
    Canvas.Line(apex.X, apex.Y, apex.X + 2 * third, apex.Y);
  }

  void DrawLockMark() {
    if (!Display.Interactive || !Node.Locked) return;
    const int b = Round(2 * R / 5.0);
    Canvas.StretchDraw({Centre.X + b, Centre.Y - b, Centre.X + 3 * b, Centre.Y + b}, LockPicture(),
                       cmSrcAnd);
  }

  // Text centred horizontally on the node with its top at y; width in pixels, measured here when
  // not given (a text's measure costs about what its drawing does).
  void CentredText(int top, const std::string& text, int width = -1) {
    if (width < 0) width = Canvas.TextWidth(text);
    Canvas.TextOut(Centre.X - width / 2, top, text);
  }

  // On screen a number or name smaller than this many pixels reads as a smudge, and shaping it
  // costs what a legible one does: a whole network zoomed to fit would spend most of its paint on
  // them. Paper and pictures keep every text, as their resolution may make it legible, and a text
  // node keeps its words everywhere, as they are what it is there for.
  static constexpr int LegibleHeight = 4;
  bool Legible(int height) const {
    return !OnScreen || Node.Type == ntText || height >= LegibleHeight;
  }

  void DrawNumber() {
    Canvas.Pen = TPen{clBlack, W, psSolid, pmCopy};
    Canvas.Brush.Style = bsClear;
    Canvas.Font.Color = clBlack;
    const int nameHeight = Node.Project->NameHeight;
    int height = Round(2 * R / 3.0);
    if ((Node.IsCalcNode() || (Node.Type == ntText && nameHeight <= 0)) && Legible(height)) {
      Canvas.Font.Height = -height;
      const int limit = R * Symbol.NumberWidth / 100;
      TPoint extent = Canvas.TextExtent(Node.Number);
      // A long number shrinks to fit the symbol rather than spill over it.
      if (extent.X > limit) {
        height = std::max(1, static_cast<int>(int64_t(height) * limit / extent.X));
        Canvas.Font.Height = -height;
        extent = Canvas.TextExtent(Node.Number);
      }
      if (Legible(height)) CentredText(Centre.Y - extent.Y / 2, Node.Number, extent.X);
    }
    if (IsCatchBasin(Node) && Round(0.35 * R) > 0 && Legible(Round(0.35 * R))) {
      Canvas.Font.Height = -Round(0.35 * R);
      CentredText(Centre.Y - Round(0.65 * R), "CB");
    }
  }

  // The name in lines no wider than the limit, broken at blanks, under the symbol (a text node's
  // centred on it).
  void DrawName() {
    const int nameHeight = Node.Project->NameHeight;
    if (nameHeight <= 0) return;
    int size = R * nameHeight / 50;  // the label's height is a percentage of the diameter
    if (size <= 0 || !Legible(size)) return;
    int widthFactor = 275;
    if (Node.TextStyle.test(fsLarge)) {
      size = size * 125 / 100;
      widthFactor = widthFactor * 125 / 100;
    }
    Canvas.Font.Height = -size;
    Canvas.Font.Style = Node.TextStyle;
    Canvas.Font.Style.reset(fsLarge);
    int limit = R * widthFactor / 50;
    // A name beside another node's stands in its half of the gap between them, a blank short of
    // it, broken into more lines rather than running into the other.
    if (Display.LabelRooms && Node.Type != ntText)
      if (const auto room = Display.LabelRooms->find(&Node); room != Display.LabelRooms->end())
        if (const double across = room->second * Display.Scale; across < limit)
          limit = std::max(1, static_cast<int>(across) - Canvas.TextWidth(" "));
    const int lineHeight = size * 12 / 10;
    const std::vector<TNameLine> lines = WrapName(limit);
    int top = Centre.Y + Round(1.4 * R);
    // A text node's text stands centred on it, or as a caption under its picture, which would
    // otherwise hide it.
    if (Node.Type == ntText)
      top = PictureHalfHeight > 0
                ? Centre.Y + PictureHalfHeight + lineHeight / 4
                : Centre.Y - (Canvas.TextWidth(Node.Name) / std::max(limit, 1) + 1) * lineHeight / 2;
    for (const TNameLine& line : lines) {
      CentredText(top, line.Text, line.Width);
      top += lineHeight;
    }
    Canvas.Font.Style.reset();
  }

  // A line of the name and its width in pixels where it was measured (-1 where not).
  struct TNameLine {
    std::string Text;
    int Width = -1;
  };

  std::vector<TNameLine> WrapName(int limit) {
    std::vector<TNameLine> lines;
    TNameLine line;
    std::size_t position = 0;
    const std::string& name = Node.Name;
    while (position < name.size()) {
      const std::size_t blank = name.find(' ', position);
      const std::size_t end = blank == std::string::npos ? name.size() : blank;
      std::string word = name.substr(position, end - position);
      position = end + 1;
      if (word.empty()) continue;
      // A word wider than the limit is broken where the limit falls, as it would otherwise run
      // far past its node (and a printed diagram's frame).
      if (Canvas.TextWidth(word) >= limit) {
        if (!line.Text.empty()) lines.push_back(std::move(line));
        std::vector<std::string> pieces = BreakTextToWidth(Canvas, word, std::max(limit - 1, 1));
        if (pieces.empty()) pieces = {word};
        word = pieces.back();
        pieces.pop_back();
        for (std::string& piece : pieces) lines.push_back({std::move(piece), -1});
        line = {word, -1};
        continue;
      }
      if (line.Text.empty()) {
        line = {word, -1};
        continue;
      }
      std::string longer = line.Text + " " + word;
      const int width = Canvas.TextWidth(longer);
      if (width < limit) {
        line = {std::move(longer), width};
      } else {
        lines.push_back(std::move(line));
        line = {word, -1};
      }
    }
    if (!line.Text.empty()) lines.push_back(std::move(line));
    return lines;
  }

  TNode& Node;
  TDiagDisp& Display;
  TCanvas& Canvas;
  const TPoint Centre;
  const int R;  // symbol radius, pixels
  const int W;  // base pen width, pixels
  const TSymbol Symbol;
  const bool OnScreen;
  int PictureHalfHeight = 0;  // pixels; 0 without a picture
};

double Distance(const TDPoint& a, const TDPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

void TNode::Draw(TDiagDisp& display) {
  if (!display.Canvas) return;
  TNodePainter(*this, display).Paint();
}

bool TNode::HitTest(const TDPoint& point, double factor) const {
  return Distance(point, {X, Y}) < NodeDiam() * factor;
}

int TNode::ArrowHitTest(const TDPoint& point) const {
  for (int i = 1; i < OutflowCount; ++i)
    if (Distance(point, Outflows[i].ArrowTip) < 0.2 * NodeDiam()) return i;
  return 0;
}
