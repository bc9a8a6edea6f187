// The link editor's File tab: choosing an external hydrograph file, reading it, and listing its
// hydrographs and events.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "editors/LinkEdit.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "runoff/ExtData.h"
#include "runoff/Link.h"
#include "forms/FileDialogs.h"
#include "forms/Input1.h"
#include "forms/Input2.h"

namespace {

// Reads the external hydrograph file named on the File tab and lists its hydrographs and events. A
// file chosen in the dialog, a name typed in the field and the selection of the file link type all
// lead to LoadFile, which fills the hydrograph list and then calls ImportHydroFieldChange for the
// events and the time span. LoadedFile is set only after a complete read, and ApplyTabs refuses
// the tab without it.
constexpr const char* FileFilter =
    "Pluvexis hydrograph file (*.pxe)|*.pxe|Text hydrograph file (*.txt)|*.txt|CSV hydrograph file (*.csv)|*.csv";
// Same number as FileHelp in LinkEdit.cpp; change both together.
constexpr int FileTabHelp = 4730;

void ShowComment(QLabel* label, const std::string& text, bool error) {
  // Model texts separate lines with a carriage return, while a QLabel breaks at a line feed.
  label->setText(ModelTextToQt(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  label->setStyleSheet(error ? QStringLiteral("color: red") : QString());
}

}  // namespace

void TLinkEditForm::btnSelectFileClick() {
  const std::string current = NativeFileName(ImportFile->GetText());
  std::string folder = ExtractFilePath(MyProject->ResolveFileName(current, ""));
  // A name whose folder does not exist opens the dialog in the project's folder instead.
  if (!FolderExists(folder)) folder = MyProject->Path;
  TFileDialogRequest request;
  request.Title = "Select File to Import";
  request.Folder = folder;
  request.FileName = ExtractFileName(current);
  request.Filter = FileFilter;
  request.DefaultExt = "pxe";
  request.MustExist = true;
  request.FilterIndex = FilterIndex(FileFilter, ExtractFileExt(current), 1);
  std::string chosen;
  if (!FileDialogs().OpenFile(request, chosen)) return;
  // Set even when the same file is picked again, so Apply has the results worked out anew.
  FFileChosen = true;
  ImportFile->SetText(MyProject->RelativeFileName(chosen));
  ImportFile->Field->setModified(false);
  LoadFile({});
}

void TLinkEditForm::LoadFile(const std::string& hydroName) {
  // Everything from the previous file is dropped first, so an empty name or a failed read cannot
  // leave old results on the tab.
  LoadedFile.reset();
  ImportHydro->Field->clear();
  EventListBox->clear();
  FileComment->clear();
  HgraphComment->clear();
  const std::string name = ImportFile->GetText();
  if (name.empty()) return;
  try {
    auto file = std::make_unique<TExtData>(name, *MyProject);
    ShowComment(FileComment, file->Comment, false);
    for (int32_t i = 0; i < file->HydroCount(); ++i) ImportHydro->AddItem(file->GetHydro(i).Name);
    // The multi-event choice is offered only when the first hydrograph carries no event name.
    if (file->HydroCount() > 0 && file->GetHydro(0).EventName().empty()) ImportHydro->AddItem(MultiEventName);
    LoadedFile = std::move(file);
  } catch (const std::exception& error) {
    ShowComment(FileComment, error.what(), true);
    return;
  }
  ImportHydro->SetText(hydroName);
  // A name that selects nothing, such as the empty one passed after the dialog, falls back to the
  // first entry.
  if (ImportHydro->Field->currentIndex() < 0 && ImportHydro->Field->count() > 0)
    ImportHydro->Field->setCurrentIndex(0);
  ImportHydroFieldChange();
}

void TLinkEditForm::ImportHydroFieldChange() {
  EventListBox->clear();
  HgraphComment->clear();
  if (!LoadedFile) return;
  const std::string chosen = ImportHydro->GetText();
  const bool multiEvent = SameText(chosen, MultiEventName);
  const THydro* first = nullptr;
  for (int32_t i = 0; i < LoadedFile->HydroCount(); ++i) {
    const THydro& hydro = LoadedFile->GetHydro(i);
    std::string item;
    // In multi-event mode the hydrograph names themselves are listed. Otherwise the name selects:
    // with A for 2-yr, A for 10-yr and B, choosing A lists 2-yr and 10-yr.
    if (multiEvent)
      item = hydro.Name;
    else if (SameText(hydro.Name, chosen))
      item = hydro.EventName().empty() ? "(all events)" : hydro.EventName();
    else
      continue;
    EventListBox->addItem(ModelTextToQt(item));
    if (first == nullptr) first = &hydro;
  }
  if (EventListBox->count() == 0) EventListBox->addItem(QStringLiteral("(none)"));
  if (first == nullptr) return;
  const TUnit& time = MyProject->GetIOUnit("RealTime");
  const TUnit& step = MyProject->GetIOUnit("TimeInc");
  // n points span n - 1 steps: a start of 0, 101 points and a step of 360 end at 36000.
  const double end = first->T0() + (first->Count() - 1) * first->Dt();
  ShowComment(HgraphComment,
              "Span= " + time.FormatValue(first->T0(), false) + " to " + time.FormatValue(end, true) + "\r" +
                  std::to_string(first->Count()) + " points   dt= " + step.FormatValue(first->Dt(), true),
              false);
}

// The list is for display only, so a click is undone and explained.
void TLinkEditForm::EventListBoxClick() {
  EventListBox->clearSelection();
  EventListBox->setCurrentRow(-1);
  ShowMessageDlg("Event will be automatically selected\rto match active rainfall event.", mtInformation, mbOK, {},
                 mrNone, 0, FileTabHelp);
}
