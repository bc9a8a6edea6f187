// Ponds: storage with outlet devices that route flow downstream.
#pragma once

#include "project/Node.h"

class TPond : public TNode {
public:
  explicit TPond(TProject* project, TNodeType type = ntPond);
};
