// The small controls the node editors build their tabs from: a captioned field bound to a unit,
// added to a layout with its hint, and a push button that never takes Enter from the dialog.
#pragma once

#include <QLayout>
#include <QPushButton>
#include <QString>

template <class TFrame>
TFrame* AddField(QWidget* parent, QLayout* layout, const char* caption, const char* unitKey,
                 const char* hint = "") {
  auto* field = new TFrame(parent, QString::fromUtf8(caption), unitKey);
  if (*hint != 0) field->setToolTip(QString::fromUtf8(hint));
  layout->addWidget(field);
  return field;
}

inline QPushButton* NewButton(QWidget* parent, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setAutoDefault(false);
  return button;
}
