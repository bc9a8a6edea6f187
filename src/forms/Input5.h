// The list-box form of an enumeration choice: names shown sorted or in ordinal order, the
// choice read back as the enumeration's ordinal.
#pragma once

#include <QWidget>

#include <string>

#include "project/PXTypes.h"

class QListWidget;

class TInput5Frame : public QWidget, public TFocusTarget {
  Q_OBJECT

public:
  explicit TInput5Frame(QWidget* parent);

  // Lists names[first..last] (last -1: to the end), sorted without regard to case when
  // SortItems is set, selects the first item and makes first the ordinal of the first name.
  void SetItems(const TDynamicStringArray& names, int last = -1, int first = 0);
  // The ordinal of the selected name (in a sorted list, the ordinal whose name equals it
  // exactly); -1 when nothing is selected or no name matches.
  int GetIndex() const;
  std::string GetText() const;  // empty when nothing is selected
  void SetText(const std::string& text);  // selects the item equal in any case, or nothing

  bool CanFocus() const override;
  void SetFocus() override;

  QListWidget* ListBox;
  bool SortItems = true;  // set by the owner before SetItems
  int IndexOffset = 0;
  // The names by ordinal, kept only for a sorted list; ordinals below the first are empty.
  TDynamicStringArray OrdinalNames;
};
