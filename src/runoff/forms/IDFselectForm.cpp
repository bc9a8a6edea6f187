// The IDF selection dialog: the picked file is read at once, its events listed and ticked, and
// the reason shown in red when it cannot be read.
#include "runoff/forms/IDFselectForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "runoff/IDF.h"
#include "runoff/forms/RainfallFormUtils.h"

TIDFselectForm::TIDFselectForm(TProject* project, QWidget* parent)
    : QDialog(parent), MyProject(project) {
  setWindowTitle(tr("Select IDF File"));
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  IDFfile = new QComboBox(this);
  fields->addRow(tr("&Rainfall IDF File:"), IDFfile);
  IDFComment1 = new QLabel(tr("(not selected)"), this);
  IDFComment1->setWordWrap(true);
  fields->addRow(IDFComment1);
  EventList = new QListWidget(this);
  fields->addRow(EventList);
  EventSuffix = new QLineEdit(this);
  fields->addRow(tr("Suffix (optional):"), EventSuffix);
  layout->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  btnViewIDF = new QPushButton(tr("&View IDF"), this);
  btnOK = new QPushButton(tr("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnHelp = new QPushButton(tr("&Help"), this);
  buttons->addWidget(btnViewIDF);
  buttons->addStretch();
  for (QPushButton* button : {btnOK, btnCancel, btnHelp}) buttons->addWidget(button);
  layout->addLayout(buttons);

  connect(IDFfile, &QComboBox::currentIndexChanged, this, &TIDFselectForm::IDFfileFieldChange);
  connect(btnViewIDF, &QPushButton::clicked, this, &TIDFselectForm::btnViewIDFClick);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, &TIDFselectForm::btnHelpClick);
  btnOK->setEnabled(false);
}

TIDFselectForm::~TIDFselectForm() = default;

void TIDFselectForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TIDFselectForm::FormShow() {
  EventList->clear();
  FillIdfPicker(IDFfile, *MyProject, {});
  SelectIdfFile();
}

void TIDFselectForm::SelectIdfFile(const std::string& name) {
  Idf.reset();
  Idf = SelectIdfInto(IDFfile, EventList, IDFComment1, *MyProject, name, nullptr);
  btnOK->setEnabled(Idf != nullptr);
}

TStringList TIDFselectForm::CheckedEvents() const { return CheckedItems(EventList); }

std::string TIDFselectForm::Suffix() const { return Trim(QtTextToModel(EventSuffix->text())); }

void TIDFselectForm::btnViewIDFClick() {
  ViewIdfFile(MyProject, PickerText(IDFfile));
  // The viewer may have changed or added files.
  SelectIdfFile(PickerText(IDFfile));
}

void TIDFselectForm::btnHelpClick() { PlatformServices().Help->ShowHelpContext(HelpContext); }
