// The "Report Page Settings" dialog: the page margins, the printer font, colour and the page
// header's contents, as the page engine reads them from the program settings.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TRepSetForm : public QDialog {
  Q_OBJECT

public:
  explicit TRepSetForm(QWidget* parent = nullptr);

  static constexpr int HelpContext = 5470;

  QLineEdit* EditCompany;
  QGroupBox* MarginsBox;
  QLineEdit* EditLeft;
  QLineEdit* EditRight;
  QLineEdit* EditTop;
  QLineEdit* EditBottom;
  QCheckBox* PrintColorsBox;
  QCheckBox* PrintPathBox;
  QCheckBox* PrintDateBox;
  QCheckBox* PrintTimeBox;
  QCheckBox* ResetPageBox;
  QPushButton* btnFont;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

public slots:
  // Fills the controls from the settings.
  void FormShow();
  // The font dialog; its choice is stored at once, whatever happens to this dialog.
  void btnFontClick();
  // Stores the settings and closes; a margin that is not a number, or negative, is reported as
  // "Invalid margin(s)" and the dialog stays open with nothing stored.
  void btnOKClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* event) override;
};
