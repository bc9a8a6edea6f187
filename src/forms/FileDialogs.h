// The open and save file dialogs as one replaceable service, so forms can be driven without a
// person at the screen (tests install their own answers).
#pragma once

#include <QStringList>

#include <string>

// What a file dialog shows. Filters are written "Description (*.ext)|*.ext|..."; file names are
// the file system's own bytes.
struct TFileDialogRequest {
  std::string Title;
  std::string Folder;       // where it starts
  std::string FileName;     // proposed name (save)
  std::string Filter;
  // Without the dot; added to a name chosen without extension. When the filter the user picks
  // names one extension ("*.rcn"), that one is added instead.
  std::string DefaultExt;
  bool MustExist = false;   // open: only an existing file is accepted
  int FilterIndex = 0;      // 1-based filter entry shown first; 0: the first
  std::string AcceptLabel;  // the OK button's caption when not the dialog's own
  int HelpContext = 0;      // the dialog's help topic; 0: none
};

class TFileDialogService {
public:
  virtual ~TFileDialogService() = default;
  // False when the user cancels; else the chosen file's full name.
  virtual bool OpenFile(const TFileDialogRequest& request, std::string& fileName);
  virtual bool SaveFile(const TFileDialogRequest& request, std::string& fileName);
};

// The installed dialogs (Qt's file dialogs while none is installed).
TFileDialogService& FileDialogs();
// Installs dialogs (not owned; null puts Qt's back) and returns the previous ones.
TFileDialogService* SetFileDialogs(TFileDialogService* service);

class TFileDialogsScope {
public:
  explicit TFileDialogsScope(TFileDialogService* service) : FPrevious(SetFileDialogs(service)) {}
  ~TFileDialogsScope() { SetFileDialogs(FPrevious); }
  TFileDialogsScope(const TFileDialogsScope&) = delete;
  TFileDialogsScope& operator=(const TFileDialogsScope&) = delete;

private:
  TFileDialogService* FPrevious;
};

// Where a dialog that opens or makes a project file starts (Open/Create, Save As): the current
// projects folder, the last one used, unless that is the sample projects folder the program ships
// (or none at all), then the user's home folder.
std::string NewProjectFolder();

// "Description (*.ext)|*.a;*.b|..." as the name filters every file dialog is given: Qt reads a
// filter's patterns from the parentheses that end it, parted at blanks, so each description keeps
// its text before its parentheses and lists its pattern part there, blank between patterns
// ("All TR-20 Files (*.dat *.inp)").
QStringList QtNameFilters(const std::string& filter);

class QFileDialog;
// Qt's own file dialog with every column of its detail view whole: the size column as wide as its
// widest text ("1023 bytes", which its first width cut to "528...tes"), the type and date columns
// as their entries in each folder listed, and the dialog widened to show them all, within its
// screen (at 1366 x 768 it opens too narrow for them). Nothing for a dialog of the desktop's own.
void FitFileDialog(QFileDialog& dialog);
