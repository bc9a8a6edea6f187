// The node picker: a node number typed or chosen from the project's nodes of one type, for
// creating, selecting, renumbering and routing nodes.
#pragma once

#include <string>

#include "project/Node.h"
#include "forms/Dialog1.h"

class QComboBox;
class QLabel;

class TPickNodeForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 950;

  // flags: TPickFlag bits; caption: the title (empty: the picker's own for the flags).
  TPickNodeForm(QWidget* parent, TProject* project, const TPickNode& pick, int flags,
                const std::string& caption);

  QLabel* labNumber;
  QComboBox* cbNumber;
  QLabel* labType;
  QComboBox* cbType;
  TPickNode Pick;  // the preset; after OK the number and type chosen

public slots:
  // The numbers of the project's nodes of the chosen type.
  void cbTypeChange();
  // The first failing check is shown and keeps the dialog open on the number box.
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  int FFlags;
  std::string FCaption;
  bool FShowing = false;  // the type list is being filled
  bool Accepts(const TNode& node) const;
};

// The node picker, modally; true on OK with the chosen number and type in the pick.
bool ShowPickNode(TProject* project, TPickNode& pick, int flags, const std::string& caption);
