// Link nodes: pass flows on or replace them with given hydrographs.
#include "runoff/Link.h"

TLink::TLink(TProject* project, TNodeType type) : TNode(project, type) {}
