// The captioned numeric field of every dialog: a caption, an edit field and a units label, bound
// to a unit of measure by key. Values go in and out in internal calculation units; the field
// shows and parses them in the display unit the project's units sets give for the key.
#pragma once

#include <QWidget>

#include <string>

#include "project/PXTypes.h"

class QLabel;
class QLineEdit;
class TProject;
class TUnit;

// A caption as words for a message: the hot-key "&" removed ("&&" stands for one "&") and every
// ":" removed.
std::string StripCaption(const std::string& caption);
// x rounded to the nearest whole number, a value halfway between two going to the even one;
// clipped to the 32-bit range.
int32_t RoundHalfEven(double x);

class TInput1Frame : public QWidget, public TFocusTarget {
  Q_OBJECT

public:
  // unitKey: "*Name" binds a report unit, any other name an input unit, empty a text field.
  TInput1Frame(QWidget* parent, const QString& caption, const std::string& unitKey);

  // Binds the unit given at construction, once (also when the frame is first shown).
  void EnsureUnit();
  // Rebinds the frame to another unit key. A value the field shows in the old unit is shown again
  // in the new one; text the old unit could not read stays as typed. The unit comes from the
  // project of the nearest dialog around the frame, else it is the "??" placeholder.
  void SetUnitName(const std::string& key);

  void SetValue(double x);         // internal units
  void SetValueOrBlank(double x);  // 0 leaves the field empty
  void SetIntValue(int n);
  // Puts the text in the field unchanged, red when the unit would not accept it.
  void SetText(const std::string& text);
  // The field's text trimmed, line breaks and control characters made blanks. In a field of a
  // file name, the name as the file system has it (FileNameFromQt): a name put there by SetText
  // as it was, typed text trimmed.
  std::string GetText();
  // The value in internal units; raises EInputError "<caption> <reason>" naming the field.
  double GetValue();
  double GetValueOrZero();  // 0 for an empty field
  int32_t GetRoundedValue();
  // Whether the field shows exactly the value's formatted text (the user left it alone).
  bool SameAsValue(double x);
  const TUnit* GetUnit();
  TProject* Project() const { return FProject; }
  std::string CaptionText() const;

  // TFocusTarget: forwarded to the field.
  bool CanFocus() const override;
  void SetFocus() override;

  // Enables or disables the frame; a disabled field shows no value.
  void SetEnabled(bool on);
  // Enter and leaving the field: a numeric unit's text written back formatted, or marked red.
  void Reformat();

  QLabel* Caption;
  QLineEdit* Field;
  QLabel* Units;
  // The field holds a file name: shown and given back with every character kept (FileNameToQt),
  // not as model text, which holds neither a line break nor a character beyond Windows-1252 of
  // a name.
  bool FileNames = false;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FieldChange();
  void UpdateColors();

  std::string FUnitKey;  // the key to bind on first use; consumed by EnsureUnit
  const TUnit* FUnit = nullptr;
  TProject* FProject = nullptr;
  bool FValid = true;
  bool FShown = true;  // false while disabled (value hidden)
  QString FSetName;    // a file name as SetText put it
};
