// The dialogs of the eleven time-of-concentration methods: one small modal dialog a method, on
// three bases (description; flow length and slope; Manning's n). Each edits the segment it is
// given in place, so callers hand it a copy they can drop on Cancel.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "forms/Dialog1.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;
class TInput1Frame;
class TInput4Frame;
class TInput6Frame;
class TManningsFrame;
class TPipeShapeFrame;
class TSubcat;
class TTc0;

// Description only; the root of the family.
class TTc0EditForm : public TDialog1Form {
  Q_OBJECT

public:
  TTc0EditForm(TProject* project, TTc0* segment);

  TInput1Frame* Desc;
  TTc0* MySegment;   // not owned
  TSubcat* MySubcat;  // the segment's; may be none

public slots:
  // Reads and stores every field, one by one, and closes with OK; a field that does not read
  // stays focused with its message and the fields stored before it stay changed.
  void btnOKClick() override;

protected:
  void FormShow() override;
  // Each class stores its own fields after its parent's.
  virtual void StoreFields();
  // A numeric field below the others, captioned and bound to a unit key.
  TInput6Frame* AddNumber(const char* caption, const char* unitKey, const char* hint);
  // Puts the fields in this order, above whatever is not named.
  void Arrange(const std::vector<QWidget*>& order);

  QVBoxLayout* FieldLayout;
};

// Adds the flow length and slope of the flow path, and the worksheet note.
class TTc1EditForm : public TTc0EditForm {
  Q_OBJECT

public:
  TTc1EditForm(TProject* project, TTc0* segment);

  TInput6Frame* Length;
  TInput6Frame* Slope;
  QLabel* Tr55Note;

protected:
  void FormShow() override;
  void StoreFields() override;
  // Whether OK requires the slope (the lag method may take contours instead).
  virtual bool SlopeRequired() const { return true; }
};

// Adds Manning's n of a channel-type segment.
class TTc2EditForm : public TTc1EditForm {
  Q_OBJECT

public:
  TTc2EditForm(TProject* project, TTc0* segment);

  TManningsFrame* Mannings;

protected:
  void FormShow() override;
  void StoreFields() override;
};

class TTcDirectEditForm : public TTc0EditForm {
  Q_OBJECT

public:
  TTcDirectEditForm(TProject* project, TTc0* segment);

  TInput6Frame* DirectTc;
  TInput6Frame* Length;
  TInput6Frame* DirectV;

public slots:
  // Either a fixed time or a velocity: typing one blanks the other.
  void DirectTcFieldChange();
  void DirectVFieldChange();

protected:
  void FormShow() override;
  void StoreFields() override;
};

class TTcLagEditForm : public TTc1EditForm {
  Q_OBJECT

public:
  TTcLagEditForm(TProject* project, TTc0* segment);

  TInput6Frame* Clength;
  TInput6Frame* Cinterval;

public slots:
  // The land slope is given directly or through the contours: typing one blanks the other.
  void SlopeChange();
  void ContourChange();

protected:
  void FormShow() override;
  void StoreFields() override;
  bool SlopeRequired() const override { return false; }

private:
  bool FBlanking = false;
};

class TTcSheetEditForm : public TTc1EditForm {
  Q_OBJECT

public:
  TTcSheetEditForm(TProject* project, TTc0* segment);

  TInput4Frame* Surface;
  TInput6Frame* P2;
  QCheckBox* chkCommonP2;
  QCheckBox* chkAutoLength;

public slots:
  void chkCommonP2Click();
  void chkAutoLengthClick();
  // The n or the slope changed: a calculated length follows them.
  void EditFieldChange();
  void SlopeFieldChange();

protected:
  void FormShow() override;
  void StoreFields() override;

private:
  void UpdateLength();
};

// The shallow-flow, Kerby and Kirpich dialogs: a surface from a lookup file and its coefficient.
class TTcSurfaceEditForm : public TTc1EditForm {
  Q_OBJECT

public:
  struct TSurfaceText {
    const char* LookupFile;
    const char* NumberCaption;
    const char* UnitKey;
    const char* CoefficientKey;  // the segment's key of the coefficient
    const char* Captions[3];     // surface, length, slope
    const char* Hint;
    bool WorksheetLines;  // the captions carry worksheet line numbers
  };
  TTcSurfaceEditForm(TProject* project, TTc0* segment, const TSurfaceText& text);

  TInput4Frame* Surface;

protected:
  void FormShow() override;
  void StoreFields() override;

private:
  std::string FCoefficientKey;
};

class TTcShallEditForm : public TTcSurfaceEditForm {
  Q_OBJECT
public:
  TTcShallEditForm(TProject* project, TTc0* segment);
};

class TTcKerbyEditForm : public TTcSurfaceEditForm {
  Q_OBJECT
public:
  TTcKerbyEditForm(TProject* project, TTc0* segment);
};

class TTcKirpichEditForm : public TTcSurfaceEditForm {
  Q_OBJECT
public:
  TTcKirpichEditForm(TProject* project, TTc0* segment);
};

class TTcChanEditForm : public TTc2EditForm {
  Q_OBJECT

public:
  TTcChanEditForm(TProject* project, TTc0* segment);

  TInput6Frame* Area;
  TInput6Frame* Perim;

protected:
  void FormShow() override;
  void StoreFields() override;
};

class TTcPipeEditForm : public TTc2EditForm {
  Q_OBJECT

public:
  TTcPipeEditForm(TProject* project, TTc0* segment);

  TPipeShapeFrame* Pipe;
  QWidget* pbPipe;

public slots:
  // A standard size picked from the list names the segment.
  void SizeSelectFieldChange();

protected:
  void FormShow() override;
  void StoreFields() override;
};

class TTcParabEditForm : public TTc2EditForm {
  Q_OBJECT

public:
  TTcParabEditForm(TProject* project, TTc0* segment);

  TInput6Frame* Width;
  TInput6Frame* Depth;

protected:
  void FormShow() override;
  void StoreFields() override;
};

class TTcTrapEditForm : public TTcParabEditForm {
  Q_OBJECT

public:
  TTcTrapEditForm(TProject* project, TTc0* segment);

  TInput6Frame* ZLeft;
  TInput6Frame* ZRight;

protected:
  void FormShow() override;
  void StoreFields() override;
};

class TTcLakeEditForm : public TTc0EditForm {
  Q_OBJECT

public:
  TTcLakeEditForm(TProject* project, TTc0* segment);

  TInput6Frame* Length;
  TInput6Frame* Depth;

protected:
  void FormShow() override;
  void StoreFields() override;
};

// Opens the dialog of the segment's method modally: true when it closed with OK.
bool EditTcSegmentModal(TTc0& segment);
