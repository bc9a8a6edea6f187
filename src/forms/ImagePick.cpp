// The picture chooser.
#include "forms/ImagePick.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "forms/FileDialogs.h"
#include "forms/FrameProject.h"
#include "forms/Input1.h"

namespace {

// Lets the user pick or remove a picture file and holds a loaded preview of it. A click on either
// button calls Bind to find the project, writes the file text and then calls Reload. Reload
// resolves that text to a path, loads the picture into Preview and runs OnImageChanged. The text
// in ImageFile is where the choice is kept, while FLoadedText and FLoadedOle remember the choice
// of the last load. Reload does nothing until Bind has succeeded.
const char* const StandardFilter = "Standard (*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.emf;*.wmf";
const char* const ExtendedFilter = "Extended (*.pdf;*.dwg;*.doc;*.xls;*.csv)|*.pdf;*.dwg;*.doc;*.xls;*.csv";
const char* const AllFilter = "All (*.*)|*.*";

}  // namespace

TImagePickFrame::TImagePickFrame(QWidget* parent, const QString& fileHint, const QString& oleHint)
    : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ImageFile = new TInput1Frame(this, QStringLiteral("&Image File:"), {});
  ImageFile->FileNames = true;
  // Only the field is disabled, not the frame, so the name changes through SetFileText while the
  // buttons stay usable.
  ImageFile->Field->setEnabled(false);
  ImageFile->setToolTip(fileHint);
  UseOLE = new QCheckBox(QStringLiteral("Use OLE"), this);
  UseOLE->setToolTip(oleHint.isEmpty() ? QStringLiteral("Use OLE for advanced image formats") : oleHint);
  SelectImage = new QPushButton(QStringLiteral("&Select Image..."), this);
  RemoveImage = new QPushButton(QStringLiteral("&Remove Image"), this);
  // Buttons in a Qt dialog are auto-default, so Enter pressed in another field could otherwise
  // press one of these.
  for (QPushButton* button : {SelectImage, RemoveImage}) button->setAutoDefault(false);
  layout->addWidget(ImageFile, 0, 0, 1, 3);
  layout->addWidget(UseOLE, 1, 0);
  layout->addWidget(SelectImage, 1, 1);
  layout->addWidget(RemoveImage, 1, 2);
  connect(UseOLE, &QCheckBox::clicked, this, &TImagePickFrame::UseOLEOnClick);
  connect(SelectImage, &QPushButton::clicked, this, &TImagePickFrame::SelectImageClick);
  connect(RemoveImage, &QPushButton::clicked, this, &TImagePickFrame::RemoveImageClick);
}

void TImagePickFrame::Bind() {
  if (FBound) return;
  FProject = GetFrameProject(this);
  if (!FProject) throw InternalError("MyProject not defined");
  // Set last: when the lookup fails the frame stays unbound, and the next call tries again.
  FBound = true;
}

std::string TImagePickFrame::FileText() const { return ImageFile->GetText(); }

void TImagePickFrame::SetFileText(const std::string& text) { ImageFile->SetText(text); }

void TImagePickFrame::Reload() {
  if (!FBound) return;
  // The old picture goes first, so an empty name or a failed load leaves no preview.
  Preview.reset();
  const std::string text = FileText();
  // Recorded before the load is tried, so that a failed choice also counts as the last one loaded.
  FLoadedText = text;
  FLoadedOle = UseOLE->isChecked();
  if (!text.empty()) {
    try {
      Preview = CreateImage(NativeFileName(FProject->ResolveFileName(text, "")), UseOLE->isChecked());
    } catch (const std::exception& error) {
      ShowMessageDlg("Invalid image file: " + text + "\r\r" + error.what(), mtError, mbOK);
    }
  }
  if (OnImageChanged) OnImageChanged();
}

void TImagePickFrame::ReloadIfChanged() {
  if (FileText() != FLoadedText || UseOLE->isChecked() != FLoadedOle) Reload();
}

void TImagePickFrame::SelectImageClick() {
  Bind();
  const std::string current = NativeFileName(FileText());
  TFileDialogRequest request;
  request.Title = "Select Image File";
  // The filter that suits the OLE choice comes first: it is the one the dialog starts with.
  request.Filter = UseOLE->isChecked()
                       ? std::string(ExtendedFilter) + "|" + StandardFilter + "|" + AllFilter
                       : std::string(StandardFilter) + "|" + ExtendedFilter + "|" + AllFilter;
  std::string folder = ExtractFilePath(FProject->ResolveFileName(current, ""));
  // Without a current name, or when its folder is gone, the dialog starts in the project folder.
  if (current.empty() || !FolderExists(folder)) folder = FProject->Path;
  request.Folder = folder;
  request.FileName = ExtractFileName(current);
  request.MustExist = true;
  std::string chosen;
  // A cancelled dialog leaves the name and the preview as they were.
  if (!FileDialogs().OpenFile(request, chosen)) return;
  SetFileText(FProject->RelativeFileName(chosen));
  Reload();
}

void TImagePickFrame::RemoveImageClick() {
  Bind();
  // With empty text Reload skips the loading but still drops the preview and runs OnImageChanged.
  SetFileText({});
  Reload();
}
