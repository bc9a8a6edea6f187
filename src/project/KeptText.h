// Project text kept as read for parts of a project that have no reader of their own yet (the rain
// events and the project's ground-cover rows): a load keeps their lines and a save writes them
// back in place, so nothing of a project file is lost on its way through the program.
#pragma once

#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

// One [EVENT] section: its lines, with the units system its lengths are written in.
struct TKeptSection {
  TStringList Lines;
  TUnitsSystem Units = TUnitsSystem::English;
};

struct TKeptProjectText {
  // [Pluvexis] lines of the current rain event and of GroundCover, in file order.
  TStringList HeaderLines;
  TUnitsSystem HeaderUnits = TUnitsSystem::English;  // of the lengths in HeaderLines
  std::vector<TKeptSection> EventSections;           // in list order

  void Clear() {
    HeaderLines.clear();
    EventSections.clear();
  }
};
