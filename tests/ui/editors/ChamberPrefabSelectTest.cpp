// The prefab chamber model chooser on a chambers folder with a renamed, a hidden, a sized and a
// missing model: what it lists, selects and shows.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

#include "DataFolderScope.h"
#include "platform/TempStoreFolder.h"
#include "editors/ChamberPrefabSelect.h"
#include "routing/ChamberPrefab.h"
#include "routing/ChamberPrefabTrans.h"
#include "routing/Pond.h"
#include "forms/Input2.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// Keeps the drop-down's own order, so the comparisons below check the sequence of the entries as
// well as their names.
std::vector<std::string> Items(const QComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  return items;
}

class ChamberPrefabSelectTest : public ShellTest {
protected:
  // The shipped data with the fixture chambers in place of the shipped ones.
  ChamberPrefabSelectTest() : chambers(DataCopy()), pond(project.get()) { ResetChamberRenameTable(); }
  // This body runs before the members are destroyed, so the table is reset while the copied folder
  // is still there.
  ~ChamberPrefabSelectTest() override { ResetChamberRenameTable(); }

  // Called from the initializer list, when of the members declared here only folder exists yet.
  std::string DataCopy() {
    namespace fs = std::filesystem;
    const std::string data = folder.Path + "data/";
    fs::copy(PLUVEXIS_DATA, data, fs::copy_options::recursive);
    // Emptied first: a shipped model left behind would add to the exact lists expected below, and
    // the copy, given no overwrite option, fails on a file that already exists.
    fs::remove_all(data + "Chambers");
    fs::copy(std::string(PLUVEXIS_FIXTURES) + "/reports/Chambers", data + "Chambers");
    return data;
  }

  // Declared before chambers because members are built in this order and DataCopy() needs the
  // path.
  TempStoreFolder folder;
  TDataFolderAt chambers;
  TPond pond;
};

TEST_F(ChamberPrefabSelectTest, RenamedHiddenSizedAndMissingModels) {
  {
    TChamberPrefabSelectFrame frame(nullptr);
    frame.Init(&pond, "Old Model", 0, "");
    EXPECT_EQ(frame.Model->GetText(), "New Model") << "the renamed model's own name is selected";
    EXPECT_NE(frame.Comment->text().toStdString().find(" [Renamed]"), std::string::npos);
    // "Old Model" is absent too: a renamed model is listed once, under its new name.
    EXPECT_EQ(Items(frame.Model->Field), (std::vector<std::string>{"New Model", "Pipe 24", "Twin Span", "Two Sizes"}))
        << "the hidden model is not listed";
    ASSERT_TRUE(frame.Definition());
    EXPECT_FALSE(frame.MySize->Field->isEnabled()) << "a model without sizes";
    EXPECT_EQ(frame.GetSize(), "");
  }
  {
    // The element's own hidden model is listed and selected all the same.
    TChamberPrefabSelectFrame frame(nullptr);
    frame.Init(&pond, "Secret", 0, "");
    EXPECT_EQ(frame.Model->GetText(), "Secret");
    EXPECT_NE(frame.Comment->text().toStdString().find(" [Hidden]"), std::string::npos);
  }
  {
    // This setting outlives the frame, so it is put back at the end of the block. The check
    // between is an EXPECT, which carries on after a failure; an ASSERT would leave the test with
    // the setting still on.
    Settings().AllChambers = true;
    TChamberPrefabSelectFrame frame(nullptr);
    frame.Init(&pond, "", 0, "");
    EXPECT_EQ(frame.Model->Field->findText("Secret") >= 0, true);
    Settings().AllChambers = false;
  }
  {
    TChamberPrefabSelectFrame frame(nullptr);
    frame.Init(&pond, "Two Sizes", 0, "Large");
    EXPECT_TRUE(frame.MySize->Field->isEnabled());
    // Small stands before Large, so the sizes are not in alphabetical order.
    EXPECT_EQ(Items(frame.MySize->Field), (std::vector<std::string>{"Small", "Large"}));
    EXPECT_EQ(frame.GetSize(), "Large");
    frame.MySize->SetText("Small");
    // The change handler is called directly here, and the definition read next is the one for
    // Small.
    frame.SizeFieldChange();
    EXPECT_EQ(frame.Definition()->Size, "Small");
  }
  {
    TChamberPrefabSelectFrame frame(nullptr);
    frame.Init(&pond, "Missing Model", 0, "");
    // No definition is loaded, yet the name asked for stays in the model field, as checked last.
    EXPECT_EQ(frame.Definition(), nullptr);
    EXPECT_NE(frame.Comment->text().toStdString().find("Unable to open chamber file"), std::string::npos);
    EXPECT_NE(frame.Comment->styleSheet().toStdString().find("red"), std::string::npos);
    EXPECT_FALSE(frame.WebHelp->isEnabled());
    EXPECT_EQ(frame.Model->GetText(), "Missing Model");
  }
}

}  // namespace
