// What the device dialogs with a two-column table share: the table frame with its numbered rows,
// rows in and out, the coefficient files of the broad-crested weir, and the rating-table files a
// table may load, with their locked mark.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TInput3Frame;
class TProject;
class QWidget;

// A table whose column 0 numbers the rows; columns from "Title Unit" settings, with rows data
// rows and loading from a file offered.
TInput3Frame* MakeDevTable(QWidget* parent, std::vector<std::string> settings, int rows);
// Column 0 of every data row becomes 1..n.
void RenumberRows(TInput3Frame* table);
// The rows into columns 1 and 2 (from the first data row; the rest blanked), then numbered.
void ShowRows(TInput3Frame* table, const TDynamicRealArray& first, const TDynamicRealArray& second);
// Both columns of the used rows, no blank cell allowed; with deleteEmpty the empty rows go first.
void ReadRows(TInput3Frame* table, bool deleteEmpty, TDynamicRealArray& first, TDynamicRealArray& second);
// An input error on a cell of the table (data row, grid column).
[[noreturn]] void RaiseCellError(const std::string& message, TInput3Frame* table, int row, int column);

// The broad-crested weir's coefficients by head (rows) and crest breadth (columns), calculation
// units. Coefs[head][breadth].
struct TBreadthTable {
  TDynamicRealArray Breadths;
  TDynamicRealArray Heads;
  std::vector<TDynamicRealArray> Coefs;
};
// Its coefficients by crest profile (rows) and head (columns). Coefs[profile][head].
struct TProfileTable {
  TDynamicRealArray Heads;
  TDynamicStringArray Profiles;
  std::vector<TDynamicRealArray> Coefs;
};
inline constexpr const char* BreadthTableFile = "BCRW.txt";
inline constexpr const char* ProfileTableFile = "BCRW2.txt";
// Read from the lines of the files ("units", "breadth" or "head", "data" lines). A file without
// its list line, or a data line with fewer numbers than the list, raises "Invalid <file> file".
void ReadBreadthTable(const TStringList& lines, const TProject& project, TBreadthTable& table);
void ReadProfileTable(const TStringList& lines, const TProject& project, TProfileTable& table);

// The coefficients of a breadth (the column's at or beyond the listed ones, else interpolated
// between the two around it) at every head of the table, with the run of equal values at the end
// cut to its first; none unless the table has 2 heads and 2 breadths.
struct TCoefRows {
  TDynamicRealArray Heads;
  TDynamicRealArray Coefs;
};
TCoefRows CoefficientsForBreadth(const TBreadthTable& table, double breadth,
                                 const std::function<std::string(double)>& shown);
// The profile's rows at the heads where its coefficient is above 0.
TCoefRows CoefficientsForProfile(const TProfileTable& table, int profile);
