// Results must not move by a bit when the way they are stored or scheduled changes: every shipped
// example, every project fixture and a generated network are opened from disk, calculated and
// saved, and what a user can see of the run (every series of every node, exactly, with its time
// base and area, the node's messages, the message window's lines, the alerts and the saved text)
// is listed and compared with the listing committed beside the fixtures. Setting
// PLUVEXIS_RECORD_LISTINGS writes the listings afresh instead, after a change meant to move them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/NetworkSupport.h"
#include "../../bench/ResultListing.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/CalcApart.h"
#include "project/Hydro.h"
#include "project/Mesg.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

namespace fs = std::filesystem;

const fs::path Listings = fs::path(PLUVEXIS_FIXTURES) / "project" / "listings";

using result_listing::NodeListing;

// The saved text, a line at a time.
std::string SavedLines(const std::string& saved) {
  std::string text;
  std::size_t start = 0;
  while (start < saved.size()) {
    std::size_t end = saved.find('\n', start);
    if (end == std::string::npos) end = saved.size();
    std::string line = saved.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += "| " + line + "\n";
    start = end + 1;
  }
  return text;
}

class ResultListingTest : public ::testing::Test {
protected:
  ResultListingTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    Settings().BackupInt = 0;
    ResetShellServices();
    MessageLog().SetWindow(&Window);
  }
  ~ResultListingTest() override {
    SetCalcThreads(0);
    MessageLog().SetWindow(nullptr);
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  static void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }

  // The listing of a project file opened from a copy, calculated and saved; the copy's folder is
  // named "<folder>" and the data folder "<data>" wherever they show, so that a listing
  // holds in any checkout.
  std::string ListProject(const fs::path& source) {
    const std::string copy = Folder.Path + "listed-" + source.filename().string();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    Dialogs.Requests.clear();
    Window.Lines.clear();
    std::string text;
    {
      TProject project;
      const bool opened = project.OpenProject(copy, false);
      text += opened ? "opened\n" : "not opened\n";
      if (opened) {
        text += project.CalculateAll() ? "calculated\n" : "not calculated\n";
        for (const TNode* node : project.Nodes) text += NodeListing(*node);
        const bool saved = project.Save(true);
        project.UnlockFile();
        text += saved ? "saved\n" : "not saved\n";
        text += SavedLines(ReadTestFile(copy));
      }
    }
    for (const std::string& line : Window.Lines) text += "window " + line + "\n";
    for (const TMessageDialogRequest& request : Dialogs.Requests) text += "alert " + request.Text + "\n";
    ReplaceAll(text, Folder.Path, "<folder>/");
    ReplaceAll(text, PLUVEXIS_DATA, "<data>");
    return text;
  }

  // Compares the listing with the committed one, or records it.
  void Check(const fs::path& source, const std::string& name) {
    SCOPED_TRACE(name);
    const std::string listing = ListProject(source);
    const fs::path expected = Listings / (name + ".txt");
    if (std::getenv("PLUVEXIS_RECORD_LISTINGS")) {
      WriteTestFile(expected.string(), listing);
      return;
    }
    ASSERT_TRUE(fs::exists(expected)) << expected;
    const std::string committed = ReadTestFile(expected.string());
    if (committed == listing) return;
    // The first line that differs says where.
    std::size_t at = 0;
    while (at < committed.size() && at < listing.size() && committed[at] == listing[at]) ++at;
    const std::size_t lineStart = committed.rfind('\n', at) == std::string::npos ? 0 : committed.rfind('\n', at) + 1;
    ADD_FAILURE() << "listing differs at\n  committed: "
                  << committed.substr(lineStart, committed.find('\n', at) - lineStart)
                  << "\n  now:       " << listing.substr(lineStart, listing.find('\n', at) - lineStart);
  }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TRecordingMesgWindow Window;
};

// Every project file the tests and the examples ship, by its path below its root.
std::vector<std::pair<fs::path, std::string>> ShippedProjects() {
  std::vector<std::pair<fs::path, std::string>> files;
  const fs::path examples = fs::path(PLUVEXIS_DATA) / ".." / "examples";
  for (const fs::path& root : {examples, fs::path(PLUVEXIS_FIXTURES)})
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".pxp") continue;
      std::string name = fs::relative(entry.path(), root).replace_extension().string();
      std::replace(name.begin(), name.end(), '/', '-');
      files.emplace_back(entry.path(), (root == examples ? "example-" : "fixture-") + name);
    }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(ResultListingTest, EveryShippedProjectListsAsCommitted) {
  const auto files = ShippedProjects();
  ASSERT_GT(files.size(), 10u);
  for (const auto& [path, name] : files) Check(path, name);
}

// Sixty subcatchments each draining to its own pond, the ponds chained in tens.
TEST_F(ResultListingTest, AGeneratedNetworkListsAsCommitted) {
  const std::string file = Folder.Path + "generated-network.pxp";
  WriteTestFile(file, network_bench::NetworkText(60));
  Check(file, "generated-network");
}

// A run keeps to one thread, or spreads over several whatever the machine has: the listings are
// the same either way, and on four threads the generated network (calculated as a user's
// calculation of all nodes does it) does start threads.
TEST_F(ResultListingTest, OneThreadAndFourListAsCommitted) {
  if (std::getenv("PLUVEXIS_RECORD_LISTINGS")) GTEST_SKIP() << "recording";
  auto files = ShippedProjects();
  const std::string network = Folder.Path + "generated-network.pxp";
  WriteTestFile(network, network_bench::NetworkText(60));
  files.emplace_back(network, "generated-network");
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    SetCalcThreads(threads);
    const int started = CalcThreadsStarted();
    for (const auto& [path, name] : files) Check(path, name);
    EXPECT_EQ(CalcThreadsStarted() > started, threads > 1);
  }
}

// The listing without the series of nodes left not calculated, which nothing shows or saves
// (a node's series are read only once it is calculated): past a failure, a thread may have worked
// out what one thread never reached.
std::string WithoutStaleSeries(const std::string& listing) {
  std::string text;
  bool stale = false;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = std::min(listing.find('\n', start), listing.size());
    const std::string line = listing.substr(start, end - start);
    const bool ofNode = line.starts_with("  ");
    if (!ofNode) stale = !line.ends_with(" calculated");
    if (!(stale && ofNode && !line.starts_with("  message "))) text += line + "\n";
    start = end + 1;
  }
  return text;
}

// A node failing midway ends the calculation where one thread ends it: the same nodes calculated,
// the same lines, the same alert, whether the runs before it went over threads or not.
TEST_F(ResultListingTest, AFailureMidwayListsAlikeOnOneThreadAndFour) {
  std::string text = network_bench::NetworkText(60);
  // Pond 35P's one stage-storage row: no storage to route through.
  const std::size_t pond = text.find("Number=35P");
  const std::size_t first = text.find("[STAGE]", pond);
  const std::size_t device = text.find("[DEVICE]", pond);
  text.erase(text.find("[STAGE]", first + 1), device - text.find("[STAGE]", first + 1));
  const std::string network = Folder.Path + "failing-network.pxp";
  WriteTestFile(network, text);
  SetCalcThreads(1);
  const std::string oneThread = ListProject(network);
  EXPECT_NE(oneThread.find("\nnot calculated\n"), std::string::npos) << oneThread;
  EXPECT_NE(oneThread.find("\nalert "), std::string::npos);
  SetCalcThreads(4);
  const int started = CalcThreadsStarted();
  EXPECT_EQ(WithoutStaleSeries(ListProject(network)), WithoutStaleSeries(oneThread));
  EXPECT_GT(CalcThreadsStarted(), started);
}

}  // namespace
