// Text and picture nodes.
#include "project/TextNode.h"

TTextNode::TTextNode(TProject* project, TNodeType type) : TNode(project, type) {}

TTextNode::~TTextNode() = default;
