// The Project > Import commands that make a new project from another program's input: a TR-20
// file, or an earlier project stored as record files.
#pragma once

#include <string>
#include <vector>

class QWidget;
class TProject;

// What the import commands need of the window that runs them (the main window gives itself):
// a parent for their dialogs, the projects open now, which an import never writes over, and
// opening the new project.
class TImportHost {
public:
  virtual ~TImportHost() = default;
  virtual QWidget* Window() = 0;
  virtual const std::vector<TProject*>& OpenProjects() const = 0;
  // Opens the project file and makes it the current project; null when it could not be opened
  // (the opening said why).
  virtual TProject* OpenImportedProject(const std::string& fileName) = 0;
  // Fits the current project's diagram to the window, as Zoom Full does.
  virtual void ShowWholeDiagram() = 0;
};

// Open dialog "Select TR-20 File:" starting in the TR20Path setting; the chosen file's folder
// is stored back. Empty when cancelled.
std::string SelectTR20File();
// Asks for a TR-20 file and the new project file, imports under the status window and opens
// the new project. The project made, or none (cancelled or failed, said so).
TProject* ImportTR20Command(TImportHost& host);
// Shows the picker of earlier projects, asks for the new project file, converts and opens it.
TProject* ImportEarlierProjectCommand(TImportHost& host);
