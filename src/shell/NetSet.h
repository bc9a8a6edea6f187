// The network settings dialog: the folder of a shared program installation on a network.
#pragma once

#include <functional>
#include <string>

#include "forms/Dialog1.h"

class QLineEdit;
class QPushButton;

// The folder picker: false when the user cancels; else the chosen folder's full name. The
// program's is the system's; tests install their own.
using TFolderPicker = std::function<bool(const std::string& prompt, const std::string& start, std::string& folder)>;
// Installs a picker (empty: the system's) and returns the previous one.
TFolderPicker SetFolderPicker(TFolderPicker picker);

class TNetSetForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6130;
  static constexpr int NotFoundHelp = 9145;

  explicit TNetSetForm(QWidget* parent);

  QLineEdit* NetPathEdit;  // read only: changed through the two buttons
  QPushButton* btnBrowse;
  QPushButton* btnReset;

public slots:
  void btnBrowseClick();
  void btnResetClick();
  void btnOKClick() override;

protected:
  void FormShow() override;
};
