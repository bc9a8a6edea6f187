// Data tables written in UTF-8: a line holding a character Windows-1252 has no form for (a Greek
// or Cyrillic name) is refused with the file, the line and its text named, by every reader of
// tables (ground covers and their overrides, rainfall, IDF and unit hydrograph files); one whose
// characters all have their form reads them.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DataFolderScope.h"
#include "RaisedText.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Project.h"
#include "runoff/GroundUtils.h"
#include "runoff/IDF.h"
#include "runoff/Storm.h"
#include "runoff/UH.h"

namespace {

const std::string Shipped = std::string(PLUVEXIS_DATA) + "/";

// The override rows: the heading, then woods whose layer is named in the line's language.
std::string OverrideText(const std::string& layer) {
  return "// Pluvexis custom Ground Cover Override File\r\n\r\nFormat=CSV\r\n\r\n"
         "Line= 12,,,,65,,,,,Lawn layer,,,\r\nLine= 60,,,,,,,,," + layer + ",,,\r\n";
}

// The ground covers of the shipped table with the override file of the folder: the rows and the
// messages shown.
std::pair<TGroundList, std::vector<std::string>> LoadWithOverride(const std::string& folder) {
  TScriptedMessageDialog dialogs;
  TMessageDialogHookScope hook(dialogs);
  TGroundList list;
  LoadGroundCovers(folder, "CN020.txt", "COsite.txt", list, "", {});
  std::vector<std::string> shown;
  for (const auto& request : dialogs.Requests) shown.push_back(request.Text);
  return {list, shown};
}

TEST(DataFileText, ALineOfCharactersWindows1252LacksIsRefusedNamingTheFileLineAndText) {
  const auto raised = [](auto load) {
    return [load](const std::string& folder) {
      TProject project;
      project.Path = folder;
      TStringList lines;
      std::string path;
      return RaisedMessage([&] { load("Site", project, lines, path); });
    };
  };
  const std::string greek = "\xCE\x94\xCE\x91\xCE\xA3\xCE\x9F\xCE\xA3";  // capital delta alpha sigma omicron sigma
  const std::string cyrillic = "\xD0\x9B\xD0\xB5\xD1\x81";                // capital el, ie, es
  const std::string greekMarked = "<U+0394><U+0391><U+03A3><U+039F><U+03A3>", cyrillicMarked = "<U+041B><U+0435><U+0441>";
  struct TCase {
    const char* name;
    const char* file;
    std::string text;
    std::function<std::string(const std::string& folder)> refusal;  // the message the reader gives
    std::string named;  // after the file's name: its line, its text and the first character lacked
  };
  const TCase cases[] = {
      {"ground cover override", "COsite.txt", OverrideText("WOODS-" + greek),
       [](const std::string& folder) {
         const auto [list, shown] = LoadWithOverride(folder);
         for (const TGroundEntry& entry : list)
           EXPECT_EQ(entry.Layer.Text.find('?'), std::string::npos) << entry.Code << " read as " << entry.Layer.Text;
         return shown.empty() ? std::string() : shown.front();
       },
       " (line 6): \"Line= 60,,,,,,,,,WOODS-" + greekMarked + ",,,\" holds U+0394"},
      // The first of two such lines is named.
      {"rainfall", "Site.pxr", "[Rainfall]\r\nDescription=Storm of " + cyrillic + "\r\nName=" + cyrillic + "\r\n",
       raised(LoadRainfallFile), " (line 2): \"Description=Storm of " + cyrillicMarked + "\" holds U+041B"},
      {"IDF", "Site.pxi", "[IDF]\r\nDescription=Curves\r\nStation=" + greek + "\r\n", raised(LoadIDFFile),
       " (line 3): \"Station=" + greekMarked + "\" holds U+0394"},
      {"unit hydrograph", "Site.puh", "[UH]\nDescription=Peak 484\nName=" + cyrillic + " 484\n", raised(LoadUnitHydroFile),
       " (line 3): \"Name=" + cyrillicMarked + " 484\" holds U+041B"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempStoreFolder folder;
    TDataFolderAt data(Shipped);
    const std::string file = folder.Path + c.file;
    WriteTestFile(file, c.text);
    const std::string message = c.refusal(folder.Path);
    EXPECT_NE(message.find(file + c.named + ", a character Windows-1252 has no form for"), std::string::npos) << message;
  }
}

// A name whose every character Windows-1252 has (accented Latin letters) reads as written.
TEST(DataFileText, AUtf8TableWhoseCharactersWindows1252HasReadsThem) {
  TempStoreFolder folder;
  TDataFolderAt data(Shipped);
  WriteTestFile(folder.Path + "COsite.txt", OverrideText("BOIS-FOR\xC3\x8AT GR\xC3\x9CNFL\xC3\x84" "CHE"));
  const auto [list, shown] = LoadWithOverride(folder.Path);
  EXPECT_TRUE(shown.empty()) << shown.front();
  const TGroundEntry* woods = FindGroundEntryByCode(list, "60");
  ASSERT_TRUE(woods);
  EXPECT_EQ(woods->Layer.Text, "BOIS-FOR\xCAT GR\xDCNFL\xC4" "CHE");
}

}  // namespace
