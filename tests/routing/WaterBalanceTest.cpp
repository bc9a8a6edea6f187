// Every routing method keeps every drop: each small network of the balance fixtures is opened as
// a user opens a project, routed at a short and a long step by every reach method with every pond
// method a project accepts beside it, and what its subcatchments shed must have left the network,
// been discarded or still be stored when the run ends. No node may hold less than nothing, no
// reach may keep water once its outflow has stopped, and a node's outflows add up to its total.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"

namespace {

namespace fs = std::filesystem;

// Water made or lost by a routing method, as a share of the runoff. The same share bounds a
// storage below zero (water let out that was never there) and what a reach still holds once its
// outflow has stopped (water that never comes out).
constexpr double BalanceShare = 0.001;
// An outflow has stopped when it has fallen below this share of its peak; a flat channel still
// draining by storage indication has not.
constexpr double StoppedShare = 1e-6;

struct TMethodPair {
  TReachMethod Reach;
  TPondMethod Pond;
  std::string Name() const { return ReachMethodToStr(Reach) + " with " + PondMethodToStr(Pond); }
};

// Every pair of methods a project calculates with, from the methods' own enumerations.
std::vector<TMethodPair> AcceptedPairs() {
  std::vector<TMethodPair> pairs;
  TProject project;
  for (int r = 0; r < ReachMethodCount; ++r)
    for (int p = 0; p < PondMethodCount; ++p) {
      project.ReachMethod = static_cast<TReachMethod>(r);
      project.PondMethod = static_cast<TPondMethod>(p);
      try {
        project.CheckRoutingMethods();
        pairs.push_back({project.ReachMethod, project.PondMethod});
      } catch (const Exception&) {
        // a pair the program refuses to run
      }
    }
  return pairs;
}

std::vector<fs::path> BalanceNetworks() {
  std::vector<fs::path> files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(PLUVEXIS_FIXTURES) / "routing" / "balance"))
    if (entry.path().extension() == ".pxp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

double VolumeOf(const THydro* hydro) { return hydro ? hydro->GetVolume().Value : 0; }

// Where a run's water went, in calculation volume units.
struct TBalance {
  double Runoff = 0;    // shed by the subcatchments
  double Leaving = 0;   // out of the network: outflows to no node, and discarded outflows
  double Stored = 0;    // held by the nodes when the run ends
  double Lowest = 0;    // the least any node held at any step
  double Stranded = 0;  // held by reaches whose outflow had stopped when the run ended
  double Unsplit = 0;   // the most a node's outflows missed its total by at any step
  std::string Nodes;    // each routing node's own account, for a failure's message

  double Error() const { return Runoff - Leaving - Stored; }
};

TBalance BalanceOf(const TProject& project) {
  TBalance balance;
  for (const TNode* node : project.Nodes) {
    if (!IsCalcType(node->Type)) continue;
    double out = 0, leaving = 0;
    for (int i = 0; i < OutflowCount; ++i) {
      const double volume = VolumeOf(node->Outflows[i].Hydro.IfMade());
      out += volume;
      if (i == 0 || node->Outflows[i].Target.empty()) leaving += volume;
    }
    if (node->Type == ntSubcat) {
      balance.Runoff += out;
      continue;
    }
    balance.Leaving += leaving;
    double stored = 0;
    if (const THydro* storage = node->Storage.IfMade(); storage && storage->Count() > 0) {
      stored = storage->GetValue(storage->Count() - 1);
      for (int32_t k = 0; k < storage->Count(); ++k)
        balance.Lowest = std::min(balance.Lowest, storage->GetValue(k));
    }
    balance.Stored += stored;
    const THydro& total = *node->OutflowTotal;
    for (int32_t k = 0; k < total.Count(); ++k) {
      double sum = 0;
      for (int i = 0; i < OutflowCount; ++i)
        if (const THydro* outflow = node->Outflows[i].Hydro.IfMade()) sum += outflow->GetValue(k);
      balance.Unsplit = std::max(balance.Unsplit, std::abs(sum - total.GetValue(k)) * total.Dt());
    }
    const THydro& outflow = node->GetOutflow(1);
    const bool stopped = outflow.Count() == 0 || !(outflow.GetValue(outflow.Count() - 1) >=
                                                   StoppedShare * outflow.GetPeak().Value);
    if (node->Type == ntReach && stopped) balance.Stranded += std::abs(stored);
    balance.Nodes += "\n  " + node->GetLabel() + ": in " +
                     FloatToStrG(VolumeOf(node->Inflow.get())) + ", out " + FloatToStrG(out) +
                     ", stored " + FloatToStrG(stored);
  }
  return balance;
}

class WaterBalanceTest : public ::testing::Test {
protected:
  WaterBalanceTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    // Sim-Route ponds overflow automatically only where beta features are allowed.
    Settings().AllowBeta = true;
    ResetShellServices();
  }
  ~WaterBalanceTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  // The network of a file routed by a pair of methods at a step; false (with a failure added)
  // when it would not open or calculate.
  bool Route(TProject& project, const fs::path& file, const TMethodPair& pair, double step) {
    Dialogs.Requests.clear();
    if (!project.OpenProject(file.string(), false)) {
      ADD_FAILURE() << "not opened: " << LastError();
      return false;
    }
    project.ReachMethod = pair.Reach;
    project.PondMethod = pair.Pond;
    project.TimeInc = step;
    if (!project.CalculateAll()) {
      ADD_FAILURE() << "not calculated: " << LastError();
      return false;
    }
    return true;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};

TEST_F(WaterBalanceTest, EveryMethodPairKeepsEveryDropOfEveryNetwork) {
  const std::vector<TMethodPair> pairs = AcceptedPairs();
  std::set<TReachMethod> reachMethods;
  std::set<TPondMethod> pondMethods;
  for (const TMethodPair& pair : pairs) {
    reachMethods.insert(pair.Reach);
    pondMethods.insert(pair.Pond);
  }
  ASSERT_EQ(reachMethods.size(), static_cast<std::size_t>(ReachMethodCount))
      << "a reach method no project can use";
  ASSERT_EQ(pondMethods.size(), static_cast<std::size_t>(PondMethodCount))
      << "a pond method no project can use";

  const std::vector<fs::path> networks = BalanceNetworks();
  ASSERT_GE(networks.size(), 8u);
  // A step at which every method is accurate, and one at which the explicit methods are not.
  const double steps[] = {60, 300};
  for (const fs::path& file : networks)
    for (const double step : steps)
      for (const TMethodPair& pair : pairs) {
        SCOPED_TRACE(file.filename().string() + " every " + FloatToStrG(step) + " s by " +
                     pair.Name());
        TProject project;
        if (!Route(project, file, pair, step)) continue;
        const TBalance balance = BalanceOf(project);
        EXPECT_GT(balance.Leaving, 0.9 * balance.Runoff) << "each network drains within its span";
        EXPECT_LE(std::abs(balance.Error()), BalanceShare * balance.Runoff)
            << "runoff " << balance.Runoff << ", left " << balance.Leaving << ", stored "
            << balance.Stored << balance.Nodes;
        EXPECT_GE(balance.Lowest, -BalanceShare * balance.Runoff) << balance.Nodes;
        EXPECT_LE(balance.Stranded, BalanceShare * balance.Runoff) << balance.Nodes;
        // Only rounding apart: a device let out more than its node did.
        EXPECT_LE(balance.Unsplit, 1e-9 * balance.Runoff) << "the outflows add up to the total";
      }
}

// A run that ends before its water is out: translation moves a reach's outflow later, and what
// it moves past the end is still in the reach then. Runoff and outflow are not compared here,
// as both are cut off mid-flow; translated or not, the same water must have left or be stored.
TEST_F(WaterBalanceTest, TranslationKeepsWhatTheRunsEndCutsOff) {
  const fs::path file = fs::path(PLUVEXIS_FIXTURES) / "routing" / "ShortSpanChannel.pxp";
  for (const double step : {60.0, 300.0}) {
    SCOPED_TRACE("every " + FloatToStrG(step) + " s");
    TProject plain, translated;
    if (!Route(plain, file, {TReachMethod::StorInd, TPondMethod::StorInd}, step) ||
        !Route(translated, file, {TReachMethod::StorIndTrans, TPondMethod::StorInd}, step))
      continue;
    const TBalance without = BalanceOf(plain);
    const TBalance with = BalanceOf(translated);
    ASSERT_GT(without.Leaving - with.Leaving, 0.1 * without.Runoff)
        << "the run ends with much of the outflow still to come";
    EXPECT_NEAR(with.Leaving + with.Stored, without.Leaving + without.Stored,
                1e-9 * without.Runoff)
        << with.Nodes << "\nuntranslated:" << without.Nodes;
    EXPECT_GE(with.Lowest, 0) << with.Nodes;
  }
}

}  // namespace
