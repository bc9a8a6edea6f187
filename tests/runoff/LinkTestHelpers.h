// Shared set-up of the link tests: a project with the shipped units over a chosen time grid, its
// own temporary folder for side files and external hydrograph files, links with manual flow
// tables, and message dialogs answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunoffTestHelpers.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "runoff/Link.h"

// A table of the ordinates from t0 every dt seconds, for the event (empty: any event).
inline std::unique_ptr<THydro> FlowTable(const std::vector<double>& values, double dt,
                                         double t0 = 0, const std::string& event = {}) {
  auto table = std::make_unique<THydro>("");
  table->SetT0(t0);
  table->SetDt(dt);
  table->SetEventName(event);
  table->SetLength(static_cast<int32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    table->SetValue(static_cast<int32_t>(i), values[i]);
  return table;
}

inline std::unique_ptr<THydro> ElevTable(const std::vector<double>& values, double dt,
                                         double t0 = 0, const std::string& event = {}) {
  auto table = std::make_unique<TElevTable>("");
  table->CopyFrom(*FlowTable(values, dt, t0, event), true);
  return table;
}

class LinkProjectTest : public ::testing::Test {
protected:
  LinkProjectTest() : Data(ProgramData), Hook(Dialogs) {
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.Path = Folder.Path;
    Project.Name = "Site";
    SetGrid(0, 600, 60);
  }

  // Time span and step in seconds.
  void SetGrid(double start, double end, double dt) {
    Project.TimeSpanStart = start;
    Project.TimeSpanEnd = end;
    Project.TimeInc = dt;
    Project.Changed(false, true, true);
  }

  void SetCurrentEvent(const std::string& name) {
    Project.CurrentEvent().Clear();
    Project.CurrentEvent().Name = name;
    Project.Changed(false, true, true);
  }

  TLink& AddLink(const std::string& number) {
    return static_cast<TLink&>(*Project.CreateNode(ntLink, number));
  }

  // A link whose source is one manual table of these ordinates on the project's grid.
  TLink& AddSourceLink(const std::string& number, const std::vector<double>& values) {
    TLink& link = AddLink(number);
    THydros tables;
    tables.Add(FlowTable(values, Project.TimeInc, Project.TimeSpanStart));
    link.SetManualHydrographs(tables);
    return link;
  }

  // Every ordinate of the run's grid the same flow.
  std::vector<double> Constant(double flow) const {
    return std::vector<double>(static_cast<std::size_t>(Project.NumSteps()), flow);
  }

  // Calculates the node; a failure fails the test with the message shown.
  void Calculate(TNode& node) {
    EXPECT_TRUE(node.EnsureCalculated())
        << (Dialogs.Requests.empty() ? std::string() : Dialogs.Requests.back().Text);
  }

  static bool HasMessage(const TNode& node, const std::string& text) {
    for (int i = 0; i < node.MessageCount(); ++i)
      if (node.GetMessage(i) == text) return true;
    return false;
  }

  TDataFolderAt Data;
  TempStoreFolder Folder;
  TProject Project;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};
