// Reaches: channels and pipes that route flow downstream.
#pragma once

#include "project/Node.h"

class TReach : public TNode {
public:
  explicit TReach(TProject* project, TNodeType type = ntReach);
};
