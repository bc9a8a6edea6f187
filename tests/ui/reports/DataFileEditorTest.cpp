// The data-file editor: Reformat on selections, the embedded name kept in step with the file
// name, saving under the name that line gives, and what it never overwrites unasked.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <fstream>

#include "ui/ModalDriver.h"
#include "project/Futils.h"
#include "reports/CurveEdit.h"
#include "reports/CurveReformat.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

namespace {

// Each row runs ReformatKeyLines in place on a copy of its text and checks both the new text and
// the returned end of the selection. The long line is checked by rules instead of an exact result:
// every piece keeps the key, stays within the length limit and loses no value.
TEST(CurveReformat, TidiesTheSelectionIntoKeyLines) {
  // Twenty values of 8 characters after the 6 of the key make one line of 166 characters, long
  // enough to be broken more than once.
  const std::string longValues = [] {
    std::string text = "Depth=";
    for (int i = 0; i < 20; ++i) text += " 0.12345";
    return text;
  }();
  struct Case {
    const char* What;
    std::string Text;
    int Start, End;  // -1: to the end
    std::string Expected;
  } cases[] = {
      {"a repeated key joins its line", "Stage= 1, 2\nStage= 3 4", 0, -1, "Stage=1 2 3 4"},
      {"an empty key gives way to the next", "A= B= 1 2", 0, -1, "B=1 2"},
      {"tabs and commas become single blanks", "X=\t1,\t2", 0, -1, "X=1 2"},
      {"no selection replaces only tabs", "X=\t1,  2", 3, 3, "X= 1,  2"},
      {"text outside the selection stays", "A=1\nStage= 1,  2", 4, -1, "A=1\nStage=1 2"},
      {"a new key starts a line", "A= 1 2 B= 3", 0, -1, "A=1 2 \r\nB=3"},
  };
  for (Case& c : cases) {
    std::string text = c.Text;
    const int end = ReformatKeyLines(text, c.Start, c.End < 0 ? static_cast<int>(text.size()) : c.End);
    EXPECT_EQ(text, c.Expected) << c.What;
    // The text size is read again after the call, so a selection to the end must follow the text
    // as it shrinks or grows. With the empty selection at 3, a tab becomes one blank and the end
    // stays 3.
    EXPECT_EQ(end, c.End < 0 ? static_cast<int>(text.size()) : c.End) << c.What;
  }
  std::string text = longValues;
  ReformatKeyLines(text, 0, static_cast<int>(text.size()));
  const TStringList lines = SplitTextLines(text);
  ASSERT_GT(lines.size(), 1u) << text;
  std::string joined;
  for (const std::string& line : lines) {
    // A continuation line repeats the key, which is why cutting 6 characters from each line leaves
    // only values in the joined text.
    EXPECT_TRUE(line.starts_with("Depth=")) << line;
    // A line breaks at the first blank more than 64 characters past its key.
    EXPECT_LE(line.size(), 6u + 65u + 7u) << line;
    joined += line.substr(6) + " ";
  }
  // Each value 0.12345 holds a single 5, so counting fives counts values: 20 went in and 20 must
  // come out.
  EXPECT_EQ(std::count(joined.begin(), joined.end(), '5'), 20) << "no value lost";
}

class DataFileEditorTest : public MainFormTest {
protected:
  // Binary mode keeps the \r\n of the test texts byte for byte. The temporary stream closes at the
  // end of its statement, so the file is complete before an editor opens it.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Folder + name, std::ios::binary) << text;
    return Folder + name;
  }
  std::string Read(const std::string& name) { return ReadFileToString(Folder + name); }
  // Shows the editor on the file, runs the edit and presses OK; true when it closed with OK.
  bool EditAndOk(TCurveEditForm& editor, const std::function<void()>& edit) {
    // The events run before the edit because showing the editor may itself change the name line.
    // The click is handled before it returns, so answers to any question must be queued before
    // this call.
    editor.show();
    QApplication::processEvents();
    edit();
    editor.btnOK->click();
    return editor.result() == QDialog::Accepted && !editor.isVisible();
  }
  void SetText(TCurveEditForm& editor, const std::string& text) {
    // Replacing the selection counts as an edit by the user and marks the document modified, which
    // loading a fresh text would not.
    editor.Memo->selectAll();
    editor.Memo->insertPlainText(QString::fromStdString(text));
  }
};

TEST_F(DataFileEditorTest, AFileWithoutNameShowsOneAndSavesWithout) {
  Write("Storm A.pxr", "comment=test\r\ndepth=0 1\r\n");
  TCurveEditForm editor(nullptr, Folder + "Storm A.pxr");
  editor.show();
  QApplication::processEvents();
  EXPECT_TRUE(editor.NameInserted());
  EXPECT_TRUE(editor.Memo->toPlainText().startsWith("Name=Storm A\n"));
  // The line the editor inserted is not an edit, so closing now would have no change to ask about.
  EXPECT_FALSE(editor.Memo->document()->isModified());
  QTextCursor end(editor.Memo->document());
  end.movePosition(QTextCursor::End);
  // The added value lands on the depth line, since the file's final line break shows no empty line
  // in the memo. Saving writes that break again.
  end.insertText(" 2");
  Messages.Answer(mrYes);  // replace original
  editor.btnOK->click();
  EXPECT_EQ(Read("Storm A.pxr"), "comment=test\r\ndepth=0 1 2\r\n");
  EXPECT_EQ(editor.SavedName(), "Storm A");
  KeepPicture(editor, "curve-edit.png");
}

// Showing the editor puts Name=B on top, and the edit turns it into Name=C. The changed line is
// then written to the file and also picks the file, while B.pxr keeps its old content.
TEST_F(DataFileEditorTest, AnInsertedNameLineTheUserChangedIsKept) {
  Write("B.pxr", "depth=0 1\r\n");
  TCurveEditForm editor(nullptr, Folder + "B.pxr");
  Messages.Answer(mrYes);  // save under the new name
  EXPECT_TRUE(EditAndOk(editor, [&] { SetText(editor, "Name=C\ncomment=x\ndepth=0 1"); }));
  EXPECT_EQ(Read("C.pxr"), "Name=C\r\ncomment=x\r\ndepth=0 1\r\n");
  EXPECT_EQ(Read("B.pxr"), "depth=0 1\r\n");
  EXPECT_EQ(editor.SavedName(), "C");
  EXPECT_EQ(Messages.Requests[0].Text, "Save modified data under new name?\r\r" + Folder + "C.pxr");
}

TEST_F(DataFileEditorTest, ANameLineOfAnotherNameIsPutRightOnShowing) {
  Write("D.pxr", "comment=x\r\nname=Other\r\n");
  TCurveEditForm editor(nullptr, Folder + "D.pxr");
  editor.show();
  QApplication::processEvents();
  // The line is corrected where it stands, with its key respelled as Name. It came from the file,
  // so it does not count as inserted.
  EXPECT_EQ(editor.Memo->toPlainText().toStdString(), "comment=x\nName=D");
  EXPECT_FALSE(editor.NameInserted());
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Embedded curve name has been updated to match actual file name.");
}

TEST_F(DataFileEditorTest, RefusalsKeepTheDialogOpenAndTheFilesAsTheyWere) {
  Write("E.pxr", "Name=E\r\ndepth=0 1\r\n");
  Write("F.pxr", "Name=F\r\n");
  struct Case {
    const char* What;
    std::string Text;
    // Given in the order the questions come. The row without a name needs none, as it is refused
    // before any question; the row for F.pxr first accepts the new name and then declines the
    // overwrite.
    std::vector<int> Answers;
    std::string Message;  // the last one shown
  } cases[] = {
      {"no name", "depth=0 1", {}, "Text must include file name!\r\rPlease add this line:\r\rName=My Name Here"},
      {"replace declined", "Name=E\ndepth=0 2", {mrNo}, "Replace original file with modified data?\r\r" + Folder + "E.pxr"},
      {"rename declined", "Name=G\ndepth=0 2", {mrNo}, "Save modified data under new name?\r\r" + Folder + "G.pxr"},
      {"another file is not overwritten unasked", "Name=F\ndepth=0 2", {mrYes, mrNo},
       Folder + "F.pxr\r\ralready exists.  Replace it?"},
  };
  for (const Case& c : cases) {
    Messages.Requests.clear();
    for (int answer : c.Answers) Messages.Answer(answer);
    TCurveEditForm editor(nullptr, Folder + "E.pxr");
    EXPECT_FALSE(EditAndOk(editor, [&] { SetText(editor, c.Text); })) << c.What;
    EXPECT_TRUE(editor.isVisible()) << c.What;
    ASSERT_FALSE(Messages.Requests.empty()) << c.What;
    // Checked before the reject below, whose question about discarding changes would otherwise be
    // the last request.
    EXPECT_EQ(Messages.Requests.back().Text, c.Message) << c.What;
    Messages.Answer(mrYes);  // discard changes
    editor.reject();
  }
  EXPECT_EQ(Read("E.pxr"), "Name=E\r\ndepth=0 1\r\n");
  EXPECT_EQ(Read("F.pxr"), "Name=F\r\n");
  EXPECT_FALSE(FileExists(Folder + "G.pxr"));
}

// A name that differs from the file name only in case still means the original: one Yes is enough,
// and the text goes to storm h.pxr with the name spelled as typed.
TEST_F(DataFileEditorTest, ReplacingTheOriginalWritesItsOwnNameWhateverTheCase) {
  Write("storm h.pxr", "Name=Storm H\r\ndepth=0 1\r\n");
  TCurveEditForm editor(nullptr, Folder + "storm h.pxr");
  Messages.Answer(mrYes);
  EXPECT_TRUE(EditAndOk(editor, [&] { SetText(editor, "Name=Storm H\ndepth=0 2"); }));
  EXPECT_EQ(Read("storm h.pxr"), "Name=Storm H\r\ndepth=0 2\r\n");
  // This check needs a file system that tells case apart; elsewhere storm h.pxr itself would be
  // found under this name.
  EXPECT_FALSE(FileExists(Folder + "Storm H.pxr")) << "a case-only difference is another file here";
}

TEST_F(DataFileEditorTest, AWriteErrorKeepsTheDialogOpenWithTheReadOnlyHint) {
  Write("I.pxr", "Name=I\r\n");
  TCurveEditForm editor(nullptr, Folder + "I.pxr");
  // A path that runs through a regular file cannot be opened whatever rights the test runs with,
  // unlike a file merely marked read-only.
  editor.SaveFolder = Folder + "I.pxr/";  // a file where the folder should be
  Messages.Answer(mrYes);
  EXPECT_FALSE(EditAndOk(editor, [&] { SetText(editor, "Name=I\ndepth=1"); }));
  EXPECT_NE(Messages.Requests.back().Text.find("The file may be read-only or in use by another program."),
            std::string::npos);
  Messages.Answer(mrYes);
  editor.reject();
}

TEST_F(DataFileEditorTest, ReformatButtonWorksOnTheSelectionAndMarksTheMemoModified) {
  Write("J.pxr", "Name=J\r\nStage= 1, 2\r\nStage= 3 4\r\n");
  TCurveEditForm editor(nullptr, Folder + "J.pxr");
  editor.show();
  QApplication::processEvents();
  QTextCursor cursor(editor.Memo->document());
  // Name=J takes 6 characters and its line break counts as one in the memo, not two as in the
  // file, so 7 is the start of the first Stage line.
  cursor.setPosition(7);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  editor.Memo->setTextCursor(cursor);
  editor.btnFormat->click();
  EXPECT_EQ(editor.Memo->toPlainText().toStdString(), "Name=J\nStage=1 2 3 4");
  EXPECT_TRUE(editor.Memo->document()->isModified());
  EXPECT_EQ(editor.Memo->textCursor().selectionStart(), 7);
  // The selection shrinks with its text: Stage=1 2 3 4 has 13 characters, and 7 + 13 = 20.
  EXPECT_EQ(editor.Memo->textCursor().selectionEnd(), 20);
  Messages.Answer(mrNo);  // do not discard: the close is refused
  editor.reject();
  EXPECT_TRUE(editor.isVisible());
  Messages.Answer(mrYes);
  editor.reject();
  EXPECT_FALSE(editor.isVisible());
}

}  // namespace
