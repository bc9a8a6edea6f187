// The general settings dialog: the program-wide preferences, each control standing for one
// stored program setting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "project/Settings.h"
#include "forms/Dialog1.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Where a control of the dialog sits.
enum class TGenSetGroup : uint8_t { General, CrossSection, Graph };

// A check box standing for one flag setting.
struct TGenSetCheck {
  const char* Name;     // the control's name
  const char* Caption;
  bool TProgramSettings::*Member;
  TGenSetGroup Group;
  const char* Hint;
};

// A whole-number field with its up/down arrows standing for one integer setting.
struct TGenSetNumber {
  const char* Name;  // the edit's name
  const char* UpDownName;
  const char* Caption;
  const char* Suffix;  // the text after the field
  int32_t TProgramSettings::*Member;
  int Minimum;  // the arrows' range
  int Maximum;
  int Unreadable;       // what text that is no whole number stores
  bool NegativeIsZero;  // a negative number stores 0
  TGenSetGroup Group;
  const char* Hint;
};

std::span<const TGenSetCheck> GenSetChecks();
std::span<const TGenSetNumber> GenSetNumbers();

// What a number field's text stores: the whole number it holds, else the row's fallback; a
// negative number becomes 0 where the row says so.
int32_t GenSetNumberValue(const TGenSetNumber& row, const std::string& text);

class TGenSetForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6090;
  static constexpr int BetaWarningHelp = 6091;

  explicit TGenSetForm(QWidget* parent);

  // In the order of GenSetChecks() and GenSetNumbers().
  std::vector<QCheckBox*> Checks;
  std::vector<QLineEdit*> Edits;
  std::vector<QSpinBox*> UpDowns;
  QCheckBox* CheckLabelPeaks;
  QCheckBox* CheckListPeaks;
  QCheckBox* CheckBeta;
  QRadioButton* DoGraphFirst;
  QRadioButton* DoSumFirst;
  QPushButton* RestoreMesgs;
  QPushButton* ResetFolder;

  // The check box or number field of a control name (none when the dialog has no such control).
  QCheckBox* CheckNamed(const std::string& name) const;
  QLineEdit* EditNamed(const std::string& name) const;

public slots:
  void btnOKClick() override;
  void CheckListPeaksClick(bool checked);
  void CheckLabelPeaksClick(bool checked);
  void RestoreMesgsClick();
  void CheckBetaClick(bool checked);
  void ResetFolderClick();

protected:
  void FormShow() override;

private:
  bool FShown = false;  // showing has finished: the beta warning may be shown
  bool FRestoreMesgs = false;  // on OK: every suppressed message shows again
  bool FResetFolder = false;   // on OK: the installation's project folder is remembered
};
