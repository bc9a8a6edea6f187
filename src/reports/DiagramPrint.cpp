// Printing the routing diagram as a document of its own, and its picture export's file dialog.
#include "reports/DiagramPrint.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Services.h"
#include "project/GivenFile.h"
#include "project/Project.h"
#include "project/ShowFailure.h"
#include "reports/ExportDialog.h"
#include "reports/Print.h"
#include "reports/Printer.h"

namespace {

constexpr int DiagramFileHelp = 5415;

// Puts the printer's orientation back when the command ends, however it ends.
class TOrientationKeeper {
public:
  TOrientationKeeper() : FSaved(Printer().Orientation()) {}
  ~TOrientationKeeper() { Printer().SetOrientation(FSaved); }
  TOrientationKeeper(const TOrientationKeeper&) = delete;
  TOrientationKeeper& operator=(const TOrientationKeeper&) = delete;

private:
  TPrinterOrientation FSaved;
};

}  // namespace

void PrintDiagramPage(TProject& project, bool all) {
  project.PrintDiagram(PrintCanvas(), GetPageRect(), all, HeaderDate(false));
}

bool PrintDiagramDocument(TProject& project) {
  if (!WaitForPrinter()) return false;
  TOrientationKeeper keeper;
  TPrinter& printer = Printer();
  const TDRect extents = project.GetExtents(true);
  printer.SetOrientation(extents.X2 - extents.X1 > extents.Y2 - extents.Y1
                             ? TPrinterOrientation::Landscape
                             : TPrinterOrientation::Portrait);
  printer.SetDocumentFolder(project.Path);
  printer.SetDocumentName(project.Name + " Diagram");
  if (!printer.SetupDialog()) return false;
  bool printed = false;
  RunShowingFailure([&] {
    try {
      SetPrinterColourMode();
      printer.SetTitle("Pluvexis Diagram");
      TBusyCursorScope busy;
      if (!printer.BeginDoc()) return;
      PrintDiagramPage(project, true);
      printer.EndDoc();
      printed = true;
    } catch (...) {
      printer.Abort();
      throw;
    }
  });
  return printed;
}

void ExportDiagramToChosenFile(TProject& project) {
  if (project.Nodes.Count() == 0) return;
  const std::vector<std::pair<std::string, std::string>> kinds = {{"Enhanced Metafile", ".emf"},
                                                                  {"Windows Metafile", ".wmf"},
                                                                  {"Bitmap", ".bmp"},
                                                                  {"Jpeg File", ".jpg"}};
  TSaveDialogRequest request;
  request.Title = "Print Diagram to File";
  request.HelpContext = DiagramFileHelp;
  request.Filter = ExportFilter(kinds);
  request.FilterIndex = 1;
  request.InitialFolder = project.Path;
  request.FileName = project.Name + " Diagram";
  const std::optional<TSaveDialogChoice> choice = SaveDialogHook().Ask(request);
  if (!choice) return;
  const int index = std::clamp(choice->FilterIndex, 1, int(kinds.size())) - 1;
  // The name typed is the file written, asked about when one stands there: a name of one of the
  // kinds is written as that kind ("Fig 3.jpg"), any other takes the chosen kind's extension after
  // whatever it has ("Fig 3.png" with the metafile chosen writes "Fig 3.png.emf").
  std::vector<std::string> extensions;
  for (const auto& kind : kinds) extensions.push_back(kind.second);
  std::size_t kind = 0;
  const std::string file = FileToWrite(choice->FileName, extensions, std::size_t(index), kind, "a picture");
  if (!file.empty()) project.ExportDiagram(file);
}
