// Lookup files of descriptions and numbers in stated data units.
#include "project/Lookup.h"

#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/UnitConversion.h"

void LoadLookupFile(const std::string& fileName, TUnitsSystem calcUnits, TLookupRecords& records) {
  records.clear();
  try {
    TStringList lines = ReadTextLines(fileName);
    std::string value;
    TakeKeyValue(lines, "units", value);
    const double multiplier = ParseDataUnits(calcUnits, value).Multiplier;
    for (std::string& data : TakeKeyValues(lines, "data")) {
      const double number = TakeNumber(data);
      records.push_back(TLookupRecord{Trim(data), number / multiplier});
    }
  } catch (const Exception& e) {
    throw Exception(e.Message + "\rwhile loading lookup file " + fileName);
  }
}

double LookupRecordValue(const std::string& name, const TLookupRecords& records,
                         double defaultValue) {
  for (const TLookupRecord& record : records)
    if (SameText(record.Name, name)) return record.Value;
  return defaultValue;
}

const TLookupRecords& TDataLookup::Records(TUnitsSystem calcUnits) {
  // Values are held in calculation units, so a project that changes its system reloads them.
  if (!FLoaded || FLoadedUnits != calcUnits) {
    FLoaded = false;
    LoadLookupFile(Settings().DataFolder + FFileName, calcUnits, FRecords);
    FLoaded = true;
    FLoadedUnits = calcUnits;
  }
  return FRecords;
}

double TDataLookup::Lookup(const std::string& description, TUnitsSystem calcUnits) {
  return LookupRecordValue(description, Records(calcUnits), 0);
}

void TDataLookup::Clear() {
  FRecords.clear();
  FLoaded = false;
}
