// The lookup input.
#include "forms/Input4.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "forms/AppException.h"
#include "forms/FrameProject.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/InputUtils.h"

// The two signals differ: activated comes only from the user's own pick, while textChanged also
// comes when the program writes the number, so only the edit's handler has to check FWriting.
TInput4Frame::TInput4Frame(QWidget* parent, const std::string& lookupFile,
                           const std::string& unitKey)
    : QWidget(parent), FLookupFile(lookupFile) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  List = new TInput2Frame(this, QStringLiteral("Description"));
  List->SetEditable(true);
  List->Sorted = false;
  Edit = new TInput1Frame(this, QStringLiteral("Number"), unitKey);
  layout->addWidget(List);
  layout->addWidget(Edit);
  connect(List->Field, &QComboBox::activated, this, [this] {
    RunHandler([this] {
      LoadLookup();
      ListFieldChange();
    });
  });
  connect(Edit->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { EditFieldChange(); }); });
}

void TInput4Frame::LoadLookup() {
  if (FLoaded) return;
  TProject* project = GetFrameProject(this);
  if (project == nullptr) throw InternalError("MyProject not defined");
  if (FLookupFile.empty()) throw Exception("Lookup file not specified");
  // Set before the read, so a read that fails raises once and later calls return at the check
  // above; a missing project or file name raises every time.
  FLoaded = true;
  List->Field->clear();
  List->SetEditable(false);
  try {
    LoadLookupFile(Settings().DataFolder + FLookupFile, project->CalcSystem, Records);
  } catch (const Exception& e) {
    throw Exception(e.Message + "\rwhile loading lookup file " + FLookupFile, e.HelpContext);
  }
  // One item per record, in file order, so an item's index is its record's.
  for (const TLookupRecord& record : Records) List->Field->addItem(ModelTextToQt(record.Name));
}

std::string TInput4Frame::GetDescription() {
  LoadLookup();
  return List->GetText();
}

double TInput4Frame::GetValue() {
  LoadLookup();
  // The list's 16.1345 is shown as 16.13: the shown text stands for the list's value, so the
  // same surface gives the same factor however it was entered.
  if (FFilled && Edit->SameAsValue(*FFilled)) return *FFilled;
  // Reached after typing, which drops FFilled, or when the field no longer matches it: with
  // 16.1345 filled in, typing 16.2 returns the edit's own value.
  return Edit->GetValue();
}

void TInput4Frame::SetDescription(const std::string& text) {
  LoadLookup();
  List->SetText(text);
  // Selecting by program does not fire activated, so the number is filled in here.
  ListFieldChange();
}

void TInput4Frame::SetValue(double x) {
  LoadLookup();
  // Without the flag, the textChanged from this write would reach EditFieldChange and drop the
  // description.
  const TFlagScope writing(FWriting);
  Edit->SetValue(x);
  FFilled = x;
}

void TInput4Frame::ListFieldChange() {
  const TFlagScope writing(FWriting);
  const int index = List->Field->currentIndex();
  FFilled.reset();
  // The index is -1 when no item is chosen; then the number is blanked and FFilled stays empty, so
  // GetValue falls through to the edit.
  if (index < 0 || index >= static_cast<int>(Records.size()) || List->GetText().empty()) {
    Edit->SetText({});
  } else {
    Edit->SetValue(Records[index].Value);
    FFilled = Records[index].Value;
  }
}

void TInput4Frame::EditFieldChange() {
  if (FWriting) return;
  FFilled.reset();
  // This does not fire activated, so ListFieldChange does not run and blank the number being
  // typed.
  List->Field->setCurrentIndex(-1);
}
