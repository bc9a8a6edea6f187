// What the drawing import reads of a drawing: each entity kind (or part of one, a hatch's edges),
// the group codes it takes and the flags and text codes it acts on. The tests hold the readers'
// sources to it (each code a reading function takes, and each flag it tests, stands here for a
// kind that function reads) and every row to a fixture whose ground is worked out by formula.
#pragma once

#include <vector>

enum class TDxfReadMatch {
  Present,  // the group at all
  Set,      // the group's whole number with the bit set
  Clear,    // the group's whole number with the bit clear
  Holds,    // the group's text holding the text given (a formatting code)
  OtherCase,  // a name written in other capitals than the import's settings name it
};

struct TDxfReadCode {
  const char* Kind;  // the entity kind; a hatch's parts: "HATCH polyline path", "HATCH line edge",
                     // "HATCH arc edge", "HATCH elliptic edge", "HATCH spline edge"; "*" any
  int Code;
  TDxfReadMatch Match;
  int Bit;           // Set, Clear: the flag
  const char* Text;  // Holds: the text
  const char* What;  // what the import takes from it
};

const std::vector<TDxfReadCode>& DxfReadCodes();
