// The panel for typing equal-interval series by hand: one table for every rain event, or one
// column per event ("Multi-Event"), under a start time, a time step and an inflow area. The link
// editor uses it for its manual flow hydrographs and for its elevation tables.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/Hydro.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TInput2Frame;
class TInput3Frame;
class TInput6Frame;
class TProject;
class TUnit;

class THydroFrame : public QWidget {
  Q_OBJECT

public:
  // elevation: the panel of water-surface elevation tables (TElevTable) instead of flows.
  THydroFrame(QWidget* parent, bool elevation);
  ~THydroFrame() override;

  // Fills the panel from the tables: their common header, then one column (or one per event).
  void Load(const THydros& tables, TProject* project);
  // Clears the list and fills it from the panel. A panel left as Load filled it gives back the
  // tables it was given, unchanged. Raises EInputError for a field or cell that does not read,
  // a step of 0 under a table of two or more values, and an edit of Multi-Event tables whose
  // start, step or area differ (one header would retime them).
  void ReadTables(THydros& tables);
  // Whether anything differs from what Load showed.
  bool IsEdited();
  bool IsMultiEvent() const;
  bool IsElevation() const { return FElevation; }

  // ---- Handlers ----
  void TimeFieldChange();
  void cbMultiEventClick();
  void btnInterpFlowClick();
  void MenuClearColumnClick();
  void MenuCopyColumnClick();
  void MenuPasteColumnClick();
  // The lines-present label and whether Interpolate can fill anything.
  void UpdateStatus();

  TInput6Frame* T0Frame;
  TInput6Frame* dtFrame;
  TInput6Frame* AreaFrame;
  TInput6Frame* ImpervFrame;
  TInput2Frame* EventFrame;
  QCheckBox* cbMultiEvent;
  QPushButton* btnInterpFlow;
  QLabel* FlowMesg;
  TInput3Frame* Table;
  // The column clipboard the owner lends to its panels; none: Copy and Paste do nothing.
  THydro* ColumnCopy = nullptr;
  // The help topic of the owner's tab that holds the panel (the single-value message's).
  int HelpContext = 0;
  // After each click of Multi-Event (the owner widens itself for the columns).
  std::function<void()> OnMultiEventClick;

  static constexpr int SingleValueSuppressBit = 15;

private:
  struct TShown;  // what Load showed, for IsEdited

  void Prepare();
  void SingleLayout(const THydro* table);
  void MultiEventLayout(const THydros& tables);
  void SetDataColumns(int count);
  void FillColumn(int column, const THydro& table);
  void BlankColumn(int column);
  // The table of one data column: its event, the header fields and the cells (blank = 0) up to
  // the last filled row. Raises for a field or cell that does not read.
  std::unique_ptr<THydro> BuildTable(int column);
  int CurrentDataColumn() const;
  // A header field that still shows what Load put there gives the stored value unrounded: a
  // step shown as "0.167" hours stays 600 s when only an ordinate was edited.
  double HeaderValue(TInput6Frame* field, double TShown::*shown, bool blankIsZero);
  std::string QuantityWord() const;  // "Flow" or "Elevation", from the label
  void Remember();
  std::vector<std::vector<std::string>> CellTexts();
  // Column index of the event combo's item after "Any" (1 the first event).
  int EventColumns() const;

  bool FElevation;
  bool FPrepared = false;
  bool FSettingMulti = false;  // the frame sets the check box itself
  std::string FDataTitle;
  const TUnit* FDataUnit = nullptr;
  std::string FSuffix;  // " Flow lines present"
  TProject* FProject = nullptr;
  THydros FLoaded;      // the tables Load was given
  bool FLoadedDiffer = false;  // their start, step or area differ
  std::unique_ptr<TShown> FShown;
};
