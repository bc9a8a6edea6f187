// Every filter of every file dialog the program declares lists the files it names: the filters are
// read from the program's sources where they are written (a filter's text, or the kinds an export
// dialog's filter is made of), given to a file dialog as the program gives them, and each one is
// chosen in turn on a folder that holds one file of each pattern of the filter and a stranger.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/FileDialogs.h"
#include "reports/ExportDialog.h"
#include "ui/ModalDriver.h"
#include "ui/TestPictures.h"
#include "HangGuard.h"

namespace {

namespace fs = std::filesystem;

struct TDeclaredFilter {
  std::string Where;   // the source file
  std::string Filter;  // "Description (*.ext)|*.a;*.b|..."
};

std::string ReadSource(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code without its comments (a comment may quote a filter the program never shows).
std::string WithoutComments(const std::string& text) {
  std::string code;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      code += c;
      if (c == '\\' && i + 1 < text.size()) code += text[++i];
      else if (c == quote || c == '\n') quote = 0;
    } else if (text.compare(i, 2, "//") == 0) {
      i = std::min(text.find('\n', i), text.size()) - 1;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = std::min(text.find("*/", i + 2), text.size() - 2) + 1;
    } else {
      if (c == '"' || (c == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))))) quote = c;
      code += c;
    }
  }
  return code;
}

// The string literals of a source, adjacent ones joined as the compiler joins them.
std::vector<std::string> Literals(const std::string& code) {
  std::vector<std::string> literals;
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)"(\s*"((?:[^"\\\n]|\\.)*)")*)re");
  static const std::regex piece(R"re("((?:[^"\\\n]|\\.)*)")re");
  for (auto match = std::sregex_iterator(code.begin(), code.end(), literal); match != std::sregex_iterator(); ++match) {
    const std::string whole = match->str();
    std::string joined;
    for (auto part = std::sregex_iterator(whole.begin(), whole.end(), piece); part != std::sregex_iterator(); ++part)
      joined += (*part)[1].str();
    literals.push_back(joined);
  }
  return literals;
}

// Every filter the program's sources declare: each literal of the shape "Description (...)|patterns"
// (pairs of description and patterns), and each list of {description, extension} kinds an export
// dialog's filter is made of.
std::vector<TDeclaredFilter> DeclaredFilters() {
  static const std::regex filterShape(R"re(^[^|()]+\([^|]*\)\|[^|]+(\|[^|]+\|[^|]+)*$)re");
  static const std::regex kindList(R"re(\{(\s*\{\s*"[^"]+"\s*,\s*"\.\w+"\s*\}\s*,?)+\s*\})re");
  static const std::regex kind(R"re(\{\s*"([^"]+)"\s*,\s*"(\.\w+)"\s*\})re");
  std::vector<TDeclaredFilter> filters;
  const fs::path sources = fs::path(PLUVEXIS_DATA).parent_path() / "src";
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    const std::string code = WithoutComments(ReadSource(entry.path()));
    const std::string where = fs::relative(entry.path(), sources).string();
    for (const std::string& text : Literals(code))
      if (std::regex_match(text, filterShape)) filters.push_back({where, text});
    if (code.find("ExportFilter(") == std::string::npos) continue;
    for (auto list = std::sregex_iterator(code.begin(), code.end(), kindList); list != std::sregex_iterator(); ++list) {
      const std::string listed = list->str();
      std::vector<std::pair<std::string, std::string>> kinds;
      for (auto one = std::sregex_iterator(listed.begin(), listed.end(), kind); one != std::sregex_iterator(); ++one)
        kinds.emplace_back((*one)[1].str(), (*one)[2].str());
      filters.push_back({where, ExportFilter(kinds)});
    }
  }
  return filters;
}

// The patterns of each entry of a filter, in its order.
std::vector<std::vector<std::string>> EntryPatterns(const std::string& filter) {
  std::vector<std::vector<std::string>> entries;
  std::vector<std::string> parts;
  std::stringstream in(filter);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    std::vector<std::string> patterns;
    std::stringstream list(parts[i]);
    for (std::string pattern; std::getline(list, pattern, ';');)
      if (!pattern.empty()) patterns.push_back(pattern);
    entries.push_back(patterns);
  }
  return entries;
}

// A file a pattern names: its wildcards filled ("CO*.txt": "COx.txt").
std::string FileFor(const std::string& pattern) {
  std::string name;
  for (const char c : pattern) name += c == '*' || c == '?' ? 'x' : c;
  return name;
}

bool TakesAll(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns)
    if (pattern == "*.*" || pattern == "*") return true;
  return false;
}

// The names the dialog lists in its folder now.
std::set<std::string> Listed(QFileDialog& dialog) {
  std::set<std::string> names;
  const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr || view->model() == nullptr) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names.insert(view->model()->index(row, 0, root).data().toString().toStdString());
  return names;
}

TEST(FileFilters, EveryFilterOfEveryFileDialogListsTheFilesItNames) {
  const std::vector<TDeclaredFilter> declared = DeclaredFilters();
  // The scan finds what it must: the TR-20 picker's, the image picker's, the exports'.
  std::set<std::string> found;
  for (const TDeclaredFilter& filter : declared) found.insert(filter.Filter.substr(0, filter.Filter.find(" (")));
  for (const char* known : {"All TR-20 Files", "Standard", "Extended", "Enhanced Metafile", "Pluvexis Project"})
    EXPECT_TRUE(found.count(known)) << known;
  ASSERT_GT(declared.size(), 15u);

  for (const TDeclaredFilter& declaredFilter : declared) {
    SCOPED_TRACE(declaredFilter.Where + ": " + declaredFilter.Filter);
    const std::vector<std::vector<std::string>> entries = EntryPatterns(declaredFilter.Filter);
    const QStringList nameFilters = QtNameFilters(declaredFilter.Filter);
    ASSERT_EQ(nameFilters.size(), static_cast<int>(entries.size()));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string stranger = "stranger.zzq";
    std::set<std::string> files = {stranger};
    for (const auto& patterns : entries)
      for (const std::string& pattern : patterns)
        if (!TakesAll({pattern})) files.insert(FileFor(pattern));
    for (const std::string& name : files) {
      QFile file(QDir(folder.path()).filePath(QString::fromStdString(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(nameFilters[static_cast<int>(i)].toStdString());
      std::set<std::string> wanted;
      if (TakesAll(entries[i]))
        wanted = files;
      else
        for (const std::string& pattern : entries[i]) wanted.insert(FileFor(pattern));
      QFileDialog dialog(nullptr, QString(), folder.path());
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setNameFilters(nameFilters);
      dialog.selectNameFilter(nameFilters[static_cast<int>(i)]);
      // The dialog reads the folder in the background: its list is awaited until it holds every
      // named file (or the wait gives up).
      const auto listsThem = [&] {
        const std::set<std::string> listed = Listed(dialog);
        return std::includes(listed.begin(), listed.end(), wanted.begin(), wanted.end());
      };
      const bool listedThem = QTest::qWaitFor(listsThem, HangGuardMs);
      const std::set<std::string> listed = Listed(dialog);
      EXPECT_TRUE(listedThem);
      for (const std::string& name : wanted) EXPECT_TRUE(listed.count(name)) << name << " is not listed";
      if (!TakesAll(entries[i])) {
        EXPECT_FALSE(listed.count(stranger)) << "a file it does not name is listed";
      }
    }
  }
}

// Shows the program's open and save dialogs on the folder (a path ending in "/") in turn, and
// checks each as the user first sees it with its detail view; a dialog of the desktop's own has
// none of ours to check, and fails the test.
void CheckProgramFileDialogs(const std::string& path, const std::function<void(QFileDialog&, QTreeView&)>& check) {
  const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
      {"open",
       [&] {
         TFileDialogRequest request;
         request.Title = "Open";
         request.Folder = path;
         request.Filter = "Pluvexis Project (*.pxp)|*.pxp";
         std::string chosen;
         TFileDialogService().OpenFile(request, chosen);
       }},
      {"save", [&] {
         TSaveDialogRequest request;
         request.Title = "Export";
         request.Filter = "Pluvexis Project (*.pxp)|*.pxp";
         request.InitialFolder = path;
         SaveDialogHook().Ask(request);
       }}};
  for (const auto& [name, run] : dialogs) {
    SCOPED_TRACE(name);
    bool looked = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
      if (view == nullptr) return;
      looked = true;
      check(dialog, *view);
    });
    run();
    EXPECT_TRUE(looked) << "no detail view";
  }
}

// The program's open and save dialogs show a small file's size whole ("528 bytes"), as the user
// first sees them, in the detail view.
TEST(FileDialogs, TheSizeColumnShowsASmallFilesSizeWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.path().toStdString() + "/";
  std::ofstream(path + "Site.pxp", std::ios::binary) << std::string(528, 'x');
  const QString size = QStringLiteral("528 bytes");
  CheckProgramFileDialogs(path, [&](QFileDialog&, QTreeView& view) {
    const int cell = view.header()->sectionSize(1);
    EXPECT_GE(cell, view.fontMetrics().horizontalAdvance(size) + 8) << "the size column cuts " << size.toStdString();
  });
}

// The program's open and save dialogs show every column of their detail view whole, the type and
// the date beside the name and size, within the screen (at 1366 x 768 they opened cut to "pla...ent"
// and "18 Dec...:00:32"): the columns as wide as the folder's entries, the dialog as wide as them.
TEST(FileDialogs, TheDetailViewShowsEveryColumnWholeWithinTheScreen) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.path().toStdString() + "/";
  std::ofstream(path + "Millbrook.pxp", std::ios::binary) << std::string(2048, 'x');
  std::filesystem::create_directory(path + "Drawings");
  CheckProgramFileDialogs(path, [&](QFileDialog& dialog, QTreeView& view) {
    dialog.setViewMode(QFileDialog::Detail);
    QHeaderView* header = view.header();
    const QAbstractItemModel* model = view.model();
    // Each column as wide as the widest text of the folder's entries in it, and all of them
    // within the view, once the folder is listed.
    const auto whole = [&] {
      const QModelIndex root = view.rootIndex();
      if (model->rowCount(root) < 2) return false;
      int columns = 0;
      for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        columns += header->sectionSize(column);
        for (int row = 0; column > 0 && row < model->rowCount(root); ++row) {
          const QString text = model->index(row, column, root).data().toString();
          if (header->sectionSize(column) < view.fontMetrics().horizontalAdvance(text)) return false;
        }
      }
      return columns <= view.viewport()->width();
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, HangGuardMs)) << "a column cut";
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
    KeepPicture(dialog, QStringLiteral("file-dialog-%1.png").arg(dialog.acceptMode() == QFileDialog::AcceptOpen ? "open" : "save"));
  });
}

}  // namespace
