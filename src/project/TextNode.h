// Text and picture nodes: notes placed on the routing diagram, never calculated. The text is the
// node's name in its own style; the picture is loaded once and kept until its settings change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/ImageUtils.h"
#include "project/Node.h"

// Help context of the warning shown when a text node's picture cannot be loaded.
inline constexpr int TextNodeImageFailureHelp = 9471;

class TTextNode : public TNode {
public:
  // Half-width of the picture in percent of the symbol's radius when none is set.
  static constexpr int32_t DefaultImageWidth = 400;

  explicit TTextNode(TProject* project, TNodeType type = ntText);
  ~TTextNode() override;

  // The base clear, then no picture, width 400, no OLE and no text style.
  void Clear(bool full) override;
  // The base keys, then NameStyle, ImageFile, ImageWidth and OLEImage.
  void ReadFromList(TStringList& lines) override;
  // NameStyle when a style is set, ImageFile when not empty, ImageWidth when above 0 and not 400,
  // OLEImage only when on.
  void WriteToList(TStringList& lines, bool full) const override;
  bool KeepsUnreadLines() const override { return false; }
  void Edit() override;  // the text node editor
  bool HasOutflow(int /*index*/) const override { return false; }
  int OutflowSlots() const override { return 0; }
  bool ShowsRouting() const override { return false; }

  // The node's picture, or none. Loads it on first use after a change (ImageFile resolved against
  // the project folder); a failure is remembered and warned about once, after the paint that
  // asked for it, until a setter changes the picture settings.
  TAnyImage* GetImage() const;

  // Each stores a different value, forgets the loaded picture and signals redraw and modified
  // (no recalculation). File names compare exactly: on this system "Logo.png" and "logo.png" are
  // two files. A width of 0 or less stores 400.
  void SetImageFile(const std::string& value);
  void SetImageWidth(int32_t percent);
  void SetOLEImage(bool value);

  std::string ImageFile;  // as stored: a bare name when the picture lies in the project folder
  int32_t ImageWidth = DefaultImageWidth;
  bool OLEImage = false;
  // The loaded picture and whether a load was tried since the last change; tests may preset
  // them to stand in for a picture file.
  mutable std::unique_ptr<TAnyImage> Image;
  mutable bool ImageLoaded = false;

private:
  void PictureChanged();
};
