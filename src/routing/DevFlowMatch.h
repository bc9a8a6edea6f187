// The flow match outlet device: passes the flow of an outflow of another node, up to what its
// opening can pass.
#pragma once

#include <string>

#include "routing/Devices.h"

class TDevFlowMatch : public TDevice {
public:
  // Counts itself, with its pond, among the project's flow-match devices while it exists.
  explicit TDevFlowMatch(TPond* pond);
  ~TDevFlowMatch() override;

  // Device keys, then MatchNode and MatchOutflow (texts), Diam, Width and Height (lengths; the
  // two only while Diam is 0) and C.
  void ReadFromList(TStringList& lines) override;
  // The texts when not empty, each number when positive.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // Finds the matched node ("Matching node does not exist: " + MatchNode) and the last of its
  // used outflows 0..3 whose hydrograph's name starts with the word MatchOutflow ("Matching
  // outflow does not exist: " + MatchOutflow); then the device checks.
  void Validate() override;
  // The matched node is looked up again on every evaluation, so that a renumbered or deleted
  // node is noticed at once.
  void ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                   double step) override;
  // Under static routing, which has no time line to follow the matched flow on and so passes the
  // opening's whole capacity, "[60] Warning: <description> not matched: ..." once the water
  // reached the opening.
  void AddRunMessages(const TUnit& elevationUnit) override;
  // MatchNode: the calculation order puts that node first.
  void AddReferencedNumbers(TStringList& numbers) const override;
  // "Incompatible routing methods" (help 9510) unless the pond and reach routing agree.
  void CheckRoutingMethods() const;
  double TopElevation() const override;  // Invert + Diam, or Invert + Height

  std::string MatchNode;     // number of the node whose outflow is matched
  std::string MatchOutflow;  // first word of the matched outflow hydrograph's name
  TOrificeOpening MatchOpening;
  double C = 0.6;
  TNode* MatchedNode = nullptr;  // found by the last validation; not owned
  int32_t MatchedOutflow = -1;

protected:
  // The opening's capacity; on the time line the lesser of it and the matched flow at that time.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};
