// Where a profile page is drawn.
#include "reports/ProfileData.h"

#include <algorithm>
#include <cstdlib>

#include "project/Settings.h"
#include "reports/Print.h"

namespace {

// The screen and picture drawings keep this far from their edges.
constexpr int Border = 3;
// A pond's outlet diagram stands on its elevations: on paper it is at least this share of its
// width high, so that its levels and marks stand apart as they do on screen.
constexpr int PondHeightPercent = 40;
// A reach's side view and a subcatchment's flow path stand between an axis of levels and one of
// distances, the path's segments named beside their lines: at least this share of the width high,
// so that the levels stand apart and a name finds room off its line.
constexpr int AxesHeightPercent = 20;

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
  const bool pond = Window.ReportKind() == ntPond;
  const int lines = pond ? Settings().ProLines : Settings().ProLines / 2;
  TPrintState& state = PrintState();
  int height = lines * fontHeight;
  if (pond) height = std::max(height, state.PageRect.Width() * PondHeightPercent / 100);
  if (Window.ReportKind() == ntReach || Window.ReportKind() == ntSubcat)
    height = std::max(height, state.PageRect.Width() * AxesHeightPercent / 100);
  // The node's name heads the drawing, as it heads the charts below it, instead of standing in it.
  const std::string heading = Window.GetNodeLongLabel();
  const int headingHeight = heading.empty() ? 0 : NodeHeadingHeight(heading);
  if (state.PageUsed && !PageFull()) {
    PrintText("", paLeft, {}, 0, true);
    if (state.PageRect.Top + state.LineOffset + headingHeight + height > state.PageRect.Bottom)
      PrintPageHeader();
  }
  if (heading.empty()) {
    PrintText("", paLeft, {}, 0, true);
  } else {
    PrintNodeHeading(heading);
    Flags |= pfUntitled;
  }
  const TRect& page = state.PageRect;
  const int top = page.Top + state.LineOffset;
  Rect = {page.Left, top, page.Right, top + height};
  state.LineOffset = Rect.Bottom - page.Top;
}
