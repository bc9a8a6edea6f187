// The project's cached lookup tables: the merged ground-cover table with the lookups and curve-number
// filling built on it, and the Kv and sheet-flow roughness tables of the program data folder.
#include "platform/MessageDialog.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/TextLines.h"
#include "project/Utils.h"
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

void TProject::SetGroundCoverSettings(const std::string& cnFile, const std::string& overrideFile,
                                      const TGroundList& entries) {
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
  const std::string layer = FindGroundCoverByDesc(description).Layer.Text;
  if (layer.empty()) throw Exception("Layer not specified: " + description, LayerMissingHelp);
  return layer;
}

void TProject::ExportGroundCoverNames(const std::string& fileName) {
  const TGroundList& table = GroundCovers();
  TStringList lines;
  for (std::size_t row = 1; row < table.size(); ++row)
    if (!table[row].FullDesc.Text.empty()) lines.push_back("1, 1, 1, 1, " + table[row].FullDesc.Text);
  WriteFileAtomic(fileName, JoinLinesCRLF(lines));
}

double TProject::LookupKv(const std::string& description) {
  return KvLookup.Lookup(description, CalcSystem);
}

double TProject::LookupSFRC(const std::string& description) {
  return SFRCLookup.Lookup(description, CalcSystem);
}
