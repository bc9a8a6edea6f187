// "Project Units": a project's input and report units files, file and calculation unit systems,
// large units, currency symbol, and the units it customises. Choices are tried on a scratch
// project first, so a units file that cannot be read never reaches the project.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/TextLines.h"
#include "forms/Dialog1.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TInput2Frame;
class TUnit;

class TUnitsSetForm : public TDialog1Form {
  Q_OBJECT

public:
  TUnitsSetForm(QWidget* parent, TProject* project);
  ~TUnitsSetForm() override;

  TInput2Frame* InputUnits;
  TInput2Frame* ReportUnits;
  QPushButton* btnEditInput;
  QPushButton* btnEditReport;
  TInput2Frame* FileUnits;
  TInput2Frame* CalcUnits;
  QCheckBox* LargeAreas;
  QLineEdit* CurrencyValue;
  QPushButton* btnCustom;
  QListWidget* CustomList;
  QPushButton* btnImport;

  // The scratch project's custom unit lines (what OK gives the project with Custom down).
  const TStringList& ScratchUnitLines() const;
  // The unit behind a custom list row.
  TUnit* CustomUnit(int row) const;

  // Rebuilds the scratch project's custom lines from the checked entries, takes the chosen sets
  // and the import lines, loads both sets and refills the list; false (shown) when loading fails.
  bool TryUnits(const TStringList* importLines = nullptr);

public slots:
  void btnOKClick() override;
  void btnCustomClick();
  void CustomListCheck(QListWidgetItem* item);
  void CustomListDblClick(QListWidgetItem* item);
  void InputUnitsChange();
  void ReportUnitsChange();
  void CalcUnitsChange();
  void EditInputClick();
  void EditReportClick();
  void btnImportClick();

protected:
  void FormShow() override;

private:
  void FillCustomList();
  void EditUnitsFile(TInput2Frame* choice);
  void Customise(QListWidgetItem* item);

  std::unique_ptr<TProject> FScratch;
  std::vector<TUnit*> FListUnits;  // per list row
  TStringList FShownLines;  // the custom lines as rebuilt when the dialog showed
  int FOpenCalc = 0;
  bool FInputWarned = false;
  bool FCalcWarned = false;
  bool FFilling = false;
};

// Adds the units files (*.pxu) of the user's and the program's data folders to the choice.
void AddUnitsFiles(TInput2Frame* choice);

// The units dialog of the project, or without one the default units dialog; modal.
void ShowUnitsSettings(QWidget* owner, TProject* project);
