// Text and picture nodes.
#include "project/TextNode.h"

#include <exception>

#include "platform/MessageDialog.h"
#include "project/EditorServices.h"
#include "project/FileNameValue.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "project/Project.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"

TTextNode::TTextNode(TProject* project, TNodeType type) : TNode(project, type) {}

TTextNode::~TTextNode() = default;

void TTextNode::Clear(bool full) {
  TNode::Clear(full);
  ImageLoaded = false;
  ImageFile.clear();
  ImageWidth = DefaultImageWidth;
  OLEImage = false;
  Image.reset();
  TextStyle.reset();
}

void TTextNode::ReadFromList(TStringList& lines) {
  TNode::ReadFromList(lines);
  std::string value;
  if (TakeKeyValue(lines, "NameStyle", value)) TextStyle = StrToFontStyles(value);
  TakeFileName(lines, "ImageFile", ImageFile);
  if (TakeKeyValue(lines, "ImageWidth", value)) ImageWidth = StrToInt(value);
  if (TakeKeyValue(lines, "OLEImage", value)) OLEImage = StrToBool(value);
  ImageLoaded = false;
  Image.reset();
}

void TTextNode::WriteToList(TStringList& lines, bool full) const {
  TNode::WriteToList(lines, full);
  if (TextStyle.any()) lines.push_back("NameStyle=" + FontStylesToStr(TextStyle));
  if (!ImageFile.empty()) lines.push_back(FileNameLine("ImageFile", ImageFile));
  if (ImageWidth > 0 && ImageWidth != DefaultImageWidth)
    lines.push_back("ImageWidth=" + IntToStr(ImageWidth));
  if (OLEImage) lines.push_back("OLEImage=True");
}

void TTextNode::Edit() {
  TNode::Edit();
  EditorServices().EditNode(*this);
}

TAnyImage* TTextNode::GetImage() const {
  if (ImageLoaded) return Image.get();
  Image.reset();
  if (!ImageFile.empty() && Project) {
    try {
      Image = CreateImage(Project->LocateFile(ImageFile, ""), OLEImage);
    } catch (const std::exception& error) {
      const std::string text = "Image failure in node " + Number + "\r\r" + error.what();
      ShellServices().MainWindow->ShowAfterPaint([text] {
        ShowMessageDlg(text, mtWarning, mbOK, {}, mrNone, 0, TextNodeImageFailureHelp);
      });
    }
  }
  // Set whatever the outcome, so that a failing file is reported once, not on every repaint.
  ImageLoaded = true;
  return Image.get();
}

void TTextNode::PictureChanged() {
  ImageLoaded = false;
  Image.reset();
  Changed(true, true, false);
}

void TTextNode::SetImageFile(const std::string& value) {
  if (value == ImageFile) return;
  ImageFile = value;
  PictureChanged();
}

void TTextNode::SetImageWidth(int32_t percent) {
  const int32_t width = percent > 0 ? percent : DefaultImageWidth;
  if (width == ImageWidth) return;
  ImageWidth = width;
  PictureChanged();
}

void TTextNode::SetOLEImage(bool value) {
  if (value == OLEImage) return;
  OLEImage = value;
  PictureChanged();
}
