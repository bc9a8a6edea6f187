// Choice, list and lookup inputs: blank choices, sorted adding, enumerations by ordinal, the
// list-box choice, data files with their dates, and the lookup pair of description and number.
#include "forms/Input2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "RaisedText.h"
#include "ui/shell/ShellTestSupport.h"
#include "platform/qt/QtServices.h"
#include "forms/Input1.h"
#include "forms/Input4.h"
#include "forms/Input5.h"
#include "forms/InputUtils.h"
#include "runoff/forms/RainfallFormUtils.h"

namespace {

// Checks inputs that offer a choice: combo boxes, a list box, and the pair of a description and
// its number. Each test fills a frame from names, an enumeration or files, then selects by text or
// ordinal and reads the choice back. What is read back may differ from what is shown, as with the
// placeholder for a blank name or an ordinal in a sorted list. The lookup tests reuse this
// fixture, and the dialog's project is what their frames need to load a file.
class Input2Test : public ShellTest {
protected:
  THostDialog dialog{project.get()};
};

// Gives the shown texts in combo order, converted to model text so that they compare with plain
// strings.
std::vector<std::string> Items(const QComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(QtTextToModel(combo->itemText(i)));
  return items;
}

TEST_F(Input2Test, ABlankNameStandsForNone) {
  auto* choice = dialog.Add<TInput2Frame>("Rainfall:");
  // A name of blanks alone counts as blank and is listed as the placeholder.
  choice->AddItem("  ");
  choice->AddItem("Type II 24-hr");
  EXPECT_EQ(Items(choice->Field), (std::vector<std::string>{"(none)", "Type II 24-hr"}));
  choice->SetText("");
  EXPECT_EQ(choice->Field->currentText(), "(none)");
  EXPECT_EQ(choice->GetText(), "") << "the placeholder reads back as blank";
  choice->SetText("type ii 24-HR");
  EXPECT_EQ(choice->GetText(), "Type II 24-hr") << "chosen without regard to case";
}

TEST_F(Input2Test, AnOwnersBlankTextIsKept) {
  auto* choice = dialog.Add<TInput2Frame>("Ground cover:");
  // Set before the item is added, so the blank name is listed under this text instead of "(none)".
  choice->BlankText = "(default)";
  choice->AddItem("");
  EXPECT_EQ(Items(choice->Field), std::vector<std::string>{"(default)"});
}

TEST_F(Input2Test, AddedItemsStaySortedAndUnique) {
  auto* choice = dialog.Add<TInput2Frame>("Node:");
  // Sorting ignores case but uniqueness does not: "Link" and "link" both stay, while the second
  // "Pond A" is dropped, so five calls leave four items.
  for (const char* name : {"pond B", "Link", "Pond A", "link", "Pond A"}) choice->AddItem(name);
  EXPECT_EQ(Items(choice->Field),
            (std::vector<std::string>{"Link", "link", "Pond A", "pond B"}));
  // Adding a listed name makes no second entry. Its data goes to the existing one, at position 2
  // of the sorted list.
  choice->AddItem("Pond A", QVariant::fromValue<qint64>(7));
  EXPECT_EQ(choice->Field->itemData(2).toLongLong(), 7) << "a listed name takes the object";
}

TEST_F(Input2Test, AnUnlistedNameLeavesAListWithoutChoice) {
  auto* choice = dialog.Add<TInput2Frame>("Node:");
  choice->AddAndSelect("1S");
  EXPECT_EQ(choice->GetText(), "1S");
  // The earlier choice "1S" is given up rather than kept, so an unknown name cannot pass for the
  // old one.
  choice->SetText("9Z");
  EXPECT_EQ(choice->Field->currentIndex(), -1);
  EXPECT_EQ(choice->GetText(), "");
  choice->SetEditable(true);
  choice->SetText("9Z");
  EXPECT_EQ(choice->GetText(), "9Z") << "an editable combo shows the text";
}

TEST_F(Input2Test, EnumerationsMapToOrdinals) {
  auto* choice = dialog.Add<TInput2Frame>("Method:");
  // The last two arguments are the last and the first ordinal to list, -1 meaning up to the end.
  // Starting at 1 leaves out "None", and the first listed entry is chosen at once, giving ordinal
  // 1.
  choice->SetItems({"None", "Round", "Box", "Arch"}, -1, 1);
  EXPECT_EQ(Items(choice->Field), (std::vector<std::string>{"Round", "Box", "Arch"}));
  EXPECT_EQ(choice->GetIndex(), 1);
  // Ordinal 3 is at combo position 2, because the offset of 1 is taken off.
  choice->SetIndex(3);
  EXPECT_EQ(choice->GetText(), "Arch");
  // Ordinals 1 to 2 remain, so "a" and "d" are left out.
  choice->SetItems({"a", "b", "c", "d"}, 2, 1);
  EXPECT_EQ(Items(choice->Field), (std::vector<std::string>{"b", "c"}));
  choice->Field->setCurrentIndex(-1);
  EXPECT_EQ(choice->GetIndex(), -1) << "nothing chosen is -1, not the offset less one";
  choice->AddItem("a");
  EXPECT_EQ(Items(choice->Field), (std::vector<std::string>{"b", "c", "a"}))
      << "SetItems leaves the combo unsorted";
}

TEST_F(Input2Test, ADisabledChoiceShowsNoText) {
  auto* choice = dialog.Add<TInput2Frame>("Method:");
  choice->SetItems({"Stor-Ind", "Sim-Route"});
  choice->SetEnabled(false);
  EXPECT_TRUE(FieldIsBlanked(choice->Field));
  EXPECT_FALSE(choice->CanFocus());
  choice->SetEnabled(true);
  EXPECT_FALSE(FieldIsBlanked(choice->Field));
}

TEST_F(Input2Test, DataFilesCarryTheirDates) {
  QTemporaryDir folder;
  for (const char* name : {"B storm.pxr", "A storm.pxr", "notes.txt"})
    std::ofstream(folder.filePath(name).toStdString()) << "Name=x\n";
  auto* choice = dialog.Add<TInput2Frame>("Rainfall:");
  // The mask leaves out notes.txt, and the files are listed by name without their extension.
  choice->AddDataFiles(folder.path().toStdString() + "/*.pxr", 0);
  EXPECT_EQ(Items(choice->Field), (std::vector<std::string>{"A storm", "B storm"}));
  TNewestFile newest;
  choice->GetNewestFile(newest);
  EXPECT_FALSE(newest.FileName.empty());
  EXPECT_GT(newest.FileDate, 0);
}

// Fields that hold names of files give back the name as the file system has it, whatever it
// holds: letters beyond Windows-1252, line breaks, blanks at its ends, quotes and backslashes.
TEST_F(Input2Test, FileNameFieldsGiveBackEveryNameAsItIs) {
  // Some literals are split after a hex escape because C++ takes each hex digit that follows into
  // the escape; an unsplit \xAF followed by c would be read as a single escape.
  const std::vector<std::string> names = {
      "\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9", "\xE6\xB0\xB4", "Storm\nA", "Storm\rB", "Storm\r\nC",
      " leading", "trailing ", "a\"b", "back\\slash"};
  QTemporaryDir folder;
  // The file system must allow line breaks, quotes and backslashes in names, as Linux file systems
  // do and Windows does not.
  for (const std::string& name : names)
    std::ofstream(folder.path().toStdString() + "/" + name + ".pxr") << "Name=x\n";
  auto* choice = dialog.Add<TInput2Frame>("Rainfall:");
  choice->AddDataFiles(folder.path().toStdString() + "/*.pxr", 0);
  // An equal count shows that no two names were merged or dropped. The list has its own order, so
  // the loop below looks each name up instead of comparing positions.
  EXPECT_EQ(choice->Field->count(), static_cast<int>(names.size()));
  for (int i = 0; i < choice->Field->count(); ++i) {
    choice->Field->setCurrentIndex(i);
    const std::string chosen = choice->GetText();
    EXPECT_NE(std::find(names.begin(), names.end(), chosen), names.end()) << chosen;
  }
  auto* file = dialog.Add<TInput1Frame>("File:", "");
  // Must be on before the text is set: an ordinary field turns line breaks into blanks, which
  // would change some of these names.
  file->FileNames = true;
  QComboBox picker;
  QLineEdit line;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    choice->SetText(name);
    EXPECT_EQ(choice->GetText(), name);
    file->SetText(name);
    EXPECT_EQ(file->GetText(), name);
    picker.clear();
    // Plain Qt widgets need the helpers in pairs: FileNameToQt on the way in, PickerText or
    // FieldFileName on the way out.
    picker.addItem(FileNameToQt(name));
    EXPECT_EQ(PickerText(&picker), name);
    line.setText(FileNameToQt(name));
    EXPECT_EQ(FieldFileName(line), name);
  }
  // What the user types loses the blanks around it.
  file->Field->clear();
  QTest::keyClicks(file->Field, " typed ");
  EXPECT_EQ(file->GetText(), "typed");
  line.clear();
  QTest::keyClicks(&line, " typed ");
  EXPECT_EQ(FieldFileName(line), "typed");
}

TEST_F(Input2Test, ASortedListBoxGivesOrdinalsNotPositions) {
  auto* list = dialog.Add<TInput5Frame>();
  // Ordinal 0, the empty name, is left out. Weir is 1, Culvert 2 and Orifice 3, but sorting puts
  // Culvert in the first row, so the row number cannot serve as the ordinal.
  list->SetItems({"", "Weir", "Culvert", "Orifice"}, -1, 1);
  EXPECT_EQ(list->ListBox->item(0)->text(), "Culvert");
  EXPECT_EQ(list->GetText(), "Culvert");
  EXPECT_EQ(list->GetIndex(), 2);
  list->SetText("weir");
  EXPECT_EQ(list->GetIndex(), 1);
  list->SetText("Pump");
  EXPECT_EQ(list->GetIndex(), -1);
  EXPECT_EQ(list->GetText(), "");
  // Has to be set before SetItems, which does the sorting. Unsorted, row 1 plus the offset 1 gives
  // ordinal 2, and no table of names is kept.
  list->SortItems = false;
  list->SetItems({"", "Weir", "Culvert"}, -1, 1);
  list->SetText("Culvert");
  EXPECT_EQ(list->GetIndex(), 2);
  EXPECT_TRUE(list->OrdinalNames.empty());
}

// Gives the lookup tests a suite name of their own on the same fixture.
class Input4Test : public Input2Test {};

TEST_F(Input4Test, PickingADescriptionFillsInItsNumber) {
  auto* lookup = dialog.Add<TInput4Frame>("Kv.txt", "Kv");
  // Chosen without regard to case, and without an explicit LoadLookup call before it.
  lookup->SetDescription("paved");
  EXPECT_EQ(lookup->GetDescription(), "Paved");
  EXPECT_EQ(lookup->Edit->GetText(), "20.33");
  // The field shows the number rounded; the value is the list's own.
  EXPECT_NEAR(lookup->GetValue(), 20.3282, 1e-9);
  lookup->SetValue(3);
  EXPECT_EQ(lookup->GetDescription(), "Paved") << "a number set by the owner keeps it";
  // Setting the text on the line edit itself stands for typing. It bypasses the frame's SetValue,
  // and so the description is dropped.
  lookup->Edit->Field->setText("4");
  EXPECT_EQ(lookup->GetDescription(), "") << "a typed number no longer matches";
}

TEST_F(Input4Test, AUserPickGoesThroughTheComboActivation) {
  auto* lookup = dialog.Add<TInput4Frame>("Kv.txt", "Kv");
  lookup->LoadLookup();
  dialog.show();
  lookup->List->Field->setCurrentIndex(0);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it by hand. This signal is what carries the number into the edit field.
  emit lookup->List->Field->activated(0);
  EXPECT_EQ(lookup->Edit->GetText(), "16.13");
}

TEST_F(Input4Test, WithoutAProjectItFailsAsAnInternalError) {
  THostDialog bare(nullptr);
  auto* lookup = bare.Add<TInput4Frame>("Kv.txt", "Kv");
  EXPECT_EQ(RaisedMessage([&] { lookup->LoadLookup(); }), "Internal error: MyProject not defined");
}

TEST_F(Input4Test, AMissingFileNamesItTwice) {
  // Making the frame with a bad name raises nothing; the error comes from loading.
  auto* lookup = dialog.Add<TInput4Frame>("Missing.txt", "Kv");
  const std::string message = RaisedMessage([&] { lookup->LoadLookup(); });
  // The message names the file first with its folder and then, at the very end, as the frame was
  // given it. The folder setting must end in its own separator, since the name is simply appended.
  EXPECT_NE(message.find("\rwhile loading lookup file " + Settings().DataFolder + "Missing.txt"),
            std::string::npos);
  EXPECT_TRUE(message.ends_with("\rwhile loading lookup file Missing.txt")) << message;
  auto* unnamed = dialog.Add<TInput4Frame>("", "Kv");
  EXPECT_EQ(RaisedMessage([&] { unnamed->LoadLookup(); }), "Lookup file not specified");
}

}  // namespace
