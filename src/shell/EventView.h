// "View/Edit Rainfall Events": every rainfall event of the calculation settings' event list as
// one row of a table, in which events are edited, reordered, added and deleted; OK rebuilds the
// list from the table.
#pragma once

#include <string>
#include <vector>

#include "forms/Dialog1.h"

class TInput3Frame;
class TRainEvents;

class TEventViewForm : public TDialog1Form {
  Q_OBJECT

public:
  // Edits the events in place, on OK only.
  TEventViewForm(QWidget* owner, TRainEvents* events, TProject* project);

  static constexpr int FormHelpContext = 6054;
  // Grid columns of the table.
  enum : int { colNumber, colName, colStormType, colCurve, colMode, colDuration, colBackToBack,
               colDepth, colAMC, colStatus, colP2, ColumnCount };

  TInput3Frame* EventTable;
  bool EventBasedP2 = false;            // the P2 column is shown and read
  std::vector<std::string> StormTypes;  // the valid storm types, when HasStormTypes
  bool HasStormTypes = false;
  bool RowsMoved() const { return FRowsMoved; }

public slots:
  void btnOKClick() override;
  void EventTableGridRowMoved(int from, int to);

protected:
  void FormShow() override;

private:
  // The checking pass: every non-empty row readable, its storm type known, its name unique.
  void CheckRows();
  void BuildEvents();

  TRainEvents* FEvents;
  bool FRowsMoved = false;
};
