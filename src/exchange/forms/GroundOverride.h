// "Ground Cover Overrides": the project's own values of one cover (land use, drawing layer, hatch
// pattern, colour and drawing order) in place of those of the ground-cover files.
#pragma once

#include <string>

#include "forms/Dialog1.h"

class QLabel;
class QRadioButton;
class TGroundSetForm;
class TInput2Frame;

class TGroundOverrideForm : public TDialog1Form {
  Q_OBJECT

public:
  // The hatch patterns every drawing offers, before those the table names.
  static const char* const PatternNames[44];

  // For the cover of the key in the owner's table; OK stores into the owner's override rows and
  // rebuilds its table.
  TGroundOverrideForm(TGroundSetForm& owner, const std::string& key);

  QLabel* LineID;
  TInput2Frame* LandUse;
  TInput2Frame* LayerName;
  TInput2Frame* HatchPattern;
  TInput2Frame* LayerColor;
  TInput2Frame* LayerOrder;
  QRadioButton* PickProject;
  QRadioButton* PickDrawing;
  QPushButton* btnClearAll;

public slots:
  void btnOKClick() override;
  void btnClearAllClick();
  void PickLayerNamesClick();

protected:
  void FormShow() override;

private:
  TInput2Frame* NewChoice(const char* caption, bool editable);

  TGroundSetForm& FOwner;
  std::string FKey;
};
