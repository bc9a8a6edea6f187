// Link nodes: pass flows on or replace them with given hydrographs.
#pragma once

#include "project/Node.h"

class TLink : public TNode {
public:
  explicit TLink(TProject* project, TNodeType type = ntLink);
};
