// The message dialog on screen: a modal Qt dialog that shows what the model worked out
// (caption, icon, text, buttons, Copy, Help, the check box) and reports the pressed button.
#pragma once

#include <QDialog>

#include <map>

#include "platform/MessageDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TMessageDialogForm : public QDialog {
  Q_OBJECT

public:
  explicit TMessageDialogForm(const TMessageDialogRequest& request, QWidget* parent = nullptr);

  // The button that returns the result code; null when the dialog has none.
  QPushButton* ButtonFor(int result) const;
  QPushButton* HelpButton() const { return btnHelp; }
  QLabel* MessageLabel() const { return lblMessage; }
  QCheckBox* DontShowCheckBox() const { return chkDontShow; }  // null without a check box
  TMessageDialogAnswer Answer() const;
  // Places the dialog, its whole title showing, in the middle of the screen that holds the window
  // it is shown from.
  void CenterOnScreen();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

private:
  void AddButtons(const TMessageDialogRequest& request, class QHBoxLayout* row);
  void ButtonClick(int result);
  void HelpClick();
  // The enabled button whose underlined letter the key types; null when none.
  QPushButton* MnemonicButton(const QKeyEvent& event) const;

  TMsgDlgButtons buttons;
  int helpContext;
  QLabel* lblMessage = nullptr;
  QCheckBox* chkDontShow = nullptr;
  QPushButton* btnHelp = nullptr;
  std::map<int, QPushButton*> resultButtons;
};

// The installed message-dialog hook of the program.
class TQtMessageDialog : public TMessageDialogHook {
public:
  TMessageDialogAnswer Show(const TMessageDialogRequest& request) override;
};
