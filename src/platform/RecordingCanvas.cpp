// The recording canvas: every call kept as a record with the state it was drawn with.
#include "platform/RecordingCanvas.h"

#include <cstdlib>

namespace {

// Which parts of the state an operation draws with, so a record line shows only what matters.
enum TStateUse : unsigned { usePen = 1, useBrush = 2, useFont = 4 };

struct TOperationUse {
  const char* Operation;
  unsigned Use;
};

// The names must match those passed to Add exactly. An operation not listed here, such as
// StretchDraw or Clip, shows no state in its line.
constexpr TOperationUse OperationUses[] = {
    {"Line", usePen},
    {"Polyline", usePen},
    {"Polygon", usePen | useBrush},
    {"Rectangle", usePen | useBrush},
    {"FillRect", useBrush},
    {"FrameRect", useBrush},
    {"Ellipse", usePen | useBrush},
    {"Arc", usePen},
    {"Chord", usePen | useBrush},
    {"TextOut", useFont | useBrush},
    {"TextRect", useFont | useBrush},
};

unsigned StateUse(const std::string& operation) {
  for (const TOperationUse& entry : OperationUses)
    if (operation == entry.Operation) return entry.Use;
  return 0;
}

const char* PenStyleName(TPenStyle style) {
  switch (style) {
    case psSolid: return "solid";
    case psDash: return "dash";
    case psDot: return "dot";
    case psDashDot: return "dashdot";
    case psClear: return "clear";
  }
  return "?";
}

// The letters come in a fixed order, so bold and underline give "BU" whichever was set first.
std::string FontStyleLetters(TFontStyles style) {
  std::string letters;
  if (style.test(fsBold)) letters += 'B';
  if (style.test(fsItalic)) letters += 'I';
  if (style.test(fsUnderline)) letters += 'U';
  return letters.empty() ? "-" : letters;
}

std::string JoinArgs(const std::vector<int>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(args[i]);
  }
  return text;
}

std::vector<int> RectArgs(const TRect& rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

// Flattens the points to x,y pairs: (1,2) and (3,4) become 1,2,3,4.
std::vector<int> PointArgs(const std::vector<TPoint>& points) {
  std::vector<int> args;
  args.reserve(points.size() * 2);
  for (const TPoint& point : points) {
    args.push_back(point.X);
    args.push_back(point.Y);
  }
  return args;
}

// Eight numbers: the rectangle's four, then the start point and the end point.
std::vector<int> ArcArgs(const TRect& rect, TPoint start, TPoint end) {
  std::vector<int> args = RectArgs(rect);
  args.insert(args.end(), {start.X, start.Y, end.X, end.Y});
  return args;
}

}  // namespace

std::string TCanvasRecord::ToString() const {
  std::string line = Operation + "(" + JoinArgs(Args);
  // Texts are quoted, so an empty one still shows as "". For the other operations an empty text
  // adds nothing, not even a comma.
  if (Operation == "TextOut" || Operation == "TextRect") line += ",\"" + Text + "\"";
  else if (!Text.empty()) line += "," + Text;
  line += ")";
  // Selects only what the line shows; the record itself holds pen, brush and font for every
  // operation.
  const unsigned use = StateUse(Operation);
  if (use & useFont) {
    line += " font=" + Font.Name + "," + std::to_string(Font.Height) + "," +
            FontStyleLetters(Font.Style) + "," + ColorToString(Font.Color);
    if (Font.Orientation != 0) line += "," + std::to_string(Font.Orientation);
  }
  if (use & usePen) {
    line += " pen=" + ColorToString(Pen.Color) + "," + std::to_string(Pen.Width) + "," +
            PenStyleName(Pen.Style);
    if (Pen.Mode == pmNot) line += ",not";
  }
  if (use & useBrush)
    line += " brush=" + ColorToString(Brush.Color) + "," +
            (Brush.Style == bsClear ? "clear" : "solid");
  // An operation that uses no pen, brush or font shows no clip either, though HasClip and Clip
  // still hold it.
  if (HasClip && use != 0) line += " clip=(" + JoinArgs(RectArgs(Clip)) + ")";
  return line;
}

TRecordingCanvas::TRecordingCanvas(int width, int height, int pixelsPerInch)
    : FWidth(width), FHeight(height), FPixelsPerInch(pixelsPerInch) {}

std::string TRecordingCanvas::Dump() const {
  std::string text;
  for (const TCanvasRecord& record : Records) text += record.ToString() + "\n";
  return text;
}

// Returns copies, which stay valid after Clear() or further drawing.
std::vector<TCanvasRecord> TRecordingCanvas::RecordsOf(const std::string& operation) const {
  std::vector<TCanvasRecord> found;
  for (const TCanvasRecord& record : Records)
    if (record.Operation == operation) found.push_back(record);
  return found;
}

// Every recording method ends here. The state is copied at the moment of the call, so a later
// change of pen, brush, font or clip leaves earlier records as they were.
void TRecordingCanvas::Add(const char* operation, std::vector<int> args, std::string text) {
  // The values are matched to the fields of TCanvasRecord by position, so their order must follow
  // the declaration there.
  Records.push_back({operation, std::move(args), std::move(text), Pen, Brush, Font, HasClip(),
                     HasClip() ? ClipRect() : TRect{}});
}

void TRecordingCanvas::DrawLine(TPoint from, TPoint to) { Add("Line", {from.X, from.Y, to.X, to.Y}); }
void TRecordingCanvas::Polyline(const std::vector<TPoint>& points) { Add("Polyline", PointArgs(points)); }
void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) { Add("Polygon", PointArgs(points)); }
void TRecordingCanvas::Rectangle(const TRect& rect) { Add("Rectangle", RectArgs(rect)); }
void TRecordingCanvas::FillRect(const TRect& rect) { Add("FillRect", RectArgs(rect)); }
void TRecordingCanvas::FrameRect(const TRect& rect) { Add("FrameRect", RectArgs(rect)); }
void TRecordingCanvas::Ellipse(const TRect& rect) { Add("Ellipse", RectArgs(rect)); }

void TRecordingCanvas::Arc(const TRect& rect, TPoint start, TPoint end) {
  Add("Arc", ArcArgs(rect, start, end));
}

void TRecordingCanvas::Chord(const TRect& rect, TPoint start, TPoint end) {
  Add("Chord", ArcArgs(rect, start, end));
}

void TRecordingCanvas::TextOut(int x, int y, const std::string& text) { Add("TextOut", {x, y}, text); }

// The text position follows the rectangle, as the fifth and sixth arguments.
void TRecordingCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  std::vector<int> args = RectArgs(rect);
  args.insert(args.end(), {x, y});
  Add("TextRect", std::move(args), text);
}

namespace {

// Rounds once for the whole text, not per character: six characters at height -13 give (6 * 13 * 6
// + 5) / 10 = 47, where rounding each 7.8 to 8 would give 48. The arithmetic is done in long long,
// so the absolute value of the lowest int and large products do not overflow int.
TPoint RecordedTextExtent(const TFont& font, const std::string& text) {
  const long long height = std::llabs(static_cast<long long>(font.Height));
  const long long width = (6 * height * static_cast<long long>(text.size()) + 5) / 10;
  return {int(width), int(height)};
}

}  // namespace

// Measures with the font now set, while TextBox measures with the font stored in the record; both
// share one formula, so they agree for the same font and text.
TPoint TRecordingCanvas::TextExtent(const std::string& text) { return RecordedTextExtent(Font, text); }

// Takes the first two arguments as the text's top left corner, as TextOut records them: "Pond 1"
// at (5,3) with height -13 gives (5,3,52,16). A record with fewer than two arguments, such as
// ClearClip, makes at() throw.
TRect TCanvasRecord::TextBox() const {
  const TPoint extent = RecordedTextExtent(Font, Text);
  return {Args.at(0), Args.at(1), Args.at(0) + extent.X, Args.at(1) + extent.Y};
}

// Only the picture's size is kept, not its pixels, so two pictures of equal size leave equal
// records.
void TRecordingCanvas::StretchDraw(const TRect& rect, const TImage& image, TCopyMode mode) {
  std::vector<int> args = RectArgs(rect);
  args.insert(args.end(), {image.Width(), image.Height()});
  Add("StretchDraw", std::move(args), mode == cmSrcAnd ? "and" : "");
}

// Records the clip as it stands after the change, so one hook serves both setting and clearing it.
void TRecordingCanvas::ClipChanged() {
  if (HasClip()) Add("Clip", RectArgs(ClipRect()));
  else Add("ClearClip", {});
}

// These two are bare marks without arguments, shown as SaveState() and RestoreState().
void TRecordingCanvas::StateSaved() { Add("SaveState", {}); }
void TRecordingCanvas::StateRestored() { Add("RestoreState", {}); }
