// The list-box enumeration choice.
#include "forms/Input5.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/QtServices.h"

TInput5Frame::TInput5Frame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ListBox = new QListWidget(this);
  layout->addWidget(ListBox);
  setFocusProxy(ListBox);
}

// Shows names[first..last] and selects the first item; a negative last means up to the end, and
// both bounds are clamped to the array. With five names, first 1 and last -1, items 1 to 4 are
// listed and row 0 stands for index 1. No names leave an empty list.
void TInput5Frame::SetItems(const TDynamicStringArray& names, int last, int first) {
  ListBox->clear();
  const int end = last < 0 ? static_cast<int>(names.size()) - 1
                           : std::min(last, static_cast<int>(names.size()) - 1);
  first = std::max(first, 0);
  QStringList items;
  for (int i = first; i <= end; ++i) items.append(ModelTextToQt(names[i]));
  if (SortItems) {
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
  }
  ListBox->addItems(items);
  if (ListBox->count() > 0) ListBox->setCurrentRow(0);
  IndexOffset = first;
  OrdinalNames.clear();
  // Sorting breaks the link between row and index, so the names are kept by their original index
  // for GetIndex; slots below first stay blank.
  if (SortItems) {
    OrdinalNames.resize(std::max(end + 1, 0));
    for (int i = first; i <= end; ++i) OrdinalNames[i] = names[i];
  }
}

// Returns the index into the names given to SetItems, or -1 without a selected item. SortItems
// must be the same as when SetItems ran, since it decides how the row is read.
int TInput5Frame::GetIndex() const {
  const int row = ListBox->currentRow();
  if (row < 0 || ListBox->currentItem() == nullptr || !ListBox->currentItem()->isSelected())
    return -1;
  if (!SortItems) return row + IndexOffset;
  const std::string text = GetText();
  // Looks the text up by original index: "None", "Sand", "Clay" from 1 show as Clay, Sand, and row
  // 0 gives 2. Of equal names the lowest index wins.
  for (std::size_t ordinal = 0; ordinal < OrdinalNames.size(); ++ordinal)
    if (static_cast<int>(ordinal) >= IndexOffset && OrdinalNames[ordinal] == text)
      return static_cast<int>(ordinal);
  return -1;
}

std::string TInput5Frame::GetText() const {
  const QListWidgetItem* item = ListBox->currentItem();
  return item != nullptr && item->isSelected() ? QtTextToModel(item->text()) : std::string();
}

void TInput5Frame::SetText(const std::string& text) {
  const QList<QListWidgetItem*> found =
      ListBox->findItems(ModelTextToQt(text), Qt::MatchFixedString);  // any case
  if (found.isEmpty()) {
    // An unknown text leaves nothing selected, so GetIndex gives -1 and GetText an empty string.
    ListBox->setCurrentRow(-1);
    ListBox->clearSelection();
  } else {
    ListBox->setCurrentItem(found.front());
  }
}

bool TInput5Frame::CanFocus() const { return ListBox->isEnabled() && ListBox->isVisible(); }

void TInput5Frame::SetFocus() {
  if (CanFocus()) ListBox->setFocus(Qt::OtherFocusReason);
}
