// What the network benchmarks share: the project text of the network a user meets (N
// subcatchments of 10 ac, CN 75, Tc 0.3 h, each draining to its own pond of custom stage storage
// with a rating-table outlet, the ponds chained in tens; NRCS Type II 24-hour storm of 5 in; 30
// hours every 36 s; SCS TR-20; Stor-Ind), the files written from it, and the program's setup.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "platform/MessageDialog.h"
#include "project/Mesg.h"
#include "project/Settings.h"

namespace network_bench {

constexpr int PondsInChain = 10;

// The program's data folder, as the build names it: units, rainfall and unit hydrograph. (A
// path made from this header's own name may be relative to wherever the compiler ran.)
inline std::string DataFolder() { return std::string(PLUVEXIS_DATA) + "/"; }

// The project text of a network of count subcatchments and count ponds, nodes in the order a
// save writes them. With flowMatch, the first pond also passes the flow of the last pond of
// another chain (a Flow Match device beside its rating table); with exportTables, closing the
// project writes the all-nodes and per-type tables beside it.
inline std::string NetworkText(int count, bool flowMatch = false, bool exportTables = false) {
  std::string text =
      "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nInputUnits=English\r\n"
      "ReportUnits=English\r\nTimeSpan=0 108000\r\nTimeInc=36\r\nRunoffMethod=SCS TR-20\r\n"
      "ReachMethod=Stor-Ind\r\nPondMethod=Stor-Ind\r\nUH=SCS\r\nRainEvent=5 in\r\n";
  if (exportTables) text += "Export=NodeTables\r\n";
  text +=
      "\r\n[EVENT]\r\nRainEvent=5 in\r\nStormType=Type II 24-hr\r\n"
      "StormDepth=0.416666666666667\r\n";
  const int columns = 100;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "\r\n[NODE]\r\nNumber=" + n + "S\r\nType=Subcat\r\nXYPos=" +
            std::to_string(i % columns * 3) + " " + std::to_string(i / columns * 6) +
            "\r\nOutflow=" + n + "P\r\n[AREA]\r\nArea=435600\r\nCN=75\r\n[TC]\r\nMethod=Direct\r\n"
            "Tc=1080\r\n";
  }
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "\r\n[NODE]\r\nNumber=" + n + "P\r\nType=Pond\r\nXYPos=" +
            std::to_string(i % columns * 3) + " " + std::to_string(i / columns * 6 + 3) + "\r\n";
    if (i % PondsInChain != 0 && i < count) text += "Outflow=" + std::to_string(i + 1) + "P\r\n";
    text +=
        "[STORAGE]\r\n[STAGE]\r\nElev=100\r\nArea=5000\r\n[STAGE]\r\nElev=105\r\nArea=8000\r\n"
        "[STAGE]\r\nElev=110\r\nArea=12000\r\n[STAGE]\r\nElev=120\r\nArea=20000\r\n"
        "[DEVICE]\r\nType=Special\r\nInvert=100\r\nRouting=Primary\r\nStage=0 0\r\n"
        "Stage=1 4\r\nStage=2 12\r\nStage=4 40\r\nStage=8 150\r\nStage=20 900\r\n";
    if (flowMatch && i == 1 && count > PondsInChain)
      text += "[DEVICE]\r\nType=FlowMatch\r\nInvert=100.25\r\nRouting=Primary\r\nMatchNode=" +
              std::to_string(count / PondsInChain * PondsInChain) +
              "P\r\nMatchOutflow=Primary\r\nDiam=1\r\nC=0.62\r\n";
  }
  return text;
}

// The network files written so far, by size, Flow Match device and tables; removed at exit.
struct TNetworkFiles {
  std::map<std::tuple<int, bool, bool>, std::string> Names;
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

// The network's project file for count subcatchments, written once per size and variant.
inline const std::string& NetworkFile(int count, bool flowMatch = false,
                                      bool exportTables = false) {
  static TNetworkFiles files;
  const std::tuple key{count, flowMatch, exportTables};
  auto found = files.Names.find(key);
  if (found != files.Names.end()) return found->second;
  const std::string file = "/tmp/pluvexis-network-bench-" + std::to_string(getpid()) + "-" +
                           std::to_string(count) + (flowMatch ? "-flowmatch" : "") +
                           (exportTables ? "-tables" : "") + ".pxp";
  std::ofstream(file, std::ios::binary) << NetworkText(count, flowMatch, exportTables);
  return files.Names.emplace(key, file).first->second;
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
