// The general settings dialog: one table row per control and the setting it stands for.
#include "shell/GenSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <map>
#include <utility>

#include "platform/qt/QtServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "shell/UpDownArrows.h"

namespace {

using S = TProgramSettings;
using G = TGenSetGroup;

// Builds the general settings dialog from two tables, each row tying a control's name, caption,
// group and hint to a member of TProgramSettings. The constructor makes the controls in table
// order, so the entries of Checks, and of Edits and UpDowns, share their index with CheckTable and
// NumberTable. FormShow uses that index to load the settings into the controls, and btnOKClick
// uses it to write them back. Settings change on OK only; until then the two buttons just raise
// flags. A plain new setting therefore needs one more table row and no other code here.
const TGenSetCheck CheckTable[] = {
    {"CheckSounds", "Play &Sound Effects", &S::Sounds, G::General, "Play sounds when a calculation or import ends"},
    {"CheckExtendTips", "Show &Extended Tips", &S::ExtToolTips, G::General, "Show the long form of tool bar tips"},
    {"CheckEntryTips", "Show Popup Data Entry Tips", &S::EntryTips, G::General,
     "Show a tip over each field of the dialogs"},
    {"CheckSummaryHelp", "Click summary for help", &S::SummaryHelp, G::General,
     "A click on a report summary line opens its help"},
    {"CheckReportTips", "Show Popup Report Tips", &S::HelpReminder, G::General,
     "Remind how report lines lead to their help"},
    {"CheckPeakTime", "Show Peak &Time", &S::PeakTime, G::General, "Show the time of each peak flow"},
    {"CheckFocusField", "&Focus First Field on Tabbed Dialogs", &S::FocusField, G::General,
     "Put the cursor in the first field when a tab is chosen"},
    {"CheckSeqNodeNum", "Use Sequentia&l Node Numbers", &S::SeqNodeNum, G::General,
     "Number new nodes after the last number used"},
    {"CheckMulti", "&Multiple Report Windows per Node", &S::MultiWindow, G::General,
     "Open a new report window each time a node report is asked for"},
    {"CheckReportsOnTop", "&Keep Reports On Top", &S::OnTop, G::General, "Keep report windows above the main window"},
    {"CheckMinimize", "Minimize Rep&orts on Project Switch", &S::Minimize, G::General,
     "Minimize the reports of a project when another project is chosen"},
    {"CheckBeta", "Use Features Under Development", &S::AllowBeta, G::General,
     "Offer program features that are not fully tested"},
    {"CheckHelpOnTop", "Keep Help Window On Top", &S::HelpOnTop, G::General, "Keep help pages above the program"},
    {"CheckAlwaysShowRouting", "Always Show Routing", &S::ShowRouting, G::General,
     "Show the outflow routing of every node on the diagram"},
    {"CheckListRouting", "List Outflow Routing", &S::ListRouting, G::General,
     "List where each node's outflows go in its summary"},
    {"CheckAllChambers", "Show all Chambers", &S::AllChambers, G::General,
     "List hidden chamber models as well"},
    {"CheckAllStorms", "Show all Storms", &S::AllStorms, G::General, "List hidden rainfall distributions as well"},
    {"CheckShowCmd", "Show Commands", &S::ShowCmd, G::General, "Show each command received from another program"},
    {"CheckCustomEvent", "Create custom event", &S::CustomEvent, G::General,
     "Keep a \"Custom\" rainfall event for rainfall typed in by hand"},
    {"CheckUpdatePath", "Remember last project folder", &S::UpdatePath, G::General,
     "Start the next project dialog in the folder used last"},
    {"CheckLockProj", "Lock Open Projects", &S::LockProject, G::General, "Keep file locked while project is open"},
    {"CheckXSStretch", "Enlarge &Vertical Scale", &S::XSstretch, G::CrossSection,
     "Stretch cross-section sketches vertically to show shallow sections"},
    {"CheckGraph3D", "&3D Graphs", &S::Graph3D, G::Graph, "Draw report graphs in 3D"},
    {"CheckLabelPeaks", "L&abel Peaks", &S::LabelPeaks, G::Graph, "Write each peak's value beside it on graphs"},
    {"CheckListPeaks", "L&ist Peaks", &S::ListPeaks, G::Graph, "List the peaks in a note on graphs"},
};

// After the setting come the arrows' minimum and maximum, the value stored when the text is no
// number, and whether a negative number becomes 0. The splash row thus reads: 0 to 30, 6 for
// unreadable text, negatives not changed to 0.
const TGenSetNumber NumberTable[] = {
    {"EditSplash", "UpDownSplash", "Display S&plash Screen for", "Sec", &S::SplashTime, 0, 30, 6, false,
     G::General, "Seconds the splash screen shows at start (0 = none)"},
    {"EditBackup", "UpDownBackup", "Do &Backup every", "Minutes (0=disabled)", &S::BackupInt, 0, 100, 0, true,
     G::General, "Automatically backup each project at this interval"},
    {"EditXSlines", "UpDownXSlines", "Sketch &Height", "Lines", &S::XSlines, 0, 40, 6, false, G::CrossSection,
     "Height of the cross-section sketch in report lines"},
    {"EditXSoutline", "UpDownXSoutline", "Outline &Width", "", &S::XSoutline, 1, 5, 2, false, G::CrossSection,
     "Width of the sketch's outline"},
    {"EditProLines", "UpDownProLines", "Profile Print Height", "Lines", &S::ProLines, 0, 30, 20, false,
     G::CrossSection, "Height of a printed profile in report lines"},
    {"Edit2DWidth", "UpDown2DWidth", "&2D Line Width:", "Pixels", &S::LineWidth2D, 1, 5, 2, false, G::Graph,
     "Width of the lines of flat graphs"},
    {"EditNoteWidth", "UpDownNoteWidth", "&Note Width:", "Percent", &S::HydroNoteWidth, 0, 100, 45, false,
     G::Graph, "Width of the peak notes on graphs, as a part of the graph"},
};

// An ampersand in a caption passes through unchanged, and Qt makes the letter after it the
// shortcut.
QString Text(const char* text) { return QString::fromLatin1(text); }

}  // namespace

// The span looks straight into the static table, so it stays valid for the whole run and nobody
// has to free it.
std::span<const TGenSetCheck> GenSetChecks() { return CheckTable; }
std::span<const TGenSetNumber> GenSetNumbers() { return NumberTable; }

// Turns the text of a number field into the value to store, without ever failing. For the backup
// row "abc" gives its fallback 0, " 15 " gives 15 and "-5" gives 0; for the splash row "abc" gives
// 6. The row's minimum and maximum are not applied here; they go to the arrows.
int32_t GenSetNumberValue(const TGenSetNumber& row, const std::string& text) {
  const int32_t value = StrToIntDef(Trim(text), row.Unreadable);
  return row.NegativeIsZero && value < 0 ? 0 : value;
}

TGenSetForm::TGenSetForm(QWidget* parent) : TDialog1Form(parent) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("General Settings"));
  auto* columns = new QHBoxLayout(ClientArea);
  auto* left = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  columns->addLayout(left);
  columns->addLayout(right);

  auto* generalNumbers = new QVBoxLayout();
  auto* generalChecks = new QGridLayout();
  left->addLayout(generalNumbers);
  left->addLayout(generalChecks);
  left->addStretch();
  auto* crossBox = new QGroupBox(QStringLiteral("&Cross-Section Sketch"), ClientArea);
  auto* graphBox = new QGroupBox(QStringLiteral("Graph Settings"), ClientArea);
  auto* crossLayout = new QVBoxLayout(crossBox);
  auto* graphLayout = new QVBoxLayout(graphBox);
  right->addWidget(crossBox);
  right->addWidget(graphBox);
  const auto layoutOf = [&](TGenSetGroup group) -> QVBoxLayout* {
    switch (group) {
      case G::General: return generalNumbers;
      case G::CrossSection: return crossLayout;
      case G::Graph: return graphLayout;
    }
    // Reached only by a value outside the three groups; the switch has no default.
    return generalNumbers;
  };
  const auto parentOf = [&](TGenSetGroup group) -> QWidget* {
    switch (group) {
      case G::General: return ClientArea;
      case G::CrossSection: return crossBox;
      case G::Graph: return graphBox;
    }
    return ClientArea;
  };

  int generalCount = 0;
  for (const TGenSetCheck& row : CheckTable) {
    auto* check = new QCheckBox(Text(row.Caption), parentOf(row.Group));
    check->setObjectName(Text(row.Name));
    check->setToolTip(Text(row.Hint));
    Checks.push_back(check);
    if (row.Group == G::General) {
      // Fills the grid row by row in two columns: the first two boxes share row 0, and the third
      // starts row 1 at the left.
      generalChecks->addWidget(check, generalCount / 2, generalCount % 2);
      ++generalCount;
    } else {
      layoutOf(row.Group)->addWidget(check);
    }
  }
  // The numbers of a group in one grid, so that their fields and arrows line up.
  std::map<TGenSetGroup, std::pair<QGridLayout*, int>> numberGrids;
  for (const TGenSetNumber& row : NumberTable) {
    QWidget* owner = parentOf(row.Group);
    auto& [grid, lines] = numberGrids[row.Group];
    if (!grid) {
      grid = new QGridLayout();
      grid->setHorizontalSpacing(4);
      grid->setColumnStretch(0, 1);
      layoutOf(row.Group)->addLayout(grid);
    }
    auto* caption = new QLabel(Text(row.Caption), owner);
    auto* field = new QLineEdit(owner);
    field->setObjectName(Text(row.Name));
    field->setToolTip(Text(row.Hint));
    // Wide enough for five digits in the field's own font, plus 8 pixels for the frame.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
    // A label's shortcut letter works only through a buddy, which then gets the focus.
    caption->setBuddy(field);
    auto* arrows = new TUpDownArrows(owner, field, row.Minimum, row.Maximum);
    arrows->setObjectName(Text(row.UpDownName));
    grid->addWidget(caption, lines, 0);
    grid->addWidget(field, lines, 1);
    grid->addWidget(arrows, lines, 2);
    grid->addWidget(new QLabel(Text(row.Suffix), owner), lines, 3);
    ++lines;
    // Exactly one field and one pair of arrows are added per table row, in step, or the shared
    // index would shift for the rows after it.
    Edits.push_back(field);
    UpDowns.push_back(arrows);
  }
  // These look-ups need the finished Checks list. The names must match the table exactly: a row
  // renamed there alone would leave a null pointer, which the peak handlers and connections below
  // use unchecked.
  CheckLabelPeaks = CheckNamed("CheckLabelPeaks");
  CheckListPeaks = CheckNamed("CheckListPeaks");
  CheckBeta = CheckNamed("CheckBeta");

  auto* initialBox = new QGroupBox(QStringLiteral("Initial Report"), ClientArea);
  auto* initialLayout = new QHBoxLayout(initialBox);
  // Radio buttons of one parent exclude each other, so btnOKClick needs to read only this one.
  DoGraphFirst = new QRadioButton(QStringLiteral("G&raph"), initialBox);
  DoSumFirst = new QRadioButton(QStringLiteral("Summar&y"), initialBox);
  DoGraphFirst->setToolTip(QStringLiteral("Report windows open on their graph"));
  DoSumFirst->setToolTip(QStringLiteral("Report windows open on their summary"));
  initialLayout->addWidget(DoGraphFirst);
  initialLayout->addWidget(DoSumFirst);
  right->addWidget(initialBox);

  RestoreMesgs = new QPushButton(QStringLiteral("Restore All &Pop-Up Messages"), ClientArea);
  RestoreMesgs->setToolTip(QStringLiteral("Show again every message marked \"Don't show this message again\""));
  ResetFolder = new QPushButton(QStringLiteral("Use original project folder"), ClientArea);
  ResetFolder->setToolTip(QStringLiteral("Open projects from the installation's project folder again"));
  right->addWidget(RestoreMesgs);
  right->addWidget(ResetFolder);
  right->addStretch();

  // toggled also fires when code changes a box, not only on a click, so these handlers can run
  // while FormShow loads the settings.
  connect(CheckListPeaks, &QCheckBox::toggled, this, &TGenSetForm::CheckListPeaksClick);
  connect(CheckLabelPeaks, &QCheckBox::toggled, this, &TGenSetForm::CheckLabelPeaksClick);
  connect(CheckBeta, &QCheckBox::toggled, this, &TGenSetForm::CheckBetaClick);
  connect(RestoreMesgs, &QPushButton::clicked, this, &TGenSetForm::RestoreMesgsClick);
  connect(ResetFolder, &QPushButton::clicked, this, &TGenSetForm::ResetFolderClick);
}

// Finds a box by its table name, case included, and returns null for an unknown name. The index of
// Checks is the row in CheckTable.
QCheckBox* TGenSetForm::CheckNamed(const std::string& name) const {
  for (std::size_t i = 0; i < Checks.size(); ++i)
    if (name == CheckTable[i].Name) return Checks[i];
  return nullptr;
}

// Does the same for the number fields, by the field's name and not by that of its arrows.
QLineEdit* TGenSetForm::EditNamed(const std::string& name) const {
  for (std::size_t i = 0; i < Edits.size(); ++i)
    if (name == NumberTable[i].Name) return Edits[i];
  return nullptr;
}

void TGenSetForm::FormShow() {
  TDialog1Form::FormShow();
  const TProgramSettings& settings = Settings();
  for (std::size_t i = 0; i < Checks.size(); ++i) Checks[i]->setChecked(settings.*CheckTable[i].Member);
  for (std::size_t i = 0; i < Edits.size(); ++i) {
    const int32_t value = settings.*NumberTable[i].Member;
    {
      // Keeps the arrows from sending signals while they are loaded. The field's text is then set
      // from the setting itself, whatever the arrows made of the value.
      const QSignalBlocker quiet(UpDowns[i]);
      UpDowns[i]->setValue(value);
    }
    Edits[i]->setText(QString::number(value));
  }
  DoGraphFirst->setChecked(settings.GraphFirst);
  DoSumFirst->setChecked(!settings.GraphFirst);
  // Each button is offered only when it has something to do: the folder differs from the original
  // one, or at least one message is being skipped.
  ResetFolder->setEnabled(!SameText(settings.ProjPath, settings.ProjDir1));
  RestoreMesgs->setEnabled(settings.SkipMesgs.any());
  // Comes last, because loading a set beta box fires toggled and would otherwise bring up the
  // warning as the dialog opens.
  FShown = true;
}

void TGenSetForm::btnOKClick() {
  TProgramSettings& settings = Settings();
  for (std::size_t i = 0; i < Checks.size(); ++i) settings.*CheckTable[i].Member = Checks[i]->isChecked();
  // Takes the text of the field, not the value of the arrows, so a number typed by hand counts.
  // Unreadable text does not hold up OK; the row's fallback is stored instead.
  for (std::size_t i = 0; i < Edits.size(); ++i)
    settings.*NumberTable[i].Member = GenSetNumberValue(NumberTable[i], QtTextToModel(Edits[i]->text()));
  settings.GraphFirst = DoGraphFirst->isChecked();
  // The buttons' flags are carried out only here, together with the other settings.
  if (FRestoreMesgs) settings.SkipMesgs.reset();
  if (FResetFolder) settings.ProjPath = settings.ProjDir1;
  accept();
}

// Peaks are always labelled or listed: unchecking one checks the other.
void TGenSetForm::CheckListPeaksClick(bool checked) {
  // Checking the other box fires its handler with true, which does nothing, so the two cannot call
  // each other in a loop.
  if (!checked) CheckLabelPeaks->setChecked(true);
}

void TGenSetForm::CheckLabelPeaksClick(bool checked) {
  if (!checked) CheckListPeaks->setChecked(true);
}

// The two buttons take effect on OK, so that Cancel leaves every setting as it was.
void TGenSetForm::RestoreMesgsClick() {
  // The greyed button shows that the request is noted; btnOKClick does the clearing.
  FRestoreMesgs = true;
  RestoreMesgs->setEnabled(false);
}

void TGenSetForm::CheckBetaClick(bool checked) {
  // Warns only when the box is being checked after loading; unchecking it is silent.
  if (!FShown || !checked) return;
  // OK is the only answer, so the message informs and the box stays checked.
  ShowMessageDlg("This will enable unsupported program features\r"
                 "that are still under development and have\r"
                 "not been fully tested.  Use at your own risk!",
                 mtWarning, mbOK, {}, mrNone, 0, BetaWarningHelp);
}

void TGenSetForm::ResetFolderClick() {
  FResetFolder = true;
  ResetFolder->setEnabled(false);
}
