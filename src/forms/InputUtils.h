// What the input frames share: typed text as model text, and the colours of a field that holds
// a bad value or stands disabled.
#pragma once

#include <QString>

#include <string>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Typed text as model text (Windows-1252). Every run of line breaks, tabs and other control
// characters becomes one blank, so a pasted text can never split a line of a project file.
std::string FieldTextToModel(const QString& text);
// The file name a field holds, as the file system has it (FileNameFromQt): as the program put it
// while the user has not edited it, blanks and line breaks at its ends included; typed text
// trimmed.
std::string FieldFileName(const QLineEdit& field);

// Colours a field: shown (the window colour, its text black or, when not valid, red) or blanked
// (background and text both in the button-face colour, so a disabled field shows no value). The
// colours hold in every state of the widget, disabled included.
void SetFieldColors(QWidget* field, bool shown, bool valid);
// Whether the field's text colour is the invalid red.
bool FieldShowsInvalid(const QWidget* field);
// Whether the field's text is drawn in its background colour (blanked).
bool FieldIsBlanked(const QWidget* field);

// Ctrl+Tab or Ctrl+Shift+Tab: the keys that turn a tabbed dialog's page wherever its focus is, so
// a grid or a cell editor passes them on instead of moving between its cells.
bool IsPageKey(const QKeyEvent& key);

// Sets a flag for the life of the scope (a guard against re-entry), then puts it back.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : FFlag(flag), FSaved(flag) { flag = true; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};
