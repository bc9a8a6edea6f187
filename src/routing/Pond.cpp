// Ponds: storage with outlet devices that route flow downstream.
#include "routing/Pond.h"

TPond::TPond(TProject* project, TNodeType type) : TNode(project, type) {}
