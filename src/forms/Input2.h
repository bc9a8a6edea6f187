// The captioned drop-down choice: a list of names (files, nodes, events) in which a blank choice
// shows as a placeholder such as "(none)", or an enumeration whose items map to the ordinals of
// a program enumeration through an offset.
#pragma once

#include <QVariant>
#include <QWidget>

#include <string>

#include "project/PXTypes.h"
#include "project/Sutils.h"

class QComboBox;
class QLabel;
class TDropDownTree;

class TInput2Frame : public QWidget, public TFocusTarget {
  Q_OBJECT

public:
  TInput2Frame(QWidget* parent, const QString& caption);

  // Adds the text with its object (a blank text stands for BlankText, "(none)" unless the owner
  // set another first). Added items keep the list sorted, without regard to case. A text already
  // listed (exact comparison) only takes the object, when one is given.
  void AddItem(const std::string& text, const QVariant& object = {});
  // Adds the names of the data files matching the mask (see ListDataFiles), each with its file
  // date as its object; the choice then holds file names (FileNames).
  void AddDataFiles(const std::string& mask, int flags);
  // The item with the newest file date (the first on ties); empty and 0 when none is dated.
  void GetNewestFile(TNewestFile& newest) const;
  void AddAndSelect(const std::string& text);
  // The chosen (or, in an editable combo, typed) text; empty for BlankText.
  std::string GetText() const;
  // Selects the item equal to the text without regard to case (BlankText for a blank text). An
  // unlisted text leaves a list without selection and shows in an editable combo.
  void SetText(const std::string& text);
  // A text as the combo shows it (BlankText for a blank one).
  QString Shown(const std::string& text) const;
  // Makes the combo an unsorted list of names[first..last] (last -1: to the end), selects the
  // first item and makes first the ordinal of the first item.
  void SetItems(const TDynamicStringArray& names, int last = -1, int first = 0);
  // The ordinal of the chosen item; -1 when none is chosen.
  int GetIndex() const;
  void SetIndex(int ordinal);
  // Puts a drop-down tree of grouped names in place of the combo's list.
  TDropDownTree* AttachDropDownTree();
  // A combo whose text may be typed (true) or a pure list (false, the default).
  void SetEditable(bool editable);

  // TFocusTarget: forwarded to the combo.
  bool CanFocus() const override;
  void SetFocus() override;
  // Enables or disables the frame; a disabled choice shows no text.
  void SetEnabled(bool on);

  QLabel* Caption;
  QComboBox* Field;
  std::string BlankText;
  int IndexOffset = 0;
  bool Sorted = true;  // AddItem keeps the items sorted
  // The texts are names of files: shown and given back with every character kept
  // (FileNameToQt), not as model text, which holds neither a line break nor a character beyond
  // Windows-1252 of a name.
  bool FileNames = false;
  TDropDownTree* DropDownTree = nullptr;

private:
  int FindExact(const QString& text) const;  // from the end; -1 when absent
  std::string Given(const QString& text) const;  // a shown text as GetText gives it
};
