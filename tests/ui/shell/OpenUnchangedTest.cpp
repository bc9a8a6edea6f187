// A project opened from disk in the main window counts as unchanged: closing it straight away asks
// nothing about saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "MainTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Every project file shipped with the program or the tests, but those made not to open.
std::vector<fs::path> ShippedProjectFiles() {
  const std::set<fs::path> refused = {"BadAddition.pxp", "BadValueLine.pxp"};
  std::vector<fs::path> files;
  for (const fs::path& root : {fs::path(PLUVEXIS_DATA) / ".." / "examples", fs::path(PLUVEXIS_FIXTURES)})
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.path().extension() == ".pxp" && !refused.contains(entry.path().filename()))
        files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class OpenUnchangedTest : public MainFormTest {
protected:
  // A copy of the project's folder (its files only: the hydrograph, table and picture files the
  // project names stand beside it) below the test's folder; returns the copied project's name.
  std::string CopyWithNeighbours(const fs::path& project, int index) {
    const fs::path target = fs::path(Folder) / ("p" + std::to_string(index));
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(project.parent_path()))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), target / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    return (target / project.filename()).string();
  }
};

TEST_F(OpenUnchangedTest, EveryShippedProjectOpensUnmodified) {
  const std::vector<fs::path> files = ShippedProjectFiles();
  ASSERT_GT(files.size(), 10u);
  TMainForm& window = Form();
  int index = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    TProject* project = window.OpenProject(CopyWithNeighbours(file, ++index), true);
    ASSERT_NE(project, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(project->Modified);
    Messages.Requests.clear();
    EXPECT_TRUE(window.CloseProject(project, false));
    EXPECT_FALSE(Shown("Save changes")) << testing::PrintToString(MessageTexts());
  }
}

}  // namespace
