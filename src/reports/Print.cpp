// The page engine: lines of text on the printer's canvas, page breaks with the page header, rules,
// free rectangles for drawings, the table of contents, and the model's print job on top of it.
#include "reports/Print.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Gutils.h"
#include "project/PrintJob.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "reports/Printer.h"

namespace {

TPrintState State;
// The canvas keeping proportions on a printer whose dots are not square; none otherwise.
std::unique_ptr<TScalingCanvas> Scaling;
TCanvas* ScalingDevice = nullptr;
int ScalingDpiX = 0;
int ScalingDpiY = 0;
bool InHeader = false;    // the page header is being printed
bool HeaderOnly = false;  // the page holds its header and nothing else yet
bool Busy = false;        // the busy cursor shows for the running job

// Page header lines may not break the page; a page with only its header gains nothing by a break.
class THeaderScope {
public:
  THeaderScope() { InHeader = true; }
  ~THeaderScope() { InHeader = false; }
};

// Size steps of a node heading above its pictures.
constexpr int NodeHeadingStep = 2;

int FontHeight(const TCanvas& canvas) { return std::abs(canvas.Font.Height); }

// The font height with a style and size step applied, as PrintText would print with them.
int SteppedFontHeight(TCanvas& canvas, int sizeStep) {
  const TFont saved = canvas.Font;
  if (sizeStep != 0) canvas.SetFontSize(StepFontSize(canvas.FontSize(), sizeStep));
  const int height = FontHeight(canvas);
  canvas.Font = saved;
  return height;
}

// Room the page header takes (its first line counted, since a job may add it) and one line of
// text below it: less than this, and every line would start a page of its own.
int HeaderAndLineHeight() {
  TCanvas& canvas = PrintCanvas();
  const TFont saved = canvas.Font;
  ResetPrinterFont();
  const int plain = FontHeight(canvas);
  const int height = plain + SteppedFontHeight(canvas, 2) + SteppedFontHeight(canvas, 1) +
                     SteppedFontHeight(canvas, -1) + State.RuleWidth + plain +
                     canvas.TextHeight("X");
  canvas.Font = saved;
  return height;
}

bool IsCutBeforeItem(int align) { return align == paBeforeItem || align == paBeforeItem4; }

// How wide a text placed by the alignment code may be on the current line, so that it stays
// between the page's left and right edges: the page's width, less what the line holds already
// for a text placed after or ending with the item on it.
int PrintRoom(int align, int indent) {
  const int width = State.PageRect.Right - State.PageRect.Left;
  switch (align) {
    case paAfterItem: return width - State.LineEnd - indent;
    case paEndWithItem: return State.LineEnd + indent;
    default: return width - std::abs(indent);
  }
}

// A text that is a line of its own when it ends the line: it may go on over the next lines.
bool IsWholeLine(int align) {
  return align != paAfterItem && align != paEndWithItem && !IsCutBeforeItem(align);
}

void EndBusy() {
  if (!Busy) return;
  Busy = false;
  PlatformServices().BusyCursor->EndBusy();
}

// The model's print job: whole lines through the engine.
class TEnginePrintJob : public TPrintJobService {
public:
  bool BeginPrintJob(const std::string& title, TProject* project) override {
    return ::BeginPrintJob(project, title);
  }
  void PrintText(const std::string& text, TPrintAlign align, const TFontStyles& styles,
                 int sizeStep) override {
    int code = paLeft;
    switch (align) {
      case TPrintAlign::Left: code = paLeft; break;
      case TPrintAlign::Center: code = paCentre; break;
      case TPrintAlign::Right: code = paRight; break;
    }
    ::PrintText(text, code, styles, sizeStep, true);
  }
  void EndPrintJob() override { ::EndPrintJob(); }
  void AbortPrintJob() override { ::AbortPrintJob(); }
};

TEnginePrintJob EnginePrintJob;

}  // namespace

// Today's date or the time in the system's short formats, from the program's clock.
std::string HeaderDate(bool wantTime) {
  constexpr double UnixEpochInDays = 25569.0;
  constexpr double MillisecondsPerDay = 86400000.0;
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(
      std::llround((NowDateTime() - UnixEpochInDays) * MillisecondsPerDay));
  const QLocale locale = QLocale::system();
  return QtTextToModel(wantTime ? locale.toString(now.time(), QLocale::ShortFormat)
                                : locale.toString(now.date(), QLocale::ShortFormat));
}

TPrintState& PrintState() { return State; }

TCanvas& PrintCanvas() {
  if (Scaling && ScalingDevice == &Printer().Canvas()) return *Scaling;
  return Printer().Canvas();
}

std::string ProgramLine() {
  static const std::string line = "Pluvexis " + FullVersionText();
  return line;
}

bool WaitForPrinter() {
  while (Printer().Printing())
    if (ShowMessageDlg("The printer is busy", mtInformation, mbRetry | mbCancel) != mrRetry)
      return false;
  return true;
}

bool BeginPrintJob(TProject* project, const std::string& name) {
  if (!WaitForPrinter()) return false;
  if (!Busy) {
    PlatformServices().BusyCursor->BeginBusy();
    Busy = true;
  }
  ClearTOC();
  State.ExtraHeading.clear();
  State.NodeHeading.clear();
  State.PrintProject = project;
  State.RainfallHeading = project ? project->RainfallNote(false) : std::string();
  if (project) {
    Printer().SetDocumentFolder(project->Path);
    Printer().SetDocumentName(project->Name);
  }
  SetPrinterColourMode();
  Printer().SetTitle(Trim("Pluvexis " + name));
  if (!Printer().BeginDoc()) {
    AbortPrintJob();
    return false;
  }
  State.PageRect = GetPageRect();
  const TRect& page = State.PageRect;
  if (page.Width() <= 0 || page.Height() <= 0 || page.Height() < HeaderAndLineHeight()) {
    AbortPrintJob();
    ShowMessageDlg("Nothing can be printed: the page margins leave no room for the page header "
                   "and a line of text.\r\rPlease make the margins smaller in the Report Page "
                   "Settings.",
                   mtWarning, mbOK);
    return false;
  }
  FinishPage(true);
  State.PageUsed = false;
  State.PageNumber = 1;
  return true;
}

TRect GetPageRect() {
  TPrinter& printer = Printer();
  const TPrinterCaps caps = printer.Caps();
  const TProgramSettings& settings = Settings();
  double left = settings.MargL, top = settings.MargT, right = settings.MargR,
         bottom = settings.MargB;
  if (printer.Orientation() == TPrinterOrientation::Landscape) {
    // The margins turn with the paper.
    top = settings.MargL;
    left = settings.MargB;
    bottom = settings.MargR;
    right = settings.MargT;
  }
  const auto dots = [](int dpi, double inches) { return int(std::lround(dpi * inches)); };
  TRect rect;
  rect.Left = std::max(dots(caps.DpiX, left) - caps.OffsetX, 0);
  rect.Top = std::max(dots(caps.DpiY, top) - caps.OffsetY, 0);
  rect.Right = std::min(caps.PhysicalWidth - caps.OffsetX - dots(caps.DpiX, right),
                        caps.PrintableWidth - 1);
  rect.Bottom = std::min(caps.PhysicalHeight - caps.OffsetY - dots(caps.DpiY, bottom),
                         caps.PrintableHeight - 1);
  if (caps.DpiX == caps.DpiY || caps.DpiX <= 0 || caps.DpiY <= 0) {
    Scaling.reset();
    ScalingDevice = nullptr;
    return rect;
  }
  TCanvas& device = printer.Canvas();
  if (!Scaling || ScalingDevice != &device || ScalingDpiX != caps.DpiX ||
      ScalingDpiY != caps.DpiY) {
    Scaling = std::make_unique<TScalingCanvas>(device, caps.DpiX, caps.DpiY);
    ScalingDevice = &device;
    ScalingDpiX = caps.DpiX;
    ScalingDpiY = caps.DpiY;
  }
  return Scaling->ToLogical(rect);
}

void SetPrinterColourMode() {
  TPrinter& printer = Printer();
  if (!printer.HasDeviceMode()) {
    printer.SelectAgain();
    if (!printer.HasDeviceMode()) throw EPrinter("Unable to load printer driver");
  }
  if (!printer.SetColourMode(Settings().PrintColors)) throw EPrinter("Unable to set printer mode");
}

void ResetPrinterFont() {
  TCanvas& canvas = PrintCanvas();
  const std::string& name = Settings().PrinterFontName;
  canvas.Font.Name = name.empty() ? std::string("Arial") : name;
  canvas.Font.Style.reset();
  canvas.Font.Color = clBlack;
  canvas.Font.Orientation = 0;
  canvas.SetFontSize(Settings().PrinterFontSize);
  State.LineGap = FontHeight(canvas) / 12;
  State.RuleWidth = State.LineGap;
  canvas.Brush.Style = bsClear;
}

void PrintText(const std::string& text, int align, TFontStyles style, int sizeStep, bool newLine,
               int indent) {
  TCanvas& canvas = PrintCanvas();
  const TFont saved = canvas.Font;
  if (style.any()) canvas.Font.Style = style;
  if (sizeStep != 0) canvas.SetFontSize(StepFontSize(canvas.FontSize(), sizeStep));
  const TRect& page = State.PageRect;
  // Nothing runs past the margins: a whole line too wide for the page goes on over the lines it
  // needs, broken at blanks, each placed as the line would have been; a word wider than the page,
  // or any other text too wide for its room on the line, is set smaller. (A text cut to end
  // before the item on its line is cut by its own rule.)
  const int room = PrintRoom(align, indent);
  if (!IsCutBeforeItem(align) && canvas.TextWidth(text) > room) {
    const std::vector<std::string> lines =
        newLine && IsWholeLine(align) ? BreakTextToWidth(canvas, text, room, false) : std::vector<std::string>{};
    if (lines.size() > 1) {
      canvas.Font = saved;
      for (const std::string& line : lines) PrintText(line, align, style, sizeStep, true, indent);
      return;
    }
    FitFontToWidth(canvas, text, room);
  }
  int top = page.Top + State.LineOffset;
  if (top + canvas.TextHeight(text) > page.Bottom && !InHeader && !HeaderOnly) {
    PrintPageHeader();
    top = page.Top + State.LineOffset;
  }

  std::string shown = text;
  if (align == paBeforeItem || align == paBeforeItem4)
    while (!shown.empty() && canvas.TextWidth(shown + " ") >= State.LineStart) shown.pop_back();
  const int width = canvas.TextWidth(shown);
  int x = page.Left;
  switch (align) {
    case paRight: x = page.Right - width; break;
    case paCentre: x = page.Left + (page.Right - page.Left - width) / 2; break;
    case paAfterItem: x = page.Left + State.LineEnd; break;
    case paEndWithItem: x = page.Left + State.LineEnd - width; break;
    default: break;
  }
  if (!shown.empty()) canvas.TextOut(x + indent, top, shown);

  if (newLine) {
    State.LineOffset += FontHeight(canvas) + State.LineGap;
    State.LineStart = 0;
    State.LineEnd = 0;
  } else {
    State.LineStart = x + indent - page.Left;
    State.LineEnd = State.LineStart + width;
  }
  MarkPageUsed();
  canvas.Font = saved;
}

void PrintWrapped(const std::string& text, TFontStyles style, int sizeStep) {
  TCanvas& canvas = PrintCanvas();
  const int pageWidth = State.PageRect.Right - State.PageRect.Left + 1;
  // Measured in the font the word is printed in, so that a larger paragraph stays on the page.
  const auto printedWidth = [&](const std::string& word) {
    const TFont saved = canvas.Font;
    if (style.any()) canvas.Font.Style = style;
    if (sizeStep != 0) canvas.SetFontSize(StepFontSize(canvas.FontSize(), sizeStep));
    const int width = canvas.TextWidth(word);
    canvas.Font = saved;
    return width;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t blank = text.find(' ', pos);
    const std::size_t end = blank == std::string::npos ? text.size() : blank + 1;
    const std::string word = text.substr(pos, end - pos);
    if (State.LineEnd != 0 && State.LineEnd + printedWidth(word) > pageWidth) {
      PrintText("", paLeft, style, sizeStep, true);
      // The new line starts with the word itself, not with the blanks before it.
      while (pos < text.size() && text[pos] == ' ') ++pos;
      continue;
    }
    PrintText(word, paAfterItem, style, sizeStep, false);
    pos = end;
  }
  if (State.LineOffset > 0) PrintText("", paLeft, style, sizeStep, true);
}

void PrintNodeHeading(const std::string& text) {
  // A finished page: the heading and its picture go on the next one.
  if (!text.empty() && text == State.NodeHeading && !PageFull()) return;
  PrintText(text, paCentre, TFontStyles().set(fsBold), NodeHeadingStep, true);
  State.NodeHeading = text;
}

int NodeHeadingHeight(const std::string& text) {
  TCanvas& canvas = PrintCanvas();
  const TFont saved = canvas.Font;
  canvas.Font.Style.set(fsBold);
  canvas.SetFontSize(StepFontSize(canvas.FontSize(), NodeHeadingStep));
  const std::size_t lines =
      std::max<std::size_t>(BreakTextToWidth(canvas, text, PrintRoom(paCentre, 0), false).size(), 1);
  const int height = FontHeight(canvas) + State.LineGap;
  canvas.Font = saved;
  return static_cast<int>(lines) * height;
}

void PrintRule() {
  TCanvas& canvas = PrintCanvas();
  canvas.Pen = TPen{clBlack, State.RuleWidth, psSolid, pmCopy};
  const int y = State.PageRect.Top + State.LineOffset;
  canvas.Line(State.PageRect.Left, y, State.PageRect.Right, y);
  MarkPageUsed();
  State.LineOffset += State.RuleWidth;
  State.LineStart = 0;
  State.LineEnd = 0;
}

void MarkPageUsed() {
  State.PageUsed = true;
  if (!InHeader) HeaderOnly = false;
}

void EnsureSpace(int lines, int rules) {
  if (!State.PageUsed || HeaderOnly) return;
  const int needed = lines * PrintCanvas().TextHeight("X") + rules * 2 * State.RuleWidth;
  if (State.PageRect.Top + State.LineOffset + needed > State.PageRect.Bottom) PrintPageHeader();
}

void FinishPage(bool resetFont) {
  State.LineOffset = State.PageRect.Bottom - State.PageRect.Top + 1;
  HeaderOnly = false;
  if (resetFont) ResetPrinterFont();
}

bool PageFull() { return State.PageRect.Bottom < State.PageRect.Top + State.LineOffset; }

int GetFreeRect(int extraLines, TRect& rect) {
  rect = State.PageRect;
  rect.Top = State.PageRect.Top + State.LineOffset;
  if (extraLines <= 0) return State.LineOffset;
  const int lowering = extraLines * (PrintCanvas().TextHeight("X") + State.LineGap);
  rect.Top += lowering;
  return lowering;
}

void PrintPageHeader() {
  if (State.PageUsed) {
    Printer().NewPage();
    if (State.PageNumber > 0) ++State.PageNumber;
    State.PageUsed = false;
    State.PageRect = GetPageRect();
  }
  State.LineOffset = 0;
  State.LineStart = 0;
  State.LineEnd = 0;
  State.NodeHeading.clear();
  TCanvas& canvas = PrintCanvas();
  const TFont savedFont = canvas.Font;
  const int savedGap = State.LineGap;
  {
    THeaderScope header;
    ResetPrinterFont();
    State.LineGap = 0;
    const TProgramSettings& settings = Settings();
    TProject* project = State.PrintProject;

    const std::string folder = settings.PrintPath && project ? project->Path : std::string();
    if (!folder.empty() || !State.ExtraHeading.empty()) {
      PrintText(State.ExtraHeading, paRight, {}, 0, false);
      PrintText(folder, paBeforeItem4, {}, 0, true);
    }

    PrintText(State.RainfallHeading, paRight, TFontStyles().set(fsItalic), 1, false);
    PrintText(project ? project->Name : std::string(), paBeforeItem4, TFontStyles().set(fsBold),
              2, true);

    std::string dates;
    if (project && !project->RevDate.empty()) dates += "  Revised  " + project->RevDate;
    if (settings.PrintDate || settings.PrintTime) dates += "  Printed";
    if (settings.PrintDate) dates += "  " + HeaderDate(false);
    if (settings.PrintTime) dates += "  " + HeaderDate(true);
    PrintText(dates, paRight, {}, 0, false);
    PrintText("Prepared by " + settings.Company, paBeforeItem4, {}, 1, true);

    PrintText(State.PageNumber > 0 ? "Page " + IntToStr(State.PageNumber) : std::string(),
              paRight, {}, 0, false);
    PrintText(ProgramLine(), paBeforeItem4, {}, -1, true);

    PrintRule();
    PrintText("", paLeft, {}, 0, true);
  }
  canvas.Font = savedFont;
  State.LineGap = savedGap;
  HeaderOnly = true;
}

void EndPrintJob() {
  if (State.PageUsed && State.PageNumber > 0) ++State.PageNumber;
  if (Printer().Printing()) Printer().EndDoc();
  ClearTOC();
  EndBusy();
}

void AbortPrintJob() {
  if (Printer().Printing()) Printer().Abort();
  ClearTOC();
  EndBusy();
}

// ---- Table of contents ----

void ClearTOC() { State.TOC.clear(); }

void AddTOCEntry(const std::string& text, bool heading) {
  const int page = heading ? -1 : (State.PageUsed ? State.PageNumber + 1 : State.PageNumber);
  State.TOC.push_back({page, text});
}

void PrintTOC() {
  const int savedNumber = State.PageNumber;
  const std::string savedHeading = State.RainfallHeading;
  State.PageNumber = 0;
  State.RainfallHeading = "Table of Contents";
  PrintPageHeader();
  PrintText("TABLE OF CONTENTS", paCentre, TFontStyles().set(fsBold), 0, true);
  for (const TTOCitem& item : State.TOC) {
    if (item.Page == -1) {
      PrintText("", paLeft, {}, 0, true);
      EnsureSpace(3, 0);
      PrintText(item.Text, paLeft, TFontStyles().set(fsBold).set(fsUnderline), 0, true);
    } else {
      // A long entry goes on under its own start, clear of the page numbers.
      const std::string number = AlignRight(IntToStr(item.Page), 4) + "   ";
      PrintText(number, paLeft, {}, 0, false);
      PrintText(item.Text, paLeft, {}, 0, true, PrintCanvas().TextWidth(number));
    }
  }
  FinishPage(true);
  State.PageNumber = savedNumber;
  State.RainfallHeading = savedHeading;
}

void InstallPrintJobService() { SetPrintJobService(&EnginePrintJob); }
