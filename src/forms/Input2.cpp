// The captioned drop-down choice.
#include "forms/Input2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/QtServices.h"
#include "project/Sutils.h"
#include "forms/InputUtils.h"
#include "forms/Trees.h"

namespace {

// Fills a combo box with names or with the items of an enumeration, and translates between what it
// shows and what callers store. Text goes in through Shown, which puts BlankText in place of a
// blank, and GetText turns BlankText back into an empty string. An item may carry an object, such
// as the file date that AddDataFiles stores and GetNewestFile reads. SetItems fills the box the
// other way, unsorted, with IndexOffset turning positions into ordinals for GetIndex and SetIndex.
constexpr int ObjectRole = Qt::UserRole;
constexpr int DroppedDownCount = 16;

}  // namespace

TInput2Frame::TInput2Frame(QWidget* parent, const QString& caption) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Caption = new QLabel(caption, this);
  Field = new QComboBox(this);
  Field->setMaxVisibleItems(DroppedDownCount);
  // Otherwise Enter in an editable combo would add the typed text to the list.
  Field->setInsertPolicy(QComboBox::NoInsert);
  Caption->setBuddy(Field);
  layout->addWidget(Caption);
  layout->addWidget(Field, 1);
  setFocusProxy(Field);
}

int TInput2Frame::FindExact(const QString& text) const {
  // Case counts here, so names differing only in case are listed separately, although SetText
  // ignores case.
  for (int i = Field->count() - 1; i >= 0; --i)
    if (Field->itemText(i) == text) return i;
  return -1;
}

QString TInput2Frame::Shown(const std::string& text) const {
  if (Trim(text).empty()) return ModelTextToQt(BlankText);
  return FileNames ? FileNameToQt(text) : ModelTextToQt(text);
}

std::string TInput2Frame::Given(const QString& text) const {
  return FileNames ? FileNameFromQt(text) : QtTextToModel(text);
}

void TInput2Frame::AddItem(const std::string& text, const QVariant& object) {
  // Must be filled in before Shown, which reads it for a blank text.
  if (BlankText.empty()) BlankText = "(none)";
  const QString item = Shown(text);
  if (const int present = FindExact(item); present >= 0) {
    if (object.isValid()) Field->setItemData(present, object, ObjectRole);
    return;
  }
  int position = Field->count();
  if (Sorted) {
    position = 0;
    // Relies on the items being sorted already. An equal text goes after its equals: "b" added to
    // "A", "B", "c" lands at position 2.
    while (position < Field->count() &&
           Field->itemText(position).compare(item, Qt::CaseInsensitive) <= 0)
      ++position;
  }
  Field->insertItem(position, item, object);
}

void TInput2Frame::AddDataFiles(const std::string& mask, int flags) {
  TObjectStringList files;
  ListDataFiles(files, mask, flags);
  // Set before the names are added, because Shown chooses the conversion by it.
  FileNames = true;
  for (const TObjectString& file : files) AddItem(file.Text, QVariant::fromValue<qint64>(file.Object));
}

void TInput2Frame::GetNewestFile(TNewestFile& newest) const {
  TObjectStringList files;
  for (int i = 0; i < Field->count(); ++i)
    files.push_back({Given(Field->itemText(i)), Field->itemData(i, ObjectRole).toLongLong()});
  ::GetNewestFile(files, newest);
}

void TInput2Frame::AddAndSelect(const std::string& text) {
  AddItem(text);
  SetText(text);
}

std::string TInput2Frame::GetText() const {
  const QString shown = Field->currentText();
  // The placeholder typed by hand into an editable combo also counts as blank.
  if (ModelTextToQt(BlankText) == shown) return {};
  return Field->isEditable() && !FileNames ? FieldTextToModel(shown) : Given(shown);
}

void TInput2Frame::SetText(const std::string& text) {
  const QString wanted = Shown(text);
  const int index = Field->findText(wanted, Qt::MatchFixedString);  // any case
  // An index of -1 clears the selection; an editable combo then gets the text in its edit line.
  Field->setCurrentIndex(index);
  if (index < 0 && Field->isEditable()) Field->setEditText(wanted);
}

void TInput2Frame::SetItems(const TDynamicStringArray& names, int last, int first) {
  Field->clear();
  SetEditable(false);
  Sorted = false;
  // With five names, last -1 and first 1, end is 4 and the items are names 1 to 4. The first item
  // then has ordinal 1. A last of 9 is cut to 4.
  const int end = last < 0 ? static_cast<int>(names.size()) - 1
                           : std::min(last, static_cast<int>(names.size()) - 1);
  for (int i = std::max(first, 0); i <= end; ++i) Field->addItem(ModelTextToQt(names[i]));
  Field->setCurrentIndex(Field->count() > 0 ? 0 : -1);
  IndexOffset = first;
}

int TInput2Frame::GetIndex() const {
  const int index = Field->currentIndex();
  // The case of no choice is kept apart, since with an offset of 1 it would come out as ordinal 0.
  return index < 0 ? -1 : index + IndexOffset;
}

void TInput2Frame::SetIndex(int ordinal) {
  const int index = ordinal - IndexOffset;
  // An ordinal outside the list clears the selection.
  Field->setCurrentIndex(index >= 0 && index < Field->count() ? index : -1);
}

TDropDownTree* TInput2Frame::AttachDropDownTree() {
  if (DropDownTree == nullptr) DropDownTree = CreateDropDownTree(Field);
  return DropDownTree;
}

void TInput2Frame::SetEditable(bool editable) {
  if (Field->isEditable() == editable) return;
  Field->setEditable(editable);
  if (editable) Field->setInsertPolicy(QComboBox::NoInsert);
}

bool TInput2Frame::CanFocus() const { return Field->isEnabled() && Field->isVisible(); }

void TInput2Frame::SetFocus() {
  if (CanFocus()) Field->setFocus(Qt::OtherFocusReason);
}

void TInput2Frame::SetEnabled(bool on) {
  setEnabled(on);
  Caption->setEnabled(on);
  // A combo disabled on its own keeps its colours; only the state of the frame changes them.
  if (!Field->testAttribute(Qt::WA_ForceDisabled)) SetFieldColors(Field, on, true);
}
