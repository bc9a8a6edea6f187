// Pictures as the program loads them from its start: text nodes and the diagram background, the
// text node editor with its picture chooser, and a picture that cannot load, told once and never
// from inside a paint.
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DiagramTestSupport.h"
#include "RaisedText.h"
#include "NodeTestSupport.h"
#include "editors/TextEdit.h"
#include "project/Futils.h"
#include "project/ImageUtils.h"
#include "project/TextNode.h"
#include "forms/ImagePick.h"
#include "forms/Input6.h"
#include "ui/TestPictures.h"

namespace {

// The tests here mostly write small picture files into the test's folder and hand them to the
// program through the loader, text node 8T, the project background or the node editor. What comes
// of it is read from three places: pixels grabbed from the diagram, the text of the saved project
// file, and the messages recorded on the way. The diagram tests open a project first, change the
// node, then repaint and process events before they look, because a picture's failure is told only
// once the event loop runs.
class PicturesTest : public NodeCommandTest {
protected:
  // A picture of 200 by 100 pixels, red on the left half and blue on the right.
  std::string MakePicture(const std::string& name) {
    QImage image(200, 100, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the whole is filled before the right half is painted
    // over.
    image.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
      for (int x = 100; x < 200; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    const std::string file = Folder + name;
    // Qt picks the format from the name's extension, so the same pixels serve as a PNG and as a
    // JPEG.
    EXPECT_TRUE(image.save(QString::fromStdString(file)));
    return file;
  }

  // Counts messages, not occurrences: a message holding the part twice adds one. The count runs
  // from the last time the requests were cleared, which Open does.
  int Warnings(const std::string& part) {
    int count = 0;
    for (const TMessageDialogRequest& request : Messages.Requests)
      count += request.Text.find(part) != std::string::npos;
    return count;
  }
};

TEST_F(PicturesTest, TheProgramLoadsPicturesFromItsStart) {
  Form();
  const std::string file = MakePicture("plan.png");
  const std::unique_ptr<TAnyImage> image = CreateImage(file, false);
  // The ratio is height over width: 100 / 200 = 0.5.
  EXPECT_DOUBLE_EQ(image->AspectRatio, 0.5);
  MakePicture("plan.jpg");
  EXPECT_DOUBLE_EQ(CreateImage(Folder + "plan.jpg", false)->AspectRatio, 0.5);
  // The same file that loads with false must raise with true.
  EXPECT_EQ(RaisedMessage([&] { CreateImage(file, true); }), "Could not get OLE IViewObject2 interface");
  WriteFileAtomic(Folder + "plan.emf", "not a picture Qt reads");
  EXPECT_THROW(CreateImage(Folder + "plan.emf", false), Exception);
}

TEST_F(PicturesTest, AMissingPictureWarnsOnceAfterThePaint) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  auto* text = static_cast<TTextNode*>(Node("8T"));
  text->SetImageFile("missing.png");
  project->BGFile = "gone.png";
  project->BGShow = true;
  // Cleared so that the test starts with no background failure noted.
  project->BackgroundFailed = false;
  // Ten paints, each followed by its events, give a repeated warning ten chances to show; the
  // counts below must still be 1.
  for (int repaint = 0; repaint < 10; ++repaint) {
    form->pbDiagram->repaint();
    // Nothing is told from inside the paint itself.
    if (repaint == 0) {
      // Checked in the first round only: from the second on, the warning is already among the
      // requests.
      EXPECT_EQ(Warnings("Image failure in node 8T"), 0);
    }
    QApplication::processEvents();
  }
  EXPECT_EQ(Warnings("Image failure in node 8T"), 1);
  EXPECT_EQ(Warnings("Background image failure"), 1);
}

TEST_F(PicturesTest, ATextNodeShowsItsPictureOnTheDiagram) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  MakePicture("logo.png");
  auto* text = static_cast<TTextNode*>(Node("8T"));
  text->SetPosition(75, 50);
  text->SetImageFile("logo.png");
  text->SetImageWidth(100);  // half-width = the symbol's radius: 5 units, 20 pixels
  form->pbDiagram->repaint();
  QApplication::processEvents();
  const QImage shown = form->pbDiagram->grab().toImage();
  KeepPicture(*form->pbDiagram, "text-picture.png");
  const QPoint centre = Pixel(75, 50);
  // At 20 pixels half-width and ratio 0.5 the picture reaches 10 pixels up and down, so 16 across
  // and 8 down lies inside it, on the red half here and the blue half below.
  EXPECT_EQ(shown.pixelColor(centre + QPoint(-16, 8)), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(centre + QPoint(16, 8)), QColor(Qt::blue));
  EXPECT_EQ(Warnings("Image failure"), 0);
}

// A text node with a picture is as large as its picture and its text: Zoom Full shows all of
// both, far from the other nodes.
TEST_F(PicturesTest, ZoomFullShowsAWholePictureAndItsText) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  MakePicture("plan.png");
  auto* text = static_cast<TTextNode*>(Node("8T"));
  text->SetPosition(300, -200);
  text->SetName("Site plan as surveyed in the spring");
  text->SetImageFile("plan.png");
  text->SetImageWidth(800);  // half-width = 8 radii, half-height 4
  form->DiagZoomFullExecute();
  form->pbDiagram->repaint();
  QApplication::processEvents();
  KeepPicture(*form->pbDiagram, "text-picture-zoom-full.png");
  const TDiagDisp& view = *project->Display;
  // NodeDiam / 2 is the symbol's radius, and a width of 800 makes the half-width 8 of them.
  const double half = project->NodeDiam / 2 * 8;
  EXPECT_LE(view.Visible.X1, text->X - half);
  EXPECT_GE(view.Visible.X2, text->X + half);
  EXPECT_LE(view.Visible.Y1, text->Y - half / 2);
  EXPECT_GE(view.Visible.Y2, text->Y + half / 2);
  // The picture is whole, and the text is written under it, not hidden on it.
  const QImage shown = form->pbDiagram->grab().toImage();
  const TPoint centre = view.WorldToScreen({text->X, text->Y});
  const int halfWidth = static_cast<int>(std::lround(half * view.Scale));
  const int halfHeight = halfWidth / 2;
  int hidden = 0, caption = 0;
  // Two pixels are left out at each edge, where rounding may miss the picture's border. Red has a
  // gray of 87 and blue 39, so below 20 only near-black text counts.
  for (int y = centre.Y - halfHeight + 2; y < centre.Y + halfHeight - 2; ++y)
    for (int x = centre.X - halfWidth + 2; x < centre.X + halfWidth - 2; ++x)
      hidden += qGray(shown.pixel(x, y)) < 20;
  // Looks at no more than 39 rows under the picture, stopping at the image's bottom since pixels
  // outside it cannot be read.
  for (int y = centre.Y + halfHeight + 1; y < std::min(shown.height(), centre.Y + halfHeight + 40); ++y)
    for (int x = centre.X - halfWidth; x < centre.X + halfWidth; ++x)
      caption += qGray(shown.pixel(x, y)) < 200;  // small, smoothed text
  EXPECT_EQ(hidden, 0) << "no text drawn on the picture";
  EXPECT_GT(caption, 0) << "the text under the picture";
}

TEST_F(PicturesTest, TheTextEditorStoresWhatItShows) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  MakePicture("logo.png");
  // The file dialog's answer is queued before the editor opens; the click on SelectImage uses it.
  FileDialogs.Answers.push_back(Folder + "logo.png");
  Select({"8T"});
  // Set up before Run, which does not return until the editor is closed.
  OnModal<TTextEditForm>([&](TTextEditForm& editor) {
    EXPECT_FALSE(editor.IsTabVisible(editor.Notes));
    // Emptied while bold is checked, so that the saved file can show that the style goes with the
    // text.
    editor.NodeName->Field->setText("");
    editor.BoldText->setChecked(true);
    editor.SetActiveTab(editor.Image);
    QTest::mouseClick(editor.BG->SelectImage, Qt::LeftButton);
    EXPECT_EQ(editor.BG->FileText(), "logo.png") << "a picture in the project folder is stored by its name";
    ASSERT_TRUE(editor.BG->Preview);
    EXPECT_DOUBLE_EQ(editor.BG->Preview->AspectRatio, 0.5);
    editor.ImageWidth->Field->setText("250");
    QApplication::processEvents();
    KeepPicture(editor, "text-editor.png");
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
  });
  Run(form->ActionNodeEdit);
  ASSERT_FALSE(FileDialogs.Requests.empty());
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Select Image File");
  EXPECT_EQ(FileDialogs.Requests[0].Folder, project->Path);
  ASSERT_TRUE(project->Save(true));
  const std::string saved = ReadFileToString(project->ProjectFileName());
  // The two keys must stand together, in this order and with CRLF line ends.
  EXPECT_NE(saved.find("ImageFile=logo.png\r\nImageWidth=250\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("NameStyle="), std::string::npos) << "an empty text has no style";

  // Removing the picture leaves no picture keys at all.
  OnModal<TTextEditForm>([](TTextEditForm& editor) {
    QTest::mouseClick(editor.BG->RemoveImage, Qt::LeftButton);
    EXPECT_FALSE(editor.BG->Preview);
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
  });
  Run(form->ActionNodeEdit);
  ASSERT_TRUE(project->Save(true));
  const std::string cleared = ReadFileToString(project->ProjectFileName());
  // This one search covers ImageFile and ImageWidth alike, so nothing else in the saved project
  // may contain the word either.
  EXPECT_EQ(cleared.find("Image"), std::string::npos);
  EXPECT_EQ(cleared.find("OLEImage"), std::string::npos);

  // OK without edits changes nothing in the saved file.
  OnModal<TTextEditForm>([](TTextEditForm& editor) { QTest::mouseClick(editor.btnOK, Qt::LeftButton); });
  Run(form->ActionNodeEdit);
  ASSERT_TRUE(project->Save(true));
  // Compared whole with the previous save, so a key added, dropped or reordered by OK fails here.
  EXPECT_EQ(ReadFileToString(project->ProjectFileName()), cleared);
}

TEST_F(PicturesTest, ABadPictureIsReportedByTheChooserOnce) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  WriteFileAtomic(Folder + "broken.png", "not a picture");
  auto* text = static_cast<TTextNode*>(Node("8T"));
  // Written straight to the field, not through SetImageFile as in the other tests.
  text->ImageFile = "broken.png";
  Select({"8T"});
  OnModal<TTextEditForm>([&](TTextEditForm& editor) {
    EXPECT_FALSE(editor.BG->Preview);
    // The file has not changed since the editor tried it, so neither call may report it again.
    editor.BG->ReloadIfChanged();
    editor.BG->ReloadIfChanged();
    QTest::mouseClick(editor.btnCancel, Qt::LeftButton);
  });
  Run(form->ActionNodeEdit);
  // One message in all, for opening the editor and both reloads together.
  EXPECT_EQ(Warnings("Invalid image file: broken.png"), 1);
}

}  // namespace
