// Subcatchments: areas of land that turn rainfall into runoff.
#pragma once

#include "project/Node.h"

class TSubcat : public TNode {
public:
  explicit TSubcat(TProject* project, TNodeType type = ntSubcat);
};
