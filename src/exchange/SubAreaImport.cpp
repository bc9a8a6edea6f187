// The sub-area table into a project: one row per sub-area, subcatchments found or made by number;
// or, verifying, only the areas compared with the subcatchments' own.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exchange/CsvImport.h"
#include "platform/Services.h"
#include "project/DPoint.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/GroundUtils.h"
#include "runoff/Subcat.h"

namespace {

using enum TColumnKind;

// The columns the table may hold: those read, and the sub-area number the export writes.
constexpr TTableColumn SubAreaColumns[] = {
    {"Node Number", NodeNumber, false, std::nullopt, false, true, EveryMethod},
    // The subcatchment's own: a blank keeps what it has.
    {"Node Name", Text, true, std::nullopt, false, true, 0, TColumnRole::Subcatchment},
    {"X-Pos", Number, true, std::nullopt, false, true, 0, TColumnRole::Subcatchment},
    {"Y-Pos", Number, true, std::nullopt, false, true, 0, TColumnRole::Subcatchment},
    {"Subarea Number", RowNumber, true},
    {"Ground Cover", Text},
    {"Soil Group", Text},
    {"Cover Index", Text, true},
    {"Land Use", Text, true},
    // A sub-area of no area is none; a negative one would run as negative runoff through
    // everything downstream.
    {"Area", Number, false, TQuantity::Area, true, true, EveryMethod},
    // Out of range, a curve number or runoff coefficient makes no runoff the methods define (and
    // the project file keeps no negative one). A blank or 0 curve number is looked up; a blank C
    // would run as no runoff at all.
    {"CN", Number, false, TQuantity::CurveNumber, false, true, CurveNumberMethods},
    {"C", Number, false, TQuantity::RunoffCoefficient, false, true, MethodBit(TRunoffMethod::Rational)},
    {"AreaID", Text, true},
};

// Whether a cover index is a code and its soil group's letter ("4B"): its code is a number, or one
// of the ground-cover table's. A cover index of words ("good") ends in no soil group, whatever its
// last letter.
bool IsCoverIndexCode(const std::string& coverIndex, const TGroundList& covers) {
  if (coverIndex.size() < 2 || !IsSoilGroupLetter(coverIndex.substr(coverIndex.size() - 1))) return false;
  const std::string code = coverIndex.substr(0, coverIndex.size() - 1);
  return std::none_of(code.begin(), code.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) ||
         FindGroundEntryByCode(covers, code) != nullptr;
}

// Columns of the sub-area table; -1 where the file has none.
struct TSubAreaColumns {
  explicit TSubAreaColumns(const TCsvTable& table)
      : Number(FindTableColumn(table, "Node Number", true)),
        Area(FindTableColumn(table, "Area", true)),
        Name(FindTableColumn(table, "Node Name", false)),
        X(FindTableColumn(table, "X-Pos", false)),
        Y(FindTableColumn(table, "Y-Pos", false)),
        AreaID(FindTableColumn(table, "AreaID", false)),
        Cover(FindTableColumn(table, "Ground Cover", false)),
        Soil(FindTableColumn(table, "Soil Group", false)),
        CoverIndex(FindTableColumn(table, "Cover Index", false)),
        LandUse(FindTableColumn(table, "Land Use", false)),
        CN(FindTableColumn(table, "CN", false)),
        C(FindTableColumn(table, "C", false)),
        RowNumber(FindTableColumn(table, "Subarea Number", false)) {
    for (const TTableColumn& column : SubAreaColumns)
      if (column.Quantity)
        if (const int index = FindTableColumn(table, column.Heading, false); index >= 0) Ranged.emplace_back(index, &column);
  }
  int Number, Area, Name, X, Y, AreaID, Cover, Soil, CoverIndex, LandUse, CN, C, RowNumber;
  std::vector<std::pair<int, const TTableColumn*>> Ranged;  // the file's columns of a declared range
};

// The texts of the accepted lines end to end in one string, so that a table of thousands of
// lines, held whole until it is applied, holds no string a cell beside the subcatchments made.
class TLineTexts {
public:
  struct TSpan {
    std::uint32_t Start = 0, Length = 0;
  };
  TSpan Add(const std::string& text) {
    if (Text.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
      throw Exception("The table is too large to import");
    const TSpan span{static_cast<std::uint32_t>(Text.size()), static_cast<std::uint32_t>(text.size())};
    Text += text;
    return span;
  }
  std::string operator[](TSpan span) const { return Text.substr(span.Start, span.Length); }

private:
  std::string Text;
};

// One accepted line: every value read and checked, nothing applied yet.
struct TSubAreaLine {
  TLineTexts::TSpan Number, Name, AreaID, Description, CoverIndex, LandUse;
  TLineTexts::TSpan Warning;  // verifying: posted instead of the line being applied
  TLineTexts::TSpan Note;     // posted when the line is applied: values the table did not give
  TDPoint Point;
  double Area = 0, CN = 0, C = 0;
  bool DefaultCover = false, DefaultSoil = false;
  int LineNumber = 0;
  int RowNumber = 0;  // its Subarea Number; 0: none given
};

class TSubAreaImport : public TTableImport {
public:
  TSubAreaImport(TProject& project, const TSubAreaImportOptions& options, TCsvTable table)
      : Project(project), Options(options), Table(std::move(table)), Columns(Table),
        RowKeys(Table.Headings, SubAreaColumns) {
    // Sized once: grown by doubling, the lines of a table of thousands would be held twice over
    // while they move, with the project's new subcatchments beside them.
    Lines.reserve(Table.Records.size());
    Row.Column = Columns.Number;
    ForEachDataRecord(
        Table, Values, Row, [this](const TCsvRecord& record) { CheckLine(record.LineNumber); },
        [this](int lineNumber, const std::string& message) { Skip(lineNumber, message); });
    // Every line is read: its text is no longer needed while the subcatchments are made.
    std::vector<TCsvRecord>().swap(Table.Records);
  }

  void Hold(TTouchedSubcats& touched) const override { Skipped.Hold(touched); }
  void Apply(TTouchedSubcats& touched) override;

private:
  std::string Cell(int column) const { return GetCsvCell(Values, column, Table.Headings); }
  // A cell of text, refused when it holds a control character.
  std::string TextCell(int column) const {
    return column < 0 ? std::string()
                      : CsvTextCell(Cell(column), Table.Headings[static_cast<std::size_t>(column)].Heading);
  }
  double Number(int column) const { return GetCsvNumber(Values, column, Table.Headings, 0); }

  void CheckLine(int lineNumber);
  // A blank in a column the project's runoff method runs on refuses the line, naming the column:
  // read as 0 it would run as none. A blank curve number is looked up instead (CheckCurveNumber).
  void CheckNeededCells() const;
  // A line without a curve number takes the one the ground-cover table gives its cover (said when
  // the line is applied); without one there, the line is refused naming the column.
  // Returns what was taken from the ground-cover table, for the line's note; empty when nothing.
  // cn: the curve number the table gives, when it gives one.
  std::string CheckCurveNumber(TSubAreaLine& line, const std::string& description,
                               const std::string& coverIndex, double& cn);
  void ApplyLine(const TSubAreaLine& line, TTouchedSubcats& touched);
  // Moves the subcatchment toward the line's point, weighted by the areas placed so far.
  void Place(TSubcat& subcat, double placedArea, const TDPoint& point, double area);
  void Skip(int lineNumber, const std::string& message);
  void PostSummary();
  // How a message names a line: by its number, or, in a drawing's table, which is the import's own,
  // by the piece of the drawing it stands for. inFile: with the file (or drawing) it is of.
  std::string LineName(int lineNumber, const std::string& areaID, bool inFile = false) const;
  // How a message names the lines the defaults filled: the first 20 of them.
  void NameDefaultLine(std::vector<std::string>& names, int lineNumber, const std::string& areaID) const;

  TProject& Project;
  const TSubAreaImportOptions Options;
  TCsvTable Table;
  const TSubAreaColumns Columns;
  TRowKeys RowKeys;
  TCSVValues Values;
  TRowNumber Row;
  // The accepted lines in file order.
  std::vector<TSubAreaLine> Lines;
  TLineTexts Texts;
  TSkippedLines Skipped;
  double DefaultCoverArea = 0;
  double DefaultSoilArea = 0;
  std::vector<std::string> DefaultCoverLines, DefaultSoilLines;  // the first 21, as messages name them
  // Each subcatchment's area of sub-areas so far, kept as the lines come: summed over its
  // sub-areas at every line, a subcatchment of thousands of roofs would take the square of them.
  std::unordered_map<const TSubcat*, double> SubAreaTotals;
};

void TSubAreaImport::CheckLine(int lineNumber) {
  TSubAreaLine line;
  const std::string areaID = TextCell(Columns.AreaID);
  const std::string number = CsvNodeNumber(Cell(Columns.Number));
  const std::string cover = TextCell(Columns.Cover);
  const std::string coverIndex = TextCell(Columns.CoverIndex);
  line.Area = Number(Columns.Area);
  line.CN = Number(Columns.CN);
  line.C = Number(Columns.C);
  line.Point = {Number(Columns.X), Number(Columns.Y)};
  const std::string name = TextCell(Columns.Name);
  const std::string landUse = TextCell(Columns.LandUse);
  std::string soil = TextCell(Columns.Soil);
  if (Cell(Columns.Area).empty()) throw EcsvError("Missing area");
  for (const auto& [index, column] : Columns.Ranged) {
    const std::string cell = Cell(index);
    if (cell.empty()) continue;
    const double value = Number(index);
    if (!IsInRange(*column->Quantity, value) || (column->Positive && !(value > 0)))
      throw EcsvError("Invalid " + std::string(column->Heading) + " value:  " + cell + " (" +
                      (column->Positive ? std::string("above 0") : RangeText(*column->Quantity)) + ")");
  }
  // A curve number above 0 and no more than 1 is none (0.98 written for 98): taken as a blank, it
  // was replaced from the ground-cover table and the written value vanished without a word. A CN of
  // 0 is the sub-area export's own "none", read as the blank it stands for.
  if (const std::string cn = Cell(Columns.CN);
      !cn.empty() && Project.RunoffMethod != TRunoffMethod::Rational && line.CN > 0 && !(line.CN > 1))
    throw EcsvError("Invalid CN value:  " + cn +
                    " (above 1: a blank cell or 0 takes the ground-cover table's)");
  if (number.empty()) {
    if (!Options.NumberRequired) return;
    const std::string under = Row.UnderText();
    throw EcsvError("Missing node number" + (under.empty() ? std::string() : ": " + under));
  }
  const int rowNumber = RowNumberCell(Values, Columns.RowNumber, Table.Headings);
  if (TNode* node = Project.FindNode(number)) {
    auto* subcat = dynamic_cast<TSubcat*>(node);
    if (!subcat) throw EcsvError("Existing node is not a subcatchment");
    if (subcat->Locked || subcat->IsImportExcluded(imArea)) return;
  } else if (Options.VerifyOnly) {
    line.Warning = Texts.Add(NumberedMessage(75, TMesgKind::Warning, "Subcat " + number + " does not exist"));
  } else if (Options.NumberRequired) {
    // A table the user made: a row such as a spreadsheet's totals names no subcatchment. (Tables
    // the drawing import writes number subcatchments by the drawing's labels.)
    CheckNewNodeNumber(number);
  }
  if (!Options.VerifyOnly) CheckNeededCells();
  line.RowNumber = rowNumber;
  std::string description = cover;
  std::string note;  // what the ground-cover table gave the line
  // A cover index stands for the cover and its soil group: the description is the table's.
  if (cover.empty() && !coverIndex.empty()) {
    const TGroundEntry* entry =
        FindGroundEntryByCode(Project.GroundCovers(), coverIndex.substr(0, coverIndex.size() - 1));
    if (entry) {
      description = entry->FullDesc.Text;
      if (soil.empty()) soil = coverIndex.substr(coverIndex.size() - 1);
      note = "the cover of " + coverIndex + " from the ground-cover table";
    }
  }
  if (cover.empty() && coverIndex.empty()) {
    description = Options.DefaultCover;
    line.DefaultCover = true;
  }
  // A curve number looked up by a map-unit symbol or a dual group would be its first letter's, a
  // guess: the piece is taken as without a soil group. A line that gives its own keeps the text.
  const bool lookedUp = !Options.VerifyOnly && Project.RunoffMethod != TRunoffMethod::Rational && !(line.CN > 1);
  if (IsSoilGroupLetter(soil)) {
    soil = UpperCase(soil);
  } else if (!soil.empty() && lookedUp) {
    const bool dual = soil.size() == 3 && soil[1] == '/' && IsSoilGroupLetter(soil.substr(0, 1)) &&
                      std::toupper(static_cast<unsigned char>(soil[2])) == 'D';
    note += (note.empty() ? "" : "; ") + std::string("the soil group ") + soil +
            (dual ? " is a dual group (drained and undrained), whose curve number the line must give"
                  : " is no soil group letter (A, B, C or D)") +
            ": the piece is taken as without one";
    soil.clear();
  }
  if (soil.empty() && coverIndex.empty()) {
    soil = Options.DefaultHSG;
    line.DefaultSoil = true;
  } else if (soil.empty() && !cover.empty() && IsCoverIndexCode(coverIndex, Project.GroundCovers())) {
    // The cover index ends in the soil group's letter: the description keeps it.
    soil = coverIndex.substr(coverIndex.size() - 1);
  }
  if (!soil.empty()) description += ", HSG " + soil;
  double curveNumber = line.CN;  // as given, or as the ground-cover table gives it
  if (!Options.VerifyOnly) {
    std::string looked;
    try {
      looked = CheckCurveNumber(line, description + (soil.empty() ? " with no soil group" : ""), coverIndex, curveNumber);
    } catch (const EcsvError& error) {
      // Refused, the line still says what became of its soil group, which is why.
      if (note.empty()) throw;
      throw EcsvError(error.Message + " (" + note + ")");
    }
    // A drawing gives no curve number: every piece takes its cover's, which is no news per piece.
    if (!looked.empty() && Options.Drawing.empty()) note += (note.empty() ? "" : "; ") + looked;
  }
  // A blank curve number is the one the table gave it: the row given again with it written is
  // the same row.
  RowKeys.Check(number, rowNumber, Values, "Sub-area", lineNumber, {}, {{"CN", curveNumber}});
  if (!note.empty()) {
    std::string named = LineName(lineNumber, areaID);
    named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
    line.Note = Texts.Add(named + ": " + note);
  }
  line.LineNumber = lineNumber;
  line.Number = Texts.Add(number);
  line.Name = Texts.Add(name);
  line.AreaID = Texts.Add(areaID);
  line.Description = Texts.Add(description);
  line.CoverIndex = Texts.Add(coverIndex);
  line.LandUse = Texts.Add(landUse);
  Lines.push_back(line);
}

void TSubAreaImport::CheckNeededCells() const {
  for (const TTableColumn& column : SubAreaColumns) {
    if (!IsNeededBy(column, Project.RunoffMethod) || column.Kind != TColumnKind::Number) continue;
    if (column.Quantity == TQuantity::CurveNumber) continue;
    const int index = FindTableColumn(Table, column.Heading, false);
    if (!Cell(index).empty()) continue;
    const std::string heading = column.Heading;
    throw EcsvError("Missing " + heading + ": " +
                    (index < 0 ? "the table has no " + heading + " column" : "the " + heading + " cell is blank") +
                    ", and the " + RunoffMethodToStr(Project.RunoffMethod) + " method runs on it");
  }
}

std::string TSubAreaImport::CheckCurveNumber(TSubAreaLine& line, const std::string& description,
                                             const std::string& coverIndex, double& cn) {
  // The Rational method runs on C; a curve number above 1 is one given.
  if (Project.RunoffMethod == TRunoffMethod::Rational || line.CN > 1) return {};
  TSubArea subArea;
  subArea.Desc = description;
  subArea.CNindex = coverIndex;
  char group = 0;
  const TGroundEntry* entry = FindSubAreaCover(Project.GroundCovers(), subArea, group);
  cn = entry ? GroundEntryCN(*entry, group) : 0;
  if (!(cn > 1)) {
    const std::string cover = coverIndex.empty() ? description : coverIndex;
    // A drawing gives no curve number: its table's missing column is no news to its user.
    const std::string given = !Options.Drawing.empty() ? std::string()
                              : Columns.CN < 0      ? "the table has no CN column, and "
                                                    : "the CN cell is blank, and ";
    throw EcsvError("Missing CN: " + given + "the ground-cover table gives none for " +
                    (cover.empty() ? "a line without a cover" : cover));
  }
  return "CN " + FloatToStrG(cn) + " from the ground-cover table for " +
         (coverIndex.empty() ? description : coverIndex);
}

std::string TSubAreaImport::LineName(int lineNumber, const std::string& areaID, bool inFile) const {
  if (Options.Drawing.empty() || areaID.empty())
    return "line " + IntToStr(lineNumber) + (inFile ? " of " + ExtractFileName(Table.FileName) : std::string());
  return "piece EntityID " + areaID + (inFile ? " of " + Options.Drawing : std::string());
}

void TSubAreaImport::NameDefaultLine(std::vector<std::string>& names, int lineNumber, const std::string& areaID) const {
  if (names.size() <= 20) names.push_back(Options.Drawing.empty() || areaID.empty() ? IntToStr(lineNumber) : areaID);
}

void TSubAreaImport::Skip(int lineNumber, const std::string& message) {
  const std::string areaID = CsvCellForMessage(Values, Columns.AreaID);
  std::string text = Options.Drawing.empty() ? "Skipped Line " + IntToStr(lineNumber) : "Skipped " + LineName(lineNumber, areaID);
  if (!areaID.empty() && Options.Drawing.empty()) text += " EntityID " + areaID;
  const std::string number = CsvCellForMessage(Values, Columns.Number);
  text += number.empty() ? " " + CsvCellForMessage(Values, Columns.Cover) : " Node " + number;
  text += " : " + message;
  // A drawing's table gives a piece outside every subcatchment no number: it stands under none.
  const std::string holding = Skipped.Add(Project, Lines.size(), text, Options.NumberRequired ? Row.Named() : Row.Own,
                                          Options.VerifyOnly, LineName(lineNumber, areaID, true));
  ReportImport("Warning: " + text + (holding.empty() ? std::string() : " (" + holding + ")"),
               (Options.Drawing.empty() ? "lines of " + ExtractFileName(Table.FileName) : "pieces of " + Options.Drawing) +
                   " are skipped",
               LineName(lineNumber, areaID) + (holding.empty() ? std::string() : " (" + holding + ")"));
}

void TSubAreaImport::Apply(TTouchedSubcats& touched) {
  const std::vector<std::size_t> order = RowOrder(
      Lines.size(), [&](std::size_t i) { return Texts[Lines[i].Number]; }, [&](std::size_t i) { return Lines[i].RowNumber; });
  Skipped.ApplyInOrder(Project, touched, Lines.size(), [&](std::size_t i) { ApplyLine(Lines[order[i]], touched); });
  if (!Options.VerifyOnly) {
    // Curve numbers the table left blank come from the ground-cover table, for the subcatchments
    // the table named: they alone are the import's to change.
    const auto& named = touched.Touched();
    const bool missing = std::any_of(named.begin(), named.end(), [](const TSubcat* subcat) { return subcat->CountMissingCN() > 0; });
    if (missing && Project.RunoffMethod != TRunoffMethod::Rational)
      for (TSubcat* subcat : named) subcat->AssignGroundCovers(Project.GroundCovers(), Project.LandUse, false);
    // A table whose every line was skipped or held changed nothing: the project stays as saved.
    if (touched.Any()) Project.Changed(true, true, true);
  }
  PostSummary();
}

void TSubAreaImport::ApplyLine(const TSubAreaLine& line, TTouchedSubcats& touched) {
  if (line.Warning.Length > 0) {
    PostImportMessage(Project, Texts[line.Warning]);
    return;
  }
  const std::string number = Texts[line.Number];
  const std::string named = LineName(line.LineNumber, Texts[line.AreaID]);
  if (PostIfHeld(Project, touched, number, named, LineName(line.LineNumber, Texts[line.AreaID], true))) return;
  TSubcat* subcat = dynamic_cast<TSubcat*>(Project.FindNode(number));
  if (!subcat) subcat = &touched.Create(Project, number, named);

  if (Options.VerifyOnly) {
    subcat->SetAreaID(Texts[line.AreaID]);
    const double difference = subcat->TotalArea() - line.Area;
    // A difference the unit shows as 0.000 says nothing the user can mend (curved edges taken as
    // chords leave such crumbs).
    const std::string shown = subcat->AreaUnit().FormatValue(difference, false);
    const bool seen = std::any_of(shown.begin(), shown.end(), [](char c) { return c >= '1' && c <= '9'; });
    if (std::abs(difference) > 0.01 && seen) {
      const std::string text =
          NumberedMessage(75, TMesgKind::Warning, "Area mismatch = " + subcat->AreaUnit().FormatValue(difference, true));
      subcat->AddMessage(text);
      // Read where the import is read too: an unattended run has no message window.
      ReportImport("Subcat " + subcat->Number + ": " + text + " (its sub-areas less the ground of its boundary)",
                   "subcatchments whose sub-areas differ from the ground of their boundaries", "Subcat " + subcat->Number);
    }
    return;
  }

  if (touched.Touch(*subcat)) {
    // One without sub-areas (put on the diagram and never described) shows its areas in the
    // project's units, as its editor would: filled by the table, it keeps them, as one the table
    // makes does.
    if (!subcat->IsDescribed()) subcat->SetLargeAreas(Project.LargeAreas);
    subcat->ClearSubAreas();
    subcat->ClearAreaIDs();
  }
  if (const std::string name = Texts[line.Name]; !name.empty())
    subcat->SetName(name);
  else if (!subcat->HasOwnName())
    subcat->SetName(subcat->TypeName() + " " + subcat->Number);
  const auto [total, first] = SubAreaTotals.try_emplace(subcat, 0.0);
  if (first) total->second = subcat->TotalArea();
  Place(*subcat, total->second, line.Point, line.Area);
  total->second += line.Area;
  if (line.Note.Length > 0) PostImportMessage(Project, Texts[line.Note]);
  if (line.DefaultCover) {
    DefaultCoverArea += line.Area;
    NameDefaultLine(DefaultCoverLines, line.LineNumber, Texts[line.AreaID]);
  }
  if (line.DefaultSoil) {
    DefaultSoilArea += line.Area;
    NameDefaultLine(DefaultSoilLines, line.LineNumber, Texts[line.AreaID]);
  }
  subcat->AddImportedSubArea(Texts[line.Description], Texts[line.CoverIndex], Texts[line.AreaID],
                             Texts[line.LandUse], line.Area, line.CN, line.C);
}

void TSubAreaImport::Place(TSubcat& subcat, double placedArea, const TDPoint& point, double area) {
  if (!Options.TakePositions || subcat.IsImportExcluded(imPosition)) return;
  if (point.X == 0 && point.Y == 0) return;
  if ((subcat.X == 0 && subcat.Y == 0) || subcat.SubAreaCount() == 0) {
    subcat.SetPosition(point.X, point.Y);
  } else if (point.X != subcat.X || point.Y != subcat.Y) {
    const TDPoint weighted = WeightedDPoint({subcat.X, subcat.Y}, point, placedArea, area);
    subcat.SetPosition(weighted.X, weighted.Y);
  }
}

void TSubAreaImport::PostSummary() {
  // A drawing's table is the import's own, written whole: where it ends tells the user nothing.
  if (Options.Drawing.empty()) PostLastLine(Project, Table);
  PostSkippedLines(Project, Skipped.Count(), Options.Drawing.empty() ? "Lines input data" : "pieces of " + Options.Drawing);
  const TUnit& areaUnit = Project.AreaUnit();
  // The lines are named, so a cell left blank by a slip can be found.
  const auto defaults = [&](double total, const std::string& value, const char* used, const char* none,
                            const std::vector<std::string>& lines) {
    if (!(total > 0)) return;
    const bool pieces = !Options.Drawing.empty();
    std::string where = pieces ? (lines.size() == 1 ? " (piece EntityID " : " (pieces EntityID ")
                               : (lines.size() == 1 ? " (line " : " (lines ");
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i)
      where += (i == 0 ? "" : ", ") + lines[i];
    where += lines.size() > 20 ? ", ...)" : ")";
    const std::string amount = areaUnit.FormatValue(total, true);
    const std::string text = value.empty() ? NumberedMessage(74, TMesgKind::Warning, amount + none + where)
                                           : NumberedMessage(51, TMesgKind::Hint, amount + used + value + where);
    PostImportMessage(Project, text);
    ReportImport(text, {}, {});
  };
  defaults(DefaultCoverArea, Options.DefaultCover, " used default cover: ", " has no ground cover",
           DefaultCoverLines);
  defaults(DefaultSoilArea, Options.DefaultHSG, " used default soil group: ", " has no soil group",
           DefaultSoilLines);
}

}  // namespace

std::span<const TTableColumn> SubAreaTableColumns() { return SubAreaColumns; }

std::unique_ptr<TTableImport> CheckSubAreaImport(TProject& project, const std::string& fileName,
                                                 const TSubAreaImportOptions& options) {
  PlayImportSound();
  TBusyCursorScope busy;
  // The curve numbers lines leave blank come from the ground-cover tables: read whole, or the
  // import stops here with nothing changed, where a row read in part would import a wrong number.
  if (!options.VerifyOnly && project.RunoffMethod != TRunoffMethod::Rational) project.CheckedGroundCovers();
  TCsvTable table = ReadCsvTable(project, fileName, project.SubAreasFileName(), "sub-area table", SubAreaColumns);
  if (options.AreaFactor > 0) {
    // The caller gives the areas' unit.
    table.Headings[FindTableColumn(table, "Area", true)].Factor = options.AreaFactor;
    std::erase_if(table.UnitlessColumns, [](const auto& column) { return column.first == "Area"; });
  }
  return std::make_unique<TSubAreaImport>(project, options, std::move(table));
}
