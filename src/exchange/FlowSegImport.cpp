// The flow-segment table into a project: one row per time-of-concentration segment, appended to
// subcatchments found or made by number, each method taking the columns it uses.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/CsvImport.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Sutils.h"
#include "routing/PipeUtils.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"

namespace {

enum TSegColumn {
  fcNumber, fcName, fcSegmentName, fcFlowType, fcTc, fcLength, fcSlope, fcVelocity, fcSurface,
  fcN, fcKv, fcP2, fcXSect, fcPerimeter, fcWidth, fcDepth, fcZleft, fcZright, fcContLen,
  fcContInt, fcRtop, fcRbot, fcRcor, fcInFill, SegColumnCount
};

using enum TColumnKind;

// The columns read, in TSegColumn order, then the two the export writes beside them. No number
// is negative: every one is a length, slope, time, velocity or coefficient; what a method needs
// of its own (a Manning's n from 0.001 to 1) its segment's keys declare.
constexpr TTableColumn SegColumns[] = {
    {"Node Number", NodeNumber, false, std::nullopt, false, true, EveryMethod},
    {"Node Name", Text, true, std::nullopt, false, true, 0, TColumnRole::Subcatchment},
    {"Segment Name", Text, true},
    {"Flow Type", Text},
    // The export works a segment's travel time and velocity out; a direct entry gives them.
    {"Tc", Number, false, TQuantity::Duration, false, true, 0, TColumnRole::Computed},
    {"Flow Length", Number, false, TQuantity::Length},
    {"Slope", Number, false, TQuantity::Slope},
    {"Velocity", Number, false, TQuantity::Velocity, false, true, 0, TColumnRole::Computed},
    {"Surface", Text, true},
    {"n", Number, false, TQuantity::Coefficient},
    {"Kv", Number, false, TQuantity::Velocity},
    {"P2", Number, false, TQuantity::RainDepth},
    {"X-Sect", Number, false, TQuantity::Area},
    {"Perimeter", Number, false, TQuantity::Length},
    {"Width", Number, false, TQuantity::Length},
    {"Depth", Number, false, TQuantity::Length},
    {"Zleft", Number, false, TQuantity::SideSlope},
    {"Zright", Number, false, TQuantity::SideSlope},
    {"ContLen", Number, false, TQuantity::Length},
    {"ContInt", Number, false, TQuantity::Length},
    {"Rtop", Number, false, TQuantity::Length},
    {"Rbot", Number, false, TQuantity::Length},
    {"Rcor", Number, false, TQuantity::Length},
    {"InFill", Number, false, TQuantity::Length},
    {"Segment Number", RowNumber, true},
    {"Capacity", Number, true, TQuantity::Flow, false, false},
};
static_assert(std::size(SegColumns) == SegColumnCount + 2);

const char* Heading(int column) { return SegColumns[column].Heading; }

// A flow type no method has is a bad cell of its line, as a number that is none is: the line is
// skipped and its subcatchment held, never the whole file refused over one cell.
TTcMethod FlowTypeMethod(const std::string& name) {
  try {
    return StrToTcMethod(name);
  } catch (const Exception&) {
    std::string methods;
    for (int method = 0; method < TcMethodCount; ++method)
      methods += (method == 0 ? "" : ", ") + TcMethodToStr(static_cast<TTcMethod>(method));
    throw EcsvError("Unknown Flow Type: " + MarkControlCharacters(name) + " (the flow types: " + methods + ")");
  }
}

// Without its flow type every segment would read as a direct entry: the column is required. A
// line that needs a time or a length the table has no column for is refused by itself.
bool IsRequiredColumn(int column) { return column == fcNumber || column == fcFlowType; }

// The columns of the segment's own keys, by key, for naming a value out of its range.
const char* KeyColumn(const std::string& key) {
  static const std::pair<const char*, const char*> columns[] = {
      {"Tc", "Tc"}, {"V", "Velocity"}, {"Clength", "ContLen"}, {"Cinterval", "ContInt"}, {"n", "n"},
      {"N", "n"},   {"k", "n"},        {"P2", "P2"},           {"Kv", "Kv"},             {"Area", "X-Sect"},
      {"Perim", "Perimeter"},          {"Width", "Width"},     {"Depth", "Depth"}};
  for (const auto& [own, column] : columns)
    if (key == own) return column;
  return "";
}

// One accepted line: its segment built and checked apart from any subcatchment.
struct TSegmentLine {
  std::string Number, Name;
  int LineNumber = 0;
  int RowNumber = 0;  // its Segment Number; 0: none given
  std::unique_ptr<TTc0> Segment;
  double P2 = 0;  // a sheet-flow line's own P2; 0 for none
  std::string Note;  // posted when the line is applied: a value the surface table gave it
};

class TFlowSegmentImport : public TTableImport {
public:
  TFlowSegmentImport(TProject& project, TCsvTable table)
      : Project(project), Table(std::move(table)), RowKeys(Table.Headings, SegColumns) {
    for (int i = 0; i < SegColumnCount; ++i)
      Columns[i] = FindTableColumn(Table, Heading(i), IsRequiredColumn(i));
    SegmentNumberColumn = FindTableColumn(Table, "Segment Number", false);
    Row.Column = Columns[fcNumber];
    ForEachDataRecord(
        Table, Values, Row, [this](const TCsvRecord& record) { CheckLine(record); },
        [this](int lineNumber, const std::string& message) {
          const std::string number = CsvCellForMessage(Values, Columns[fcNumber]);
          Skipped.Add(Project, Lines.size(), "Skipped Line " + IntToStr(lineNumber) + " Node " + number + ": " + message,
                      Row.Named(), false, "line " + IntToStr(lineNumber) + " of " + ExtractFileName(Table.FileName));
        });
  }

  void Hold(TTouchedSubcats& touched) const override { Skipped.Hold(touched); }
  void Apply(TTouchedSubcats& touched) override;

private:
  std::string Cell(TSegColumn column) const {
    return GetCsvCell(Values, Columns[column], Table.Headings);
  }
  double Number(TSegColumn column) const { return Numbers[column]; }
  // Every number of the line, read before anything is built, in its column's range.
  void ReadNumbers() {
    for (int i = 0; i < SegColumnCount; ++i) {
      if (SegColumns[i].Kind != TColumnKind::Number) continue;
      Numbers[i] = GetCsvNumber(Values, Columns[i], Table.Headings, 0);
      if (!IsInRange(*SegColumns[i].Quantity, Numbers[i]))
        throw EcsvError("Invalid " + std::string(Heading(i)) + " value:  " + Cell(static_cast<TSegColumn>(i)) + " (" +
                        RangeText(*SegColumns[i].Quantity) + ")");
    }
  }
  // What the calculation needs of the segment: its values in their ranges, a length wherever one
  // is run, and a travel time its method can work out. Each fault names its column.
  void CheckComplete(TTc0& segment, double p2) const;
  // The value as the line writes it in the column of that heading; a value the line does not
  // give (one looked up) in as many digits as tell it apart from its neighbours, so a value just
  // outside its range never reads as one inside.
  std::string Written(const std::string& heading, double value) const {
    for (int i = 0; i < SegColumnCount; ++i)
      if (heading == Heading(i) && !Cell(static_cast<TSegColumn>(i)).empty())
        return CsvCellForMessage(Values, Columns[i]);
    std::string text;
    for (int digits = 15; digits <= 17; ++digits)
      if (text = FloatToStrG(value, digits); StrToFloatDef(text, 0) == value) break;
    return text;
  }
  // "Missing <column>: " and why, noting a column the table does not have.
  std::string Missing(TSegColumn column, const std::string& why) const {
    return "Missing " + std::string(Heading(column)) + ": " +
           (Columns[column] < 0
                ? "the table has no " + std::string(Heading(column)) + " column, and "
                : "") +
           why;
  }

  void CheckLine(const TCsvRecord& record);
  void ApplyLine(TSegmentLine& line, TTouchedSubcats& touched);
  // note: what the surface table gave a value the line left blank, for the line's note.
  void FillSegment(TTc0& segment, const std::string& shapeName, double& p2, std::string& note);
  TMannings Mannings() const { return {Number(fcN), Cell(fcSurface)}; }
  void FillPipe(TTcPipe& pipe, const std::string& shapeName) const;

  TProject& Project;
  const TCsvTable Table;
  TRowKeys RowKeys;
  int Columns[SegColumnCount] = {};
  int SegmentNumberColumn = -1;
  TCSVValues Values;
  TRowNumber Row;
  double Numbers[SegColumnCount] = {};
  std::vector<TSegmentLine> Lines;
  TSkippedLines Skipped;
};

void TFlowSegmentImport::CheckLine(const TCsvRecord& record) {
  TSegmentLine line;
  line.LineNumber = record.LineNumber;
  line.Number = CsvNodeNumber(Cell(fcNumber));
  if (line.Number.empty()) {
    const std::string under = Row.UnderText();
    throw EcsvError("Missing node number: " + MarkControlCharacters(record.Text) +
                    (under.empty() ? std::string() : " (" + under + ")"));
  }
  ReadNumbers();
  const int segmentNumber = RowNumberCell(Values, SegmentNumberColumn, Table.Headings);
  if (TNode* node = Project.FindNode(line.Number)) {
    auto* subcat = dynamic_cast<TSubcat*>(node);
    if (!subcat) throw EcsvError("Existing node is not a subcatchment: " + line.Number);
    if (subcat->Locked || subcat->IsImportExcluded(imTc)) return;
  } else {
    CheckNewNodeNumber(line.Number);
  }
  line.RowNumber = segmentNumber;
  line.Name = CsvTextCell(Cell(fcName), Heading(fcName));

  // "Pipe/Box": the method, then the conduit shape.
  const std::string flowType = Cell(fcFlowType);
  const std::size_t slash = flowType.find('/');
  const std::string methodName = Trim(flowType.substr(0, slash));
  const std::string shapeName = slash == std::string::npos ? std::string() : Trim(flowType.substr(slash + 1));
  // A blank type is a direct entry; a line that holds values of another method has lost its type.
  if (methodName.empty())
    for (TSegColumn column :
         {fcSlope, fcN, fcKv, fcP2, fcXSect, fcPerimeter, fcWidth, fcDepth, fcContLen, fcContInt})
      if (Number(column) != 0)
        throw EcsvError("Missing Flow Type: the line holds a " + std::string(Heading(column)) +
                        ", which a direct entry does not use");
  const TTcMethod method = methodName.empty() ? TTcMethod::Direct : FlowTypeMethod(methodName);
  line.Segment = CreateTcSegment(&Project, nullptr, static_cast<int>(method));
  TTc0& segment = *line.Segment;
  segment.Desc = CsvTextCell(Cell(fcSegmentName), Heading(fcSegmentName));
  CsvTextCell(Cell(fcSurface), Heading(fcSurface));
  segment.Length = Number(fcLength);
  segment.Slope = Number(fcSlope);
  std::string looked;
  FillSegment(segment, shapeName, line.P2, looked);
  // Overland flow seldom runs down more than 1 in 1: such a slope is likelier one written in
  // percent or as run over rise under a heading that does not say so.
  if ((dynamic_cast<TTcSheet*>(&segment) || dynamic_cast<TTcShallow*>(&segment)) && segment.Slope > 1)
    looked += (looked.empty() ? "" : "; ") + std::string("the ") + TcMethodToStr(segment.Method) + " slope " +
              FloatToStrG(segment.Slope, 6) +
              " is above 1 (rise over run), steeper than 45 degrees: where it is a slope in percent or run "
              "over rise, give the Slope heading its unit, as Slope (percent)";
  if (!looked.empty()) line.Note = "Line " + IntToStr(record.LineNumber) + ": " + looked;
  CheckComplete(segment, line.P2);
  // A row is the same as another by its kind and the inputs its method reads: a computed column
  // describes only the segments whose own keys it holds.
  std::vector<std::string> inputs;
  std::map<std::string, double> filled;  // what the segment holds: a blank n or Kv as looked up
  for (const TTcKey& key : segment.OwnKeys())
    if (const std::string column = KeyColumn(key.Key); !column.empty()) {
      inputs.push_back(column);
      if (key.Number) filled[column] = *key.Number;
    }
  RowKeys.Check(line.Number, segmentNumber, Values, "Segment", record.LineNumber, inputs, filled);
  Lines.push_back(std::move(line));
}

void TFlowSegmentImport::CheckComplete(TTc0& segment, double p2) const {
  for (const TTcKey& key : segment.OwnKeys())
    if (key.Number && !IsInRange(key.Range, *key.Number))
      throw EcsvError("Invalid " + std::string(KeyColumn(key.Key)) + " value:  " +
                      Written(KeyColumn(key.Key), *key.Number) + " (" + RangeText(key.Range) + ")");
  if (auto* direct = dynamic_cast<TTcDirect*>(&segment)) {
    if (direct->V > 0 && !(segment.Length > 0))
      throw EcsvError(Missing(fcLength, "a velocity is run along a length"));
    if (!(direct->V > 0) && !(direct->Tc > 0))
      throw EcsvError(Missing(fcTc, "a direct entry needs its time"));
    return;
  }
  if (!(segment.Length > 0))
    throw EcsvError(
        Missing(fcLength, "the " + TcMethodToStr(segment.Method) + " method runs along a length"));
  // A channel's bottom width and side slopes may be 0 (a vee, upright sides), which a blank is not.
  if (segment.Method == TTcMethod::Trap)
    for (const TSegColumn column : {fcWidth, fcZleft, fcZright})
      if (Cell(column).empty())
        throw EcsvError(Missing(column, "the Trap method runs on it (0 for a vee or upright sides)"));
  // Lag needs its subcatchment's curve number, which the sub-area table gives.
  if (auto* lag = dynamic_cast<TTcLag*>(&segment)) {
    if (!(segment.Slope > 0) && !(lag->Clength > 0 && lag->Cinterval > 0))
      throw EcsvError("Missing Slope: the Lag method needs a slope, or the contour length and interval");
    return;
  }
  // The project's P2 stands in for a line without its own, as it will when the segment runs.
  auto* sheet = dynamic_cast<TTcSheet*>(&segment);
  const double ownP2 = sheet ? sheet->P2 : 0;
  if (sheet && !(sheet->P2 > 0) && !(Project.P2 > 0)) sheet->P2 = p2;
  try {
    const double time = segment.TravelTime();
    if (sheet) sheet->P2 = ownP2;
    if (!(time > 0 && std::isfinite(time))) throw EcsvError("No travel time can be worked out from the line");
  } catch (const EcsvError&) {
    throw;
  } catch (const Exception& error) {
    if (sheet) sheet->P2 = ownP2;
    throw EcsvError(error.Message);
  }
}

void TFlowSegmentImport::FillSegment(TTc0& segment, const std::string& shapeName, double& p2, std::string& note) {
  // A blank value the surface table gives is taken and said, as a sub-area's curve number is.
  const auto lookedUp = [&](const char* column, const std::string& value, const std::string& surface) {
    note = std::string(column) + " " + value + " from the surface table for " +
           (surface.empty() ? std::string("a blank surface") : surface);
  };
  if (auto* direct = dynamic_cast<TTcDirect*>(&segment)) {
    direct->Tc = Number(fcTc);
    direct->V = Number(fcVelocity);
  } else if (auto* lag = dynamic_cast<TTcLag*>(&segment)) {
    lag->Clength = Number(fcContLen);
    lag->Cinterval = Number(fcContInt);
  } else if (auto* sheet = dynamic_cast<TTcSheet*>(&segment)) {
    sheet->Surface = Cell(fcSurface);
    const double n = Number(fcN);
    sheet->n = n > 0 ? n : Project.LookupSFRC(sheet->Surface);
    if (!(n > 0) && sheet->n > 0) lookedUp("n", FloatToStrG(sheet->n), sheet->Surface);
    p2 = std::max(Number(fcP2), 0.0);
  } else if (auto* shallow = dynamic_cast<TTcShallow*>(&segment)) {
    shallow->Surface = Cell(fcSurface);
    const double kv = Number(fcKv);
    shallow->Kv = kv > 0 ? kv : Project.LookupKv(shallow->Surface);
    if (!(kv > 0) && shallow->Kv > 0)
      lookedUp("Kv", FloatToStrG(shallow->Kv) + (Project.CalcSystem == TUnitsSystem::Metric ? " m/s" : " ft/s"),
               shallow->Surface);
  } else if (auto* kerby = dynamic_cast<TTcKerby*>(&segment)) {
    kerby->Surface = Cell(fcSurface);
    kerby->N = Number(fcN);
  } else if (auto* kirpich = dynamic_cast<TTcKirpich*>(&segment)) {
    kirpich->Surface = Cell(fcSurface);
    kirpich->k = Number(fcN);
  } else if (auto* channel = dynamic_cast<TTcChannel*>(&segment)) {
    channel->Mannings = Mannings();
    channel->Area = Number(fcXSect);
    channel->Perim = Number(fcPerimeter);
  } else if (auto* pipe = dynamic_cast<TTcPipe*>(&segment)) {
    pipe->Mannings = Mannings();
    FillPipe(*pipe, shapeName);
  } else if (auto* parabola = dynamic_cast<TTcParab*>(&segment)) {
    parabola->Mannings = Mannings();
    parabola->Width = Number(fcWidth);
    parabola->Depth = Number(fcDepth);
    if (auto* trapezoid = dynamic_cast<TTcTrap*>(&segment)) {
      trapezoid->SideZ1 = Number(fcZleft);
      trapezoid->SideZ2 = Number(fcZright);
    }
  } else if (auto* lake = dynamic_cast<TTcLake*>(&segment)) {
    lake->Depth = Number(fcDepth);
  }
}

// The shape the dimensions describe; a named shape must agree with it. Only the dimensions of
// the shape found are kept: the project file holds no others, and a round pipe's file reads no
// radius back.
void TFlowSegmentImport::FillPipe(TTcPipe& pipe, const std::string& shapeName) const {
  const TPipeShapeType named = shapeName.empty() ? TPipeShapeType::None : StrToPipeShape(shapeName);
  const double width = Number(fcWidth);
  const double depth = Number(fcDepth);
  const double rtop = Number(fcRtop);
  const double rbot = Number(fcRbot);
  TPipeShape& shape = pipe.Shape;
  shape = TPipeShape{};
  shape.Fill = Number(fcInFill);
  // A round pipe's table row gives its diameter as both width and depth.
  const bool round = depth == 0 || width == 0 || (named == TPipeShapeType::Round && width == depth);
  const double span = round ? (depth != 0 ? depth : width) : width;
  const double rise = round ? span : depth;
  if (rtop > 0) {
    // Arch-type shapes are held by width and height.
    shape.Width = span;
    shape.Height = rise;
    shape.Rtop = rtop;
    if (rbot > 0 && rbot != rtop) {
      shape.Shape = TPipeShapeType::PipeArch;
      shape.Rbot = rbot;
    } else if (named == TPipeShapeType::Arch) {
      shape.Shape = TPipeShapeType::Arch;
    } else {
      shape.Shape = TPipeShapeType::Elliptical;
      shape.Rbot = rtop;
    }
  } else if (round && named != TPipeShapeType::Ellipse) {
    shape.Shape = TPipeShapeType::Round;
    shape.Diam = span;
  } else {
    shape.Shape = named == TPipeShapeType::Ellipse ? TPipeShapeType::Ellipse : TPipeShapeType::Box;
    shape.Width = span;
    shape.Height = rise;
  }
  if (named != TPipeShapeType::None && named != shape.Shape)
    throw Exception("Mismatched pipe shape: " + PipeShapeToStr(named) + "\rDimensions appear to be " +
                    PipeShapeToStr(shape.Shape));
  if (shape.Shape == TPipeShapeType::PipeArch || shape.Shape == TPipeShapeType::Elliptical) {
    // A table without the corner radius gets the one that makes the shape as wide as given, as
    // the shape editor does; radii that cannot form the shape skip the line.
    shape.Rcor = Number(fcRcor);
    try {
      if (!(shape.Rcor > 0)) shape.Rcor = SolveCornerRadius(shape);
      FullSectionProps(shape);
    } catch (const Exception& error) {
      throw EcsvError(error.Message);
    }
  }
}

void TFlowSegmentImport::Apply(TTouchedSubcats& touched) {
  const std::vector<std::size_t> order = RowOrder(
      Lines.size(), [&](std::size_t i) { return Lines[i].Number; }, [&](std::size_t i) { return Lines[i].RowNumber; });
  Skipped.ApplyInOrder(Project, touched, Lines.size(), [&](std::size_t i) { ApplyLine(Lines[order[i]], touched); });
  Project.Changed(true, true, true);
  PostLastLine(Project, Table);
  PostSkippedLines(Project, Skipped.Count());
}

void TFlowSegmentImport::ApplyLine(TSegmentLine& line, TTouchedSubcats& touched) {
  const std::string named = "line " + IntToStr(line.LineNumber);
  if (PostIfHeld(Project, touched, line.Number, named, named + " of " + ExtractFileName(Table.FileName))) return;
  auto* subcat = dynamic_cast<TSubcat*>(Project.FindNode(line.Number));
  if (!subcat)
    subcat = &touched.Create(Project, line.Number, "line " + IntToStr(line.LineNumber));
  else if (touched.Touch(*subcat))
    subcat->ClearTc();
  if (!line.Name.empty()) subcat->SetName(line.Name);
  if (!line.Note.empty()) PostImportMessage(Project, line.Note);
  TTc0& segment = subcat->AppendTcSegment(static_cast<int>(line.Segment->Method));
  segment.Assign(*line.Segment, false);
  // The project's P2 serves every segment; a segment keeps its own only where it differs.
  if (auto* sheet = dynamic_cast<TTcSheet*>(&segment); sheet && line.P2 > 0) {
    if (!(Project.P2 > 0))
      Project.SetP2(line.P2);
    else if (std::abs(line.P2 - Project.P2) > 1e-6)
      sheet->P2 = line.P2;
  }
}

}  // namespace

std::span<const TTableColumn> FlowSegmentTableColumns() { return SegColumns; }

std::string FlowSegmentColumnOfKey(const std::string& key) { return KeyColumn(key); }

std::unique_ptr<TTableImport> CheckFlowSegmentImport(TProject& project, const std::string& fileName) {
  TBusyCursorScope busy;
  return std::make_unique<TFlowSegmentImport>(
      project, ReadCsvTable(project, fileName, project.FlowSegsFileName(), "flow-segment table", SegColumns));
}
