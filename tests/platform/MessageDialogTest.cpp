// The message-dialog hook: button results, unattended answers and the two headless dialogs.
#include "platform/MessageDialog.h"

#include <gtest/gtest.h>

namespace {

TMessageDialogRequest Request(TMsgDlgType kind, TMsgDlgButtons buttons, int suppressBit = 0,
                              int suppressedResult = mrNone) {
  TMessageDialogRequest request;
  request.Caption = "Pluvexis Error";
  request.Text = "Something failed";
  request.Kind = kind;
  request.Buttons = buttons;
  request.SuppressBit = suppressBit;
  request.SuppressedResult = suppressedResult;
  return request;
}

TEST(MessageDialogTest, ButtonResultsFollowTheButtonBits) {
  const int expected[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
  for (int i = 0; i < MsgDlgButtonCount; ++i) EXPECT_EQ(ButtonResult(i), expected[i]) << "button " << i;
  EXPECT_EQ(ButtonResult(-1), mrNone);
  EXPECT_EQ(ButtonResult(MsgDlgButtonCount), mrNone);
}

TEST(MessageDialogTest, DefaultAndCancelButtons) {
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    int defaultResult;
    int cancelResult;
  };
  const Case cases[] = {
      {"OK and Cancel", mbOK | mbCancel, mrOk, mrCancel},
      {"Yes, No and Cancel", mbYes | mbNo | mbCancel, mrYes, mrCancel},
      {"Yes and No", mbYes | mbNo, mrYes, mrNo},
      {"Abort, Retry and Ignore", mbAbort | mbRetry | mbIgnore, mrRetry, mrNone},
      {"Copy is never the default", mbYesToAll | mbAbort | mbHelp, mrAbort, mrNone},
      {"only Help", mbHelp, mrNone, mrNone},
      {"OK with Copy", mbOK | mbYesToAll, mrOk, mrOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DefaultResult(c.buttons), c.defaultResult);
    EXPECT_EQ(CancelResult(c.buttons), c.cancelResult);
  }
}

TEST(MessageDialogTest, UnattendedAnswerTakesTheSuppressedResultOfASuppressibleMessage) {
  EXPECT_EQ(UnattendedAnswer(Request(mtConfirmation, mbYes | mbNo, 22, mrNo)).Result, mrNo);
  // Without a suppress bit the caller's result means nothing: the default button answers.
  EXPECT_EQ(UnattendedAnswer(Request(mtConfirmation, mbYes | mbNo, 0, mrNo)).Result, mrYes);
  // Copy would bring the dialog straight back.
  EXPECT_EQ(UnattendedAnswer(Request(mtError, mbOK | mbYesToAll, 5, mrYesToAll)).Result, mrOk);
  EXPECT_FALSE(UnattendedAnswer(Request(mtError, mbOK)).CheckBoxChecked);
}

TEST(MessageDialogTest, UnattendedAnswerNeverRetries) {
  // A save that fails asks Abort, Retry or Cancel and tries again on Retry: unattended, it would
  // loop for ever.
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    int expected;
  };
  const Case cases[] = {
      {"Abort, Retry and Cancel", mbAbort | mbRetry | mbCancel, mrCancel},
      {"Abort, Retry and Ignore", mbAbort | mbRetry | mbIgnore, mrAbort},
      {"Retry and Ignore", mbRetry | mbIgnore, mrIgnore},
      {"Retry alone closes nothing", mbRetry, mrNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnattendedAnswer(Request(mtError, c.buttons)).Result, c.expected);
  }
}

TEST(MessageDialogTest, NonInteractiveDialogWritesUtf8AndCountsErrors) {
  TNonInteractiveMessageDialog dialog;
  TMessageDialogRequest request = Request(mtError, mbOK | mbCancel);
  // Degree sign (Latin-1 range), euro sign and right double quote (the 0x80..0x9F range).
  request.Text = "Error 447:  Level 5\xB0 \x80\x94\r\nnext\rline\r\r\r";
  testing::internal::CaptureStderr();
  const TMessageDialogAnswer answer = dialog.Show(request);
  const std::string written = testing::internal::GetCapturedStderr();
  // A question is followed by the answer taken for it.
  EXPECT_EQ(written, "Pluvexis Error: Error 447:  Level 5\xC2\xB0 \xE2\x82\xAC\xE2\x80\x9D\nnext\nline\n"
                     "Answered unattended: OK\n");
  EXPECT_EQ(answer.Result, mrOk);
  EXPECT_EQ(dialog.ErrorCount(), 1);

  testing::internal::CaptureStderr();
  dialog.Show(Request(mtWarning, mbOK | mbHelp));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Answered"), std::string::npos)
      << "a message with nothing to choose has no answer to say";
  EXPECT_EQ(dialog.ErrorCount(), 1) << "a warning is no error";

  // The question an unattended run's end asks, and the save it answers for.
  TMessageDialogRequest save = Request(mtWarning, mbYes | mbNo | mbCancel);
  save.Text = "Save changes to ex?";
  testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.Show(save).Result, mrYes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Pluvexis Error: Save changes to ex?\nAnswered unattended: Yes\n");
  dialog.ResetErrorCount();
  EXPECT_EQ(dialog.ErrorCount(), 0);
}

// A file's name is the file system's bytes, UTF-8, amid text of Windows-1252: both print as they
// are, never encoded twice ("Ã¼" for "ü").
TEST(MessageDialogTest, NamesOfFilesPrintAsTheyAre) {
  TNonInteractiveMessageDialog dialog;
  TMessageDialogRequest request = Request(mtWarning, mbOK);
  request.Text = "Level 5\xB0: the backup file /tmp/\xC3\xBCn\xC3\xAF\xE6\xB0\xB4.pxp.bku\r"
                 "Permission denied";
  testing::internal::CaptureStderr();
  dialog.Show(request);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Pluvexis Error: Level 5\xC2\xB0: the backup file /tmp/\xC3\xBCn\xC3\xAF\xE6\xB0\xB4.pxp.bku\n"
            "Permission denied\n");
}

TEST(MessageDialogTest, ScriptedDialogAnswersInOrderAndRecords) {
  TScriptedMessageDialog dialog;
  dialog.Answer(mrNo, true);
  dialog.Answer(mrCancel);
  EXPECT_EQ(dialog.Show(Request(mtConfirmation, mbYes | mbNo)).Result, mrNo);
  const TMessageDialogAnswer second = dialog.Show(Request(mtError, mbOK | mbCancel));
  EXPECT_EQ(second.Result, mrCancel);
  EXPECT_FALSE(second.CheckBoxChecked);
  EXPECT_EQ(dialog.UnansweredCount, 0);
  // Out of answers: the default button, counted.
  EXPECT_EQ(dialog.Show(Request(mtError, mbOK | mbCancel)).Result, mrOk);
  EXPECT_EQ(dialog.UnansweredCount, 1);
  ASSERT_EQ(dialog.Requests.size(), 3u);
  EXPECT_EQ(dialog.Requests[0].Kind, mtConfirmation);
}

TEST(MessageDialogTest, HookInstallerFallsBackToTheNonInteractiveDialog) {
  EXPECT_EQ(&MessageDialogHook(), &DefaultMessageDialog());
  TScriptedMessageDialog scripted;
  {
    TMessageDialogHookScope scope(scripted);
    EXPECT_EQ(&MessageDialogHook(), &scripted);
    TScriptedMessageDialog inner;
    {
      TMessageDialogHookScope innerScope(inner);
      EXPECT_EQ(&MessageDialogHook(), &inner);
    }
    EXPECT_EQ(&MessageDialogHook(), &scripted);
  }
  EXPECT_EQ(&MessageDialogHook(), &DefaultMessageDialog());
  SetMessageDialogHook(&scripted);
  EXPECT_EQ(&MessageDialogHook(), &scripted);
  SetMessageDialogHook(nullptr);
  EXPECT_EQ(&MessageDialogHook(), &DefaultMessageDialog());
}

}  // namespace
