// The note that explains a sketch's stretch mark.
#include "editors/SketchBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

#include "platform/qt/QtServices.h"
#include "reports/Dutils.h"
#include "forms/AppException.h"

QLabel* NewStretchNote(QWidget* parent) {
  auto* note = new QLabel(parent);
  note->setToolTip(QStringLiteral("The sketch is drawn taller than to scale to show a shallow section "
                                  "(General Settings: Enlarge Vertical Scale)"));
  note->setMinimumHeight(note->fontMetrics().height());
  return note;
}

void ShowStretchNote(QLabel& note, bool stretched) {
  const QString text = stretched ? ModelTextToQt(StretchKey) : QString();
  if (note.text() != text) note.setText(text);
}

void ConnectSketchButtons(QWidget* dialog, QPushButton* update, QCheckBox* automatic,
                          std::function<void(bool showErrors)> draw) {
  QObject::connect(update, &QPushButton::clicked, dialog, [draw] { RunHandler([&] { draw(true); }); });
  QObject::connect(automatic, &QCheckBox::clicked, dialog, [draw](bool on) {
    if (on) RunHandler([&] { draw(true); });
  });
}
