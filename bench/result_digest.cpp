// The results of project files, or of the benchmarks' networks, as one digest a file: each is
// opened, every node calculated (on the threads asked for) and every node's listing (every series
// to the bit, and the messages) digested in the project's order. A speed change runs it before and
// after, on one thread and several: the digests must not move.
//
//   result_digest [-t threads] [-v] file.pxp ... network:<count>:<chain>:<step s>:<pond method>:
//       <reach method>[:reaches|:risers] ...
//
// Each file gives a line "<digest> <nodes> <calculated nodes> <file>"; -v lists every node's
// digest before it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "NetworkSupport.h"
#include "ResultListing.h"
#include "project/CalcApart.h"
#include "project/Project.h"
#include "project/Settings.h"

namespace {

// "network:500:10:36:Dyn-Stor-Ind:Dyn-Stor-Ind[:reaches|:risers]" as a shape; false when it is not
// one.
bool ReadShape(const std::string& text, network_bench::TNetworkShape& shape) {
  if (text.rfind("network:", 0) != 0) return false;
  std::vector<std::string> words;
  std::stringstream parts(text.substr(8));
  for (std::string word; std::getline(parts, word, ':');) words.push_back(word);
  if (words.size() != 5 && words.size() != 6) return false;
  shape.Count = std::atoi(words[0].c_str());
  shape.Chain = std::atoi(words[1].c_str());
  shape.TimeInc = std::atoi(words[2].c_str());
  shape.PondMethod = words[3];
  shape.ReachMethod = words[4];
  shape.Reaches = words.size() == 6 && words[5] == "reaches";
  shape.Risers = words.size() == 6 && words[5] == "risers";
  return shape.Count > 0 && shape.Chain > 0 && shape.TimeInc > 0;
}

void DigestFile(const std::string& file, const std::string& label, bool eachNode) {
  TProject project;
  uint64_t digest = result_listing::Digest(nullptr, 0);
  int nodes = 0;
  int calculated = 0;
  std::string text = project.OpenProject(file, false) ? "opened\n" : "not opened\n";
  if (text == "opened\n") text += project.CalculateAll() ? "calculated\n" : "not calculated\n";
  digest = result_listing::Digest(text.data(), text.size(), digest);
  for (const TNode* node : project.Nodes) {
    const std::string listing = result_listing::NodeListing(*node);
    digest = result_listing::Digest(listing.data(), listing.size(), digest);
    ++nodes;
    if (node->Calculated) ++calculated;
    if (eachNode)
      std::printf("  %s %s\n",
                  result_listing::Hex(result_listing::Digest(listing.data(), listing.size())).c_str(),
                  node->GetLabel().c_str());
  }
  project.UnlockFile();
  std::printf("%s %d %d %s\n", result_listing::Hex(digest).c_str(), nodes, calculated,
              label.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  network_bench::PrepareProgram();
  // The units of the files that name none, as the program's settings give them.
  Settings().UnitsFile = "English";
  bool eachNode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-t" && i + 1 < argc) {
      SetCalcThreads(std::atoi(argv[++i]));
      continue;
    }
    if (argument == "-v") {
      eachNode = true;
      continue;
    }
    network_bench::TNetworkShape shape;
    if (ReadShape(argument, shape)) {
      DigestFile(network_bench::NetworkFile(shape), argument, eachNode);
      continue;
    }
    if (argument.rfind("network:", 0) == 0) {
      std::fprintf(stderr, "not a network: %s\n", argument.c_str());
      return 2;
    }
    DigestFile(argument, argument, eachNode);
  }
  return 0;
}
