// Listing data files for the pickers: masks, extensions, the "hidden" and "category" keys, dates.
#include "project/Sutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/Services.h"
#include "platform/TestFiles.h"

namespace {

class DataFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("pluvexis-datafiles-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "Sub.pxr");  // a folder is never listed
    Write("Plain.pxr", "[Rainfall]\r\nhidden=true\r\n");  // key after the first section
    Write("Hidden.pxr", "hidden= TRUE\r\n[Rainfall]\r\n");
    Write("Shown.PXR", "hidden=false\r\ncategory=\r\n");
    Write("Grouped.pxr", "category=Regional\r\n[Rainfall]\r\n");
    Write("Other.pxi", "x\r\n");
    Write(".dotted.pxr", "x\r\n");
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    ResetPlatformServices();
  }
  void Write(const std::string& name, const std::string& text) {
    WriteTestFile((folder_ / name).string(), text);
  }
  std::string Mask(const std::string& pattern) const { return (folder_ / pattern).string(); }
  static std::vector<std::string> Names(const TObjectStringList& lines) {
    std::vector<std::string> names;
    for (const TObjectString& line : lines) names.push_back(line.Text);
    return names;
  }

  std::filesystem::path folder_;
};

class TCountingCursor : public TBusyCursorService {
public:
  void BeginBusy() override { ++Depth; ++Calls; }
  void EndBusy() override { --Depth; }
  int Depth = 0;
  int Calls = 0;
};

using TNames = std::vector<std::string>;

}  // namespace

TEST_F(DataFilesTest, FlagsChooseWhatIsListed) {
  struct Case {
    const char* name;
    std::string pattern;
    int flags;
    TNames names;
  } cases[] = {
      {"every file, no extension", "*.pxr", 0, {"Grouped", "Hidden", "Plain", "Shown"}},
      {"with extension", "*.pxr", DataFileWithExtension,
       {"Grouped.pxr", "Hidden.pxr", "Plain.pxr", "Shown.PXR"}},
      {"hidden skipped", "*.pxr", DataFileSkipHidden, {"Grouped", "Plain", "Shown"}},
      {"hidden and category skipped", "*.pxr", DataFileSkipHidden | DataFileSkipCategory,
       {"Plain", "Shown"}},
      {"category only", "*.pxr", DataFileSkipCategory, {"Hidden", "Plain", "Shown"}},
      {"question mark", "?lain.*", 0, {"Plain"}},
      {"no match", "*.pxc", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObjectStringList lines;
    ListDataFiles(lines, Mask(c.pattern), c.flags);
    EXPECT_EQ(Names(lines), c.names);
  }
}

// The write time, not the access time, which reading the file moves: a viewer refreshing its list
// would otherwise take a file it had just read for a newly downloaded one.
TEST_F(DataFilesTest, DateIsLastWriteInTenSecondUnits) {
  const std::string file = Mask("Plain.pxr");
  struct timespec times[2] = {{1700000000, 0}, {1600000000, 0}};  // access, modification
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  TObjectStringList lines = {{"Plain", 1}, {"Elsewhere", 99}};
  ListDataFiles(lines, Mask("Plain.pxr"), 0);
  ASSERT_EQ(lines.size(), 2u);  // the existing line is updated, not added again
  // (1600000000 s + 11644473600 s from 1601 to 1970) x 10^7 ticks / 10^8.
  EXPECT_EQ(lines[0].Object, 1324447360);
  TNewestFile newest;
  GetNewestFile(lines, newest);
  EXPECT_EQ(newest.FileName, "Plain");
}

TEST_F(DataFilesTest, MissingFolderAndBusyCursor) {
  TCountingCursor cursor;
  PlatformServices().BusyCursor = &cursor;
  TObjectStringList lines;
  ListDataFiles(lines, Mask("missing/*.pxr"), DataFileSkipHidden);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(cursor.Calls, 1);
  EXPECT_EQ(cursor.Depth, 0);
}

TEST_F(DataFilesTest, IsHiddenDataFile) {
  EXPECT_FALSE(IsHiddenDataFile(Mask("Hidden.pxr"), DataFileWithExtension));
  EXPECT_TRUE(IsHiddenDataFile(Mask("Hidden.pxr"), DataFileSkipHidden));
  EXPECT_FALSE(IsHiddenDataFile(Mask("Missing.pxr"), DataFileSkipHidden));
}
