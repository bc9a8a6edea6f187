// The data-file editor.
#include "reports/CurveEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "platform/TextCodec.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "reports/CurveReformat.h"
#include "reports/TextView.h"
#include "forms/AppException.h"

namespace {

// Loads one text file into a memo, checks its "Name=" line when the dialog is shown, and writes
// the text back on OK. The document's modified flag steers the flow: OK on unmodified text closes
// without writing, and both ways of cancelling ask before modified text is lost. A name line that
// FormShow adds itself leaves the flag clear and SaveTo takes it out again, while a name line it
// corrects counts as a change to be saved. FSavedName is filled only by a successful write, so the
// caller can tell from it whether a file was written.
constexpr int CurveEditHelp = 5300;
constexpr int CurveNameHelp = 5305;
constexpr int ReadOnlyHelp = 9170;

std::string MemoText(const QPlainTextEdit* memo) { return QtTextToModel(memo->toPlainText()); }

}  // namespace

// Only the value is trimmed: "Name= a=b " gives "a=b", since the first "=" splits the line, but
// "Name =x" does not match "Name". FormShow uses the returned index as a block number of the memo,
// so lines must be counted here as the memo counts them.
int FindKeyLine(const std::string& text, const std::string& key, std::string& value) {
  value.clear();
  const TStringList lines = SplitTextLines(text);
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::size_t equals = lines[i].find('=');
    if (equals != std::string::npos && SameText(lines[i].substr(0, equals), key)) {
      value = Trim(lines[i].substr(equals + 1));
      return i;
    }
  }
  return -1;
}

TCurveEditForm::TCurveEditForm(QWidget* parent, const std::string& fileName,
                               const std::string& instructions)
    : TDialog1Form(parent), FInstructions(instructions), FFileName(fileName) {
  setObjectName(QStringLiteral("CurveEditForm"));
  HelpContext = CurveEditHelp;
  SetSizeable(true);
  setWindowTitle(ModelTextToQt(fileName));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo = new QPlainTextEdit(ClientArea);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Courier"));
  font.setStyleHint(QFont::TypeWriter);
  Memo->setFont(font);
  layout->addWidget(Memo, 1);
  btnFormat = new QPushButton(QStringLiteral("Reformat"), this);
  btnInstruct = new QPushButton(QStringLiteral("&Instructions"), this);
  for (QPushButton* button : {btnFormat, btnInstruct}) {
    button->setAutoDefault(false);
    // Both buttons go in three places before the end of the row. The row grows by one each time,
    // so their order is kept: with 4 entries the first lands at index 1 and the second at index 2.
    ButtonRow->insertWidget(ButtonRow->count() - 3, button);
  }
  connect(btnFormat, &QPushButton::clicked, this, [this] { RunHandler([this] { btnFormatClick(); }); });
  connect(btnInstruct, &QPushButton::clicked, this, [this] { RunHandler([this] { btnInstructClick(); }); });
  Memo->setPlainText(LinesAsText(ReadTextLines(fileName)));
  // From here on the modified flag means a change since loading, which is what btnOKClick and
  // CanClose test.
  Memo->document()->setModified(false);
  resize(600, 480);
}

std::string TCurveEditForm::FileName() const { return FFileName; }

void TCurveEditForm::FormShow() {
  btnInstruct->setVisible(!FInstructions.empty());
  FSavedName.clear();
  FInserted = false;
  const std::string baseName = ChangeFileExt(ExtractFileName(FileName()), "");
  std::string name;
  int line = FindKeyLine(MemoText(Memo), "name", name);
  // The name is compared as SafeFileName would write it, so a name holding characters that cannot
  // stand in a file name is not taken for a mismatch.
  if (!SameText(SafeFileName(name), baseName)) {
    const QString nameLine = ModelTextToQt("Name=" + baseName);
    QTextCursor cursor(Memo->document());
    if (line < 0) {
      cursor.insertText(nameLine + QLatin1Char('\n'));
      // The insertion has set the modified flag. Cleared again, the added line alone neither makes
      // OK write the file nor makes Cancel ask.
      Memo->document()->setModified(false);
      FInserted = true;
      line = 0;
    } else {
      cursor = QTextCursor(Memo->document()->findBlockByNumber(line));
      cursor.select(QTextCursor::BlockUnderCursor);
      // The block selection can take in the paragraph break, and replacing that would join two
      // lines. The two moves select just the text of the line. The flag stays set here, so OK goes
      // on to offer the corrected name for saving.
      cursor.movePosition(QTextCursor::StartOfBlock);
      cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      cursor.insertText(nameLine);
      ShowMessageDlg("Embedded curve name has been updated to match actual file name.",
                     mtInformation, mbOK, {}, mrNone, 0, CurveNameHelp);
    }
  }
  if (line >= 0) {
    // The cursor is left at the end of the name line, found or inserted, ready for the name to be
    // changed.
    QTextCursor cursor(Memo->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    Memo->setTextCursor(cursor);
  }
}

bool TCurveEditForm::SaveTo(const std::string& target) {
  QString text = Memo->toPlainText();
  // The inserted line goes again only while it still reads as the editor put it.
  const QString inserted =
      ModelTextToQt("Name=" + ChangeFileExt(ExtractFileName(FileName()), "")) + QLatin1Char('\n');
  // A file that had no matching name line is thus written without one, as long as the name was
  // left alone. Once the user changes the inserted name, the text no longer starts with it and the
  // line is saved.
  if (FInserted && text.startsWith(inserted)) text.remove(0, inserted.size());
  try {
    WriteFileAtomic(target, JoinLinesCRLF(SplitTextLines(QtTextToModel(text))));
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message + "\r\rThe file may be read-only or in use by another program.",
                   mtError, mbOK, {}, mrNone, 0, ReadOnlyHelp);
    return false;
  }
  // Reached only after the write succeeded. After a failure the flag stays set and the dialog
  // stays open with the text.
  Memo->document()->setModified(false);
  FSavedName = ChangeFileExt(ExtractFileName(target), "");
  return true;
}

void TCurveEditForm::btnOKClick() {
  if (!Memo->document()->isModified()) {
    accept();
    return;
  }
  std::string name;
  FindKeyLine(MemoText(Memo), "name", name);
  name = Trim(SafeFileName(name));
  // A missing line, an empty value and a name of which SafeFileName leaves only blanks all end
  // here, because the target's file name is built from this value.
  if (name.empty()) {
    ShowMessageDlg("Text must include file name!\r\rPlease add this line:\r\rName=My Name Here",
                   mtError, mbOK, {}, mrNone, 0, CurveNameHelp);
    return;
  }
  const std::string fileName = FileName();
  const std::string extension = ExtractFileExt(fileName);
  const std::string folder = SaveFolder.empty() ? ExtractFilePath(fileName) : SaveFolder;
  // The comparison ignores case: editing "Storm.txt" with "Name=storm" counts as the original and
  // writes "Storm.txt", while "Name=Storm 2" gives "Storm 2.txt" and the questions for a new file.
  const bool original = SameText(ExtractFileName(fileName), name + extension);
  // Replacing the original writes the edited file's own name: on a case-sensitive file system a
  // name differing only in case would be another file.
  const std::string target = folder + (original ? ExtractFileName(fileName) : name + extension);
  if (original) {
    if (ShowMessageDlg("Replace original file with modified data?\r\r" + target, mtWarning,
                       mbYes | mbNo) != mrYes)
      return;
  } else {
    if (ShowMessageDlg("Save modified data under new name?\r\r" + target, mtConfirmation,
                       mbYes | mbNo) != mrYes)
      return;
    if (FileExists(target) &&
        ShowMessageDlg(target + "\r\ralready exists.  Replace it?", mtWarning, mbYes | mbNo) != mrYes)
      return;
  }
  if (!SaveFolder.empty()) {
    std::error_code error;  // a folder that cannot be made shows as the write error below
    std::filesystem::create_directories(SaveFolder, error);
  }
  if (SaveTo(target)) accept();
}

bool TCurveEditForm::CanClose() {
  return !Memo->document()->isModified() ||
         ShowMessageDlg("Discard changes and exit?", mtWarning, mbYes | mbNo) == mrYes;
}

void TCurveEditForm::reject() {
  if (CanClose()) TDialog1Form::reject();
}

void TCurveEditForm::closeEvent(QCloseEvent* event) {
  if (CanClose()) {
    event->accept();
    // The base class is called directly because CanClose has already asked; this class's own
    // reject would ask a second time.
    TDialog1Form::reject();
  } else {
    event->ignore();
  }
}

void TCurveEditForm::btnInstructClick() { ShowTextFile(this, FInstructions, false); }

void TCurveEditForm::btnFormatClick() {
  QTextCursor cursor = Memo->textCursor();
  // The walk counts positions in the text as the memo holds it, line ends as one character.
  std::string text = Utf8ToCp1252(Memo->toPlainText().toStdString());
  const std::string before = text;
  const int start = cursor.selectionStart();
  // An empty selection still turns tabs into blanks throughout the text, so the comparison below
  // can find a change even then.
  const int end = ReformatKeyLines(text, start, cursor.selectionEnd());
  if (text != before) {
    QString shown = ModelTextToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Positions after the start move by the CR LF pairs turned into one line end.
    const int endShown = end - static_cast<int>(std::count(text.begin(), text.begin() + end, '\r') -
                                                std::count(text.begin(), text.begin() + start, '\r'));
    Memo->setPlainText(shown);
    Memo->document()->setModified(true);
    QTextCursor selection(Memo->document());
    selection.setPosition(start);
    // Each CR LF in the result shows as one character. If the walk ends at 50 with two CRs between
    // start and end, the selection ends at 48.
    selection.setPosition(std::min(endShown, static_cast<int>(shown.size())), QTextCursor::KeepAnchor);
    Memo->setTextCursor(selection);
  }
  Memo->setFocus();
}
