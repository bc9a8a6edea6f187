// Visiting every modal dialog a command opens, also those opened from another dialog: each is
// handed to a visitor as it shows, then closed.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Closes every modal dialog and pop-up menu that opens while it lives: polled from the event
// loop, also from the loops of nested dialogs. A dialog the visitor is shown first may have its
// buttons pressed before it is closed.
class TModalCloser {
public:
  using TVisitor = std::function<void(QDialog&)>;
  explicit TModalCloser(TVisitor visit) : visit(std::move(visit)) { Poll(alive, this); }
  ~TModalCloser() { *alive = false; }
  TModalCloser(const TModalCloser&) = delete;
  TModalCloser& operator=(const TModalCloser&) = delete;

  std::vector<std::string> Closed;  // the class of each modal window closed, in order

private:
  static void Poll(const std::shared_ptr<bool>& alive, TModalCloser* closer) {
    QTimer::singleShot(5, [alive, closer] {
      if (!*alive) return;
      // The next poll first, so that a dialog opened from here is closed from its own loop.
      Poll(alive, closer);
      closer->CloseActive();
    });
  }

  void CloseActive() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || visiting.count(modal)) return;
    Closed.push_back(modal->metaObject()->className());
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) {
      modal->close();  // a window made modal, such as the comparison report
      return;
    }
    QPointer<QDialog> guard(dialog);
    visiting.insert(dialog);
    visit(*dialog);
    if (!guard) return;
    visiting.erase(dialog);
    if (dialog->isVisible()) dialog->reject();
  }

  TVisitor visit;
  std::set<QWidget*> visiting;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
