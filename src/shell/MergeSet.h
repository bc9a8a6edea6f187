// The merge settings dialog: which parts of a project a merge updates, whether the merge asks
// first, and whether received commands are shown.
#pragma once

#include <array>

#include "forms/Dialog1.h"

class QCheckBox;

class TMergeSetForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6160;
  static constexpr int OptionCount = 16;
  // The suppressed-message bit of the merge's confirmation.
  static constexpr int MergeConfirmBit = 22;

  explicit TMergeSetForm(QWidget* parent);

  // By bit of the MergeItems setting.
  std::array<QCheckBox*, OptionCount> Options;
  QCheckBox* CheckPopup;
  QCheckBox* CheckShowCmd;

public slots:
  void btnOKClick() override;

protected:
  void FormShow() override;
};

// The dialog, modally: mrOk or mrCancel.
int ShowMergeSettingsDialog();
