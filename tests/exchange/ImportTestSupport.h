// What the import tests share: a temporary folder, the shipped data folder, message dialogs
// answered and recorded, and a writer of TR-20 cards by column.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

// A line with each text starting at its column (counted from 1); blanks in between.
inline std::string Columns(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line;
  for (const auto& [column, text] : fields) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    line.replace(start, text.size(), text);
  }
  return line;
}

// The lines with a line (from 1) given again after another (0: before the first).
inline std::vector<std::string> WithLineAgain(std::vector<std::string> lines, int line, int after) {
  const std::string copy = lines[static_cast<std::size_t>(line - 1)];
  lines.insert(lines.begin() + after, copy);
  return lines;
}

// Lines joined with CR LF, as decks written on DOS have them.
inline std::string DeckText(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ImportTest : public ::testing::Test {
protected:
  ImportTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    ResetShellServices();
  }
  ~ImportTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  std::string Write(const std::string& name, const std::string& text) {
    WriteTestFile(Folder.Path + name, text);
    return Folder.Path + name;
  }

  std::string Shown() const { return Dialogs.Texts(); }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};
