// The watershed setup dialog's commands on the covers and the drawing: choosing covers, checking
// the drawing's layers against them (creating and removing layers), the import files, and the
// project's own overrides (edited, cleared, saved to a file) and the settings of another project.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>

#include <filesystem>
#include <memory>
#include <set>

#include "editors/GroundTable.h"
#include "exchange/CadBridge.h"
#include "exchange/GroundOverrideFile.h"
#include "exchange/forms/GroundOverride.h"
#include "exchange/forms/GroundSet.h"
#include "exchange/forms/GroundVerify.h"
#include "exchange/forms/ImportStatus.h"
#include "platform/Exception.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/Subcat.h"
#include "forms/FileDialogs.h"
#include "forms/Input2.h"
#include "forms/InputUtils.h"
#include "forms/OtherProject.h"
#include "platform/qt/Attendance.h"

namespace {

// Most commands here share marks kept on the grid's rows: whether a cover is checked and whether
// the drawing has its layer. MarkPresentLayers opens the drawing through OpenDrawingForSetup and
// sets the layer marks; btnVerifyLayersClick then counts rows from them and passes the counts to
// ProcessLayers, which changes the drawing and updates the marks as it goes. The marks therefore
// have to be fresh before IsMissingRow or IsExtraRow is asked. The override commands work on the
// dialog's own FOverrides, and failures end in a message.
constexpr int SaveOverridesHelp = 6186;
constexpr int LoadSettingsHelp = 6178;
constexpr int DefaultLayerColour = 7;
// The order is tied to the source numbers, because SelectImportFile passes Source() as the filter
// index.
constexpr const char* ImportFileFilter = "CSV File (*.csv)|*.csv|DXF Drawing (*.dxf)|*.dxf|APR File (*.apr)|*.apr";

void BringProgramToFront(QWidget* window) {
  RaiseWindow(window);
  window->activateWindow();
}

void ShowFailure(const std::exception& error) {
  // Only the program's own Exception carries a help context; other errors are shown with 0.
  const auto* known = dynamic_cast<const Exception*>(&error);
  ShowMessageDlg(error.what(), mtError, mbOK, {}, mrNone, 0, known ? known->HelpContext : 0);
}

// Whether the layer is one of the drawing's (names after the first entry), in any case.
bool LayerPresent(const std::string& layer, const std::vector<std::string>& names) {
  // A cover without a layer name counts as absent, even if the drawing's list held a blank entry.
  if (Trim(layer).empty()) return false;
  for (std::size_t i = 1; i < names.size(); ++i)
    if (SameText(names[i], layer)) return true;
  return false;
}

// Text that is not a whole number, an empty one included, gives colour 7.
int LayerColour(const std::string& text) { return StrToIntDef(text, DefaultLayerColour); }

}  // namespace

// ---- Choosing covers ----

void TGroundSetForm::btnSelectActiveClick() {
  // Earlier checks are dropped first, so only covers in use by sub-areas end up checked.
  CNframe->CheckAll(false);
  // Thousands of sub-areas name a few covers: each is looked up in the table once.
  std::set<std::string> covers;
  for (TNode* node : MyProject->Nodes) {
    const auto* subcat = dynamic_cast<const TSubcat*>(node);
    if (subcat == nullptr) continue;
    for (int i = 0; i < subcat->SubAreaCount(); ++i) {
      const std::string& description = subcat->GetSubArea(i).Desc;
      // The soil group is cut off and case folded, so "Woods, Good, HSG B" and "Woods, Good, HSG
      // C" both become "woods, good" and are stored once. Without the marker, find gives npos and
      // substr keeps the whole text.
      covers.insert(LowerCase(description.substr(0, description.find(", HSG "))));
    }
  }
  for (const std::string& cover : covers) CNframe->CheckByName(true, cover, {});
}

// An empty result tells the caller that no marks were set: either opening failed, or the list held
// no more than its first entry, which is not a layer. The rows then keep their earlier marks.
std::vector<std::string> TGroundSetForm::MarkPresentLayers(bool checkPresent) {
  const std::vector<std::string> names = OpenDrawingForSetup();
  if (names.size() <= 1) return {};
  for (int row = 1; row < CNframe->RowCount(); ++row) {
    TLayerInfo info;
    CNframe->GetRowExtras(row, info);
    const bool present = LayerPresent(info.Layer, names);
    // Rows that cannot be selected keep their check state but still get their layer marks below.
    if (checkPresent && CNframe->IsSelectable(row)) CNframe->SetChecked(row, present);
    CNframe->SetHasLayer(row, present);
    CNframe->SetLayerVerified(row, true);
  }
  return names;
}

void TGroundSetForm::btnSelectExistentClick() {
  MarkPresentLayers(true);
  // Called once after all the rows, and also when the drawing could not be read.
  if (CNframe->OnChange) CNframe->OnChange();
}

// ---- Verifying the drawing's layers ----

namespace {

// A layer a checked cover also uses is never extra, whichever row names it.
bool UsedByCheckedRow(const TGroundTableFrame& frame, const std::string& layer) {
  for (int row = 1; row < frame.RowCount(); ++row) {
    TLayerInfo info;
    frame.GetRowExtras(row, info);
    if (frame.IsChecked(row) && SameText(info.Layer, layer)) return true;
  }
  return false;
}

// HasLayer is tested first, so rows with no layer name drop out. If an unchecked and a checked row
// both name the same layer, the unchecked one is not extra, and the layer is kept.
bool IsExtraRow(const TGroundTableFrame& frame, int row) {
  TLayerInfo info;
  frame.GetRowExtras(row, info);
  return frame.HasLayer(row) && !frame.IsChecked(row) && !UsedByCheckedRow(frame, info.Layer);
}

// A checked cover with a blank layer name is not missing, as there would be nothing to create.
bool IsMissingRow(const TGroundTableFrame& frame, int row) {
  TLayerInfo info;
  frame.GetRowExtras(row, info);
  return frame.IsChecked(row) && !frame.HasLayer(row) && !Trim(info.Layer).empty();
}

}  // namespace

void TGroundSetForm::btnVerifyLayersClick() {
  // The counts below rest on the marks this call sets, so nothing is counted when it returns no
  // names.
  if (MarkPresentLayers(false).empty()) return;
  int verified = 0, missing = 0, extra = 0;
  for (int row = 1; row < CNframe->RowCount(); ++row) {
    if (CNframe->HasLayer(row) && CNframe->IsChecked(row)) ++verified;
    if (IsMissingRow(*CNframe, row)) ++missing;
    if (IsExtraRow(*CNframe, row)) ++extra;
  }
  TGroundVerifyForm verify(this, verified, missing, extra);
  if (verify.exec() != QDialog::Accepted) return;
  const bool create = verify.Create->isEnabled() && verify.Create->isChecked();
  const bool remove = verify.Remove->isEnabled() && verify.Remove->isChecked();
  // -1 turns a pass off. With 3 missing and 2 extra rows and only Create ticked, the call is
  // ProcessLayers(3, -1).
  if (create || remove) ProcessLayers(create ? missing : -1, remove ? extra : -1);
}

// Layers are created first, then removed. When Step returns true the work stops there, and nothing
// already done is undone; the rows handled so far already carry their new marks.
void TGroundSetForm::ProcessLayers(int missing, int extra) {
  const std::string drawing = MyProject->ResolveFileName(FieldFileName(*AreaFile), {});
  std::vector<std::string> refused;
  try {
    TImportStatusForm status(this, "Processing layers");
    // The max calls keep a pass that is off from shortening the bar: 3 missing and -1 extra give 2
    // + 3 + 0 = 5.
    status.ProgressBar->setMaximum(2 + std::max(missing, 0) + std::max(extra, 0));
    if (status.Step("Opening " + drawing)) return;
    CadOpenDrawing(drawing, !DefaultInstall->isChecked());
    TCadBridge& bridge = GetCadBridge();
    for (int row = 1; missing >= 0 && row < CNframe->RowCount(); ++row) {
      if (!IsMissingRow(*CNframe, row)) continue;
      TLayerInfo info;
      CNframe->GetRowExtras(row, info);
      if (status.Step("Creating " + info.Layer)) return;
      bridge.CreateLayer(drawing, info.Layer, LayerColour(info.Color), "Pluvexis " + info.Desc);
      // Set only once CreateLayer has returned, so a row whose creation threw still counts as
      // missing.
      CNframe->SetHasLayer(row, true);
    }
    for (int row = 1; extra >= 0 && row < CNframe->RowCount(); ++row) {
      // Tested again for each row against the current marks, so a layer named by two unchecked
      // rows is not deleted a second time.
      if (!IsExtraRow(*CNframe, row)) continue;
      TLayerInfo info;
      CNframe->GetRowExtras(row, info);
      if (status.Step("Removing " + info.Layer)) return;
      // A layer that still holds drawing is kept; the others are removed all the same.
      try {
        bridge.DeleteLayer(drawing, info.Layer);
        // Each row naming the deleted layer loses its mark, not just the current one.
        for (int other = 1; other < CNframe->RowCount(); ++other) {
          TLayerInfo same;
          CNframe->GetRowExtras(other, same);
          if (SameText(same.Layer, info.Layer)) CNframe->SetHasLayer(other, false);
        }
      } catch (const Exception& error) {
        // Only Exception is collected here; another kind of error reaches the outer handler and
        // ends the pass.
        refused.push_back(error.Message);
      }
    }
    status.Finish();
  } catch (const std::exception& error) {
    // The status form lives inside the try block, so it is already destroyed when the message
    // appears.
    BringProgramToFront(this);
    ShowFailure(error);
    return;
  }
  if (!refused.empty()) {
    std::string text;
    // One message covers all refusals, a line for each layer.
    for (const std::string& line : refused) text += (text.empty() ? "" : "\r") + line;
    ShowMessageDlg(text, mtWarning, mbOK);
  }
}

// ---- The drawing ----

std::vector<std::string> TGroundSetForm::OpenDrawingForSetup() {
  std::vector<std::string> names;
  try {
    const std::string file = Trim(QtTextToModel(AreaFile->text()));
    // Thrown to the handler below, so a blank field is reported the same way as a drawing that
    // fails to open.
    if (file.empty()) throw Exception("Drawing file not specified");
    const std::string drawing = MyProject->ResolveFileName(file, {});
    if (!FileExists(drawing)) throw Exception("File does not exist:\r" + drawing);
    CadOpenDrawing(drawing, !DefaultInstall->isChecked());
    names = GetCadBridge().LayerNames(drawing);
    BringProgramToFront(this);
  } catch (const std::exception& error) {
    BringProgramToFront(this);
    ShowFailure(error);
    return {};
  }
  return names;
}

void TGroundSetForm::OpenNowClick() { OpenDrawingForSetup(); }

void TGroundSetForm::SelectImportFile(QLineEdit* field) {
  const std::string current = MyProject->ResolveFileName(FieldFileName(*field), {});
  TFileDialogRequest request;
  request.Title = "Select File To Import:";
  const std::string folder = ExtractFilePath(current);
  // Falls back to the project's folder when the field names no folder or one that does not exist.
  request.Folder = !folder.empty() && std::filesystem::is_directory(folder) ? folder : MyProject->Path;
  request.FileName = ExtractFileName(current);
  request.Filter = ImportFileFilter;
  request.FilterIndex = Source();
  request.MustExist = true;
  std::string chosen;
  // The choice is stored relative to the project; cancelling leaves the field as it was.
  if (FileDialogs().OpenFile(request, chosen))
    field->setText(FileNameToQt(MyProject->RelativeFileName(chosen)));
}

void TGroundSetForm::btnAreaFileClick() { SelectImportFile(AreaFile); }
void TGroundSetForm::btnTcFileClick() { SelectImportFile(TcFile); }

// ---- The project's own overrides ----

void TGroundSetForm::CNframeGridDblClick() {
  if (!CNframe->HasDataCell()) return;
  const std::string key = CNframe->GetSelectedKey();
  if (key.empty()) return;
  TGroundOverrideForm form(*this, key);
  // The result is not used, so nothing is applied here after the form closes.
  form.exec();
}

void TGroundSetForm::btnClearOverridesClick() {
  if (FOverrides.empty()) {
    ShowMessageDlg("No manual overrides present.", mtInformation, mbOK);
    return;
  }
  if (ShowMessageDlg("Remove all manual ground-cover\roverrides for this project?", mtConfirmation,
                     mbOK | mbCancel) != mrOk)
    return;
  FOverrides.clear();
  // The table has to be built anew without the cleared overrides; the checked covers survive this.
  RebuildKeepingChecks();
}

void TGroundSetForm::btnSaveOverridesClick() {
  if (FOverrides.empty()) {
    ShowMessageDlg("No manual overrides present.", mtInformation, mbOK);
    return;
  }
  TFileDialogRequest request;
  request.Title = "Save overrides to file";
  request.Folder = MyProject->Path;
  request.FileName = "CO-Custom.txt";
  request.Filter = "Ground Cover Overrides (CO*.txt)|CO*.txt";
  request.HelpContext = SaveOverridesHelp;
  std::string fileName;
  if (!FileDialogs().SaveFile(request, fileName)) return;
  fileName = FileToWrite(fileName, ".txt", "a ground cover overrides file", fileName);
  // An empty name from FileToWrite means that nothing is to be written.
  if (fileName.empty()) return;
  try {
    SaveGroundOverrideFile(fileName, MyProject->Path, OverrideFile->GetText(), FOverrides);
  } catch (const std::exception& error) {
    ShowMessageDlg(std::string("Unable to save overrides:\r") + error.what(), mtError, mbOK);
    return;
  }
  // Reached only after a successful save, so the list never gains a file that failed to write.
  // FOverrides keeps its rows.
  OverrideFile->AddItem(MyProject->RelativeFileName(fileName));
}

void TGroundSetForm::btnLoadSettingsClick() {
  std::string fileName;
  if (!ChooseOtherProject("Load watershed settings from another project", MyProject->Path, fileName,
                          LoadSettingsHelp))
    return;
  TProject other;
  other.Path = ExtractFilePath(fileName);
  // Read for its settings alone: what its records repeat or leave unresolved is not this project's.
  LoadProjectFromFile(other, fileName, lmNoNodes, lsNoRecordNotes);
  // The other project exists only until this method returns, so the dialog must not hold on to a
  // reference to it.
  LoadFromProject(other);
}
