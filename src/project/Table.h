// The table model behind every tabular result (hydrograph, stage and event tables, listings,
// CSV node exports): columns of hydrograph ordinates or texts, the rows shown, and the CSV and
// text exports. Painting, printing and metafiles belong to the reports; this part is free of any
// user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"

class TCanvas;
class THydro;
class TProject;
class TTableData;
class TUnit;

// The screen control a table paints itself on (the report windows' table box), as far as the
// table and its painting need it.
class TTableBox {
public:
  virtual ~TTableBox() = default;
  // From now on the box paints this table and offers its column menu on a right click; nullptr
  // stops both (the table is going).
  virtual void AttachTable(TTableData* table) = 0;
  virtual void Invalidate() = 0;  // repaint soon
  virtual int BoxWidth() const = 0;  // pixels
  virtual int BoxHeight() const = 0;
  // Resizes the box, keeping its position, and repaints it.
  virtual void SetBoxSize(int width, int height) = 0;
};

// One column: the ordinates of a hydrograph in a unit (numeric), or texts row by row.
class TColData {
public:
  // Title is the first word of the hydrograph's name (empty without one).
  TColData(THydro* hydro, const TUnit* units, bool visible, bool ownsHydro, uint8_t highlight);
  ~TColData();
  TColData(const TColData&) = delete;
  TColData& operator=(const TColData&) = delete;

  // Units and UnitLabel: "(" + the unit's long label + ")", empty without a unit or label.
  void SetUnit(const TUnit* units);
  void SetRowText(int row, const std::string& text);  // grows Texts as needed
  std::string StringAt(int row) const;                // empty past the end
  bool IsNumeric() const { return Units != nullptr; }
  // A numeric column with a hydrograph: ordinate row formatted without label (plain: the
  // unformatted full-precision form), empty past the ordinates; other columns StringAt(row).
  std::string CellText(int row, bool plain) const;
  int CharWidth() const;  // characters of the widest heading line or cell sample
  int PixelWidth(TCanvas& canvas) const;

  bool OwnsHydro = false;
  const TUnit* Units = nullptr;  // not owned; none makes a text column
  std::vector<std::string> Texts;
  THydro* Hydro = nullptr;  // owned only with OwnsHydro
  std::string Title;
  std::string UnitLabel;
  bool Visible = true;  // a hidden column is neither drawn, exported nor counted for the rows
  uint8_t Highlight = 0;  // 0 none, 1 rows near the peak bold, 2 last row bold
  int32_t ExtraSpace = 0;  // blank characters before the column, beyond the table's spacing
};

// The rows a table holds: First..Last (Count = Last - First + 1, at least 0) on column 0's step.
struct TRowRange {
  int32_t First = 0;
  int32_t Last = -1;
  int32_t Count = 0;
  double TimeStep = 0;  // s; 0 for an empty table
};

// The smallest of 1, 2, 5, 10, 20, 50, ... that keeps ceil(count / step) within the limit;
// 1 when count or limit is not positive.
int32_t NiceStep(int32_t count, int32_t limit);

// A table of columns. Time-based when RowUnits is set: its rows are the ordinates of the
// hydrograph columns, which share column 0's time base. Column 0 must carry a hydrograph with at
// least one ordinate, else the table counts as empty.
class TTableData {
public:
  // Bits of Flags: landscape when printed as a job of its own; no rainfall heading on its pages.
  static constexpr uint8_t FlagLandscape = 1;
  static constexpr uint8_t FlagNoRainHeading = 2;

  // With a box, the box paints the table until the table goes.
  TTableData(TTableBox* paintBox, const std::string& rowTitle, TProject* project, uint8_t flags);
  ~TTableData();
  TTableData(const TTableData&) = delete;
  TTableData& operator=(const TTableData&) = delete;

  // Appends a column (owned) and returns it.
  TColData& AddColumn(std::unique_ptr<TColData> column);
  int ColumnCount() const { return static_cast<int>(Columns.size()); }
  TColData& Column(int i) const;  // an index outside the columns is an internal error
  TColData* FindColumn(const std::string& title) const;  // exact title; none when absent
  void SetInflowColumnsVisible(bool shown);  // every column whose title holds "-Inflow"
  // Stores the shrink mode and repaints, when it changes.
  void SetShrink(bool shrink);
  void Invalidate() const;  // repaints the box, when there is one

  std::string Title() const;    // Caption, " for " when both are set, Subject
  std::string GetJobName() const;  // JobName, else the caption without blanks + "Table"
  std::string RowUnitLabel() const;  // "(" + RowUnits' long label + ")"; empty without
  std::string RowHeaderText(int row) const;
  // The widest of the row title, its unit label and the times or row texts.
  int RowHeaderCharWidth() const;
  int RowHeaderPixelWidth(TCanvas& canvas) const;

  bool IsEmpty() const;
  // True for an empty table, or when column 0's hydrograph has exactly the start time and time
  // step of this one (the tables of two nodes can then be compared row by row).
  bool SameTimeBase(const THydro& hydro) const;
  TRowRange GetRowRange() const;
  // Rows to advance between shown rows; a limit of 0 stands for 51 (shrunk) or 2001 (normal).
  int32_t RowStep(const TRowRange& range, bool shrink, int32_t shrunkLimit,
                  int32_t normalLimit) const;

  // Writes the table as CSV: a headings row (the row title's field ends with RowStepNote on a
  // line of its own when rows are left out), then one row per shown row (at most 20,001), each
  // line ended by CR LF, replacing the file atomically. With append, the rows of an existing file
  // are extended to the right by this table's columns; its row keys must be this table's
  // ("Column mismatch on table append", the file then untouched). fullPrecision writes the cells
  // unformatted; the row keys are always formatted. An empty table raises
  // "Cannot export empty table for\r" + Subject. A table written beside a project passes the
  // project file as permissionsOf: the file gets no wider permissions than it (WriteFileAtomic).
  void ExportCsv(const std::string& fileName, bool shrink, bool fullPrecision, bool append,
                 const std::string& permissionsOf = {}) const;
  // The CSV text ExportCsv writes, appended to the text of an earlier export (empty for none).
  std::string CsvText(const std::string& earlier, bool shrink, bool fullPrecision) const;
  // Writes the table as fixed-width text (at most 2,001 rows, each line ended by CR LF, replacing
  // the file atomically): the title centred, a line saying the rows left out (RowStepNote,
  // centred) or an empty one, two heading lines, a rule of "-",
  // then one line per shown row; numbers right-aligned and texts left-aligned in columns as wide
  // as their widest heading or sample. An empty table raises as ExportCsv.
  void ExportText(const std::string& fileName, bool shrink) const;
  // What an export of every step-th row says of the rows it leaves out ("1 row in 10 shown,
  // 0.50 hrs apart", in RowUnits); empty when it holds every row.
  std::string RowStepNote(const TRowRange& range, int32_t step) const;
  // Raises "Cannot export empty table for" + CR + Subject for an empty table (every export).
  void RefuseEmptyExport() const;

  TTableBox* PaintBox = nullptr;  // not owned; none for a table that is only printed or exported
  bool Shrink = false;
  int32_t PaintedWidth = 0;
  int32_t PaintedHeight = 0;
  TProject* Project = nullptr;  // not owned
  std::string JobName;
  std::string Subject;  // what the table is for, e.g. the node's label
  std::string Caption;  // e.g. "Hydrograph"
  std::vector<std::unique_ptr<TColData>> Columns;
  std::string RowTitle;
  const TUnit* RowUnits = nullptr;  // not owned; set for a time-based table
  std::vector<std::string> RowTexts;
  double Start = 0;  // the table span, s; End <= Start means no clipping
  double End = 0;
  double Increment = 0;  // shown-row spacing in shrink mode, s; 0 none
  int32_t ColumnSpacing = 1;
  double LineSpacing = 1.0;
  uint8_t Flags = 0;

private:
  std::vector<std::string> RowHeaderSamples() const;
};
