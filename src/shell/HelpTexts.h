// The Help menu's notes on the library files and the read-me file: each item opens its text file
// in the text viewer, and is hidden while the file is missing.
#pragma once

#include <string>

class QMenu;
class QWidget;

// The text files the Help menu offers, in menu order: caption, file name, word wrap.
struct THelpText {
  const char* Caption;
  std::string (*FileName)();
  bool WordWrap;
};
extern const THelpText HelpTexts[5];

// The list of software changes, opened in the browser.
std::string ChangesPage();

// Adds items first .. first + count - 1 to the menu; they open their file in a viewer owned by
// owner.
void AddHelpTextItems(QMenu* menu, QWidget* owner, int first, int count);
