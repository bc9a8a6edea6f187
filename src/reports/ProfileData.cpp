// Where a profile page is drawn.
#include "reports/ProfileData.h"

#include <algorithm>
#include <cstdlib>

#include "project/Settings.h"
#include "reports/Print.h"

namespace {

// The screen and picture drawings keep this far from their edges.
constexpr int Border = 3;

}  // namespace

TProfileData::TProfileData(TReportPageHost& window, const TReportDestination& destination)
    : Window(window) {
  Canvas = &DestinationCanvas(destination);
  Printing = destination.IsPrinter();
  Screen = !Printing;
  PaintBox = destination.PaintBox;
  SetReportPageFont(*Canvas, Printing);
  const int fontHeight = std::abs(Canvas->Font.Height);
  PenWidth = std::max(1, fontHeight / 12);
  Canvas->Pen = TPen{clBlack, PenWidth, psSolid, pmCopy};

  if (!Printing) {
    if (PaintBox) {
      const TRect client = PaintBox->ClientRect();
      Window.ProfileSize = {client.Width(), client.Height()};
    }
    const TPoint size = Window.ProfileSize;
    Rect = {Border, Border, size.X - Border, size.Y - Border};
    return;
  }

  // A pond's profile takes the full number of lines, any other node's half of it.
  const int lines = Window.ReportKind() == ntPond ? Settings().ProLines : Settings().ProLines / 2;
  const int height = lines * fontHeight;
  TPrintState& state = PrintState();
  if (state.PageUsed && !PageFull()) {
    PrintText("", paLeft, {}, 0, true);
    if (state.PageRect.Top + state.LineOffset + height > state.PageRect.Bottom) PrintPageHeader();
  }
  PrintText("", paLeft, {}, 0, true);
  const TRect& page = state.PageRect;
  const int top = page.Top + state.LineOffset;
  Rect = {page.Left, top, page.Right, top + height};
  state.LineOffset = Rect.Bottom - page.Top;
}
