// The text node editor.
#include "editors/TextEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "platform/Canvas.h"
#include "platform/qt/QtServices.h"
#include "project/Gutils.h"
#include "project/Project.h"
#include "project/TextNode.h"
#include "project/Utils.h"
#include "forms/DiagramBox.h"
#include "forms/ImagePick.h"
#include "forms/Input6.h"

namespace {

constexpr int GeneralHelp = 4810;
constexpr int ImageHelp = 4820;

}  // namespace

// The widgets made here stay empty until FormShow fills them from the node. Each gets a parent
// widget, which deletes it, so the class holds plain pointers.
TTextEditForm::TTextEditForm(TProject* project, TNode* node) : TNodeEditForm(project, node) {
  HelpContext = FormHelpContext;
  General->HelpContext = GeneralHelp;
  NodeName->Caption->setText(QStringLiteral("&Text:"));
  NodeName->setToolTip(QStringLiteral("Text to appear on routing diagram"));
  BoldText = new QCheckBox(QStringLiteral("&Bold"), General);
  ItalicText = new QCheckBox(QStringLiteral("&Italics"), General);
  UnderText = new QCheckBox(QStringLiteral("&Underline"), General);
  LargeText = new QCheckBox(QStringLiteral("&Large"), General);
  for (QCheckBox* box : {BoldText, ItalicText, UnderText, LargeText}) GeneralLayout->addWidget(box);
  GeneralLayout->addStretch(1);
  SetTabVisible(Notes, false);

  Image = AddTab(QStringLiteral("Image"), ImageHelp);
  auto* layout = new QVBoxLayout(Image);
  BG = new TImagePickFrame(Image, QStringLiteral("Image to be displayed at node position"), {});
  ImageWidth = new TInput6Frame(Image, QStringLiteral("Image &Width:"), "ImageWidth");
  ImageWidth->setToolTip(QStringLiteral("Adjust relative image size"));
  ImagePanel = new QFrame(Image);
  ImagePanel->setFrameShape(QFrame::Panel);
  ImagePanel->setFrameShadow(QFrame::Sunken);
  auto* panelLayout = new QVBoxLayout(ImagePanel);
  ImageBox = new TDiagramBox(ImagePanel);
  ImageBox->setMinimumSize(200, 150);
  // The callback keeps a bare pointer to the form. That holds because the box is a descendant of
  // the form and goes with it.
  ImageBox->OnPaint = [this](TCanvas& canvas) { DrawPreview(canvas); };
  panelLayout->addWidget(ImageBox);
  layout->addWidget(BG);
  layout->addWidget(ImageWidth);
  layout->addWidget(ImagePanel, 1);
}

// BG is a child widget and still exists here, since Qt deletes children only in the base
// destructor that runs after this body.
TTextEditForm::~TTextEditForm() { BG->FreePreview(); }

// The cast is unchecked, so the form may be opened only on a TTextNode; RegisterTextEditor binds
// it to ntText nodes alone.
TTextNode& TTextEditForm::TextNode() const { return static_cast<TTextNode&>(*MyNode); }

// Copies the node into the widgets. The file name and the OLE flag are set before Reload, and so
// is the change handler, so that a change reported during the reload already repaints the preview.
void TTextEditForm::FormShow() {
  TNodeEditForm::FormShow();
  const TTextNode& node = TextNode();
  BoldText->setChecked(node.TextStyle.test(fsBold));
  ItalicText->setChecked(node.TextStyle.test(fsItalic));
  UnderText->setChecked(node.TextStyle.test(fsUnderline));
  LargeText->setChecked(node.TextStyle.test(fsLarge));
  BG->SetFileText(node.ImageFile);
  ImageWidth->SetIntValue(node.ImageWidth);
  BG->UseOLE->setChecked(node.OLEImage);
  BG->Bind();
  BG->OnImageChanged = [this] { ImageBox->update(); };
  BG->Reload();
}

void TTextEditForm::DrawPreview(TCanvas& canvas) {
  const TRect box = canvas.DeviceRect();
  // The background is painted before the picture is looked for, so with no preview the box shows
  // plain white.
  canvas.Brush = TBrush{clWhite, bsSolid};
  canvas.FillRect(box);
  TAnyImage* picture = BG->Preview.get();
  if (!picture) return;
  try {
    // The ratio is passed on as a rounded whole percent: 1.5 becomes 150 and 1.333 becomes 133.
    const int percent = static_cast<int>(std::lround(picture->AspectRatio * 100));
    picture->Draw(canvas, FitAspectRect(box, percent, false));
  } catch (const std::exception& error) {
    ShowMessageDlg(error.what(), mtError, mbOK);
  }
}

void TTextEditForm::ApplyTabs() {
  TTextNode& node = TextNode();
  // Each tab's fields are stored only if SetErrorTab returns true for it, so one tab can be
  // skipped while the other is stored.
  if (SetErrorTab(General)) {
    // With the text blank the style stays empty, whatever boxes are checked.
    TTextStyle style;
    if (!NodeName->GetText().empty()) {
      style.set(fsBold, BoldText->isChecked());
      style.set(fsItalic, ItalicText->isChecked());
      style.set(fsUnderline, UnderText->isChecked());
      style.set(fsLarge, LargeText->isChecked());
    }
    node.SetTextStyle(style);
  }
  if (SetErrorTab(Image)) {
    const std::string file = BG->FileText();
    node.SetImageFile(file);
    // Without a file the OLE flag is stored as false and the width as 0, and the width field is
    // not read at all, so a leftover entry there has no effect.
    node.SetOLEImage(BG->UseOLE->isChecked() && !file.empty());
    node.SetImageWidth(file.empty() ? 0 : ImageWidth->GetRoundedValue());
  }
}

void RegisterTextEditor(TQtEditorServices& editors) {
  editors.RegisterNodeEditor(ntText, [](TProject* project, TNode* node) -> std::unique_ptr<TNodeEditForm> {
    return std::make_unique<TTextEditForm>(project, node);
  });
}
