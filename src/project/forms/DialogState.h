// Dialog state strings: the check boxes, radio buttons and combo boxes of a form as one short
// text, kept in the settings to restore a dialog's options; and choosing a combo item by text.
#pragma once

#include <string>

class QComboBox;
class QWidget;

// Walks the form's check boxes, radio buttons and combo boxes in tab order (the focus chain, so
// controls inside nested containers come in the order the keyboard visits them) and writes one
// character each: "C"/"c" checked/unchecked box, "B"/"b" chosen/unchosen radio button, the
// combo's item index capped at 9, or "/" for no selection. Other widgets add nothing.
std::string GetDialogState(QWidget* form);

// Walks the same controls and consumes one character each. The character (any case) must be "C"
// for a check box, "B" for a radio button, "/" or a digit for a combo box; a mismatch or the end
// of the state stops the walk. Only enabled controls change: a box takes "C"/"c", a radio button
// is chosen by "B" ("b" changes nothing), a combo takes the index ("/" none; an index past its
// items leaves it as it is). True only when every control was walked and the whole state used.
bool SetDialogState(QWidget* form, const std::string& state);

// Selects the first item equal to the Windows-1252 text without regard to case and returns its
// index; else clears the selection and returns -1.
int SelectComboText(QComboBox* combo, const std::string& text);
