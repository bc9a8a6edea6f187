// The undo history window: the current project's undo and redo steps, newest first, filtered by
// node and direction; any of them can be carried out or removed, and the program's number of
// undo steps set.
#pragma once

#include <vector>

#include "forms/Dialog1.h"

class QPushButton;
class QRadioButton;
class TInput1Frame;
class TStringGrid;
class TUndoItem;

class TUndoHistoryForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 3160;

  TUndoHistoryForm(QWidget* parent, TProject* project);

  TInput1Frame* MaxUndo;
  QRadioButton* btnAllNodes;
  QRadioButton* btnSelectedNodes;
  QRadioButton* btnUndoActions;
  QRadioButton* btnRedoActions;
  QRadioButton* btnAllActions;
  TStringGrid* Table;
  QPushButton* btnUndo;
  QPushButton* btnRedo;
  QPushButton* btnRemove;

  // The step of a table row (1 is the first), or none.
  TUndoItem* RowItem(int row) const;

public slots:
  void FilterClick();
  void TableClick();
  // Carries out the current row's step after the user confirms it.
  void ExecuteCurrent();
  void btnRemoveClick();
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  // Refills the table from the undo list and makes the row current (1 when it is beyond).
  void FillTable(int row);
  std::vector<TUndoItem*> FRowItems;  // of rows 1, 2, ...; none for the "(empty)" row
};

// The undo history window for the project, modally.
void ShowUndoHistory(TProject& project);
