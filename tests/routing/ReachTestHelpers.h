// A project for the reach tests: English units from the shipped files, six ordinates every
// 300 s, sources of given series, reaches of each geometry, and the linear reach: a stage table
// whose storage and flow both grow linearly with depth (100 sq ft and 100 cfs at 10 ft over
// 1,000 ft), so that storage = 1,000 s x outflow.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "project/TestNodes.h"
#include "routing/Reach.h"

// Each reach routing method with the pond method a project pairs with it.
struct TMethodCase {
  TReachMethod Reach;
  TPondMethod Pond;
};
inline const TMethodCase AllMethods[] = {
    {TReachMethod::StorInd, TPondMethod::StorInd},
    {TReachMethod::StorIndTrans, TPondMethod::StorInd},
    {TReachMethod::DynStorInd, TPondMethod::DynStorInd},
    {TReachMethod::SimRoute, TPondMethod::SimRoute},
    {TReachMethod::MuskingumCunge, TPondMethod::StorInd},
    {TReachMethod::DynMuskingumCunge, TPondMethod::DynStorInd},
    {TReachMethod::Convex, TPondMethod::StorInd},
    {TReachMethod::DynConvex, TPondMethod::DynStorInd},
};

class ReachProjectTest : public NodeProjectTest {
protected:
  ReachProjectTest() {
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";  // the shipped units files
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = 1500;
    Project.TimeInc = 300;
    UseRouting(TPondMethod::StorInd, TReachMethod::StorInd);
  }

  TReach* NewReach(const std::string& number) { return Add<TReach>(number); }

  // Stages at 0, 5 and 10 ft so that the table also serves Muskingum-Cunge (three depths).
  static void MakeLinearReach(TReach& reach) {
    reach.SetStageDischTable({0, 5, 10}, {0, 50, 100}, {0, 50, 100});
    reach.SetLength(1000);
    reach.SetInletInvert(100);
    reach.SetOutletInvert(99);
  }

  // A trapezoid of bottom width b, side slopes z, full depth d and length L falling by drop, n.
  static void MakeTrapezoid(TReach& reach, double b, double z, double d, double length,
                            double drop, double n) {
    reach.SetTrapezoid(b, d, z, z);
    reach.SetLength(length);
    reach.SetInletInvert(100);
    reach.SetOutletInvert(100 - drop);
    reach.SetMannings({n, {}});
  }

  static TPipeShape RoundPipe(double diam, double fill = 0) {
    TPipeShape shape;
    shape.Diam = diam;
    shape.Fill = fill;
    shape.Shape = TPipeShapeType::Round;
    return shape;
  }

  // A source "1S" of the series feeding the reach.
  void Feed(TReach& reach, const std::vector<double>& inflow) {
    TSourceNode* source = Source("1S");
    source->Values = inflow;
    Chain({source, &reach});
  }

  // A triangular storm every 300 s: 0 to peak in an hour, back to 0 in two, dry to the end of a
  // span of the given hours.
  std::vector<double> Storm(double peak, double hours) {
    Project.TimeSpanEnd = hours * 3600;
    std::vector<double> flows;
    for (double t = 0; t <= hours * 3600; t += 300)
      flows.push_back(t <= 3600 ? peak * t / 3600 : std::max(0.0, peak * (10800 - t) / 7200));
    return flows;
  }

  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  static bool HasMessage(const TNode& node, const std::string& text) {
    for (int i = 0; i < node.MessageCount(); ++i)
      if (node.GetMessage(i) == text) return true;
    return false;
  }
  // The first message starting with the prefix, or empty.
  static std::string MessageStartingWith(const TNode& node, const std::string& prefix) {
    for (int i = 0; i < node.MessageCount(); ++i)
      if (node.GetMessage(i).starts_with(prefix)) return node.GetMessage(i);
    return {};
  }
};
