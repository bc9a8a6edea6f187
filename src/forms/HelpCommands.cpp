// Help addresses and the F1 key.
#include "forms/HelpCommands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "platform/PlatformSettings.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Utils.h"
#include "forms/AppException.h"
#include "forms/Dialog1.h"

namespace {

bool IsWebAddress(const std::string& text) {
  return text.find("://") != std::string::npos || text.rfind("mailto:", 0) == 0;
}

// A Help button the window shows, for windows that are no TDialog1Form.
QPushButton* HelpButtonOf(QWidget* window) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    if (caption == QLatin1String("Help") && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

class THelpKey : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        !watched->isWidgetType())
      return false;
    RunHandler([watched] { ShowHelpFor(static_cast<QWidget*>(watched)); });
    return true;
  }

private:
  static void ShowHelpFor(QWidget* widget) {
    QWidget* window = widget->window();
    if (auto* dialog = qobject_cast<TDialog1Form*>(window)) {
      dialog->btnHelpClick();
      return;
    }
    // A window of no topic of its own shown over a dialog (a message box the dialog asked)
    // answers with that dialog's topic, not the main window's beneath both.
    if (!qobject_cast<QMenu*>(window)) {
      for (QWidget* over = widget; over && over->property("helpContext").toInt() <= 0; over = over->parentWidget()) {
        if (auto* dialog = qobject_cast<TDialog1Form*>(over)) {
          dialog->btnHelpClick();
          return;
        }
      }
    }
    const int context = HelpContextOf(widget);
    if (context == 0 && !qobject_cast<QMenu*>(window)) {
      if (QPushButton* button = HelpButtonOf(window)) {
        button->click();
        return;
      }
    }
    PlatformServices().Help->ShowHelpContext(context);
  }
};

}  // namespace

std::string HelpAddress(const std::string& setting) {
  if (IsWebAddress(setting) || setting.rfind('/', 0) == 0) return setting;
  return HelpPagesFolder() + setting;
}

void OpenHelpAddress(const std::string& setting) {
  const std::string address = HelpAddress(setting);
  if (!IsWebAddress(address) && !FileExists(address)) {
    ShowMessageDlg("Help page not found:\r" + address, mtError, mbOK);
    return;
  }
  if (!PlatformServices().Shell->ShellOpen(address))
    ShowMessageDlg("Unable to open the help page:\r" + address, mtError, mbOK);
}

int HelpContextOf(QWidget* widget) {
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    const QAction* action = menu->activeAction();
    if (action && action->property("helpContext").toInt() > 0) return action->property("helpContext").toInt();
    // A menu of the menu bar answers with its own topic.
    return menu->menuAction()->property("helpContext").toInt();
  }
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (const int context = w->property("helpContext").toInt(); context > 0) return context;
  return 0;
}

void InstallHelpKey(QWidget* mainWindow, int mainWindowContext) {
  mainWindow->setProperty("helpContext", mainWindowContext);
  qApp->installEventFilter(new THelpKey(mainWindow));
}
