// Combining another project file with the open project: adding its nodes below the diagram, and
// merging another version of the project under the program's merge mask. The other file is only
// read; a merge that fails part-way puts the project back as it was.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/RainEvent.h"

namespace {

constexpr int AddHelp = 1020;
constexpr int MergeHelp = 1025;
constexpr int CalcUnitsHelp = 9740;
constexpr int NodeTypesHelp = 9750;
constexpr int MergeSuppressBit = 22;

// Bits of the merge mask this operation handles itself; the others go to TNode::MergeFrom.
constexpr uint32_t MergeCurrentEventBit = 1u << 0;
constexpr uint32_t MergeEventsBit = 1u << 1;
constexpr uint32_t MergeNodeDiamBit = 1u << 14;
constexpr uint32_t MergeRemoveDisusedBit = 1u << 15;

// doing: what was under way, said where memory ran out ("while merging X").
void ShowError(const std::exception& error, const std::string& doing) {
  const auto* known = dynamic_cast<const Exception*>(&error);
  ShowMessageDlg(FailureMessage(error, doing), mtError, mbOK, {}, mrNone, 0,
                 known ? known->HelpContext : 0);
}

// Frees the nodes from the index on (those a load added), last first.
void RemoveNodesFrom(TProject& project, int first) {
  for (int i = project.Nodes.Count() - 1; i >= first; --i) project.Nodes.Delete(project.Nodes[i]);
}

// Puts the node list back in the order of the numbers given (the others after them).
void RestoreNodeOrder(TNodeList& nodes, const std::vector<std::string>& numbers) {
  std::unordered_map<std::string, int> rank;
  for (std::size_t i = 0; i < numbers.size(); ++i) rank.emplace(UpperCase(numbers[i]), int(i));
  const auto rankOf = [&rank](const TNode* node) {
    const auto found = rank.find(UpperCase(node->Number));
    return found == rank.end() ? int(rank.size()) : found->second;
  };
  nodes.Sort([&](const TNode* a, const TNode* b) {
    const int x = rankOf(a), y = rankOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  });
}

// What a merge can change, kept before it changes anything: the nodes as project text (with
// their order, selection and Modified flags), the events, the current event, NodeDiam and the
// project's modified state. Restoring makes the saved project byte for byte what it was.
class TMergeSnapshot {
public:
  explicit TMergeSnapshot(TProject& project) : Events(&project) {
    for (const TNode* node : project.Nodes) {
      Order.push_back(node->Number);
      States.emplace(UpperCase(node->Number), TNodeState{node->Selected, node->Modified});
    }
    SaveProjectToStrings(project, Text, true);
    RestoreNodeOrder(project.Nodes, Order);  // writing sorted the list
    Events.Assign(project.RainEvents);
    EventsNote = project.RainEvents.Note;
    EventsModified = project.RainEvents.Modified;
    CurrentEvent.Assign(&project.CurrentEvent());
    IDFevent = project.IDFevent;
    NodeDiam = project.NodeDiam;
    Sources = project.Sources;
    LastNumber = project.LastNumber;
    Modified = project.Modified;
    FirstChangeTime = project.FirstChangeTime;
  }

  void Restore(TProject& project) const {
    project.Nodes.Clear();
    LoadProjectFromStrings(project, Text, lmSkipDuplicates, 0);
    RestoreNodeOrder(project.Nodes, Order);
    for (TNode* node : project.Nodes) {
      const auto found = States.find(UpperCase(node->Number));
      if (found == States.end()) continue;
      node->SetSelected(found->second.Selected);
      node->Modified = found->second.Modified;
    }
    project.RainEvents.Assign(Events);
    project.RainEvents.Note = EventsNote;
    project.RainEvents.Modified = EventsModified;
    project.CurrentEvent().Assign(&CurrentEvent);
    project.IDFevent = IDFevent;
    project.NodeDiam = NodeDiam;
    project.Sources = Sources;
    project.LastNumber = LastNumber;
    project.Changed(true, false, false);
    project.Modified = Modified;
    project.FirstChangeTime = FirstChangeTime;
    ShellServices().MainWindow->RefreshEventSelector(&project, true);
  }

private:
  struct TNodeState {
    bool Selected;
    bool Modified;
  };
  TStringList Text;
  std::vector<std::string> Order;
  std::unordered_map<std::string, TNodeState> States;
  TRainEvents Events;
  std::string EventsNote;
  bool EventsModified = false;
  TRainEvent CurrentEvent;  // bound to no project: copied as it stands
  std::string IDFevent;
  double NodeDiam = 1;
  TStringList Sources;
  std::string LastNumber;
  bool Modified = false;
  double FirstChangeTime = 0;
};

// The other project of a merge, read from its file as data: no backup is offered, nothing is
// created, locked or deleted. False (the error shown) when it cannot be read.
bool ReadOtherProject(TProject& other, const std::string& file) {
  other.Path = ExtractFilePath(file);
  try {
    LoadProjectFromFile(other, file, lmSkipDuplicates, lsNoRecordNotes);
  } catch (const std::exception& error) {
    ShowError(error, "while reading " + file + ": the project is as it was");
    return false;
  }
  other.Path = ExtractFilePath(file);
  other.Name = ChangeFileExt(ExtractFileName(file), "");
  return true;
}

// Nodes a merge with "Remove unlocked disused nodes" frees: not in the other project (untouched),
// not locked and not kept by their drawing-import exclusions.
bool IsDisused(const TNode& node) {
  return !node.Modified && !node.Locked && !node.IsImportExcluded(imNil);
}

int CountDisused(const TProject& project, uint32_t mask) {
  if (!(mask & MergeRemoveDisusedBit)) return 0;
  int count = 0;
  for (const TNode* node : project.Nodes) count += IsDisused(*node);
  return count;
}

// The other project's events, their lengths in the units of the list's project.
void CopyEvents(const TProject& other, TRainEvents& incoming) {
  for (int i = 0; i < other.RainEvents.Count(); ++i) incoming.AddOrUpdate(*other.RainEvents.GetEvent(i));
}

// What the merge of events would do, for the confirmation: empty when the mask leaves the events
// or the other project brings none that the project lacks or holds with other values.
std::string EventsToMerge(TProject& project, const TProject& other, uint32_t mask) {
  if (!(mask & MergeEventsBit)) return {};
  int added = 0;
  for (int i = 0; i < other.RainEvents.Count(); ++i)
    added += project.RainEvents.FindByName(other.RainEvents.GetEvent(i)->Name) == nullptr;
  TRainEvents incoming(&project);
  CopyEvents(other, incoming);
  const auto replacing = static_cast<int64_t>(project.RainEvents.ReplacedInMerge(incoming).size());
  if (added == 0 && replacing == 0) return {};
  std::string text = "\r\r" + IntToStr(added) + " New rainfall event(s) will be added";
  if (replacing > 0)
    text += "\r\r" + IntToStr(replacing) +
            " Rainfall event(s) of the same names hold other values: you will be asked whether "
            "they replace the project's";
  return text;
}

// The confirmation; false when the user stops the merge. "Settings" opens the merge settings
// dialog, after which the merge goes on under the mask chosen there.
bool ConfirmMerge(int added, int updated, int removed, const std::string& events) {
  const int answer = ShowMessageDlg(
      "Ready to merge:\r\r" + IntToStr(added) + " New node(s) will be added and selected\r\r" +
          IntToStr(updated) + " Unlocked existing node(s) will be updated.\r\r" +
          IntToStr(removed) + " Unlocked disused node(s) will be removed" + events,
      mtWarning, mbOK | mbCancel, "Settings", mrOk, MergeSuppressBit, MergeHelp);
  if (answer == mrIgnore) return ShellServices().MainWindow->ShowMergeSettings() != mrCancel;
  return answer == mrOk;
}

// Takes over the other project's rain events as every import of events does (MergeEventsAsking):
// an event of the same name holding other values replaces the project's only when the user says
// so, and a quiet merge keeps the project's. The current event, when its listed event was
// replaced, keeps its storm as a custom event. False, nothing changed, when the user cancelled;
// said names what was replaced, kept and added.
bool MergeEvents(TProject& project, const TProject& other, bool quiet, std::string& said) {
  TRainEvents incoming(&project);
  CopyEvents(other, incoming);
  const std::string current = project.RainEventName();
  TRainEvent listed(&project);
  if (const TRainEvent* event = project.RainEvents.FindByName(current)) listed.Assign(event);
  // Whether this merge changed the list, apart from what was changed before it.
  const bool wasModified = project.RainEvents.Modified;
  project.RainEvents.Modified = false;
  const int put =
      MergeEventsAsking(project.RainEvents, incoming, said, {.Quiet = quiet, .HelpContext = MergeHelp});
  const bool changed = project.RainEvents.Modified;
  project.RainEvents.Modified = wasModified || changed;
  if (put < 0) return false;
  if (!changed) return true;
  const TRainEvent* now = project.RainEvents.FindByName(current);
  if (!current.empty() && now && !now->SameValues(listed)) project.DeselectEvent(current);
  project.Changed(false, true, false);
  project.RainEvents.Sort();
  ShellServices().MainWindow->RefreshEventSelector(&project, true);
  return true;
}

// The current event becomes a copy of the other project's current event (its lengths converted
// to this project's units), or of the listed event of its name when this project lists one. The
// results then need recalculating with the new rainfall.
void MergeCurrentEvent(TProject& project, const TProject& other) {
  TRainEvent& current = project.CurrentEvent();
  current.Assign(&other.CurrentEvent());
  // An unnamed current event is a custom one, never a copy of an unnamed listed event.
  if (!current.Name.empty()) current.Assign(project.RainEvents.FindByName(current.Name));
  ShellServices().MainWindow->RefreshEventSelector(&project, false);
  project.Changed(false, true, true);
}

}  // namespace

// ---- Add ----

void TProject::AddProject(const std::string& fileName, bool quiet) {
  if (Name.empty()) return;
  const int before = Nodes.Count();
  const bool wasModified = Modified;
  const double firstChange = FirstChangeTime;
  const double nodeDiam = NodeDiam;
  const TStringList sources = Sources;
  TBusyCursorScope busy;
  try {
    LoadProjectFromFile(*this, fileName, lmSkipDuplicates, 0);
    const int added = Nodes.Count() - before;
    if (added > 0) {
      SelectAll(false);
      // The added group goes just below the existing diagram, each node keeping its x.
      const double shift =
          before > 0 ? GetExtents(true, 0, before - 1).Y1 - GetExtents(true, before).Y2 : 0;
      for (int i = before; i < Nodes.Count(); ++i) {
        TNode* node = Nodes[i];
        node->SetPosition(node->X, node->Y + shift);
        node->SetSelected(true);
      }
      SetNodeDiam(std::min(SuggestedNodeDiam(), NodeDiam));
      const bool keep =
          quiet || ShowMessageDlg("Add " + IntToStr(added) + " valid nodes to current project?",
                                  mtConfirmation, mbYes | mbNo, {}, mrNone, 0, AddHelp) == mrYes;
      if (keep) {
        ShowCalcMessage(NumberedMessage(3, TMesgKind::Note, "Added " + IntToStr(added) + " nodes"),
                        this, nullptr, "Current", false);
      } else {
        RemoveNodesFrom(*this, before);
        SetNodeDiam(nodeDiam);
      }
    } else if (!quiet) {
      ShowMessageDlg("No nodes available to add!", mtInformation, mbOK, {}, mrNone, 0, AddHelp);
    }
  } catch (const std::exception& error) {
    ShowError(error, "while adding " + fileName + ": the project is as it was");
    RemoveNodesFrom(*this, before);
    SetNodeDiam(nodeDiam);
  }
  if (Nodes.Count() == before) {
    Sources = sources;
    Modified = wasModified;
    FirstChangeTime = firstChange;
  }
}

// ---- Merge ----

void TProject::MergeProject(const std::string& fileName, bool quiet) {
  TBusyCursorScope busy;
  TProject other;  // no display; freed, and so never left locked, whatever happens
  if (!ReadOtherProject(other, fileName)) return;
  try {
    if (other.Nodes.Count() == 0) throw Exception("No nodes to merge", MergeHelp);

    // Nodes here that the other project also has are marked touched (Modified); a number of
    // another type stays selected to be reported.
    SelectAll(false);
    SetNodesModified(false);
    int added = 0, updated = 0;
    for (const TNode* source : other.Nodes) {
      TNode* node = FindNode(source->Number);
      if (!node) {
        ++added;
        continue;
      }
      node->Modified = true;
      if (!node->Locked) ++updated;
      if (node->Type != source->Type) node->SetSelected(true);
    }
    for (TNode* node : Nodes)
      if (node->Locked) node->Modified = true;
    uint32_t mask = Settings().MergeItems;
    int removed = CountDisused(*this, mask);
    if (updated > 0 && other.CalcSystem != CalcSystem)
      throw Exception("Projects must use same calculation units", CalcUnitsHelp);
    if (SelectedCount(false) > 0)
      throw Exception("Corresponding nodes must be same type", NodeTypesHelp);
    if (!quiet) {
      if (!ConfirmMerge(added, updated, removed, EventsToMerge(*this, other, mask))) return;
      // The settings dialog may have changed what the merge does.
      mask = Settings().MergeItems;
      removed = CountDisused(*this, mask);
    }

    const TMergeSnapshot snapshot(*this);
    std::string eventsSaid;
    try {
      // Asked first: Cancel in the question on events stops the merge before anything changed.
      if ((mask & MergeEventsBit) && !MergeEvents(*this, other, quiet, eventsSaid)) return;
      if (removed > 0)
        for (int i = Nodes.Count() - 1; i >= 0; --i)
          if (IsDisused(*Nodes[i])) Nodes.Delete(Nodes[i]);
      if (mask & MergeCurrentEventBit) MergeCurrentEvent(*this, other);
      if (mask & MergeNodeDiamBit) SetNodeDiam(other.NodeDiam);

      // Nodes of both update part by part; the other's new nodes are selected there and come
      // over as project text, which converts their values to this project's units.
      other.SelectAll(false);
      for (TNode* source : other.Nodes) {
        TNode* node = FindNode(source->Number);
        if (!node)
          source->SetSelected(true);
        else if (!node->Locked)
          node->MergeFrom(*source, mask);
      }
      TStringList lines;
      SaveProjectToStrings(other, lines, false);
      const int before = Nodes.Count();
      LoadProjectFromStrings(*this, lines, lmSkipDuplicates, 0);
      for (int i = 0; i < Nodes.Count(); ++i) Nodes[i]->SetSelected(i >= before);
    } catch (const std::exception& error) {
      try {
        snapshot.Restore(*this);
      } catch (const std::exception& restoreError) {
        throw Exception(FailureMessage(error, "while merging " + fileName) +
                        "\r\rThe project could not be put back as it was:\r" +
                        FailureMessage(restoreError));
      }
      throw;
    }
    ShowCalcMessage(NumberedMessage(3, TMesgKind::Note,
                                    "Added " + IntToStr(added) + " nodes, Updated " +
                                        IntToStr(updated) + " nodes, Removed " +
                                        IntToStr(removed) + " nodes" +
                                        (eventsSaid.empty() ? "" : "\r" + eventsSaid)),
                    nullptr, nullptr, "Current", false);
  } catch (const std::exception& error) {
    ShowError(error, "while merging " + fileName + ": the project is as it was");
  }
}
