// DOS TR-20 deck cards by column: the layouts of the cards the reader converts and the checks
// that a card holds text only in its fields.
#include "exchange/DosCards.h"

#include "exchange/TR20.h"
#include "platform/Exception.h"
#include "project/Sutils.h"
#include "project/Utils.h"

using namespace DosCard;

namespace {

// The fields of a control card: standard control cards and the headers of rating tables.
std::vector<TDosField> ControlFields() {
  return {CodeField,   NameField,   OperationField, XsectField,       StructField,      IdFields[0],
          IdFields[1], IdFields[2], ControlValues[1], ControlValues[2], ControlValues[3], IdentField};
}

const std::vector<TDosCardLayout> Layouts = [] {
  std::vector<TDosCardLayout> layouts = {
      {"data", "", '8', -1,
       {CodeField, DataFields[0], DataFields[1], DataFields[2], DataFields[3], DataFields[4], IdentField}},
      {"ENDTBL", "ENDTBL", '9', -1, {CodeField, EndTableName, IdentField}},
      {"XSECTN", "XSECTN", '2', -1, ControlFields()},
      {"STRUCT", "STRUCT", '3', -1, ControlFields()},
      {"DIMHYD", "DIMHYD", '4', -1, {CodeField, NameField, DimHydIncrement, IdentField}},
      {"RAINFL", "RAINFL", '5', -1, {CodeField, NameField, RainfallNumber, RunoffOption, TimeIncrement, IdentField}},
      {"INCREM", "INCREM", '7', 6, {CodeField, NameField, OperationField, TimeIncrement, IdentField}},
      {"COMPUT", "COMPUT", '7', 7,
       {CodeField, NameField, OperationField, ComputeFrom, ComputeTo, StartTime, RainDepth, RainDuration, RainTable, MoistureCondition,
        EventLabel, EventName}},
      {"READHD identifier", "", '7', 8, {CodeField, NameField, OperationField, ReadHdIdentifier, IdentField}},
      {"READHD", "READHD", '7', 9,
       {CodeField, NameField, OperationField, HydrographStart, HydrographStep, HydrographArea, HydrographBaseflow,
        HydrographLabel}},
  };
  const char* const standard[] = {"RUNOFF", "RESVOR", "REACH", "ADDHYD", "SAVMOV", "DIVERT"};
  for (int operation = 1; operation <= 6; ++operation)
    layouts.push_back({standard[operation - 1], standard[operation - 1], '6', operation, ControlFields()});
  return layouts;
}();

// "a RUNOFF", "an XSECTN".
std::string WithArticle(const std::string& card) {
  return (std::string("AEIOUX").find(card[0]) == std::string::npos ? "a " : "an ") + card;
}

}  // namespace

const TDosField* TDosCardLayout::NameField() const {
  for (const TDosField& field : Fields)
    if (std::string(field.What) == DosCard::NameField.What) return &field;
  return nullptr;
}

const std::vector<TDosCardLayout>& DosCardLayouts() { return Layouts; }

const TDosCardLayout& DosCardLayout(const char* card) {
  for (const TDosCardLayout& layout : Layouts)
    if (std::string(layout.Card) == card) return layout;
  throw InternalError(std::string("No layout of a ") + card + " card");
}

const TDosCardLayout* FindDosCardLayout(char code, int operation) {
  for (const TDosCardLayout& layout : Layouts)
    if (layout.Code == code && layout.Operation == operation) return &layout;
  return nullptr;
}

const TDosCardLayout* DosCardLayoutOf(const std::string& line, bool inTable) {
  if (line.empty()) return nullptr;
  const char code = DosCardCode(line);
  if (inTable) {
    if (line.size() >= 2 && line[1] == '9') return &DosCardLayout("ENDTBL");
    return code == '8' || code == ' ' ? &DosCardLayout("data") : nullptr;
  }
  if (code >= '2' && code <= '5') return FindDosCardLayout(code, -1);
  if (code != '6' && code != '7') return nullptr;
  try {
    return FindDosCardLayout(code, CardInteger(line, OperationField));
  } catch (const ECardField&) {
    return nullptr;
  }
}

char DosCardCode(const std::string& line) {
  const char code = line[0] == ' ' && line.size() > 1 ? line[1] : line[0];
  return code >= 'a' && code <= 'z' ? static_cast<char>(code - 'a' + 'A') : code;
}

// ---- Fields read by column ----

std::string CardColumns(const std::string& line, const TDosField& field) {
  return CardColumns(line, field.First, field.Last);
}

double CardReal(const std::string& line, const TDosField& field) { return CardReal(line, field.First, field.Last); }

int CardInteger(const std::string& line, const TDosField& field, int blank) {
  return CardInteger(line, field.First, field.Last, blank);
}

bool IsBlankField(const std::string& line, const TDosField& field) { return Trim(CardColumns(line, field)).empty(); }

std::string ColumnsText(int first, int last) {
  return first == last ? "column " + IntToStr(first) : "columns " + IntToStr(first) + "-" + IntToStr(last);
}

std::string ColumnsText(const TDosField& field) { return ColumnsText(field.First, field.Last); }

TDynamicRealArray CardValues(const std::string& line) {
  TDynamicRealArray values;
  bool blankSeen = false;
  for (const TDosField& field : DataFields) {
    const bool blank = IsBlankField(line, field);
    if (!blank && blankSeen) throw ECardField("Blank field before the value in " + ColumnsText(field));
    blankSeen |= blank;
    if (!blank) values.push_back(CardReal(line, field));
  }
  return values;
}

double RequiredField(const std::string& line, const TDosField& field, const char* what) {
  if (IsBlankField(line, field)) throw ECardField(std::string("Missing ") + what + " in " + ColumnsText(field));
  return CardReal(line, field);
}

// ---- The checks of a card's columns ----

std::string StrayTextFault(const std::string& line, const TDosCardLayout& layout, const std::string& asRead) {
  const std::string shifted = ": is the card shifted a column? " +
                              (asRead.empty() ? std::string("Write") : "As read, it would run " + asRead + "; write") +
                              " each value within its field's columns";
  const std::vector<TDosField>& fields = layout.Fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const bool last = i + 1 == fields.size();
    const int first = fields[i].Last + 1;
    const std::string gap = CardColumns(line, first, last ? static_cast<int>(line.size()) : fields[i + 1].First - 1);
    const std::size_t begin = gap.find_first_not_of(' ');
    if (begin == std::string::npos) continue;
    const std::size_t end = gap.find_last_not_of(' ');
    const std::string beside =
        " (" + std::string(fields[i].What) + " is " + ColumnsText(fields[i]) +
        (last ? ", its last field)" : ", " + std::string(fields[i + 1].What) + " " + ColumnsText(fields[i + 1]) + ")");
    return "'" + MarkControlCharacters(gap.substr(begin, end - begin + 1)) + "' in " +
           ColumnsText(first + static_cast<int>(begin), first + static_cast<int>(end)) + ", which no field of " +
           WithArticle(layout.Card) + " card holds" + beside + shifted;
  }
  // A value right against a field of another kind (a duration ending in column 60 beside the
  // rainfall table's one column) is how decks right-align their fields: only numbers meeting
  // numbers are read as one value across two fields.
  for (std::size_t i = 0; i + 1 < fields.size(); ++i)
    if (fields[i].Kind == Real && fields[i + 1].Kind == Real && fields[i].Last + 1 == fields[i + 1].First)
      if (const std::string across = TextAcrossFields(line, fields[i].Last); !across.empty()) return across + shifted;
  try {
    for (const TDosField& field : fields) switch (field.Kind) {
        case Code:
          if (const std::string code = Trim(CardColumns(line, field)); code.size() > 1)
            return "'" + MarkControlCharacters(code) + "' in " + ColumnsText(field) +
                   ", where a card's code stands alone";
          break;
        case Integer: CardInteger(line, field); break;
        case Real: CardReal(line, field); break;
        case Text: break;
      }
  } catch (const ECardField& error) {
    return error.Message;
  }
  return {};
}

std::string ShiftedNameFault(const std::string& line) {
  const std::string head = UpperCase(CardColumns(line, 1, DosCard::NameField.Last + 3));
  const TDosCardLayout* named = nullptr;
  std::size_t at = std::string::npos;
  for (const TDosCardLayout& layout : Layouts)
    if (const std::size_t found = *layout.Name ? head.find(layout.Name) : std::string::npos; found < at) {
      at = found;
      named = &layout;
    }
  if (!named) return {};
  const std::string name = named->Name;
  const TDosField& field = *named->NameField();
  const int column = static_cast<int>(at) + 1;
  if (column != field.First)
    return name + " in " + ColumnsText(column, column + static_cast<int>(name.size()) - 1) +
           ", where the card's name stands in " + ColumnsText(field) +
           ": is the card shifted a column? Write each value within its field's columns";
  if (const char code = DosCardCode(line); code != named->Code)
    return "The card named " + name + " has " +
           (code == ' ' ? std::string("no code") : "the code '" + MarkControlCharacters(std::string(1, code)) + "'") +
           " in columns 1-2, where " + WithArticle(name) + " card's code is " + std::string(1, named->Code) +
           ": give the card its code";
  return {};
}
