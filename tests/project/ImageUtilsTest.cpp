// Tests of the picture interface: the default loader's refusals and an installed loader.
#include "project/ImageUtils.h"

#include <gtest/gtest.h>

#include "RaisedText.h"
#include "platform/Exception.h"
#include "platform/TempStoreFolder.h"
#include "project/Futils.h"

namespace {

// Checks CreateImage against the default loader, which refuses by raising, and against one
// installed through SetImageLoader. The loader here writes the request into Asked and answers with
// an aspect ratio of 0.5, so a test sees both that the call reached it and that its image came
// back.
class THalfImageLoader : public TImageLoader {
public:
  std::unique_ptr<TAnyImage> Load(const std::string& fileName, bool ole) override {
    Asked = fileName + (ole ? " ole" : "");
    auto image = std::make_unique<TAnyImage>();
    image->AspectRatio = 0.5;
    return image;
  }
  std::string Asked;
};

}  // namespace

TEST(ImageUtils, DefaultLoaderRefusesWithTheReason) {
  TempStoreFolder folder;
  const std::string missing = folder.Path + "none.bmp";
  EXPECT_EQ(RaisedMessage([&] { CreateImage(missing, false); }),
            "Cannot open picture file " + missing);
  const std::string present = folder.Path + "plan.bmp";
  // Two bytes are enough to get past opening, so the refusal now comes from loading.
  WriteFileAtomic(present, "BM");
  EXPECT_EQ(RaisedMessage([&] { CreateImage(present, false); }), "Cannot load picture " + present);
  EXPECT_EQ(RaisedMessage([&] { CreateImage(present, true); }),
            "Could not get OLE IViewObject2 interface");
}

TEST(ImageUtils, InstalledLoaderMakesTheImages) {
  THalfImageLoader loader;
  SetImageLoader(&loader);
  const std::unique_ptr<TAnyImage> image = CreateImage("site.jpg", true);
  // Passing null brings the default loader back before the local one dies.
  SetImageLoader(nullptr);
  EXPECT_EQ(loader.Asked, "site.jpg ole");
  EXPECT_EQ(image->AspectRatio, 0.5);
  EXPECT_EQ(&ImageLoader(), &ImageLoader());
  EXPECT_NE(&ImageLoader(), &loader);
}
