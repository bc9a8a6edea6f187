// The layer verification dialog.
#include "exchange/forms/GroundVerify.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the three counts the caller has worked out and offers a tick box for each repair; it
// touches no layer itself, and the caller reads Create and Remove after the dialog is accepted.
TGroundVerifyForm::TGroundVerifyForm(QWidget* owner, int verified, int missing, int extra)
    : TDialog1Form(owner) {
  setObjectName(QStringLiteral("GroundVerifyForm"));
  setWindowTitle(QStringLiteral("Layer Verification"));
  btnHelp->hide();
  auto* layout = new QVBoxLayout(ClientArea);
  VerifiedLabel = new QLabel(QString::number(verified) + QStringLiteral(" Layers Verified"), ClientArea);
  MissingLabel = new QLabel(QString::number(missing) + QStringLiteral(" Missing Layers"), ClientArea);
  ExtraLabel = new QLabel(QString::number(extra) + QStringLiteral(" Extra Layers"), ClientArea);
  Create = new QCheckBox(QStringLiteral("Create"), ClientArea);
  Remove = new QCheckBox(QStringLiteral("Remove"), ClientArea);
  // With nothing missing the box is both greyed and unticked, so a count of 0 cannot ask for
  // creation.
  Create->setEnabled(missing > 0);
  Create->setChecked(missing > 0);
  // Remove starts unticked, so pressing OK straight away creates layers but deletes none.
  Remove->setEnabled(extra > 0);
  auto* missingRow = new QHBoxLayout();
  missingRow->addWidget(MissingLabel);
  missingRow->addStretch(1);
  missingRow->addWidget(Create);
  auto* extraRow = new QHBoxLayout();
  extraRow->addWidget(ExtraLabel);
  extraRow->addStretch(1);
  extraRow->addWidget(Remove);
  layout->addWidget(VerifiedLabel);
  layout->addLayout(missingRow);
  layout->addLayout(extraRow);
  layout->addStretch(1);
  resize(320, 160);
}
