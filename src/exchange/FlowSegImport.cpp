// The flow-segment table into a project: one row per time-of-concentration segment, appended to
// subcatchments found or made by number, each method taking the columns it uses.
#include <cmath>
#include <string_view>

#include "exchange/CsvImport.h"
#include "platform/Services.h"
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

// Headings of the columns read ("Segment Number" and "Capacity" are written, never read).
constexpr const char* SegColumnHeadings[SegColumnCount] = {
    "Node Number", "Node Name", "Segment Name", "Flow Type", "Tc", "Flow Length", "Slope",
    "Velocity", "Surface", "n", "Kv", "P2", "X-Sect", "Perimeter", "Width", "Depth", "Zleft",
    "Zright", "ContLen", "ContInt", "Rtop", "Rbot", "Rcor", "InFill"};

class TFlowSegmentImport {
public:
  TFlowSegmentImport(TProject& project, const TCsvTable& table) : Project(project), Table(table) {
    for (int i = 0; i < SegColumnCount; ++i)
      Columns[i] = FindCsvColumn(table.Headings, SegColumnHeadings[i], i == fcNumber);
  }

  void Run() {
    ForEachDataRecord(
        Table, Values, [this](const TCsvRecord& record) { ImportLine(record.Text); },
        [this](int lineNumber, const std::string& message) {
          ++Skipped;
          PostImportMessage(Project, "Skipped Line " + IntToStr(lineNumber) + " Node " + Cell(fcNumber) +
                                         ": " + message);
        });
  }
  bool TouchedAny() const { return Touched.Any(); }
  int SkippedCount() const { return Skipped; }

private:
  std::string Cell(TSegColumn column) const {
    return Trim(GetCsvCell(Values, Columns[column], Table.Headings));
  }
  double Number(TSegColumn column) const { return Numbers[column]; }
  // Every number of the line, read before anything changes so that a skipped line leaves no trace.
  void ReadNumbers() {
    for (int i = 0; i < SegColumnCount; ++i)
      if (!IsTextColumn(static_cast<TSegColumn>(i)))
        Numbers[i] = GetCsvNumber(Values, Columns[i], Table.Headings, 0);
  }
  static bool IsTextColumn(TSegColumn column) {
    return column == fcNumber || column == fcName || column == fcSegmentName || column == fcFlowType ||
           column == fcSurface;
  }

  void ImportLine(const std::string& line);
  void FillSegment(TTc0& segment, const std::string& shapeName);
  TMannings Mannings() const { return {Number(fcN), Cell(fcSurface)}; }
  void FillPipe(TTcPipe& pipe, const std::string& shapeName) const;

  TProject& Project;
  const TCsvTable& Table;
  int Columns[SegColumnCount] = {};
  TCSVValues Values;
  double Numbers[SegColumnCount] = {};
  TTouchedSubcats Touched;
  int Skipped = 0;
};

void TFlowSegmentImport::ImportLine(const std::string& line) {
  const std::string number = Cell(fcNumber);
  if (number.empty()) throw EcsvError("Missing node number: " + line);
  ReadNumbers();
  TSubcat* subcat = nullptr;
  if (TNode* node = Project.FindNode(number)) {
    subcat = dynamic_cast<TSubcat*>(node);
    if (!subcat) throw EcsvError("Existing node is not a subcatchment: " + number);
    if (subcat->Locked || subcat->IsImportExcluded(imTc)) return;
    if (Touched.Touch(*subcat)) subcat->ClearTc();
  } else {
    subcat = &Touched.Create(Project, number);
  }
  const std::string name = Cell(fcName);
  if (!name.empty()) subcat->SetName(name);

  // "Pipe/Box": the method, then the conduit shape.
  const std::string flowType = Cell(fcFlowType);
  const std::size_t slash = flowType.find('/');
  const std::string methodName = Trim(flowType.substr(0, slash));
  const std::string shapeName = slash == std::string::npos ? std::string() : Trim(flowType.substr(slash + 1));
  const TTcMethod method = methodName.empty() ? TTcMethod::Direct : StrToTcMethod(methodName);
  TTc0& segment = subcat->AppendTcSegment(static_cast<int>(method));
  segment.Desc = Cell(fcSegmentName);
  segment.Length = Number(fcLength);
  segment.Slope = Number(fcSlope);
  FillSegment(segment, shapeName);
}

void TFlowSegmentImport::FillSegment(TTc0& segment, const std::string& shapeName) {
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
    // The project's P2 serves every segment; a segment keeps its own only where it differs.
    if (const double p2 = Number(fcP2); p2 > 0) {
      if (!(Project.P2 > 0))
        Project.SetP2(p2);
      else if (std::abs(p2 - Project.P2) > 1e-6)
        sheet->P2 = p2;
    }
  } else if (auto* shallow = dynamic_cast<TTcShallow*>(&segment)) {
    shallow->Surface = Cell(fcSurface);
    const double kv = Number(fcKv);
    shallow->Kv = kv > 0 ? kv : Project.LookupKv(shallow->Surface);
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

// The shape the dimensions describe; a named shape must agree with it.
void TFlowSegmentImport::FillPipe(TTcPipe& pipe, const std::string& shapeName) const {
  const TPipeShapeType named = shapeName.empty() ? TPipeShapeType::None : StrToPipeShape(shapeName);
  const double width = Number(fcWidth);
  const double depth = Number(fcDepth);
  TPipeShape& shape = pipe.Shape;
  shape = TPipeShape{};
  // A round pipe's table row gives its diameter as both width and depth.
  const bool round = depth == 0 || width == 0 || (named == TPipeShapeType::Round && width == depth);
  if (round) {
    shape.Shape = TPipeShapeType::Round;
    shape.Diam = depth != 0 ? depth : width;
  } else {
    shape.Shape = TPipeShapeType::Box;
    shape.Width = width;
    shape.Height = depth;
  }
  shape.Fill = Number(fcInFill);
  shape.Rtop = Number(fcRtop);
  shape.Rbot = Number(fcRbot);
  shape.Rcor = Number(fcRcor);
  if (shape.Rtop > 0) {
    if (shape.Rbot > 0 && shape.Rbot != shape.Rtop)
      shape.Shape = TPipeShapeType::PipeArch;
    else
      shape.Shape = named == TPipeShapeType::Arch ? TPipeShapeType::Arch : TPipeShapeType::Elliptical;
  } else if (named == TPipeShapeType::Ellipse) {
    shape.Shape = TPipeShapeType::Ellipse;
  }
  if (shape.Shape != TPipeShapeType::Round && shape.Diam > 0) {
    // Arch-type shapes are held by width and height.
    shape.Width = shape.Height = shape.Diam;
    shape.Diam = 0;
  }
  if (named != TPipeShapeType::None && named != shape.Shape)
    throw Exception("Mismatched pipe shape: " + PipeShapeToStr(named) + "\rDimensions appear to be " +
                    PipeShapeToStr(shape.Shape));
}

}  // namespace

bool RunFlowSegmentImport(TProject& project, const std::string& fileName) {
  TBusyCursorScope busy;
  const TCsvTable table = ReadCsvTable(project, fileName, project.FlowSegsFileName());
  TFlowSegmentImport import(project, table);
  import.Run();
  project.Changed(true, true, true);
  PostSkippedLines(project, import.SkippedCount());
  return import.TouchedAny();
}
