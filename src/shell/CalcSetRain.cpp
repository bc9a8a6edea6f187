// The rainfall tab of the calculation settings: the storm distribution, depth, duration and the
// project's named rainfall events, edited on the dialog's own copy of the event list.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

#include "editors/FieldValues.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "platform/qt/QtServices.h"
#include "project/forms/DialogState.h"
#include "reports/StormReport.h"
#include "runoff/Storm.h"
#include "runoff/forms/RainSourcesForm.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "runoff/forms/StormDuratFrame.h"
#include "forms/AppException.h"
#include "shell/CalcSet.h"
#include "shell/EventView.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/InputBox.h"

namespace {

constexpr int SCSRainHelp = 6063;
constexpr int EventConfirmHelp = 6051;
constexpr int StormModeHelp = 8280;
constexpr int CustomEventHelp = 8372;
// Shared by the replace and the delete question, so the two are suppressed together.
constexpr int EventConfirmSuppressBit = 42;
constexpr int CustomEventSuppressBit = 43;
const char* const DefaultStormType = "Type II 24-hr";
const char* const CustomEventName = "Custom";

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  // In a Qt dialog, an auto-default button can be pressed by Enter typed in a field; this keeps
  // Enter from starting a save or a delete.
  button->setAutoDefault(false);
  return button;
}

[[noreturn]] void Refuse(const std::string& text, TFocusTarget* field) {
  throw EInputError(text, field, -1, -1, 0);
}

// The stored value while the unit field still shows it, else what it reads.
double KeptDuration(const TUnitField& field, double stored) {
  const std::string shown = QtTextToModel(field.Edit->text());
  return Trim(shown) == field.Unit().FormatValue(stored, false) ? stored : field.GetValue();
}

}  // namespace

// Lists the picker's names, calls refill and offers the first name that was not there before and
// is not the selected one. Returns it if the user agrees, else an empty string. The picker is left
// refilled either way.
std::string OfferNewFile(TInput2Frame* picker, const std::function<void()>& refill, const std::string& kind) {
  std::vector<std::string> before;
  for (int i = 0; i < picker->Field->count(); ++i) before.push_back(QtTextToModel(picker->Field->itemText(i)));
  refill();
  for (int i = 0; i < picker->Field->count(); ++i) {
    const std::string name = QtTextToModel(picker->Field->itemText(i));
    if (std::find(before.begin(), before.end(), name) != before.end() || SameText(name, picker->GetText()))
      continue;
    if (ShowMessageDlg("Select new " + kind + " file?\r\r" + name, mtConfirmation, mbYes | mbNo) == mrYes)
      return name;
    // One question at most: further new names are in the picker but are not offered.
    break;
  }
  return {};
}

void TCalcSetForm::CreateRainTab() {
  SCSRain = AddTab(QStringLiteral("Rainfall"), SCSRainHelp);
  auto* grid = new QGridLayout(SCSRain);
  grid->setAlignment(Qt::AlignTop);
  StormType = new TInput2Frame(SCSRain, QStringLiteral("Storm &Type:"));
  StormType->FileNames = true;
  StormTypeComment = new QLabel(SCSRain);
  StormTypeComment->setWordWrap(true);
  StormCurve = new TInput2Frame(SCSRain, QStringLiteral("Storm &Curve:"));
  // The curves must stay in the storm's order, because StormCurveFieldChange uses the position in
  // the list as the curve index.
  StormCurve->Sorted = false;
  ViewStorm = NewButton("&View Storm", SCSRain);
  MoreStorms = NewButton("&More Storms", SCSRain);
  StormDepth = new TInput1Frame(SCSRain, QStringLiteral("&Depth:"), "RainDepth");
  StormDurat = new TStormDuratFrame(MyProject, SCSRain);
  BBStorms = new TInput1Frame(SCSRain, QStringLiteral("&Back-to-Back Storms:"), "BBStorms");
  AMC = new TInput1Frame(SCSRain, QStringLiteral("&AMC:"), "AMC");
  P2Depth = new TInput1Frame(SCSRain, QStringLiteral("&P2:"), "RainDepth");
  EventP2 = new QCheckBox(QStringLiteral("Event-Based P2"), SCSRain);
  grid->addWidget(StormType, 0, 0);
  grid->addWidget(ViewStorm, 0, 1);
  grid->addWidget(StormTypeComment, 1, 0, 1, 2);
  grid->addWidget(StormCurve, 2, 0);
  grid->addWidget(MoreStorms, 2, 1);
  grid->addWidget(StormDepth, 3, 0);
  grid->addWidget(StormDurat, 4, 0, 1, 2);
  grid->addWidget(BBStorms, 5, 0);
  grid->addWidget(AMC, 6, 0);
  grid->addWidget(P2Depth, 7, 0);
  grid->addWidget(EventP2, 7, 1);

  auto* group = new QGroupBox(QStringLiteral("Rainfall Event"), SCSRain);
  auto* events = new QGridLayout(group);
  EventSelect = new QComboBox(group);
  EventSelect->setEditable(true);
  // Without this, Qt would add a typed name to the list on Enter, although no such event has been
  // saved.
  EventSelect->setInsertPolicy(QComboBox::NoInsert);
  EventSelect->setToolTip(QStringLiteral("Select or type event name"));
  SaveEvent = NewButton("&Save", group);
  DeleteEvent = NewButton("D&elete", group);
  DeleteAllEvents = NewButton("Del A&ll", group);
  DeleteEvent->setEnabled(false);
  DeleteAllEvents->setEnabled(false);
  ImportEvents = NewButton("&Import Events From...", group);
  ViewEvents = NewButton("Vie&w All", group);
  SortByName = new QRadioButton(QStringLiteral("Name"), group);
  SortByDepth = new QRadioButton(QStringLiteral("Depth"), group);
  SortByManual = new QRadioButton(QStringLiteral("Manual"), group);
  events->addWidget(EventSelect, 0, 0, 1, 3);
  events->addWidget(SaveEvent, 1, 0);
  events->addWidget(DeleteEvent, 1, 1);
  events->addWidget(DeleteAllEvents, 1, 2);
  events->addWidget(ImportEvents, 2, 0, 1, 2);
  events->addWidget(ViewEvents, 2, 2);
  events->addWidget(new QLabel(QStringLiteral("Sort by:"), group), 3, 0);
  events->addWidget(SortByName, 4, 0);
  events->addWidget(SortByDepth, 4, 1);
  events->addWidget(SortByManual, 4, 2);
  grid->addWidget(group, 0, 2, 8, 1);

  EventsMenu = new QMenu(this);
  // ConnectRainHandlers connects these actions by position, so a new or moved entry has to be
  // changed there as well.
  EventsMenu->addAction(QStringLiteral("Another Project"));
  EventsMenu->addAction(QStringLiteral("Lookup Table"));
  EventsMenu->addAction(QStringLiteral("Multi-Event Storm"));
  EventsMenu->addAction(QStringLiteral("IDF File"));
  EventsMenu->addAction(QStringLiteral("TR-20 File"));
  // Lets ReadEvent point at the mode box when it refuses a duration mode.
  FModeFocus.Widget = StormDurat->ModeFrame;
}

void TCalcSetForm::ConnectRainHandlers() {
  // Wraps a handler so that it is skipped while FFilling is set. The event box needs this most:
  // currentTextChanged is also sent when code changes the text, unlike activated, textEdited and
  // clicked.
  const auto on = [this](auto* sender, auto signal, auto handler) {
    connect(sender, signal, this, [this, handler] {
      if (!FFilling) RunHandler([this, handler] { (this->*handler)(); });
    });
  };
  on(StormType->Field, &QComboBox::activated, &TCalcSetForm::StormTypeFieldChange);
  on(StormCurve->Field, &QComboBox::activated, &TCalcSetForm::StormCurveFieldChange);
  on(StormDurat->ModeFrame, &QComboBox::activated, &TCalcSetForm::StormModeFieldChange);
  for (TInput1Frame* field : {StormDepth, BBStorms, AMC})
    on(field->Field, &QLineEdit::textEdited, &TCalcSetForm::RainDataChange);
  // The P2 field belongs to the event only while P2 is event-based.
  connect(P2Depth->Field, &QLineEdit::textEdited, this, [this] {
    if (!FFilling && EventP2->isChecked()) RunHandler([this] { RainDataChange(); });
  });
  on(StormDurat->DuratFrame->Edit, &QLineEdit::textEdited, &TCalcSetForm::RainDataChange);
  on(EventP2, &QCheckBox::clicked, &TCalcSetForm::EventP2Click);
  on(EventSelect, &QComboBox::currentTextChanged, &TCalcSetForm::EventSelectChange);
  // Connected by hand because the handler takes an argument: true marks a save the user asked for,
  // with its questions.
  connect(SaveEvent, &QPushButton::clicked, this, [this] { RunHandler([this] { SaveEventClick(true); }); });
  on(DeleteEvent, &QPushButton::clicked, &TCalcSetForm::DeleteEventClick);
  on(DeleteAllEvents, &QPushButton::clicked, &TCalcSetForm::DeleteAllEventsClick);
  on(ViewEvents, &QPushButton::clicked, &TCalcSetForm::ViewEventsClick);
  on(ImportEvents, &QPushButton::clicked, &TCalcSetForm::ImportEventsClick);
  for (QRadioButton* radio : {SortByName, SortByDepth, SortByManual})
    on(radio, &QRadioButton::clicked, &TCalcSetForm::EventSortClick);
  on(ViewStorm, &QPushButton::clicked, &TCalcSetForm::ViewStormClick);
  on(MoreStorms, &QPushButton::clicked, &TCalcSetForm::MoreStormsClick);
  const QList<QAction*> items = EventsMenu->actions();
  on(items[0], &QAction::triggered, &TCalcSetForm::GetProjectEventsClick);
  on(items[1], &QAction::triggered, &TCalcSetForm::GetLookupEventsClick);
  on(items[2], &QAction::triggered, &TCalcSetForm::GetStormEventsClick);
  on(items[3], &QAction::triggered, &TCalcSetForm::GetIDFeventsClick);
  on(items[4], &QAction::triggered, &TCalcSetForm::GetTR20EventsClick);
}

// ---- Showing ----

void TCalcSetForm::ShowRainTab() {
  TProject& project = *MyProject;
  // Edits go to this copy, and the project's own list changes only when ApplyRainTab copies it
  // back.
  Events.Assign(project.RainEvents);
  // ApplyRainTab adds the notes it finds to the project, so one that came with the project's list
  // must not be left to be added again.
  Events.Note.clear();
  FEarlierImportNotes.clear();
  // Has to be set before ShowEvent, which reads the box to decide whether the P2 field shows the
  // event's value.
  EventP2->setChecked(project.HasEventP2());
  SetupRainfallFilePicker(StormType->Field, project, project.StormType());
  StormType->AttachDropDownTree();
  FShown.Assign(&project.CurrentEvent());
  ShowEvent(project.CurrentEvent());
  if (!EventP2->isChecked()) P2Depth->SetValueOrBlank(project.P2);
  FillEventSelect(project.RainEventName());
  ShowEventSorting();
  // A project without a storm is offered the most common one; as shown, it is the one OK stores,
  // so that the settings shown are the settings the project calculates with.
  if (project.StormType().empty() && project.RainEventName().empty()) LoadStormType(DefaultStormType, {});
  // A stored 0 means that the storm's own value applies, so that value is shown in the field.
  ShowStormDefaults(project.StormDepth() == 0, project.StormDuration(false) == 0);
  // An enabled Save button also tells ApplyRainTab that the settings belong to no named event.
  SaveEvent->setEnabled(Trim(QtTextToModel(EventSelect->currentText())).empty());
  FRainDataModified = false;
}

// ---- Storms ----

void TCalcSetForm::LoadStormType(const std::string& type, const std::string& curve) {
  if (!type.empty()) StormType->AddAndSelect(type);
  const std::string name = StormType->GetText();
  // Taken before the curve list is cleared, which would lose the shown name.
  const std::string wanted = curve.empty() ? StormCurve->GetText() : curve;
  // FStorm stays null if loading fails. ReadEvent then refuses the input, and other users of it
  // test for null first.
  FStorm.reset();
  const QSignalBlocker blocker(StormCurve->Field);
  StormCurve->Field->clear();
  try {
    auto storm = std::make_unique<TStorm>(name, *MyProject);
    bool listed = false;
    for (int i = 0; i < storm->CurveCount(); ++i) {
      StormCurve->AddItem(storm->CurveName(i));
      listed = listed || SameText(storm->CurveName(i), wanted);
    }
    // A curve named by the event must exist; the one shown before belongs to another storm
    // when the user picked a new type.
    if (!curve.empty() || listed) storm->SelectCurve(wanted);
    StormCurve->SetText(storm->CurveName());
    ShowLabelText(StormTypeComment, storm->CommentText(), false);
    // Handed over last, so that FStorm is either null or a storm whose curve was selected and
    // shown.
    FStorm = std::move(storm);
  } catch (const std::exception& error) {
    ShowLabelText(StormTypeComment, error.what(), true);
  }
}

// The flags say which fields may be overwritten. Without a curve duration the mode becomes Scale
// with 0, which leaves the duration to the user.
void TCalcSetForm::ShowStormDefaults(bool depth, bool duration) {
  if (!FStorm) return;
  if (depth && FStorm->CurveDepth() > 0) StormDepth->SetValue(FStorm->CurveDepth());
  if (duration) {
    if (FStorm->CurveDuration() > 0) StormDurat->SetModeAndDuration(TDurationMode::Default, FStorm->CurveDuration());
    else StormDurat->SetModeAndDuration(TDurationMode::Scale, 0);
  }
}

// Judged by the first curve alone: it needs both a name and a depth above 0. GetStormEventsClick
// then tests each curve for itself.
bool TCalcSetForm::IsMultiEventStorm() const {
  return FStorm && FStorm->CurveCount() > 0 && !Trim(FStorm->CurveName(0)).empty() && FStorm->CurveDepth(0) > 0;
}

void TCalcSetForm::StormTypeFieldChange() {
  LoadStormType(StormType->GetText(), {});
  ShowStormDefaults(true, true);
  // Such a storm stands for a set of events, so they are offered for import and the fields are not
  // marked as edited here.
  if (IsMultiEventStorm()) GetStormEventsClick();
  else RainDataChange();
}

void TCalcSetForm::StormCurveFieldChange() {
  if (FStorm) {
    // Relies on the list holding the curves in the storm's order, as LoadStormType filled it.
    FStorm->SetCurveIndex(StormCurve->Field->currentIndex());
    if (FStorm->CurveDepth() > 0) StormDepth->SetValue(FStorm->CurveDepth());
    if (FStorm->CurveDuration() > 0) StormDurat->SetModeAndDuration(TDurationMode::Default, FStorm->CurveDuration());
  }
  RainDataChange();
}

// The messages only inform, and the chosen mode stays. ReadEvent later refuses Default and Trim
// for a storm without a duration of its own, but accepts Scale for a storm that has one.
void TCalcSetForm::StormModeFieldChange() {
  StormDurat->UpdateEnabled();
  if (FStorm) {
    const bool hasDefault = FStorm->CurveDuration() > 0;
    const TDurationMode mode = StormDurat->GetMode();
    const std::string noDefault = "This storm doesn't have a default duration.\r\rUse the \"Scale\" option instead.";
    if (mode == TDurationMode::Default) {
      StormDurat->SetDuration(FStorm->CurveDuration());
      if (!hasDefault) ShowMessageDlg(noDefault, mtInformation, mbOK, {}, mrOk, 0, StormModeHelp);
    } else if (mode == TDurationMode::Scale && hasDefault) {
      ShowMessageDlg("This storm should not be rescaled!\r\rUse \"Trim\" if you want to reduce the duration.",
                     mtInformation, mbOK, {}, mrOk, 0, StormModeHelp);
    } else if (mode == TDurationMode::Trim && !hasDefault) {
      ShowMessageDlg(noDefault, mtInformation, mbOK, {}, mrOk, 0, StormModeHelp);
    }
  }
  RainDataChange();
}

void TCalcSetForm::ViewStormClick() {
  ShowStormViewer(MyProject, StormCurve->GetText(), StormType->GetText(), this);
  RescanStormFiles();
}

void TCalcSetForm::MoreStormsClick() {
  TRainSourcesForm sources(MyProject, {}, true, false, this);
  if (sources.exec() == QDialog::Accepted) RescanStormFiles();
}

void TCalcSetForm::RescanStormFiles() {
  // Remembered before the refill, which replaces the picker's contents and needs the name to
  // select it again.
  const std::string selected = StormType->GetText();
  const std::string chosen = OfferNewFile(
      StormType, [&] { SetupRainfallFilePicker(StormType->Field, *MyProject, selected); }, "Storm");
  if (chosen.empty()) {
    // The same storm is loaded anew, so that changes to its file show. As the curve is named, it
    // must still exist; otherwise the error appears in the comment label.
    LoadStormType(selected, StormCurve->GetText());
    return;
  }
  LoadStormType(chosen, {});
  ShowStormDefaults(true, true);
  if (IsMultiEventStorm()) GetStormEventsClick();
}

// ---- Events ----

void TCalcSetForm::ShowEvent(TRainEvent& event) {
  LoadStormType(event.StormType, event.StormCurve);
  if (FStorm && event.DurationMode != TDurationMode::Default && FStorm->CurveDuration() > 0 &&
      event.StormDuration == FStorm->CurveDuration()) {
    event.DurationMode = TDurationMode::Default;
    event.StormDuration = 0;
  }
  // Copied after that change, since ReadEvent and RefreshEvents take FShown as the values the
  // fields stand for.
  FShown.Assign(&event);
  StormDepth->SetValueOrBlank(event.StormDepth);
  const double duration = event.DurationMode == TDurationMode::Default && FStorm ? FStorm->CurveDuration()
                                                                                 : event.StormDuration;
  StormDurat->SetModeAndDuration(event.DurationMode, duration);
  BBStorms->SetIntValue(event.BackToBack);
  AMC->SetIntValue(event.AMC);
  if (EventP2->isChecked()) P2Depth->SetValueOrBlank(event.P2Depth);
}

// Fills the event from the fields and throws on the first refusal, possibly with the event half
// filled; callers therefore pass a local one and copy it once this returns. The name is not set
// here.
void TCalcSetForm::ReadEvent(TRainEvent& event) {
  if (!FStorm) Refuse("Invalid storm type", StormType);
  event.StormType = StormType->GetText();
  event.StormCurve = StormCurve->GetText();
  // A depth left at the curve's own stands for "the curve's depth", as it was stored.
  const double curveDepth = FStorm->CurveDepth();
  // With a stored 0 and a curve depth of 3.2, the field shows 3.2 and 0 is stored again, so the
  // event still follows the curve. A typed 3.5 is stored as 3.5.
  const bool curveDepthKept = FShown.StormDepth == 0 &&
                              (StormDepth->GetText().empty() || (curveDepth > 0 && StormDepth->SameAsValue(curveDepth)));
  event.StormDepth = curveDepthKept ? 0 : KeptValue(*StormDepth, FShown.StormDepth);
  const double defaultDuration = FStorm->CurveDuration();
  TDurationMode mode = StormDurat->GetMode();
  double duration = mode == TDurationMode::Default ? 0 : KeptDuration(*StormDurat->DuratFrame, FShown.StormDuration);
  // Done before the checks below, so that a Trim to the full duration counts as the default. The
  // mode box is changed as well, to show what is stored.
  if (defaultDuration > 0 && mode != TDurationMode::Default && duration == defaultDuration) {
    StormDurat->SetMode(TDurationMode::Default);
    mode = TDurationMode::Default;
    duration = 0;
  }
  if (defaultDuration <= 0 && mode == TDurationMode::Trim) Refuse("Trim mode cannot be used with this storm", &FModeFocus);
  // Trim was refused above, so this catches the default mode, which has no duration to use here.
  if (defaultDuration <= 0 && mode != TDurationMode::Scale) Refuse("This storm can only be scaled", &FModeFocus);
  // An equal duration has already become Default. For a curve of 86400, a Trim to 90000 is refused
  // and one to 43200 is accepted.
  if (mode == TDurationMode::Trim && duration > defaultDuration)
    Refuse("Trim duration must be less than default", StormDurat->DuratFrame->FocusTarget());
  event.DurationMode = mode;
  event.StormDuration = duration;
  event.BackToBack = BBStorms->GetRoundedValue();
  event.AMC = AMC->GetRoundedValue();
  event.P2Depth = EventP2->isChecked() ? KeptValueOrZero(*P2Depth, FShown.P2Depth) : 0;
}

void TCalcSetForm::FillEventSelect(const std::string& name) {
  // The earlier state is put back at the end instead of false, so a caller that is filling fields
  // itself stays guarded.
  const bool filling = FFilling;
  FFilling = true;
  EventSelect->clear();
  for (int i = 0; i < Events.Count(); ++i) EventSelect->addItem(ModelTextToQt(Events.GetEvent(i)->Name));
  // A name that is not in the list is shown as typed text. This also covers the empty name: Qt
  // selects the first item added to an empty box, and that event would otherwise seem chosen.
  if (SelectComboText(EventSelect, name) < 0) EventSelect->setEditText(ModelTextToQt(name));
  FFilling = filling;
  DeleteEvent->setEnabled(!Trim(QtTextToModel(EventSelect->currentText())).empty());
  DeleteAllEvents->setEnabled(EventSelect->count() > 0);
}

// Runs at each change of the text, typed letters included. Until the text matches an event, the
// fields keep their values and Save is enabled, so they can be saved under the new name.
void TCalcSetForm::EventSelectChange() {
  const std::string name = Trim(QtTextToModel(EventSelect->currentText()));
  TRainEvent* event = Events.FindByName(name);
  if (event) {
    ShowEvent(*event);
    // Stored zeros are replaced on screen by the curve's values; the event itself keeps its 0.
    ShowStormDefaults(event->StormDepth == 0,
                      event->StormDuration == 0 || event->DurationMode == TDurationMode::Default);
    FRainDataModified = false;
  }
  SaveEvent->setEnabled(event == nullptr);
  DeleteEvent->setEnabled(event != nullptr);
}

// Enabling Save also cuts the tie to the chosen event: unless the settings are saved first,
// ApplyRainTab stores an empty event name.
void TCalcSetForm::RainDataChange() {
  SaveEvent->setEnabled(true);
  FRainDataModified = true;
}

void TCalcSetForm::EventP2Click() {
  // Ticking the box changes no event. Clearing it drops the P2 of each event in the list, and
  // Modified makes ApplyRainTab copy the list back.
  if (EventP2->isChecked()) return;
  for (int i = 0; i < Events.Count(); ++i) Events.GetEvent(i)->P2Depth = 0;
  Events.Modified = true;
}

// With byUser false, as ApplyRainTab calls it, neither the name nor the replacement is asked
// about, and an empty name ends the save.
void TCalcSetForm::SaveEventClick(bool byUser) {
  // Read into a local event first, so refused input leaves the list unchanged.
  TRainEvent read(MyProject);
  ErrorTab = SCSRain;
  if (!TryInput([&] { ReadEvent(read); })) return;
  ErrorTab = nullptr;
  std::string name = Trim(QtTextToModel(EventSelect->currentText()));
  if (name.empty() && byUser) {
    if (!InputBoxes().InputQuery("Pluvexis", "Enter event name:", name)) return;
    name = Trim(name);
  }
  if (name.empty()) return;
  if (Events.FindByName(name) && byUser &&
      ShowMessageDlg("Replace " + name + " event with new rainfall settings?", mtConfirmation, mbOK | mbCancel,
                     {}, mrOk, EventConfirmSuppressBit, EventConfirmHelp) != mrOk)
    return;
  read.Name = name;
  Events.AddOrUpdate(read);
  Events.Sort();
  FillEventSelect(name);
  // Set after FillEventSelect, which leaves this button alone; disabled, it tells ApplyRainTab
  // that the chosen name stands for the fields.
  SaveEvent->setEnabled(false);
  FRainDataModified = false;
}

void TCalcSetForm::DeleteEventClick() {
  const std::string name = Trim(QtTextToModel(EventSelect->currentText()));
  if (!Events.FindByName(name)) return;
  if (ShowMessageDlg("Delete " + name + " event?", mtConfirmation, mbOK | mbCancel, {}, mrOk,
                     EventConfirmSuppressBit, EventConfirmHelp) != mrOk)
    return;
  Events.DeleteByName(name);
  // The name is blanked but the fields keep the deleted event's values, so with Save enabled they
  // can be stored again.
  FillEventSelect({});
  DeleteEvent->setEnabled(false);
  SaveEvent->setEnabled(true);
  // Once the last event with P2 is gone, P2 is no longer event-based.
  EventP2->setChecked(Events.CountWithP2() > 0);
}

void TCalcSetForm::DeleteAllEventsClick() {
  if (ShowMessageDlg("Delete ALL rainfall events?", mtConfirmation, mbOK | mbCancel) != mrOk) return;
  Events.Clear(true);
  // Makes ApplyRainTab copy the emptied list to the project.
  Events.Modified = true;
  RefreshEvents();
  SaveEvent->setEnabled(true);
}

// Brings the P2 box, the sorting and the event box in line with a changed list. Imports, the event
// table and the deletion of all events end here.
void TCalcSetForm::RefreshEvents() {
  EventP2->setChecked(Events.CountWithP2() > 0);
  ShowEventSorting();
  Events.Sort();
  // The event the user chose stays chosen, and a custom one stays custom: the fields are shown
  // anew only when the list now holds other values under the chosen name. When the list lost the
  // chosen event (all replaced, or deleted in the table), its first event is chosen.
  const std::string name = Trim(QtTextToModel(EventSelect->currentText()));
  FillEventSelect(name);
  const TRainEvent* chosen = Events.FindByName(name);
  // The condition has two cases. A chosen event with the values last shown returns, which keeps
  // edits not yet saved. Without a chosen event, it returns if the name is blank or the list is
  // empty; otherwise a lost name leads to the first event.
  if (chosen ? chosen->SameValues(FShown) : name.empty() || EventSelect->count() == 0) return;
  if (!chosen) {
    const bool filling = FFilling;
    // Guarded because setting the index sends currentTextChanged, which would run
    // EventSelectChange a second time before the direct call below.
    FFilling = true;
    EventSelect->setCurrentIndex(0);
    FFilling = filling;
  }
  EventSelectChange();
}

// Checking a radio button from code sends no clicked signal, so this does not run EventSortClick.
void TCalcSetForm::ShowEventSorting() {
  const TEventSort sorting = Events.Sorting();
  (sorting == TEventSort::Name ? SortByName : sorting == TEventSort::Depth ? SortByDepth : SortByManual)
      ->setChecked(true);
}

void TCalcSetForm::EventSortClick() {
  const TEventSort sorting = SortByName->isChecked()    ? TEventSort::Name
                             : SortByDepth->isChecked() ? TEventSort::Depth
                                                        : TEventSort::Manual;
  if (sorting == Events.Sorting()) return;
  Events.SetSorting(sorting);
  // The box is refilled in the new order under the same name; the guard in FillEventSelect leaves
  // the fields as they are.
  FillEventSelect(Trim(QtTextToModel(EventSelect->currentText())));
}

void TCalcSetForm::ViewEventsClick() {
  TEventViewForm table(this, &Events, MyProject);
  table.EventBasedP2 = EventP2->isChecked();
  // The table is offered the same storm types as the picker on this tab.
  for (int i = 0; i < StormType->Field->count(); ++i)
    table.StormTypes.push_back(QtTextToModel(StormType->Field->itemText(i)));
  table.HasStormTypes = true;
  if (table.exec() == QDialog::Accepted) RefreshEvents();
}

void TCalcSetForm::ImportEventsClick() {
  EventsMenu->popup(ImportEvents->mapToGlobal(QPoint(0, ImportEvents->height())));
}

// ---- Apply ----

void TCalcSetForm::ApplyRainTab() {
  TProject& project = *MyProject;
  TRainEvent read(MyProject);
  ReadEvent(read);
  if (!P2DefinedForAll(Events.CountWithP2(), Events.Count(), read.P2Depth))
    throw EInputError("P2 must be defined for ALL rainfall events", nullptr, -1, -1, 0);
  // 0 with event-based P2, and also for an empty field; the test below then leaves the project's
  // P2 as it was.
  const double p2 = EventP2->isChecked() ? 0 : KeptValueOrZero(*P2Depth, project.P2);
  // Asked only with the setting on, edits not saved and at least one event in the list. Cancel
  // skips the saving, and the apply goes on with the values read above.
  if (Settings().CustomEvent && FRainDataModified && Events.Count() > 0 &&
      ShowMessageDlg("Because your new rainfall settings were not saved to an event,\rthey will be "
                     "automatically saved as a \"Custom\" event.",
                     mtInformation, mbOK | mbCancel, {}, mrOk, CustomEventSuppressBit, CustomEventHelp) == mrOk) {
    EventSelect->setEditText(QString::fromLatin1(CustomEventName));
    SaveEventClick(false);
  }
  project.CurrentEvent().Assign(&read);
  if (p2 > 0) project.SetP2(p2);
  if (Events.Modified) {
    // Taken together before both stores of notes are cleared below. The clearing keeps a second
    // Apply from adding the same notes again.
    const TStringList notes = ImportNotes();
    project.RainEvents.Assign(Events);
    project.RainEvents.Sort();
    Events.Modified = false;
    for (const std::string& note : notes) project.AddNote(note);
    Events.Note.clear();
    FEarlierImportNotes.clear();
    project.Changed(true, true, false);
    ShellServices().MainWindow->RefreshEventSelector(&project, true);
  }
  // Comes after the possible save above, which changes the Save button this depends on.
  project.SetRainEventName(SaveEvent->isEnabled() ? std::string() : Trim(QtTextToModel(EventSelect->currentText())));
  // The dialog may stay open after an Apply, so the stored event becomes what the next ReadEvent
  // compares the fields with.
  FShown.Assign(&project.CurrentEvent());
}
