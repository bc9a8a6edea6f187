// Area buckets of a subcatchment with their weighted and adjusted CN and C. The blend for
// unconnected impervious area follows NRCS TR-55 Figure 2-4: CNc = CNp + Pimp (98 - CNp)(1 - R/2),
// written here as the weighted mean x CNimp + (1 - x) CNp with x = Pimp (1 - R/2).
#include "runoff/SubcatAreas.h"

#include <algorithm>
#include <cctype>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/GroundUtils.h"
#include "runoff/Subcat.h"

namespace {

constexpr double ImperviousCN = 98;
constexpr double ImperviousC = 0.95;
// Rational sub-areas at or above this C count as impervious: the least C that FHWA HEC-22
// Table 3-1 gives a paved or roofed surface (asphalt, brick), above every lawn, park and
// unimproved ground there (0.35 at most); less a rounding of the typed value.
constexpr double ImperviousCThreshold = 0.699999;

// A whole sub-area of impervious cover: under the Rational method one that carries an impervious
// cover's curve number or a C of paving or roofs; under the others one of curve number 98 or more.
bool IsImpervious(bool rational, double cn, double c) {
  return cn >= ImperviousCN || (rational && c > ImperviousCThreshold);
}
// The blend applies only below this impervious fraction, as in TR-55 Figure 2-4.
constexpr double BlendLimit = 0.3;

// A bucket while it is being filled: the sums behind its weighted values.
struct TBucket {
  TSubcatAreaData Data;
  double CNSum = 0;
  double CSum = 0;

  void Add(double area, double cn, double c) {
    Data.Area += area;
    if (cn > 0) CNSum += area * cn;
    if (c > 0) CSum += area * c;
  }
};

// The project settings the buckets depend on, read once per rebuild.
struct TAreaSettings {
  bool Rational = false;
  bool WeightedQ = false;
  bool SplitCN = false;
  bool UIasPer = false;
  bool RoundCN = false;
  double CNStep = 0;  // resolution of the "CN" input unit
  double CStep = 0;   // resolution of the "RatC" input unit
  double RatFreq = 1;
  int AMC = 2;
};

TAreaSettings ReadSettings(const TProject& project) {
  TAreaSettings s;
  s.Rational = project.RunoffMethod == TRunoffMethod::Rational;
  s.WeightedQ = project.WeightedQ;
  s.SplitCN = project.SplitCN;
  s.UIasPer = project.UIasPer;
  s.RoundCN = project.RoundCN;
  s.CNStep = project.GetIOUnit("CN").Resolution();
  s.CStep = project.GetIOUnit("RatC").Resolution();
  s.RatFreq = project.RatFreq;
  s.AMC = project.EventAMC();
  return s;
}

struct TBuckets {
  TBucket Total, Pervious, Impervious, Unconnected;
};

// A "% imp" sub-area split into an impervious part at CN 98 and C 0.95 and a pervious rest whose
// values keep the sub-area's area-weighted CN and C.
void SplitPercentImpervious(TBuckets& buckets, const TSubArea& subArea, double fraction) {
  if (fraction <= 0) return buckets.Pervious.Add(subArea.Area, subArea.CN, subArea.C);
  if (fraction >= 1) return buckets.Impervious.Add(subArea.Area, subArea.CN, subArea.C);
  const double impArea = fraction * subArea.Area;
  const double impCN = subArea.CN > 0 ? ImperviousCN : 0;
  const double impC = subArea.C > 0 ? ImperviousC : 0;
  const double perArea = subArea.Area - impArea;
  buckets.Impervious.Add(impArea, impCN, impC);
  buckets.Pervious.Add(perArea, (subArea.CN * subArea.Area - impCN * impArea) / perArea,
                       (subArea.C * subArea.Area - impC * impArea) / perArea);
}

void Classify(TBuckets& buckets, const TSubArea& subArea, const TAreaSettings& s) {
  bool percentFound = false;
  const double fraction = PercentImpervious(subArea.Desc, percentFound);
  if (percentFound) return SplitPercentImpervious(buckets, subArea, fraction);
  const double a = subArea.Area, cn = subArea.CN, c = subArea.C;
  if (!IsImpervious(s.Rational, cn, c)) return buckets.Pervious.Add(a, cn, c);
  if (s.Rational) return buckets.Impervious.Add(a, cn, c);
  const bool unconnected = LowerCase(subArea.Desc).find("unconnected") != std::string::npos;
  if (s.SplitCN) {
    (unconnected && s.UIasPer ? buckets.Pervious : buckets.Impervious).Add(a, cn, c);
    return;
  }
  buckets.Impervious.Add(a, cn, c);
  if (unconnected) buckets.Unconnected.Add(a, cn, c);
}

double RoundIf(bool round, double step, double value) {
  return round ? RoundToMultiple(step, value) : value;
}

// Weighted and adjusted values of a bucket. blend >= 0: the unconnected-impervious blend with that
// impervious weight, from the unrounded pervious and impervious CNs.
TSubcatAreaData Finish(const TBucket& bucket, const TAreaSettings& s, double totalArea,
                       double blend, double perviousCN, double imperviousCN) {
  TSubcatAreaData d = bucket.Data;
  if (d.Area > 0) {
    if (bucket.CNSum > 0) {
      d.UnroundedCN = bucket.CNSum / d.Area;
      d.WeightedCN = RoundIf(s.RoundCN, s.CNStep, d.UnroundedCN);
    }
    if (bucket.CSum > 0) {
      d.UnroundedC = bucket.CSum / d.Area;
      d.WeightedC = RoundIf(s.RoundCN, s.CStep, d.UnroundedC);
    }
  }
  d.AdjustedCN = d.WeightedCN;
  if (blend >= 0) {
    d.CNAdjustments = "UI " + d.CNAdjustments;
    d.AdjustedCN = RoundIf(s.RoundCN, s.CNStep, blend * imperviousCN + (1 - blend) * perviousCN);
  }
  if (s.AMC != 2) {
    d.CNAdjustments = "AMC " + d.CNAdjustments;
    d.AdjustedCN = RoundIf(s.RoundCN, s.CNStep, ConvertCNForAMC(s.AMC, d.AdjustedCN));
  }
  d.AdjustedC = d.WeightedC;
  if (s.RatFreq != 1) {
    d.CAdjustments = "Frequency " + d.CAdjustments;
    d.AdjustedC = RoundIf(s.RoundCN, s.CStep, std::min(1.0, d.AdjustedC * s.RatFreq));
  }
  d.AreaFraction = totalArea > 0 ? d.Area / totalArea : 0;
  return d;
}

}  // namespace

double PercentImpervious(const std::string& desc, bool& found) {
  const std::size_t at = desc.find("% imp");
  found = at != std::string::npos;
  if (!found) return 0;
  std::size_t start = at;
  while (start > 0 && (std::isdigit(static_cast<unsigned char>(desc[start - 1])) || desc[start - 1] == '.'))
    --start;
  return StrToFloatDef(desc.substr(start, at - start), 0) / 100;
}

double SubAreaImperviousFraction(const TSubcat& subcat, const TSubArea& subArea) {
  if (subArea.Area <= 0) return 0;
  bool percentFound = false;
  const double fraction = PercentImpervious(subArea.Desc, percentFound);
  if (percentFound) return fraction;
  const bool rational = subcat.Project->RunoffMethod == TRunoffMethod::Rational;
  return IsImpervious(rational, subArea.CN, subArea.C) ? 1 : 0;
}

TTotalArea BuildAreaTotals(const TSubcat& subcat) {
  const TAreaSettings s = ReadSettings(*subcat.Project);
  TBuckets buckets;
  std::vector<TBucket> perSubArea(s.WeightedQ ? subcat.SubAreaCount() : 0);
  for (int i = 0; i < subcat.SubAreaCount(); ++i) {
    const TSubArea& subArea = subcat.GetSubArea(i);
    if (s.WeightedQ) perSubArea[i].Add(subArea.Area, subArea.CN, subArea.C);
    buckets.Total.Add(subArea.Area, subArea.CN, subArea.C);
    Classify(buckets, subArea, s);
  }

  const double totalArea = buckets.Total.Data.Area;
  TTotalArea totals;
  totals.Pervious = Finish(buckets.Pervious, s, totalArea, -1, 0, 0);
  totals.Impervious = Finish(buckets.Impervious, s, totalArea, -1, 0, 0);
  totals.Unconnected = Finish(buckets.Unconnected, s, totalArea, -1, 0, 0);
  for (const TBucket& bucket : perSubArea)
    totals.PerSubArea.push_back(Finish(bucket, s, totalArea, -1, 0, 0));

  const double impArea = totals.Impervious.Area;
  const double unconnectedShare = impArea > 0 ? totals.Unconnected.Area / impArea : 0;
  totals.Unconnected.AreaFraction = unconnectedShare;

  const double impFraction = totals.Impervious.AreaFraction;
  const double blend = impFraction < BlendLimit && unconnectedShare > 0
                           ? impFraction * (1 - unconnectedShare / 2)
                           : -1;
  totals.Total = Finish(buckets.Total, s, totalArea, blend, totals.Pervious.UnroundedCN,
                        totals.Impervious.UnroundedCN);
  totals.Valid = true;
  return totals;
}
