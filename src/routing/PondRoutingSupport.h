// Helpers shared by the pond routing procedures: interpolation in their tables, the errors
// raised when a routing table cannot be extended further, and the outflows a step evaluates.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "platform/Exception.h"
#include "project/Project.h"
#include "routing/Pond.h"

inline constexpr int TableExtensionHelp = 9700;

// The value a fraction of the way from low to high, as the routing interpolates its tables.
inline double Between(double low, double high, double fraction) {
  return low + (high - low) * fraction;
}

// The first row from 1 of a storage table (two rows or more) holding at least storage, or the
// last row. In a table whose rows never hold less than the row below, the search walks from row,
// the one it found last, and leaves the one it finds there: a routing step's storage lies near
// the step before's.
inline int RowHolding(const TDynamicRealArray& table, double storage, bool neverFalls,
                      int32_t& row) {
  const int last = static_cast<int>(table.size()) - 1;
  if (!neverFalls) {
    int k = 1;
    while (k < last && table[k] < storage) ++k;
    return k;
  }
  // Every row below the first holding at least as much holds less.
  int k = std::clamp(row, 1, last);
  if (table[k - 1] < storage) {
    while (k < last && table[k] < storage) ++k;
  } else if (k > 1) {
    --k;
    while (k > 1 && !(table[k - 1] < storage)) --k;
  }
  row = k;
  return k;
}

// Raises text + the elevation in the project's report elevation unit with its label.
[[noreturn]] inline void RaiseTableExtension(const std::string& text, const TPond& pond,
                                             double elevation) {
  throw Exception(text + pond.Project->GetUnit("Elev").FormatValue(elevation, true),
                  TableExtensionHelp);
}

// A pond fed past the top of its storage further than its routing tables reach: above its top it
// holds no more, and its level is the one at which its devices pass what comes in; read far
// above the heads they were given for, a small orifice under a large inflow, that level is
// thousands of feet up and means nothing. It is refused rather than reported.
// A culvert sizing pass takes it as a peak above any limit, and tries the next size.
class EPondOvertopped : public Exception {
public:
  using Exception::Exception;
};
// Named by the top of the pond's storage, whatever level the table reached past it (a pump's
// discharge elevation may set the table's top), with each pump that passes no more at the
// elevation the table reached because its lift there lies below its curve.
[[noreturn]] void RaiseOvertopped(TPond& pond, double elevation);

// A routing table whose storage indication stops rising above an elevation: a pond with storage
// at or above its top is overtopped (RaiseOvertopped); any other is refused with text and the
// elevation, naming the pumps as above.
[[noreturn]] void RaiseTableEnd(TPond& pond, const std::string& text, double elevation);

// Dyn-Stor-Ind: whether a trial at the level the fraction d / span of the way from lo to hi would
// meet the target's storage indication (volume) within the tolerance, so that the step may take
// that level without making the trial: where the run's trials run straight between its
// StraightKinks, none lies between lo and hi, lo and hi bracket the target, and rounding alone
// could part the trial from the straight line through them (PondDynamic.cpp). Steps of dt seconds.
bool TrialSurelyMeets(TDynState& dyn, double target, double d, double span, const TTrialState& lo,
                      const TTrialState& hi, double dt);

// The outflows a pond uses and their tailwaters, looked up once per call.
struct TOutflowSetup {
  std::array<bool, OutflowCount> Used{};
  std::array<double, OutflowCount> Tailwaters{};

  TOutflowSetup(const TPond& pond, int32_t tailwaterStep) {
    for (int i = 0; i < OutflowCount; ++i) Used[i] = pond.HasOutflow(i);
    ReadTailwaters(pond, tailwaterStep);
  }
  // With the outflows used, and the nodes their tailwaters read, looked up once a run.
  TOutflowSetup(const TPond& pond, int32_t tailwaterStep, const TDynState& run)
      : Used(run.Outflows) {
    if (tailwaterStep < 0) {
      ReadTailwaters(pond, tailwaterStep);
      return;
    }
    for (int i = 0; i < OutflowCount; ++i) {
      const TNode* node = run.TailwaterNodes[i];
      Tailwaters[i] = Used[i] && node ? node->Elevation->GetValue(tailwaterStep) : NoElevation;
    }
  }

private:
  void ReadTailwaters(const TPond& pond, int32_t tailwaterStep) {
    for (int i = 0; i < OutflowCount; ++i)
      Tailwaters[i] = Used[i] ? pond.TailwaterAtStep(i, tailwaterStep) : NoElevation;
  }
};
