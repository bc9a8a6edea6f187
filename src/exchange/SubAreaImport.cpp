// The sub-area table into a project: one row per sub-area, subcatchments found or made by number;
// or, verifying, only the areas compared with the subcatchments' own.
#include <cmath>

#include "exchange/CsvImport.h"
#include "platform/Services.h"
#include "project/DPoint.h"
#include "project/Mesg.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/Subcat.h"

namespace {

// Columns of the sub-area table; -1 where the file has none.
struct TSubAreaColumns {
  explicit TSubAreaColumns(const TCSVHeadings& headings)
      : Number(FindCsvColumn(headings, "Node Number", true)),
        Area(FindCsvColumn(headings, "Area", true)),
        Name(FindCsvColumn(headings, "Node Name", false)),
        X(FindCsvColumn(headings, "X-Pos", false)),
        Y(FindCsvColumn(headings, "Y-Pos", false)),
        AreaID(FindCsvColumn(headings, "AreaID", false)),
        Cover(FindCsvColumn(headings, "Ground Cover", false)),
        Soil(FindCsvColumn(headings, "Soil Group", false)),
        CoverIndex(FindCsvColumn(headings, "Cover Index", false)),
        LandUse(FindCsvColumn(headings, "Land Use", false)),
        CN(FindCsvColumn(headings, "CN", false)),
        C(FindCsvColumn(headings, "C", false)) {}
  int Number, Area, Name, X, Y, AreaID, Cover, Soil, CoverIndex, LandUse, CN, C;
};

class TSubAreaImport {
public:
  TSubAreaImport(TProject& project, const TSubAreaImportOptions& options, const TCsvTable& table)
      : Project(project), Options(options), Table(table), Columns(table.Headings) {}

  void Run() {
    ForEachDataRecord(
        Table, Values, [this](const TCsvRecord&) { ImportLine(); },
        [this](int lineNumber, const std::string& message) { ReportSkipped(lineNumber, message); });
  }
  void PostSummary();
  bool TouchedAny() const { return Touched.Any(); }

private:
  std::string Cell(int column) const { return Trim(GetCsvCell(Values, column, Table.Headings)); }
  double Number(int column) const { return GetCsvNumber(Values, column, Table.Headings, 0); }

  void ImportLine();
  TSubcat* FindOrMake(const std::string& number);
  void Place(TSubcat& subcat, const TDPoint& point, double area);
  void ReportSkipped(int lineNumber, const std::string& message);

  TProject& Project;
  const TSubAreaImportOptions& Options;
  const TCsvTable& Table;
  const TSubAreaColumns Columns;
  TCSVValues Values;
  TTouchedSubcats Touched;
  int Skipped = 0;
  double DefaultCoverArea = 0;
  double DefaultSoilArea = 0;
};

void TSubAreaImport::ImportLine() {
  const std::string areaID = Cell(Columns.AreaID);
  const std::string number = Cell(Columns.Number);
  const std::string cover = Cell(Columns.Cover);
  const std::string coverIndex = Cell(Columns.CoverIndex);
  const double area = Number(Columns.Area);
  // Every number is read before anything changes, so a skipped line leaves no trace.
  const double cn = Number(Columns.CN);
  const double c = Number(Columns.C);
  const TDPoint point{Number(Columns.X), Number(Columns.Y)};
  if (area == 0) throw EcsvError("Missing area");
  // A negative area would run as negative runoff through everything downstream.
  if (area < 0) throw EcsvError("Invalid Area value:  " + Cell(Columns.Area));
  if (number.empty()) {
    if (Options.NumberRequired) throw EcsvError("Missing node number");
    return;
  }
  TSubcat* subcat = FindOrMake(number);
  if (!subcat) return;

  if (Options.VerifyOnly) {
    subcat->SetAreaID(areaID);
    const double difference = subcat->TotalArea() - area;
    if (std::abs(difference) > 0.01)
      subcat->AddMessage(NumberedMessage(
          75, TMesgKind::Warning, "Area mismatch = " + subcat->AreaUnit().FormatValue(difference, true)));
    return;
  }

  if (Touched.Touch(*subcat)) {
    subcat->ClearSubAreas();
    subcat->ClearAreaIDs();
  }
  const std::string name = Cell(Columns.Name);
  if (!name.empty())
    subcat->SetName(name);
  else if (!subcat->HasOwnName())
    subcat->SetName(subcat->TypeName() + " " + subcat->Number);
  Place(*subcat, point, area);

  std::string description = cover;
  if (cover.empty() && coverIndex.empty()) {
    description = Options.DefaultCover;
    DefaultCoverArea += area;
  }
  std::string soil = Cell(Columns.Soil);
  if (soil.empty() && coverIndex.empty()) {
    soil = Options.DefaultHSG;
    DefaultSoilArea += area;
  }
  if (!soil.empty()) description += ", HSG " + soil;
  subcat->AddImportedSubArea(description, coverIndex, areaID, Cell(Columns.LandUse), area, cn, c);
}

// The subcatchment of the number; none when the line is passed over. In import mode a missing one
// is made.
TSubcat* TSubAreaImport::FindOrMake(const std::string& number) {
  if (TNode* node = Project.FindNode(number)) {
    auto* subcat = dynamic_cast<TSubcat*>(node);
    if (!subcat) throw EcsvError("Existing node is not a subcatchment");
    if (subcat->Locked || subcat->IsImportExcluded(imArea)) return nullptr;
    return subcat;
  }
  if (Options.VerifyOnly) {
    PostImportMessage(Project, NumberedMessage(75, TMesgKind::Warning, "Subcat " + number + " does not exist"));
    return nullptr;
  }
  return &Touched.Create(Project, number);
}

void TSubAreaImport::Place(TSubcat& subcat, const TDPoint& point, double area) {
  if (!Options.TakePositions || subcat.IsImportExcluded(imPosition)) return;
  if (point.X == 0 && point.Y == 0) return;
  if ((subcat.X == 0 && subcat.Y == 0) || subcat.SubAreaCount() == 0) {
    subcat.SetPosition(point.X, point.Y);
  } else if (point.X != subcat.X || point.Y != subcat.Y) {
    const TDPoint weighted = WeightedDPoint({subcat.X, subcat.Y}, point, subcat.TotalArea(), area);
    subcat.SetPosition(weighted.X, weighted.Y);
  }
}

void TSubAreaImport::ReportSkipped(int lineNumber, const std::string& message) {
  ++Skipped;
  std::string text = "Skipped Line " + IntToStr(lineNumber);
  const std::string areaID = Cell(Columns.AreaID);
  if (!areaID.empty()) text += " EntityID " + areaID;
  const std::string number = Cell(Columns.Number);
  text += number.empty() ? " " + Cell(Columns.Cover) : " Node " + number;
  PostImportMessage(Project, text + " : " + message);
}

void TSubAreaImport::PostSummary() {
  PostSkippedLines(Project, Skipped);
  const TUnit& areaUnit = Project.AreaUnit();
  const auto defaults = [&](double total, const std::string& value, const char* used, const char* none) {
    if (!(total > 0)) return;
    const std::string amount = areaUnit.FormatValue(total, true);
    if (!value.empty())
      PostImportMessage(Project, NumberedMessage(51, TMesgKind::Hint, amount + used + value));
    else
      PostImportMessage(Project, NumberedMessage(74, TMesgKind::Warning, amount + none));
  };
  defaults(DefaultCoverArea, Options.DefaultCover, " used default cover: ", " has no ground cover");
  defaults(DefaultSoilArea, Options.DefaultHSG, " used default soil group: ", " has no soil group");
}

}  // namespace

bool RunSubAreaImport(TProject& project, const std::string& fileName,
                      const TSubAreaImportOptions& options) {
  PlayImportSound();
  TBusyCursorScope busy;
  TCsvTable table = ReadCsvTable(project, fileName, project.SubAreasFileName());
  if (options.AreaFactor > 0) table.Headings[FindCsvColumn(table.Headings, "Area", true)].Factor = options.AreaFactor;
  TSubAreaImport import(project, options, table);
  import.Run();
  if (!options.VerifyOnly) {
    if (project.MissingCNCount() > 0) project.AssignGroundCovers(project.LandUse, false);
    project.Changed(true, true, true);
  }
  import.PostSummary();
  return import.TouchedAny();
}
