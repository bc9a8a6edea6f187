// Reaches: channels and pipes that route flow downstream.
#include "routing/Reach.h"

TReach::TReach(TProject* project, TNodeType type) : TNode(project, type) {}
