// Text and picture nodes: notes placed on the routing diagram, never calculated.
#pragma once

#include <memory>

#include "project/Node.h"

// The picture a text node shows.
class TNodeImage {
public:
  virtual ~TNodeImage() = default;
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;  // stretched into the rectangle
  double SizePercent = 100;  // of the node's symbol size
  double AspectRatio = 1;    // width / height
};

class TTextNode : public TNode {
public:
  explicit TTextNode(TProject* project, TNodeType type = ntText);
  ~TTextNode() override;

  bool HasOutflow(int /*index*/) const override { return false; }
  bool ShowsRouting() const override { return false; }

  // The node's picture, or none.
  TNodeImage* GetImage() const { return Image.get(); }

  std::unique_ptr<TNodeImage> Image;
};
