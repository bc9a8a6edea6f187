// The rainfall event lookup dialog: a published table of design depths by location, one row per
// place; OK makes the chosen place's events in the event list being edited.
#pragma once

#include <QDialog>

#include <string>

#include "runoff/EventLookup.h"

class QComboBox;
class QPushButton;
class QTableWidget;
class TEventCreateForm;
class TProject;
class TRainEvents;

class TEventLookupForm : public QDialog {
  Q_OBJECT

public:
  // Edits the events in place; closes with OK once events were made.
  TEventLookupForm(QWidget* parent, TRainEvents* events, TProject* project);

  // Empties the grid and the states, then fills them from the chosen table; the row of the
  // "EventID" setting is selected, else the first. A table that cannot be read is reported.
  void LoadTable();
  // Shows the row with up to ten rows below it, selected.
  void SelectRow(int row);
  // Widens the dialog to show every column of the table, as far as its screen allows.
  void ShowAllColumns();
  int SelectedRow() const;  // -1 when none
  const TLookupTable& Table() const { return LookupTable; }

  TProject* MyProject;
  TRainEvents* Events;
  // What the create dialog's "Replace ALL current events" starts as: the answer the user gave
  // before the lookup opened.
  bool ReplaceAll = false;
  QComboBox* LookupSelect;
  QComboBox* StateSelect;
  QTableWidget* EventsTable;
  QPushButton* btnWebHelp;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

public slots:
  void FormShow();
  void LookupSelectFieldChange();
  void StateSelectFieldChange();
  void btnWebHelpClick();
  void btnOKClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* event) override;
  // Shows the create dialog modally; tests answer it instead.
  virtual int ExecCreateForm(TEventCreateForm& form);

private:
  std::string ChosenFile() const;

  TLookupTable LookupTable;
};
