// The custom ground-cover override file.
#include "exchange/GroundOverrideFile.h"

#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "runoff/CurveText.h"

// Builds the text in memory only: rows of the previous file come first, then the project's own,
// with no merging, so an entry present in both is written twice, the project's row last.
TStringList GroundOverrideFileLines(const std::string& folder, const std::string& previousFile,
                                    const TGroundList& overrides) {
  TStringList lines{"// Pluvexis custom Ground Cover Override File", "", "Format=CSV"};
  if (!previousFile.empty()) {
    lines.push_back("");
    lines.push_back("// Contents of previous override file: " + previousFile);
    TStringList read;
    std::string path, error;
    if (ReadDataFileLines(previousFile, folder, Settings().DataFolder, read, path, error)) {
      TGroundList previous;
      // A row at fault stops the writing: carried along, it would be refused when read back.
      ParseGroundFile(read, goOverrideFile, previous, path);
      // Rows are formatted anew from the parsed entries, so the previous file's own comments and
      // layout are not carried along.
      for (const TGroundEntry& entry : previous) lines.push_back("Line=" + FormatGroundEntry(entry));
    } else {
      lines.push_back("// Error reading file: " + error);
    }
  }
  lines.push_back("");
  lines.push_back("// Manual Overrides");
  for (const TGroundEntry& entry : overrides) lines.push_back("Line=" + FormatGroundEntry(entry));
  return lines;
}

void SaveGroundOverrideFile(const std::string& fileName, const std::string& folder,
                            const std::string& previousFile, const TGroundList& overrides) {
  // The lines are complete before the write begins, so a previous row that raises leaves an
  // existing file of this name as it was.
  WriteFileAtomic(fileName, TextFileBytes(GroundOverrideFileLines(folder, previousFile, overrides)));
}
