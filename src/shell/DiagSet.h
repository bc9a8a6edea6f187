// The diagram settings dialog: symbol size, name height, grid and the background picture placed
// in diagram coordinates; and its details window, which finds the node pairs that limit the
// symbol size.
#pragma once

#include <string>

#include "project/DPoint.h"
#include "forms/Dialog1.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class TImagePickFrame;
class TInput1Frame;
class TInput6Frame;

// What the dialog read, applied by the caller.
struct TDiagSettings {
  double NodeDiam = 1;
  int NameHeight = 25;
  double GridSize = 1;
  bool GridShow = false;
  bool GridSnap = false;
  std::string BGFile;
  bool BGole = false;
  TDRect BGArea{0, 0, 10, 10};
  bool BGShow = false;
  bool BGPrint = false;
  bool BGFrame = false;
};

class TDiagSetForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6110;
  static constexpr int MaxNameHeight = 100;

  TDiagSetForm(QWidget* parent, TProject* project);
  ~TDiagSetForm() override;

  TInput1Frame* SymbolSize;
  QLabel* MinimumLabel;
  QLabel* MaximumLabel;
  QLineEdit* NameHeight;
  QSpinBox* UpDownNameHeight;  // its arrows step the name height within 0 to 100
  TInput1Frame* GridSize;
  QCheckBox* GridShow;
  QCheckBox* GridSnap;
  TImagePickFrame* BG;
  TInput1Frame* BGleft;
  TInput1Frame* BGwidth;
  TInput1Frame* BGbottom;
  TInput1Frame* BGheight;
  QCheckBox* BGshow;
  QCheckBox* BGprint;
  QCheckBox* BGframe;
  QPushButton* btnDetails;
  TDiagSettings Result;  // read by OK
  double MaximumSize = 0;  // the largest symbol size the node spacing allows

public slots:
  void btnOKClick() override;
  // The background width changed: the height follows the loaded picture's proportions; without
  // a picture, one is loaded when the file name changed since the last try.
  void WidthOnChange();
  void btnDetailsClick();

protected:
  void FormShow() override;

private:
  void AspectRule();
  bool FShown = false;
};

class TSymbolSizeForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6112;

  TSymbolSizeForm(QWidget* parent, TProject* project);

  QLabel* CurrentLabel;
  QLabel* MaximumLabel;
  QLabel* Explanation;
  QRadioButton* btnOne;
  QRadioButton* btnBoth;
  TInput6Frame* ScanRadius;
  QListWidget* NodeList;

public slots:
  // Selects the close pairs within the radius, lists the selected nodes and shows them.
  void Scan();

protected:
  void FormShow() override;
};

// The dialog for the project, then its settings applied in order; true after OK.
bool EditDiagramSettings(TProject& project);
