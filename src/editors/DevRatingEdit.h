// The dialogs of the outlets given by a rating table: the special (user-defined) stage-discharge
// table and the pump with its curve. Both load tables from files of the program data folder
// ("Outlets" and "Pumps"), where a file may mark its table locked.
#pragma once

#include "editors/DevEdit.h"

class QPushButton;
class TDevPump;
class TDevSpecial;
class TInput3Frame;

// What the two share: the table, its load button and the locked state of a loaded table.
class TDevRatingEditForm : public TDevEditForm {
  Q_OBJECT

public:
  TDevRatingEditForm(TProject* project, const TStringList& routingChoices, TDevice* device,
                     std::vector<std::string> columns, const char* folder);

  TInput3Frame* DTable;
  QPushButton* LoadFileButton;
  bool Locked() const { return FLocked; }

public slots:
  void LoadFileButtonClick();

protected:
  // The rows, numbered, and the table locked as stored.
  void ShowTable(const TDynamicRealArray& first, const TDynamicRealArray& second, bool locked);
  // A table loaded from a file names the description and takes the file's locked mark; a
  // locked table left without rows is unlocked.
  void TableLoaded();
  void SetLocked(bool on);

private:
  bool FLocked = false;
};

class TDevSpecEditForm : public TDevRatingEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4490;
  TDevSpecEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  QCheckBox* Extrapolate;
  QCheckBox* HeadLoss;

public slots:
  // Column 1 holds losses with head loss checked, else heads above a set invert, else elevations.
  void SetColumnMode();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevSpecial& Device() const;
};

class TDevPumpEditForm : public TDevRatingEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4480;
  TDevPumpEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* OffElev;
  TInput6Frame* MaxElev;
  QCheckBox* PriGroup;
  TInput6Frame* DischElev;
  TInput6Frame* DischLen;
  TInput6Frame* DischDiam;
  TInput6Frame* DischCoef;

public slots:
  void DischLenFieldChange();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevPump& Device() const;
};
