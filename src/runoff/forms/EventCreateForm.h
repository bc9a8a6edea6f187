// The dialog that asks which storm distribution and which name suffix the events of a looked-up
// location take, and whether they replace the current events.
#pragma once

#include <QDialog>

#include <string>

#include "project/TextLines.h"
#include "runoff/EventLookup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class TEventCreateForm : public QDialog {
  Q_OBJECT

public:
  explicit TEventCreateForm(QWidget* parent = nullptr);

  // The location's labels and its distributions; a single one is preselected.
  void SetLocation(const std::string& stateText, const std::string& countyText,
                   const TStringList& distributions);
  // What was chosen, once OK closed the dialog.
  TEventCreateChoice Choice() const { return Chosen; }

  QLabel* LabelState;
  QLabel* LabelCounty;
  QListWidget* StormTypes;
  QComboBox* Suffix;      // "(none)", then A to Z
  QCheckBox* ReplaceAll;  // "Replace ALL current events"
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

public slots:
  void btnOKClick();
  void btnHelpClick();

private:
  void FormCreate();

  std::string NoSuffix;  // the suffix entry that means none
  TEventCreateChoice Chosen;
};
