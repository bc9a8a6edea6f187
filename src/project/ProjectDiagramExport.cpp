// The routing diagram leaving the program: as a metafile, bitmap or JPEG picture (file or
// clipboard), and as a printed page with a title block and a legend of the node kinds.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Canvas.h"
#include "platform/Services.h"
#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/Gutils.h"
#include "project/PictureService.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShowFailure.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

// Scales the project's extents to a target area and draws them through a TDiagDisp, for a picture
// or for a page. ExportDiagram picks the metafile or raster path from the file extension; both
// take a size from DiagramPictureSize and hand the picture service a drawing callback that fits
// the diagram to it. PrintDiagram instead divides a printer canvas into diagram, legend strip and
// title block, and paints in layers, so the order of its steps matters.
constexpr int MetafileBase = 3000;  // pixels along the picture's longer side
constexpr int JpegBase = 1000;
constexpr int BitmapBase = 500;
constexpr int JpegQuality = 90;

int RoundPercent(int value, double percent) { return int(std::lround(value * percent / 100)); }

// The drawing of a whole diagram fitted into a picture of that size.
TDrawPicture DiagramDrawing(TProject& project, TPoint size) {
  // The project is held by reference and the size by copy, so the callback must run while the
  // project still exists.
  return [&project, size](TCanvas& canvas) {
    TDiagDisp display(&canvas);
    display.PageRect = {0, 0, size.X - 1, size.Y - 1};
    display.FitWorldRect(project.GetExtents(true));
    project.DrawDiagram(&display, true);
  };
}

// The four calculable node kinds, one of each, side by side: the legend of a printed diagram.
void FillLegend(TProject& legend) {
  legend.NameHeight = 0;
  int k = 0;
  for (const TNodeType type : {ntSubcat, ntReach, ntPond, ntLink}) {
    TNode* node = legend.CreateNode(type, NodeTypeToStr(type));
    // X comes to 0, 2, 4 and 6 node diameters, using the NodeDiam in force now; a later change of
    // NodeDiam leaves the spacing alone.
    node->X = 2.0 * k++ * legend.NodeDiam;
    node->Y = 0;
  }
}

}  // namespace

TPoint TProject::DiagramPictureSize(int base) const {
  const TDRect extents = GetExtents(true);
  const double width = extents.X2 - extents.X1;
  const double height = extents.Y2 - extents.Y1;
  // Written as a negated comparison so that NaN extents, as well as empty or flat ones, give a
  // square and never reach the division.
  if (!(width > 0) || !(height > 0)) return {base, base};
  const double ratio = width / height;
  // The longer side gets base: extents of 400 by 100 with base 3000 give 3000 by 750, and 100 by
  // 400 give 750 by 3000.
  if (ratio > 1) return {base, int(std::lround(base / ratio))};
  return {int(std::lround(ratio * base)), base};
}

bool TProject::ExportDiagram(const std::string& fileName) {
  // Only these two exactly: a name with no extension, or any other, is a metafile.
  const std::string extension = LowerCase(ExtractFileExt(fileName));
  if (extension == ".bmp" || extension == ".jpg") return ExportDiagramRaster(fileName);
  return ExportDiagramMetafile(fileName);
}

bool TProject::ExportDiagramMetafile(const std::string& fileName) {
  TBusyCursorScope busy;
  // An empty name means a side file named after the project; only then is the project file's name
  // passed on to the service.
  const bool sideFile = fileName.empty();
  const std::string target = sideFile ? Path + Name + "~Diagram.emf" : fileName;
  return RunShowingFailure([&] {
    const TPoint size = DiagramPictureSize(MetafileBase);
    PictureService().SaveMetafile(target, MetafileSizeFromPixels(size.X, size.Y),
                                  "Routing Diagram", DiagramDrawing(*this, size),
                                  sideFile ? ProjectFileName() : std::string());
  });
}

bool TProject::ExportDiagramRaster(const std::string& fileName) {
  TBusyCursorScope busy;
  const bool sideFile = fileName.empty();
  const std::string target = sideFile ? Path + Name + "~Diagram.bmp" : fileName;
  // Tested on target, not fileName, so the side file's own .bmp ending selects the bitmap size and
  // quality 0.
  const bool jpeg = LowerCase(ExtractFileExt(target)) == ".jpg";
  return RunShowingFailure([&] {
    const TPoint size = DiagramPictureSize(jpeg ? JpegBase : BitmapBase);
    PictureService().SaveRaster(target, size.X, size.Y, jpeg ? JpegQuality : 0,
                                DiagramDrawing(*this, size),
                                sideFile ? ProjectFileName() : std::string());
  });
}

void TProject::PrintDiagram(TCanvas& canvas, const TRect& printable, bool all,
                            const std::string& date) {
  TProject legend;
  FillLegend(legend);

  const int line = printable.Width() / 300;
  // A pen draws centred on its path, so insetting by half the line width keeps the frame's outer
  // half within the printable area.
  const TRect page = InflateRectBy(printable, -(line / 2));
  if (page.Width() <= 0 || page.Height() <= 0) return;

  const int titleWidth = RoundPercent(page.Width(), 55);
  const int titleHeight = RoundPercent(titleWidth, 12);
  const TRect title{page.Right - titleWidth, page.Bottom - titleHeight, page.Right, page.Bottom};
  // With a printable area of 3000 by 2000, line is 10 and page 2990 by 1990; the title is then
  // 1645 by 197 and the legend 199 high, so the legend sets the diagram's bottom edge.
  const int legendHeight = std::min(page.Height(), page.Width()) / 10;
  const TRect legendStrip{page.Left, page.Bottom - legendHeight, title.Left, page.Bottom};
  const TRect diagram = InflateRectBy(
      {page.Left, page.Top, page.Right, page.Bottom - std::max(titleHeight, legendHeight)},
      -(line / 2));

  canvas.Pen = TPen{};
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(page);
  {
    TDiagDisp display(&canvas);
    display.PageRect = diagram;
    // Extents and drawing must take the same all flag, or the scale would be fitted to a different
    // set of nodes than the one drawn.
    display.FitWorldRect(GetExtents(all));
    DrawDiagram(&display, all);
  }

  // A background picture reaches past the diagram area: white strips cut it back to it.
  if (BGPrint) {
    canvas.Brush = TBrush{clWhite, bsSolid};
    // The four strips ring the diagram without overlapping and also cover the frame, title and
    // legend areas, so those are drawn afterwards.
    canvas.FillRect({printable.Left, printable.Top, diagram.Left, printable.Bottom});
    canvas.FillRect({diagram.Left, printable.Top, printable.Right, diagram.Top});
    canvas.FillRect({diagram.Right, diagram.Top, printable.Right, printable.Bottom});
    canvas.FillRect({diagram.Left, diagram.Bottom, diagram.Right, printable.Bottom});
  }

  canvas.Pen = TPen{clBlack, line, psSolid, pmCopy};
  // The brush may still be solid white from the strips; left so, the page rectangle would paint
  // over the diagram.
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(page);
  canvas.Rectangle(title);

  const TProgramSettings& settings = Settings();
  std::string heading = "Routing Diagram for " + Name;
  if (!RevDate.empty()) heading += ",  Revised " + RevDate;
  std::string preparer = "Prepared by " + settings.Company;
  if (settings.PrintDate) preparer += ",  Printed " + date;
  canvas.Font = TFont{};
  canvas.Font.Name = "Arial";
  // For a title 197 high the font is 57, the top gap 14 and the last line's font 49, so the three
  // lines fit the block.
  canvas.Font.Height = RoundPercent(titleHeight, 29);
  const int centre = (title.Left + title.Right) / 2;
  const int fit = RoundPercent(titleWidth, 95);
  int y = title.Top + canvas.Font.Height / 4;
  canvas.Font.Style.set(fsBold);
  DrawCentredFittedText(canvas, centre, y, fit, heading);
  canvas.Font.Style.reset();
  DrawCentredFittedText(canvas, centre, y, fit, preparer);
  canvas.Font.Height = canvas.Font.Height * 7 / 8;
  DrawCentredFittedText(canvas, centre, y, fit, "Pluvexis " + FullVersionText());

  TDiagDisp legendDisplay(&canvas);
  legendDisplay.PageRect = legendStrip;
  legendDisplay.FitWorldRect(legend.GetExtents(true));
  // Changed only after the fit, so the legend's scale comes from the extents under the earlier
  // diameter.
  legend.NodeDiam = 1.5;
  legend.DrawDiagram(&legendDisplay, true);
}
