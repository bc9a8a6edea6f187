// Area buckets of a subcatchment (whole, pervious, impervious, unconnected impervious and one per
// sub-area) with their area-weighted and adjusted curve numbers and runoff coefficients. The
// unconnected-impervious correction is that of NRCS TR-55 Figure 2-4.
#pragma once

#include <string>
#include <vector>

class TSubcat;
struct TSubArea;

// One bucket. Areas in calculation area units.
struct TSubcatAreaData {
  double Area = 0;
  double WeightedCN = 0;   // sum of area x CN over members with a CN, over Area; rounded by RoundCN
  double UnroundedCN = 0;  // the same before rounding
  double AdjustedCN = 0;   // WeightedCN, then the unconnected blend (total only), then the AMC
  double WeightedC = 0;    // as WeightedCN for the Rational C
  double UnroundedC = 0;
  double AdjustedC = 0;    // WeightedC times the frequency factor, at most 1
  // Area over the total area (0 without one); for the unconnected bucket: the unconnected share
  // of the impervious area.
  double AreaFraction = 0;
  std::string CNAdjustments;  // "AMC ", "UI " or "AMC UI ", else empty
  std::string CAdjustments;   // "Frequency " or empty
};

// The buckets of a subcatchment. PerSubArea is filled only with the project option WeightedQ.
struct TTotalArea {
  TSubcatAreaData Total;
  TSubcatAreaData Pervious;
  TSubcatAreaData Impervious;
  TSubcatAreaData Unconnected;
  std::vector<TSubcatAreaData> PerSubArea;  // one per sub-area, in list order
  bool Valid = false;                       // current; cleared by every change of the node
};

// Builds the buckets of the subcatchment from its sub-areas and the project's settings (runoff
// method, WeightedQ, SplitCN, UIasPer, RoundCN with the "CN" and "RatC" input resolutions,
// RatFreq, the current event's AMC). Raises what ConvertCNForAMC raises.
TTotalArea BuildAreaTotals(const TSubcat& subcat);

// The impervious fraction written in a description as "<number>% imp" (the first occurrence,
// case-sensitive, the digits and decimal points right before it): found tells whether the text
// holds "% imp" at all; a text that is no number gives 0.
double PercentImpervious(const std::string& desc, bool& found);

// The impervious fraction of one sub-area: 0 without area; the "% imp" fraction when its
// description has one; else 1 when CN >= 98 or, with the Rational method, when C >= 0.70 (the
// least C of a paved or roofed surface); else 0.
double SubAreaImperviousFraction(const TSubcat& subcat, const TSubArea& subArea);
