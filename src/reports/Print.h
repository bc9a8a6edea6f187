// The page engine every printed page goes through: lines of text placed top to bottom on the
// printer, pages broken by themselves and each begun with the same four-line page header; the
// table of contents of a multi-chapter job; and the model's print job served by it. One job at a
// time: the state below is the program's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/FontStyles.h"

class TProject;

// One line of the table of contents: the page its chapter starts on (-1: a heading) and its text.
struct TTOCitem {
  std::int32_t Page = 0;
  std::string Text;
};

// The state of the running job, in the print canvas's units.
struct TPrintState {
  TRect PageRect;  // printable area of the page, inside the margins
  std::int32_t LineOffset = 0;  // from PageRect's top to the current line's top
  // Left and right edge, from PageRect's left, of the last item placed on the current line
  // without ending it; both 0 at the start of a line.
  std::int32_t LineStart = 0;
  std::int32_t LineEnd = 0;
  bool PageUsed = false;  // something was printed on the current page
  // The current page's number; 0 or less: pages carry no number and are not counted.
  std::int32_t PageNumber = 0;
  std::int32_t LineGap = 0;    // extra space after each line: font height / 12; 0 in the header
  std::int32_t RuleWidth = 0;  // pen width of rules: font height / 12
  TProject* PrintProject = nullptr;  // whose name, folder and revision the header shows
  std::string ExtraHeading;     // right-hand text of the header's first line
  std::string RainfallHeading;  // right-hand text of its second line
  // The node heading printed last on this page, which the node's next picture on the page shares
  // (a profile and the charts under it); cleared with each page header.
  std::string NodeHeading;
  std::vector<TTOCitem> TOC;
};

TPrintState& PrintState();
// The canvas to print on: the printer's, or one keeping proportions when its dots are not square.
TCanvas& PrintCanvas();
// The program's name and version, as the page header's last line shows it.
std::string ProgramLine();
// Today's date, or with wantTime the time of day, in the system's short format, from the
// program's clock.
std::string HeaderDate(bool wantTime);

// Alignment codes of PrintText.
enum : int {
  paLeft = 0,        // at the page's left edge (also any code above 6)
  paRight = 1,       // ending at its right edge
  paCentre = 2,      // centred across the page
  paBeforeItem = 3,  // at the left edge, cut to end before the item already on the line
  paBeforeItem4 = 4,  // the same
  paAfterItem = 5,   // right after the item already on the line
  paEndWithItem = 6,  // ending where that item ends
};

// While a document is printing, asks "The printer is busy" (Retry, Cancel); false on Cancel.
bool WaitForPrinter();
// Starts a job titled "Pluvexis " + name for the project (or none): the first output prints the
// first page header, pages numbered from 1. False when the printer is busy and the user cancels,
// when no document could be opened, or when the margins leave no room for the page header and a
// line of text (which the user is told). Raises "Unable to load printer driver" or "Unable to set
// printer mode"; the caller then calls AbortPrintJob.
bool BeginPrintJob(TProject* project, const std::string& name);
// Starts a new page when the current one is used, then prints the page header.
void PrintPageHeader();
// Places one text on the current line by the alignment code; style replaces the font style
// (empty keeps it) and sizeStep changes the font size, both for this call only; indent is added
// across. A text that does not fit below the current line goes on the next page, unless the
// page holds nothing but its header. newLine ends the line. Nothing passes the page's left and
// right edges: a text that ends its line and is wider than the page (left, right or centred) is
// broken at blanks into lines that fit, each placed alike; a word wider than the page, or any
// other text too wide for its room, is printed in a font made smaller until it fits.
void PrintText(const std::string& text, int align, TFontStyles style, int sizeStep, bool newLine,
               int indent = 0);
// A paragraph wrapped at blanks to the page width; a word wider than the page gets a line of its
// own, printed smaller to fit it. Ends the line; an empty text is one empty line.
void PrintWrapped(const std::string& text, TFontStyles style, int sizeStep);
// The heading that names a node above its printed picture (a profile, a chart): centred, bold,
// two size steps larger, ending the line; left out when the node's picture just above on the
// same page carries it already. An empty text prints an empty heading line.
void PrintNodeHeading(const std::string& text);
// The height PrintNodeHeading takes on the page with the text, over as many lines as it needs.
int NodeHeadingHeight(const std::string& text);
// A black rule across the page.
void PrintRule();
// Something drawn on the page other than by PrintText (summary lines written directly): the page
// counts as used from now on, and the next line that does not fit starts a new page.
void MarkPageUsed();
// Starts a new page unless that many lines of text and rules still fit (only on a used page).
void EnsureSpace(int lines, int rules);
// Marks the page full, so that the next output starts a new page; optionally resets the font.
void FinishPage(bool resetFont);
bool PageFull();
// The page below the current line, lowered by extraLines further lines; returns the lowering
// (LineOffset when extraLines is 0 or less).
int GetFreeRect(int extraLines, TRect& rect);
// The printable rectangle for the current printer, orientation and margins (portrait margins
// turn with the paper in landscape), in print canvas units.
TRect GetPageRect();
// The print canvas's font from the settings, black and regular; LineGap and RuleWidth with it.
void ResetPrinterFont();
// Colour or monochrome by the PrintColors setting. Raises "Unable to load printer driver" or
// "Unable to set printer mode".
void SetPrinterColourMode();
void EndPrintJob();
void AbortPrintJob();  // raises nothing

void ClearTOC();
// A chapter entry names the page its chapter begins on: the next page when this one is used.
void AddTOCEntry(const std::string& text, bool heading);
// The contents page, unnumbered, where it is called (at the end of the job).
void PrintTOC();

// Serves the model's print job (the message window prints through it) with this engine.
void InstallPrintJobService();
