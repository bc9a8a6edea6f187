// Project text kept as read for parts of a project that have no reader of their own yet (the
// current rain event and the project's ground-cover rows): a load keeps their header lines and a
// save writes them back in place, so nothing of a project file is lost on its way through.
#pragma once

#include "project/PXTypes.h"
#include "project/TextLines.h"

struct TKeptProjectText {
  // [Pluvexis] lines of the current rain event and of GroundCover, in file order.
  TStringList HeaderLines;
  TUnitsSystem HeaderUnits = TUnitsSystem::English;  // of the lengths in HeaderLines

  void Clear() { HeaderLines.clear(); }
};
