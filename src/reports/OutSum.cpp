// The summary writer on its three destinations, and the node summary all node reports share.
#include "reports/OutSum.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Exception.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/Print.h"

namespace {

// Screen and picture pages start this far from the left and top edges.
constexpr int PageLeft = 5;
constexpr int PageTop = 3;

constexpr int NotesHelp = 8002;
constexpr int MessageHelpBase = 9000;
constexpr int InflowAreaHelp = 8170;
constexpr int InflowHelp = 8180;
constexpr int RunoffHelp = 8182;
constexpr int OutflowTotalHelp = 8184;
constexpr int OutflowHelp = 8186;
constexpr int RoutingHelp = 8188;
constexpr int BooksHelp = 8190;

// A calculation message "[NN] ..." opens help topic 9000 + NN; one without that number 9000.
int MessageHelpContext(const std::string& message) {
  // Characters 1 and 2 alone decide: "[07] ..." gives 9007, while "[5] ..." has a bracket in
  // second place and gives 9000. The cast is needed because isdigit is undefined for negative char
  // values.
  if (message.size() >= 3 && std::isdigit(static_cast<unsigned char>(message[1])) &&
      std::isdigit(static_cast<unsigned char>(message[2])))
    return MessageHelpBase + (message[1] - '0') * 10 + (message[2] - '0');
  return MessageHelpBase;
}

}  // namespace

// ---- Destinations ----

TCanvas& DestinationCanvas(const TReportDestination& destination) {
  if (destination.IsPrinter()) return PrintCanvas();
  if (!destination.Canvas) throw Exception("Invalid summary destination!");
  return *destination.Canvas;
}

// Clears what earlier drawing may have left on the canvas, such as bold type or turned text, so
// that a page looks the same whatever was drawn before it.
void SetReportPageFont(TCanvas& canvas, bool printing) {
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{};
  canvas.Font.Style.reset();
  canvas.Font.Color = clBlack;
  canvas.Font.Orientation = 0;
  if (printing) {
    const std::string& name = Settings().PrinterFontName;
    canvas.Font.Name = name.empty() ? std::string("Arial") : name;
    canvas.SetFontSize(Settings().PrinterFontSize);
  } else {
    canvas.Font.Name = "Arial";
    canvas.SetFontSize(-11);
  }
}

// ---- The page host ----

TNodeType TReportPageHost::ReportKind() const { return Node ? Node->Type : ntAny; }

std::string TReportPageHost::GetNodeLabel() const {
  return Node ? Node->GetLabel() : std::string();
}

std::string TReportPageHost::GetNodeLabelWithName() const {
  return Node ? Node->GetLabelWithName() : std::string();
}

std::string TReportPageHost::GetNodeLongLabel() const {
  return Node ? Node->GetLongLabel() : std::string();
}

// ---- Creation ----

TOutSum::TOutSum(TReportPageHost& window, const TReportDestination& destination, int heightLines,
                 int widthChars)
    : Window(window), FWidthChars(widthChars) {
  Canvas = &DestinationCanvas(destination);
  Printing = destination.IsPrinter();
  PaintBox = destination.PaintBox;
  // The map is filled again by the MarkHelp calls of this drawing; marks left from the last one
  // would point at old positions.
  if (PaintBox) Window.HelpMap.Clear();
  SetReportPageFont(*Canvas, Printing);
  // Ties the thickness of rules to the font: a height of 36 gives 3. The division drops the
  // remainder, so a height below 12 gives 0.
  Gap = std::abs(Canvas->Font.Height) / 12;
  LineHeight = Canvas->TextHeight("X") + ExtraSpacing;
  X = 0;

  const TFontStyles bold = TFontStyles().set(fsBold);
  if (Printing) {
    // On a page already in use a blank line sets the summary off. It then moves on unless seven
    // more lines fit, so that its title does not stand alone at the foot of a page.
    if (PrintState().PageUsed && !PageFull()) {
      PrintText("", paLeft, {}, 0, true);
      TakePrintPage();
      EnsureLines(7, 0);
    }
    if (Window.Node) {
      PrintText("Summary for " + Window.GetNodeLongLabel(), paCentre, bold, 2, true);
      PrintText("", paLeft, {}, 0, true);
    }
    // PrintText works on the shared print position, so this object's own position is read from
    // there before it writes anything.
    TakePrintPage();
    return;
  }

  // The width is counted in letters X. A negative count becomes 0, since as a size_t it would ask
  // for an enormous string.
  const int pageWidth = Canvas->TextWidth(std::string(std::size_t(std::max(widthChars, 0)), 'X'));
  Rect = {PageLeft, PageTop, PageLeft + pageWidth, PageTop + heightLines * LineHeight};
  Width = Rect.Width();
  Centre = Width / 2;
  Y = 0;
  MarkHelp(0);
  if (PaintBox) {
    const int boxWidth = 2 * PageLeft + pageWidth;
    const int boxHeight = PageTop + heightLines * LineHeight;
    const TRect client = PaintBox->ClientRect();
    // The box is set just when its size differs, so drawing again at the same size leaves it
    // alone.
    if (client.Width() != boxWidth || client.Height() != boxHeight) {
      PaintBox->SetBoxSize(boxWidth, boxHeight);
      Resized = true;
    }
  } else if (Window.Node) {
    const TFontStyles saved = Canvas->Font.Style;
    Canvas->Font.Style = bold;
    WriteText("Summary for " + Window.GetNodeLongLabel(), Centre, wmCentre, true);
    Canvas->Font.Style = saved;
    WriteLine();
  }
}

TOutSum::~TOutSum() {
  if (!PaintBox) return;
  const int pageWidth = Canvas->TextWidth(std::string(std::size_t(std::max(FWidthChars, 0)), 'X'));
  Window.SummarySize = {2 * PageLeft + pageWidth, Rect.Top + Y + 3 * LineHeight};
}

// Reads the shared print position into this object; SyncPrintPosition writes it back. Both must
// agree whenever PrintText or EnsureSpace takes over, or texts would be printed over each other.
void TOutSum::TakePrintPage() {
  Rect = PrintState().PageRect;
  Y = PrintState().LineOffset;
  Width = Rect.Width();
  Centre = Width / 2;
}

void TOutSum::SyncPrintPosition() {
  if (Printing) PrintState().LineOffset = Y;
}

// ---- Lines ----

void TOutSum::NewLine() {
  Y += LineHeight;
  SyncPrintPosition();
}

void TOutSum::EnsureLines(int lines, int rules) {
  if (!Printing) return;
  // A rule counts as two gaps, the amount WriteRule moves on: three lines of 14 and one rule with
  // a gap of 1 need 44.
  if (Rect.Bottom >= Rect.Top + Y + lines * LineHeight + rules * 2 * Gap) return;
  SyncPrintPosition();
  const int before = PrintState().LineOffset;
  if (!PrintState().PageUsed)
    PrintPageHeader();  // the job's first page has not begun
  else
    EnsureSpace(lines, rules);  // a page holding only its header is kept: nothing fits better
  // An unchanged offset means that no page was begun, so X keeps its place in the line.
  if (PrintState().LineOffset == before) return;
  TakePrintPage();
  X = 0;
}

void TOutSum::DrawText(int x, const std::string& text) {
  Canvas->TextOut(Rect.Left + x, Rect.Top + Y, text);
  if (Printing) MarkPageUsed();
}

void TOutSum::WriteText(const std::string& text, int x, int mode, bool newLine) {
  EnsureLines(1, 0);
  // The x given counts from the end of the last text, so calls without newLine build up one line
  // piece by piece.
  X += x;
  if (mode == wmWrap || mode == wmWrapFirstLine) {
    WriteWrapped(text, mode == wmWrapFirstLine);
  } else if (!text.empty()) {
    // The point the text is placed by: its start, its end or its middle.
    const int anchor = X;
    const int end = LineEnd();
    // With the line ending at 400 and the anchor at 150, right-aligned text has 150, left-aligned
    // 250 and centred 300, twice the nearer side.
    const int room = mode == wmRight    ? anchor
                     : mode == wmCentre ? 2 * std::min(anchor, end - anchor)
                                        : end - anchor;
    // FitFontToWidth shrinks the font for this one text; what follows on the line needs the old
    // height back.
    const int savedHeight = Canvas->Font.Height;
    const bool tooWide = Canvas->TextWidth(text) > room;
    // Nothing is written past the edge of what shows it, on paper, on screen or in a picture: a
    // text that ends its line goes on over the lines it needs, each placed as the first; one that
    // more follows on its line is set smaller.
    std::vector<std::string> lines{text};
    if (tooWide && (newLine || room <= 0))
      lines = BreakTextToWidth(*Canvas, text, room);
    else if (tooWide)
      FitFontToWidth(*Canvas, text, room);
    StartX = X;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        NewLine();
        EnsureLines(1, 0);
      }
      const int width = Canvas->TextWidth(lines[i]);
      // Placed from the anchor and not from X, which EnsureLines may have set to 0 on a new page.
      // Right-aligned text 40 wide at anchor 150 starts at 110 and leaves X at 150, where the next
      // piece goes on.
      X = mode == wmRight ? anchor - width : mode == wmCentre ? anchor - width / 2 : anchor;
      if (i == 0) StartX = X;
      DrawText(X, lines[i]);
      X += width;
    }
    Canvas->Font.Height = savedHeight;
  } else {
    StartX = X;
  }
  if (newLine) {
    X = 0;
    NewLine();
  }
}

int TOutSum::LineEnd() const {
  // The screen's box is as wide as the page; a picture shows all its canvas holds.
  if (Printing || PaintBox) return Width;
  // Keeps a right margin as wide as the left one.
  return std::max(Width, Canvas->DeviceRect().Right - Rect.Left - PageLeft);
}

// Takes the text word by word, each with the blank after it. Later lines go back to StartX, so
// text that begins in mid-line hangs under its own start.
void TOutSum::WriteWrapped(const std::string& text, bool firstLineOnly) {
  StartX = X;
  std::string rest = text;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::size_t length = blank == std::string::npos ? rest.size() : blank + 1;
    std::string piece = rest.substr(0, length);
    int pieceWidth = Canvas->TextWidth(piece);
    // A word wider than the whole line goes alone on its line; on paper it is broken where the
    // line ends.
    if (Printing && X == StartX && X + pieceWidth > Width) {
      const std::vector<std::string> parts = BreakTextToWidth(*Canvas, piece, Width - X);
      if (parts.empty()) break;
      piece = parts.front();
      pieceWidth = Canvas->TextWidth(piece);
    }
    // The first piece of a line is accepted whatever its width. Without that, a word wider than
    // the line would be moved from line to line forever.
    if (X + pieceWidth <= Width || X == StartX) {
      DrawText(X, piece);
      // Removes what was drawn and no more, so the rest of a broken word begins the next line.
      rest.erase(0, piece.size());
      X += pieceWidth;
      continue;
    }
    if (firstLineOnly) break;
    NewLine();
    EnsureLines(1, 0);
    // Set after EnsureLines, which puts X at 0 when it begins a page.
    X = StartX;
    rest = TrimLeft(rest);
  }
}

// Sets the value flush right in a column as wide as the unit's widest sample. X moves on by the
// whole column however short the number is, which keeps what follows in line from row to row.
void TOutSum::WriteValue(const TUnit& unit, bool withLabel, double value) {
  const int column = Canvas->TextWidth(unit.FormatMaxSample(withLabel));
  WriteText(unit.FormatValue(value, withLabel), column, wmRight, false);
}

// A width of 0 asks for the whole page. Y moves on by two gaps, the room EnsureLines sets aside
// for a rule.
void TOutSum::WriteRule(int width) {
  // A rule under columns wider than the page ends at its edge, as their texts do.
  if (width == 0 || width > Width) width = Width;
  Canvas->Pen = TPen{clBlack, Gap, psSolid, pmCopy};
  Canvas->Line(Rect.Left, Rect.Top + Y, Rect.Left + width, Rect.Top + Y);
  if (Printing) MarkPageUsed();
  Y += 2 * Gap;
  SyncPrintPosition();
}

void TOutSum::HalfLine() {
  Y += LineHeight / 2;
  SyncPrintPosition();
}

void TOutSum::Skip(int pixels) {
  Y += pixels;
  SyncPrintPosition();
}

void TOutSum::EndParagraph() {
  WriteLine();
  MarkHelp(0);
}

// Called after the text it belongs to, so the Y recorded is the lower edge of that text. Paper and
// pictures have no help map to fill.
void TOutSum::MarkHelp(int context) {
  if (PaintBox) Window.HelpMap.Add(Rect.Top + Y, context);
}

// ---- The node summary ----

std::string TOutSum::Formatted(const char* unitName, double value) const {
  return Window.MyProject->GetUnit(unitName).FormatValue(value, true);
}

// Takes the times from the first hydrograph that has values: inflow, then total outflow, then the
// single outflows. When none has any, just the text and the sub-steps are written.
void TOutSum::WriteTimeSpan(const std::string& text, int subSteps) {
  std::string line = text;
  const THydro* reference = nullptr;
  if (TNode* node = Window.Node) {
    if (node->Inflow->Count() > 0)
      reference = node->Inflow.get();
    else if (node->OutflowTotal->Count() > 0)
      reference = node->OutflowTotal.get();
    else
      for (int i = 0; i < OutflowCount && !reference; ++i)
        if (node->GetOutflow(i).Count() > 0) reference = &node->GetOutflow(i);
  }
  if (reference) {
    const TProject& project = *Window.MyProject;
    const double start = reference->T0();
    // The index cannot be negative, because a hydrograph without points is not chosen as
    // reference.
    const double end = reference->TimeAt(reference->Count() - 1);
    line += ", Time Span= " + project.GetUnit("RealTime").FormatValue(start, false) + "-" +
            Formatted("RealTime", end) + ", dt= " + Formatted("TimeInc", reference->Dt());
  }
  // Three sub-steps add " / 3"; a single one is not mentioned.
  if (subSteps > 1) line += " / " + IntToStr(subSteps);
  WriteLine(line);
}

void TOutSum::WriteNodeSummary() {
  if (!Window.Node) return;
  TNode& node = *Window.Node;
  TProject& project = *Window.MyProject;
  const TReportSections& sections = Window.SummarySections;

  bool notesShown = false;
  for (const std::string& line : node.Notes) {
    // A leading ">" marks a private note, which has a section switch of its own. The closing rule
    // and help mark below follow only if some note was written.
    const bool isPrivate = !line.empty() && line[0] == '>';
    if (!sections.test(isPrivate ? rsPrivateNotes : rsNotes)) continue;
    WriteText(line, 0, wmWrap, true);
    notesShown = true;
  }
  if (notesShown) {
    HalfLine();
    WriteRule(0);
    MarkHelp(NotesHelp);
    HalfLine();
  }

  if (sections.test(rsMessages) && node.MessageCount() > 0) {
    for (int i = 0; i < node.MessageCount(); ++i) {
      WriteLine(node.GetMessage(i));
      MarkHelp(MessageHelpContext(node.GetMessage(i)));
    }
    EndParagraph();
  }

  if (!node.ShowsRouting()) return;
  const THydro& inflow = *node.Inflow;
  const THydro& total = *node.OutflowTotal;
  const bool listRouting = Settings().ListRouting;
  // Reckons the room before the block's first line, so that a page break can fall ahead of it.
  // Inflow, total outflow, an area and one outflow with a listed target make 2 + 1 + 1 + 2 = 6
  // lines.
  int lines = 2 * (inflow.Count() > 0) + (total.Count() > 0) + (inflow.Area().Total > 0);
  for (int i = 0; i < OutflowCount; ++i)
    if (node.GetOutflow(i).Count() > 0)
      lines += listRouting && !node.GetOutflowTarget(i).empty() ? 2 : 1;
  EnsureLines(lines, 0);

  if (inflow.Area().Total > 0) {
    WriteText("Inflow Area =", 0, wmLeft, false);
    WriteValue(project.AreaUnit(), true, inflow.Area().Total);
    if (node.ShowImpervious()) {
      WriteText(",", 0, wmLeft, false);
      WriteValue(project.GetUnit("AreaPercent"), true, inflow.AreaFractions().Impervious);
      WriteText(" Impervious", 0, wmLeft, false);
    }
    WriteText(",  Inflow Depth " + inflow.CompletenessMark() + " ", 0, wmLeft, false);
    WriteValue(project.GetUnit("RainDepth"), true, inflow.GetDepth());
    const std::string event = project.CurrentEventName();
    if (!event.empty()) WriteText("    for  " + event + " event", 0, wmLeft, false);
    // Empty text with newLine set ends the line that the pieces above built up.
    WriteText({}, 0, wmLeft, true);
    MarkHelp(InflowAreaHelp);
  }
  MarkHelp(0);
  // WriteHydrograph writes nothing for a hydrograph without points, so none of these calls needs a
  // test.
  WriteHydrograph(inflow, InflowHelp);
  WriteHydrograph(total, OutflowTotalHelp);
  for (int i = 0; i < OutflowCount; ++i) {
    WriteHydrograph(node.GetOutflow(i), OutflowHelp);
    if (listRouting) WriteRouting(i);
  }
  WriteBooks();
  EndParagraph();
}

// What the node holds where its books start and end, beside the volumes that close on it.
void TOutSum::WriteBooks() {
  const std::string line = Window.Node->BooksLine();
  if (line.empty()) return;
  WriteLine(line);
  MarkHelp(BooksHelp);
}

void TOutSum::WriteHydrograph(const THydro& hydro, int context) {
  if (hydro.Count() == 0) return;
  TNode& node = *Window.Node;
  TProject& project = *Window.MyProject;
  const TUnit& flow = project.GetUnit("Flow1");
  WriteText(FirstWord(hydro.Name), 0, wmLeft, false);
  // Every "=" of the hydrograph lines stands in one column.
  X = Canvas->TextWidth("Secondary ");
  WriteText("=", 0, wmLeft, false);
  const THydroStat peak = hydro.GetSmoothPeak();
  WriteValue(flow, true, peak.Value);
  WriteText(" @ ", 0, wmLeft, false);
  WriteValue(project.GetUnit("RealTime"), true, peak.Time);
  WriteText(",  Volume=", 0, wmLeft, false);
  WriteValue(project.VolumeUnit(), true, hydro.GetVolume().Value);

  if (&hydro == node.Inflow.get() && node.BaseFlow != 0)
    WriteText(",  Incl. " + flow.FormatValue(std::fabs(node.BaseFlow), true) +
                  (node.BaseFlow > 0 ? " Base Flow" : " Inflow Loss"),
              0, wmLeft, false);
  // The topic passed in is a default: a hydrograph named Runoff changes it here, and one that
  // shows attenuation changes it again below.
  if (SameText(hydro.Name, "Runoff")) {
    WriteText(",  Depth" + hydro.CompletenessMark(), 0, wmLeft, false);
    WriteValue(project.GetUnit("RainDepth"), true, hydro.GetDepth());
    context = RunoffHelp;
  }
  // The hydrograph is recognised by its address, not its name. Attenuation and lag go with the
  // total outflow; a node with inflow but no total shows them with its primary outflow instead.
  const bool isTotal = &hydro == node.OutflowTotal.get();
  const bool primaryStandsForTotal =
      &hydro == &node.GetOutflow(1) && node.OutflowTotal->Count() == 0 && node.Inflow->Count() > 0;
  if (isTotal || primaryStandsForTotal) {
    WriteText(",  Atten= " + Formatted("FlowAtten", node.PeakAttenuation()) +
                  ",  Lag= " + Formatted("TravTime", node.PeakLag()),
              0, wmLeft, false);
    context = OutflowTotalHelp;
  }
  WriteText({}, 0, wmLeft, true);
  MarkHelp(context);
}

void TOutSum::WriteRouting(int outflow) {
  TNode& node = *Window.Node;
  const std::string target = node.GetOutflowTarget(outflow);
  // Must agree with the count in WriteNodeSummary, which allows a second line under the same two
  // conditions.
  if (node.GetOutflow(outflow).Count() == 0 || target.empty()) return;
  // The target is held as text and need not match a node, so a failed search is reported in the
  // summary and is no error.
  if (const TNode* found = Window.MyProject->FindNode(target))
    WriteLine("     Routed to " + found->TypeName() + " " + found->Number + " : " + found->Name);
  else
    WriteLine("     Routed to nonexistent node " + target);
  MarkHelp(RoutingHelp);
}
