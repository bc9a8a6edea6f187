// The message-dialog hook: its installer, the unattended answers and the two headless dialogs.
#include "platform/MessageDialog.h"

#include <cstdio>

#include "platform/TextCodec.h"

namespace {

// Result code of each button bit; Help closes nothing.
constexpr int buttonResults[MsgDlgButtonCount] = {mrYes,   mrNo,  mrOk,      mrCancel,     mrAbort, mrRetry,
                                                  mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

TMessageDialogHook* installedHook = nullptr;

// How many of the buttons close the dialog with an answer (Help closes nothing).
int ClosingButtonCount(TMsgDlgButtons buttons) {
  int count = 0;
  for (int i = 0; i < MsgDlgButtonCount; ++i)
    if ((buttons & (1 << i)) && buttonResults[i] != mrNone) ++count;
  return count;
}

// The caption of the button whose result the answer is, as the dialog shows it.
std::string AnswerCaption(const TMessageDialogRequest& request, int result) {
  switch (result) {
    case mrNone: return "none";
    case mrOk: return "OK";
    case mrCancel: return "Cancel";
    case mrAbort: return "Abort";
    case mrRetry: return "Retry";
    case mrIgnore: return request.IgnoreCaption.empty() ? "Ignore" : request.IgnoreCaption;
    case mrYes: return "Yes";
    case mrNo: return "No";
    case mrAll: return "All";
    case mrNoToAll: return "No to All";
    case mrYesToAll: return request.CopyCaption.empty() ? "Yes to All" : request.CopyCaption;
  }
  return std::to_string(result);
}

}  // namespace

int ButtonResult(int buttonIndex) {
  if (buttonIndex < 0 || buttonIndex >= MsgDlgButtonCount) return mrNone;
  return buttonResults[buttonIndex];
}

int DefaultResult(TMsgDlgButtons buttons) {
  if (buttons & mbOK) return mrOk;
  if (buttons & mbYes) return mrYes;
  if (buttons & mbRetry) return mrRetry;
  // Copy would only bring the same dialog back.
  for (int i = 0; i < MsgDlgButtonCount; ++i) {
    const int result = ButtonResult(i);
    if ((buttons & (1 << i)) && result != mrNone && result != mrYesToAll) return result;
  }
  return mrNone;
}

int CancelResult(TMsgDlgButtons buttons) {
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  if (buttons & mbOK) return mrOk;
  return mrNone;
}

TMessageDialogAnswer UnattendedAnswer(const TMessageDialogRequest& request) {
  if (request.SuppressBit > 0 && request.SuppressedResult != mrNone &&
      request.SuppressedResult != mrYesToAll)
    return {request.SuppressedResult, false};
  int result =
      request.DefaultButton != mrNone ? request.DefaultButton : DefaultResult(request.Buttons);
  // Nobody is there to mend what made the step fail: trying again would only fail again, and a
  // caller that loops while the answer is Retry (a failing save) would never end.
  if (result == mrRetry) {
    result = CancelResult(request.Buttons);
    if (result == mrNone && (request.Buttons & mbAbort)) result = mrAbort;
    if (result == mrNone && (request.Buttons & mbIgnore)) result = mrIgnore;
  }
  return {result, false};
}

TMessageDialogAnswer TNonInteractiveMessageDialog::Show(const TMessageDialogRequest& request) {
  if (request.Kind == mtError) ++errorCount;
  const TMessageDialogAnswer answer = UnattendedAnswer(request);
  std::string line =
      ModelTextToTerminal(request.Caption) + ": " + ModelTextToTerminal(request.Text) + "\n";
  // A question is printed with the answer taken for it: "Save changes to X?" alone does not say
  // whether the run saved.
  if (ClosingButtonCount(request.Buttons) > 1)
    line += "Answered unattended: " + ModelTextToTerminal(AnswerCaption(request, answer.Result)) +
            "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return answer;
}

TMessageDialogAnswer TScriptedMessageDialog::Show(const TMessageDialogRequest& request) {
  Requests.push_back(request);
  if (answers.empty()) {
    ++UnansweredCount;
    return UnattendedAnswer(request);
  }
  const TMessageDialogAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

TNonInteractiveMessageDialog& DefaultMessageDialog() {
  static TNonInteractiveMessageDialog dialog;
  return dialog;
}

TMessageDialogHook& MessageDialogHook() {
  return installedHook ? *installedHook : DefaultMessageDialog();
}

void SetMessageDialogHook(TMessageDialogHook* hook) { installedHook = hook; }

TMessageDialogHookScope::TMessageDialogHookScope(TMessageDialogHook& hook) : previous(installedHook) {
  installedHook = &hook;
}

TMessageDialogHookScope::~TMessageDialogHookScope() { installedHook = previous; }
