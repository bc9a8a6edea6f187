// The save dialog of the table and graph exports and what follows it: the export folder and the
// format remembered, the chosen filter's extension forced on the name, and a confirmation before
// an existing file is replaced.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a save dialog is asked to show. Filters as "Description (*.ext)|*.a;*.b|...".
struct TSaveDialogRequest {
  std::string Title;
  int HelpContext = 0;
  std::string Filter;
  int FilterIndex = 1;  // 1-based
  std::string InitialFolder;
  std::string FileName;
};

// The user's choice: the name as typed (a full path) and the chosen filter.
struct TSaveDialogChoice {
  std::string FileName;
  int FilterIndex = 1;
};

// Shows save dialogs; a Qt file dialog in the program, scripted answers in tests.
class TSaveDialogHook {
public:
  virtual ~TSaveDialogHook() = default;
  // Empty when the user cancels.
  virtual std::optional<TSaveDialogChoice> Ask(const TSaveDialogRequest& request) = 0;
};

TSaveDialogHook& SaveDialogHook();
void SetSaveDialogHook(TSaveDialogHook* hook);  // not owned; null puts the Qt dialog back

// A save dialog filter of kinds {description, extension}: each kind shows its own extension and
// lists every kind's files ("Text File (*.txt)|*.csv;*.txt|...").
std::string ExportFilter(const std::vector<std::pair<std::string, std::string>>& kinds);

// Where an export goes: the file name with the chosen filter's extension, and that extension.
struct TExportTarget {
  std::string FileName;
  std::string Extension;  // ".emf", ".csv", ...
};

// Writes the file the user chose. A failure (a read-only folder, a full disk) is shown and the
// program carries on: it raises ENonFatal with the failure's text and help context.
void WriteChosenExport(const std::function<void()>& write);

// Asks for an export file, the filter of formatSetting's extension chosen first and the default
// name made safe, in the ExportPath setting's folder (else folder). On OK: ExportPath becomes the
// chosen folder (cleared when it is folder itself), formatSetting the chosen filter's extension,
// and the name takes that extension. Empty when the user cancels, or declines to replace an
// existing file.
std::optional<TExportTarget> ChooseExportFile(const std::string& title, int helpContext,
                                              const std::string& filter,
                                              std::string& formatSetting,
                                              const std::string& folder,
                                              const std::string& defaultName);
