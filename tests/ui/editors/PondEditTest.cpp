// The pond editor on ponds read from a project file: opening and cancelling, confirming without
// edits, the checks of Apply, rows that move or go, new elements, tailwater, the chamber-field
// group, and the editor hook. Element dialogs, pickers, the wizard and messages are scripted.
#include "editors/PondEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "editors/ChamberPick.h"
#include "editors/DevPick.h"
#include "editors/TWSet.h"
#include "project/ProjectFile.h"
#include "project/Undo.h"
#include "routing/DevExfilt.h"
#include "routing/Pond.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"
#include "ui/editors/PondTestSupport.h"
#include "ui/TestPictures.h"

namespace {

// Device dialogs answer as the test says and record what they were given.
class TScriptedDeviceEditor : public TDeviceEditorHook {
public:
  bool EditDevice(TDevice& device, const TStringList& routingItems) override {
    Edited.push_back(device.DeviceType);
    Items = routingItems;
    return Answer ? Answer(device) : false;
  }
  std::function<bool(TDevice&)> Answer;
  std::vector<TDeviceType> Edited;
  TStringList Items;
};

class PondEditTest : public PondProjectTest {
protected:
  PondEditTest() {
    SetDeviceEditorHook(&devices);
    SetChamberEditor([this](TChamber& element, const TEmbedChoices& choices, bool area) {
      chamberChoices = choices;
      areaExfiltration = area;
      return chamberAnswer ? chamberAnswer(element) : false;
    });
  }
  ~PondEditTest() override {
    SetDeviceEditorHook(nullptr);
    SetChamberEditor(nullptr);
    SetChamberFieldWizard(nullptr);
  }

  static std::string Cell(TInput3Frame* table, int column, int row) {
    return table->GetCellText(column, row);
  }

  // Drags a data row to another position as the grid does.
  static void DragRow(TInput3Frame* table, int from, int to) {
    const int fixed = table->Grid->FixedRows();
    table->Grid->MoveRow(from + fixed, to + fixed);
    table->Grid->OnRowMoved(from + fixed, to + fixed);
  }

  static void DeleteRow(TInput3Frame* table, int row) {
    table->SetCurrentDataRow(row);
    table->MenuDeleteRow->trigger();
  }

  TScriptedDeviceEditor devices;
  std::function<bool(TChamber&)> chamberAnswer;
  TEmbedChoices chamberChoices;
  bool areaExfiltration = false;
};

TEST_F(PondEditTest, OpenAndCancelChangesNothing) {
  for (const char* number : {"1P", "2P", "3P", "4P"}) {
    SCOPED_TRACE(number);
    project->ClearModified();
    const int undoSteps = project->UndoList.Count();
    auto editor = Open(number);
    QTest::mouseClick(editor->btnCancel, Qt::LeftButton);
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(project->Modified);
    EXPECT_EQ(project->UndoList.Count(), undoSteps);
  }
}

// Every storage type, embedded and grouped elements, devices still to come, tailwater and
// values with more decimals than the fields show: confirming changes nothing in the file.
TEST_F(PondEditTest, OkWithoutEditsKeepsTheFileByteForByte) {
  const std::string before = SavedText();
  for (const char* number : {"1P", "2P", "3P", "4P"}) {
    SCOPED_TRACE(number);
    auto editor = Open(number);
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    EXPECT_EQ(editor->result(), QDialog::Accepted) << MessageTexts().size();
    EXPECT_EQ(SavedText(), before);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(PondEditTest, OpensAsThePondsKind) {
  const struct {
    const char* number;
    TPondKind kind;
    bool storage, others;
  } cases[] = {{"1P", pkDetention, true, true},
               {"3P", pkCatchBasin, false, true},
               {"4P", pkNone, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto editor = Open(c.number);
    EXPECT_EQ(editor->PondKind(), c.kind);
    EXPECT_EQ(editor->IsTabVisible(editor->StorageTab), c.storage);
    for (TTabSheet* tab : {editor->OutletTab, editor->TWTab, editor->Advanced})
      EXPECT_EQ(editor->IsTabVisible(tab), c.others);
    EXPECT_EQ(editor->StoreMult->isEnabled(), c.storage);
    EXPECT_EQ(editor->Overflow->isEnabled(), c.storage);
    EXPECT_EQ(editor->ActiveTab(), editor->General);
  }
}

TEST_F(PondEditTest, TablesShowTheElements) {
  auto editor = Open("1P");
  EXPECT_EQ(editor->windowTitle(), "Edit Pond 1P - Ponds");
  const std::vector<std::vector<std::string>> storage = {
      {"1", "100.12", "Stone bed", ""},
      {"2", "100.50", "Pipe Storage", "  # 1"},
      {"3", "100.25", "Parabolic Arch", "  # 1"},
      {"4", "99.75", "Vertical Cone/Cylinder", ""},
      {"5", "100.00", "Custom Stage Data", ""},
      {"6", "", "", ""}};
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(Cell(editor->StorageTable, column, row), storage[row][column]) << row << column;
  EXPECT_EQ(Cell(editor->OutletTable, 3, 1), "Device 3");
  EXPECT_EQ(Cell(editor->OutletTable, 2, 3), "Exfiltration");
  EXPECT_EQ(Cell(editor->OutletTable, 1, 0), "104.25") << "the inlet invert, as the unit rounds it";
  EXPECT_EQ(editor->Overflow->Field->currentText(), "Secondary");
  EXPECT_EQ(editor->StartElev->GetText(), "100.99");
  EXPECT_EQ(editor->SubIntervals->GetText(), "2");
  EXPECT_TRUE(editor->SubIntervals->isEnabled()) << "Stor-Ind routes with sub-intervals";
  editor->SetActiveTab(editor->OutletTab);
  KeepPicture(*editor, "pond-outlets.png");
  // The routing names are in sight whole at the dialog's own size.
  const TStringGrid& grid = *editor->OutletTable->Grid;
  const int routing = 2;  // the grid's last column, after the row numbers
  EXPECT_LE(grid.horizontalHeader()->sectionViewportPosition(routing) + grid.columnWidth(routing),
            grid.viewport()->width());
  EXPECT_GE(grid.columnWidth(routing), grid.fontMetrics().horizontalAdvance("Secondary"));
}

// What Apply refuses: each error on its tab, the dialog open, the earlier tabs applied.
TEST_F(PondEditTest, ApplyRefusals) {
  const struct {
    const char* name;
    const char* number;
    std::function<void(TPondEditForm&)> edit;
    std::string message;
    TTabSheet* TPondEditForm::*tab;
  } cases[] = {
      {"a detention pond without storage", "1P",
       [](TPondEditForm& e) { e.StorageTable->ClearTable(); },
       "At least one storage volume is required", &TPondEditForm::StorageTab},
      {"a catch basin without outlets", "3P", [](TPondEditForm& e) { e.OutletTable->ClearTable(); },
       "At least one outlet is required", &TPondEditForm::OutletTab},
      {"an embedded volume above its outer volume", "1P",
       [](TPondEditForm& e) {
         e.StorageTable->RowObjectAs<TChamberArch>(2)->Height = 6;
       },
       "Embedded volume #3 cannot extend above outer volume.\r\r"
       "You may need to increase the height of the outer volume.",
       &TPondEditForm::StorageTab},
      {"a chain of embeddings from the file", "1P",
       [](TPondEditForm& e) { e.StorageTable->RowObjectAs<TChamber>(0)->Imbed = 3; },
       "Storage volume #2 (Pipe Storage) is embedded in volume #1, which is itself embedded",
       &TPondEditForm::StorageTab},
      {"an overflow outflow no pond has", "1P",
       [](TPondEditForm& e) { e.Overflow->SetIndex(-1); }, "Automatic Overflow must be chosen",
       &TPondEditForm::Advanced},
      {"an area multiplier above 1", "1P", [](TPondEditForm& e) { e.AreaMult->SetText("2.5"); },
       "Area Multiplier can't exceed 1.000 \r\r(Parameter=AreaMult)", &TPondEditForm::Advanced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Requests.clear();
    auto editor = Open(c.number);
    c.edit(*editor);
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(editor->ActiveTab(), (*editor).*c.tab);
  }
}

TEST_F(PondEditTest, ADetentionPondMayHaveNoOutlet) {
  auto editor = Open("1P");
  editor->OutletTable->ClearTable();
  editor->btnApplyClick();
  EXPECT_EQ(editor->ErrorTab, nullptr);
  EXPECT_EQ(Pond("1P")->DeviceCount(), 0);
  EXPECT_EQ(Pond("1P")->StorageCount(), 5);
}

TEST_F(PondEditTest, AnOverflowFromTheFileThatNoPondHasOpensUnchosen) {
  Pond("1P")->Overflow = 5;
  auto editor = Open("1P");
  EXPECT_EQ(editor->Overflow->GetIndex(), -1);
  editor->btnApplyClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Automatic Overflow must be chosen"});
  EXPECT_EQ(Pond("1P")->Overflow, 5) << "not stored as -2 or anything else";
}

TEST_F(PondEditTest, TheKindDecidesWhatApplyKeeps) {
  {
    // Exfiltration over an area needs storage to give it; a constant rate works in a catch basin.
    auto& exfiltration = static_cast<TDevExfilt&>(*Pond("1P")->GetDevice(3));
    exfiltration.Velocity = 0;
    exfiltration.Flow = 0.25;
    auto editor = Open("1P");
    editor->StoreType->button(pkCatchBasin)->click();
    EXPECT_FALSE(editor->IsTabVisible(editor->StorageTab));
    EXPECT_EQ(editor->StoreMult->GetText(), "1.000");
    editor->btnApplyClick();
    EXPECT_EQ(Pond("1P")->StorageCount(), 0);
    EXPECT_EQ(Pond("1P")->DeviceCount(), 5) << "a catch basin keeps its outlets";
    EXPECT_EQ(Pond("1P")->StoreMult, 1);
  }
  {
    auto editor = Open("2P");
    const TTailwaterSetting tailwater{TTailwaterMode::FixedElevation, 90};
    Pond("2P")->SetTailwater(1, tailwater);
    editor->StoreType->button(pkNone)->click();
    editor->btnApplyClick();
    EXPECT_FALSE(Pond("2P")->IsDescribed());
    EXPECT_EQ(Pond("2P")->GetTailwater(1).Value, 90) << "the tailwater tab is not applied";
  }
}

TEST_F(PondEditTest, AutomaticStartAndBaseFlowExcludeEachOther) {
  auto editor = Open("1P");
  editor->AutoBase->setChecked(true);
  EXPECT_FALSE(editor->BaseFlow->isEnabled());
  editor->AutoStart->setChecked(true);
  EXPECT_FALSE(editor->AutoBase->isChecked());
  EXPECT_TRUE(editor->BaseFlow->isEnabled());
  EXPECT_FALSE(editor->StartElev->isEnabled());
  editor->btnResetAdvancedClick();
  EXPECT_FALSE(editor->AutoStart->isChecked());
  EXPECT_EQ(editor->ElevIntervals->GetText(), "100");
  EXPECT_EQ(editor->Overflow->GetIndex(), 0);
  EXPECT_EQ(editor->StartElev->GetText(), "");
  editor->btnApplyClick();
  TPond* pond = Pond("1P");
  EXPECT_EQ(pond->Overflow, -1);
  EXPECT_EQ(pond->StartElev, 0);
  EXPECT_EQ(pond->BaseFlow, 0);
  EXPECT_EQ(pond->ElevIntervals, 100);
  EXPECT_EQ(pond->SubIntervals, 1);
}

TEST_F(PondEditTest, FinerRoutingAboveThreeIsStoredWithANoteUntilSuppressed) {
  auto editor = Open("1P");
  editor->SubIntervals->SetIntValue(4);
  messages.Answer(mrOk);
  editor->btnApplyClick();
  messages.Answer(mrOk, true);  // "Don't show this message again"
  editor->btnApplyClick();
  editor->btnApplyClick();
  // A suppressible message leaves room for its check box below the text.
  const std::string note = "Finer Routing >3 is often less effective than lower values\r\r\r";
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{note, note}));
  EXPECT_EQ(messages.Requests[0].HelpContext, 8025);
  EXPECT_EQ(Pond("1P")->SubIntervals, 4);
  EXPECT_EQ(editor->ErrorTab, nullptr) << "the note does not stop the Apply";
}

TEST_F(PondEditTest, SubIntervalsOnlyWithStorInd) {
  project->PondMethod = TPondMethod::DynStorInd;
  auto editor = Open("1P");
  EXPECT_FALSE(editor->SubIntervals->isEnabled());
  editor->btnApplyClick();
  EXPECT_EQ(Pond("1P")->SubIntervals, 2) << "the pond's own count is kept";
}

TEST_F(PondEditTest, StorageRowsCarryTheirEmbeddingWhenTheyMove) {
  auto editor = Open("1P");
  DragRow(editor->StorageTable, 0, 2);  // the outer volume below the two it holds
  EXPECT_EQ(Cell(editor->StorageTable, 2, 2), "Stone bed");
  EXPECT_EQ(Cell(editor->StorageTable, 3, 0), "  # 3");
  EXPECT_EQ(Cell(editor->StorageTable, 3, 1), "  # 3");
  EXPECT_EQ(Cell(editor->StorageTable, 0, 2), "3") << "renumbered";
  editor->btnApplyClick();
  TPond* pond = Pond("1P");
  EXPECT_EQ(pond->GetStorage(2)->GetDescription(), "Stone bed");
  EXPECT_EQ(pond->GetStorage(0)->Imbed, 2);
  EXPECT_EQ(pond->GetStorage(1)->Imbed, 2);

  DeleteRow(editor->StorageTable, 0);  // a row above the outer volume
  EXPECT_EQ(editor->StorageTable->RowObjectAs<TChamber>(0)->Imbed, 1);
  DeleteRow(editor->StorageTable, 1);  // the outer volume
  EXPECT_FALSE(editor->StorageTable->RowObjectAs<TChamber>(0)->IsEmbedded());
  EXPECT_EQ(Cell(editor->StorageTable, 3, 0), "");
}

TEST_F(PondEditTest, OutletRoutingsFollowTheirTarget) {
  auto editor = Open("1P");
  DragRow(editor->OutletTable, 2, 0);  // the culvert that the orifice feeds goes first
  EXPECT_EQ(Cell(editor->OutletTable, 3, 2), "Device 1");
  DeleteRow(editor->OutletTable, 0);
  EXPECT_EQ(Cell(editor->OutletTable, 3, 1), "Primary") << "its target gone, the orifice drains";
  editor->btnApplyClick();
  EXPECT_EQ(Pond("1P")->GetDevice(1)->Routing, 1);
}

TEST_F(PondEditTest, DuplicatesAreCopiesOfTheirRow) {
  auto editor = Open("1P");
  editor->StorageTable->InsertDuplicateRow(1);
  ASSERT_NE(editor->StorageTable->RowObjectAs<TChamber>(1), nullptr);
  EXPECT_NE(editor->StorageTable->RowObjectAs<TChamber>(1),
            editor->StorageTable->RowObjectAs<TChamber>(2));
  EXPECT_EQ(Cell(editor->StorageTable, 3, 1), "  # 1") << "the copy sits in the same volume";
  editor->OutletTable->InsertDuplicateRow(1);
  EXPECT_EQ(Cell(editor->OutletTable, 3, 1), "Device 4") << "same routing, followed";
  editor->btnApplyClick();
  EXPECT_EQ(Pond("1P")->StorageCount(), 6);
  EXPECT_EQ(Pond("1P")->DeviceCount(), 6);
}

TEST_F(PondEditTest, NewDevicesStartAtTheirInvert) {
  const struct {
    const char* name;
    TDeviceType type;
    double invert;
    int32_t routing;
  } cases[] = {
      {"an orifice at the first storage row's invert, unrounded", TDeviceType::Orifice, 100.123456, 1},
      {"exfiltration, discarded, at 0", TDeviceType::Exfilt, 0, 0},
      {"a rating table keeps its own", TDeviceType::Special, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = Open("1P");
    editor->OutletTable->SetCurrentDataRow(5);
    const TDeviceType type = c.type;
    WhenModal<TDevPickForm>([type](TDevPickForm& pick) {
      pick.DevTypeList->SetText(DeviceTypeToLongStr(type));
      pick.btnOKClick();
    });
    double invert = -1;
    int32_t routing = -9;
    devices.Answer = [&](TDevice& device) {
      invert = device.Invert();
      routing = device.Routing;
      return true;
    };
    editor->EditOutletClick();
    EXPECT_DOUBLE_EQ(invert, c.invert);
    EXPECT_EQ(routing, c.routing);
    EXPECT_EQ(Cell(editor->OutletTable, 2, 5), DeviceTypeToLongStr(c.type));
    EXPECT_EQ(devices.Items.back(), "Device 5") << "every device reaching an outflow";
  }
}

TEST_F(PondEditTest, ACancelledElementDialogLeavesTheRow) {
  auto editor = Open("1P");
  editor->OutletTable->SetCurrentDataRow(0);
  devices.Answer = [](TDevice& device) {
    device.SetDescription("Changed");
    return false;
  };
  editor->EditOutletClick();
  EXPECT_EQ(Cell(editor->OutletTable, 2, 0), "Overflow weir");
  editor->OutletTable->SetCurrentDataRow(5);
  WhenModal<TDevPickForm>([](TDevPickForm& pick) { pick.reject(); });
  editor->EditOutletClick();
  EXPECT_EQ(editor->OutletTable->GetRowObject(5), nullptr);
  EXPECT_EQ(devices.Edited.size(), 1u) << "no device made after Cancel";
}

// The flags of the choices tell the element's dialog whether the volume may exfiltrate; the
// pond has exfiltration by velocity, so they follow each element's imperviousness.
TEST_F(PondEditTest, StorageDialogsGetChoicesFlagsAndLargeUnits) {
  auto editor = Open("1P");
  editor->LargeAreas->setChecked(false);
  bool largeGiven = true;
  chamberAnswer = [&](TChamber& element) {
    largeGiven = element.LargeUnits;
    element.LargeUnits = true;
    element.SetDescription("Tank");
    return true;
  };
  editor->StorageTable->SetCurrentDataRow(3);  // the impervious cone
  editor->EditStorageClick();
  const TEmbedChoices expected{{"Nothing", false}, {"Volume 1", true}, {"Volume 5", true}};
  EXPECT_EQ(chamberChoices, expected);
  EXPECT_TRUE(areaExfiltration);
  EXPECT_FALSE(largeGiven);
  EXPECT_TRUE(editor->LargeAreas->isChecked()) << "the dialog's choice comes back";
  EXPECT_EQ(Cell(editor->StorageTable, 2, 3), "Tank");
  EXPECT_EQ(Pond("1P")->GetStorage(3)->GetDescription(), "Vertical Cone/Cylinder")
      << "the pond changes only on Apply";
}

TEST_F(PondEditTest, ANewStorageElementFromThePicker) {
  auto editor = Open("1P");
  editor->StorageTable->SetCurrentDataRow(5);
  WhenModal<TChamberPickForm>([](TChamberPickForm& pick) {
    pick.ChamberTypeList->SetText("Prismatoid");
    pick.btnOKClick();
  });
  chamberAnswer = [](TChamber& element) {
    auto& prism = static_cast<TChamberPrism&>(element);
    prism.SetInvert(100.2);
    prism.Height = prism.BotWidth = prism.BotLength = 1;
    prism.Imbed = 0;
    return true;
  };
  editor->EditStorageClick();
  EXPECT_EQ(Cell(editor->StorageTable, 3, 5), "  # 1");
  editor->btnApplyClick();
  EXPECT_EQ(Pond("1P")->StorageCount(), 6);
}

TEST_F(PondEditTest, TheFirstChamberFieldIsGroupA) {
  auto editor = Open("1P");
  editor->StorageTable->SetCurrentDataRow(5);
  WhenModal<TChamberPickForm>([](TChamberPickForm& pick) {
    pick.WizardSelected();
    pick.WizardTypeList->ListBox->setCurrentRow(0);
    pick.btnOKClick();
  });
  std::string seen;
  SetChamberFieldWizard([&](TChamberPrefab& chambers, bool area, TChamberPrism& field, TWizardProjectValues&) {
    seen = field.TPondElement::GetDescription() + " / " + chambers.TPondElement::GetDescription() + " / " +
           IntToStr(chambers.Imbed) + " / " + IntToStr(field.ListIndex) + " / " +
           IntToStr(chambers.ListIndex) + (area ? " / area" : "");
    field.Height = field.BotWidth = field.BotLength = 1;
    field.SetInvert(100.5);
    chambers.SetInvert(100.5);
    return true;
  });
  editor->EditStorageClick();
  EXPECT_EQ(seen, "Field A / Chamber Field A / 5 / 5 / 6 / area");
  const auto* field = editor->StorageTable->RowObjectAs<TChamberPrism>(5);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->OpenSpace, 0.4);
  EXPECT_EQ(field->WizGroup, "A");
  EXPECT_EQ(field->WizType, TWizardType::Prefab1);
  EXPECT_EQ(Cell(editor->StorageTable, 2, 6), "Chamber Field A");
  EXPECT_EQ(Cell(editor->StorageTable, 3, 6), "  # 6");
}

TEST_F(PondEditTest, AnExistingGroupOpensWithItsMembers) {
  auto editor = Open("2P");
  editor->StorageTable->SetCurrentDataRow(1);
  double height = 0;
  double length = 0;
  SetChamberFieldWizard([&](TChamberPrefab& chambers, bool, TChamberPrism& field, TWizardProjectValues&) {
    height = field.Height;
    length = chambers.Length;
    field.Height = 5;
    return true;
  });
  editor->EditStorageClick();
  EXPECT_EQ(height, 4.5);
  EXPECT_EQ(length, 7.12);
  EXPECT_EQ(editor->StorageTable->RowObjectAs<TChamberPrism>(0)->Height, 5);
  EXPECT_NE(editor->StorageTable->RowObjectAs<TChamberPrefab>(1), nullptr) << "the members keep their rows";
  EXPECT_EQ(editor->StorageTable->GetRowObject(2), nullptr);
}

// A grouped element of a type the wizard never makes can only come from a file.
TEST_F(PondEditTest, AGroupedElementOfAnotherTypeIsReportedAndTheEditorStaysOpen) {
  TChamber& stray = Pond("2P")->AppendStorage(static_cast<int>(TChamberType::Cone));
  stray.WizType = TWizardType::Prefab1;
  stray.WizGroup = "A";
  auto editor = Open("2P");
  editor->StorageTable->SetCurrentDataRow(0);
  bool wizardRan = false;
  SetChamberFieldWizard([&](TChamberPrefab&, bool, TChamberPrism&, TWizardProjectValues&) { return wizardRan = true; });
  editor->EditStorageClick();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Error 900:  Internal error: Invalid storage wizard element"});
  EXPECT_FALSE(wizardRan);
  EXPECT_TRUE(editor->isVisible());
}

TEST_F(PondEditTest, GroupsAreUngroupedByTheMenuAndByDeletingRows) {
  auto editor = Open("2P");
  editor->StorageTable->SetCurrentDataRow(0);
  editor->StorageTablePopupMenuPopup();
  EXPECT_TRUE(editor->StoreMenuUngroup->isEnabled());
  EXPECT_FALSE(editor->StorageTable->MenuDupeRow->isEnabled()) << "a group is not duplicated";
  DeleteRow(editor->StorageTable, 0);
  const auto* chambers = editor->StorageTable->RowObjectAs<TChamber>(0);
  ASSERT_NE(chambers, nullptr);
  EXPECT_EQ(chambers->WizGroup, "");
  EXPECT_EQ(chambers->WizType, TWizardType::None);
  EXPECT_FALSE(chambers->IsEmbedded()) << "its field went with the row";
  editor->StorageTablePopupMenuPopup();
  EXPECT_FALSE(editor->StoreMenuUngroup->isEnabled());
  EXPECT_TRUE(editor->StorageTable->MenuDupeRow->isEnabled());
}

TEST_F(PondEditTest, TailwaterFramesFollowTheOutflowsInUse) {
  auto editor = Open("3P");
  EXPECT_FALSE(editor->TWpri->isHidden());
  EXPECT_TRUE(editor->TWSec->isHidden());
  EXPECT_TRUE(editor->NoOutletsMesg->isHidden());
  editor->OutletTable->ClearTable();
  editor->OutletTable->NotifyRowsChanged();
  EXPECT_TRUE(editor->TWpri->isHidden());
  EXPECT_FALSE(editor->NoOutletsMesg->isHidden());
}

TEST_F(PondEditTest, DynamicRoutingShowsOnlyAutomaticTailwaterAndKeepsTheStoredOne) {
  project->PondMethod = TPondMethod::SimRoute;
  auto editor = Open("1P");
  for (TTWSetFrame* frame : {editor->TWpri, editor->TWSec, editor->TWTer}) {
    EXPECT_TRUE(frame->rbAuto->isChecked());
    EXPECT_FALSE(frame->rbFixed->isEnabled());
  }
  editor->btnApplyClick();
  EXPECT_EQ(Pond("1P")->GetTailwater(1).Mode, TTailwaterMode::FixedElevation);
  EXPECT_EQ(Pond("1P")->GetTailwater(1).Value, 98.456789);
  EXPECT_EQ(Pond("1P")->GetTailwater(2).Mode, TTailwaterMode::BelowHeadwater);
}

TEST_F(PondEditTest, CtrlEnterEditsTheCurrentRow) {
  auto editor = Open("1P");
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  editor->SetActiveTab(editor->OutletTab);
  editor->OutletTable->Grid->setFocus();
  editor->OutletTable->SetCurrentDataRow(2);
  QTest::keyClick(editor->OutletTable->Grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(devices.Edited, std::vector<TDeviceType>{TDeviceType::Culvert});
  EXPECT_TRUE(editor->isVisible());
}

TEST_F(PondEditTest, TipsOpenTheirHelp) {
  auto editor = Open("1P");
  editor->SetActiveTab(editor->StorageTab);
  QTest::mouseClick(editor->StorageTip, Qt::LeftButton);
  editor->SetActiveTab(editor->OutletTab);
  QTest::mouseClick(editor->OutletTip, Qt::LeftButton);
  EXPECT_EQ(help.Contexts, (std::vector<int>{8455, 8475}));
}

TEST_F(PondEditTest, ThePondOpensItsEditorThroughTheEditorHook) {
  TQtEditorServices editors;
  RegisterPondEditor(editors);
  TEditorServicesScope installed(&editors);
  WhenModal<TPondEditForm>([](TPondEditForm& editor) {
    editor.FloodElev->SetText("106");
    editor.btnOKClick();
  });
  Pond("1P")->Edit();
  EXPECT_EQ(Pond("1P")->FloodElev, 106);
}

}  // namespace
