// DOS TR-20 decks: each card is read by column; tables become scratch rating and storage tables,
// operations become nodes wired by the deck's hydrograph identifiers, computation cards become
// rain events. Deck units: square miles, hours, acre-feet, inches, cfs and feet.
#include "exchange/Import20Dos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "exchange/DosCards.h"
#include "exchange/TR20.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Chambers.h"
#include "routing/DevSpecial.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "runoff/Link.h"
#include "runoff/Storm.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"
#include "runoff/UH.h"

namespace {

constexpr double SquareFeetPerSquareMile = 640.0 * 43560.0;
constexpr double SecondsPerHour = 3600;
constexpr double CubicFeetPerAcreFoot = 43560;
constexpr int IdentifierCount = 10;  // identifiers are one column: 0 (none) to 9
constexpr int MaxCrossSectionNumber = 999;  // three columns

using namespace DosCard;

// One control card, by column. Its values are read where an operation uses them, so a card
// that has a value there and uses none is not refused for it (a text that is no value is, as its
// layout has it).
struct TTR20Control {
  std::string Line;
  std::string Name;
  int Operation = 0;
  int Xsect = 0;
  int Struct = 0;
  int Id1 = 0, Id2 = 0, Id3 = 0;
  // Value n (1 to 3): columns 25-36, 37-48, 49-60; raises ECardField for a text that is no number.
  double Value(int n) const { return CardReal(Line, ControlValues[n]); }
};

// The card's fields; its structure, cross-section and identifier columns only when the card uses
// them (an executive card keeps values of its own there).
TTR20Control ParseControlCard(const std::string& line, bool numbered = true) {
  TTR20Control card;
  card.Line = line;
  card.Name = CardColumns(line, NameField);
  card.Operation = CardInteger(line, OperationField);
  if (!numbered) return card;
  card.Xsect = CardInteger(line, XsectField);
  card.Struct = CardInteger(line, StructField);
  card.Id1 = CardInteger(line, IdFields[0]);
  card.Id2 = CardInteger(line, IdFields[1]);
  card.Id3 = CardInteger(line, IdFields[2]);
  return card;
}

// A field of a data card the table needs (index 0 to 4).
double RequiredField(const std::string& line, int field, const char* what) {
  return RequiredField(line, DataFields[field], what);
}

// A line holding the named end card (ENDJOB, ENDCMP, ENDATA), in any case as every card's name
// is: its name stands after the card's code, if any.
bool IsEndCard(const std::string& line, const char* name) {
  const std::string text = UpperCase(Trim(line));
  return text.rfind(name, 0) == 0 || (text.size() > 1 && Trim(text.substr(1)).rfind(name, 0) == 0);
}

// A JOB card, the first card of a deck: "JOB" in columns 1-3, in any case, then a blank.
bool IsJobCard(const std::string& line) {
  return line.size() >= 3 && UpperCase(line.substr(0, 3)) == "JOB" && (line.size() == 3 || line[3] == ' ');
}

// The JOB card of a TR-20 deck: a JOB card whose first word is "TR-20", in any case as every
// card's name is read, after one blank or more.
bool IsTR20JobCard(const std::string& line) {
  if (!IsJobCard(line)) return false;
  const std::size_t word = line.find_first_not_of(' ', 3);
  return word != std::string::npos && UpperCase(line.substr(word, 5)) == "TR-20";
}

std::string ScratchName(const TTR20Control& card) {
  return card.Xsect > 0 ? "Xsect " + IntToStr(card.Xsect) : "Struc " + IntToStr(card.Struct);
}

// A cross-section table: depths above its invert with discharge and flow area.
struct TXsectTable {
  TDynamicRealArray Depths, Areas, Discharges;
  double Invert = 0;      // ft
  double FloodDepth = 0;  // ft above the invert; 0 none
  int Line = -1;          // of its header card
  bool Used = false;      // by an operation
};

// A structure table: the rating of the outlet and the storage above elevations.
struct TStructTable {
  TDynamicRealArray Elevations, Discharges;  // ft, cfs
  TDynamicRealArray StorageElevations, Storages;  // ft, cu ft
  double StartElev = 0;  // ft; 0 none
  int Line = -1;         // of its header card
  bool Used = false;     // by an operation
};

const char* const StandardStorms[IdentifierCount] = {
    "", "Type I 24-hr", "Type II 24-hr", "Type IA 24-hr", "Type III 24-hr", "Type II 48-hr",
    "Spillway Emergency", "", "", ""};

class TDosDeckReader : public TTR20Reader {
public:
  TDosDeckReader(TProject& project, const std::string& fileName, TImportProgress* progress)
      : TTR20Reader(project, fileName,
                    "The following TR-20 input was NOT PROCESSED and must be implemented by hand:",
                    progress) {
    for (int i = 0; i < IdentifierCount; ++i) StormNames[i] = StandardStorms[i];
  }

private:
  void Run() override;
  // Reads the current card by its code; false when the reading ends there.
  bool ReadCard(const std::string& line);
  // A card after ENDJOB is a second deck, which is refused rather than read into this project.
  void RefuseCardsAfter(int endJob);
  // A JOB card after the first starts a second deck whose first lost its ENDJOB: refused, as its
  // network would be read into this project as one with the first.
  void RefuseSecondJob(int job) const;
  // The card of the line (an index) holds text only in its layout's fields, each field's text a
  // whole value of its kind, and no number runs across the boundary between two fields of numbers:
  // else it raises, naming the line, the columns and the text, and what the card would run as read
  // (asRead) when given. Text there would be dropped unseen, or is a card shifted a column.
  void RefuseStrayText(int line, const TDosCardLayout& layout, const std::string& asRead = {}) const;
  // A card of a name the reader knows, its name out of its columns or its code not the name's, is
  // refused at its line as the shifted card it is, rather than reported as a card unknown.
  void RefuseShiftedName(int line) const;
  // A table given again under a name: it replaces the earlier one for the cards after it, as the
  // deck is run. The earlier table was then never used when no operation named it: a slip of its
  // number that would lose a table unseen, refused.
  template <class TTable>
  void ReplaceTable(std::map<std::string, TTable>& tables, const std::string& name, int line);
  // ---- Tables ----
  // The indexes of the data cards after the current (header) line up to the end card, which
  // becomes current. Blank lines among them are passed over: a table keeps its rows on both sides;
  // a note card ("*") is passed over and named. A card of another code raises (its table has no
  // end card before it), as do a control character and a cut last line. The data cards of a table
  // read (readCards) hold text only in their fields (RefuseStrayText); those of a table passed
  // over as not processed may be laid out as their table's kind has them.
  std::vector<int> SkipToEndTable(bool readCards = true);
  // A rating or storage table holds two rows at least: one row gives no rating to interpolate, and
  // a table dropped for it would leave its reach or pond without one unseen. Raises at the header.
  void RequireRows(const std::vector<int>& cards, const std::string& table, int header) const;
  // Every card but the last of a table of values holds five.
  void RequireFullCards(const std::vector<int>& cards, const char* table);
  // Calls read for each data card with the card current, then makes the end card current again.
  void ForEachCard(const std::vector<int>& cards, const std::function<void(const std::string&)>& read);
  // The rows of a rating or storage table give each elevation once: a row given twice, next to
  // its first or far from it, is refused at the later card naming both, as is another row of an
  // elevation given before. Checked before the rows' order, which would name the copy's
  // neighbour instead.
  void RefuseRepeatedElevations(const std::vector<int>& cards, const std::string& table);
  // The rows rise by elevation: one out of order is refused naming both cards, the earlier being
  // the table's row before.
  void RequireRisingElevation(double elevation);
  double LastElevation = 0;
  int LastElevationLine = -1;  // the card of the table's row before; -1 at a table's first
  void ReadXsectTable();
  void ReadStructTable();
  void ReadDimHydTable();
  void ReadRainfallTable();
  // ---- Operations ----
  // Value n of the card, which the operation needs: blank raises "Missing <what>", a value out of
  // the quantity's range (or, positive, not above 0) raises naming it.
  double Required(const TTR20Control& card, int n, TQuantity quantity, const char* what,
                  bool positive = true) const;
  // The identifiers an operation takes in (first, second) and puts out: one left blank would
  // leave a flow unrouted, or route none.
  void RequireIdentifiers(const TTR20Control& card, bool first, bool second) const;
  // The cross-section (or structure) number that names the operation's node and table.
  void RequireNumber(const TTR20Control& card, bool structure) const;
  void StandardCard();
  bool ExecutiveCard();  // false: the reading ends
  void Runoff(const TTR20Control& card);
  void Reservoir(const TTR20Control& card);
  void ReachCard(const TTR20Control& card);
  void Divert(const TTR20Control& card);
  void Computation(const TTR20Control& card);
  // The depth (internal length) and duration (s) of a storm of the rainfall folder, read once.
  void ReadHydrograph();
  // ---- Nodes and identifiers ----
  // A node of the current card. A standard card's node is named by where it stands (its
  // cross-section or structure): a second of one kind and name (a card given again, its
  // hydrograph perhaps reaching no node) is said with both cards' lines.
  TNode* NewNode(TNodeType type, const std::string& name);
  std::map<std::pair<TNodeType, std::string>, int> NodeLines;  // the card of each standard card's node
  void CheckIdentifier(int id) const;
  // An identifier an operation takes in must hold a hydrograph: one no card put out, or one a card
  // before took (a hydrograph goes to one place), would feed the operation nothing unseen.
  void RequireHydrograph(int id, int column) const;
  // Every outflow tagged id goes to the target (when given) and takes the new tag (0: none).
  void RouteHydrographId(int id, TNode* target, int newTag);
  // Outflows tagged id are superseded: their tag goes, then the outflow takes it.
  void TakeId(TNode& node, int outflow, int id);
  // Hydrographs the identifier holds that no card took are superseded by the current card: said
  // with both lines, as they then reach no node.
  void NameSuperseded(int id);
  // The hydrographs of the inputs become output; the output's earlier holders are superseded
  // unless the output is one of the inputs, which then loses nothing.
  void Retag(std::initializer_list<int> inputs, int output);
  void AddDivertDevice(TPond& pond, int xsect, int routing);
  // The deck's flow ends where no card routes a hydrograph on: more than one such end is said
  // with the cards that put each out, since a node whose hydrograph no card took (a card given
  // again after its hydrograph was taken) would otherwise stand apart unseen.
  void NameFlowEnds();
  void AddJunctionLinks();
  void LayoutImportedNodes();

  std::array<std::vector<TFlowItem>, IdentifierCount> Tagged;
  std::map<std::string, TXsectTable> XsectTables;  // by upper-cased scratch name
  std::map<std::string, TStructTable> StructTables;
  std::array<std::string, IdentifierCount> StormNames;
  std::array<std::string, IdentifierCount> CurveNames;
  std::array<int, IdentifierCount> TablesGiven{};  // rainfall tables read, by number
  std::array<int, IdentifierCount> TableLines = [] {  // where each was last read; -1 none
    std::array<int, IdentifierCount> lines{};
    lines.fill(-1);
    return lines;
  }();
  int ReadHdId = 1;  // a READHD with no identifier card before it takes the identifier 1
  std::array<int, IdentifierCount> PutAt = [] {  // the card that last put out each identifier
    std::array<int, IdentifierCount> lines{};
    lines.fill(-1);
    return lines;
  }();
  std::array<int, IdentifierCount> TakenAt = [] {  // the card that took each identifier's hydrographs
    std::array<int, IdentifierCount> lines{};
    lines.fill(-1);
    return lines;
  }();
  bool StoppedAtInsert = false;  // an INSERT, ALTER or DELETE card ended the reading
};

void TDosDeckReader::Run() {
  RequireEnglishProject();
  LoadFile();
  // A card ends at its last printable character: the blanks or tab an editor leaves after it
  // stand in no column, whereas a tab before it would move the fields after it and is refused.
  for (std::string& line : Lines) line = TrimRight(line);
  const int count = static_cast<int>(Lines.size());
  int first = 0;
  while (first < count && Lines[first].empty()) ++first;
  if (first == count) throw Exception("File is empty: " + FileName);
  Current = first;
  RefuseControlCharacters(first);
  if (!IsTR20JobCard(Lines[first])) throw Failure("Missing JOB header");
  NoteImportedFile("Imported TR-20 file");

  bool ended = false;
  for (Current = first; Current < static_cast<int>(Lines.size()); ++Current) {
    const std::string& line = Lines[Current];
    if (Trim(line).empty()) continue;
    Step(line);
    // A title card has no fields a tab could move: its text goes into the notes, a tab as a blank.
    if (DosCardCode(line) == 'T') std::replace(Lines[Current].begin(), Lines[Current].end(), '\t', ' ');
    RefuseControlCharacters(Current);
    if (IsEndCard(line, "ENDJOB")) {
      RefuseCardsAfter(Current);
      ended = true;
      break;
    }
    RefuseCutLine(Current);
    if (Current > first && IsJobCard(line)) RefuseSecondJob(first);
    try {
      if (!ReadCard(line)) break;
    } catch (const ECardField& error) {
      throw Failure(error.Message);
    }
  }
  const int lastLine = static_cast<int>(Lines.size());
  Current = -1;
  WriteRainfallFile(false);
  NameFlowEnds();
  AddJunctionLinks();
  LayoutImportedNodes();
  SpanTheStorms();
  // A deck ends with ENDJOB: without it the file may have been cut after a whole card.
  const bool complete = ended || StoppedAtInsert;
  if (!complete)
    PostMessage(ExtractFileName(FileName) + " has no ENDJOB card: read to its last line, line " +
                IntToStr(lastLine) + "; cards after it would be missing if the file was cut short");
  PostSummary({}, complete);
}

void TDosDeckReader::RefuseCardsAfter(int endJob) {
  for (int i = endJob + 1; i < static_cast<int>(Lines.size()); ++i)
    if (!Trim(Lines[i]).empty())
      throw FailureAt(i, "The deck goes on after its ENDJOB card (line " + IntToStr(endJob + 1) +
                             "): a file of two decks is not read; import each deck from a file of its own");
}

void TDosDeckReader::RefuseSecondJob(int job) const {
  throw Failure("A second JOB card (the deck's JOB card is line " + IntToStr(job + 1) +
                "): the deck before it has no ENDJOB card, and a file of two decks is not read; end the "
                "first deck with its ENDJOB card and import each deck from a file of its own");
}

template <class TTable>
void TDosDeckReader::ReplaceTable(std::map<std::string, TTable>& tables, const std::string& name, int line) {
  const auto found = tables.find(UpperCase(name));
  if (found == tables.end()) return;
  const int earlier = found->second.Line;
  if (!found->second.Used)
    throw FailureAt(line, name + " is given twice (lines " + IntToStr(earlier + 1) + " and " +
                              IntToStr(line + 1) + ") and no card uses the first: check the table's number");
  ReportChange(name + " of line " + IntToStr(line + 1) + " replaces the table of line " +
               IntToStr(earlier + 1) + " for the cards after it");
  tables.erase(found);
}

bool TDosDeckReader::ReadCard(const std::string& line) {
  // The ends of a computation and of the data carry nothing to convert.
  if (IsEndCard(line, "ENDCMP") || IsEndCard(line, "ENDATA")) return true;
  const char code = DosCardCode(line);
  if (code != 'J' && code != 'T' && code != '*') RefuseShiftedName(Current);
  if (code >= '2' && code <= '5') RefuseStrayText(Current, *FindDosCardLayout(code, -1));
  switch (code) {
    case '1':
      ReportNotProcessed();
      SkipToEndTable(false);
      break;
    case '2': ReadXsectTable(); break;
    case '3': ReadStructTable(); break;
    case '4': ReadDimHydTable(); break;
    case '5': ReadRainfallTable(); break;
    case '6': StandardCard(); break;
    case '7': return ExecutiveCard();
    case 'J':
    case 'T': AddNoteLine(Current); break;
    // A note card: the deck's own comment, kept in the notes and named.
    case '*':
      ReportChange("Note in line " + IntToStr(Current + 1) + " passed over: " + CardText(line) + UnmappedNote(Current));
      break;
    // A card without a code in its first two columns is none the reader knows: it is reported,
    // not passed over.
    default: ReportNotProcessed(); break;
  }
  return true;
}

// ---- Tables ----

std::vector<int> TDosDeckReader::SkipToEndTable(bool readCards) {
  std::vector<int> cards;
  const int header = Current;
  for (int i = Current + 1; i < static_cast<int>(Lines.size()); ++i) {
    const std::string& line = Lines[i];
    if (Trim(line).empty()) continue;
    RefuseControlCharacters(i);
    if (line.size() >= 2 && line[1] == '9') {
      RefuseStrayText(i, DosCardLayout("ENDTBL"));
      Current = i;
      return cards;
    }
    RefuseCutLine(i);
    const char code = DosCardCode(line);
    if (code == '*') {
      const int at = Current;
      Current = i;
      ReportChange("Note in line " + IntToStr(i + 1) + " passed over: " + CardText(line) + UnmappedNote(i));
      Current = at;
      continue;
    }
    // A shifted end card, or a card of a name, is named as such rather than as a table's end lost.
    RefuseShiftedName(i);
    // Data cards carry the code 8, or none.
    if (code != '8' && code != ' ')
      throw FailureAt(i, "A card of code " + MarkControlCharacters(std::string(1, code)) +
                             " follows the table of lines " + IntToStr(header + 1) + "-" + IntToStr(i) +
                             ": is the table's ENDTBL card missing?");
    // A card begun and left, its code alone, would end the table's rows with a row of none.
    if (Trim(CardColumns(line, DataFields[0].First, DataFields[4].Last)).empty())
      throw FailureAt(i, "The data card holds no value in columns 13-72 (a card begun and left?): give its "
                         "values or delete it");
    if (readCards) RefuseStrayText(i, DosCardLayout("data"));
    cards.push_back(i);
  }
  // Named where the file ends, as a table cut short would be.
  throw FailureAt(static_cast<int>(Lines.size()) - 1,
                  "Missing ENDTBL statement for the table of line " + IntToStr(header + 1));
}

void TDosDeckReader::RequireRows(const std::vector<int>& cards, const std::string& table, int header) const {
  if (cards.size() >= 2) return;
  throw FailureAt(header, table + " holds " +
                              (cards.empty() ? std::string("no data card")
                                             : "one data card (line " + IntToStr(cards.front() + 1) + ")") +
                              ": a table of elevations holds two rows at least; give its rows or delete the table");
}

void TDosDeckReader::RefuseStrayText(int index, const TDosCardLayout& layout, const std::string& asRead) const {
  if (const std::string fault = StrayTextFault(Lines[static_cast<std::size_t>(index)], layout, asRead); !fault.empty())
    throw FailureAt(index, fault);
}

void TDosDeckReader::RefuseShiftedName(int index) const {
  if (const std::string fault = ShiftedNameFault(Lines[static_cast<std::size_t>(index)]); !fault.empty())
    throw FailureAt(index, fault);
}

void TDosDeckReader::RequireFullCards(const std::vector<int>& cards, const char* table) {
  for (std::size_t i = 0; i + 1 < cards.size(); ++i) {
    const std::size_t count = CardValues(Lines[cards[i]]).size();
    if (count < std::size(DataFields))
      throw FailureAt(cards[i], std::string(table) + " card holds " + IntToStr(static_cast<int64_t>(count)) +
                                    " values: every card of the table but its last holds 5");
  }
}

void TDosDeckReader::ForEachCard(const std::vector<int>& cards,
                                 const std::function<void(const std::string&)>& read) {
  const int end = Current;
  LastElevationLine = -1;
  for (int card : cards) {
    Current = card;
    read(Lines[card]);
  }
  Current = end;
}

void TDosDeckReader::RefuseRepeatedElevations(const std::vector<int>& cards, const std::string& table) {
  const int end = Current;
  std::map<double, int> firstCard;  // by elevation
  for (int card : cards) {
    Current = card;
    const std::string& line = Lines[card];
    const auto [found, added] = firstCard.try_emplace(RequiredField(line, 1, "elevation"), card);
    if (added) continue;
    const std::string& earlier = Lines[found->second];
    bool same = true;
    for (const TDosField& field : DataFields)
      same &= Trim(CardColumns(line, field)) == Trim(CardColumns(earlier, field));
    const std::string lines = "lines " + IntToStr(found->second + 1) + " and " + IntToStr(card + 1);
    throw Failure((same ? table + " row given twice (" + lines + " are the same"
                        : "Elevation " + Trim(CardColumns(line, 25, 36)) + " is given twice (" + lines) +
                  "): a table's rows rise by elevation");
  }
  Current = end;
}

void TDosDeckReader::RequireRisingElevation(double elevation) {
  if (LastElevationLine >= 0 && !(elevation > LastElevation))
    throw Failure("Elevation " + Trim(CardColumns(CurrentLine(), 25, 36)) + " lies below the row before it (lines " +
                  IntToStr(LastElevationLine + 1) + " and " + IntToStr(Current + 1) +
                  "): a table's rows rise by elevation");
  LastElevation = elevation;
  LastElevationLine = Current;
}

void TDosDeckReader::ReadXsectTable() {
  const int header = Current;
  const TTR20Control card = ParseControlCard(CurrentLine());
  RequireNumber(card, false);
  const std::string name = ScratchName(card);
  const double divisor = card.Value(1);
  const double floodElevation = card.Value(3);
  const std::vector<int> cards = SkipToEndTable();
  ReplaceTable(XsectTables, name, header);
  RequireRows(cards, name, header);
  if (divisor == 0) {
    Current = header;
    throw Failure("Discharge divisor of " + name + " is 0");
  }
  RefuseRepeatedElevations(cards, name);
  TXsectTable table;
  table.Line = header;
  bool first = true;
  ForEachCard(cards, [&](const std::string& line) {
    const double elevation = RequiredField(line, 1, "elevation");
    if (first) table.Invert = elevation;
    first = false;
    // Depths are taken above the first elevation, the channel's invert.
    if (elevation < table.Invert)
      throw Failure("Elevation " + Trim(CardColumns(line, 25, 36)) +
                    " lies below the table's first, its invert " + FloatToStrG(table.Invert));
    RequireRisingElevation(elevation);
    table.Depths.push_back(elevation - table.Invert);
    table.Discharges.push_back(
        InRange(TQuantity::Flow, RequiredField(line, 2, "discharge") / divisor, CardColumns(line, 37, 48)));
    table.Areas.push_back(
        InRange(TQuantity::Area, RequiredField(line, 3, "flow area"), CardColumns(line, 49, 60)));
  });
  if (floodElevation != 0) {
    // A flood elevation below the channel's invert is no depth.
    const int end = Current;
    Current = header;
    table.FloodDepth =
        InRange(TQuantity::Length, floodElevation - table.Invert, CardColumns(CurrentLine(), 49, 60));
    Current = end;
  }
  XsectTables[UpperCase(name)] = std::move(table);
}

void TDosDeckReader::ReadStructTable() {
  const int header = Current;
  const TTR20Control card = ParseControlCard(CurrentLine());
  RequireNumber(card, true);
  const std::string name = ScratchName(card);
  const std::vector<int> cards = SkipToEndTable();
  ReplaceTable(StructTables, name, header);
  RequireRows(cards, name, header);
  RefuseRepeatedElevations(cards, name);
  TStructTable table;
  table.Line = header;
  ForEachCard(cards, [&](const std::string& line) {
    RequireRisingElevation(RequiredField(line, 1, "elevation"));
    table.Elevations.push_back(RequiredField(line, 1, "elevation"));
    table.Discharges.push_back(
        InRange(TQuantity::Flow, RequiredField(line, 2, "discharge"), CardColumns(line, 37, 48)));
    table.Storages.push_back(
        InRange(TQuantity::Volume, RequiredField(line, 3, "storage"), CardColumns(line, 49, 60)) *
        CubicFeetPerAcreFoot);
  });
  table.StorageElevations = table.Elevations;
  if (table.Storages.front() > 0) {
    // Storage must start from nothing: a dry foot below the first row.
    table.StorageElevations.insert(table.StorageElevations.begin(), table.Elevations.front() - 1);
    table.Storages.insert(table.Storages.begin(), 0);
    table.StartElev = table.Elevations.front();
  }
  StructTables[UpperCase(name)] = std::move(table);
}

void TDosDeckReader::ReadDimHydTable() {
  const int header = Current;
  if (!IsBlankField(CurrentLine(), DimHydIncrement))
    ReportNotProcessed("DIMHYD time increment " + CardText(CardColumns(CurrentLine(), DimHydIncrement)) +
                       " not processed: the unit hydrograph spans its ordinates over its own time base");
  const std::vector<int> cards = SkipToEndTable();
  std::vector<TDynamicRealArray> rows;
  ForEachCard(cards, [&](const std::string& line) { rows.push_back(CardValues(line)); });
  // A unit hydrograph rises once and falls once, so no run of ordinates that rises or falls comes
  // twice; one at rest (zeros) may.
  RefuseRepeatedRow(rows, cards, "DIMHYD", true);
  RequireFullCards(cards, "DIMHYD");
  const std::string name = ProjectName + " Dimhyd";
  TStringList text{"Name=" + name, "Comment=Imported from TR-20 DIMHYD table"};
  if (!rows.empty()) DropTrailingRepeats(rows.back());
  for (const TDynamicRealArray& values : rows)
    if (!values.empty()) text.push_back("Inten=" + DepthValuesText(values));
  // Read as every run will read it, so a table the runs would refuse is named here, at its card.
  try {
    TUnitHydro check(name, text);
  } catch (const Exception& error) {
    Current = header;
    throw Failure("DIMHYD table refused: " + error.Message);
  }
  WriteFileAtomic(ProjectFolder + name + ".puh", JoinLinesCRLF(text));
  const int end = Current;
  Current = header;
  NoteHeaderOrigin("UH");
  Project.UH = name;
  Project.Changed(false, true, true);
  std::size_t count = 0;
  for (const TDynamicRealArray& values : rows) count += values.size();
  PostMessage("Lines " + IntToStr(header + 1) + "-" + IntToStr(end + 1) + ": DIMHYD table, " +
              IntToStr(static_cast<int64_t>(count)) + " ordinates, is the project's unit hydrograph " + name);
  // The reading goes on after the table's end card: its cards are not read again as cards.
  Current = end;
}

void TDosDeckReader::ReadRainfallTable() {
  const int headerLine = Current;
  const std::string header = CurrentLine();
  const int number = CardInteger(header, RainfallNumber, 9);
  if (CardInteger(header, RunoffOption) > 0) ReportNotProcessed("RAINFL Runoff Option not supported");
  const double increment = InRange(TQuantity::TimeStep, RequiredField(header, TimeIncrement, "time increment"),
                                   CardColumns(header, TimeIncrement));  // hours
  const std::vector<int> cards = SkipToEndTable();
  const int end = Current;
  std::vector<TDynamicRealArray> rows;
  ForEachCard(cards, [&](const std::string& line) { rows.push_back(CardValues(line)); });
  // Named as a copy before the curve is read, which would name the copy's neighbour instead.
  RefuseRepeatedRow(rows, cards, "RAINFL");
  RequireFullCards(cards, "RAINFL");
  StartRainfallText("Imported from TR-20 file");
  if (!rows.empty()) DropTrailingRepeats(rows.back());
  // A table number given again replaces the table for the computations after it, which is said.
  // Its curve needs a name of its own: the storm reader takes the first curve of a name.
  const int given = ++TablesGiven[number];
  if (given > 1)
    ReportChange("Rainfall table " + IntToStr(number) + " of line " + IntToStr(headerLine + 1) +
                 " replaces the table of line " + IntToStr(TableLines[number] + 1) + " for the cards after it");
  const std::string curve = "Rainfl-" + IntToStr(number) + (given > 1 ? " (" + IntToStr(given) + ")" : "");
  // Every curve of the file is read when any is used, so one the storm reader refuses would make
  // the whole file unreadable, even when no computation uses it: it is refused at its card.
  Current = headerLine;
  AddRainfallCurve(curve, rows, increment, cards);
  if (const std::string values = ValuesEndText(rows, increment); !values.empty())
    PostMessage("Lines " + IntToStr(headerLine + 1) + "-" + IntToStr(end + 1) + ": rainfall table " +
                IntToStr(number) + " (curve " + curve + ")" + values);
  Current = end;
  StormNames[number] = ProjectName;
  CurveNames[number] = curve;
  TableLines[number] = headerLine;
}

// ---- Standard control cards ----

void TDosDeckReader::StandardCard() {
  const TTR20Control card = ParseControlCard(CurrentLine());
  if (const TDosCardLayout* layout = FindDosCardLayout('6', card.Operation)) RefuseStrayText(Current, *layout);
  switch (card.Operation) {
    case 1: Runoff(card); break;
    case 2: Reservoir(card); break;
    case 3: ReachCard(card); break;
    case 4:
      RequireIdentifiers(card, true, true);
      CheckIdentifier(card.Id1);
      CheckIdentifier(card.Id2);
      RequireHydrograph(card.Id1, 19);
      RequireHydrograph(card.Id2, 21);
      Retag({card.Id1, card.Id2}, card.Id3);
      break;
    case 5:
      RequireIdentifiers(card, true, false);
      CheckIdentifier(card.Id1);
      RequireHydrograph(card.Id1, 19);
      Retag({card.Id1}, card.Id3);
      break;
    case 6: Divert(card); break;
    default: ReportNotProcessed(); break;
  }
}

double TDosDeckReader::Required(const TTR20Control& card, int n, TQuantity quantity, const char* what,
                                bool positive) const {
  // A control card's values stand in the data cards' fields.
  const TDosField& field = ControlValues[n];
  const double value = InRange(quantity, RequiredField(card.Line, field, what), CardColumns(card.Line, field));
  if (positive && !(value > 0))
    throw Failure(std::string("Invalid ") + what + " '" + Trim(CardColumns(card.Line, field)) + "' in " +
                  ColumnsText(field) + ": it must be above 0");
  return value;
}

void TDosDeckReader::RequireIdentifiers(const TTR20Control& card, bool first, bool second) const {
  const std::pair<int, int> fields[] = {
      {first ? card.Id1 : 1, 19}, {second ? card.Id2 : 1, 21}, {card.Id3, 23}};
  for (const auto& [id, column] : fields)
    if (id == 0)
      throw Failure("Missing hydrograph identifier in column " + IntToStr(column) +
                    ": the operation's flow would go nowhere");
}

void TDosDeckReader::RequireNumber(const TTR20Control& card, bool structure) const {
  if (structure ? card.Struct == 0 : card.Xsect == 0)
    throw Failure(structure ? "Missing structure number in columns 16-17"
                            : "Missing cross-section number in columns 13-15");
}

TNode* TDosDeckReader::NewNode(TNodeType type, const std::string& name) {
  if (Current >= 0 && DosCardCode(CurrentLine()) == '6') {
    const auto [found, added] = NodeLines.try_emplace({type, UpperCase(name)}, Current);
    if (!added)
      ReportChange("Line " + IntToStr(Current + 1) + ": " + Trim(CardColumns(CurrentLine(), 4, 9)) +
                   " makes a second " + name + " (line " + IntToStr(found->second + 1) +
                   " made the first): both are kept");
  }
  TNode* node = Project.CreateNode(type);
  node->SetName(name);
  node->SetLargeAreas(true);
  NoteOrigin(*node);
  return node;
}

void TDosDeckReader::Runoff(const TTR20Control& card) {
  RequireNumber(card, false);
  RequireIdentifiers(card, false, false);
  auto& subcat = static_cast<TSubcat&>(*NewNode(ntSubcat, ScratchName(card)));
  auto& tc = static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct)));
  tc.Tc = Required(card, 3, TQuantity::Duration, "time of concentration") * SecondsPerHour;
  const double area = Required(card, 1, TQuantity::Area, "drainage area");
  subcat.AddSubArea({}, {}, {}, {}, area * SquareFeetPerSquareMile,
                    Required(card, 2, TQuantity::CurveNumber, "curve number"), 0);
  subcat.Changed(true, true, true);
  TakeId(subcat, 1, card.Id3);
}

void TDosDeckReader::Reservoir(const TTR20Control& card) {
  RequireNumber(card, true);
  RequireIdentifiers(card, true, false);
  CheckIdentifier(card.Id1);
  RequireHydrograph(card.Id1, 19);
  const double given = Required(card, 1, TQuantity::Elevation, "starting elevation", false);
  const std::string name = ScratchName(card);
  auto& pond = static_cast<TPond&>(*NewNode(ntPond, name));
  RouteHydrographId(card.Id1, &pond, 0);
  double startElev = given;
  if (const auto found = StructTables.find(UpperCase(name)); found != StructTables.end()) {
    found->second.Used = true;
    const TStructTable& table = found->second;
    auto& device = static_cast<TDevSpecial&>(pond.AppendDevice(static_cast<int>(TDeviceType::Special)));
    device.SetStages(table.Elevations, table.Discharges);
    device.Desc = name;
    auto& storage = static_cast<TChamberCustom&>(pond.AppendStorage(static_cast<int>(TChamberType::Custom)));
    storage.SetStages(TStageType::CumStore, TPondShape::Prismatic, table.StorageElevations, {}, {},
                      {}, table.Storages, {}, true);
    storage.Desc = name;
    startElev = std::max(table.StartElev, given);
    pond.Changed(true, true, true);
  } else {
    // A pond without its outlet and storage passes nothing: the user must know.
    ReportNotProcessed(name + " not found");
  }
  pond.SetStartElev(startElev);
  TakeId(pond, 1, card.Id3);
}

void TDosDeckReader::ReachCard(const TTR20Control& card) {
  RequireNumber(card, false);
  RequireIdentifiers(card, true, false);
  CheckIdentifier(card.Id1);
  RequireHydrograph(card.Id1, 19);
  const double length = Required(card, 1, TQuantity::Length, "reach length");
  const std::string name = ScratchName(card);
  auto& reach = static_cast<TReach&>(*NewNode(ntReach, name));
  RouteHydrographId(card.Id1, &reach, 0);
  if (const auto found = XsectTables.find(UpperCase(name)); found != XsectTables.end()) {
    found->second.Used = true;
    const TXsectTable& table = found->second;
    reach.SetStageDischTable(table.Depths, table.Areas, table.Discharges);
    reach.SetInterpMode(TInterpMode::MultiPoint);
    reach.SetInletInvert(table.Invert);
    reach.SetOutletInvert(table.Invert);
    reach.SetFloodDepth(table.FloodDepth);
  } else {
    ReportNotProcessed(name + " not found");
  }
  reach.SetLength(length);
  TakeId(reach, 1, card.Id3);
}

void TDosDeckReader::AddDivertDevice(TPond& pond, int xsect, int routing) {
  const std::string name = "Xsect " + IntToStr(xsect);
  const auto found = XsectTables.find(UpperCase(name));
  if (found == XsectTables.end()) {
    ReportNotProcessed(name + " not found");
    return;
  }
  found->second.Used = true;
  const TXsectTable& table = found->second;
  TDynamicRealArray elevations = table.Depths;
  for (double& elevation : elevations) elevation += table.Invert;
  auto& device = static_cast<TDevSpecial&>(pond.AppendDevice(static_cast<int>(TDeviceType::Special)));
  device.SetStages(elevations, table.Discharges);
  device.Desc = name;
  device.Routing = routing;
}

void TDosDeckReader::Divert(const TTR20Control& card) {
  CheckIdentifier(card.Id1);
  CheckIdentifier(card.Id2);
  CheckIdentifier(card.Id3);
  RequireIdentifiers(card, true, true);
  if (!(card.Value(2) >= 0 && card.Value(2) <= 1)) throw Failure("Invalid area share " + FloatToStrG(card.Value(2)));
  if (!(card.Value(1) > 0) && !(card.Value(3) >= 0 && card.Value(3) <= MaxCrossSectionNumber))
    throw Failure("Invalid cross-section number " + FloatToStrG(card.Value(3)));
  RequireHydrograph(card.Id1, 19);
  TNode* node = nullptr;
  if (card.Value(1) > 0) {
    auto& link = static_cast<TLink&>(*NewNode(ntLink, "Divert " + ScratchName(card)));
    link.SetFlowLimit(InRange(TQuantity::Flow, card.Value(1), CardColumns(card.Line, 25, 36)));
    node = &link;
  } else {
    const int second = static_cast<int>(card.Value(3));
    auto& pond = static_cast<TPond&>(*NewNode(
        ntPond, "Divert Xsect " + IntToStr(card.Xsect) + "/" + IntToStr(second)));
    AddDivertDevice(pond, card.Xsect, 1);
    AddDivertDevice(pond, second, 2);
    pond.Changed(true, true, true);
    node = &pond;
  }
  RouteHydrographId(card.Id1, node, 0);
  // Earlier holders of the two identifiers are superseded, so no flow counts twice.
  TakeId(*node, 1, card.Id2);
  TakeId(*node, 2, card.Id3);
  node->SetAreaMult(card.Value(2));
}

// ---- Executive control cards ----

bool TDosDeckReader::ExecutiveCard() {
  const TTR20Control card = ParseControlCard(CurrentLine(), false);
  // A computation's card is checked where the storm it would run as read is known.
  if (const TDosCardLayout* layout = FindDosCardLayout('7', card.Operation); layout && card.Operation != 7)
    RefuseStrayText(Current, *layout);
  switch (card.Operation) {
    case 0:
      // A named card whose operation was left out would do nothing unseen.
      if (!Trim(card.Name).empty()) ReportNotProcessed();
      break;
    case 2:
    case 3:
    case 4:
      StoppedAtInsert = true;
      ReportNotProcessed("INSERT/ALTER/DELETE not supported");
      for (int i = Current; i < static_cast<int>(Lines.size()); ++i) AddNoteLine(i);
      return false;
    case 6: {
      // A step the calculation cannot take would be dropped on saving, and the project would
      // reopen with another.
      const double step = CardReal(CurrentLine(), TimeIncrement);
      if (!(step > 0)) throw Failure("Invalid time increment " + Trim(CardColumns(CurrentLine(), TimeIncrement)));
      // Named here, not at the first card that runs with it.
      InRange(TQuantity::TimeStep, step * SecondsPerHour, CardColumns(CurrentLine(), TimeIncrement));
      NoteHeaderOrigin("TimeInc");
      Project.TimeInc = step * SecondsPerHour;
      break;
    }
    case 7: Computation(card); break;
    case 8: ReadHdId = CardInteger(CurrentLine(), ReadHdIdentifier, 1); break;
    case 9: ReadHydrograph(); break;
    default: ReportNotProcessed(); break;
  }
  return true;
}

void TDosDeckReader::Computation(const TTR20Control& card) {
  const std::string line = CurrentLine();
  const double start = InRange(TQuantity::Time, CardReal(line, StartTime), CardColumns(line, StartTime));  // hours
  RefuseUnmappedName(EventLabel.First, EventLabel.Last, "Event label");
  RefuseUnmappedName(EventName.First, EventName.Last, "Event name");
  if (!IsBlankField(line, ComputeFrom) || !IsBlankField(line, ComputeTo))
    ReportNotProcessed("COMPUT cross sections " + CardText(CardColumns(line, ComputeFrom.First, ComputeTo.Last)) +
                       " not processed: the whole deck is computed");

  TRainEvent& event = Project.CurrentEvent();
  const std::string label = CardText(CardColumns(line, EventLabel));
  std::string name = "Comput-" + label;
  if (const std::string suffix = CardText(CardColumns(line, EventName)); !suffix.empty()) name += "-" + suffix;
  const int table = CardInteger(line, RainTable, 2);
  if (StormNames[table].empty()) {
    std::string defined;
    for (int number = 0; number < IdentifierCount; ++number)
      if (TableLines[number] >= 0)
        defined += (defined.empty() ? "" : ", ") + IntToStr(number) + " (line " +
                   IntToStr(TableLines[number] + 1) + ")";
    throw Failure("Rainfall table " + IntToStr(table) +
                  " in column 61 is neither a standard table nor one the deck "
                  "defines before this card" +
                  (defined.empty() ? std::string() : "; it defines " + defined));
  }
  const int amc = CardInteger(line, MoistureCondition, 2);
  InRange(TQuantity::Amc, amc, CardColumns(line, MoistureCondition));
  const double depth = Required(card, 2, TQuantity::RainDepth, "rain depth");
  const double duration = InRange(TQuantity::Duration, CardReal(line, RainDuration), CardColumns(line, RainDuration));
  std::pair<double, double> curve;
  try {
    curve = StormFacts(StormNames[table], CurveNames[table]);
  } catch (const Exception& error) {
    throw Failure(error.Message);
  }
  // 1 stands for the table as it is only where the table gives depths; a dimensionless table has
  // no depth of its own, and 1 is then an inch.
  const double stormDepth = depth == 1 && curve.first > 0 ? curve.first : depth / 12;
  // 1 (or none) is the curve's own duration, which the event then follows.
  const double stormDuration =
      duration == 1 || duration * SecondsPerHour == curve.second ? 0 : duration * SecondsPerHour;
  const std::string storm =
      "rain of " + FloatToStrG(RoundToDigits(6, stormDepth * 12)) + " in over " +
      FloatToStrG(RoundToDigits(6, (stormDuration > 0 ? stormDuration : curve.second) / SecondsPerHour)) +
      " h from rainfall table " + IntToStr(table) + " (" +
      (StormNames[table] == ProjectName ? "curve " + CurveNames[table] : StormNames[table]) + "), AMC " +
      IntToStr(amc);
  // A duration right against the rainfall table's one column (ending in column 60) is how decks
  // right-align their fields: only boundaries between two fields of numbers are checked.
  RefuseStrayText(Current, DosCardLayout("COMPUT"), storm);
  event.Name = UniqueEventName(name, {});
  // What a blank field stands for is said, naming the event and the storm it runs: a field
  // cleared by a slip, or left blank by a card shifted a column, would run another storm.
  const std::string at = "Line " + IntToStr(Current + 1) + ": ";
  if (label.empty()) ReportChange(at + "no event label in columns 70-71: the event is named " + event.Name);
  if (IsBlankField(line, RainTable))
    ReportChange(at + "no rainfall table in column 61: event " + event.Name + " runs table 2, " + storm);
  if (IsBlankField(line, RainDuration))
    ReportChange(at + "no duration in columns 49-60: event " + event.Name + " runs its rainfall table's own, " +
                 storm);
  if (IsBlankField(line, MoistureCondition))
    ReportChange(at + "no moisture condition in column 63: event " + event.Name + " runs AMC 2, " + storm);
  event.StormType = StormNames[table];
  event.StormCurve = CurveNames[table];
  event.AMC = amc;
  event.StormDepth = stormDepth;
  event.StormDuration = stormDuration;
  event.DurationMode = event.StormDuration > 0 ? TDurationMode::Scale : TDurationMode::Default;
  AddCurrentEvent();
  // The card starts the computation on the rain table's clock: a start after the rain's would cut
  // the runoff that falls before it. The span holds the storm whole instead, and says so.
  if (start != 0)
    ReportChange(at + "the computation starts at " + FloatToStrG(start) + " h, " +
                 (start > 0 ? "after" : "before") + " the rain starts (0 h); the time span starts at 0 h "
                 "instead, so the storm of event " + event.Name + " and its runoff are computed whole, at the "
                 "deck's times");
  Project.Changed(false, true, true);
}

void TDosDeckReader::ReadHydrograph() {
  const int header = Current;
  const std::string line = CurrentLine();
  const double t0 = CardReal(line, HydrographStart) * SecondsPerHour;
  const double dt = CardReal(line, HydrographStep) * SecondsPerHour;
  const double area = CardReal(line, HydrographArea);  // square miles
  const std::vector<int> cards = SkipToEndTable();
  // Said at the READHD card's own line; the reading goes on after the table's end card.
  const auto skip = [&](const std::string& why) {
    const int end = Current;
    Current = header;
    ReportNotProcessed("READHD without " + why + " skipped: " + CardText(line));
    Current = end;
  };
  // A hydrograph without a time step would import as a link that passes nothing.
  if (!(dt > 0)) return skip("a time step");
  // A hydrograph without ordinates is no table the project file can hold.
  if (cards.empty()) return skip("ordinates");
  InRange(TQuantity::Area, area, CardColumns(line, HydrographArea));
  if (CardReal(line, HydrographBaseflow) > 0) ReportNotProcessed("READHD Baseflow not processed");
  RequireFullCards(cards, "READHD");
  TDynamicRealArray ordinates;
  // The ordinates end where the last card's values end, as every table of values of a deck does:
  // its blank fields are no flows of 0 the deck gives (a blank field before a value is refused).
  ForEachCard(cards, [&](const std::string& card) {
    const TDynamicRealArray values = CardValues(card);
    for (std::size_t i = 0; i < values.size(); ++i)
      InRange(TQuantity::Flow, values[i], CardColumns(card, DataFields[i]));
    ordinates.insert(ordinates.end(), values.begin(), values.end());
  });
  const int end = Current;
  Current = header;
  RefuseUnmappedName(HydrographLabel.First, HydrographLabel.Last, "Hydrograph label");
  const std::string label = CardText(CardColumns(line, HydrographLabel));
  auto& link = static_cast<TLink&>(*NewNode(ntLink, label.empty() ? "READHD" : "READHD " + label));
  Current = end;
  auto hydro = std::make_unique<THydro>("Flow");
  hydro->SetValues(std::move(ordinates));
  hydro->SetT0(t0);
  hydro->SetDt(dt);
  hydro->SetArea(MakeHydroArea(0, area * SquareFeetPerSquareMile));
  THydros tables;
  tables.Add(std::move(hydro));
  link.SetManualHydrographs(tables);
  TakeId(link, 1, ReadHdId);
}

// ---- Identifiers ----

void TDosDeckReader::CheckIdentifier(int id) const {
  if (id < 0 || id >= IdentifierCount) throw Failure("Invalid hydrograph identifier " + IntToStr(id));
}

void TDosDeckReader::RequireHydrograph(int id, int column) const {
  if (id <= 0 || !Tagged[id].empty()) return;
  const int taken = TakenAt[id];
  throw Failure("Hydrograph identifier " + IntToStr(id) + " in column " + IntToStr(column) +
                " holds no hydrograph: " +
                (taken >= 0 ? "the card of line " + IntToStr(taken + 1) + " took it, and a hydrograph goes to one place"
                            : std::string("no card before this one puts one out")));
}

void TDosDeckReader::RouteHydrographId(int id, TNode* target, int newTag) {
  if (id <= 0) return;
  CheckIdentifier(id);
  std::vector<TFlowItem> items = std::move(Tagged[id]);
  Tagged[id].clear();
  if (!items.empty() && Current >= 0) TakenAt[id] = Current;
  for (const TFlowItem& item : items) {
    if (target) item.Node->SetOutflow(item.Outflow, target->Number);
    item.Node->GetOutflow(item.Outflow).ImportTag = newTag;
  }
  if (newTag > 0) Tagged[newTag].insert(Tagged[newTag].end(), items.begin(), items.end());
}

void TDosDeckReader::TakeId(TNode& node, int outflow, int id) {
  CheckIdentifier(id);
  if (id == 0) return;
  NameSuperseded(id);
  for (const TFlowItem& item : Tagged[id]) item.Node->GetOutflow(item.Outflow).ImportTag = 0;
  Tagged[id] = {TFlowItem{&node, outflow}};
  node.GetOutflow(outflow).ImportTag = id;
  PutAt[id] = Current;
}

void TDosDeckReader::NameSuperseded(int id) {
  if (Tagged[id].empty() || PutAt[id] < 0) return;
  ReportChange("Line " + IntToStr(Current + 1) + " puts out hydrograph identifier " + IntToStr(id) +
               " again before a card took the hydrograph of line " + IntToStr(PutAt[id] + 1) +
               ", which so reaches no node");
}

void TDosDeckReader::Retag(std::initializer_list<int> inputs, int output) {
  CheckIdentifier(output);
  for (int id : inputs) CheckIdentifier(id);
  // An output that is also an input keeps its hydrographs where they are, so a deck that adds
  // each new hydrograph to a running total moves only the new one, not the whole total again.
  if (output == 0 || std::find(inputs.begin(), inputs.end(), output) == inputs.end()) {
    if (output > 0) NameSuperseded(output);
    for (const TFlowItem& item : Tagged[output]) item.Node->GetOutflow(item.Outflow).ImportTag = 0;
    Tagged[output].clear();
  }
  for (int id : inputs) {
    if (id == 0 || id == output) continue;  // an input named twice is empty the second time
    if (!Tagged[id].empty()) TakenAt[id] = Current;
    for (const TFlowItem& item : Tagged[id]) item.Node->GetOutflow(item.Outflow).ImportTag = output;
    if (output > 0) Tagged[output].insert(Tagged[output].end(), Tagged[id].begin(), Tagged[id].end());
    Tagged[id].clear();
  }
  if (output > 0) PutAt[output] = Current;
}

void TDosDeckReader::NameFlowEnds() {
  std::vector<std::pair<int, std::string>> ends;  // by the line that put each out, in the deck's order
  for (int id = 1; id < IdentifierCount; ++id) {
    if (Tagged[id].empty()) continue;
    // Hydrographs an identifier holds together meet in a link made for them.
    const std::string node = Tagged[id].size() == 1 ? Tagged[id].front().Node->Name : "the link adding them";
    ends.emplace_back(PutAt[id],
                      node + " (hydrograph identifier " + IntToStr(id) + ", line " + IntToStr(PutAt[id] + 1) + ")");
  }
  if (ends.size() < 2) return;
  std::sort(ends.begin(), ends.end());
  std::string text = "The deck's flow ends at " + IntToStr(static_cast<int64_t>(ends.size())) +
                     " nodes, whose hydrographs no card takes: ";
  for (std::size_t i = 0; i < ends.size(); ++i)
    text += (i == 0 ? "" : i + 1 == ends.size() ? " and " : ", ") + ends[i].second;
  ReportChange(text);
}

void TDosDeckReader::AddJunctionLinks() {
  for (int id = 1; id < IdentifierCount; ++id) {
    if (Tagged[id].size() <= 1) continue;
    TNode* link = NewNode(ntLink, "AddHyd");
    RouteHydrographId(id, link, 0);
  }
}

// ---- Layout ----

void TDosDeckReader::LayoutImportedNodes() {
  Project.SetNodeDiam(0.5);
  const int count = Project.Nodes.Count();
  // A lone node is placed too: one left at the origin would count as unplaced and be moved when
  // the project is opened, so the first save would change it.
  if (count == 0) return;
  // Every node is placed at x <= -1, left of where new nodes stand, so a place once taken stays
  // taken: each search can go on from where the last search of the same kind ended instead of
  // trying again every place it found taken before, which made large decks quadratic.
  std::set<std::pair<double, double>> taken;
  auto place = [&taken](TNode& node, double x, double y) {
    if (!taken.insert({x, y}).second) return false;
    node.SetPosition(x, y);
    return true;
  };
  TNode& last = *Project.Nodes[count - 1];
  place(last, -1, 0);
  const double x0 = last.X, y0 = last.Y;
  int unconnectedNext = 2;  // next k to try for a node without a target
  // For each target: the next k of its subcatchments' search, and of its other nodes' search.
  std::map<const TNode*, std::pair<int, int>> nextByTarget;
  for (int i = count - 2; i >= 0; --i) {
    TNode& node = *Project.Nodes[i];
    const TNode* target = Project.FindNode(node.GetOutflowTarget(1));
    if (!target) {
      while (!place(node, x0, y0 + unconnectedNext)) unconnectedNext += 2;
      continue;
    }
    auto& [subcatNext, otherNext] = nextByTarget.try_emplace(target, 1, 0).first->second;
    const double x = target->X, y = target->Y;
    if (node.Type == ntSubcat) {
      for (;; subcatNext += 2) {
        const int k = subcatNext;
        if (place(node, x, y + k) || place(node, x - 1, y + k) || place(node, x - 1, y + k + 1) ||
            place(node, x, y + k + 1))
          break;
      }
    } else {
      while (!place(node, x - 1, y + otherNext)) otherNext += 2;
    }
  }
}

}  // namespace

TImportReport ImportTR20Dos(const std::string& fileName, TProject& project, TImportProgress* progress) {
  TDosDeckReader reader(project, fileName, progress);
  reader.Read();
  return reader.Report();
}
