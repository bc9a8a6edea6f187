// The dialogs of the pressure-flow outlets: the orifice or grate with a sketch of its openings,
// the culvert barrel with its profile coupling, and the tube, siphon or float valve.
#pragma once

#include <QRect>

#include <optional>
#include <vector>

#include "editors/DevEdit.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TDevCulvert;
class TDevOrifice;
class TDevTube;
class TInput4Frame;
class TManningsFrame;
class TOrificeDimFrame;
class TPipeShapeFrame;
class TSketchBox;
class QButtonGroup;

// Where the sketch of an orifice device puts the grate and each opening in a box of the size
// given (pixels, y down), clear of the box's edges; none when the device describes nothing drawable (no rows or columns,
// an opening or grate of no size).
struct TOrificeSketch {
  bool HasGrate = false;
  bool RoundGrate = false;
  bool RoundOpenings = false;
  QRect Grate;
  std::vector<QRect> Openings;
  int OpenPercent = -1;  // with a grate: the open share of its area
};
std::optional<TOrificeSketch> LayOutOrificeSketch(const TDevOrifice& device, bool rowSpaceEnabled,
                                                  int boxWidth, int boxHeight);

class TDevOrificeEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4530;
  TDevOrificeEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);
  ~TDevOrificeEditForm() override;

  TInput6Frame* C;
  QButtonGroup* Orient;
  TInput6Frame* Angle;
  TInput6Frame* RowMult;
  TInput6Frame* RowSpace;
  QCheckBox* WeirFlow;
  TOrificeDimFrame* Orifice;
  QCheckBox* PerimFlow;
  TOrificeDimFrame* Grate;
  TSketchBox* pbSketch;
  QLabel* SpaceLabel;
  QPushButton* btnUpdateSketch;
  QCheckBox* cbAutoUpdate;
  // The last sketch drawn; none when the box is empty.
  std::optional<TOrificeSketch> Sketch;

public slots:
  void OrientClick();
  void RowMultFieldChange();
  void PerimFlowClick();
  void RefreshSketch();
  // Draws the sketch; with showErrors a field that does not read is shown on its field.
  void DrawSketch(bool showErrors);

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevOrifice& Device() const;
  int Orientation() const;
  void ApplyFields(TDevOrifice& target);
  std::unique_ptr<TDevOrifice> FScratch;
};

class TDevCulvertEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4540;
  TDevCulvertEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* OutletInvert;
  TInput6Frame* Length;
  TInput6Frame* Slope;
  QPushButton* LockSlope;
  QPushButton* LockOutlet;
  TManningsFrame* Mannings;
  TPipeShapeFrame* Pipe;
  QWidget* pbSection;
  TInput4Frame* Entrance;
  TInput6Frame* Cc;

public slots:
  void LengthChange();
  void InvertChange();
  void OutletInvertChange();
  void SlopeChange();
  void SizeSelectFieldChange();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevCulvert& Device() const;
  // Writes a computed value into a field without running its own coupling; a value that cannot
  // be computed (a field does not read, a zero length or slope) blanks it.
  void Compute(TInput1Frame* target, const std::function<double()>& formula);
  double SlopeValue();
  bool FComputing = false;
};

class TDevTubeEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4580;
  TDevTubeEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  QRadioButton* IsTube;
  QRadioButton* IsSiphon;
  QRadioButton* IsTrickle;
  TInput6Frame* StartElev;
  TInput6Frame* BreakElev;
  TInput6Frame* DischElev;
  TInput6Frame* Length;
  TInput6Frame* DischDiam;
  TInput6Frame* DischCoef;
  TInput6Frame* TrickDiam;
  TInput6Frame* OrifCoef;

public slots:
  void TubeTypeClick();
  void DischLenFieldChange();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevTube& Device() const;
  bool SiphonChosen() const;
};
