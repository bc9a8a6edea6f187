// Subcatchments: areas of land that turn rainfall into runoff.
#include "runoff/Subcat.h"

TSubcat::TSubcat(TProject* project, TNodeType type) : TNode(project, type) {}
