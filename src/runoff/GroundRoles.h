// The rows of a ground-cover table that are no cover: those that name the layer of a drawing
// role ("Subcats", "SubareasHatch"), which hold no curve number.
#pragma once

#include <string>

#include "runoff/GroundUtils.h"

// Whether the row gives a curve number for some soil group: a cover, not a heading or a row that
// names a drawing role's layer.
bool HasCurveNumber(const TGroundEntry& entry);
// The row of a drawing role ("Subcats", "SubareasHatch"): of the rows whose FullDesc equals the
// role as FindGroundEntryByDesc compares it, one with a layer before one without, and one whose
// layer an override file or the project set before one whose layer the base file gives (a project
// that brings its own role rows keeps its layers beside the shipped ones); of equals the first.
// nullptr when no row reads the role.
const TGroundEntry* FindGroundRoleEntry(const TGroundList& list, const std::string& role);
