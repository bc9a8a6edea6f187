// The dialog that picks an IDF file and the events wanted from it, with an optional name suffix;
// the calculation settings dialog makes one rainfall event per ticked event.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "project/TextLines.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TIDFdata;
class TProject;

class TIDFselectForm : public QDialog {
  Q_OBJECT

public:
  explicit TIDFselectForm(TProject* project, QWidget* parent = nullptr);
  ~TIDFselectForm() override;

  static constexpr int HelpContext = 6052;

  // Frees the data and empties the events; reads the named file (selected in the picker), or
  // the picker's file when no name is given. Read: its comment and every event, ticked. Not
  // read: the reason in red. OK is enabled exactly when data are loaded.
  void SelectIdfFile(const std::string& name = {});

  // What the caller reads after OK.
  const TIDFdata* IdfData() const { return Idf.get(); }
  TStringList CheckedEvents() const;
  std::string Suffix() const;

  TProject* MyProject;
  QComboBox* IDFfile;  // "&Rainfall IDF File:"
  QLabel* IDFComment1;
  QListWidget* EventList;
  QLineEdit* EventSuffix;  // "Suffix (optional):"
  QPushButton* btnViewIDF;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

public slots:
  void FormShow();
  void IDFfileFieldChange() { SelectIdfFile(); }
  void btnViewIDFClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::unique_ptr<TIDFdata> Idf;
};
