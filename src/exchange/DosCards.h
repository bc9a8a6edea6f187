// The cards of DOS TR-20 decks by column: the fields each kind of card holds as the deck reader
// takes them, and the checks that a card holds text only there and stands in its columns.
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"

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

// The fields, as the layouts hold them and the reader reads them.
namespace DosCard {
using enum TDosFieldKind;
inline constexpr TDosField CodeField{"the card's code", 1, 2, Code};
inline constexpr TDosField NameField{"the card's name", 4, 9, Text};
inline constexpr TDosField OperationField{"the operation", 11, 11, Integer};
inline constexpr TDosField XsectField{"the cross-section number", 13, 15, Integer};
inline constexpr TDosField StructField{"the structure number", 16, 17, Integer};
inline constexpr TDosField IdFields[3] = {{"the first hydrograph identifier", 19, 19, Integer},
                                          {"the second hydrograph identifier", 21, 21, Integer},
                                          {"the output hydrograph identifier", 23, 23, Integer}};
// A data card's five values.
inline constexpr TDosField DataFields[5] = {{"the first value", 13, 24, Real}, {"the second value", 25, 36, Real},
                                            {"the third value", 37, 48, Real}, {"the fourth value", 49, 60, Real},
                                            {"the fifth value", 61, 72, Real}};
// A control card's three values, in a data card's second to fourth fields (index n for value n).
inline constexpr TDosField ControlValues[4] = {DataFields[0], {"the first value", 25, 36, Real},
                                               {"the second value", 37, 48, Real}, {"the third value", 49, 60, Real}};
// Columns 73-80 of a punched card identify it (a deck's name and sequence number).
inline constexpr TDosField IdentField{"the card's identification", 73, 80, Text};
inline constexpr TDosField EndTableName{"the card's name", 3, 8, Text};
inline constexpr TDosField RainfallNumber{"the table number", 11, 11, Integer};
inline constexpr TDosField RunoffOption{"the runoff option", 17, 17, Integer};
inline constexpr TDosField TimeIncrement{"the time increment", 25, 36, Real};
inline constexpr TDosField StartTime{"the start time", 25, 36, Real};
// A computation's first and last cross section or structure: the whole deck is run all the same.
inline constexpr TDosField ComputeFrom{"the first cross section", 13, 18, Text};
inline constexpr TDosField ComputeTo{"the last cross section", 19, 24, Text};
// A dimensionless hydrograph's time increment, in ratios of its time to peak: the unit hydrograph
// file spans its ordinates evenly over its own time base.
inline constexpr TDosField DimHydIncrement{"the time increment", 25, 36, Real};
inline constexpr TDosField RainDepth{"the rain depth", 37, 48, Real};
inline constexpr TDosField RainDuration{"the duration", 49, 60, Real};
inline constexpr TDosField RainTable{"the rainfall table", 61, 61, Integer};
inline constexpr TDosField MoistureCondition{"the moisture condition", 63, 63, Integer};
inline constexpr TDosField EventLabel{"the event label", 70, 71, Text};
inline constexpr TDosField EventName{"the event name", 73, 80, Text};
inline constexpr TDosField ReadHdIdentifier{"the READHD identifier", 17, 17, Integer};
inline constexpr TDosField HydrographStart{"the start time", 13, 24, Real};
inline constexpr TDosField HydrographStep{"the time step", 25, 36, Real};
inline constexpr TDosField HydrographArea{"the drainage area", 37, 48, Real};
inline constexpr TDosField HydrographBaseflow{"the baseflow", 49, 60, Real};
inline constexpr TDosField HydrographLabel{"the hydrograph label", 73, 80, Text};
}  // namespace DosCard

// Every kind of card the reader converts.
const std::vector<TDosCardLayout>& DosCardLayouts();
// The layout of the kind of card named (its Card); raises InternalError for a name none has.
const TDosCardLayout& DosCardLayout(const char* card);
// The layout of the code and operation (-1 for a card without one); nullptr for none.
const TDosCardLayout* FindDosCardLayout(char code, int operation);
// The layout of a card read outside a table (a table header, a control card) or of a table's
// data or end card (inTable); nullptr for a card the reader keeps as text (JOB, TITLE, a note, an
// end card outside a table) or reports as not processed.
const TDosCardLayout* DosCardLayoutOf(const std::string& line, bool inTable = false);
// The card code: column 1, or column 2 after a blank; a letter in capitals (a TITLE card typed in
// lower case is one still).
char DosCardCode(const std::string& line);

// ---- Fields read by column ----
std::string CardColumns(const std::string& line, const TDosField& field);
// A number; blank is 0. Raises ECardField naming the text and columns for any other.
double CardReal(const std::string& line, const TDosField& field);
// Digits; blank is blank. Raises ECardField naming the text and columns for any other.
int CardInteger(const std::string& line, const TDosField& field, int blank = 0);
bool IsBlankField(const std::string& line, const TDosField& field);
// "column 61" or "columns 25-36".
std::string ColumnsText(int first, int last);
std::string ColumnsText(const TDosField& field);
// The values a data card gives, up to its first blank field; a value after a blank field raises
// ECardField: the blank would drop it, and every value after it would move a step.
TDynamicRealArray CardValues(const std::string& line);
// A field the reader needs: blank raises ECardField "Missing <what> in columns ...".
double RequiredField(const std::string& line, const TDosField& field, const char* what);

// ---- The checks of a card's columns ----
// Why the card breaks its layout, the first fault by column: text in a column no field holds
// (naming the columns, the text and the fields beside it), a number running across the boundary
// of two fields of numbers, a field whose text is not wholly a value of its kind. Each ends
// asking whether the card is shifted a column, with what it would run as read (asRead) when
// given. Empty when it holds to its layout.
std::string StrayTextFault(const std::string& line, const TDosCardLayout& layout, const std::string& asRead = {});
// Why a card of a name a layout holds (in its first 12 columns) is out of place: its name out of
// its columns, or a code not the name's. Empty when it has none or is in place.
std::string ShiftedNameFault(const std::string& line);
