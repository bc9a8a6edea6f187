// Ground-cover tables: curve numbers per hydrologic soil group, land use and drawing layer for each
// kind of ground cover ("CN*.txt" base files, "CO*.txt" override files, project rows), and the
// antecedent moisture conversion table "amc.txt".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/TextLines.h"

// Where a ground-cover value came from.
enum TGroundOrigin : uint8_t { goBaseFile = 0, goOverrideFile = 1, goProject = 2 };

struct TGroundItem {
  std::string Text;
  uint8_t Origin = goBaseFile;  // TGroundOrigin
  bool operator==(const TGroundItem&) const = default;
};

// One row of a ground-cover table. FullDesc and Layer are derived and never written.
struct TGroundEntry {
  std::string Code;
  TGroundItem Extra;      // shown, not interpreted
  TGroundItem Condition;  // second part of the description
  TGroundItem CNA, CNB, CNC, CND;  // curve numbers of soil groups A-D as text; empty: none
  TGroundItem Cover;      // first part of the description
  TGroundItem FullDesc;   // "Cover, Condition" (data rows with both), else Cover
  TGroundItem LandUse;
  TGroundItem LayerName;  // may hold the layer-set placeholder "x"
  TGroundItem Layer;      // LayerName with the placeholder replaced
  TGroundItem LayerPattern;
  TGroundItem LayerColor;
  TGroundItem LayerOrder;
  bool operator==(const TGroundEntry&) const = default;
};

// Row 0 is the heading row (the column captions); data rows follow.
using TGroundList = std::vector<TGroundEntry>;

// The twelve stored items of a row in file order after the code (columns 2-13).
inline constexpr int GroundStoredItemCount = 12;
extern const std::array<TGroundItem TGroundEntry::*, GroundStoredItemCount> GroundStoredItems;

// One "line" value: CSV (fields separated by commas, quoted fields with doubled inner quotes) or
// the fixed format (the code is the first word, each further field the text between the next pair
// of double quotes). Every item gets the origin; FullDesc := Cover and Layer := LayerName.
TGroundEntry ParseGroundEntry(const std::string& value, bool fixedFormat, uint8_t origin);
// A data row (not a heading row): ParseGroundEntry, then FullDesc := "Cover, Condition" when both
// are given, as the rows after the first of a file get it.
TGroundEntry ParseGroundDataRow(const std::string& value, bool fixedFormat, uint8_t origin);
// One CSV line: a blank, the code and the twelve stored items. ParseGroundEntry reads it back.
std::string FormatGroundEntry(const TGroundEntry& entry);

// A data row's first number that does not read whole or lies outside its range, as
// "<field>: <reason>"; empty when there is none. The curve numbers lie in the curve-number range,
// the colour is a whole colour index 0 to 256 and the drawing order a whole number; an empty item
// gives none. Every other item is text.
std::string GroundRowFault(const TGroundEntry& entry);
// Whether a file's first row is its heading: none of its number items reads as a number. An
// override file written from a project's rows begins with a data row, which is merged as any.
bool IsGroundHeadingRow(const TGroundEntry& entry);
// Raises Exception(GroundRowFault) when the row has a fault.
void CheckGroundRow(const TGroundEntry& entry);
// Whether two rows without a fault say the same: the same code, and every stored item the same,
// numbers as numbers ("2.00" is "2") and texts in any case, blanks around them aside.
bool SameGroundRow(const TGroundEntry& a, const TGroundEntry& b);

// Reads a ground-cover file from folder + fileName, else from the program data folder (see
// ParseGroundFile). A file found in neither, or one that cannot be read, raises naming the file
// and where it was looked for; list is unchanged on any failure.
void ReadGroundFile(const std::string& folder, const std::string& fileName, uint8_t origin,
                    TGroundList& list);
// ReadGroundFile, a failure reported through the message dialog (error, help 9770) leaving the
// list empty; nothing is raised.
void LoadGroundFile(const std::string& folder, const std::string& fileName, uint8_t origin,
                    TGroundList& list);
// The same from lines already read, fileName naming them in messages. A data row (the first row
// too unless IsGroundHeadingRow) with a fault
// (GroundRowFault) raises "<fileName>, line N, <field>: <reason>"; a code given on two rows that
// differ raises naming both lines, and of two that say the same (SameGroundRow) the first is kept.
// list is unchanged on any failure.
void ParseGroundFile(const TStringList& lines, uint8_t origin, TGroundList& list,
                     const std::string& fileName);
// Each override row replaces the non-empty items of the first row with its code (or, without a
// code, with its description in any case); a row matched by nothing is appended when it has a
// code, else dropped.
void MergeGroundEntries(const TGroundList& overrides, TGroundList& list);
// Layer := LayerName with its first "x" replaced by the layer set when the name is the base
// table's (its placeholders, "x-Subcats") and that "x" lies within the first four characters of a
// name of two or more; else Layer := LayerName, as a name an override or project row gives.
void ApplyLayerSet(TGroundList& list, const std::string& layerSet);
// The project's merged table: the base file, then the override file (when named), then the
// project's own rows, then the layer set. A file that cannot be read is reported through the
// message dialog and left out.
void LoadGroundCovers(const std::string& folder, const std::string& baseFile,
                      const std::string& overrideFile, TGroundList& list,
                      const std::string& layerSet, const TGroundList& projectRows);
// The same for an import, which must take every row its tables say or none: a file that cannot
// be read, or a row with a fault (a project row's named by its code), raises; list is unchanged.
void ReadGroundCovers(const std::string& folder, const std::string& baseFile,
                      const std::string& overrideFile, TGroundList& list,
                      const std::string& layerSet, const TGroundList& projectRows);
void AppendGroundEntry(const TGroundEntry& entry, TGroundList& list);

// Lookups over the data rows (row 1 on); none found gives nullptr.
// The first row whose code equals code exactly.
const TGroundEntry* FindGroundEntryByCode(const TGroundList& list, const std::string& code);
// The first row whose FullDesc equals the description in any case, trailing blanks and commas of
// the description cut.
const TGroundEntry* FindGroundEntryByDesc(const TGroundList& list, const std::string& description);
// The curve-number item of a soil group letter A-D (any case); nullptr for another letter.
const TGroundItem* GroundCNItem(const TGroundEntry& entry, char soilGroup);

// ---- Antecedent moisture conversion ----

// Name of the conversion table in the program data folder.
inline constexpr const char* AmcTableFile = "amc.txt";

// AMC-I and AMC-III curve numbers for whole AMC-II curve numbers 0..Highest().
class TAmcTable {
public:
  // Reads "CN=" lines of a whole k (a value with decimals is rounded) and the AMC-I and AMC-III
  // values, in any order; other lines are ignored. k must lie in 0..100, appear once, and the
  // rows must cover every k from 0 to the highest without a gap. Errors raise Exception naming
  // fileName and the line (a gap: the missing k).
  void Load(const TStringList& lines, const std::string& fileName);
  void LoadFromFile(const std::string& fileName);  // file errors raise

  int Highest() const { return static_cast<int>(FAmc1.size()) - 1; }  // -1 when empty
  // AMC 1 or 3 of an AMC-II curve number, interpolated linearly between whole k; a CN whose
  // whole part is below 0 or above Highest() raises "CN out of range"; any other amc raises
  // "AMC out of range".
  double Convert(int amc, double cn) const;

private:
  std::vector<double> FAmc1;
  std::vector<double> FAmc3;
};

// The table of the program data folder, read at the first call of a program run and kept. A
// failed read raises and is tried again at the next call.
const TAmcTable& ProgramAmcTable();
void ForgetProgramAmcTable();  // tests: the next call reads the file again

// AMC 2: cn unchanged; AMC 4: max(98, cn); AMC 1 and 3: the program's table; any other amc
// raises "AMC out of range".
double ConvertCNForAMC(int amc, double cn);
