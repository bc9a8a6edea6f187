// The rainfall sources dialog: notes on library files on the first tabs; on Convert an IDF
// file's events become mass curves with the choices of the Options tab.
#include "runoff/forms/RainSourcesForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/IDF.h"

namespace {

constexpr double DefaultStormDuration = 86400;  // s
constexpr double DefaultTimeStep = 360;         // s

// A tab of notes with the button that opens the help page on adding files, and maybe another.
QWidget* NoteTab(const QString& note, QPushButton* button, QPushButton* second = nullptr) {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* text = new QLabel(note, tab);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button);
  if (second) buttons->addWidget(second);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
  return tab;
}

// The IDF file of the library or the project's folder read or written last.
std::string NewestIdfFile(const TProject& project) {
  TObjectStringList files;
  ListDataFiles(files, GetIDFFolder() + "*.pxi", 0);
  if (!project.Path.empty()) ListDataFiles(files, project.Path + "*.pxi", 0);
  TNewestFile newest;
  GetNewestFile(files, newest);
  return newest.FileName;
}

}  // namespace

TRainSourcesForm::TRainSourcesForm(TProject* project, const std::string& initialIdf,
                                   bool showStormLibrary, bool showIdfLibrary, QWidget* parent)
    : QDialog(parent),
      MyProject(project),
      InitialIdf(initialIdf),
      ShowStormLibrary(showStormLibrary),
      ShowIdfLibrary(showIdfLibrary) {
  if (!MyProject) {
    OwnedProject = std::make_unique<TProject>();
    OwnedProject->Path = IncludeTrailingSlash(NativeFileName(Settings().ProjPath));
    MyProject = OwnedProject.get();
  }
  setWindowTitle(tr("Download & Convert Rainfall Data"));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  layout->addWidget(PageControl);
  CreateTabs();
  auto* buttons = new QHBoxLayout;
  btnClose = new QPushButton(tr("Close"), this);
  btnHelp = new QPushButton(tr("&Help"), this);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, &TRainSourcesForm::btnHelpClick);
}

TRainSourcesForm::~TRainSourcesForm() = default;

void TRainSourcesForm::CreateTabs() {
  btnStormLibrary = new QPushButton(tr("&Storm Library..."));
  btnIDFlibrary = new QPushButton(tr("&IDF Library..."));
  btnPFDdownload = new QPushButton(tr("&Precipitation Data..."));
  btnRainfallNext = new QPushButton(tr("Next..."));
  // The program fetches nothing: the notes say where files are read, and the buttons open the
  // help page on adding them.
  StormTab = NoteTab(tr("Rainfall distribution files (.pxr) are read from the project's folder, then "
                        "from the program's Rainfall folder. Pluvexis downloads nothing: Storm "
                        "Library tells how to add a distribution yourself."),
                     btnStormLibrary);
  IDFtab = NoteTab(tr("IDF files (.pxi) are read from the project's folder, then from the program's "
                      "IDF folder. Pluvexis downloads nothing: IDF Library tells how to make the "
                      "file of your location."),
                   btnIDFlibrary);
  RainfallTab = NoteTab(tr("A precipitation-frequency table published for your location, saved from "
                           "the publisher's web site as a CSV file named with the extension .pxi in "
                           "the project's folder, is converted to storms on the next tab."),
                        btnPFDdownload, btnRainfallNext);
  ConvertTab = CreateConvertTab();
  OptionsTab = CreateOptionsTab();
  PageControl->addTab(StormTab, tr("Storm Library"));
  PageControl->addTab(IDFtab, tr("IDF Library"));
  PageControl->addTab(RainfallTab, tr("Local Rainfall Data"));
  PageControl->addTab(ConvertTab, tr("Convert"));
  PageControl->addTab(OptionsTab, tr("Options"));
  // Every tab's caption whole: the dialog widens to them rather than cutting them short.
  PageControl->tabBar()->setElideMode(Qt::ElideNone);
  PageControl->tabBar()->setUsesScrollButtons(false);
  connect(btnStormLibrary, &QPushButton::clicked, this, &TRainSourcesForm::btnStormLibraryClick);
  connect(btnIDFlibrary, &QPushButton::clicked, this, &TRainSourcesForm::btnIDFlibraryClick);
  connect(btnPFDdownload, &QPushButton::clicked, this, &TRainSourcesForm::btnPFDdownloadClick);
  connect(btnRainfallNext, &QPushButton::clicked, this, &TRainSourcesForm::btnRainfallNextClick);
}

QWidget* TRainSourcesForm::CreateConvertTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* fields = new QFormLayout;
  IDFfile = new QComboBox(tab);
  IdfFileFocus.Widget = IDFfile;
  fields->addRow(tr("&Rainfall IDF File:"), IDFfile);
  layout->addLayout(fields);
  IDFComment1 = new QLabel(tab);
  IDFComment1->setWordWrap(true);
  layout->addWidget(IDFComment1);
  EventList = new QListWidget(tab);
  layout->addWidget(EventList);
  auto* buttons = new QHBoxLayout;
  btnViewIDF = new QPushButton(tr("&View IDF"), tab);
  btnOptions = new QPushButton(tr("&Options..."), tab);
  btnConvert = new QPushButton(tr("Create Mass Curves"), tab);
  for (QPushButton* button : {btnViewIDF, btnOptions, btnConvert}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(IDFfile, &QComboBox::currentIndexChanged, this, &TRainSourcesForm::IDFfileFieldChange);
  connect(btnViewIDF, &QPushButton::clicked, this, &TRainSourcesForm::btnViewIDFClick);
  connect(btnOptions, &QPushButton::clicked, this, &TRainSourcesForm::btnOptionsClick);
  connect(btnConvert, &QPushButton::clicked, this, &TRainSourcesForm::btnConvertClick);
  return tab;
}

QWidget* TRainSourcesForm::CreateOptionsTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  StormDurat = new TUnitField(tr("Storm &Duration:"), MyProject, "StormDurat", tab);
  MaxDurat = new QLabel(tab);
  StormPeak = new TUnitField(tr("&Peak Time:"), MyProject, "StormDurat", tab);
  TimeStep = new TUnitField(tr("&Time Step:"), MyProject, "TimeInc", tab);
  PointLabel = new QLabel(tab);
  for (QWidget* widget : {static_cast<QWidget*>(StormDurat), static_cast<QWidget*>(MaxDurat),
                          static_cast<QWidget*>(StormPeak), static_cast<QWidget*>(TimeStep),
                          static_cast<QWidget*>(PointLabel)})
    layout->addWidget(widget);

  // Each pair of choices in a box of its own, so the pairs do not exclude one another.
  const auto pair = [tab, layout](const QString& title, QRadioButton*& first, const QString& one,
                                  QRadioButton*& second, const QString& two) {
    auto* box = new QGroupBox(title, tab);
    auto* boxLayout = new QHBoxLayout(box);
    first = new QRadioButton(one, box);
    second = new QRadioButton(two, box);
    boxLayout->addWidget(first);
    boxLayout->addWidget(second);
    layout->addWidget(box);
  };
  pair(tr("Smoothing"), SmoothingS0, tr("S0  (none)"), SmoothingS1, tr("S1  (3-point)"));
  pair(tr("Save To"), SaveToProject, tr("Project Folder"), SaveToRainfall, tr("Rainfall Folder"));
  pair(tr("Files"), SepFiles, tr("Separate Files"), SingleFile, tr("Single Combined File"));
  SmoothingS1->setChecked(true);
  SaveToProject->setChecked(true);
  SingleFile->setChecked(true);
  btnOptionsOK = new QPushButton(tr("OK"), tab);
  layout->addWidget(btnOptionsOK, 0, Qt::AlignRight);
  connect(StormDurat, &TUnitField::Changed, this, &TRainSourcesForm::StormDuratFieldChange);
  connect(TimeStep, &TUnitField::Changed, this, &TRainSourcesForm::TimeStepFieldChange);
  connect(btnOptionsOK, &QPushButton::clicked, this, &TRainSourcesForm::btnOptionsOKClick);
  return tab;
}

void TRainSourcesForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TRainSourcesForm::FormShow() {
  EventList->clear();
  StormDurat->SetValue(DefaultStormDuration);
  MaxDurat->clear();
  TimeStep->SetValue(DefaultTimeStep);
  TimeStep->Step = 0;  // the resolution of its unit
  {
    const QSignalBlocker blocker(IDFfile);
    FillIdfPicker(IDFfile, *MyProject, InitialIdf);
  }
  SelectIdfFile(InitialIdf);
  PageControl->setTabVisible(PageControl->indexOf(StormTab), ShowStormLibrary);
  PageControl->setTabVisible(PageControl->indexOf(IDFtab), ShowIdfLibrary);
  PageControl->setCurrentWidget(ShowStormLibrary ? StormTab
                                : ShowIdfLibrary ? IDFtab
                                                 : RainfallTab);
  PageControl->setTabVisible(PageControl->indexOf(OptionsTab), false);
}

void TRainSourcesForm::SelectIdfFile(const std::string& name) {
  Idf.reset();
  RangeText.clear();
  Idf =
      SelectIdfInto(IDFfile, EventList, IDFComment1, *MyProject, name, [this](const TIDFdata& idf) {
        RangeText = IdfRangeText(idf, *MyProject);
        MaxDurat->setText(ModelTextToQt(IdfMaximumText(idf, *MyProject)));
        return RangeText;
      });
  if (Idf) (Idf->Smoothed ? SmoothingS0 : SmoothingS1)->setChecked(true);
  btnConvert->setEnabled(Idf != nullptr);
}

void TRainSourcesForm::StormDuratFieldChange() {
  try {
    StormPeak->SetValue(StormDurat->GetValue() / 2);
  } catch (const Exception&) {
    // The duration is still being typed.
  }
  UpdateIntervalLabel();
}

void TRainSourcesForm::UpdateIntervalLabel() {
  try {
    const TIntervalLabel label = IntervalLabel(StormDurat->GetValue(), TimeStep->GetValue());
    ShowLabelText(PointLabel, label.Text, !label.Valid);
  } catch (const Exception&) {
    PointLabel->clear();
  }
}

void TRainSourcesForm::btnOptionsClick() {
  PageControl->setTabVisible(PageControl->indexOf(OptionsTab), true);
  PageControl->setCurrentWidget(OptionsTab);
}

void TRainSourcesForm::btnOptionsOKClick() { PageControl->setCurrentWidget(ConvertTab); }

void TRainSourcesForm::btnViewIDFClick() {
  ViewIdfFile(MyProject, PickerText(IDFfile));
  // The viewer may have changed or added files.
  SelectIdfFile(PickerText(IDFfile));
}

void TRainSourcesForm::btnRainfallNextClick() {
  PageControl->setCurrentWidget(ConvertTab);
  SelectIdfFile(NewestIdfFile(*MyProject));
}

void TRainSourcesForm::btnStormLibraryClick() {
  OpenRainfallSourcesPage();
}

void TRainSourcesForm::btnIDFlibraryClick() {
  OpenRainfallSourcesPage();
}

void TRainSourcesForm::btnPFDdownloadClick() {
  OpenRainfallSourcesPage();
}

TMassCurveOptions TRainSourcesForm::Options() const {
  TMassCurveOptions options;
  options.StormDuration = StormDurat->GetValue();
  options.PeakTime = StormPeak->GetValue();
  options.TimeStep = TimeStep->GetValue();
  options.Smoothing = SmoothingS1->isChecked() ? 1 : 0;
  options.ToRainfallFolder = SaveToRainfall->isChecked();
  options.SeparateFiles = SepFiles->isChecked();
  return options;
}

TStringList TRainSourcesForm::CheckedEvents() const { return CheckedItems(EventList); }

void TRainSourcesForm::ShowInputError(const Exception& error) {
  const auto* inputError = dynamic_cast<const EInputError*>(&error);
  if (inputError && inputError->Control == &IdfFileFocus) {
    PageControl->setCurrentWidget(ConvertTab);
  } else if (inputError && inputError->Control) {
    PageControl->setTabVisible(PageControl->indexOf(OptionsTab), true);
    PageControl->setCurrentWidget(OptionsTab);
  }
  ShowDialogError(error);
}

void TRainSourcesForm::btnConvertClick() {
  try {
    const TMassCurveFields fields{&IdfFileFocus, StormDurat->FocusTarget(),
                                  StormPeak->FocusTarget(), TimeStep->FocusTarget()};
    const TMassCurveOptions options = Idf ? Options() : TMassCurveOptions{};
    Result = CreateMassCurves(*MyProject, Idf.get(), CheckedEvents(), options, fields);
    if (Result.Files > 0 && !Result.Cancelled) accept();
  } catch (const Exception& error) {
    ShowInputError(error);
  }
}

void TRainSourcesForm::btnHelpClick() {
  static const std::pair<QWidget * TRainSourcesForm::*, int> tabHelp[] = {
      {&TRainSourcesForm::StormTab, 6310},
      {&TRainSourcesForm::IDFtab, 6320},
      {&TRainSourcesForm::RainfallTab, 6330},
      {&TRainSourcesForm::ConvertTab, 6350},
      {&TRainSourcesForm::OptionsTab, 6360}};
  int context = HelpContext;
  for (const auto& [tab, help] : tabHelp)
    if (PageControl->currentWidget() == this->*tab) context = help;
  PlatformServices().Help->ShowHelpContext(context);
}
