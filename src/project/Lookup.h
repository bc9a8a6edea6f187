// Lookup files: a "units" line naming the data units and "data" lines of a number and a
// description; and the cached lookups of the program data folder ("Kv.txt", "SFRC.txt").
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"

struct TLookupRecord {
  std::string Name;  // the description
  double Value = 0;  // calculation units
};
using TLookupRecords = std::vector<TLookupRecord>;

// Reads a lookup file into records, in file order, converting the numbers from the file's
// "units" label (none: unconverted) to calculation units of calcUnits. Any failure raises
// Exception(its message + "\rwhile loading lookup file " + fileName); records read before it stay.
void LoadLookupFile(const std::string& fileName, TUnitsSystem calcUnits, TLookupRecords& records);

// Value of the first record whose name equals name without regard to case, else defaultValue.
double LookupRecordValue(const std::string& name, const TLookupRecords& records,
                         double defaultValue);

// Names of the lookup files the project reads from the program data folder.
inline constexpr const char* KvLookupFile = "Kv.txt";
inline constexpr const char* SFRCLookupFile = "SFRC.txt";

// A lookup file of the program data folder, read on first use and kept until Clear.
class TDataLookup {
public:
  explicit TDataLookup(std::string fileName) : FFileName(std::move(fileName)) {}

  // The value for the description (any case), 0 when the file has none. Raises the load error;
  // a failed load is tried again on the next call.
  double Lookup(const std::string& description, TUnitsSystem calcUnits);
  const TLookupRecords& Records(TUnitsSystem calcUnits);
  void Clear();

private:
  std::string FFileName;  // name inside the program data folder
  TLookupRecords FRecords;
  bool FLoaded = false;
  TUnitsSystem FLoadedUnits = TUnitsSystem::None;
};
