// The table of renamed prefab chamber models, read from the "oldname" lines of the chamber files.
#include "routing/ChamberPrefabTrans.h"

#include "platform/Exception.h"
#include "platform/MessageDialog.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"

namespace {

constexpr int HelpInternal = 9900;

struct TRenameTable {
  std::vector<TPrefabTransRecord> Records;
  std::string Folder;  // the Chambers folder the records came from
  bool Failed = false;
  int UseCount = 0;
};

TRenameTable& Table() {
  static TRenameTable table;
  return table;
}

// The table of the current Chambers folder: a table read from another folder is forgotten.
TRenameTable& CurrentTable() {
  TRenameTable& table = Table();
  if (table.Folder != GetChambersFolder()) {
    table = TRenameTable{};
    table.Folder = GetChambersFolder();
  }
  return table;
}

}  // namespace

void ReadChamberRenames(const std::string& modelName) {
  TRenameTable& table = CurrentTable();
  std::string size;
  for (const std::string& line : ReadTextLines(GetChambersFolder() + modelName + ".pxc")) {
    std::string key, value, rawKey;
    SplitKeyValue(line, key, value, rawKey);
    if (key == "size") {
      size = value;
    } else if (key == "oldname") {
      const std::string oldModel = TakeCsvField(value);
      table.Records.push_back({oldModel, Trim(value), modelName, size});
    }
  }
}

void BuildChamberRenameTable() {
  TRenameTable& table = CurrentTable();
  if (!table.Records.empty() || table.Failed) return;
  try {
    TObjectStringList files;
    ListDataFiles(files, GetChambersFolder() + "*.pxc", 0);
    for (const TObjectString& file : files) ReadChamberRenames(file.Text);
  } catch (const Exception& error) {
    table.Failed = true;
    ShowMessageDlg("Internal Error:\rUnable to build chamber translation table\r\r" + error.Message,
                   mtError, mbOK, {}, mrNone, 0, HelpInternal);
  }
}

bool RenameMatches(const std::string& oldModel, const std::string& oldSize,
                   const TPrefabTransRecord& record) {
  return SameText(oldModel, record.OldModel) &&
         (record.OldSize == "*" || SameText(oldSize, record.OldSize));
}

bool LookupChamberRename(const std::string& oldModel, const std::string& oldSize,
                         TPrefabSpec2& result) {
  result = TPrefabSpec2{};
  if (oldModel.empty()) return false;
  BuildChamberRenameTable();
  TRenameTable& table = CurrentTable();
  for (const TPrefabTransRecord& record : table.Records) {
    if (!RenameMatches(oldModel, oldSize, record)) continue;
    result = {record.NewModel, record.NewSize};
    if (record.OldSize == "*" && record.NewSize.empty()) result.Size = oldSize.empty() ? "1" : oldSize;
    ++table.UseCount;
    return true;
  }
  return false;
}

const std::vector<TPrefabTransRecord>& ChamberRenameRecords() {
  BuildChamberRenameTable();
  return CurrentTable().Records;
}

int PrefabTransCount() { return static_cast<int>(ChamberRenameRecords().size()); }

int PrefabTransUseCount() { return CurrentTable().UseCount; }

void ResetChamberRenameTable() { Table() = TRenameTable{}; }
