// The dialog that turns the events of an IDF file into rainfall files by the alternating block
// method; its other tabs say where library files and local rainfall data come from.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "runoff/RainSources.h"
#include "runoff/forms/RainfallFormUtils.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TIDFdata;
class TProject;

class TRainSourcesForm : public QDialog {
  Q_OBJECT

public:
  // Without a project, a temporary one in the default projects folder serves, freed with the
  // dialog. initialIdf is selected when the dialog opens.
  TRainSourcesForm(TProject* project, const std::string& initialIdf, bool showStormLibrary,
                   bool showIdfLibrary, QWidget* parent = nullptr);
  ~TRainSourcesForm() override;

  static constexpr int HelpContext = 6300;

  // Frees the data and empties the events; reads the named file (selected in the picker), or the
  // picker's file without a name. Read: its comment and duration range, every event ticked, the
  // smoothing S0 for an already smoothed table, else S1. Not read: the reason in red.
  void SelectIdfFile(const std::string& name = {});
  // The Options tab's choices as the conversion takes them; bad fields raise EInputError.
  TMassCurveOptions Options() const;
  TStringList CheckedEvents() const;
  const TIDFdata* IdfData() const { return Idf.get(); }
  const TMassCurveResult& LastResult() const { return Result; }

  TProject* MyProject;
  QTabWidget* PageControl;
  QWidget* StormTab;     // "Storm Library"
  QWidget* IDFtab;       // "IDF Library"
  QWidget* RainfallTab;  // "Local Rainfall Data"
  QWidget* ConvertTab;   // "Convert"
  QWidget* OptionsTab;   // "Options", hidden until asked for
  QComboBox* IDFfile;
  QLabel* IDFComment1;
  QListWidget* EventList;
  QPushButton* btnViewIDF;
  QPushButton* btnConvert;  // "Create Mass Curves"
  QPushButton* btnOptions;
  TUnitField* StormDurat;
  TUnitField* StormPeak;
  TUnitField* TimeStep;
  QLabel* MaxDurat;
  QLabel* PointLabel;
  QRadioButton* SmoothingS0;  // "S0  (none)"
  QRadioButton* SmoothingS1;  // "S1  (3-point)"
  QRadioButton* SaveToProject;
  QRadioButton* SaveToRainfall;
  QRadioButton* SepFiles;
  QRadioButton* SingleFile;
  QPushButton* btnOptionsOK;
  QPushButton* btnStormLibrary;
  QPushButton* btnIDFlibrary;
  QPushButton* btnPFDdownload;
  QPushButton* btnRainfallNext;  // "Next..."
  QPushButton* btnClose;
  QPushButton* btnHelp;

public slots:
  void FormShow();
  void IDFfileFieldChange() { SelectIdfFile(); }
  void StormDuratFieldChange();
  void TimeStepFieldChange() { UpdateIntervalLabel(); }
  void btnOptionsClick();
  void btnOptionsOKClick();
  void btnViewIDFClick();
  void btnRainfallNextClick();
  void btnStormLibraryClick();
  void btnIDFlibraryClick();
  void btnPFDdownloadClick();
  void btnConvertClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void CreateTabs();
  QWidget* CreateConvertTab();
  QWidget* CreateOptionsTab();
  void UpdateIntervalLabel();
  // An input error of the Options fields is shown on that tab, of the IDF file on Convert.
  void ShowInputError(const Exception& error);

  std::unique_ptr<TProject> OwnedProject;
  std::unique_ptr<TIDFdata> Idf;
  std::string InitialIdf;
  std::string RangeText;
  bool ShowStormLibrary;
  bool ShowIdfLibrary;
  TWidgetFocus IdfFileFocus;
  TMassCurveResult Result;
};
