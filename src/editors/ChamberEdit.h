// The dialogs of a pond's storage elements: the base with the fields every element has
// (description, invert, multiplier, voids, embedding, exfiltration, wall) and one dialog per
// storage type. Each dialog writes straight into the copy of the element it was given and closes
// only when every field was written and the element checked its data.
#pragma once

#include <QVBoxLayout>

#include <memory>
#include <string>

#include "routing/Chambers.h"
#include "forms/Dialog1.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QButtonGroup;
class QWidget;
class TChamberPrefabSelectFrame;
class TInput1Frame;
class TInput2Frame;
class TInput3Frame;
class TInput6Frame;
class TPipeShapeFrame;

class TChamberEditForm : public TDialog1Form {
  Q_OBJECT

public:
  // The element (a copy the caller keeps only on OK) and its pond outlive the dialog.
  TChamberEditForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices);

  TInput1Frame* Desc;
  TInput6Frame* Invert;
  TInput6Frame* StoreMult;
  TInput6Frame* Voids;
  QCheckBox* AllowExfilt;
  TInput2Frame* Embed;
  TInput6Frame* WallThickness;
  // Descendants add their own fields here, between the description and the common fields.
  QVBoxLayout* FieldsLayout;

  TChamber* MyChamber;
  TPond* MyPond;

public slots:
  void btnOKClick() override;
  void EmbedFieldChange();

protected:
  void FormShow() override;
  // Reads, checks and writes the common fields; descendants call it first, then write theirs.
  virtual void WriteFields();
  // A spin field of the type, added to FieldsLayout.
  TInput6Frame* AddSpin(const char* caption, const std::string& unitKey, const char* hint = nullptr);
  TInput1Frame* AddText(const char* caption, const std::string& unitKey, const char* hint = nullptr);

private:
  TEmbedChoices FChoices;
  bool FAreaExfiltration;
};

// Prismatoid, vertical cone or cylinder, and parabolic arch: a few lengths of the element, each
// shown and stored as it stands (optional ones blank for 0).
class TChamberShapeForm : public TChamberEditForm {
  Q_OBJECT

public:
  TChamberShapeForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices);

  // The fields by their names ("BotWidth", "Height" ...), in the order shown.
  TInput6Frame* Field(const std::string& name) const;

protected:
  void FormShow() override;
  void WriteFields() override;

private:
  struct TBound {
    std::string Name;
    TInput6Frame* Input;
    double* Value;
    bool Required;
  };
  std::vector<TBound> FFields;
};

class TChamberPipeForm : public TChamberEditForm {
  Q_OBJECT

public:
  TChamberPipeForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices);

  TPipeShapeFrame* Pipe;
  QWidget* pbSection;
  TInput6Frame* Length;
  TInput1Frame* Slope;
  TInput6Frame* IntSteps;
  QLabel* Note;

public slots:
  void SlopeFieldChange();
  void SizeSelectFieldChange();
  void ShapeTypeFrameFieldChange();

protected:
  void FormShow() override;
  void WriteFields() override;

private:
  void UpdateIntSteps();
  TChamberPipe& Element() const;
};

class TChamberPrefabForm : public TChamberEditForm {
  Q_OBJECT

public:
  TChamberPrefabForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices);

  TChamberPrefabSelectFrame* Prefab;
  TInput1Frame* Length;
  TInput6Frame* RowCount;
  TInput1Frame* ChambersRow;
  TInput6Frame* RowAdjust;
  TInput6Frame* HeaderCount;
  TInput6Frame* HeaderLength;

  static constexpr int FormHelpContext = 4660;

public slots:
  void ModelFieldChange();
  void MySizeFieldChange();
  void RowCountFieldChange();
  void StoreMultFieldChange();
  void HeaderCountFieldChange();

protected:
  void FormShow() override;
  void WriteFields() override;

private:
  void UpdateEnabling();
  void UpdateChambersRow();
  TChamberPrefab& Element() const;
};

// Chambers per row of a group: multiplier / rows when that is a whole number, else none (-1);
// -1 also when either is not a number or the rows are not above 0.
int ChambersPerRow(double storeMult, double rows);

class TChamberCustomForm : public TChamberEditForm {
  Q_OBJECT

public:
  TChamberCustomForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices);

  TInput3Frame* StoreTable;
  QButtonGroup* StageType;
  TInput2Frame* StageShape;
  QCheckBox* StageVoids;
  QCheckBox* cbLargeUnits;
  QCheckBox* InterpArea;

  enum : int { ColLine = 0, ColElev = 1, ColData = 2, ColPerim = 3, ColVoids = 4 };
  static constexpr int FormHelpContext = 4650;

public slots:
  void StoreTableGridRowMoved();
  void PondShapeFieldChange();
  void StageTypeClick();
  void StageVoidsClick();
  void cbLargeUnitsClick();

protected:
  void FormShow() override;
  void WriteFields() override;

private:
  int Type() const;
  void TitleDataColumn(bool convert);
  void RefreshTable();
  void Renumber();
  // The checks of one column (title without unit); raises EInputError on the first fault.
  void CheckColumn(int column, int rule);
  TChamberCustom& Element() const;
  int FShownType = -1;
};

// The rules of the stage table's columns, as CheckStageColumn applies them.
enum TStageColumnRule : int {
  scIncreasing,         // at least two rows; each from the second on above the one before
  scZeroFirstNoZero,    // at least two; first zero; no zero after the first
  scZeroFirstIncreasing,  // at least two; first zero; increasing
  scNoDoubleZero,       // at least two; no two zeros in consecutive rows
  scZeroFirst,          // at least two; first zero
};
// The message of the first fault of the column's values, and its 0-based row; empty when good.
std::string CheckStageColumn(const std::string& title, const std::vector<double>& values,
                             TStageColumnRule rule, int& row);

// The dialog of the element's storage type.
std::unique_ptr<TChamberEditForm> CreateChamberEditForm(TChamber& chamber, bool allowExfilt,
                                                        const TEmbedChoices& choices);

// Installs the storage element dialogs and the chamber-field wizard as the model's hooks.
void InstallChamberEditors();
