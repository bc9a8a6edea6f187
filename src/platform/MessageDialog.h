// The hook through which the model asks the user a question: the model decides everything the
// message dialog shows; the installed hook only shows it and reports the answer.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Dialog kinds. Custom is shown as an error with a plain beep.
enum TMsgDlgType : uint8_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button set: bit i stands for button i.
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons mbYes = 1 << 0;
constexpr TMsgDlgButtons mbNo = 1 << 1;
constexpr TMsgDlgButtons mbOK = 1 << 2;
constexpr TMsgDlgButtons mbCancel = 1 << 3;
constexpr TMsgDlgButtons mbAbort = 1 << 4;
constexpr TMsgDlgButtons mbRetry = 1 << 5;
constexpr TMsgDlgButtons mbIgnore = 1 << 6;
constexpr TMsgDlgButtons mbAll = 1 << 7;
constexpr TMsgDlgButtons mbNoToAll = 1 << 8;
constexpr TMsgDlgButtons mbYesToAll = 1 << 9;  // shown as "Copy"
constexpr TMsgDlgButtons mbHelp = 1 << 10;
constexpr int MsgDlgButtonCount = 11;

// Result codes of the buttons (0: none).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;  // the Copy button

// Result code of button i of the set; Help (and an index out of range) has none.
int ButtonResult(int buttonIndex);
// The button an Enter key presses: OK, else Yes, else Retry, else the first button that closes
// the dialog other than Copy; mrNone when the set has no such button.
int DefaultResult(TMsgDlgButtons buttons);
// The button Escape presses: Cancel, else No, else OK; mrNone when there is none of them.
int CancelResult(TMsgDlgButtons buttons);

// Everything one dialog shows, as worked out by the model. Texts are Windows-1252; "\r" is a
// line break.
struct TMessageDialogRequest {
  std::string Caption;          // window title, e.g. "Pluvexis Error"
  std::string Text;             // prefix + message + suffix, as shown
  TMsgDlgType Kind = mtError;   // icon: warning, error, information or confirmation (never custom)
  TMsgDlgButtons Buttons = 0;   // the final set, Help, Ignore and Copy included
  std::string IgnoreCaption;    // caption of the Ignore button; empty: the standard one
  std::string CopyCaption;      // caption of the Yes-to-all button ("Copy")
  std::string CopyHint;         // its tool tip
  std::string CheckBoxCaption;  // empty: no check box
  int HelpContext = 0;          // topic of the Help button and F1; 0: none
  int SuppressBit = 0;          // 0: the message cannot be suppressed
  int SuppressedResult = mrNone;  // what the caller takes when the message is suppressed
  // The button Enter presses and an unattended run answers, for a question whose safe answer is
  // not the usual default; mrNone: DefaultResult(Buttons).
  int DefaultButton = mrNone;

  bool HasCheckBox() const { return !CheckBoxCaption.empty(); }
};

// What the user did: the pressed button's result code and whether the check box was ticked.
struct TMessageDialogAnswer {
  int Result = mrNone;
  bool CheckBoxChecked = false;
};

// Shows one message dialog modally. Implementations never throw.
class TMessageDialogHook {
public:
  virtual ~TMessageDialogHook() = default;
  virtual TMessageDialogAnswer Show(const TMessageDialogRequest& request) = 0;
};

// For batch runs: writes each message to standard error as UTF-8 and answers without asking:
// the caller's suppressed result for a suppressible message, else the default button.
class TNonInteractiveMessageDialog : public TMessageDialogHook {
public:
  TMessageDialogAnswer Show(const TMessageDialogRequest& request) override;
  int ErrorCount() const { return errorCount; }
  void ResetErrorCount() { errorCount = 0; }

private:
  int errorCount = 0;
};

// For tests: answers from a queue and records every request. An empty queue answers like the
// non-interactive dialog, silently, and counts the request as unanswered.
class TScriptedMessageDialog : public TMessageDialogHook {
public:
  TMessageDialogAnswer Show(const TMessageDialogRequest& request) override;
  void Answer(int result, bool checkBoxChecked = false) { answers.push_back({result, checkBoxChecked}); }

  std::vector<TMessageDialogRequest> Requests;  // every request, in order
  int UnansweredCount = 0;
  size_t PendingAnswers() const { return answers.size(); }
  // Every text shown, one a line, for failure output.
  std::string Texts() const {
    std::string texts;
    for (const TMessageDialogRequest& request : Requests) texts += request.Text + "\n";
    return texts;
  }

private:
  std::deque<TMessageDialogAnswer> answers;
};

// The answer a dialog gives when nobody is there to ask: the suppressed result of a suppressible
// message, else the default button, but never Retry (Cancel, Abort or Ignore instead).
TMessageDialogAnswer UnattendedAnswer(const TMessageDialogRequest& request);

// The installed hook; a program-wide non-interactive one until something else is installed.
TMessageDialogHook& MessageDialogHook();
// Installs a hook (not owned); null puts the non-interactive default back.
void SetMessageDialogHook(TMessageDialogHook* hook);
// The default hook, for reading its error count.
TNonInteractiveMessageDialog& DefaultMessageDialog();

// Installs a hook for the life of the object and then restores the one before (tests use it).
class TMessageDialogHookScope {
public:
  explicit TMessageDialogHookScope(TMessageDialogHook& hook);
  ~TMessageDialogHookScope();
  TMessageDialogHookScope(const TMessageDialogHookScope&) = delete;
  TMessageDialogHookScope& operator=(const TMessageDialogHookScope&) = delete;

private:
  TMessageDialogHook* previous;
};
