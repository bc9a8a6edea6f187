// The question box service and its Qt default.
#include "forms/InputBox.h"

#include <QApplication>
#include <QInputDialog>

#include "platform/qt/QtServices.h"

namespace {

TInputBoxService QtBoxes;
// Null stands for Qt's own dialog, so InputBoxes needs no set-up before its first use.
TInputBoxService* Installed = nullptr;

}  // namespace

bool TInputBoxService::InputQuery(const std::string& title, const std::string& prompt,
                                  std::string& value) {
  bool ok = false;
  const QString answer = QInputDialog::getText(QApplication::activeWindow(), ModelTextToQt(title),
                                               ModelTextToQt(prompt), QLineEdit::Normal,
                                               ModelTextToQt(value), &ok);
  // On cancel value keeps the text it came with.
  if (ok) value = QtTextToModel(answer);
  return ok;
}

TInputBoxService& InputBoxes() { return Installed ? *Installed : QtBoxes; }

// The previous service is null when Qt's box was in use; passing that null back restores it, so
// nested installs must be undone in reverse order.
TInputBoxService* SetInputBoxes(TInputBoxService* service) {
  TInputBoxService* previous = Installed;
  Installed = service;
  return previous;
}
