// The node picker.
#include "shell/PickNode.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Exception.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"

namespace {

constexpr int DroppedLines = 16;

}  // namespace

TPickNodeForm::TPickNodeForm(QWidget* parent, TProject* project, const TPickNode& pick, int flags,
                             const std::string& caption)
    : TDialog1Form(parent, project), Pick(pick), FFlags(flags), FCaption(caption) {
  HelpContext = FormHelpContext;
  auto* layout = new QFormLayout(ClientArea);
  cbNumber = new QComboBox(ClientArea);
  cbNumber->setEditable(true);
  cbNumber->setInsertPolicy(QComboBox::NoInsert);
  cbNumber->setMaxVisibleItems(DroppedLines);
  cbNumber->setMinimumWidth(160);
  labNumber = new QLabel(QStringLiteral("Node &Number:"), ClientArea);
  labNumber->setBuddy(cbNumber);
  cbType = new QComboBox(ClientArea);
  labType = new QLabel(QStringLiteral("Show Node &Type:"), ClientArea);
  labType->setBuddy(cbType);
  layout->addRow(labNumber, cbNumber);
  layout->addRow(labType, cbType);
  connect(cbType, &QComboBox::currentIndexChanged, this, [this] {
    if (!FShowing) cbTypeChange();
  });
  MakePicker();
}

bool TPickNodeForm::Accepts(const TNode& node) const {
  if ((FFlags & PickInflow) && !node.TakesInflow()) return false;
  if ((FFlags & PickExcludeSelf) && node.Number == Pick.Number) return false;
  return true;
}

void TPickNodeForm::FormShow() {
  TDialog1Form::FormShow();
  FShowing = true;
  cbType->clear();
  cbType->addItem(QStringLiteral("(any)"));
  const TNodeType inflowTypes[] = {ntReach, ntPond, ntLink};
  const TNodeType allTypes[] = {ntSubcat, ntReach, ntPond, ntLink, ntText};
  if (FFlags & PickInflow)
    for (TNodeType type : inflowTypes) cbType->addItem(ModelTextToQt(NodeTypeToStr(type)));
  else
    for (TNodeType type : allTypes) cbType->addItem(ModelTextToQt(NodeTypeToStr(type)));
  cbType->setCurrentIndex(0);
  if ((FFlags & (PickNew | PickExisting)) && Pick.Type > ntAny) {
    const int index = cbType->findText(ModelTextToQt(NodeTypeToStr(Pick.Type)));
    if (index >= 0) cbType->setCurrentIndex(index);
  }
  FShowing = false;
  std::string title;
  if (FFlags & PickRenumber) {
    title = "Renumber Node " + Pick.Number;
  } else if (FFlags & PickNew) {
    title = "Create New Node";
    labType->setText(QStringLiteral("Node &Type:"));
  } else if (FFlags & PickExisting) {
    title = "Select Existing Node";
  } else {
    title = "Select Node";
  }
  setWindowTitle(ModelTextToQt(FCaption.empty() ? title : FCaption));
  cbNumber->setFocus();
  cbTypeChange();
}

void TPickNodeForm::cbTypeChange() {
  const std::string chosen = QtTextToModel(cbType->currentText());
  const bool any = cbType->currentIndex() <= 0;
  const QString typed = cbNumber->currentText();
  cbNumber->clear();
  if (FFlags & PickNew) cbNumber->setEditText(typed);
  if (MyProject)
    for (const TNode* node : MyProject->Nodes)
      if ((any || node->TypeName() == chosen) && Accepts(*node))
        cbNumber->addItem(ModelTextToQt(node->Number));
  const int index = cbNumber->findText(ModelTextToQt(Pick.Number), Qt::MatchFixedString);
  if (index >= 0 && !Pick.Number.empty())
    cbNumber->setCurrentIndex(index);
  else if (any && !Pick.Number.empty())
    cbNumber->setEditText(ModelTextToQt(Pick.Number));
  else if (!(FFlags & PickNew))
    cbNumber->setEditText({});
}

void TPickNodeForm::btnOKClick() {
  const std::string number = Trim(QtTextToModel(cbNumber->currentText()));
  const TNodeType type = cbType->currentIndex() <= 0
                             ? ntAny
                             : StrToNodeType(QtTextToModel(cbType->currentText()));
  if (!TryInput([&] {
        cbNumber->setFocus();
        const TNode* node = MyProject && !number.empty() ? MyProject->FindNode(number) : nullptr;
        const bool allowEmpty = FFlags & PickAllowEmpty;
        if (number.empty() && !allowEmpty) throw Exception("Please select a node!");
        if ((FFlags & PickNew) && node) throw Exception("Cannot select an existing node!");
        if ((FFlags & PickNew) && type <= ntAny) throw Exception("Please specify a node type!");
        if ((FFlags & PickExisting) && !node && (!number.empty() || !allowEmpty))
          throw Exception("Please select an existing node!");
        if ((FFlags & PickInflow) && node && !node->TakesInflow())
          throw Exception("This node cannot accept inflow!");
        if ((FFlags & PickRenumber) && node && !SameText(node->Number, Pick.Number))
          throw Exception("This number is already in use!");
      }))
    return;
  Pick.Number = number;
  Pick.Type = type;
  accept();
}

bool ShowPickNode(TProject* project, TPickNode& pick, int flags, const std::string& caption) {
  TPickNodeForm form(QApplication::activeWindow(), project, pick, flags, caption);
  if (form.exec() != QDialog::Accepted) return false;
  pick = form.Pick;
  return true;
}
