// The text node editor: the text and its style on the General tab, the picture and its width on
// the Image tab with a preview.
#pragma once

#include "editors/NodeEdit.h"

class QCheckBox;
class QFrame;
class TDiagramBox;
class TImagePickFrame;
class TInput6Frame;
class TTextNode;

class TTextEditForm : public TNodeEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4800;

  TTextEditForm(TProject* project, TNode* node);
  ~TTextEditForm() override;

  QCheckBox* BoldText;
  QCheckBox* ItalicText;
  QCheckBox* UnderText;
  QCheckBox* LargeText;
  TTabSheet* Image;
  TImagePickFrame* BG;
  TInput6Frame* ImageWidth;
  QFrame* ImagePanel;
  TDiagramBox* ImageBox;

protected:
  void FormShow() override;
  void ApplyTabs() override;

private:
  TTextNode& TextNode() const;
  void DrawPreview(TCanvas& canvas);
};

// Registers the text node editor with the program's node editors.
void RegisterTextEditor(TQtEditorServices& editors);
