// The rows of a ground-cover table that are no cover: those that name the layer of a drawing
// role ("Subcats", "SubareasHatch"), which hold no curve number.
#pragma once

#include <string>
#include <vector>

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

// Why the drawing import cannot take the layers the table gives its roles and the covers ticked
// (empty when it can): a result layer ("Subareas", "SubareasText", "SubareasHatch"), which the
// import empties and writes, given to a layer it reads or to another result; a boundary role
// ("Subcats", "SoilGroups", "LandUse") given to a cover's layer or another role's. A label role
// may share its own boundaries' layer (numbers drawn on the lots' layer), and covers may share one
// among themselves. The land-use roles count only with land use. Names the layer, both rows and
// where to mend it; "Layer ..." as the import's layer messages read.
std::string DrawingLayerClash(const TGroundList& table, const std::vector<TGroundEntry>& covers, bool landUse);
