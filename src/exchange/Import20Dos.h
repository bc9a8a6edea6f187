// The reader of DOS TR-20 decks (.dat): control and data cards by column, turned into the
// subcatchments, reaches, ponds, links and rain events of an open project.
#pragma once

#include <string>
#include <vector>

class TProject;
class TImportProgress;
struct TImportReport;

// Reads the deck into the project (English calculation units), writing its rainfall and
// dimensionless-hydrograph files into the project's folder. Raises Exception with a message
// naming the file (and line) on a fatal error, EImportCancelled when the progress hook says so;
// what was converted before stays in the project. Returns what it reported.
TImportReport ImportTR20Dos(const std::string& fileName, TProject& project, TImportProgress* progress);

// ---- The cards' fields, by column ----

enum class TDosFieldKind {
  Code,     // the card's code: one character, in column 1 or in column 2 after a blank
  Integer,  // digits
  Real,     // a number
  Text,     // a name or label, any text
};

// A field of a card: what it holds (as messages name it: "the rain depth"), its columns (from 1,
// both included) and its kind.
struct TDosField {
  const char* What;
  int First, Last;
  TDosFieldKind Kind;
};

// One kind of card the reader converts, with every field it holds, in the order of their
// columns. The reader takes each value from these fields, and a card of the kind with text in a
// column no field holds, or a field whose text is not wholly a value of its kind, is refused at
// its line: the text would be dropped unseen, or be a card shifted a column.
struct TDosCardLayout {
  const char* Card;  // as messages name it ("RUNOFF", "data")
  const char* Name;  // the name the card holds in its name field ("RUNOFF"); empty for none
  char Code;         // its code
  int Operation;     // the operation in column 11 of a control card; -1 for other cards
  std::vector<TDosField> Fields;
  // The field of its name; nullptr for a card without one.
  const TDosField* NameField() const;
};

// Every kind of card the reader converts.
const std::vector<TDosCardLayout>& DosCardLayouts();
// The layout of a card read outside a table (a table header, a control card) or of a table's
// data or end card (inTable); nullptr for a card the reader keeps as text (JOB, TITLE, a note, an
// end card outside a table) or reports as not processed.
const TDosCardLayout* DosCardLayoutOf(const std::string& line, bool inTable = false);
