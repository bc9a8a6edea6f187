// Text and picture nodes: their keys in the node section, the picture loaded once per change of
// its settings, and the warning of a picture that cannot load.
#include "project/TextNode.h"

#include <gtest/gtest.h>

#include "RaisedText.h"
#include "TestNodes.h"
#include "project/ImageUtils.h"
#include "project/Project.h"

namespace {

// Loads nothing but remembers what it was asked for; files named "bad..." fail.
class TRecordingLoader : public TImageLoader {
public:
  std::unique_ptr<TAnyImage> Load(const std::string& fileName, bool ole) override {
    Asked.push_back(fileName + (ole ? " ole" : ""));
    if (fileName.find("bad") != std::string::npos) throw Exception("Cannot open picture file " + fileName);
    auto image = std::make_unique<TAnyImage>();
    image->AspectRatio = 0.5;
    return image;
  }
  std::vector<std::string> Asked;
};

class TextNodeTest : public NodeProjectTest {
protected:
  TextNodeTest() { SetImageLoader(&Loader); }
  ~TextNodeTest() override { SetImageLoader(nullptr); }

  TTextNode* Text(const std::string& number) { return Add<TTextNode>(number); }

  // The keys after the base ones (Name= comes first).
  static TStringList OwnKeys(const TTextNode& node) {
    TStringList lines;
    node.WriteToList(lines, false);
    return TStringList(lines.begin() + 1, lines.end());
  }

  TRecordingLoader Loader;
};

TEST_F(TextNodeTest, KeysAreWrittenOnlyWhenTheyHoldSomething) {
  struct Case {
    const char* name;
    TStringList read;
    TStringList written;
  };
  const Case cases[] = {
      {"nothing set", {}, {}},
      {"style in any case, written in order", {"NameStyle=large BOLD"}, {"NameStyle=Bold Large"}},
      {"width 400 is the default, never written", {"ImageFile=a.png", "ImageWidth=400"}, {"ImageFile=a.png"}},
      {"width 250 round-trips", {"ImageFile=a.png", "ImageWidth=250"}, {"ImageFile=a.png", "ImageWidth=250"}},
      {"OLE off is not written", {"OLEImage=False"}, {}},
      {"OLE on is", {"ImageFile=a.doc", "OLEImage=True"}, {"ImageFile=a.doc", "OLEImage=True"}},
      {"stored names keep their separators", {"ImageFile=pics\\Logo.png"}, {"ImageFile=pics\\Logo.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextNode* node = Text("1T");
    TStringList lines = c.read;
    node->ReadFromList(lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(OwnKeys(*node), c.written);
    delete node;
  }
}

TEST_F(TextNodeTest, BadValuesFailTheRead) {
  TTextNode* node = Text("1T");
  TStringList style = {"NameStyle=Bold Shadow"};
  EXPECT_EQ(RaisedMessage([&] { node->ReadFromList(style); }), "Unknown font style: Shadow");
  TStringList width = {"ImageWidth=wide"};
  EXPECT_THROW(node->ReadFromList(width), Exception);
}

TEST_F(TextNodeTest, ClearAndTheSettersRestoreDefaults) {
  TTextNode* node = Text("1T");
  TStringList lines = {"NameStyle=Italic", "ImageFile=a.png", "ImageWidth=250", "OLEImage=True"};
  node->ReadFromList(lines);
  node->SetImageWidth(0);
  EXPECT_EQ(node->ImageWidth, 400) << "0 or less stores the default";
  node->Clear(false);
  EXPECT_TRUE(OwnKeys(*node).empty());
  EXPECT_FALSE(node->HasOutflow(1));
  EXPECT_FALSE(node->ShowsRouting());
}

// A file name that differs only in case is another file here: it must load anew.
TEST_F(TextNodeTest, ThePictureLoadsOncePerChangeAndFileNamesCompareExactly) {
  Project.Path = "/projects/site/";
  TTextNode* node = Text("1T");
  node->SetImageFile("logo.png");
  ASSERT_NE(node->GetImage(), nullptr);
  EXPECT_EQ(node->GetImage()->AspectRatio, 0.5);
  EXPECT_EQ(Loader.Asked, (std::vector<std::string>{"/projects/site/logo.png"}));
  node->SetImageFile("Logo.png");
  EXPECT_EQ(node->ImageFile, "Logo.png");
  node->GetImage();
  node->SetOLEImage(true);
  node->GetImage();
  // A name saved on another system with backslashes is found all the same.
  node->SetImageFile("\\projects\\site\\pics\\Logo.png");
  node->GetImage();
  EXPECT_EQ(Loader.Asked, (std::vector<std::string>{"/projects/site/logo.png", "/projects/site/Logo.png",
                                                    "/projects/site/Logo.png ole", "/projects/site/pics/Logo.png ole"}));
}

TEST_F(TextNodeTest, AMissingPictureWarnsOnceUntilItsSettingsChange) {
  TTextNode* node = Text("4T");
  node->SetImageFile("bad.png");
  for (int repaint = 0; repaint < 10; ++repaint) EXPECT_EQ(node->GetImage(), nullptr);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Warning 471:  Image failure in node 4T\r\rCannot open picture file bad.png");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtWarning);
  node->SetImageWidth(250);
  node->GetImage();
  EXPECT_EQ(Dialogs.Requests.size(), 2u) << "a change of the settings tries again";
}

}  // namespace
