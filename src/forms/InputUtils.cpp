// Text and colours of the input frames.
#include "forms/InputUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "platform/qt/QtServices.h"

namespace {

const QColor InvalidRed(Qt::red);

// Covers the C0 range, DEL, the C1 range 0x80 to 0x9F, and Unicode's line and paragraph
// separators, which a pasted text can carry.
bool IsControl(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
}

}  // namespace

std::string FieldTextToModel(const QString& text) {
  QString clean;
  clean.reserve(text.size());
  bool inControls = false;
  for (QChar c : text) {
    if (IsControl(c)) {
      // Only the first control of a run adds a blank: "a\r\n\tb" becomes "a b". Real blanks are
      // copied as they are, so "a \tb" keeps two.
      if (!inControls) clean += QLatin1Char(' ');
      inControls = true;
    } else {
      clean += c;
      inControls = false;
    }
  }
  return QtTextToModel(clean);
}

std::string FieldFileName(const QLineEdit& field) {
  // QLineEdit sets the modified flag on typing and clears it in setText, which is how a name put
  // there by the program is told from a typed one.
  return FileNameFromQt(field.isModified() ? field.text().trimmed() : field.text());
}

void SetFieldColors(QWidget* field, bool shown, bool valid) {
  // Colours come from the application's palette, not the field's own, so repeated calls do not
  // build on colours set earlier.
  const QPalette standard = QApplication::palette(field);
  QPalette palette = field->palette();
  const QColor base = shown ? standard.color(QPalette::Active, QPalette::Base)
                            : standard.color(QPalette::Active, QPalette::Button);
  const QColor text = !shown ? base
                      : valid ? standard.color(QPalette::Active, QPalette::Text)
                              : InvalidRed;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // A field disabled on its own while its value is shown (a value worked out for the user)
    // reads greyed, as a disabled field does, so it does not pass for one that takes typing.
    const QColor groupText =
        group == QPalette::Disabled && shown && valid ? standard.color(QPalette::Disabled, QPalette::Text) : text;
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::Text, groupText);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::WindowText, text);
  }
  field->setPalette(palette);
}

bool FieldShowsInvalid(const QWidget* field) {
  // Works because SetFieldColors writes this exact red; a blanked field answers false even if its
  // value is bad.
  return field->palette().color(QPalette::Active, QPalette::Text) == InvalidRed;
}

bool FieldIsBlanked(const QWidget* field) {
  const QPalette& palette = field->palette();
  // Both groups must match, as SetFieldColors blanks every group alike.
  return palette.color(QPalette::Disabled, QPalette::Text) ==
             palette.color(QPalette::Disabled, QPalette::Base) &&
         palette.color(QPalette::Active, QPalette::Text) ==
             palette.color(QPalette::Active, QPalette::Base);
}

bool IsPageKey(const QKeyEvent& key) {
  // Qt reports Shift+Tab as Key_Backtab, so both key codes are tested.
  return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && (key.modifiers() & Qt::ControlModifier) &&
         !(key.modifiers() & Qt::AltModifier);
}
