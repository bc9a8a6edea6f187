// What a fresh load of a project file remembers of where it found its records, so that a record
// given twice and a reference that cannot be followed are named by their lines once every node
// is read.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "project/TextLines.h"

class TNode;
class TProject;

// A key of a node's section that names another node, and what the node it names must do.
struct TNodeReference {
  const char* Key;
  bool (*Accepts)(const TNode& target);
  const char* Refusal;  // why a node of another kind cannot serve: "takes no flow"
};
// Every such key a node reads: Outflow= (a node that takes flow in) and a flow-match device's
// MatchNode= (a node with an outflow to match).
std::span<const TNodeReference> NodeReferenceKeys();

struct TLoadRecords {
  bool Fresh = false;
  std::unordered_map<std::string, std::size_t> Events, Nodes;  // by upper-cased name and number
  std::size_t CurrentEventLine = 0;  // the header's RainEvent line; 0: none
  // Whether each storm type the events name has its rainfall file, by upper-cased name: looked
  // for once, however many events run it.
  std::unordered_map<std::string, bool> RainfallFiles;
  // A reference line of a node's section: its key (NodeReferenceKeys), the number it names as
  // written and its line (numbered from 1). Outflow lines are in the order the node reads them.
  struct TReferenceLine {
    TNode* Node;
    const TNodeReference* Key;
    int Outflow;  // the outflow an Outflow line sets (1 on); 0 for other keys
    std::string Number;
    std::size_t Line;
  };
  std::vector<TReferenceLine> References;

  // The reference lines of a node's section (its lines as the reader gets them, with the index in
  // the file of each), for AddReferences once the node is made.
  static std::vector<TReferenceLine> ReferenceLines(const TStringList& lines,
                                                    const std::vector<std::size_t>& fileIndexes);
  // Remembers them for the node: its outflows up to the slots of its kind.
  void AddReferences(TNode& node, std::vector<TReferenceLine> lines);
};

// Posts, naming their lines, the references a fresh load read that cannot be followed: one that
// names no node of the project (note [02]: an outflow stays an open end, its flow leaving the
// diagram, which a slip of the number looks the same as), one that names a node of a kind that
// cannot serve it (an outflow to a text node or a subcatchment, whose flow is lost), and, outside
// Sim-Route, a loop of outflows (warning [07], with the lines that close it).
void CheckReferences(TProject& project, const TLoadRecords& records);
