// The picture chooser of text nodes and of the diagram background: the file name (chosen or
// removed, never typed), the OLE switch and a preview of the picture, which the owning form
// draws when the picture changes.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "project/ImageUtils.h"

class QCheckBox;
class QPushButton;
class TInput1Frame;
class TProject;

class TImagePickFrame : public QWidget {
  Q_OBJECT

public:
  static constexpr int SelectHelpContext = 7260;

  TImagePickFrame(QWidget* parent, const QString& fileHint, const QString& oleHint);

  // Finds the project of the dialog around the frame, once; raises an internal error when the
  // dialog has none.
  void Bind();
  // Loads the picture named by the file text (resolved against the project folder) as the
  // preview; a picture that fails to load is reported and leaves no preview. Then runs
  // OnImageChanged. Nothing before Bind.
  void Reload();
  // Reload only when the file text or the OLE choice differs from the last load: a picture that
  // failed stays failed, without a message at every keystroke elsewhere.
  void ReloadIfChanged();
  void FreePreview() { Preview.reset(); }
  // The file text as it stands (stored names keep their own separators).
  std::string FileText() const;
  void SetFileText(const std::string& text);

  TInput1Frame* ImageFile;
  QCheckBox* UseOLE;
  QPushButton* SelectImage;
  QPushButton* RemoveImage;
  std::unique_ptr<TAnyImage> Preview;  // the loaded picture, or none
  std::function<void()> OnImageChanged;

public slots:
  void UseOLEOnClick() { Reload(); }
  void SelectImageClick();
  void RemoveImageClick();

private:
  TProject* FProject = nullptr;
  bool FBound = false;
  std::string FLoadedText;  // the file text and OLE choice of the last load
  bool FLoadedOle = false;
};
