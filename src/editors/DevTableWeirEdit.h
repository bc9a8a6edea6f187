// The dialogs of the weirs described by a table: the broad-crested weir with its coefficients by
// head (filled from the coefficient files by breadth or crest profile), the custom weir/orifice of
// widths by head with its sketch and chamber profiles, and the asymmetrical weir's profile.
#pragma once

#include <QPolygon>

#include <optional>

#include "editors/DevEdit.h"
#include "editors/DevTables.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class TChamberPrefabSelectFrame;
class TDevAsymWeir;
class TDevBCRWeir;
class TDevCustWeir;
class TInput3Frame;
class TSketchBox;

class TDevBCRWeditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4520;
  // Reads the coefficient files of the program data folder; raises their error when one is
  // missing or not valid, and the dialog does not open.
  TDevBCRWeditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* Length1;
  TInput6Frame* Breadth;
  TInput2Frame* Profile;
  TInput6Frame* SideZ;
  TInput3Frame* CTable;
  TBreadthTable Breadths;
  TProfileTable Profiles;

public slots:
  void BreadthFieldChange();
  void ProfileFieldChange();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevBCRWeir& Device() const;
  // Once per dialog, when the device came with rows: the coefficients will follow the change.
  void NoticeUpdate(const char* text, int helpContext);
  void FillTable(const TCoefRows& rows);
  bool FHadRows = false;
  bool FNoticed = false;
  bool FFilling = false;
};

// The elevation column of a table follows the invert: heights above it while it is set, else
// elevations (the shown values converted). An invert that does not read leaves it.
void FollowInvert(TInput1Frame* invert, TInput3Frame* table, int column, const std::string& heightSetting);

class TDevWeirEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4560;
  TDevWeirEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput1Frame* Coef;
  TInput3Frame* DTable;
  QAction* MenuAddChamber;
  TSketchBox* pbSketch;
  QPushButton* btnUpdateSketch;
  QCheckBox* cbAutoUpdate;
  // The outline drawn (box pixels); empty when nothing is.
  QPolygon Outline;

public slots:
  void btnOKClick() override;
  void MenuAddChamberClick();
  void DrawSketch(bool showErrors);

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevCustWeir& Device() const;
  void ReadTable(bool deleteEmpty, TDynamicRealArray& heads, TDynamicRealArray& widths);
};

// The chooser of a chamber model whose profile the custom weir takes.
class TDevPrefabSelectForm : public TDialog1Form {
  Q_OBJECT

public:
  TDevPrefabSelectForm(TProject* project, TPond* pond, int helpContext);
  TChamberPrefabSelectFrame* SelectFrame;

public slots:
  void btnOKClick() override;
};

// The rows a chamber profile adds to a custom weir table whose last value is lastValue: the
// chamber's stage rows from the last leading row of no width, as heights above it (offset by
// base), from the height lastValue - base on, up to the first closed row above the bottom.
// Depths and widths in calculation units.
void ChamberProfileRows(const std::vector<std::pair<double, double>>& depthWidths, double base,
                        double lastValue, TDynamicRealArray& values, TDynamicRealArray& widths);

class TDevAsymEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4565;
  TDevAsymEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput1Frame* Coef;
  TInput3Frame* StationTable;
  QWidget* PanSketch;
  TSketchBox* pbSketch;
  QLabel* SketchNote;  // what the sketch's stretch mark means, while it carries one
  QPushButton* btnSketchUpdate;
  QCheckBox* cbAutoUpdate;
  bool SketchDrawn = false;

public slots:
  void btnOKClick() override;
  void DrawSketch(bool showErrors);

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevAsymWeir& Device() const;
  void ReadStations(bool deleteEmpty, TDynamicRealArray& offsets, TDynamicRealArray& elevations);
  TDynamicRealArray FOffsets, FElevations;
};
