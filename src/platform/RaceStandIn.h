// Stand-ins for another program acting on a file at one moment of this program's own act on it
// (writing while a save is on disk but not yet renamed, while the file is read for a comparison).
// Only tests install one.
#pragma once

#include <functional>
#include <string>
#include <utility>

// Called with the file's name at that moment.
using TRaceStandIn = std::function<void(const std::string& fileName)>;

// Installs meanwhile in the slot for as long as the scope lives, then puts back what was there.
class TRaceStandInScope {
public:
  TRaceStandInScope(TRaceStandIn& slot, TRaceStandIn meanwhile)
      : FSlot(slot), FPrevious(std::exchange(slot, std::move(meanwhile))) {}
  ~TRaceStandInScope() { FSlot = std::move(FPrevious); }
  TRaceStandInScope(const TRaceStandInScope&) = delete;
  TRaceStandInScope& operator=(const TRaceStandInScope&) = delete;

private:
  TRaceStandIn& FSlot;
  TRaceStandIn FPrevious;
};
