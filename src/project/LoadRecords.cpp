// The references a fresh load read, followed once every node is read: each must name a node of
// the project of a kind that can serve it, and outflows must not loop outside Sim-Route.
#include "project/LoadRecords.h"

#include <algorithm>
#include <iterator>

#include "project/Mesg.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"

namespace {

bool TakesInflow(const TNode& node) { return node.TakesInflow(); }
bool HasAnOutflow(const TNode& node) { return node.OutflowSlots() > 0; }

constexpr TNodeReference ReferenceKeys[] = {
    {"Outflow", TakesInflow, "takes no flow"},
    {"MatchNode", HasAnOutflow, "has no outflow to match"},
};

const TNodeReference* ReferenceOf(const std::string& line) {
  const std::string key = ExtractKey(line);
  for (const TNodeReference& reference : ReferenceKeys)
    if (SameText(key, reference.Key)) return &reference;
  return nullptr;
}

std::string LineText(std::size_t line) { return "line " + std::to_string(line); }

}  // namespace

std::span<const TNodeReference> NodeReferenceKeys() { return ReferenceKeys; }

std::vector<TLoadRecords::TReferenceLine> TLoadRecords::ReferenceLines(const TStringList& lines,
                                                                     const std::vector<std::size_t>& fileIndexes) {
  std::vector<TReferenceLine> found;
  int outflow = 0;
  bool inSubSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '[') inSubSection = true;
    const TNodeReference* key = ReferenceOf(line);
    // A node reads its outflows before its first sub-section.
    if (!key || (key == &ReferenceKeys[0] && inSubSection)) continue;
    found.push_back({nullptr, key, key == &ReferenceKeys[0] ? ++outflow : 0, Trim(line.substr(line.find('=') + 1)),
                     fileIndexes.at(i) + 1});
  }
  return found;
}

void TLoadRecords::AddReferences(TNode& node, std::vector<TReferenceLine> lines) {
  for (TReferenceLine& line : lines) {
    if (line.Outflow > node.OutflowSlots()) continue;
    line.Node = &node;
    References.push_back(std::move(line));
  }
}

void CheckReferences(TProject& project, const TLoadRecords& records) {
  const auto post = [&](const std::string& text, TNode* node) {
    ShowCalcMessage(text, &project, node, "Current", false);
  };
  // Each node's followed outflows with their lines, in the order read.
  std::unordered_map<const TNode*, std::vector<std::pair<TNode*, std::size_t>>> targets;
  for (const TLoadRecords::TReferenceLine& reference : records.References) {
    const std::string number =
        reference.Outflow > 0 ? reference.Node->GetOutflowTarget(reference.Outflow) : reference.Number;
    if (number.empty()) continue;
    const std::string said = reference.Node->GetLabel() + " " + reference.Key->Key + "=" + number;
    TNode* target = project.FindNode(number);
    if (!target) {
      post(NumberedMessage(2, TMesgKind::Note,
                           said + " names no node, so " +
                               (reference.Outflow > 0 ? "its flow leaves the diagram" : "it matches nothing") + " (" +
                               LineText(reference.Line) + ")"),
           reference.Node);
    } else if (!reference.Key->Accepts(*target)) {
      post(NumberedMessage(2, TMesgKind::Note,
                           said + " names " + target->GetLabel() + ", which " + reference.Key->Refusal +
                               (reference.Outflow > 0 ? ", so its flow is lost" : "") + " (" + LineText(reference.Line) +
                               ")"),
           reference.Node);
    } else if (reference.Outflow > 0) {
      targets[reference.Node].emplace_back(target, reference.Line);
    }
  }
  if (project.PondMethod == TPondMethod::SimRoute) return;
  // A walk along the outflows from every node not yet walked; an outflow to a node still on the
  // walk's path closes a loop. Every node and outflow is visited once.
  constexpr int MaxLoopsNamed = 10;
  int loops = 0;
  std::unordered_map<const TNode*, int> state;  // 1 on the path, 2 done
  struct TStep {
    TNode* Node;
    std::size_t Next;  // the next of its outflows to follow
  };
  for (const TLoadRecords::TReferenceLine& start : records.References) {
    if (state[start.Node] != 0) continue;
    std::vector<TStep> path{{start.Node, 0}};
    state[start.Node] = 1;
    while (!path.empty()) {
      TStep& step = path.back();
      const auto found = targets.find(step.Node);
      if (found == targets.end() || step.Next >= found->second.size()) {
        state[step.Node] = 2;
        path.pop_back();
        continue;
      }
      TNode* next = found->second[step.Next++].first;
      const int seen = state[next];
      if (seen == 0) {
        state[next] = 1;
        path.push_back({next, 0});
      } else if (seen == 1 && ++loops <= MaxLoopsNamed) {
        std::string text;
        auto at = std::find_if(path.begin(), path.end(), [next](const TStep& s) { return s.Node == next; });
        for (; at != path.end(); ++at)
          text += at->Node->GetLabel() + " (" + LineText(targets[at->Node][at->Next - 1].second) + ") > ";
        post(NumberedMessage(7, TMesgKind::Warning,
                             "Illegal loop: " + text + next->GetLabel() +
                                 ": only Sim-Route routing calculates a loop"),
             next);
      }
    }
  }
}
