// Renamed prefab chamber models: the "oldname" lines of every chamber definition file in the
// Chambers data folder, gathered into one table that tells which model and size replace an old
// model and size, so that projects written with an old name still open.
#pragma once

#include <string>
#include <vector>

// One rename: an old model and size ("*" every size) and the file (model) and size that replace
// them. NewSize is the "size" line in effect where the "oldname" line stands; empty before any.
struct TPrefabTransRecord {
  std::string OldModel;
  std::string OldSize;
  std::string NewModel;
  std::string NewSize;
};

// The answer of a lookup; an empty Model means that no rename is known.
struct TPrefabSpec2 {
  std::string Model;
  std::string Size;
};

// Fills the table from every "*.pxc" file of the Chambers folder, unless it holds records or an
// earlier build failed. A file that cannot be read stops the build: the user is told ("Internal
// Error:\rUnable to build chamber translation table\r\r" + the reason, help 9900), the records
// read so far stay, and no later call tries again. The table belongs to the Chambers folder it
// was read from: pointing the data folder elsewhere starts a new one.
void BuildChamberRenameTable();
// Appends the renames of one chamber file (the model's file in the Chambers folder); raises when
// the file cannot be read.
void ReadChamberRenames(const std::string& modelName);
// The first record matching the old model and size (any case) gives the new model and size; a
// record for every size ("*") without a new size keeps the size asked, or "1" without one.
// False, with an empty result, when none matches or the old model is empty.
bool LookupChamberRename(const std::string& oldModel, const std::string& oldSize,
                         TPrefabSpec2& result);
// The model names are equal in any case and the record's size is "*" or the asked one (any case).
bool RenameMatches(const std::string& oldModel, const std::string& oldSize,
                   const TPrefabTransRecord& record);
// The records, in file-list order and within a file in line order (builds the table if needed).
const std::vector<TPrefabTransRecord>& ChamberRenameRecords();
int PrefabTransCount();     // number of records (builds the table if needed)
int PrefabTransUseCount();  // renames found so far
// Forgets the table, its failure and its use count.
void ResetChamberRenameTable();
