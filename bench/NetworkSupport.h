// What the network benchmarks share: the project text of the network a user meets (N
// subcatchments of 10 ac, CN 75, Tc 0.3 h, each draining to its own pond of custom stage storage
// with a rating-table outlet, the ponds chained in tens; NRCS Type II 24-hour storm of 5 in; 30
// hours every 36 s; SCS TR-20; Stor-Ind) and its variants (reaches in place of the ponds, risers in
// place of the rating tables, other chains, steps and methods), the files written from it, and the
// program's setup.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageDialog.h"
#include "project/Mesg.h"
#include "project/Settings.h"

namespace network_bench {

constexpr int PondsInChain = 10;

// The program's data folder, as the build names it: units, rainfall and unit hydrograph. (A
// path made from this header's own name may be relative to wherever the compiler ran.)
inline std::string DataFolder() { return std::string(PLUVEXIS_DATA) + "/"; }

// A network's shape beside the one above: its size, what the subcatchments drain to, how long the
// chains are, the time step and the routing methods (as the project file writes them).
struct TNetworkShape {
  int Count = 0;               // subcatchments, and as many ponds or reaches
  bool FlowMatch = false;      // the first pond also passes the last pond's flow of another chain
  bool ExportTables = false;   // closing the project writes the node tables beside it
  bool Reaches = false;        // grassed channel reaches in place of the ponds
  // Each pond's outlet an ordinary riser in place of the rating table: a 12 in orifice at the
  // bottom and a 10 ft weir 4 ft up, which read the next pond's level as their tailwater when
  // the ponds are routed step by step.
  bool Risers = false;
  int Chain = PondsInChain;    // ponds (or reaches) in each chain
  int TimeInc = 36;            // s, over 30 hours: 3,001 ordinates at 36 s
  std::string PondMethod = "Stor-Ind";
  std::string ReachMethod = "Stor-Ind";

  auto operator<=>(const TNetworkShape&) const = default;
};

// The routing methods that go together, as the project file names them: a pond method and a
// reach method of the same routing mode.
inline const std::vector<std::pair<std::string, std::string>>& MethodPairs() {
  static const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Stor-Ind", "Stor-Ind"},          {"Stor-Ind", "Stor-Ind+Trans"},
      {"Stor-Ind", "Muskingum-Cunge"},   {"Stor-Ind", "Convex"},
      {"Dyn-Stor-Ind", "Dyn-Stor-Ind"},  {"Dyn-Stor-Ind", "Dyn-Muskingum-Cunge"},
      {"Dyn-Stor-Ind", "Dyn-Convex"},    {"Sim-Route", "Sim-Route"}};
  return pairs;
}

// The project text of a network of shape.Count subcatchments and as many ponds (or reaches),
// nodes in the order a save writes them.
inline std::string NetworkText(const TNetworkShape& shape) {
  const int count = shape.Count;
  const char* kind = shape.Reaches ? "R" : "P";
  std::string text =
      "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nInputUnits=English\r\n"
      "ReportUnits=English\r\nTimeSpan=0 108000\r\nTimeInc=" + std::to_string(shape.TimeInc) +
      "\r\nRunoffMethod=SCS TR-20\r\nReachMethod=" + shape.ReachMethod + "\r\nPondMethod=" +
      shape.PondMethod + "\r\nUH=SCS\r\nRainEvent=5 in\r\n";
  if (shape.ExportTables) text += "Export=NodeTables\r\n";
  text +=
      "\r\n[EVENT]\r\nRainEvent=5 in\r\nStormType=Type II 24-hr\r\n"
      "StormDepth=0.416666666666667\r\n";
  const int columns = 100;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "\r\n[NODE]\r\nNumber=" + n + "S\r\nType=Subcat\r\nXYPos=" +
            std::to_string(i % columns * 3) + " " + std::to_string(i / columns * 6) +
            "\r\nOutflow=" + n + kind + "\r\n[AREA]\r\nArea=435600\r\nCN=75\r\n[TC]\r\n"
            "Method=Direct\r\nTc=1080\r\n";
  }
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "\r\n[NODE]\r\nNumber=" + n + kind + "\r\nType=" +
            (shape.Reaches ? "Reach" : "Pond") + "\r\nXYPos=" + std::to_string(i % columns * 3) +
            " " + std::to_string(i / columns * 6 + 3) + "\r\n";
    if (i % shape.Chain != 0 && i < count) text += "Outflow=" + std::to_string(i + 1) + kind + "\r\n";
    if (shape.Reaches) {
      // A grassed channel, 4 ft wide with 3:1 sides and 3 ft deep, 800 to 2,000 ft long at 0.2
      // to 0.6 %.
      const int length = 800 + 200 * (i % 7);
      const double fall = length * (0.002 + 0.001 * (i % 5));
      text += "BotWidth=4\r\nSideZ=3 3\r\nDepth=3\r\nLength=" + std::to_string(length) +
              "\r\nn=0.035\r\nInletInvert=100\r\nOutletInvert=" + std::to_string(100 - fall) +
              "\r\n";
      continue;
    }
    text +=
        "[STORAGE]\r\n[STAGE]\r\nElev=100\r\nArea=5000\r\n[STAGE]\r\nElev=105\r\nArea=8000\r\n"
        "[STAGE]\r\nElev=110\r\nArea=12000\r\n[STAGE]\r\nElev=120\r\nArea=20000\r\n";
    if (shape.Risers)
      text +=
          "[DEVICE]\r\nType=Orifice\r\nInvert=100\r\nRouting=Primary\r\nDiam=1\r\nC=0.6\r\n"
          "Plane=Vert\r\n[DEVICE]\r\nType=SCRWeir\r\nInvert=104\r\nRouting=Primary\r\n"
          "Length=10\r\nHeight=4\r\nContractions=0\r\n";
    else
      text +=
          "[DEVICE]\r\nType=Special\r\nInvert=100\r\nRouting=Primary\r\nStage=0 0\r\n"
          "Stage=1 4\r\nStage=2 12\r\nStage=4 40\r\nStage=8 150\r\nStage=20 900\r\n";
    if (shape.FlowMatch && i == 1 && count > shape.Chain)
      text += "[DEVICE]\r\nType=FlowMatch\r\nInvert=100.25\r\nRouting=Primary\r\nMatchNode=" +
              std::to_string(count / shape.Chain * shape.Chain) +
              "P\r\nMatchOutflow=Primary\r\nDiam=1\r\nC=0.62\r\n";
  }
  return text;
}

// The project text of a network of count subcatchments and count ponds, nodes in the order a
// save writes them. With flowMatch, the first pond also passes the flow of the last pond of
// another chain (a Flow Match device beside its rating table); with exportTables, closing the
// project writes the all-nodes and per-type tables beside it.
inline std::string NetworkText(int count, bool flowMatch = false, bool exportTables = false) {
  TNetworkShape shape;
  shape.Count = count;
  shape.FlowMatch = flowMatch;
  shape.ExportTables = exportTables;
  return NetworkText(shape);
}

// A shape in a few words, for file and case names: "ponds-500-chain10-dt36-Stor-Ind-Stor-Ind".
inline std::string ShapeName(const TNetworkShape& shape) {
  std::string name = std::string(shape.Reaches ? "reaches-" : shape.Risers ? "risers-" : "ponds-") +
                     std::to_string(shape.Count) + "-chain" + std::to_string(shape.Chain) +
                     "-dt" + std::to_string(shape.TimeInc) + "-" + shape.PondMethod + "-" +
                     shape.ReachMethod;
  for (char& c : name)
    if (c == '+') c = 'p';
  return name;
}

// The network files written so far, by shape; removed at exit.
struct TNetworkFiles {
  std::map<TNetworkShape, std::string> Names;
  ~TNetworkFiles() {
    for (const auto& [key, name] : Names) {
      std::remove(name.c_str());
      // The tables a close wrote beside it.
      const std::string stem = name.substr(0, name.size() - 4) + "~";
      for (const char* table : {"AllNodes", "Subcat", "Reach", "Pond", "Link"})
        std::remove((stem + table + ".csv").c_str());
    }
  }
};

// The network's project file of that shape, written once per shape.
inline const std::string& NetworkFile(const TNetworkShape& shape) {
  static TNetworkFiles files;
  auto found = files.Names.find(shape);
  if (found != files.Names.end()) return found->second;
  const std::string file = "/tmp/pluvexis-network-bench-" + std::to_string(getpid()) + "-" +
                           ShapeName(shape) + (shape.FlowMatch ? "-flowmatch" : "") +
                           (shape.ExportTables ? "-tables" : "") + ".pxp";
  std::ofstream(file, std::ios::binary) << NetworkText(shape);
  return files.Names.emplace(shape, file).first->second;
}

// The network's project file for count subcatchments, written once per size and variant.
inline const std::string& NetworkFile(int count, bool flowMatch = false,
                                      bool exportTables = false) {
  TNetworkShape shape;
  shape.Count = count;
  shape.FlowMatch = flowMatch;
  shape.ExportTables = exportTables;
  return NetworkFile(shape);
}

// The program always has its message window, which every run writes a line a node to; the alert
// of the first warning of each project is answered without printing it, and kept.
inline TScriptedMessageDialog& PrepareProgram() {
  static TRecordingMesgWindow window;
  static TScriptedMessageDialog dialogs;
  Settings().DataFolder = DataFolder();
  Settings().BackupInt = 0;
  MessageLog().SetWindow(&window);
  SetMessageDialogHook(&dialogs);
  return dialogs;
}

}  // namespace network_bench
