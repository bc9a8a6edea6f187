// Every reader of outside files, fed mutants of its real-form fixture generated from what it
// declares: for every key, column and reference field it knows (its own tables of keys and
// columns, the range table, the reference keys), each given twice (next to itself and far away),
// blanked, removed, its column dropped, combined with a repeated row, moved to each bound of its
// range and one step past (and past the method's own limits, written here), a reference pointed
// at every node kind and at nothing, a time moved to other valid values, a name given a character
// Windows-1252 has no form for; and every line cut, marked, noted or given other line ends. Each
// mutant is judged by ImportMutants.h: refused naming the line it mutated (both lines of a pair),
// the file's own project, or one that differs exactly where the messages say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "BdatWriter.h"
#include "ImportMutants.h"
#include "SubcatCsvSupport.h"
#include "UnitLabelSizes.h"
#include "exchange/CsvImport.h"
#include "exchange/DosCards.h"
#include "exchange/DrawingImport.h"
#include "exchange/Import5.h"
#include "exchange/TR20.h"
#include "exchange/TR20Import.h"
#include "project/Csv.h"
#include "project/LoadRecords.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectHeader.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/ValueRanges.h"
#include "runoff/RainEvent.h"
#include "runoff/Tc.h"

namespace {

const std::string Fixtures = std::string(PLUVEXIS_FIXTURES) + "/exchange/";
const std::string Note = "* checked by the county";

// Columns of a line, counted from 1, both ends included.
struct TSpan {
  int First, Last;
};

// A field of a fixed-column file as the format defines it: its line, its columns, and what it
// holds.
struct TField {
  int Line;
  TSpan Columns;
};
struct TRangedField {
  TField Field;
  TQuantity Quantity;
  bool Positive = false;  // a value of 0 there is a missing one
};
// A field that names a record of the file (a cross-section, a hydrograph, a distribution): the
// values it may name, and one it names nothing with.
struct TReferenceField {
  TField Field;
  std::vector<std::string> Names;
  std::string Nothing;
  bool Own = false;  // the record's own name: one another record holds is a name given twice
};

// The text with the field set to the value, padded or cut to its width; a value with a character
// of several bytes in UTF-8 keeps its columns as characters.
std::string WithField(const std::string& text, const TField& field, const std::string& value) {
  std::vector<std::string> lines = LinesWithEnds(text);
  std::string& target = lines[static_cast<std::size_t>(field.Line - 1)];
  const std::string end = target.substr(WithoutEnd(target).size());
  std::string kept = WithoutEnd(target);
  const auto first = static_cast<std::size_t>(field.Columns.First - 1);
  const auto width = static_cast<std::size_t>(field.Columns.Last - field.Columns.First + 1);
  if (kept.size() < first + width) kept.resize(first + width, ' ');
  const std::size_t extra = value.find(Unmapped) == std::string::npos ? 0 : Unmapped.size() - 1;
  kept.replace(first, width, (value + std::string(width, ' ')).substr(0, width + extra));
  target = kept + end;
  return Joined(lines);
}

std::string FieldText(const std::string& text, const TField& field) {
  const std::string line = WithoutEnd(LinesWithEnds(text)[static_cast<std::size_t>(field.Line - 1)]);
  const auto first = static_cast<std::size_t>(field.Columns.First - 1);
  return first >= line.size() ? std::string() : Trim(line.substr(first, static_cast<std::size_t>(field.Columns.Last) - first));
}

// The line's kind in a fixed-column file: where its first character stands and, for a data card,
// its code; a run of lines of one kind is a table or a run of cards.
std::string LineKind(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return IntToStr(static_cast<int64_t>(first)) + (first == 0 ? std::string(1, line[0]) : std::string());
}

// Where a line's copy goes to stand far from it: after the other end of its run of lines of the
// same kind (before its run for its run's last line); 0 for a line alone of its kind.
std::function<int(int)> FarInRun(const std::string& text) {
  std::vector<std::string> kinds;
  for (const std::string& line : LinesWithEnds(text)) kinds.push_back(LineKind(WithoutEnd(line)));
  return [kinds](int line) {
    const auto k = static_cast<std::size_t>(line - 1);
    if (kinds[k].empty()) return 0;
    std::size_t first = k, last = k;
    while (first > 0 && kinds[first - 1] == kinds[k]) --first;
    while (last + 1 < kinds.size() && kinds[last + 1] == kinds[k]) ++last;
    if (last > k) return static_cast<int>(last + 1);
    return first < k ? static_cast<int>(first) : 0;
  };
}

// A number in other forms that fit a field of width columns: with trailing zeros, in scientific
// form with the fewest digits that keep its value.
std::vector<std::string> FixedForms(const std::string& number, std::size_t width) {
  std::vector<std::string> forms;
  if (number.empty() || !std::isfinite(StrToFloatDef(number, NAN))) return forms;
  const double value = StrToFloatLoose(number);
  if (number.find_first_of("eE") == std::string::npos)
    forms.push_back(number + (number.find('.') == std::string::npos ? ".00" : "00"));
  for (int digits = 1; digits < 8; ++digits) {
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.*E", digits, value);
    if (StrToFloatLoose(scientific) == value) {
      forms.push_back(scientific);
      break;
    }
  }
  std::erase_if(forms, [&](const std::string& form) { return form.size() > width; });
  return forms;
}

// Fixed-column files: the line mutants, every field (a run of characters between blanks) blanked,
// each column span deleted from every line, each ranged number at its bounds and past them, each
// time moved, each reference pointed at every record of its kind and at none, each name given a
// character Windows-1252 has no form for.
// isRecord: whether a line is a card or row of its own (its copy a pair), not a header.
std::vector<TMutant> FixedColumnMutants(const std::string& text, const std::vector<TSpan>& columns,
                                        const std::vector<TRangedField>& numbers, const std::vector<TField>& times,
                                        const std::vector<TReferenceField>& references,
                                        const std::vector<TField>& names, const std::function<bool(const std::string&)>& isRecord) {
  std::vector<TMutant> mutants;
  const std::vector<std::string> lines = LinesWithEnds(text);
  AddLineMutants(text, Note, mutants, [](int line) { return line; }, FarInRun(text),
                 [&](int line) { return isRecord(lines[static_cast<std::size_t>(line - 1)]); });
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line = WithoutEnd(lines[k]);
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        ++i;
        continue;
      }
      const std::size_t end = std::min(line.find(' ', i), line.size());
      std::vector<std::string> blanked = lines;
      blanked[k].replace(i, end - i, std::string(end - i, ' '));
      mutants.push_back({"field at column " + IntToStr(static_cast<int64_t>(i + 1)) + " of line " +
                             IntToStr(static_cast<int64_t>(k + 1)) + " blanked",
                         Joined(blanked), {static_cast<int>(k + 1)}});
      i = end;
    }
  }
  for (const TSpan& span : columns) {
    std::vector<std::string> cut = lines;
    for (std::string& line : cut) {
      const std::string end = line.substr(WithoutEnd(line).size());
      std::string kept = WithoutEnd(line);
      if (kept.size() >= static_cast<std::size_t>(span.First))
        kept.erase(static_cast<std::size_t>(span.First - 1), static_cast<std::size_t>(span.Last - span.First + 1));
      line = kept + end;
    }
    mutants.push_back({"columns " + IntToStr(span.First) + "-" + IntToStr(span.Last) + " deleted", Joined(cut), {}});
  }
  const auto at = [](const TField& field) { return " of line " + IntToStr(field.Line); };
  for (const TRangedField& number : numbers) {
    const TBoundValues values = BoundValues(number.Quantity, number.Positive, MethodLiterals(number.Quantity));
    // The same value written another way, within the field's columns: the same project.
    const std::string own = FieldText(text, number.Field);
    const std::size_t width = static_cast<std::size_t>(number.Field.Columns.Last - number.Field.Columns.First + 1);
    for (const std::string& form : FixedForms(own, width))
      mutants.push_back({"value" + at(number.Field) + " written as " + form, WithField(text, number.Field, form),
                         {number.Field.Line}, TMutantKind::Same});
    // A step cut to a tenth: a table of steps then spans a tenth of its time (a whole hour, which
    // a writer may think it need not say).
    if (number.Quantity == TQuantity::TimeStep && StrToFloatDef(own, 0) > 0)
      mutants.push_back({"value" + at(number.Field) + " cut to a tenth",
                         WithField(text, number.Field, FloatToStrG(StrToFloatDef(own, 0) / 10)), {number.Field.Line},
                         TMutantKind::Valid});
    for (const std::string& value : values.Valid)
      mutants.push_back({"value" + at(number.Field) + " at its bound " + value, WithField(text, number.Field, value),
                         {number.Field.Line}, TMutantKind::Valid});
    for (const std::string& value : values.Past)
      mutants.push_back({"value" + at(number.Field) + " pushed to " + value, WithField(text, number.Field, value),
                         {number.Field.Line}});
  }
  for (const TField& time : times)
    for (const char* hours : {"1.0", "10.0", "30.0"})
      mutants.push_back({"time" + at(time) + " moved to " + hours, WithField(text, time, hours), {time.Line},
                         TMutantKind::Valid});
  for (const TReferenceField& reference : references) {
    for (const std::string& name : reference.Names)
      if (name != FieldText(text, reference.Field))
        mutants.push_back({"reference" + at(reference.Field) + " pointed at " + name,
                           WithField(text, reference.Field, name), {reference.Field.Line},
                           reference.Own ? TMutantKind::Fault : TMutantKind::Valid});
    mutants.push_back({"reference" + at(reference.Field) + " pointed at nothing",
                       WithField(text, reference.Field, reference.Nothing), {reference.Field.Line}});
  }
  for (const TField& name : names) {
    const std::string kept = FieldText(text, name);
    mutants.push_back({"name" + at(name) + " with U+505C", WithField(text, name, kept.substr(0, 2) + Unmapped + kept.substr(2)),
                       {name.Line}});
  }
  return mutants;
}

// ---- Comma-separated tables ----

// A cell's range where the reader declares one: its column's, or the segment's method's own.
struct TCellRange {
  TQuantity Quantity;
  bool Positive;
};
using TCellRanges = std::function<std::optional<TCellRange>(const TCsvRow& row, const TTableColumn& column)>;
// Whether the row's kind reads a computed column as one of its inputs (a direct entry's time).
using TTakesColumn = std::function<bool(const TCsvRow& row, const TTableColumn& column)>;

// The file's line of each line of a table made from its rows (records in the same order, but
// one put in at index insertedRow when it is not negative): a record's lines take the file's
// record's first line, less a line it does not have.
std::vector<int> PlainLinesOf(const std::vector<TCsvRow>& plain, const std::vector<TCsvRow>& mutant, int insertedRow = -1) {
  std::vector<int> lines;
  std::size_t p = 0;
  for (std::size_t m = 0; m < mutant.size(); ++m) {
    const int next = m + 1 < mutant.size() ? mutant[m + 1].Line : mutant[m].Line + (mutant[m].End.empty() ? 0 : 1);
    const bool putIn = static_cast<int>(m) == insertedRow;
    for (int line = mutant[m].Line; line < next; ++line)
      lines.push_back(putIn ? -1 : plain[p].Line + std::min(line - mutant[m].Line, (p + 1 < plain.size() ? plain[p + 1].Line : plain[p].Line + 1) - plain[p].Line - 1));
    if (!putIn) ++p;
  }
  return lines;
}

TCsvRow WithoutCell(TCsvRow row, std::size_t cell) {
  if (cell < row.Cells.size()) row.Cells.erase(row.Cells.begin() + static_cast<std::ptrdiff_t>(cell));
  return row;
}

// A number as a comma-decimal locale writes it, quoted: 2 as "2,5", 0.02 as "0,02".
std::string DecimalComma(std::string value) {
  value = Trim(value);
  if (const std::size_t point = value.find('.'); point != std::string::npos)
    value[point] = ',';
  else
    value += ",5";
  return "\"" + value + "\"";
}

std::string OtherCase(const std::string& text) {
  std::string other = text;
  for (char& c : other)
    c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                    : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return other;
}

// Each row given again next to itself, its number cell blank so that it is known by what it says,
// as the reader declares its columns: with a cell of the subcatchment's own blank ("keep"), a
// computed cell its kind does not read blank or stale, a describing cell in another case or
// format, each the row given twice; and with a describing number halved, a row of its own, which
// is never taken for a copy.
void AddRowMeaningMutants(const std::vector<TCsvRow>& rows, std::span<const TTableColumn> declared, int numberColumn,
                          const TTakesColumn& takes, std::vector<TMutant>& mutants) {
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const TCsvRow& row = rows[r];
    const auto copied = [&](const std::string& how, std::size_t cell, const std::string& value, TMutantKind kind) {
      std::vector<TCsvRow> twice = rows;
      TCsvRow copy = row;
      if (numberColumn >= 0 && static_cast<std::size_t>(numberColumn) < copy.Cells.size())
        copy.Cells[static_cast<std::size_t>(numberColumn)].clear();
      copy.Cells[cell] = value;
      twice.insert(twice.begin() + static_cast<std::ptrdiff_t>(r + 1), copy);
      const std::vector<TCsvRow> numbered = CsvRows(CsvText(twice));
      TMutant mutant{"row of line " + IntToStr(row.Line) + " given again with its " + how, CsvText(twice),
                     {numbered[r].Line, numbered[r + 1].Line}, kind};
      if (kind == TMutantKind::Kept) mutant.Lines = {numbered[r + 1].Line};
      mutant.PlainLines = PlainLinesOf(rows, numbered, static_cast<int>(r + 1));
      mutants.push_back(mutant);
    };
    for (const TTableColumn& column : declared) {
      const int c = CsvColumn(rows, column.Heading);
      if (c < 0 || static_cast<std::size_t>(c) >= row.Cells.size() || !column.Read) continue;
      if (column.Kind == TColumnKind::RowNumber || column.Kind == TColumnKind::NodeNumber) continue;
      const auto cell = static_cast<std::size_t>(c);
      const std::string kept = Trim(row.Cells[cell]);
      if (kept.empty()) continue;
      const std::string heading = column.Heading;
      const bool computed = column.Role == TColumnRole::Computed && !takes(row, column);
      if (column.Role == TColumnRole::Subcatchment || computed) {
        copied(heading + " blank", cell, "", TMutantKind::Pair);
        if (computed) copied(heading + " stale", cell, FloatToStrG(StrToFloatDef(kept, 0) * 2 + 1), TMutantKind::Pair);
        continue;
      }
      if (column.Kind == TColumnKind::Text) {
        if (OtherCase(kept) != kept) copied(heading + " in another case", cell, OtherCase(kept), TMutantKind::Pair);
        continue;
      }
      copied(heading + " written another way", cell, kept + (kept.find('.') == std::string::npos ? ".00" : "0"),
             TMutantKind::Pair);
      if (const double value = StrToFloatDef(kept, 0); value > 0)
        copied(heading + " halved", cell, FloatToStrG(value / 2), TMutantKind::Kept);
    }
  }
}

// Each number column's heading with a unit of another kind than its quantity's (a unitless
// quantity: any unit of a scale): refused by the heading line, never converted as that kind.
void AddHeadingUnitMutants(const std::vector<TCsvRow>& rows, std::span<const TTableColumn> declared,
                           std::vector<TMutant>& mutants) {
  static const std::pair<const char*, TUnitType> units[] = {
      {"acres", TUnitType::Area}, {"ft", TUnitType::Length}, {"min", TUnitType::Time}, {"cfs", TUnitType::Flow}};
  for (const TTableColumn& column : declared) {
    const int c = CsvColumn(rows, column.Heading);
    if (c < 0 || column.Kind != TColumnKind::Number || !column.Read) continue;
    const TUnitType own = column.Quantity ? UnitTypeOfQuantity(*column.Quantity) : TUnitType::None;
    for (const auto& [label, type] : units) {
      if (type == own) continue;
      std::vector<TCsvRow> changed = rows;
      changed[0].Cells[static_cast<std::size_t>(c)] = "\"" + std::string(column.Heading) + " (" + label + ")\"";
      mutants.push_back({"heading " + std::string(column.Heading) + " in " + label, CsvText(changed), {1},
                         TMutantKind::Refused, 1, PlainLinesOf(rows, CsvRows(CsvText(changed)))});
      break;
    }
  }
}

// A value of a column given in the label from, in the label to, as their published definitions
// size them (UnitLabelSizes.h, never the reader's table): a dimension scaled, a ratio turned where
// one reads a rise over a run and the other a run over a rise (a length over a length is the
// column's own ratio: side is the column's, a rise over a run or not). None where the value has no
// such form (0 as run over rise).
std::optional<double> Converted(double value, const TLabelSize& from, const TLabelSize& to, bool runOverRise) {
  using enum TLabelKind;
  const auto ratioOf = [&](const TLabelSize& label) {  // the label's reading: true for a run over a rise
    return label.Kind == RunOverRise || ((label.Kind == LengthOverLength || label.Kind == Plain) && runOverRise);
  };
  const bool ratio = from.Kind == Slope || from.Kind == RunOverRise || from.Kind == LengthOverLength ||
                     to.Kind == Slope || to.Kind == RunOverRise || to.Kind == LengthOverLength;
  if (!ratio) return value * from.Size / to.Size;
  double rise = ratioOf(from) ? (value != 0 ? 1 / value : NAN) : value * from.Size;  // rise over run
  if (!std::isfinite(rise)) return std::nullopt;
  const double converted = ratioOf(to) ? (rise != 0 ? 1 / rise : NAN) : rise / to.Size;
  return std::isfinite(converted) ? std::optional(converted) : std::nullopt;
}

// Each number column's heading given every unit label its reader takes for the column's quantity,
// the column's values converted into it as the label's definition sizes it, and with the label
// written with its abbreviation's period, in capitals and after the heading's closing quote: each
// the same table, read to the same project.
void AddHeadingUnitFormMutants(const std::vector<TCsvRow>& rows, std::span<const TTableColumn> declared,
                               std::vector<TMutant>& mutants) {
  const auto& sizes = PublishedLabelSizes();
  for (const TTableColumn& column : declared) {
    const int c = CsvColumn(rows, column.Heading);
    if (c < 0 || column.Kind != TColumnKind::Number || !column.Read || !column.Quantity) continue;
    const auto cell = static_cast<std::size_t>(c);
    std::string own = rows[0].Cells[cell];
    std::erase(own, '"');
    const std::size_t open = own.find('('), close = own.rfind(')');
    own = open == std::string::npos || close < open ? std::string() : Trim(own.substr(open + 1, close - open - 1));
    ASSERT_TRUE(sizes.count(own)) << "the fixture's unit " << own;
    const TUnitKind kind = UnitKindOfQuantity(*column.Quantity);
    const bool runOverRise = kind.Ratio == TRatioKind::RunOverRise;
    const auto mutant = [&](const std::string& name, const std::string& heading, const std::string& label) {
      std::vector<TCsvRow> changed = rows;
      changed[0].Cells[cell] = heading;
      for (std::size_t r = 1; r < changed.size(); ++r) {
        if (cell >= changed[r].Cells.size() || Trim(changed[r].Cells[cell]).empty()) continue;
        const double was = StrToFloatLoose(Trim(changed[r].Cells[cell]));
        const std::optional<double> value = Converted(was, sizes.at(own), sizes.at(label), runOverRise);
        if (!value) return;
        // In the fewest digits that convert back to the value to the bit (1.5 feet in inches is 18,
        // not 18.000000000000004); a value no digits give so (10 minutes in hours) is no same table.
        std::string text;
        for (int digits = 15; digits <= 17 && text.empty(); ++digits) {
          char written[40];
          std::snprintf(written, sizeof written, "%.*g", digits, *value);
          if (Converted(StrToFloatLoose(written), sizes.at(label), sizes.at(own), runOverRise) == was) text = written;
        }
        if (text.empty()) return;
        changed[r].Cells[cell] = text;
      }
      mutants.push_back({"heading " + std::string(column.Heading) + " " + name, CsvText(changed), {}, TMutantKind::Same,
                         0, PlainLinesOf(rows, CsvRows(CsvText(changed)))});
    };
    for (const TDataUnitLabelEntry& entry : AllDataUnitLabels()) {
      const std::string& label = entry.Label;
      if (label.empty()) continue;
      try {
        ParseDataUnitsOf(TUnitsSystem::English, label, kind, column.Heading);
      } catch (const Exception&) {
        continue;  // a unit the column does not take
      }
      ASSERT_TRUE(sizes.count(label)) << "a unit the reader takes that no definition sizes: " << label;
      mutant("in " + label, "\"" + std::string(column.Heading) + " (" + label + ")\"", label);
      if (label == own && !label.empty() && std::isalpha(static_cast<unsigned char>(label.back()))) {
        mutant("in " + label + ".", "\"" + std::string(column.Heading) + " (" + label + ".)\"", label);
        mutant("in capitals", "\"" + UpperCase(std::string(column.Heading) + " (" + label + ")") + "\"", label);
        mutant("with its unit after its closing quote", "\"" + std::string(column.Heading) + "\" (" + label + ")", label);
      }
    }
  }
}

// Each cell of the first row that gives one, as a spreadsheet or another program may write it
// and the user sees it: between blanks of every kind, and as a formula of one text (="1S"), quoted
// or not: the same table. A node number with a character nobody sees inside it (a no-break space,
// a soft hyphen) is refused by its line, with its subcatchment kept.
void AddShownCellMutants(const std::vector<TCsvRow>& rows, std::span<const TTableColumn> declared,
                         std::vector<TMutant>& mutants) {
  static const std::pair<const char*, const char*> blanks[] = {
      {"no-break spaces", "\xC2\xA0"}, {"thin spaces", "\xE2\x80\x89"}, {"narrow no-break spaces", "\xE2\x80\xAF"},
      {"ideographic spaces", "\xE3\x80\x80"}, {"a tab and a no-break space", "\t\xC2\xA0"}};
  for (const TTableColumn& column : declared) {
    const int c = CsvColumn(rows, column.Heading);
    if (c < 0 || !column.Read) continue;
    const auto cell = static_cast<std::size_t>(c);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (cell >= rows[r].Cells.size() || Trim(rows[r].Cells[cell]).empty()) continue;
      const std::string kept = Trim(rows[r].Cells[cell]);
      const bool quoted = kept.size() > 1 && kept.front() == '"' && kept.back() == '"';
      const std::string text = quoted ? kept.substr(1, kept.size() - 2) : kept;  // doubled quotes kept
      const auto with = [&](const std::string& name, const std::string& value, TMutantKind kind) {
        std::vector<TCsvRow> changed = rows;
        changed[r].Cells[cell] = value;
        mutants.push_back({std::string(column.Heading) + " of line " + IntToStr(rows[r].Line) + " " + name,
                           CsvText(changed), {rows[r].Line}, kind, rows[r].Line});
      };
      for (const auto& [name, blank] : blanks) {
        const std::string between = std::string(blank) + text + blank;
        with("between " + std::string(name), quoted || between.find('\t') != std::string::npos ? "\"" + between + "\"" : between,
             TMutantKind::Same);
      }
      // On one side alone, the cell's other end is what it shows.
      for (const std::string& beside : {"\xC2\xA0" + text, text + "\xC2\xA0"})
        with(std::string(beside.starts_with("\xC2") ? "after" : "before") + " a no-break space",
             quoted ? "\"" + beside + "\"" : beside, TMutantKind::Same);
      std::string formula = "=\"";
      for (const char ch : text) formula += ch == '"' ? "\"\"" : std::string(1, ch);  // a doubled quote stays doubled
      formula += "\"";
      std::string written;
      for (const char ch : formula) written += ch == '"' ? "\"\"" : std::string(1, ch);
      with("as a text formula", "\"" + written + "\"", TMutantKind::Same);
      if (!quoted) with("as a text formula unquoted", formula, TMutantKind::Same);
      if (column.Kind == TColumnKind::NodeNumber && text.size() > 1)
        for (const char* hidden : {"\xC2\xA0", "\xC2\xAD"})
          with("with U+" + std::string(hidden[1] == '\xA0' ? "00A0" : "00AD") + " inside",
               text.substr(0, 1) + hidden + text.substr(1), TMutantKind::LineRefused);
      break;  // the first row that gives the column
    }
  }
}

// A number cell written another way: with the decimal mark, its whole part grouped by thousands
// (a '\0' mark: not grouped; groupWhole: whole numbers too), with at least minDecimals decimals,
// quoted where it holds a comma. A cell that is no plain decimal number stays as it is.
std::string NumberWrittenAs(const std::string& cell, char decimal, char thousands, std::size_t minDecimals,
                            bool groupWhole) {
  static const std::regex plainNumber(R"(^(-?)([0-9]+)(?:\.([0-9]+))?$)");
  std::smatch match;
  const std::string number = Trim(cell);
  if (!std::regex_match(number, match, plainNumber)) return cell;
  std::string whole = match[2], fraction = match[3];
  if (fraction.size() < minDecimals) fraction.append(minDecimals - fraction.size(), '0');
  if (thousands != '\0' && (groupWhole || !fraction.empty()))
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, 1, thousands);
  std::string text = std::string(match[1]) + whole + (fraction.empty() ? "" : std::string(1, decimal) + fraction);
  return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
}

// The file's own numbers written as spreadsheets of either decimal mark write them: every number
// with a decimal comma, with a decimal comma and at least three decimals ("2,000" for 2, beside
// "0,020"), with a decimal comma and its thousands grouped by points, and with a decimal point and
// its thousands grouped by commas. Each is the same file, read to the same project.
void AddDecimalMarkMutants(const std::vector<TCsvRow>& rows, std::span<const TTableColumn> declared,
                           std::vector<TMutant>& mutants) {
  struct TForm {
    const char* Name;
    char Decimal, Thousands;
    std::size_t MinDecimals;
    bool GroupWhole;
  };
  static const TForm forms[] = {{"every number with a decimal comma", ',', '\0', 0, false},
                                {"every number with a decimal comma and three decimals", ',', '\0', 3, false},
                                {"every number with a decimal comma, its thousands grouped by points", ',', '.', 0, false},
                                {"every number with its thousands grouped by commas", '.', ',', 0, true}};
  const std::string plain = CsvText(rows);
  for (const TForm& form : forms) {
    std::vector<TCsvRow> changed = rows;
    for (const TTableColumn& column : declared) {
      const int c = CsvColumn(rows, column.Heading);
      if (c < 0 || column.Kind != TColumnKind::Number || !column.Read) continue;
      for (std::size_t r = 1; r < changed.size(); ++r)
        if (static_cast<std::size_t>(c) < changed[r].Cells.size()) {
          std::string& cell = changed[r].Cells[static_cast<std::size_t>(c)];
          cell = NumberWrittenAs(cell, form.Decimal, form.Thousands, form.MinDecimals, form.GroupWhole);
        }
    }
    if (CsvText(changed) != plain) mutants.push_back({form.Name, CsvText(changed), {}, TMutantKind::Same});
  }
}

// The line mutants, then for each declared column each row's cell blanked, removed, given twice,
// at its bounds and past them, in a comma-decimal form, a name's given U+505C, a node number
// pointed at every node kind and at none; the column given twice and dropped; each row given
// twice, next to itself and far away, with its number cells blank and with its number column
// dropped; the file's numbers with either decimal mark; and the table saved with other separators.
std::vector<TMutant> CsvMutants(const std::string& text, std::span<const TTableColumn> declared,
                                const TCellRanges& ranges, const std::vector<std::string>& nodeNumbers,
                                const std::set<std::string>& subcatNumbers, const TTakesColumn& takes) {
  std::vector<TMutant> mutants;
  const std::vector<TCsvRow> rows = CsvRows(text);
  const int lastRow = static_cast<int>(rows.size()) - 1;
  AddLineMutants(
      text, Note, mutants,
      [&](int line) {
        int start = 1;
        for (const TCsvRow& row : rows)
          if (row.Line <= line) start = row.Line;
        return start;
      },
      // A data row's copy goes to the other end of the table; the heading has none.
      [&](int line) { return line < rows[1].Line ? 0 : line == rows[1].Line ? rows.back().Line : rows[1].Line - 1; },
      [&](int line) { return line >= rows[1].Line; });
  const auto rowMutant = [&](const std::string& name, std::vector<TCsvRow> changed, const TCsvRow& row,
                             TMutantKind kind = TMutantKind::Fault) {
    return TMutant{name + " of line " + IntToStr(row.Line), CsvText(changed), {row.Line}, kind, row.Line};
  };
  for (const TTableColumn& column : declared) {
    const int c = CsvColumn(rows, column.Heading);
    if (c < 0) continue;
    const auto cell = static_cast<std::size_t>(c);
    const std::string heading = column.Heading;
    for (int r = 1; r <= lastRow; ++r) {
      const TCsvRow& row = rows[static_cast<std::size_t>(r)];
      if (cell >= row.Cells.size()) continue;
      const auto with = [&](const std::string& value) {
        std::vector<TCsvRow> changed = rows;
        changed[static_cast<std::size_t>(r)].Cells[cell] = value;
        return changed;
      };
      const std::string kept = row.Cells[cell];
      if (!kept.empty())
        mutants.push_back(rowMutant(heading + " blanked", with(""), row,
                                    column.Optional ? TMutantKind::Valid : TMutantKind::Fault));
      // The row's last cell gone is the cell left blank.
      std::vector<TCsvRow> removed = rows;
      removed[static_cast<std::size_t>(r)] = WithoutCell(row, cell);
      const bool last = cell + 1 == row.Cells.size();
      mutants.push_back(rowMutant(heading + " removed", removed, row,
                                  last && column.Optional ? TMutantKind::Valid : TMutantKind::Fault));
      std::vector<TCsvRow> twice = rows;
      twice[static_cast<std::size_t>(r)].Cells.insert(twice[static_cast<std::size_t>(r)].Cells.begin() + c, kept);
      mutants.push_back(rowMutant(heading + " given twice", twice, row));
      if (const std::optional<TCellRange> range = ranges(row, column)) {
        const TBoundValues values = BoundValues(range->Quantity, range->Positive, MethodLiterals(range->Quantity));
        for (const std::string& value : values.Valid)
          if (value != Trim(kept)) mutants.push_back(rowMutant(heading + " at its bound " + value, with(value), row, TMutantKind::Valid));
        for (const std::string& value : values.Past) mutants.push_back(rowMutant(heading + " pushed to " + value, with(value), row));
        if (!Trim(kept).empty()) mutants.push_back(rowMutant(heading + " written with a decimal comma", with(DecimalComma(kept)), row));
      }
      if (column.Kind == TColumnKind::Text && !Trim(kept).empty())
        mutants.push_back(rowMutant(heading + " with U+505C", with(Trim(kept) + " " + Unmapped), row));
      if (column.Kind == TColumnKind::NodeNumber) {
        mutants.push_back(rowMutant(heading + " with U+505C", with(Trim(kept) + Unmapped), row));
        mutants.push_back(rowMutant("node pointed at nothing", with(""), row));
        for (const std::string& number : nodeNumbers)
          if (!SameText(number, Trim(kept)))
            mutants.push_back(rowMutant("node pointed at " + number, with(number), row,
                                        subcatNumbers.count(UpperCase(number)) ? TMutantKind::Valid : TMutantKind::Fault));
      }
    }
    std::vector<TCsvRow> doubled = rows, dropped = rows;
    for (TCsvRow& row : doubled)
      if (cell < row.Cells.size()) row.Cells.insert(row.Cells.begin() + c, row.Cells[cell]);
    for (TCsvRow& row : dropped) row = WithoutCell(row, cell);
    mutants.push_back({"column " + heading + " given twice", CsvText(doubled), {1}, TMutantKind::Fault, 1,
                       PlainLinesOf(rows, CsvRows(CsvText(doubled)))});
    mutants.push_back({"column " + heading + " dropped", CsvText(dropped), {},
                       column.Optional ? TMutantKind::Valid : TMutantKind::Fault, 0,
                       PlainLinesOf(rows, CsvRows(CsvText(dropped)))});
  }
  // A row given twice, with its number given, blank or its column gone: a duplicate whatever its
  // number column holds.
  const TTableColumn* numbered = nullptr;
  for (const TTableColumn& column : declared)
    if (column.Kind == TColumnKind::RowNumber) numbered = &column;
  const int numberColumn = numbered ? CsvColumn(rows, numbered->Heading) : -1;
  for (int form = 0; form < 3; ++form) {
    std::vector<TCsvRow> table = rows;
    std::string how;
    if (form == 1 && numberColumn >= 0) {
      how = " with its number cells blank";
      for (std::size_t r = 1; r < table.size(); ++r)
        if (static_cast<std::size_t>(numberColumn) < table[r].Cells.size()) table[r].Cells[static_cast<std::size_t>(numberColumn)].clear();
    } else if (form == 2 && numberColumn >= 0) {
      how = " without its number column";
      for (TCsvRow& row : table) row = WithoutCell(row, static_cast<std::size_t>(numberColumn));
    } else if (form != 0) {
      continue;
    }
    table = CsvRows(CsvText(table));  // numbered as the table without the column has its lines
    for (int r = 1; r <= lastRow; ++r) {
      const std::string name = "row of line " + IntToStr(rows[static_cast<std::size_t>(r)].Line) + " given twice" + how;
      // Next to itself, and at the other end of the table.
      for (const int copyAt : {r + 1, r == 1 ? lastRow + 1 : 1}) {
        if (copyAt != r + 1 && std::abs(copyAt - r) < 2) continue;
        std::vector<TCsvRow> twice = table;
        twice.insert(twice.begin() + copyAt, table[static_cast<std::size_t>(r)]);
        const std::vector<TCsvRow> numbered = CsvRows(CsvText(twice));
        const int original = copyAt <= r ? r + 1 : r;
        TMutant mutant{name + (copyAt == r + 1 ? "" : " far away"), CsvText(twice),
                       {numbered[static_cast<std::size_t>(std::min(original, copyAt))].Line,
                        numbered[static_cast<std::size_t>(std::max(original, copyAt))].Line},
                       TMutantKind::Pair};
        mutant.PlainLines = PlainLinesOf(rows, numbered, copyAt);
        mutants.push_back(mutant);
      }
    }
  }
  AddRowMeaningMutants(rows, declared, numberColumn, takes, mutants);
  AddHeadingUnitMutants(rows, declared, mutants);
  AddHeadingUnitFormMutants(rows, declared, mutants);
  AddShownCellMutants(rows, declared, mutants);
  AddDecimalMarkMutants(rows, declared, mutants);
  // A spreadsheet's save in a locale whose decimal mark is the comma.
  for (const auto& [name, separator, decimal] :
       {std::tuple<std::string, char, char>{"semicolons", ';', '.'}, {"tabs", '\t', '.'},
        {"semicolons and decimal commas", ';', ','}}) {
    std::string separated = CsvText(rows);
    bool quoted = false;
    for (char& c : separated) {
      if (c == '"') quoted = !quoted;
      if (!quoted && c == ',') c = separator;
      else if (!quoted && c == '.') c = decimal;
    }
    mutants.push_back({"cells separated by " + name, separated, {1}});
  }
  return mutants;
}

// ---- Project files ----

// A record of a project file: a run of key lines under one header ([Pluvexis], a section, or a
// node's sub-section), with what it belongs to.
struct TProjectRecord {
  std::string Section;          // "[PLUVEXIS]", "[EVENT]", "[NODE]", ...
  std::string SubSection = {};  // a node's sub-section ("[AREA]"); empty for the section's own keys
  std::string NodeType = {};    // a node's type
  int First = 0, Last = 0;  // its key lines (from 1), both included
};

std::vector<TProjectRecord> ProjectRecords(const std::vector<std::string>& lines) {
  std::vector<TProjectRecord> records;
  TProjectRecord current{"[PLUVEXIS]"};
  const auto close = [&] {
    if (current.First > 0) records.push_back(current);
    current.First = current.Last = 0;
  };
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string line = WithoutEnd(lines[static_cast<std::size_t>(i)]);
    const std::string upper = UpperCase(Trim(line));
    if (line.empty()) {
      close();
      continue;
    }
    if (line[0] == '[') {
      close();
      if (upper == "[PLUVEXIS]" || upper == "[EVENT]" || upper == "[NODE]" || upper == "[UNITS]" || upper == "[PRICES]" ||
          upper == "[LANDUSE]") {
        current = {upper};
      } else {
        current.SubSection = upper;
      }
      continue;
    }
    if (current.Section == "[NODE]" && current.SubSection.empty() && SameText(ExtractKey(line), "Type"))
      current.NodeType = line.substr(line.find('=') + 1);
    if (current.First == 0) current.First = i + 1;
    current.Last = i + 1;
  }
  close();
  // The type stands in the node's own keys; its sub-sections are the same node's.
  std::string type;
  for (TProjectRecord& record : records) {
    if (record.Section == "[NODE]" && record.SubSection.empty()) type = record.NodeType;
    if (record.Section == "[NODE]") record.NodeType = type;
  }
  return records;
}

// A node of a type, made for asking what its kind declares.
std::unique_ptr<TProject> KindsProject() {
  auto project = std::make_unique<TProject>();
  project->SetDefaults();
  return project;
}

// The ranges of node keys no reader keeps a table of, by sub-section and key (the Tc segments'
// keys are their methods' own): written from the methods.
std::optional<TCellRange> NodeKeyRange(const TProjectRecord& record, const std::string& key) {
  struct TKeyRange {
    const char* Section;
    const char* SubSection;
    const char* Key;
    TQuantity Quantity;
  };
  static const TKeyRange ranges[] = {
      {"[NODE]", "[AREA]", "Area", TQuantity::Area},
      {"[NODE]", "[AREA]", "CN", TQuantity::CurveNumber},
      {"[NODE]", "[AREA]", "C", TQuantity::RunoffCoefficient},
      {"[NODE]", "", "AreaMult", TQuantity::AreaShare},
      {"[NODE]", "", "BaseFlow", TQuantity::BaseFlow},  // below 0 an inflow loss
      {"[NODE]", "", "FlowScale", TQuantity::Flow},
      {"[NODE]", "", "Length", TQuantity::Length},
      {"[NODE]", "[DEVICE]", "Diam", TQuantity::Length},
      {"[EVENT]", "", "StormDepth", TQuantity::RainDepth},
      {"[EVENT]", "", "P2Depth", TQuantity::RainDepth},
      {"[EVENT]", "", "StormDurat", TQuantity::Duration},
      {"[EVENT]", "", "AMC", TQuantity::Amc},
      {"[EVENT]", "", "BBStorms", TQuantity::BackToBack},
  };
  for (const TKeyRange& range : ranges)
    if (record.Section == range.Section && record.SubSection == range.SubSection && SameText(key, range.Key))
      return TCellRange{range.Quantity, false};
  return std::nullopt;
}

// Whether a key may stand on several lines of its record: the header's list keys, a node's notes,
// messages and positional outflows up to its kind's, every unit definition, and a key the file
// itself writes on several lines of one record (table rows).
bool RepeatsInRecord(const TProjectRecord& record, const std::string& key, int linesOfKey, TProject& kinds) {
  if (record.Section == "[UNITS]" || linesOfKey > 1) return true;
  if (record.Section == "[PLUVEXIS]") {
    for (const THeaderKeyFacts& facts : HeaderKeyFacts())
      if (SameText(facts.Key, key)) return facts.Repeats;
    return false;
  }
  if (record.Section != "[NODE]" || !record.SubSection.empty()) return false;
  if (SameText(key, "Note") || SameText(key, "Message") || SameText(key, "Tailwater")) return true;
  if (SameText(key, "Outflow")) {
    TNode* node = kinds.CreateNode(StrToNodeType(record.NodeType), "");
    const bool room = linesOfKey < node->OutflowSlots();
    delete node;
    return room;
  }
  return false;
}

// A number written other ways a file may write it: with trailing zeros and blanks around it
// (" 2.00 " for "2"), in scientific form with every digit kept. None for a value of other words.
std::vector<std::string> OtherForms(const std::string& value) {
  const std::string number = Trim(value);
  if (number.empty() || number.find_first_of(" \t") != std::string::npos || !std::isfinite(StrToFloatDef(number, NAN)))
    return {};
  std::vector<std::string> forms;
  if (number.find_first_of("eE") == std::string::npos)
    forms.push_back("  " + number + (number.find('.') == std::string::npos ? ".00" : "00") + " ");
  char scientific[40];
  std::snprintf(scientific, sizeof scientific, "%.16E", StrToFloatLoose(number));
  forms.push_back(scientific);
  return forms;
}

// The line with its key in other case ("timeinc" for "TimeInc") and a flag's value in capitals;
// none when that is the line itself.
std::vector<std::string> OtherCases(const std::string& line) {
  const std::size_t equals = line.find('=');
  const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
  const bool flag = SameText(value, "True") || SameText(value, "False");
  const std::string other = (key == LowerCase(key) ? UpperCase(key) : LowerCase(key)) + "=" + (flag ? UpperCase(value) : value);
  if (other == line) return {};
  return {other};
}

// The mutants of a project file: the line mutants; each key line given twice next to itself and
// at the other end of its record, blanked, removed, given U+505C; each ranged value (the header's
// declared ranges, a segment method's own keys, the node keys above) at its bounds and past them;
// each time moved; each reference (NodeReferenceKeys) pointed at a node of every kind and at none;
// each node and event given again at the end of the file. Each key of the header, an event or a
// node in other case, each ranged value written other ways (the same project), and followed by a
// unit or a second number (refused by line: read as its first word, the other value moved unseen).
std::vector<TMutant> ProjectFileMutants(const std::string& text) {
  std::vector<TMutant> mutants;
  const std::vector<std::string> lines = LinesWithEnds(text);
  const int count = static_cast<int>(lines.size());
  const std::vector<TProjectRecord> records = ProjectRecords(lines);
  const auto recordOf = [&](int line) -> const TProjectRecord* {
    for (const TProjectRecord& record : records)
      if (line >= record.First && line <= record.Last) return &record;
    return nullptr;
  };
  const auto isHeader = [&](int line) { return WithoutEnd(lines[static_cast<std::size_t>(line - 1)]).starts_with("["); };
  AddLineMutants(
      text, "; checked by the county", mutants, [](int line) { return line; },
      [&](int line) {
        const TProjectRecord* record = recordOf(line);
        if (!record) return 0;
        return line == record->First ? record->Last : record->First - 1;
      },
      [&](int line) { return !isHeader(line); });
  // The header line a line stands under: its section's or sub-section's.
  const auto headerBefore = [&](int line) {
    while (line > 1 && !isHeader(line - 1)) --line;
    return line - 1;
  };
  // Whether a line (a note put before it) stands in the units section.
  const auto inUnits = [&](int line) {
    const int header = headerBefore(std::clamp(line, 1, count));
    return header > 0 && SameText(Trim(WithoutEnd(lines[static_cast<std::size_t>(header - 1)])), "[UNITS]");
  };
  for (TMutant& mutant : mutants) {
    const int line = mutant.Lines.empty() ? 0 : std::max(1, PlainLine(mutant, mutant.Lines.front()));
    // A project file has no mark of its end: cut after a line, it is a shorter project, any of
    // whose records after the cut may be gone. A text value may hold a run of blanks and a comma.
    if (mutant.Name.starts_with("cut after line")) {
      mutant.Kind = TMutantKind::Valid;
      mutant.Lines.clear();
    } else if (mutant.Name.ends_with("run on past its last field")) {
      mutant.Kind = TMutantKind::Valid;
      // A header with text after it heads no record: its lines fall to the record above it.
      if (isHeader(line)) mutant.RecordLine = headerBefore(line);
    } else if (mutant.Name.starts_with("a note line") && inUnits(PlainLine(mutant, mutant.Lines.front() + 1))) {
      // The units section is a units file's text, kept as it stands; its reader passes over
      // what holds no definition.
      mutant.Kind = TMutantKind::Valid;
    } else if (mutant.Name.find(" given ") != std::string::npos && line > 0 && isHeader(line)) {
      // A header given again heads an empty record, which the writer writes too (a blank sub-area).
      mutant.Kind = TMutantKind::Valid;
    }
  }
  // Each kind's node numbers.
  std::map<TNodeType, std::string> kindNumbers;
  for (const TProjectRecord& record : records)
    if (record.Section == "[NODE]" && record.SubSection.empty())
      for (int line = record.First; line <= record.Last; ++line)
        if (SameText(ExtractKey(WithoutEnd(lines[static_cast<std::size_t>(line - 1)])), "Number")) {
          const std::string text = WithoutEnd(lines[static_cast<std::size_t>(line - 1)]);
          kindNumbers.try_emplace(StrToNodeType(record.NodeType), text.substr(text.find('=') + 1));
        }
  std::unique_ptr<TProject> kinds = KindsProject();
  const auto withLine = [&](int line, const std::string& value) {
    std::vector<std::string> changed = lines;
    std::string& target = changed[static_cast<std::size_t>(line - 1)];
    const std::string kept = WithoutEnd(target);
    target = kept.substr(0, kept.find('=') + 1) + value + target.substr(kept.size());
    return Joined(changed);
  };
  std::set<std::string> casedKeys;  // the keys written in other case, by kind of record
  for (const TProjectRecord& record : records) {
    std::map<std::string, int> linesOfKey;
    for (int line = record.First; line <= record.Last; ++line)
      ++linesOfKey[UpperCase(ExtractKey(WithoutEnd(lines[static_cast<std::size_t>(line - 1)])))];
    std::string method;  // a [TC] record's
    for (int line = record.First; line <= record.Last; ++line) {
      const std::string text = WithoutEnd(lines[static_cast<std::size_t>(line - 1)]);
      if (SameText(ExtractKey(text), "Method")) method = text.substr(text.find('=') + 1);
    }
    for (int line = record.First; line <= record.Last; ++line) {
      const std::string kept = WithoutEnd(lines[static_cast<std::size_t>(line - 1)]);
      const std::string key = ExtractKey(kept);
      if (key.empty()) continue;
      const std::string value = kept.substr(kept.find('=') + 1);
      const std::string at = key + " of line " + IntToStr(line);
      const bool repeats = RepeatsInRecord(record, key, linesOfKey[UpperCase(key)], *kinds);
      // Given twice: the line mutants put a copy next to it and at its record's other end.
      for (TMutant& mutant : mutants)
        if (repeats && mutant.Kind == TMutantKind::Pair &&
            std::any_of(mutant.Lines.begin(), mutant.Lines.end(), [&](int copy) { return PlainLine(mutant, copy) == line; }))
          mutant.Kind = TMutantKind::Valid;
      std::vector<std::string> removed = lines;
      removed.erase(removed.begin() + line - 1);
      // A blank number is the number not given, as the writer leaves out a value it has not (a
      // blank text, a note or a name, may be a value of its own, and a blank among a key's lines
      // holds the place of the line it stands for).
      if (!value.empty()) {
        const bool number = std::isfinite(StrToFloatDef(value, std::nan(""))) && !repeats;
        TMutant blanked{at + " blanked", withLine(line, ""), {line}, number ? TMutantKind::AsRemoved : TMutantKind::Valid};
        if (number) blanked.Twin = Joined(removed);
        mutants.push_back(blanked);
      }
      // Without the key its record may mean another thing, named by any of its lines or its header.
      TMutant without{at + " removed", Joined(removed), {}, TMutantKind::Valid};
      for (int other = record.First; other < record.Last; ++other) without.Lines.push_back(other);
      without.PlainLines = ShiftedLines(count, line - 1, false);
      without.Removed = line;
      without.RecordLine = std::max(1, record.First - 1);
      mutants.push_back(without);
      mutants.push_back({at + " with U+505C", withLine(line, value + " " + Unmapped), {line}});
      // Once a key of a kind of record: the readers of one kind share their key lookup.
      if ((record.Section == "[PLUVEXIS]" || record.Section == "[EVENT]" || record.Section == "[NODE]") &&
          casedKeys.insert(record.Section + record.SubSection + record.NodeType + UpperCase(key)).second)
        for (const std::string& other : OtherCases(kept)) {
          std::vector<std::string> changed = lines;
          changed[static_cast<std::size_t>(line - 1)] = other + lines[static_cast<std::size_t>(line - 1)].substr(kept.size());
          mutants.push_back({at + " written " + other, Joined(changed), {line}, TMutantKind::Same});
        }
      std::optional<TCellRange> range;
      if (record.Section == "[PLUVEXIS]") {
        for (const THeaderKeyFacts& facts : HeaderKeyFacts())
          if (SameText(facts.Key, key) && facts.Quantity) range = TCellRange{*facts.Quantity, false};
      } else if (record.SubSection == "[TC]" && !method.empty()) {
        TProject& project = *kinds;
        const std::unique_ptr<TTc0> segment = CreateTcSegment(&project, nullptr, static_cast<int>(StrToTcMethod(method)));
        for (const TTcKey& own : segment->OwnKeys())
          if (own.Number && SameText(own.Key, key)) range = TCellRange{own.Range, false};
      } else {
        range = NodeKeyRange(record, key);
      }
      if (range) {
        const TBoundValues values = BoundValues(range->Quantity, range->Positive, MethodLiterals(range->Quantity));
        for (const std::string& form : OtherForms(value))
          mutants.push_back({at + " written as " + form, withLine(line, form), {line}, TMutantKind::Same});
        // Another value the key may hold, so that reading only its first word changes the project.
        if (const auto other = std::find_if(values.Valid.begin(), values.Valid.end(),
                                            [&](const std::string& bound) { return bound != value; });
            other != values.Valid.end())
          for (const char* after : {" in", " 0.5"})
            mutants.push_back({at + " as " + *other + after, withLine(line, *other + after), {line}});
        for (const std::string& bound : values.Valid)
          if (bound != value) mutants.push_back({at + " at its bound " + bound, withLine(line, bound), {line}, TMutantKind::Valid});
        for (const std::string& past : values.Past) mutants.push_back({at + " pushed to " + past, withLine(line, past), {line}});
        // A time moved to other valid values.
        const bool time = range->Quantity == TQuantity::Duration || range->Quantity == TQuantity::TimeStep ||
                          range->Quantity == TQuantity::OptionalStep;
        if (time && StrToFloatDef(value, 0) > 0)
          for (const double factor : {0.5, 2.0})
            mutants.push_back({at + " moved", withLine(line, FloatToStrG(StrToFloatDef(value, 0) * factor)), {line},
                               TMutantKind::Valid});
      }
      if (SameText(key, "TimeSpan"))
        for (const char* span : {"0 172800", "3600 90000"})
          mutants.push_back({at + " moved to " + span, withLine(line, span), {line}, TMutantKind::Valid});
      for (const TNodeReference& reference : NodeReferenceKeys()) {
        if (record.Section != "[NODE]" || !SameText(key, reference.Key)) continue;
        for (const auto& [type, number] : kindNumbers) {
          if (SameText(number, value)) continue;
          TNode* node = kinds->CreateNode(type, "");
          const bool accepts = reference.Accepts(*node);
          delete node;
          mutants.push_back({at + " pointed at " + number, withLine(line, number), {line},
                             accepts ? TMutantKind::Valid : TMutantKind::Fault});
        }
        mutants.push_back({at + " pointed at nothing", withLine(line, "99X"), {line}});
      }
    }
  }
  // A node or an event given again at the end of the file, pasted from another copy.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string header = UpperCase(Trim(lines[i]));
    if (header != "[NODE]" && header != "[EVENT]") continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !WithoutEnd(lines[end]).empty()) ++end;
    std::vector<std::string> twice = lines;
    if (!WithoutEnd(twice.back()).empty()) twice.back() = WithoutEnd(twice.back()) + "\r\n";
    twice.push_back("\r\n");
    twice.insert(twice.end(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(end));
    TMutant mutant{"record of line " + IntToStr(static_cast<int64_t>(i + 1)) + " given again at the end", Joined(twice),
                   {static_cast<int>(i + 1), count + 2}, TMutantKind::Pair};
    mutant.PlainLines = ShiftedLines(count, count, true, static_cast<int>(end - i) + 1);
    mutants.push_back(mutant);
  }
  return mutants;
}

class ImportMutationTest : public SubcatCsvTest {
protected:
  // feeds: by the line of a card that makes a node, the lines of the tables it reads.
  TOutcome ImportTR20(const std::string& name, const std::string& text, const std::map<int, std::vector<int>>& feeds = {}) {
    const std::string folder = Folder.Path + "run/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteTestFile(folder + name, text);
    const TTR20ImportResult result = ImportTR20ToFile(folder + name, folder + "Mutant.pxp", nullptr);
    TOutcome outcome;
    outcome.Refused = !result.FailureMessage.empty();
    outcome.Failure = result.FailureMessage;
    for (const std::string& line : result.Messages) outcome.Messages += line + "\n";
    if (outcome.Refused) return outcome;
    outcome.Project = WithoutNotes(ProjectSections(ReadTestFile(folder + "Mutant.pxp")));
    if (std::filesystem::exists(folder + "Mutant.pxr"))
      AddRainfallSections(ReadTestFile(folder + "Mutant.pxr"), outcome.Project);
    if (std::filesystem::exists(folder + "Mutant Dimhyd.puh"))
      outcome.Project[SectionKey("[PLUVEXIS]", "UH")] += ReadTestFile(folder + "Mutant Dimhyd.puh");
    outcome.RainOutsideSpan = [file = folder + "Mutant.pxp"] { return EventsRainingOutsideSpan(file); };
    outcome.SavedAgain = [file = folder + "Mutant.pxp"] { return SavedAgainChanges(file); };
    for (const auto& [key, line] : result.Origins) {
      outcome.Origins[key].insert(line + 1);
      if (const auto fed = feeds.find(line + 1); fed != feeds.end())
        outcome.Origins[key].insert(fed->second.begin(), fed->second.end());
      if (key.rfind("[NODE]", 0) == 0) outcome.NodeLines[key.substr(6)] = line + 1;
    }
    return outcome;
  }

  // The file imported as a project a backup stands beside, which holds work not saved: refused,
  // the project and its backup left as they were.
  void ExpectUnsavedWorkKept(const std::string& name, const std::string& text) {
    const std::string folder = Folder.Path + "kept/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteTestFile(folder + name, text);
    const std::string project = folder + "Mutant.pxp", saved = "[Pluvexis]\r\nName=Earlier\r\n";
    WriteTestFile(project, saved);
    WriteTestFile(project + ".bku", saved + "Notes=not saved\r\n");
    const TTR20ImportResult result = ImportTR20ToFile(folder + name, project, nullptr);
    EXPECT_NE(result.FailureMessage, "") << "a project keeping unsaved work replaced";
    EXPECT_EQ(ReadTestFile(project), saved);
    EXPECT_EQ(ReadTestFile(project + ".bku"), saved + "Notes=not saved\r\n");
  }

  // An import's notes record what it read, line by line: they are no data of the file's.
  static TSections WithoutNotes(TSections sections) {
    sections.erase(SectionKey("[PLUVEXIS]", "Note"));
    for (auto& [key, text] : sections) {
      std::string kept;
      for (const std::string& line : SplitTextLines(text))
        if (line.rfind("Note=", 0) != 0) kept += line + "\n";
      text = kept;
    }
    return sections;
  }

  // The import's record, written as an import after another in one run writes it: after the
  // earlier record, which the log keeps whole, headed by the import that wrote it, every line it
  // posted in order, then its failure.
  void ExpectRecordAfterAnEarlierOne(const TProject& project, const TImportRecordScope& record,
                                     const std::string& failure) {
    const std::string earlier = "The earlier import of Earlier.csv:\r\nEarlier.csv read to its last line, line 2\r\n";
    WriteTestFile(DrawingImportLogName(project), earlier);
    const std::string log = WriteImportRecord(project, ImportRecordHeading("The import", record.Files), record, failure, true);
    std::string expected = earlier + ImportRecordHeading("The import", record.Files) + "\r\n";
    for (const std::string& line : record.Lines)
      for (const std::string& part : SplitCp1252Lines(line)) expected += part + "\r\n";
    if (!failure.empty())
      for (const std::string& part : SplitCp1252Lines("The import failed, and changed nothing: " + failure))
        expected += part + "\r\n";
    EXPECT_EQ(ReadTestFile(log), expected);
  }

  // The fixture project as the table imports find it, read afresh each time as opening reads it,
  // without the file's lock and backup.
  void ReadSite(TProject& project, bool metric = false) {
    std::string site = std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp";
    if (metric) {
      // The same site calculated in metric units, its file read in its own.
      std::string text = ReadTestFile(site);
      const std::size_t at = text.find("CalcUnits=English");
      text.replace(at, 17, "CalcUnits=Metric");
      site = Folder.Path + "SiteMetric.pxp";
      WriteTestFile(site, text);
    }
    LoadProjectFromFile(project, site, lmSkipDuplicates, lsAllSections);
    project.Name = "Run";
    project.Path = Folder.Path;
    // A node of every kind, for a table's row to name.
    project.CreateNode(ntLink, "7L")->SetPosition(30, 0);
    project.CreateNode(ntText, "8T")->SetPosition(50, 0);
  }
  static TSections Sections(TProject& project) {
    TStringList lines;
    SaveProjectToStrings(project, lines, true);
    return ProjectSections(JoinLinesCRLF(lines));
  }
  TSections SiteSections() {
    TProject project;
    ReadSite(project);
    return Sections(project);
  }

  TOutcome ImportTable(bool subAreas, const std::string& text, bool metric = false) {
    const std::string file = Folder.Path + "Mutant.csv";
    WriteTestFile(file, text);
    TProject project;
    ReadSite(project, metric);
    Messages.Lines.clear();
    TOutcome outcome;
    TImportRecordScope record;
    try {
      if (subAreas)
        project.ImportSubAreas(file);
      else
        project.ImportFlowSegments(file);
      outcome.Project = Sections(project);
    } catch (const Exception& error) {
      outcome.Refused = true;
      outcome.Failure = error.Message;
    }
    ExpectRecordAfterAnEarlierOne(project, record, outcome.Failure);
    // The view and the symbols' size follow the nodes the import lays out: no data of the table.
    outcome.Project.erase(SectionKey("[PLUVEXIS]", "View"));
    outcome.Project.erase(SectionKey("[PLUVEXIS]", "NodeDiam"));
    outcome.Messages = Posted();
    if (!outcome.Refused) outcome.SavedAgain = [changes = SavedAgainChanges(project)] { return changes; };
    // A subcatchment comes from the rows that name it.
    const std::vector<TCsvRow> rows = CsvRows(text);
    const int column = CsvColumn(rows, "Node Number");
    for (std::size_t r = 1; column >= 0 && r < rows.size(); ++r)
      if (static_cast<std::size_t>(column) < rows[r].Cells.size())
        outcome.Origins[SectionKey("[NODE]", Trim(rows[r].Cells[static_cast<std::size_t>(column)]))].insert(rows[r].Line);
    return outcome;
  }

  // The project a file opens to, as the user opens it: what it posts, its warnings, its records.
  TOutcome OpenText(const std::string& text) {
    const std::string file = Folder.Path + "Mutant.pxp";
    WriteTestFile(file, text);
    Messages.Lines.clear();
    Dialogs.Requests.clear();
    TOutcome outcome;
    TProject project;
    std::string saved;
    try {
      LoadProjectFromFile(project, file, lmSkipDuplicates, lsAllSections);
      TStringList lines;
      SaveProjectToStrings(project, lines, true);
      saved = JoinLinesCRLF(lines);
      outcome.Project = ProjectSections(saved);
    } catch (const Exception& error) {
      outcome.Refused = true;
      outcome.Failure = error.Message;
    }
    outcome.Messages = Posted() + Shown();
    // Opened as it was saved: the text as the save writes it, in Windows-1252.
    if (!outcome.Refused)
      outcome.SavedAgain = [saved] {
        TStringList again;
        TProject reopened;
        try {
          LoadProjectFromStrings(reopened, SplitCp1252Lines(saved), lmSkipDuplicates, lsAllSections | lsNoRecordNotes);
        } catch (const Exception& error) {
          return "the saved project does not open: " + error.Message;
        }
        SaveProjectToStrings(reopened, again, true);
        return JoinLinesCRLF(again) == saved ? std::string() : "saved again:\n" + JoinLinesCRLF(again);
      };
    outcome.Origins = ProjectOrigins(text);
    // A header key the save writes and the file did not hold comes from the header as a whole.
    const std::set<int> header = outcome.Origins.count(SectionKey("[PLUVEXIS]", "FileUnits"))
                                     ? outcome.Origins.at(SectionKey("[PLUVEXIS]", "FileUnits"))
                                     : std::set<int>{1};
    for (const auto& [key, record] : outcome.Project)
      if (key.rfind("[PLUVEXIS]", 0) == 0) outcome.Origins.try_emplace(key, header);
    return outcome;
  }

  // shard of shards: this run judges every shards-th mutant from the shard-th, so that a file with
  // many mutants is judged by several of the suite's processes at once.
  void RunAll(const std::vector<TMutant>& mutants, const TImport& import, const std::string& plainText,
              const TSections& original = {}, std::size_t shard = 0, std::size_t shards = 1) {
    const TOutcome plain = import(plainText);
    ASSERT_FALSE(plain.Refused) << plain.Failure;
    if (plain.RainOutsideSpan) {
      ASSERT_EQ(plain.RainOutsideSpan(), "");
    }
    if (plain.SavedAgain) {
      ASSERT_EQ(plain.SavedAgain(), "");
    }
    for (std::size_t m = shard; m < mutants.size(); m += shards) {
      const TMutant& mutant = mutants[m];
      const TOutcome outcome = import(mutant.Text);
      Judge(mutant, outcome, plain, plainText, original, import);
      // Whatever it read, a project saved and opened again is the project saved.
      if (!outcome.Refused && outcome.SavedAgain) {
        EXPECT_EQ(outcome.SavedAgain(), "") << mutant.Name;
      }
    }
    EXPECT_GT(mutants.size(), 100u);
  }
};

// For every kind of card the deck holds (its first card of the kind), text in the first column
// of each run of columns no field of the kind holds, up to column 80, as the reader declares the
// kind's fields, and a card of a name shifted a column right: refused naming its line.
std::vector<TMutant> StrayTextMutants(const std::string& text) {
  std::vector<TMutant> mutants;
  std::set<std::string> kinds;
  bool inTable = false;
  const std::vector<std::string> lines = LinesWithEnds(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line = WithoutEnd(lines[k]);
    const TDosCardLayout* layout = DosCardLayoutOf(line, inTable);
    // A table's header, and a READHD card, are followed by its data cards up to its end card.
    if (inTable)
      inTable = !(line.size() >= 2 && line[1] == '9');
    else
      inTable = layout && ((layout->Code >= '2' && layout->Code <= '5') || std::string(layout->Card) == "READHD");
    if (!layout || !kinds.insert(layout->Card).second) continue;
    const int at = static_cast<int>(k + 1);
    if (*layout->Name) {
      std::vector<std::string> shifted = lines;
      shifted[k] = " " + shifted[k];
      mutants.push_back({"the " + std::string(layout->Card) + " card of line " + IntToStr(at) + " shifted a column right",
                         Joined(shifted), {at}, TMutantKind::Refused});
    }
    const std::vector<TDosField>& fields = layout->Fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int first = fields[i].Last + 1;
      const int last = i + 1 < fields.size() ? fields[i + 1].First - 1 : 80;
      if (first > last) continue;
      mutants.push_back({"text in column " + IntToStr(first) + " of the " + layout->Card + " card of line " + IntToStr(at),
                         WithField(text, {at, {first, first}}, "x"), {at}, TMutantKind::Refused});
    }
  }
  return mutants;
}

// Each card of the deck followed by what an editor leaves after a line's last field: blanks, a
// tab, both: the same deck. A no-break space there is no blank a card's columns can hold: refused
// naming its line, or read as the deck's own.
std::vector<TMutant> CardEndMutants(const std::string& text) {
  std::vector<TMutant> mutants;
  const std::vector<std::string> lines = LinesWithEnds(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string kept = WithoutEnd(lines[k]);
    if (Trim(kept).empty()) continue;
    const int at = static_cast<int>(k + 1);
    for (const auto& [name, after, kind] :
         {std::tuple<std::string, std::string, TMutantKind>{"blanks", "   ", TMutantKind::Same},
          {"a tab", "\t", TMutantKind::Same},
          {"blanks, a tab and a blank", "  \t ", TMutantKind::Same},
          {"a no-break space", "\xC2\xA0", TMutantKind::Fault}}) {
      std::vector<std::string> ended = lines;
      ended[k] = kept + after + lines[k].substr(kept.size());
      mutants.push_back({"line " + IntToStr(at) + " followed by " + name, Joined(ended), {at}, kind});
    }
  }
  return mutants;
}

// Each section's name written as people type it: in small letters, its words apart by several
// blanks, a blank before its colon, moved right by blanks: the same file. A name of a section the
// import reads spelt one letter otherwise, or with a no-break space between its words, is refused
// at its line, naming what it resembles; another section's stays a section not read.
std::vector<TMutant> SectionNameMutants(const std::string& text) {
  std::vector<TMutant> mutants;
  const std::vector<std::string> lines = LinesWithEnds(text);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string name = WithoutEnd(lines[k]);
    if (name.empty() || name[0] == ' ' || name.back() != ':') continue;
    const bool read = name == "STORM ANALYSIS:" || name == "RAINFALL DISTRIBUTION:";
    const int at = static_cast<int>(k + 1);
    const std::string bare = name.substr(0, name.size() - 1);
    std::string spread = bare, misspelt = bare, noBreak = bare;
    for (std::size_t at = spread.find(' '); at != std::string::npos; at = spread.find(' ', at + 3)) spread.replace(at, 1, "   ");
    misspelt.back() = misspelt.back() == 'E' ? 'A' : 'E';
    const bool words = noBreak.find(' ') != std::string::npos;
    if (words) noBreak.replace(noBreak.find(' '), 1, "\xC2\xA0");
    const std::vector<std::tuple<std::string, std::string, TMutantKind>> forms = {
        {"in small letters", LowerCase(name), TMutantKind::Same},
        {"its words apart by blanks", spread + ":", TMutantKind::Same},
        {"a blank before its colon", bare + " :", TMutantKind::Same},
        {"moved right by blanks", "  " + name, TMutantKind::Same},
        {"spelt one letter otherwise", misspelt + ":", read ? TMutantKind::Refused : TMutantKind::Valid},
        {"with a no-break space", noBreak + ":", read ? TMutantKind::Refused : TMutantKind::Valid}};
    for (const auto& [form, written, kind] : forms) {
      if (written == name) continue;
      std::vector<std::string> changed = lines;
      changed[k] = written + lines[k].substr(name.size());
      mutants.push_back({"section name of line " + IntToStr(at) + " " + form, Joined(changed), {at}, kind});
    }
  }
  return mutants;
}

TEST_F(ImportMutationTest, DosDeck) {
  const std::string plain = ReadTestFile(Fixtures + "Plain.dat");
  const std::vector<TRangedField> numbers = {
      {{4, {37, 48}}, TQuantity::Flow},
      {{5, {49, 60}}, TQuantity::Area},
      {{12, {37, 48}}, TQuantity::Flow},
      {{13, {49, 60}}, TQuantity::Volume},
      {{16, {25, 36}}, TQuantity::TimeStep},
      {{19, {25, 36}}, TQuantity::Area, true},
      {{19, {37, 48}}, TQuantity::CurveNumber, true},
      {{19, {49, 60}}, TQuantity::Duration, true},
      {{20, {25, 36}}, TQuantity::Length, true},
      {{22, {37, 48}}, TQuantity::RainDepth, true},
      {{22, {49, 60}}, TQuantity::Duration},
      {{22, {63, 63}}, TQuantity::Amc},
      {{23, {63, 63}}, TQuantity::Amc},
  };
  const std::vector<TField> times = {{22, {25, 36}}, {23, {25, 36}}};  // a computation's starting time
  const std::vector<TReferenceField> references = {
      {{20, {13, 15}}, {"002"}, "009"},              // the reach's cross-section
      {{21, {16, 17}}, {"01"}, "09"},                // the reservoir's structure
      {{20, {19, 19}}, {"1", "2", "3"}, "4"},        // hydrographs fed in
      {{21, {19, 19}}, {"1", "2", "3"}, "4"},
      {{22, {61, 61}}, {"7", "2"}, "9"},             // a computation's rainfall table
      {{23, {70, 71}}, {"10"}, "", true},            // a computation's label
  };
  const std::vector<TSpan> columns = {{1, 12}, {13, 24}, {25, 36}, {37, 48}, {49, 60}, {61, 72}};
  // A table's data rows are records of their own, which a copy repeats; an operation or
  // computation card given again is one more operation, and other cards head or end a part.
  const auto isRow = [](const std::string& line) { return line.starts_with("8"); };
  // The reach reads the cross-section table, the reservoir the structure table.
  const std::map<int, std::vector<int>> feeds = {{20, {3, 4, 5, 6, 7, 8, 9, 10}}, {21, {11, 12, 13, 14, 15}}};
  std::vector<TMutant> mutants = FixedColumnMutants(plain, columns, numbers, times, references, {}, isRow);
  const std::vector<TMutant> stray = StrayTextMutants(plain);
  EXPECT_GE(stray.size(), 40u) << "every card kind of the deck";
  mutants.insert(mutants.end(), stray.begin(), stray.end());
  const std::vector<TMutant> ends = CardEndMutants(plain);
  mutants.insert(mutants.end(), ends.begin(), ends.end());
  RunAll(mutants, [&](const std::string& text) { return ImportTR20("Deck.dat", text, feeds); }, plain);
  ExpectUnsavedWorkKept("Deck.dat", plain);
}

TEST_F(ImportMutationTest, WinTR20File) {
  const std::string plain = ReadTestFile(Fixtures + "Plain.inp");
  const std::vector<TRangedField> numbers = {
      {{9, {41, 50}}, TQuantity::RainDepth, true}, {{9, {61, 70}}, TQuantity::Amc},
      {{9, {71, 80}}, TQuantity::RainDepth},       {{10, {41, 50}}, TQuantity::RainDepth, true},
      {{10, {61, 70}}, TQuantity::Amc},            {{13, {31, 40}}, TQuantity::TimeStep},
  };
  const std::vector<TField> times = {{9, {31, 40}}, {10, {31, 40}}};  // a storm's starting time
  const std::vector<TReferenceField> references = {
      {{9, {51, 60}}, {"MyCurve", "Type II"}, "NoCurve"},  // a storm's distribution
      {{10, {51, 60}}, {"MyCurve", "Type II"}, "NoCurve"},
      {{10, {11, 20}}, {"100-Yr"}, "", true},  // a storm's name
  };
  const std::vector<TField> names = {{9, {11, 20}}, {10, {11, 20}}, {13, {11, 20}}};
  std::vector<TSpan> columns;
  for (int field = 0; field < 8; ++field) columns.push_back({10 * field + 1, 10 * field + 10});
  // A storm row and a distribution's row of values are records of their own; a section's name,
  // a distribution's heading row and the title lines are not.
  const std::vector<std::string> lines = LinesWithEnds(plain);
  const auto isRow = [&](const std::string& line) {
    if (line.starts_with(std::string(20, ' ')) && !Trim(line).empty()) return true;
    const auto at = std::find(lines.begin(), lines.end(), line);
    for (auto before = at; before != lines.begin();)
      if (const std::string heading = Trim(*--before); heading.ends_with(":")) return heading == "STORM ANALYSIS:" && line.starts_with("          ");
    return false;
  };
  std::vector<TMutant> mutants = FixedColumnMutants(plain, columns, numbers, times, references, names, isRow);
  const std::vector<TMutant> sections = SectionNameMutants(plain);
  EXPECT_GE(sections.size(), 4u * 5) << "every section of the file";
  mutants.insert(mutants.end(), sections.begin(), sections.end());
  RunAll(mutants, [&](const std::string& text) { return ImportTR20("Wtr.inp", text); }, plain);
  ExpectUnsavedWorkKept("Wtr.inp", plain);
}

// The numbers of the site's nodes, every kind, and of its subcatchments, upper-cased.
struct TSiteNodes {
  std::vector<std::string> Numbers;
  std::set<std::string> Subcats;
};
TSiteNodes SiteNodes(const TSections& site) {
  TSiteNodes nodes;
  for (const auto& [key, text] : site) {
    if (key.rfind("[NODE]", 0) != 0) continue;
    nodes.Numbers.push_back(key.substr(6));
    if (text.find("Type=Subcat") != std::string::npos) nodes.Subcats.insert(key.substr(6));
  }
  nodes.Numbers.push_back("9S");  // a subcatchment the table makes
  return nodes;
}

TEST_F(ImportMutationTest, SubAreaTable) {
  const std::string plain = ReadTestFile(Fixtures + "Site-SubAreas.csv");
  const TSections site = SiteSections();
  const TSiteNodes nodes = SiteNodes(site);
  const TCellRanges ranges = [](const TCsvRow&, const TTableColumn& column) -> std::optional<TCellRange> {
    if (!column.Quantity) return std::nullopt;
    return TCellRange{*column.Quantity, column.Positive};
  };
  RunAll(CsvMutants(plain, SubAreaTableColumns(), ranges, nodes.Numbers, nodes.Subcats,
                    [](const TCsvRow&, const TTableColumn&) { return true; }),
         [&](const std::string& text) { return ImportTable(true, text); }, plain, site);
}

TEST_F(ImportMutationTest, FlowSegmentTable) {
  const std::string plain = ReadTestFile(Fixtures + "Site-FlowSegs.csv");
  const TSections site = SiteSections();
  const TSiteNodes nodes = SiteNodes(site);
  TProject project;
  ReadSite(project);
  // A cell of a segment key takes the range its row's method declares; any other number its
  // column's.
  const std::vector<TCsvRow> rows = CsvRows(plain);
  const int flowType = CsvColumn(rows, "Flow Type");
  const TCellRanges ranges = [&](const TCsvRow& row, const TTableColumn& column) -> std::optional<TCellRange> {
    if (column.Kind != TColumnKind::Number || !column.Read) return std::nullopt;
    std::string method = row.Cells.at(static_cast<std::size_t>(flowType));
    method = Trim(method.substr(0, method.find('/')));
    const std::unique_ptr<TTc0> segment =
        CreateTcSegment(&project, nullptr, static_cast<int>(method.empty() ? TTcMethod::Direct : StrToTcMethod(method)));
    for (const TTcKey& key : segment->OwnKeys())
      if (key.Number && FlowSegmentColumnOfKey(key.Key) == column.Heading) return TCellRange{key.Range, false};
    return TCellRange{*column.Quantity, false};
  };
  // A computed column is an input of the segments whose method keeps it as a key of its own.
  const TTakesColumn takes = [&](const TCsvRow& row, const TTableColumn& column) {
    std::string method = row.Cells.at(static_cast<std::size_t>(flowType));
    method = Trim(method.substr(0, method.find('/')));
    const std::unique_ptr<TTc0> segment =
        CreateTcSegment(&project, nullptr, static_cast<int>(method.empty() ? TTcMethod::Direct : StrToTcMethod(method)));
    const TTcKeys keys = segment->OwnKeys();
    return std::any_of(keys.begin(), keys.end(),
                       [&](const TTcKey& key) { return FlowSegmentColumnOfKey(key.Key) == column.Heading; });
  };
  RunAll(CsvMutants(plain, FlowSegmentTableColumns(), ranges, nodes.Numbers, nodes.Subcats, takes),
         [&](const std::string& text) { return ImportTable(false, text); }, plain, site);
  // With a trapezoidal ditch, whose side slopes every unit of a side slope reaches.
  const std::string ditched = plain + "1S,North lots,4,Ditch,Trap,,300,0.005,,,0.03,,,,,,4,2,3,2,,,,,,\r\n";
  std::vector<TMutant> units;
  AddHeadingUnitFormMutants(CsvRows(ditched), FlowSegmentTableColumns(), units);
  RunAll(units, [&](const std::string& text) { return ImportTable(false, text); }, ditched, site);
}

// A heading without its unit is read in the unit the import says, in a project of either system:
// each table with the said unit written in every such heading reads to the same project.
TEST_F(ImportMutationTest, UnitlessHeadingsReadInTheUnitTheySayInEitherSystem) {
  static const std::regex said(R"(the heading (.+) gives no unit: its values are read in (.+))");
  for (const bool subAreas : {true, false})
    for (const bool metric : {false, true}) {
      SCOPED_TRACE(std::string(subAreas ? "sub-areas" : "flow segments") + (metric ? ", metric" : ", English"));
      std::vector<TCsvRow> rows =
          CsvRows(ReadTestFile(Fixtures + (subAreas ? "Site-SubAreas.csv" : "Site-FlowSegs.csv")));
      std::map<std::string, int> stripped;  // heading, column
      for (const TTableColumn& column : subAreas ? SubAreaTableColumns() : FlowSegmentTableColumns()) {
        const int c = CsvColumn(rows, column.Heading);
        if (c < 0 || !column.Read || !column.Quantity || UnitTypeOfQuantity(*column.Quantity) == TUnitType::None) continue;
        rows[0].Cells[static_cast<std::size_t>(c)] = "\"" + std::string(column.Heading) + "\"";
        stripped[column.Heading] = c;
      }
      ASSERT_FALSE(stripped.empty());
      const TOutcome unitless = ImportTable(subAreas, CsvText(rows), metric);
      ASSERT_FALSE(unitless.Refused) << unitless.Failure;
      std::map<std::string, std::string> units;
      for (const std::string& line : SplitTextLines(unitless.Messages))
        if (std::smatch match; std::regex_search(line, match, said)) units[match[1]] = match[2];
      for (const auto& [heading, c] : stripped) {
        ASSERT_TRUE(units.count(heading)) << heading << " read without a word; messages:\n" << unitless.Messages;
        rows[0].Cells[static_cast<std::size_t>(c)] = "\"" + heading + " (" + units[heading] + ")\"";
      }
      const TOutcome headed = ImportTable(subAreas, CsvText(rows), metric);
      ASSERT_FALSE(headed.Refused) << headed.Failure;
      EXPECT_EQ(headed.Project, unitless.Project) << "messages:\n" << unitless.Messages;
    }
}

// Opening a project file: every key of every section, the header's as its table declares them.
// The project file has the most mutants of all: they are judged in shards, each its own test.
constexpr int ProjectFileShards = 8;
class ImportMutationProjectFileTest : public ImportMutationTest, public testing::WithParamInterface<int> {};

TEST_P(ImportMutationProjectFileTest, ProjectFile) {
  SetProjectSourceText("Pluvexis test");
  const std::string plain = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Opening.pxp");
  // The fixture holds every key the header writes, so that each is mutated.
  const auto eventKeys = RainEventKeys();
  for (const THeaderKeyFacts& key : HeaderKeyFacts()) {
    // The current event's keys stand in the header only for an event the file does not list.
    const bool ofEvent = std::find(eventKeys.begin() + 1, eventKeys.end(), key.Key) != eventKeys.end();
    if (key.Written && !ofEvent) {
      EXPECT_THAT(plain, testing::HasSubstr("\n" + key.Key + "=")) << "the fixture lacks the header key";
    }
  }
  RunAll(ProjectFileMutants(plain), [&](const std::string& text) { return OpenText(text); }, plain, {},
         static_cast<std::size_t>(GetParam()), ProjectFileShards);
  SetProjectSourceText({});
}
INSTANTIATE_TEST_SUITE_P(Shards, ImportMutationProjectFileTest, testing::Range(0, ProjectFileShards));

// ---- Earlier projects ----

// An earlier project's files: a subcatchment 1 (10 acres, CN 75, Tc 15 min) draining to a link 2,
// under 5 in of rain; the values a mutant moves are these.
struct TEarlierProject {
  double Amc = 2;
  double Depth = 5, Increment = 0.1, Acres = 10;
  double CN = 75;

  TBdatWriter Diagram() const {
    TBdatWriter w(256);
    w.Record(1).Int16(5);
    for (int i = 0; i < 9; ++i) w.Real(i == 6 ? 0.5 : 0);
    w.Int16(2).Real(Depth).Str("TYPE II 24-HR").Str("SCS TR-20").Str("Stor-Ind+Trans").Str("Stor-Ind");
    w.Int16(0).Int16(60).Int16(static_cast<int16_t>(Amc)).Real(0).Int16(0).Str("SCS").Real(Increment).Int16(0);
    w.Record(2);
    w.Real(0).Real(1).Int16(1).Int16(1).Int16(4).Int16(2).Int16(0).Int16(0);
    w.Real(0).Real(0).Int16(4).Int16(2).Int16(0).Int16(0).Int16(0).Int16(0);
    return w;
  }
  std::vector<std::pair<std::string, std::string>> Files() const {
    return {{"P7", Diagram().Bytes()},
            {"P7T1.N1", ::Subcatchment(static_cast<int>(CN), "Lot", Acres).Bytes()},
            {"P7T4.N2", NodeFile(4, "Road").Int16(0).Bytes()}};
  }
};

// Each file cut at every record and inside it, and each of its values moved to its bounds and
// past them: refused naming the file, or the fixture's own project (a value at a bound: any
// project that opens).
TEST_F(ImportMutationTest, EarlierProject) {
  const auto run = [&](const std::vector<std::pair<std::string, std::string>>& files, std::string& failure) {
    const std::string folder = Folder.Path + "earlier/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) WriteTestFile(folder + name, bytes);
    try {
      ImportVersion5Project(folder + "P7", folder + "New.pxp");
    } catch (const Exception& error) {
      failure = error.Message;
      return std::string();
    }
    return ReadTestFile(folder + "New.pxp");
  };
  std::string failure;
  const std::string plain = run(TEarlierProject{}.Files(), failure);
  ASSERT_EQ(failure, "");
  struct TBinaryMutant {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Files;
    std::string File;  // the file the mutation is in
    bool Valid = false;
  };
  std::vector<TBinaryMutant> mutants;
  const auto files = TEarlierProject{}.Files();
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::size_t recordLength = f == 0 ? 256 : 128;
    for (std::size_t cut = 256; cut < files[f].second.size(); cut += recordLength / 2) {
      auto cutFiles = files;
      cutFiles[f].second.resize(cut);
      mutants.push_back({files[f].first + " cut at byte " + std::to_string(cut), cutFiles, files[f].first});
    }
  }
  // The values of the format's records and their ranges.
  struct TEarlierField {
    const char* Name;
    double TEarlierProject::*Value;
    const char* File;
    TQuantity Quantity;
    bool Positive;
  };
  const TEarlierField fields[] = {
      {"moisture condition", &TEarlierProject::Amc, "P7", TQuantity::Amc, false},
      {"storm depth", &TEarlierProject::Depth, "P7", TQuantity::RainDepth, false},
      {"time increment", &TEarlierProject::Increment, "P7", TQuantity::TimeStep, false},
      {"curve number", &TEarlierProject::CN, "P7T1.N1", TQuantity::CurveNumber, false},
      {"area", &TEarlierProject::Acres, "P7T1.N1", TQuantity::Area, false},
  };
  for (const TEarlierField& field : fields) {
    const TBoundValues values = BoundValues(field.Quantity, field.Positive, MethodLiterals(field.Quantity));
    for (const auto& [list, valid] : {std::pair{&values.Valid, true}, std::pair{&values.Past, false}})
      for (const std::string& value : *list) {
        TEarlierProject project;
        project.*field.Value = StrToFloatDef(value, 0);
        // A whole-number field keeps only whole numbers; a fraction past its bound is no value it can hold.
        if ((field.Quantity == TQuantity::Amc || field.Quantity == TQuantity::CurveNumber) &&
            project.*field.Value != std::floor(project.*field.Value))
          continue;
        mutants.push_back({std::string(field.Name) + " " + value, project.Files(), field.File, valid});
      }
  }
  for (const TBinaryMutant& mutant : mutants) {
    SCOPED_TRACE(mutant.Name);
    failure.clear();
    const std::string project = run(mutant.Files, failure);
    if (!failure.empty()) {
      EXPECT_THAT(failure, testing::HasSubstr(mutant.File)) << "refused without naming the file";
    } else if (!mutant.Valid) {
      EXPECT_EQ(project, plain) << "a different project, unnamed";
    }
  }
  EXPECT_GT(mutants.size(), 15u);
}

}  // namespace
