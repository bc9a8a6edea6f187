// The Help menu's text files.
#include "shell/HelpTexts.h"

#include <QAction>
#include <QMenu>

#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "reports/TextView.h"
#include "forms/AppException.h"

namespace {

// The read-me and the change list stand beside the program in an installation, and in the data
// folder otherwise.
std::string ReadmeFile() {
  const std::string beside = Settings().ProgramFolder + "readme.txt";
  return FileExists(beside) ? beside : Settings().DataFolder + "readme.txt";
}

}  // namespace

std::string ChangesPage() {
  const std::string beside = Settings().ProgramFolder + "Changes.htm";
  return FileExists(beside) ? beside : Settings().DataFolder + "Changes.htm";
}

const THelpText HelpTexts[5] = {
    {"C&hamber Info", [] { return GetChambersFolder() + "Chambers.txt"; }, false},
    {"&UH Info", [] { return GetUnitHydrographFolder() + "UH.txt"; }, false},
    {"R&ainfall Info", [] { return GetRainfallFolder() + "Rainfall.txt"; }, false},
    {"I&DF Info", [] { return GetIDFFolder() + "IDF.txt"; }, false},
    {"R&eadme file", ReadmeFile, true},
};

void AddHelpTextItems(QMenu* menu, QWidget* owner, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    const THelpText& text = HelpTexts[i];
    QAction* action = menu->addAction(QString::fromLatin1(text.Caption));
    QObject::connect(action, &QAction::triggered, owner, [owner, &text] {
      RunHandler([owner, &text] { ShowTextFile(owner, text.FileName(), text.WordWrap); });
    });
    // The data folder may change while the program runs, so the check is made at each opening.
    QObject::connect(menu, &QMenu::aboutToShow, action,
                     [action, &text] { action->setVisible(FileExists(text.FileName())); });
    action->setVisible(FileExists(text.FileName()));
  }
}
