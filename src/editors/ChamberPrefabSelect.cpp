// The prefab chamber model chooser.
#include "editors/ChamberPrefabSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "reports/ChamberReport.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input2.h"

namespace {

// The model's comment, wrapped: as tall as its lines need at the width it is given, so that a
// fixed-size dialog grows for a fourth line instead of cutting the text into the row below.
class TCommentLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const int needed = std::max(3 * fontMetrics().height(), heightForWidth(width()));
    if (needed != minimumHeight()) setMinimumHeight(needed);
  }
};

}  // namespace

TChamberPrefabSelectFrame::TChamberPrefabSelectFrame(QWidget* parent) : QWidget(parent) {
  Model = new TInput2Frame(this, "&Model:");
  Model->setToolTip("Chamber model");
  MySize = new TInput2Frame(this, "&Size:");
  MySize->setToolTip("Chamber size (if applicable)");
  MySize->Sorted = false;
  Comment = new TCommentLabel(this);
  Comment->setWordWrap(true);
  Comment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The fields above decide the width; the comment only wraps within it.
  Comment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  Comment->setMinimumHeight(3 * Comment->fontMetrics().height());
  ViewChamber = new QPushButton("View", this);
  ViewChamber->setToolTip("View cross-section and details for this chamber");
  WebHelp = new QPushButton("Web Help", this);
  WebHelp->setToolTip("View online help for this chamber");
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Model, 0, 0);
  layout->addWidget(ViewChamber, 0, 1);
  layout->addWidget(MySize, 1, 0);
  layout->addWidget(WebHelp, 1, 1);
  layout->addWidget(Comment, 2, 0, 1, 2);
  connect(Model->Field, &QComboBox::activated, this, [this] { RunHandler([this] { ModelFieldChange(); }); });
  connect(MySize->Field, &QComboBox::activated, this, [this] { RunHandler([this] { SizeFieldChange(); }); });
  connect(ViewChamber, &QPushButton::clicked, this, [this] { RunHandler([this] { ViewChamberClick(); }); });
  connect(WebHelp, &QPushButton::clicked, this, [this] { RunHandler([this] { WebHelpClick(); }); });
}

TChamberPrefabSelectFrame::~TChamberPrefabSelectFrame() = default;

void TChamberPrefabSelectFrame::Init(TPond* node, const std::string& model, int flags, const std::string& size) {
  FNode = node;
  FProject = node ? node->Project : nullptr;
  FFlags = flags | (Settings().AllChambers ? 0 : DataFileSkipHidden);
  LoadModel(model, size);
  FillModels(FDefinition ? FDefinition->Model : model);
  Model->AttachDropDownTree();
}

void TChamberPrefabSelectFrame::FillModels(const std::string& name) {
  TBusyCursorScope busy;
  Model->AddDataFiles(GetChambersFolder() + "*.pxc", FFlags);
  if (FProject) Model->AddDataFiles(FProject->Path + "*.pxc", 0);
  // Without a model none is shown: a model in the combo is always the one loaded.
  if (!Trim(name).empty())
    Model->AddAndSelect(name);
  else
    Model->SetText({});
}

void TChamberPrefabSelectFrame::ShowFault(const std::string& message) {
  Comment->setStyleSheet("color: red;");
  Comment->setText(ModelTextToQt(message));
}

void TChamberPrefabSelectFrame::LoadModel(const std::string& model, const std::string& size) {
  FDefinition.reset();
  WebHelp->setEnabled(false);
  FUrl.clear();
  if (Trim(model).empty() || !FNode) {
    Comment->clear();
    MySize->SetEnabled(false);
    return;
  }
  auto definition = std::make_unique<TChamberPrefab>(FNode);
  definition->Model = model;
  definition->SetSize(size);
  try {
    definition->Validate();
    MySize->Field->clear();
    MySize->SetEnabled(definition->SizeCount() > 1);
    for (const std::string& name : definition->Def.Sizes) MySize->AddItem(name);
    FDefinition = std::move(definition);
    SelectSize(size.empty() ? FDefinition->Size : size);
    FDefinition->Length = FDefinition->EffectiveLength();
    ShowDescription();
    FUrl = FDefinition->Def.Url;
  } catch (const std::exception& error) {
    const TChamberPrefab* read = definition ? definition.get() : FDefinition.get();
    FUrl = read ? read->Def.Url : std::string();  // what was read before the fault
    FDefinition.reset();
    ShowFault(error.what());
  }
  WebHelp->setEnabled(!FUrl.empty());
}

void TChamberPrefabSelectFrame::ShowDescription() {
  if (!FDefinition) return;
  const auto lines = FDefinition->SystemDescription();
  Comment->setStyleSheet({});
  Comment->setText(ModelTextToQt(FDefinition->CatalogText() + "\r" + lines[0] + "\r" + lines[1]).replace('\r', '\n'));
}

void TChamberPrefabSelectFrame::ModelFieldChange() { LoadModel(Model->GetText(), FSize); }

void TChamberPrefabSelectFrame::SizeFieldChange() {
  if (!FDefinition) return;
  try {
    FDefinition->SetSize(GetSize());
    FDefinition->Validate();
    if (FDefinition->Def.MultiLength) {
      // Lengths that depend on the size come back to the file's for the new one.
      FDefinition->Length = FDefinition->Def.Length.Outside;
      FDefinition->RowAdjust = FDefinition->Def.RowAdjust;
    }
    ShowDescription();
  } catch (const std::exception& error) {
    ShowFault(error.what());
  }
}

void TChamberPrefabSelectFrame::SelectSize(const std::string& size) {
  if (Trim(size).empty()) return;
  MySize->SetText(size);
  FSize = size;
}

std::string TChamberPrefabSelectFrame::GetSize() {
  if (!MySize->Field->isEnabled()) return {};
  FSize = MySize->GetText();
  return FSize;
}

void TChamberPrefabSelectFrame::ViewChamberClick() {
  TChamberReportForm viewer(FProject, GetSize(), Model->GetText(), this);
  const bool ok = viewer.exec() == QDialog::Accepted;
  if (!ok && !viewer.Edited) return;
  // Chamber files may have changed: list and load again, and the node is recalculated. The load
  // goes through the combo's pick signal, so that an owner's handler on it (the dialog's length
  // and description, the wizard's layout) takes the reloaded model too.
  FillModels(Model->GetText());
  emit Model->Field->activated(Model->Field->currentIndex());
  if (FNode) FNode->Changed(true, true, true);
}

void TChamberPrefabSelectFrame::WebHelpClick() {
  const std::string lower = LowerCase(FUrl);
  // Only a web address from the definition file reaches the desktop's opener.
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) PlatformServices().Shell->ShellOpen(FUrl);
}
