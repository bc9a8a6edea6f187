// The project notes dialog.
#include "shell/ProjNotes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"

TStringList TrimmedNoteLines(const TStringList& lines) {
  TStringList trimmed;
  trimmed.reserve(lines.size());
  for (const std::string& line : lines) trimmed.push_back(TrimRight(line));
  while (!trimmed.empty() && trimmed.back().empty()) trimmed.pop_back();
  return trimmed;
}

TProjNotesForm::TProjNotesForm(QWidget* parent, TProject* project) : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Project Notes"));
  SetSizeable(true);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  Notes = new QPlainTextEdit(ClientArea);
  Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Notes->setLineWrapMode(QPlainTextEdit::NoWrap);
  Notes->setMinimumSize(420, 240);
  Notes->setToolTip(QStringLiteral("Notes kept with the project; a line starting with \">\" is private"));
  layout->addWidget(Notes, 1);
  auto* dateRow = new QHBoxLayout();
  auto* dateCaption = new QLabel(QStringLiteral("Project Revison &Date:"), ClientArea);
  EditDate = new QLineEdit(ClientArea);
  EditDate->setToolTip(QStringLiteral("Date of the project's latest revision, as printed in reports"));
  dateCaption->setBuddy(EditDate);
  dateRow->addWidget(dateCaption);
  dateRow->addWidget(EditDate, 1);
  layout->addLayout(dateRow);
}

void TProjNotesForm::FormShow() {
  TDialog1Form::FormShow();
  QStringList shown;
  for (const std::string& line : MyProject->Notes) shown << ModelTextToQt(line);
  FShownNotes = shown.join(QLatin1Char('\n'));
  Notes->setPlainText(FShownNotes);
  EditDate->setText(ModelTextToQt(MyProject->RevDate));
}

void TProjNotesForm::btnOKClick() {
  // Notes left alone stay as they were, byte for byte, whatever they hold.
  if (Notes->toPlainText() != FShownNotes) {
    TStringList lines;
    for (const QString& line : Notes->toPlainText().split(QLatin1Char('\n'))) lines.push_back(QtTextToModel(line));
    MyProject->SetNotes(TrimmedNoteLines(lines));
  }
  MyProject->SetRevDate(QtTextToModel(EditDate->text()));
  accept();
}
