// The renumber dialog of several selected nodes: a numeric prefix moved by an amount, or a text
// prefix put in front or taken away.
#pragma once

#include <string>

#include "project/Project.h"
#include "forms/Dialog1.h"

class QLineEdit;
class QRadioButton;

class TRenumberForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 3030;

  // The caption "Renumber x Selected Nodes" with x the count.
  TRenumberForm(QWidget* parent, int selectedCount);

  QRadioButton* IncreaseButton;
  QRadioButton* DecreaseButton;
  QRadioButton* InsertButton;
  QRadioButton* RemoveButton;
  QLineEdit* InputField;

  TRenumberAction Action() const;
  std::string Input() const;

public slots:
  // OK only while the field is not empty.
  void EnableOK();
  void btnOKClick() override { accept(); }
};

// The renumber dialog for the project's selected nodes, again after every refusal, until it is
// cancelled or the renumbering succeeds. True when numbers changed.
bool RenumberSelectedNodes(TProject& project);
