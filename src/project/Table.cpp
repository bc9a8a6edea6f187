// The table model: columns, row range and shown-row step, heading and cell texts, CSV and text
// exports.
#include "project/Table.h"

#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/TextCodec.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"

namespace {

// Limits of shown rows when the caller passes 0, and of a CSV export.
constexpr int32_t DefaultShrunkLimit = 51;
constexpr int32_t DefaultNormalLimit = 2001;
constexpr int32_t CsvNormalLimit = 20001;

int WidestText(const std::vector<std::string>& samples) {
  std::size_t widest = 0;
  for (const std::string& sample : samples) widest = std::max(widest, sample.size());
  return static_cast<int>(widest);
}

int WidestPixels(const std::vector<std::string>& samples, TCanvas& canvas) {
  int widest = 0;
  for (const std::string& sample : samples) widest = std::max(widest, canvas.TextWidth(sample));
  return widest;
}

int32_t RoundToInt(double x) { return static_cast<int32_t>(std::lround(x)); }

// The first field of a CSV line as its text (quotes removed), for comparing row keys: a key that
// holds a comma (a time with a thousands separator) is written quoted.
std::string FirstCsvText(const std::string& line) {
  std::string rest = line;
  return TakeQuotedCsvField(rest, false);
}

// Lines of an earlier export: each ends at a carriage return; line feeds at a line's start are
// dropped (a heading cell may hold line feeds, so a line feed alone does not end a line).
std::vector<std::string> SplitExportLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == '\n') ++pos;
    if (pos >= text.size()) break;
    const std::size_t end = text.find('\r', pos);
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Starts an output line from the existing one: the key field must match the existing first
// field, or becomes the line when there is none.
std::string MergeKey(const std::string& existing, const std::string& encodedKey) {
  if (existing.empty()) return encodedKey;
  if (FirstCsvText(existing) != FirstCsvText(encodedKey))
    throw Exception("Column mismatch on table append");
  return existing;
}

}  // namespace

// ---- TColData ----

TColData::TColData(THydro* hydro, const TUnit* units, bool visible, bool ownsHydro,
                   uint8_t highlight)
    : OwnsHydro(ownsHydro), Hydro(hydro), Visible(visible), Highlight(highlight) {
  SetUnit(units);
  if (hydro) Title = FirstWord(hydro->Name);
}

TColData::~TColData() {
  if (OwnsHydro) delete Hydro;
}

void TColData::SetUnit(const TUnit* units) {
  Units = units;
  UnitLabel = units ? units->LongLabelInParens() : std::string();
}

void TColData::SetRowText(int row, const std::string& text) {
  if (row < 0) return;
  if (static_cast<std::size_t>(row) >= Texts.size()) Texts.resize(row + 1);
  Texts[row] = text;
}

std::string TColData::StringAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= Texts.size()) return {};
  return Texts[row];
}

std::string TColData::CellText(int row, bool plain) const {
  if (!Hydro || !Units) return StringAt(row);
  if (row < 0 || row >= Hydro->Count()) return {};
  return Units->FormatValue(Hydro->GetValue(row), false, plain);
}

namespace {

std::vector<std::string> ColumnWidthSamples(const TColData& column) {
  std::vector<std::string> samples{column.Title, column.UnitLabel};
  if (column.IsNumeric())
    samples.push_back(column.Units->FormatMaxSample(false));
  else
    samples.insert(samples.end(), column.Texts.begin(), column.Texts.end());
  return samples;
}

}  // namespace

int TColData::CharWidth() const { return WidestText(ColumnWidthSamples(*this)); }

int TColData::PixelWidth(TCanvas& canvas) const {
  return WidestPixels(ColumnWidthSamples(*this), canvas);
}

// ---- Steps ----

int32_t NiceStep(int32_t count, int32_t limit) {
  if (count <= 0 || limit <= 0) return 1;
  const auto shownRows = [count](int64_t step) { return (count + step - 1) / step; };
  int64_t v = 1;
  while (shownRows(v) > limit) {
    if (shownRows(2 * v) <= limit) return static_cast<int32_t>(2 * v);
    if (shownRows(5 * v) <= limit) return static_cast<int32_t>(5 * v);
    v *= 10;
  }
  return static_cast<int32_t>(v);
}

// ---- TTableData ----

TTableData::TTableData(TTableBox* paintBox, const std::string& rowTitle, TProject* project,
                       uint8_t flags)
    : PaintBox(paintBox), Project(project), RowTitle(rowTitle), Flags(flags) {
  if (PaintBox) PaintBox->AttachTable(this);
}

TTableData::~TTableData() {
  if (PaintBox) PaintBox->AttachTable(nullptr);
}

TColData& TTableData::AddColumn(std::unique_ptr<TColData> column) {
  Columns.push_back(std::move(column));
  return *Columns.back();
}

TColData& TTableData::Column(int i) const {
  if (i < 0 || i >= ColumnCount())
    throw InternalError("Table column " + IntToStr(i) + " out of range");
  return *Columns[i];
}

TColData* TTableData::FindColumn(const std::string& title) const {
  for (const auto& column : Columns)
    if (column->Title == title) return column.get();
  return nullptr;
}

void TTableData::SetInflowColumnsVisible(bool shown) {
  for (const auto& column : Columns)
    if (column->Title.find("-Inflow") != std::string::npos) column->Visible = shown;
}

void TTableData::SetShrink(bool shrink) {
  if (Shrink == shrink) return;
  Shrink = shrink;
  Invalidate();
}

void TTableData::Invalidate() const {
  if (PaintBox) PaintBox->Invalidate();
}

std::string TTableData::Title() const {
  if (!Caption.empty() && !Subject.empty()) return Caption + " for " + Subject;
  return Caption + Subject;
}

std::string TTableData::GetJobName() const {
  if (!JobName.empty()) return JobName;
  std::string name;
  for (char c : Caption)
    if (c != ' ') name += c;
  return name + "Table";
}

std::string TTableData::RowUnitLabel() const { return RowUnits ? RowUnits->LongLabelInParens() : std::string(); }

std::string TTableData::RowHeaderText(int row) const {
  if (RowUnits && !Columns.empty() && Columns[0]->Hydro)
    return RowUnits->FormatValue(Columns[0]->Hydro->TimeAt(row), false);
  if (row < 0 || static_cast<std::size_t>(row) >= RowTexts.size()) return {};
  return RowTexts[row];
}

std::vector<std::string> TTableData::RowHeaderSamples() const {
  std::vector<std::string> samples{RowUnitLabel(), RowTitle};
  if (RowUnits)
    samples.push_back(RowUnits->FormatMaxSample(false));
  else
    samples.insert(samples.end(), RowTexts.begin(), RowTexts.end());
  return samples;
}

int TTableData::RowHeaderCharWidth() const { return WidestText(RowHeaderSamples()); }

int TTableData::RowHeaderPixelWidth(TCanvas& canvas) const {
  return WidestPixels(RowHeaderSamples(), canvas);
}

bool TTableData::IsEmpty() const {
  return Columns.empty() || !Columns[0]->Hydro || Columns[0]->Hydro->Count() == 0;
}

bool TTableData::SameTimeBase(const THydro& hydro) const {
  if (IsEmpty()) return true;
  const THydro& first = *Columns[0]->Hydro;
  return first.T0() == hydro.T0() && first.Dt() == hydro.Dt();
}

TRowRange TTableData::GetRowRange() const {
  TRowRange range;
  if (IsEmpty()) return range;
  const THydro& first = *Columns[0]->Hydro;
  range.TimeStep = first.Dt();
  int32_t rows = 0;
  for (const auto& column : Columns) {
    if (!column->Visible) continue;
    const int32_t length =
        column->Hydro ? column->Hydro->Count() : static_cast<int32_t>(column->Texts.size());
    rows = std::max(rows, length);
  }
  if (rows == 0) rows = first.Count();
  range.Last = rows - 1;
  if (range.TimeStep > 0 && End > Start) {
    range.First = std::max(0, RoundToInt((Start - first.T0()) / range.TimeStep));
    range.Last = std::min(range.Last, RoundToInt((End - first.T0()) / range.TimeStep));
  }
  range.Count = std::max(range.Last - range.First + 1, 0);
  return range;
}

int32_t TTableData::RowStep(const TRowRange& range, bool shrink, int32_t shrunkLimit,
                            int32_t normalLimit) const {
  if (shrunkLimit == 0) shrunkLimit = DefaultShrunkLimit;
  if (normalLimit == 0) normalLimit = DefaultNormalLimit;
  if (Columns.empty() || !RowUnits) return 1;
  if (shrink && Increment > 0 && range.TimeStep > 0) {
    const int32_t step = std::max(1, RoundToInt(Increment / range.TimeStep));
    if (static_cast<double>(range.Count) / step <= normalLimit) return step;
    return NiceStep(range.Count, normalLimit);
  }
  return NiceStep(range.Count, shrink ? shrunkLimit : normalLimit);
}

std::string TTableData::RowStepNote(const TRowRange& range, int32_t step) const {
  if (step <= 1 || !RowUnits) return {};
  return "1 row in " + IntToStr(step) + " shown, " +
         RowUnits->FormatValue(step * range.TimeStep, true) + " apart";
}

void TTableData::RefuseEmptyExport() const {
  if (IsEmpty()) throw Exception("Cannot export empty table for\r" + Subject);
}

void TTableData::ExportCsv(const std::string& fileName, bool shrink, bool fullPrecision,
                           bool append, const std::string& permissionsOf) const {
  RefuseEmptyExport();
  const std::string earlier =
      append && FileExists(fileName) ? ReadFileToString(fileName) : std::string();
  WriteFileAtomic(fileName, CsvText(earlier, shrink, fullPrecision), permissionsOf);
}

std::string TTableData::CsvText(const std::string& earlier, bool shrink,
                                bool fullPrecision) const {
  RefuseEmptyExport();
  std::vector<std::string> existing;
  // An earlier export read back as the model's own text, so its keys compare with this table's.
  if (!earlier.empty()) existing = SplitExportLines(LooksLikeUtf8(earlier) ? Utf8ToCp1252(earlier) : earlier);
  std::size_t next = 0;
  const auto nextExisting = [&]() -> std::string {
    return next < existing.size() ? existing[next++] : std::string();
  };
  const bool hasRowHeader = RowHeaderCharWidth() > 0;

  const TRowRange range = GetRowRange();
  const int32_t step = RowStep(range, shrink, 0, CsvNormalLimit);
  std::vector<std::string> lines;
  std::string heading = nextExisting();
  if (hasRowHeader) {
    // Rows left out are said under the row title, on a line of its own, so a peak between the
    // rows written is never taken for absent.
    std::string title = CsvHeadingText(RowTitle + " " + RowUnitLabel());
    if (const std::string note = RowStepNote(range, step); !note.empty()) title += "\n" + note;
    std::string key;
    AppendCsvField(key, title);
    heading = MergeKey(heading, key);
  }
  for (const auto& column : Columns)
    if (column->Visible) AppendCsvHeading(heading, column->Title + " " + column->UnitLabel);
  lines.push_back(std::move(heading));

  for (int32_t row = range.First; row <= range.Last; row += step) {
    std::string line = nextExisting();
    if (hasRowHeader) {
      std::string key;
      AppendCsvField(key, RowHeaderText(row));
      line = MergeKey(line, key);
    }
    for (const auto& column : Columns)
      if (column->Visible) AppendCsvField(line, column->CellText(row, fullPrecision));
    lines.push_back(std::move(line));
  }
  // Rows of the earlier export beyond this table's stay as they were rather than being lost.
  while (next < existing.size()) lines.push_back(existing[next++]);
  // Every table export is written in UTF-8: the model's Windows-1252 "m" + 0xB3 reads "m³".
  return ModelTextToUtf8(JoinLinesCRLF(lines));
}

void TTableData::ExportText(const std::string& fileName, bool shrink) const {
  RefuseEmptyExport();
  struct TTextColumn {
    const TColData* Column;
    int Spacing;  // blanks before the column
    int Width;    // characters, spacing included
  };
  const int rowHeaderWidth = RowHeaderCharWidth();
  int lineWidth = rowHeaderWidth;
  std::vector<TTextColumn> shown;
  for (const auto& column : Columns) {
    if (!column->Visible) continue;
    const int spacing = ColumnSpacing + column->ExtraSpace;
    shown.push_back({column.get(), spacing, column->CharWidth() + spacing});
    lineWidth += shown.back().Width;
  }
  // Numbers end at the column's right edge; texts start after its spacing.
  const auto addCell = [](std::string& line, const TTextColumn& cell, const std::string& text) {
    if (cell.Column->IsNumeric())
      AddRightAligned(line, text, cell.Width);
    else
      AddLeftAligned(line, std::string(std::max(cell.Spacing, 0), ' ') + text, cell.Width);
  };

  const TRowRange range = GetRowRange();
  const int32_t step = RowStep(range, shrink, 0, 0);
  // The line under the title says the rows left out, when some are.
  const std::string note = RowStepNote(range, step);
  TStringList lines{AlignCenter(Title(), lineWidth), note.empty() ? note : AlignCenter(note, lineWidth)};
  std::string titles = AlignRight(RowTitle, rowHeaderWidth);
  std::string unitLabels = AlignRight(RowUnitLabel(), rowHeaderWidth);
  for (const TTextColumn& cell : shown) {
    addCell(titles, cell, cell.Column->Title);
    addCell(unitLabels, cell, cell.Column->UnitLabel);
  }
  lines.push_back(std::move(titles));
  lines.push_back(std::move(unitLabels));
  lines.push_back(std::string(std::max(lineWidth, 0), '-'));

  for (int32_t row = range.First; row <= range.Last; row += step) {
    std::string line = AlignRight(RowHeaderText(row), rowHeaderWidth);
    for (const TTextColumn& cell : shown) addCell(line, cell, cell.Column->CellText(row, false));
    lines.push_back(std::move(line));
  }
  // Aligned in the model's one byte a character, then written as every table export is.
  WriteFileAtomic(fileName, ModelTextToUtf8(JoinLinesCRLF(lines)));
}
