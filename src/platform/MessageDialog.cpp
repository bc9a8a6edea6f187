// The message-dialog hook: its installer, the unattended answers and the two headless dialogs.
#include "platform/MessageDialog.h"

#include <cstdio>

namespace {

// Result code of each button bit; Help closes nothing.
constexpr int buttonResults[MsgDlgButtonCount] = {mrYes,   mrNo,  mrOk,      mrCancel,     mrAbort, mrRetry,
                                                  mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// The platform layer sits below the text helpers, so it carries its own small Windows-1252 decoder
// for standard error: the UTF-8 forms of the bytes 0x80..0x9F, the only ones that are not Latin-1.
constexpr const char* cp1252High[32] = {
    "\xE2\x82\xAC", "\xC2\x81", "\xE2\x80\x9A", "\xC6\x92", "\xE2\x80\x9E", "\xE2\x80\xA6",
    "\xE2\x80\xA0", "\xE2\x80\xA1", "\xCB\x86", "\xE2\x80\xB0", "\xC5\xA0", "\xE2\x80\xB9",
    "\xC5\x92", "\xC2\x8D", "\xC5\xBD", "\xC2\x8F", "\xC2\x90", "\xE2\x80\x98",
    "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xCB\x9C", "\xE2\x84\xA2", "\xC5\xA1", "\xE2\x80\xBA", "\xC5\x93", "\xC2\x9D",
    "\xC5\xBE", "\xC5\xB8",
};

// One message as lines for a terminal: "\r\n" and "\r" become "\n", trailing blank lines go.
std::string TerminalText(const std::string& cp1252) {
  std::string out;
  for (size_t i = 0; i < cp1252.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp1252[i]);
    if (byte == '\r') {
      out += '\n';
      if (i + 1 < cp1252.size() && cp1252[i + 1] == '\n') ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (byte < 0xA0) {
      out += cp1252High[byte - 0x80];
    } else {  // Latin-1: U+00A0..U+00FF
      out += static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3);
      out += static_cast<char>(byte & 0xBF);
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TMessageDialogHook* installedHook = nullptr;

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
  return {DefaultResult(request.Buttons), false};
}

TMessageDialogAnswer TNonInteractiveMessageDialog::Show(const TMessageDialogRequest& request) {
  if (request.Kind == mtError) ++errorCount;
  const std::string line = TerminalText(request.Caption) + ": " + TerminalText(request.Text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return UnattendedAnswer(request);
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
