// Fakes for the message log and window tests: plain nodes, a main window that knows which
// projects are open, and a message host that records what it is asked.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ShellServices.h"

// Adds a node of the type with the number to the project.
inline TNode* AddTestNode(TProject& project, TNodeType type, const std::string& number) {
  auto* node = new TNode(&project, type);
  node->AfterCreate();
  node->Number = number;
  project.Nodes.Add(node);
  return node;
}

// Holds the projects it was told are open; activating one makes it current.
class TOpenProjectsMainWindow : public TMainWindowService {
public:
  bool ActivateProject(TProject* project) override {
    if (Open.count(project) == 0) return false;
    Current = project;
    return true;
  }
  void PanToNode(TNode* node, bool select) override {
    if (select) Panned.push_back(node);
  }
  void ShowCalcSettings(TProject* project) override { CalcSettings.push_back(project); }

  std::set<TProject*> Open;
  TProject* Current = nullptr;
  std::vector<TNode*> Panned;
  std::vector<TProject*> CalcSettings;
};

// Records the window's requests; Show All is left to the default.
class TRecordingMesgHost : public TMesgHost {
public:
  TProject* CurrentProject() override { return Current; }
  void SelectNodeOnly(TNode* node) override { Selected.push_back(node); }
  void EditNode(TNode* node) override { Edited.push_back(node); }
  void TrackDrawingEntity(TProject*, const std::string& id) override { Tracked.push_back(id); }
  void FindDrawingEntity(TProject*, const std::string& id) override { Found.push_back(id); }

  TProject* Current = nullptr;
  std::vector<TNode*> Selected;
  std::vector<TNode*> Edited;
  std::vector<std::string> Tracked;
  std::vector<std::string> Found;
};
