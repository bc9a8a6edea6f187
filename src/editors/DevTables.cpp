// Device tables and the broad-crested weir's coefficient files.
#include "editors/DevTables.h"

#include <algorithm>

#include "project/Project.h"
#include "project/Sutils.h"
#include "forms/Input3.h"
#include "forms/StringGrid.h"

TInput3Frame* MakeDevTable(QWidget* parent, std::vector<std::string> settings, int rows) {
  const int columns = static_cast<int>(settings.size());
  auto* table = new TInput3Frame(parent, std::move(settings));
  table->Grid->SetColCount(columns);
  table->Grid->SetRowCount(table->Grid->FixedRows() + rows);
  table->LoadOffered = true;
  table->OnRowMoved = [table](int, int) { RenumberRows(table); };
  return table;
}

void RenumberRows(TInput3Frame* table) {
  for (int row = 0; row < table->DataRowCount(); ++row)
    table->Grid->SetCell(0, row + table->Grid->FixedRows(), IntToStr(row + 1));
}

void ShowRows(TInput3Frame* table, const TDynamicRealArray& first, const TDynamicRealArray& second) {
  table->ClearTable();
  for (std::size_t row = 0; row < first.size() && row < second.size(); ++row) {
    table->SetCellValue(1, static_cast<int>(row), first[row]);
    table->SetCellValue(2, static_cast<int>(row), second[row]);
  }
  RenumberRows(table);
}

void ReadRows(TInput3Frame* table, bool deleteEmpty, TDynamicRealArray& first, TDynamicRealArray& second) {
  table->CommitEdit();
  if (deleteEmpty) {
    table->DeleteEmptyRows();
    RenumberRows(table);
  }
  first.clear();
  second.clear();
  const int used = table->UsedRowCount();
  for (int row = 0; row < used; ++row) {
    first.push_back(table->GetCellValue(1, row));
    second.push_back(table->GetCellValue(2, row));
  }
}

void RaiseCellError(const std::string& message, TInput3Frame* table, int row, int column) {
  throw EInputError(message, table, row, column, 0);
}

// ---- Coefficient files ----

namespace {

// Divides file values into calculation units from the file's "units" line (default English).
struct TFileUnits {
  TFileUnits(TStringList& lines, const TProject& project) : Project(project) {
    std::string value;
    if (TakeKeyValue(lines, "units", value)) System = StrToUnitsSystem(Trim(value), true);
  }
  double Convert(double value, TUnitType type) const {
    return value / Project.ConversionFactor(System, type, false);
  }
  const TProject& Project;
  TUnitsSystem System = TUnitsSystem::English;
};

TDynamicRealArray NumberList(std::string text, bool thousands) {
  if (thousands) text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  TDynamicRealArray numbers;
  while (!Trim(text).empty()) numbers.push_back(TakeNumber(text));
  return numbers;
}

}  // namespace

void ReadBreadthTable(const TStringList& source, const TProject& project, TBreadthTable& table) {
  const std::string invalid = std::string("Invalid ") + BreadthTableFile + " file";
  TStringList lines = source;
  const TFileUnits units(lines, project);
  std::string value;
  if (!TakeKeyValue(lines, "breadth", value)) throw Exception(invalid);
  table = {};
  for (double breadth : NumberList(value, true)) table.Breadths.push_back(units.Convert(breadth, TUnitType::Length));
  for (const std::string& data : TakeKeyValues(lines, "data")) {
    TDynamicRealArray numbers = NumberList(data, false);
    // A short line would be read past its end.
    if (numbers.size() < table.Breadths.size() + 1) throw Exception(invalid);
    table.Heads.push_back(units.Convert(numbers[0], TUnitType::Length));
    TDynamicRealArray coefs;
    for (std::size_t i = 1; i <= table.Breadths.size(); ++i) coefs.push_back(units.Convert(numbers[i], TUnitType::WeirCoef));
    table.Coefs.push_back(coefs);
  }
}

void ReadProfileTable(const TStringList& source, const TProject& project, TProfileTable& table) {
  const std::string invalid = std::string("Invalid ") + ProfileTableFile + " file";
  TStringList lines = source;
  const TFileUnits units(lines, project);
  std::string value;
  if (!TakeKeyValue(lines, "head", value)) throw Exception(invalid + ": no head line");
  table = {};
  for (double head : NumberList(value, true)) table.Heads.push_back(units.Convert(head, TUnitType::Length));
  for (std::string data : TakeKeyValues(lines, "data")) {
    const std::string profile = TakeWord(data);
    const TDynamicRealArray numbers = NumberList(data, false);
    if (profile.empty() || numbers.size() < table.Heads.size()) throw Exception(invalid);
    table.Profiles.push_back(profile);
    TDynamicRealArray coefs;
    for (std::size_t i = 0; i < table.Heads.size(); ++i) coefs.push_back(units.Convert(numbers[i], TUnitType::WeirCoef));
    table.Coefs.push_back(coefs);
  }
}

TCoefRows CoefficientsForBreadth(const TBreadthTable& table, double breadth,
                                 const std::function<std::string(double)>& shown) {
  TCoefRows rows;
  const std::size_t count = table.Breadths.size();
  if (table.Heads.size() < 2 || count < 2) return rows;
  for (std::size_t head = 0; head < table.Heads.size(); ++head) {
    const TDynamicRealArray& c = table.Coefs[head];
    double coef = 0;
    if (breadth <= table.Breadths.front()) {
      coef = c.front();
    } else if (breadth > table.Breadths.back()) {
      coef = c.back();
    } else {
      std::size_t k = 0;
      while (k + 1 < count && !(breadth <= table.Breadths[k + 1])) ++k;
      const double b0 = table.Breadths[k], b1 = table.Breadths[k + 1];
      coef = c[k] + (breadth - b0) / (b1 - b0) * (c[k + 1] - c[k]);
    }
    rows.Heads.push_back(table.Heads[head]);
    rows.Coefs.push_back(coef);
  }
  // A run of equal coefficients at the end says nothing beyond its first row.
  while (rows.Coefs.size() >= 2 && shown(rows.Coefs.back()) == shown(rows.Coefs[rows.Coefs.size() - 2])) {
    rows.Coefs.pop_back();
    rows.Heads.pop_back();
  }
  return rows;
}

TCoefRows CoefficientsForProfile(const TProfileTable& table, int profile) {
  TCoefRows rows;
  if (table.Heads.size() < 2 || table.Profiles.size() < 2 || profile < 0 ||
      profile >= static_cast<int>(table.Profiles.size()))
    return rows;
  for (std::size_t head = 0; head < table.Heads.size(); ++head) {
    const double coef = table.Coefs[static_cast<std::size_t>(profile)][head];
    if (!(coef > 0)) continue;
    rows.Heads.push_back(table.Heads[head]);
    rows.Coefs.push_back(coef);
  }
  return rows;
}
