// The create dialog of the event lookup: a distribution must be chosen before OK.
#include "runoff/forms/EventCreateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Utils.h"

// Every widget gets the dialog or a layout inside it as parent, so Qt deletes them with it. The
// labels and the distribution list stay empty until SetLocation fills them.
TEventCreateForm::TEventCreateForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Create Rainfall Events"));
  auto* layout = new QVBoxLayout(this);
  LabelState = new QLabel(this);
  LabelCounty = new QLabel(this);
  StormTypes = new QListWidget(this);
  Suffix = new QComboBox(this);
  ReplaceAll = new QCheckBox(tr("Replace ALL current events"), this);
  // Unchecked unless the user asked to replace them: the project's events are the user's.
  ReplaceAll->setChecked(false);
  auto* fields = new QFormLayout;
  fields->addRow(LabelState);
  fields->addRow(LabelCounty);
  fields->addRow(tr("Storm &Distribution:"), StormTypes);
  fields->addRow(tr("Event Name &Suffix:"), Suffix);
  fields->addRow(ReplaceAll);
  layout->addLayout(fields);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(tr("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnHelp = new QPushButton(tr("&Help"), this);
  buttons->addStretch();
  for (QPushButton* button : {btnOK, btnCancel, btnHelp}) buttons->addWidget(button);
  layout->addLayout(buttons);

  // Must stay the first item, because FormCreate takes the text at index 0 as the one that means
  // no suffix.
  Suffix->addItem(tr("(none)"));
  for (char letter = 'A'; letter <= 'Z'; ++letter) Suffix->addItem(QString(QLatin1Char(letter)));
  connect(btnOK, &QPushButton::clicked, this, &TEventCreateForm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, &TEventCreateForm::btnHelpClick);
  // Runs after the suffix items are added; on an empty box the text read would be empty and
  // "(none)" would later pass as a real suffix.
  FormCreate();
}

// Keeps the translated text, so the comparison in btnOKClick holds in any language.
void TEventCreateForm::FormCreate() { NoSuffix = QtTextToModel(Suffix->itemText(0)); }

void TEventCreateForm::SetLocation(const std::string& stateText, const std::string& countyText,
                                   const TStringList& distributions) {
  LabelState->setText(ModelTextToQt(stateText));
  LabelCounty->setText(ModelTextToQt(countyText));
  StormTypes->clear();
  for (const std::string& distribution : distributions)
    StormTypes->addItem(ModelTextToQt(distribution));
  // A single distribution leaves nothing to choose, so it is preselected; with several the user
  // must pick one.
  if (StormTypes->count() == 1) StormTypes->setCurrentRow(0);
}

void TEventCreateForm::btnOKClick() {
  const QListWidgetItem* item = StormTypes->currentItem();
  // Qt tracks the current row apart from the selection, so a row can be current without being
  // selected.
  if (!item || !item->isSelected()) {
    ShowMessageDlg("Please select a storm distribution", mtInformation, mbOK);
    return;
  }
  // Chosen is filled only past the check above, so a refused OK or a Cancel leaves it as it was.
  Chosen.Distribution = QtTextToModel(item->text());
  const std::string suffix = QtTextToModel(Suffix->currentText());
  // "(none)" becomes an empty suffix, while "B" stays "B".
  Chosen.Suffix = suffix == NoSuffix ? std::string() : suffix;
  Chosen.ReplaceAll = ReplaceAll->isChecked();
  accept();
}

void TEventCreateForm::btnHelpClick() { PlatformServices().Help->ShowHelpContext(EventLookupHelp); }
