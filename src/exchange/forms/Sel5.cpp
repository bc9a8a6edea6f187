// The picker of earlier projects.
#include "exchange/forms/Sel5.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>

#include "exchange/BDAT.h"
#include "exchange/Import5.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "forms/FileDialogs.h"

namespace {

constexpr int PickerHelp = 1081;
// Both the constructor, which reads the saved size, and the destructor, which writes it, use this
// key.
const char* const PlacementName = "TSel5Form";

// One project of the index: its number and name.
struct TIndexEntry {
  int Number = 0;
  std::string Name;
};

// Reads record 1 for the layout number, which decides how the entries are stored. An unknown
// layout throws, and ShowFolder catches it and shows the message.
std::vector<TIndexEntry> ReadIndex(const std::string& indexFile) {
  TBdatFile index(indexFile);
  index.SeekRecord(1);
  const int layout = index.ReadInt16();
  std::vector<TIndexEntry> entries;
  if (layout < 3) {
    // These layouts store no count: number and name pairs follow one another until a number of 0
    // ends them.
    for (int number = index.ReadInt16(); number != 0; number = index.ReadInt16())
      entries.push_back({number, index.ReadString()});
  } else if (layout == 3) {
    const int count = index.ReadInt16();
    for (int i = 0; i < count; ++i) {
      // Record 1 holds the layout and the count, so entry i is in record i + 2: a count of 3 reads
      // records 2, 3 and 4.
      index.SeekRecord(i + 2);
      const int number = index.ReadInt16();
      entries.push_back({number, index.ReadString()});
      index.ReadString();
    }
  } else {
    throw Exception("Invalid Import Directory");
  }
  return entries;
}

}  // namespace

TSel5Form::TSel5Form(QWidget* parent) : TDialog1Form(parent) {
  setWindowTitle(QStringLiteral("Import Pluvexis 5 Project"));
  HelpContext = PickerHelp;
  btnOK->setText(QStringLiteral("&Open"));
  SetSizeable(true);
  setMinimumSize(390, 255);

  // The "drives": the user's own folder, where projects are kept, and the whole file system.
  DriveComboBox = new QComboBox(ClientArea);
  DriveComboBox->addItem(QDir::homePath());
  if (QDir::homePath() != QDir::rootPath()) DriveComboBox->addItem(QDir::rootPath());
  FFolders = new QFileSystemModel(this);
  FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  FFolders->setRootPath(QDir::rootPath());
  DirList = new QTreeView(ClientArea);
  DirList->setObjectName(QStringLiteral("DirList"));
  DirList->setModel(FFolders);
  for (int column = 1; column < FFolders->columnCount(); ++column) DirList->hideColumn(column);
  DirList->setHeaderHidden(true);
  ProjectList = new QListWidget(ClientArea);
  ProjectList->setObjectName(QStringLiteral("ProjectList"));
  // Sorting means a row does not tell an entry's place in the index, so btnOKClick works from the
  // item's text.
  ProjectList->setSortingEnabled(true);

  auto* layout = new QGridLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* driveLabel = new QLabel(QStringLiteral("&Drive:"), ClientArea);
  driveLabel->setBuddy(DriveComboBox);
  auto* dirLabel = new QLabel(QStringLiteral("D&irectory:"), ClientArea);
  dirLabel->setBuddy(DirList);
  auto* listLabel = new QLabel(QStringLiteral("Available &Projects:"), ClientArea);
  listLabel->setBuddy(ProjectList);
  layout->addWidget(driveLabel, 0, 0);
  layout->addWidget(DriveComboBox, 1, 0);
  layout->addWidget(dirLabel, 2, 0);
  layout->addWidget(DirList, 3, 0);
  layout->addWidget(listLabel, 0, 1);
  layout->addWidget(ProjectList, 1, 1, 3, 1);
  layout->setRowStretch(3, 1);

  // Connected only now: adding the first drive changes the box's current index, and the handler
  // uses the tree and list made after it.
  connect(DriveComboBox, &QComboBox::currentIndexChanged, this, [this] { DriveComboBoxChange(); });
  connect(DirList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { DirListChange(); });
  MakePicker({ProjectList});

  const TFormPlacement placement = ReadFormPlacement(PlacementName);
  // Only the size is restored, never below the minimum: a saved 300 by 400 opens as 390 by 400.
  if (placement.Valid) resize(std::max(390, placement.Width), std::max(255, placement.Height));
}

TSel5Form::~TSel5Form() {
  TFormPlacement placement;
  placement.Left = x();
  placement.Top = y();
  placement.Width = width();
  placement.Height = height();
  placement.HasState = placement.Valid = true;
  WriteFormPlacement(PlacementName, placement);
}

void TSel5Form::FormShow() {
  TDialog1Form::FormShow();
  // The folder of the last import; before any (or once it is gone) the user's own, not the root.
  std::string folder = NativeFileName(Settings().ImpPath);
  if (!FolderExists(folder)) folder = NativeFileName(NewProjectFolder());
  // The tree starts at the drive that holds the folder: the user's own folder, not the root,
  // for the folders a user keeps projects in.
  const QString home = QDir::homePath();
  const QString shown = QString::fromStdString(folder);
  // The slash keeps a sibling out: with a home of "/home/ann", "/home/anna" does not count as
  // inside it.
  const bool inHome = shown == home || shown.startsWith(home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/'));
  {
    // Without the blocker DriveComboBoxChange would run here and list the drive's own folder; the
    // tree's root is set below instead.
    const QSignalBlocker blocker(DriveComboBox);
    DriveComboBox->setCurrentIndex(inHome || DriveComboBox->count() == 1 ? 0 : 1);
  }
  DirList->setRootIndex(FFolders->index(DriveComboBox->currentText()));
  if (FolderExists(folder)) {
    const QModelIndex index = FFolders->index(QString::fromStdString(folder));
    if (index.isValid()) {
      DirList->setCurrentIndex(index);
      DirList->scrollTo(index);
    }
  }
  ShowFolder(FolderExists(folder) ? folder : std::string());
}

void TSel5Form::DriveComboBoxChange() {
  DirList->setRootIndex(FFolders->index(DriveComboBox->currentText()));
  // Clearing the current folder can run DirListChange with an invalid index, whose empty path
  // lists "(none)", so the drive's folder must be shown after it.
  DirList->setCurrentIndex({});
  ShowFolder(DriveComboBox->currentText().toStdString());
}

void TSel5Form::DirListChange() {
  ShowFolder(FFolders->filePath(DirList->currentIndex()).toStdString());
}

void TSel5Form::ShowFolder(const std::string& folder) {
  // Kept with its trailing slash because file names are appended to it directly, here and in
  // btnOKClick.
  FFolder = folder.empty() ? std::string() : IncludeTrailingSlash(folder);
  ProjectList->clear();
  const std::string index = FFolder.empty() ? std::string() : FindFileIgnoringCase(FFolder + "P0");
  if (index.empty()) {
    // This is an ordinary item that can be selected, but it has no '#', so btnOKClick ignores it.
    ProjectList->addItem(QStringLiteral("(none)"));
    return;
  }
  try {
    // btnOKClick takes this "name #number" text apart again, so the two must change together.
    for (const TIndexEntry& entry : ReadIndex(index))
      ProjectList->addItem(QString::fromStdString(entry.Name + " #" + IntToStr(entry.Number)));
  } catch (const std::exception& error) {
    ProjectList->clear();
    ShowMessageDlg(error.what(), mtError, mbOK);
  }
  // Focus moves only when projects were listed; otherwise it stays put, so browsing the folders
  // can go on.
  if (ProjectList->count() > 0) ProjectList->setFocus();
}

void TSel5Form::btnOKClick() {
  const QListWidgetItem* item = ProjectList->currentItem();
  if (!item) return;
  const std::string text = item->text().toStdString();
  // The last '#' is the one ShowFolder added: "Lot #4 #12" gives number 12 and name "Lot #4".
  const std::size_t hash = text.rfind('#');
  if (hash == std::string::npos) return;
  // Stored only once a project is chosen, so cancelling keeps the folder that FormShow starts
  // from.
  Settings().ImpPath = FFolder;
  const std::string number = text.substr(hash + 1);
  ProjectFile = FindFileIgnoringCase(FFolder + "P" + number);
  if (ProjectFile.empty()) ProjectFile = FFolder + "P" + number;
  // Drops the space before the '#' too: in "Dam #12" it is at 4, so 3 characters are kept. An
  // unnamed entry, " #12", has it at 1 and gives an empty text.
  ProjectName = MakeImportProjectName(text.substr(0, hash >= 2 ? hash - 1 : 0));
  accept();
}
