// "Calculation Settings": the runoff, reach and pond routing methods of a project and how they
// go together, the calculation and report spans, the unit hydrograph, the runoff options, the
// Rational rainfall and the automatic pipe resizing; the SCS rainfall tab with the project's
// rainfall events is in CalcSetRain.cpp.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "project/PXTypes.h"
#include "runoff/RainEvent.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "forms/Dialog2.h"
#include "forms/KeptValues.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class TIDFdata;
class TInput1Frame;
class TInput2Frame;
class TInput6Frame;
class TStorm;
class TStormDuratFrame;
class TUHPickFrame;

// The pond method a chosen reach method asks for: a dynamic reach method Dyn-Stor-Ind,
// Sim-Route Sim-Route, any other Stor-Ind.
TPondMethod PondMethodForReach(TReachMethod reach);
// The reach method that goes with a chosen pond method, keeping the current one where it fits.
TReachMethod ReachMethodForPond(TPondMethod pond, TReachMethod current);
// Whether the events can be stored with the read event's P2: none of them carries a P2 or all
// of them (the read one counted) do.
bool P2DefinedForAll(int eventsWithP2, int eventCount, double readP2);
// Refills a file picker; when a file appeared that is not the selected one, offers it ("Select
// new <kind> file?"). The file the user took, else empty.
std::string OfferNewFile(TInput2Frame* picker, const std::function<void()>& refill, const std::string& kind);

class TCalcSetForm : public TDialog2Form {
  Q_OBJECT

public:
  explicit TCalcSetForm(TProject* project);
  ~TCalcSetForm() override;

  static constexpr int FormHelpContext = 6050;
  // The default spans of the runoff methods (s).
  static constexpr double ScsSpanStart = 18000, ScsSpanEnd = 72000, ScsSpanInc = 180;
  static constexpr double RatSpanStart = 0, RatSpanEnd = 10800, RatSpanInc = 36;

  TTabSheet* SCSRain;
  TTabSheet* RatRain;
  TTabSheet* TimeSpan;
  TTabSheet* ReportSpan;
  TTabSheet* UnitHydro;
  TTabSheet* RiseFall;
  TTabSheet* Advanced1;
  TTabSheet* Resize;

  // General
  TInput2Frame* RunoffMethod;
  TInput2Frame* ReachMethod;
  TInput2Frame* PondMethod;
  // Time Span
  TInput1Frame* SpanStart;
  TInput1Frame* SpanEnd;
  TInput6Frame* SpanInc;
  TInput1Frame* HydroPoints;
  TInput1Frame* CalcPoints;
  TInput6Frame* SubIntervals;
  QLabel* SubIntMessage;
  // Reports
  QCheckBox* UseGraphSpan;
  QCheckBox* UseTableSpan;
  TInput1Frame* ReportStart;
  TInput1Frame* ReportEnd;
  QCheckBox* UseHydroTableInc;
  TInput6Frame* HydroTableInc;
  QCheckBox* UseElevTableInc;
  TInput6Frame* ElevTableInc;
  QCheckBox* FastPlots;
  TInput1Frame* GraphPoints;
  TInput1Frame* CBwidth;
  QPushButton* ResetReports;
  QPushButton* LandUse;
  // Unit Hydro
  TUHPickFrame* UHPickFrame;
  QCheckBox* LocalUH;
  QCheckBox* OldRunoff;
  // Advanced
  TInput1Frame* MinTc;
  TInput1Frame* IaSratio;
  TInput2Frame* RainSmoothing;
  QRadioButton* WeightedCN;
  QRadioButton* WeightedQ;
  QRadioButton* CalcImp;
  QCheckBox* UncImpAsPerv;
  QCheckBox* ShowImp;
  QCheckBox* ShowImpCN;
  QCheckBox* RoundCN;
  QCheckBox* RoundTc;
  QCheckBox* CalcNetFlows;
  QCheckBox* InitialTW;
  QPushButton* ResetAdvanced;
  // Rainfall (Rational)
  TInput6Frame* Durat;
  TInput1Frame* Inten;
  TInput1Frame* RatDepth;
  TInput1Frame* FreqFactor;
  QCheckBox* AutoFreqFactor;
  TInput2Frame* IDFfile;
  TInput2Frame* IDFevent;
  QLabel* IDFComment1;
  QPushButton* ViewIDF;
  QPushButton* MoreIDFs;
  // Rise/Fall
  TInput1Frame* Rise;
  TInput1Frame* Fall;
  QCheckBox* RatExtend;
  QPushButton* RatDefault;
  // Resize
  QCheckBox* SizeReach;
  QCheckBox* SizeCB;
  QCheckBox* SizePond;
  QCheckBox* SizeSelected;
  QCheckBox* SizeUp;
  QCheckBox* SizeDown;
  QRadioButton* SizeFlood;
  QRadioButton* SizeFull;
  TInput1Frame* SizeStep;
  TInput1Frame* SizeMin;
  QCheckBox* SizeAlways;
  // Rainfall (SCS TR-20 and SBUH)
  TInput2Frame* StormType;
  QLabel* StormTypeComment;
  TInput2Frame* StormCurve;
  QPushButton* ViewStorm;
  QPushButton* MoreStorms;
  TInput1Frame* StormDepth;
  TStormDuratFrame* StormDurat;
  TInput1Frame* BBStorms;
  TInput1Frame* AMC;
  TInput1Frame* P2Depth;
  QCheckBox* EventP2;
  QComboBox* EventSelect;
  QPushButton* SaveEvent;
  QPushButton* DeleteEvent;
  QPushButton* DeleteAllEvents;
  QPushButton* ImportEvents;
  QPushButton* ViewEvents;
  QRadioButton* SortByName;
  QRadioButton* SortByDepth;
  QRadioButton* SortByManual;
  QMenu* EventsMenu;

  // The dialog's own copy of the project's rainfall events, written back on Apply. Its note is
  // the last import's.
  TRainEvents Events;
  // The note of each import since the tab was shown, the last one's (Events.Note) last: Apply
  // adds each to the project's notes.
  TStringList ImportNotes() const;
  const TStorm* Storm() const { return FStorm.get(); }
  bool RainDataModified() const { return FRainDataModified; }

  // Method coupling and the enabling that follows it.
  void RunoffMethodChanged(bool byUser);
  void ReachMethodChange();
  void PondMethodChange();
  void UpdateRoutingOptions();
  void UpdateCNOptions();
  void CalcImpClick();
  // Time span and point counts.
  void UpdateHydroPoints();
  void UpdateCalcPoints();
  void UpdateGraphPoints();
  void SpanIncChange();
  // Reports.
  void UseGraphSpanClick();
  void UseHydroTableIncClick();
  void UseElevTableIncClick();
  void ResetReportsClick();
  void LandUseClick();
  // Rational rainfall.
  void UpdateRatDepth();
  void UpdateIntensity();
  void LoadIDF(const std::string& eventName);
  void SelectIDFEvent(const std::string& name);
  void IntenFieldChange();
  void AutoFreqFactorClick();
  // With Automatic the factor's field shows the factor in use, greyed, and takes no typing.
  void ShowFreqFactorAutomatic(bool automatic);
  void IDFfileFieldChange();
  void ViewIDFClick();
  void MoreIDFsClick();
  void RatDefaultClick();
  // Advanced and Resize.
  void ResetAdvancedClick();
  void ResizeClick();
  void SizeUpClick();
  void SizeDownClick();

  // Rainfall tab (CalcSetRain.cpp).
  void LoadStormType(const std::string& type, const std::string& curve);
  void ShowStormDefaults(bool depth, bool duration);
  bool IsMultiEventStorm() const;
  void StormTypeFieldChange();
  void StormCurveFieldChange();
  void StormModeFieldChange();
  void ShowEvent(TRainEvent& event);
  // Reads the tab's fields; raises EInputError on the field at fault.
  void ReadEvent(TRainEvent& event);
  void FillEventSelect(const std::string& name);
  void EventSelectChange();
  void RainDataChange();
  void EventP2Click();
  // sender: whether the user clicked (Apply saves the "Custom" event without asking).
  void SaveEventClick(bool byUser = true);
  void DeleteEventClick();
  void DeleteAllEventsClick();
  void ShowEventSorting();  // the sort radios show the event list's sorting
  void RefreshEvents();
  void EventSortClick();
  void ViewEventsClick();
  void ImportEventsClick();
  void ViewStormClick();
  void MoreStormsClick();
  void GetProjectEventsClick();
  void GetLookupEventsClick();
  void GetStormEventsClick();
  void GetIDFeventsClick();
  void GetTR20EventsClick();
  // Every event's P2 from the matching 24-hour 2-year event of the list.
  void AssignLookupP2();

public slots:
  // Cancel (also Escape and closing the window): the project's settings go back to what they were
  // when the dialog opened, or after its last Apply that succeeded; what a refused Apply wrote on
  // the tabs before the one it stopped at does not stay behind.
  void reject() override;

protected:
  void FormShow() override;
  void ApplyTabs() override;
  void AfterApply(bool succeeded) override;
  void done(int result) override;

private:
  void CreateGeneralTabs();
  void CreateReportTabs();
  void CreateAdvancedTab();
  void CreateRationalTabs();
  void CreateResizeTab();
  void CreateRainTab();
  void ConnectHandlers();
  void ConnectRainHandlers();
  void ShowRainTab();
  void ApplyRainTab();
  void ApplyTimeSpan();
  void ApplyReports();
  void ApplyAdvanced();
  void ApplyRational();
  void ApplyResize();
  void SetTimeSpan(double start, double end, double inc);
  // The project's settings as they stand now are what Cancel goes back to.
  void KeepProjectValues();
  // The Yes / No / Cancel question before an import (No the default): whether the imported events
  // replace all of the list's; nothing when the user cancelled. False, unasked, for an empty list.
  // Every import asks it first: the note of the import before is kept aside here, so that the
  // next import's note does not take its place.
  std::optional<bool> AskReplaceAllEvents();
  // Puts imported events in the list through MergeEventsAsking and shows the list, keeping the
  // event chosen; -1 (nothing changed) when the user cancelled.
  int PutImportedEvents(const TRainEvents& incoming, bool replaceAll, std::string& said);
  // Copies the events of a project file in; false when nothing was (cancelled or refused, said).
  // Events of a TR-20 file come through the project made of it (fileName): pickedFile, the file
  // the user picked, is the one the note names, and the file's P2 comes with them (TakeFileP2);
  // passedOver, what the reading of it passed over, is said with the import's closing message.
  // The note names the file and the events that came in.
  bool ImportProjectEvents(const std::string& fileName, bool replaceAll, const std::string& pickedFile = {},
                           const TStringList& passedOver = {});
  // A TR-20 file's P2 (calculation length): with event-based P2 each new event without one takes
  // it; else the P2 field takes it when it is blank, or the returned sentence says it was not taken.
  std::string TakeFileP2(double p2, TRainEvents& incoming);
  void RescanStormFiles();
  void RescanIDFFiles();
  std::string StormTypeNamesText() const;

  TRainEvent FShown;  // the event as the fields showed it, so unedited fields keep its values
  TStringList FEarlierImportNotes;  // the notes of the imports before the last, since shown
  // The time span as last put into its fields: a field still showing its value counts with the
  // unrounded value (a 1-minute step shows as 0.017 hours).
  struct {
    double Start = 0, End = 0, Inc = 0;
  } FSpanShown;
  TWidgetFocus FModeFocus;
  std::unique_ptr<TStorm> FStorm;
  std::unique_ptr<TIDFdata> FIdf;
  std::string FIdfRange;
  TRunoffMethod FRunoffMethod = TRunoffMethod::ScsTr20;
  bool FRainDataModified = false;
  bool FResize = false;
  bool FInitialTWEnabled = false;
  bool FFilling = false;  // handlers stay quiet while the dialog fills its fields
  TKeptValues FKept;            // what Apply writes, as Cancel restores it
  bool FRefusedApply = false;   // an Apply was refused since the values were kept
};
