// The summary writer: lines of text with numbers right-aligned in unit-wide columns, wrapped
// paragraphs, rules and page breaks, on the printer inside a running job, on a picture's canvas or
// on the summary box on screen (where each block of lines records its help topic); and the part
// of a summary every node report shares.
#pragma once

#include <string>

#include "platform/Canvas.h"
#include "project/DiagDisp.h"
#include "project/PXTypes.h"
#include "reports/HelpMap.h"

class THydro;
class TNode;
class TProject;
class TUnit;

// The box a report page is painted in on screen.
class TReportPaintBox : public TPaintBox {
public:
  // Resizes the box, its top left corner kept at its container's top left, and repaints it.
  virtual void SetBoxSize(int width, int height) = 0;
};

// Where a page is drawn: the printer inside a running job (no canvas, no box), a picture's canvas
// (canvas only) or the box on screen with the canvas of its paint (both).
struct TReportDestination {
  TCanvas* Canvas = nullptr;
  TReportPaintBox* PaintBox = nullptr;

  static TReportDestination Printer() { return {}; }
  static TReportDestination Picture(TCanvas& canvas) { return {&canvas, nullptr}; }
  static TReportDestination Screen(TReportPaintBox& box, TCanvas& canvas) {
    return {&canvas, &box};
  }
  bool IsPrinter() const { return !Canvas && !PaintBox; }
};

// The canvas of a destination: the printer's for the printer. Raises "Invalid summary
// destination!" for a box without a canvas.
TCanvas& DestinationCanvas(const TReportDestination& destination);
// The page font: the printer font of the settings when printing, else Arial at 11 points; plain,
// black, with a clear brush and a black pen.
void SetReportPageFont(TCanvas& canvas, bool printing);

// What the page writers keep in their report window.
class TReportPageHost {
public:
  // The sections a window shows unless told otherwise: Notes, Messages, Detention Time, Outlet
  // Diagram and Device Flows.
  static constexpr unsigned long DefaultSections = 61;

  TReportPageHost(TProject* project, TNode* node) : MyProject(project), Node(node) {}
  virtual ~TReportPageHost() = default;

  // The node's type; ntAny without a node (project-level windows return their own kind).
  virtual TNodeType ReportKind() const;
  // The node's label, label with name and long label; empty without a node.
  std::string GetNodeLabel() const;
  std::string GetNodeLabelWithName() const;
  std::string GetNodeLongLabel() const;

  TProject* MyProject;
  TNode* Node;  // none for a project-level window
  THelpMap HelpMap;
  TReportSections SummarySections{DefaultSections};
  TPoint SummarySize;  // pixels, as last drawn on screen; 0 until then
  TPoint ProfileSize;
};

class TOutSum {
public:
  // The writer on the destination for a page of heightLines lines of widthChars "X" characters.
  // On screen the box is sized to that (Resized tells when it had to be: it repaints, and the
  // caller should stop). Raises "Invalid summary destination!" for a box without a canvas.
  TOutSum(TReportPageHost& window, const TReportDestination& destination, int heightLines,
          int widthChars);
  // On screen: records the page's size in the window (SummarySize).
  ~TOutSum();
  TOutSum(const TOutSum&) = delete;
  TOutSum& operator=(const TOutSum&) = delete;

  // Modes of WriteText.
  enum : int { wmLeft = 0, wmRight = 1, wmCentre = 2, wmWrap = 3, wmWrapFirstLine = 4 };

  // Writes the text at x from the current position: left-aligned, ending at it, centred on it,
  // word-wrapped, or word-wrapped with what does not fit on the first line dropped. A word wider
  // than the line goes alone on its line; on paper it is broken where the line ends. Nothing is
  // written past the edge of what shows the page (the page on paper and on screen, the canvas of a
  // picture): a left-aligned, right-aligned or centred text too wide for its room goes on over the
  // next lines, each placed alike, when it ends its line (newLine), and is written smaller to fit
  // when more follows it on the line. newLine then starts the next line.
  void WriteText(const std::string& text, int x, int mode, bool newLine);
  void WriteLine(const std::string& text) { WriteText(text, 0, wmLeft, true); }
  void WriteLine() { WriteText({}, 0, wmLeft, true); }
  // The value in the unit, right-aligned in a column as wide as the unit's widest value.
  void WriteValue(const TUnit& unit, bool withLabel, double value);
  // A rule gap pixels thick, width pixels long (0: the whole width; never longer).
  void WriteRule(int width);
  void HalfLine();
  void Skip(int pixels);
  void EndParagraph();  // an empty line, then MarkHelp(0)
  // Printing: a new page when that many lines and rules do not fit below the current line.
  void EnsureLines(int lines, int rules);
  // On screen: the blocks written since the last mark open this help topic (0: none).
  void MarkHelp(int context);

  // ", Time Span= start-end, dt= step" of the node's reference hydrograph after the text, and
  // " / subSteps" for more than one.
  void WriteTimeSpan(const std::string& text, int subSteps);
  // Notes, messages and the node's inflow, outflows and routing targets.
  void WriteNodeSummary();
  // One line of peak, time and volume; nothing for a hydrograph without ordinates.
  void WriteHydrograph(const THydro& hydro, int context);
  void WriteRouting(int outflow);
  void WriteBooks();

  TReportPageHost& Window;
  bool Printing = false;
  TReportPaintBox* PaintBox = nullptr;
  TCanvas* Canvas = nullptr;
  TRect Rect;
  int Width = 0;
  int Centre = 0;
  int Gap = 0;
  int ExtraSpacing = 0;
  int LineHeight = 0;
  int X = 0;       // from the rect's left
  int Y = 0;       // top of the current line, from the rect's top
  int StartX = 0;  // where the text being written started (the wrap indent)
  bool Resized = false;

private:
  void NewLine();
  void DrawText(int x, const std::string& text);
  // The word-wrapped modes of WriteText, from X.
  void WriteWrapped(const std::string& text, bool firstLineOnly);
  // Where a line ends, from the rect's left: the page's width, or on a picture wider than the page
  // the canvas's own edge.
  int LineEnd() const;
  // The printer's position follows Y, so page output and summary lines follow each other.
  void SyncPrintPosition();
  void TakePrintPage();
  std::string Formatted(const char* unitName, double value) const;

  int FWidthChars;
};
