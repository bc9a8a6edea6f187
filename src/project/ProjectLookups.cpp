// The project's cached lookup tables: the merged ground-cover table with the lookups and curve-number
// filling built on it, and the Kv and sheet-flow roughness tables of the program data folder.
#include "platform/MessageDialog.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "runoff/GroundRoles.h"
#include "runoff/Subcat.h"

namespace {

constexpr const char* DefaultCNFile = "CN020.txt";
constexpr int LookupQuestionHelp = 6179;
constexpr int LayerMissingHelp = 9186;

}  // namespace

const TGroundList& TProject::GroundCovers() {
  if (GroundCoverTable.empty())
    LoadGroundCovers(Path, CNlookup, GroundOverride, GroundCoverTable, LayerSet,
                     GroundCoverEntries);
  return GroundCoverTable;
}

const TGroundList& TProject::CheckedGroundCovers() {
  TGroundList table;
  ReadGroundCovers(Path, CNlookup, GroundOverride, table, LayerSet, GroundCoverEntries);
  GroundCoverTable = std::move(table);
  return GroundCoverTable;
}

void TProject::SetGroundCoverSettings(const std::string& cnFile, const std::string& overrideFile,
                                      const TGroundList& entries) {
  // A row the project could not read back is never stored.
  for (const TGroundEntry& entry : entries) {
    if (const std::string fault = GroundRowFault(entry); !fault.empty())
      throw Exception("Ground cover " + (entry.Code.empty() ? entry.FullDesc.Text : entry.Code) + ", " + fault);
  }
  const std::string baseFile = cnFile.empty() ? DefaultCNFile : cnFile;
  const bool fileChanged = baseFile != CNlookup || overrideFile != GroundOverride;
  if (!fileChanged && entries.empty() && GroundCoverEntries.empty()) return;
  CNlookup = baseFile;
  GroundOverride = overrideFile;
  GroundCoverEntries = entries;
  DropGroundCoverTable();
  GroundCoverKeys.clear();  // the selection named codes of the old table
  if (LandUse) {
    const TGroundList& table = GroundCovers();
    for (std::size_t row = 1; row < table.size(); ++row)
      if (!table[row].LandUse.Text.empty()) LandUses.Find(table[row].LandUse.Text, true);
  }
  Changed(false, true, false);
  if (fileChanged && NodeCount(true) > 0 &&
      ShowMessageDlg("Lookup new CN values?", mtConfirmation, mbYes | mbNo, {}, mrNone, 0,
                     LookupQuestionHelp) == mrYes)
    AssignGroundCovers(LandUse, true);
}

void TProject::AssignGroundCovers(bool withLandUse, bool overwrite) {
  if (RunoffMethod == TRunoffMethod::Rational) return;
  const TGroundList& table = GroundCovers();
  if (table.empty()) return;
  for (TNode* node : Nodes)
    if (auto* subcat = dynamic_cast<TSubcat*>(node))
      subcat->AssignGroundCovers(table, withLandUse, overwrite);
}

int TProject::MissingCNCount() const {
  int count = 0;
  for (const TNode* node : Nodes)
    if (const auto* subcat = dynamic_cast<const TSubcat*>(node)) count += subcat->CountMissingCN();
  return count;
}

TGroundEntry TProject::FindGroundCoverByKey(const std::string& cnIndex) {
  if (cnIndex.size() < 2) return {};
  const TGroundEntry* entry =
      FindGroundEntryByCode(GroundCovers(), cnIndex.substr(0, cnIndex.size() - 1));
  return entry ? *entry : TGroundEntry{};
}

TGroundEntry TProject::FindGroundCoverByDesc(const std::string& description) {
  const TGroundEntry* entry = FindGroundEntryByDesc(GroundCovers(), description);
  return entry ? *entry : TGroundEntry{};
}

std::string TProject::GroundCoverLayer(const std::string& description) {
  const TGroundEntry* entry = FindGroundRoleEntry(GroundCovers(), description);
  if (entry != nullptr && !entry->Layer.Text.empty()) return entry->Layer.Text;
  // Says where the layer is given: the row's Layer Name in the watershed settings, or, for a
  // table without the row, the table that has it.
  std::string what;
  if (entry != nullptr)
    what = "Give it its layer in Settings > Watershed: on the Ground Covers page, double-click the row " +
           description + " (code " + entry->Code + ") and choose its Layer Name.";
  else
    what = "The ground-cover table " + CNlookup + " has no row " + description + ". Choose the shipped table " +
           DefaultCNFile + " in Settings > Watershed, whose rows name a layer for every role, or add the row to an " +
           "override file, as in: Line= R1,,,,,,," + description + ",," + UpperCase(description) + ",,,";
  throw Exception("Layer not specified: " + description + "\r\r" + what, LayerMissingHelp);
}

void TProject::ExportGroundCoverNames(const std::string& fileName) {
  const TGroundList& table = GroundCovers();
  TStringList lines;
  for (std::size_t row = 1; row < table.size(); ++row)
    // The rows naming a drawing role's layer ("Subcats") hold no curve number: they are no cover.
    if (!table[row].FullDesc.Text.empty() && HasCurveNumber(table[row]))
      lines.push_back("1, 1, 1, 1, " + table[row].FullDesc.Text);
  WriteFileAtomic(fileName, JoinLinesCRLF(lines));
}

double TProject::LookupKv(const std::string& description) {
  return KvLookup.Lookup(description, CalcSystem);
}

double TProject::LookupSFRC(const std::string& description) {
  return SFRCLookup.Lookup(description, CalcSystem);
}
