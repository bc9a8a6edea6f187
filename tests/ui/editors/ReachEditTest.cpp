// The reach editor on reaches of every geometry read from a project file: confirming without
// edits, the kinds and their tabs, the checks of Apply, the profile coupling, the cross-section's
// roughness columns, the sketches and the editor hook.
#include "editors/ReachEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

#include "editors/Mannings.h"
#include "editors/PipeShape.h"
#include "project/Settings.h"
#include "routing/Reach.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "ui/editors/ApplyRefusals.h"
#include "ui/shell/ShellTestSupport.h"
#include "ui/TestPictures.h"

namespace {

// Base of the tests that drive the reach dialog. Each test works on the project held in project:
// Open loads it, Edit puts a dialog on one of its reaches, and SavedText shows what the dialog
// changed. Editors and TReach pointers refer to the project that was open when they were obtained,
// so a test that calls Open again must be finished with the earlier ones.
class ReachEditTest : public ShellTest {
protected:
  ReachEditTest() { Open(); }

  // The fixture, optionally with its reach routing method replaced.
  void Open(const std::string& reachMethod = {}) {
    std::string file = std::string(PLUVEXIS_FIXTURES) + "/routing/EveryReach.pxp";
    if (!reachMethod.empty()) {
      // The text goes through Latin-1 both ways, one character per byte, and the files are opened
      // without text mode, so everything but the method line, line endings included, is copied
      // unchanged.
      QFile source(QString::fromStdString(file));
      EXPECT_TRUE(source.open(QIODevice::ReadOnly));
      QString text = QString::fromLatin1(source.readAll());
      text.replace("ReachMethod=Muskingum-Cunge", QString::fromStdString("ReachMethod=" + reachMethod));
      file = folder.filePath("Method.pxp").toStdString();
      // The file closes at the end of this block, which flushes the text to disk before
      // OpenProject reads it.
      QFile target(QString::fromStdString(file));
      EXPECT_TRUE(target.open(QIODevice::WriteOnly));
      target.write(text.toLatin1());
    }
    // A fresh project, so that edits made under an earlier method do not carry over.
    project = std::make_unique<TProject>();
    EXPECT_TRUE(project->OpenProject(file, false));
  }

  // The cast is unchecked: the number has to be that of a reach in the fixture.
  TReach* Reach(const char* number) { return static_cast<TReach*>(project->FindNode(number)); }

  // The dialog is shown without its own event loop, so the test goes on at once, works its fields
  // directly and reads result() after the click on OK.
  std::unique_ptr<TReachEditForm> Edit(const char* number) {
    auto editor = std::make_unique<TReachEditForm>(project.get(), Reach(number));
    editor->show();
    return editor;
  }

  std::string SavedText() { return SavedProjectText(*project, folder.filePath("Saved.pxp").toStdString()); }

  // OK, and the message boxes it showed; the dialog stays open on a refusal.
  static void ClickOK(TReachEditForm& editor) { QTest::mouseClick(editor.btnOK, Qt::LeftButton); }

  // Holds the copy made by Open and the saved file; the directory is deleted with its contents
  // when the test ends.
  QTemporaryDir folder;
};

// Every geometry, also under a method whose reaches have no Routing tab.
TEST_F(ReachEditTest, OkWithoutEditsKeepsTheFileByteForByte) {
  for (const char* method : {"Muskingum-Cunge", "Stor-Ind", "Convex"}) {
    SCOPED_TRACE(method);
    Open(method);
    // The comparison is with a save made before any dialog opened, not with the fixture itself, so
    // only what a dialog does can make a difference.
    const std::string before = SavedText();
    // The project is not reopened between reaches, so a change left behind by one dialog would
    // show in the checks of the later ones too.
    for (const char* number : {"2R", "3R", "4R", "5R", "6R", "7R"}) {
      SCOPED_TRACE(number);
      auto editor = Edit(number);
      EXPECT_EQ(editor->IsTabVisible(editor->Routing), std::string(method) != "Stor-Ind");
      ClickOK(*editor);
      // Checked as well as the text, because a refused OK would also leave the file as it was.
      EXPECT_EQ(editor->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
      EXPECT_EQ(SavedText(), before);
    }
  }
  // Checked once after all 18 dialogs, three methods by six reaches: a confirmation without edits
  // shows no message at all.
  EXPECT_TRUE(MessageTexts().empty()) << testing::PrintToString(MessageTexts());
}

TEST_F(ReachEditTest, OpensOnTheTabsOfTheReachsKind) {
  const struct {
    const char* number;
    TReachKind kind;
    // A pointer to member, because every case opens its own editor; it is applied to that editor
    // in the loop below.
    TTabSheet* TReachEditForm::*section;
    bool mannings;
  } cases[] = {{"2R", rkPipe, &TReachEditForm::PipeSect, true},
               {"3R", rkTrapezoid, &TReachEditForm::TrapSect, true},
               {"4R", rkParabolic, &TReachEditForm::ParabSect, true},
               {"5R", rkStageDischarge, &TReachEditForm::StageData, false},
               {"6R", rkStageAreaPerim, &TReachEditForm::StageData, true},
               {"7R", rkCrossSection, &TReachEditForm::SegData, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto editor = Edit(c.number);
    EXPECT_EQ(editor->ReachKind(), c.kind);
    // Exactly one of the five section tabs may show, so each case also checks that the other four
    // are hidden. Both stage tables, 5R and 6R, share StageData.
    for (TTabSheet* tab : {editor->PipeSect, editor->TrapSect, editor->ParabSect, editor->StageData, editor->SegData})
      EXPECT_EQ(editor->IsTabVisible(tab), tab == (*editor).*c.section);
    for (TTabSheet* tab : {editor->Profile, editor->Tailwater, editor->Advanced}) EXPECT_TRUE(editor->IsTabVisible(tab));
    // The field is off for 5R, whose table gives the discharge itself, and for 7R, whose points
    // carry their own n.
    EXPECT_EQ(editor->Mannings->isEnabled(), c.mannings) << "n from the profile only where the section has none";
  }
  auto trap = Edit("3R");
  EXPECT_EQ(trap->BotWidth->GetText(), "4.00");
  EXPECT_EQ(trap->Slope->GetText(), "0.0040");
  EXPECT_EQ(trap->RefFlow->GetText(), "5.00");
  EXPECT_TRUE(trap->FixedM->isEnabled());
  EXPECT_FALSE(trap->FixedC->isEnabled()) << "a C-value is Convex's";
  auto rated = Edit("5R");
  EXPECT_EQ(rated->StageTable->GetColumnTitle(3), "Discharge");
  // Cells are addressed column first and both count from 0, with the row number in column 0: this
  // is the discharge in the third row.
  EXPECT_EQ(rated->StageTable->GetCellText(3, 2), "40.00");
  EXPECT_EQ(rated->InterpMode->GetIndex(), 1);
  EXPECT_EQ(Edit("6R")->StageTable->GetColumnTitle(3), "Perimeter");
  auto creek = Edit("7R");
  // Index 1 is a mode in which the points' own n counts; index 0 is the constant one, selected in
  // a later test.
  EXPECT_EQ(creek->cbManMode->GetIndex(), 1);
  EXPECT_EQ(creek->SegTable->GetCellText(3, 0), "0.1000") << "the first point's n is never used";
  EXPECT_EQ(creek->SegTable->GetCellText(4, 0), "first n not used");
  EXPECT_EQ(creek->SegTable->GetCellText(4, 1), "Brush");
  // Both tables number their rows, and number them again when rows move.
  for (TInput3Frame* table : {rated->StageTable, creek->SegTable}) {
    EXPECT_EQ(table->GetCellText(0, 0), "1");
    EXPECT_EQ(table->GetCellText(0, 5), "6");
    // The number is overwritten first, so that the 1 read back can only come from numbering the
    // rows again.
    table->SetCellText(0, 0, "x");
    // Stops the test here when no handler is set, since the next line calls it.
    ASSERT_TRUE(table->OnRowMoved);
    table->OnRowMoved(0, 1);
    EXPECT_EQ(table->GetCellText(0, 0), "1");
  }
}

// What Apply refuses: the message, the dialog open on the tab of the bad field, and after
// Cancel the reach as it was.
TEST_F(ReachEditTest, ApplyRefusals) {
  ExpectApplyRefusals<TReachEditForm>(
      {[this] { Open(); }, [this] { return SavedText(); }, [this](const char* number) { return Edit(number); },
       messages},
      {
      {"reversed inverts", "3R", [](TReachEditForm& e) { e.OutletInvert->SetText("142"); },
       "Inlet must be higher than outlet", &TReachEditForm::Profile},
      {"equal inverts", "7R", [](TReachEditForm& e) { e.OutletInvert->SetText("113"); },
       "Inlet must be higher than outlet", &TReachEditForm::Profile},
      {"no bottom width and vertical sides", "3R",
       [](TReachEditForm& e) {
         // All three have to be 0: with no bottom width and no side slope the section has no width
         // at any depth.
         for (TInput1Frame* field : {e.BotWidth, e.ZLeft, e.ZRight}) field->SetText("0");
       },
       "Invalid reach geometry", &TReachEditForm::TrapSect},
      {"a swale made a trapezoid of nothing", "4R",
       [](TReachEditForm& e) {
         // The kind is set and its handler run before the fields are filled, so the reach is
         // already a trapezoid when Apply checks it.
         e.SetReachKind(rkTrapezoid);
         e.ReachTypeSelectClick();
         for (TInput1Frame* field : {e.BotWidth, e.ChanDepth, e.ZLeft, e.ZRight}) field->SetText("0");
       },
       "Invalid reach geometry", &TReachEditForm::TrapSect},
      {"a middle point at the banks", "7R", [](TReachEditForm& e) { e.SegTable->SetCellText(2, 1, "4"); },
       "Bottom elevation cannot exceed banks", &TReachEditForm::SegData},
      {"equal offsets", "7R", [](TReachEditForm& e) { e.SegTable->SetCellText(1, 2, "10"); },
       "Distance must increase in each row", &TReachEditForm::SegData},
      {"banks that differ", "7R", [](TReachEditForm& e) { e.SegTable->SetCellText(2, 5, "3.9"); },
       "First and last elevations must match", &TReachEditForm::SegData},
      {"two points", "7R", [](TReachEditForm& e) { e.SegTable->TruncateRows(2); },
       "At least three rows required", &TReachEditForm::SegData},
      {"a first stage above 0", "5R", [](TReachEditForm& e) { e.StageTable->SetCellText(1, 0, "0.1"); },
       "First Depth must be zero", &TReachEditForm::StageData},
      {"areas that fall", "5R", [](TReachEditForm& e) { e.StageTable->SetCellText(2, 2, "9"); },
       "End-Area must increase in line 3", &TReachEditForm::StageData},
      {"one stage", "6R", [](TReachEditForm& e) { e.StageTable->TruncateRows(1); },
       "At least two Depth rows required", &TReachEditForm::StageData},
      });
}

// The order of inverts that is refused on 3R and 7R is accepted here, as the discharge of 5R comes
// from its table and not from a slope.
TEST_F(ReachEditTest, ACustomDischargeReachMayRiseDownstream) {
  auto editor = Edit("5R");
  editor->OutletInvert->SetText("128");
  ClickOK(*editor);
  EXPECT_EQ(editor->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(Reach("5R")->OutletInvert, 128);
}

// The coupling of the profile: which field an edit moves under each pair of locks, with the
// divisions by a length or slope of 0 blanking the computed value.
TEST(ReachProfileCoupling, LocksDecideWhichFieldMoves) {
  using F = TProfileField;
  // The four values agree: (141 - 137) / 1000 = 0.004. Each case changes the edited field and
  // leaves the others as they were, which is the state just after an edit.
  const TReachProfile profile{1000, 141, 137, 0.004};
  // With the length doubled to 2000 the fall at 0.004 is 8: a locked slope puts the outlet at 141
  // - 8 = 133, and with the outlet locked too the inlet goes to 137 + 8 = 145. An inlet of 145
  // under both locks gives the length 8 / 0.004 = 2000. A slope of 0 divides nothing when an
  // invert is sought, so the outlet simply equals the inlet at 141.
  const struct {
    F edited;
    bool slopeLocked, outletLocked;
    TReachProfile values;
    F moved;
    std::optional<double> value;
  } cases[] = {
      {F::Length, false, false, profile, F::Slope, 0.004},
      {F::Length, true, false, {2000, 141, 137, 0.004}, F::Outlet, 133},
      {F::Length, true, true, {2000, 141, 137, 0.004}, F::Inlet, 145},
      {F::Length, false, false, {0, 141, 137, 0.004}, F::Slope, std::nullopt},
      {F::Length, false, false, {std::nullopt, 141, 137, 0.004}, F::Slope, std::nullopt},
      {F::Inlet, false, true, {1000, 142, 137, 0.004}, F::Slope, 0.005},
      {F::Inlet, true, false, {1000, 142, 137, 0.004}, F::Outlet, 138},
      {F::Inlet, true, true, {1000, 145, 137, 0.004}, F::Length, 2000},
      {F::Inlet, true, true, {1000, 145, 137, 0}, F::Length, std::nullopt},
      {F::Outlet, false, false, {1000, 141, 136, 0.004}, F::Slope, 0.005},
      {F::Outlet, true, false, {1000, 141, 136, 0.004}, F::Inlet, 140},
      {F::Slope, false, false, {1000, 141, 137, 0.002}, F::Outlet, 139},
      {F::Slope, false, true, {1000, 141, 137, 0.002}, F::Inlet, 139},
      {F::Slope, false, false, {1000, 141, 137, 0}, F::Outlet, 141},
      {F::Slope, false, false, {1000, 141, 137, std::nullopt}, F::Outlet, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.edited) << c.slopeLocked << c.outletLocked);
    // The coupling only reports the field to move and its new value, so it is checked here without
    // a dialog or a project.
    const TProfileMove move = CoupleProfile(c.values, c.edited, c.slopeLocked, c.outletLocked);
    EXPECT_EQ(move.Field, c.moved);
    // Asserted, because the next line dereferences move.Value whenever the case has a value.
    ASSERT_EQ(move.Value.has_value(), c.value.has_value());
    if (c.value) { EXPECT_NEAR(*move.Value, *c.value, 1e-9); }
  }
}

// The steps build on one another: each starts from the values and locks the step before left, so
// their order matters.
TEST_F(ReachEditTest, TheProfileFieldsFollowOneAnother) {
  auto editor = Edit("3R");
  editor->LockSlope->setChecked(true);
  editor->Length->SetText("2000");
  EXPECT_EQ(editor->OutletInvert->GetText(), "133.00") << "slope locked: the outlet moves";
  editor->LockOutlet->setChecked(true);
  // The outlet is at 133 by now, so the inlet becomes 133 + 500 * 0.004 = 135.
  editor->Length->SetText("500");
  EXPECT_EQ(editor->InletInvert->GetText(), "135.00") << "both locked: the inlet moves";
  // With only the outlet locked, the slope is the field that follows the length again.
  editor->LockSlope->setChecked(false);
  editor->Length->SetText("0");
  EXPECT_EQ(editor->Slope->GetText(), "") << "no slope over no length";
  editor->Length->SetText("x");
  EXPECT_EQ(editor->Slope->GetText(), "");
  // The outlet is locked and the slope is free, so this edit concerns the slope; text that is no
  // number must not blank the 133 computed earlier.
  editor->InletInvert->SetText("y");
  EXPECT_EQ(editor->OutletInvert->GetText(), "133.00") << "a computed invert stays";
}

// The hidden roughness columns keep the table's n under "Constant Manning's"; a composite mode
// keeps the profile's n; a negative base flow is an inflow loss both ways.
TEST_F(ReachEditTest, WhatTheDialogKeepsThatItDoesNotShow) {
  auto creek = Edit("7R");
  creek->cbManMode->SetIndex(0);
  // Column 3 holds the n of each point.
  EXPECT_FALSE(creek->SegTable->IsColumnVisible(3));
  EXPECT_TRUE(creek->Mannings->isEnabled());
  EXPECT_FALSE(creek->btnManLookup->isEnabled());
  ClickOK(*creek);
  ASSERT_EQ(creek->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
  const TReach& reach = *Reach("7R");
  EXPECT_EQ(reach.ManMode, TManningMode::Const);
  // The same n and description the table showed before its columns were hidden: OK stores the
  // hidden cells as well.
  EXPECT_EQ(reach.GetSegment(1).Mannings, (TMannings{0.05, "Brush"}));
  EXPECT_EQ(reach.GetSegment(0).Mannings, TMannings{}) << "the placeholder is never stored";
  EXPECT_EQ(reach.Mannings.N, 0.035);

  // Set before the dialog is opened, since that is when its fields are filled. The -2 appears as a
  // loss of 2.00, with the base flow blank.
  Reach("3R")->SetBaseFlow(-2);
  auto ditch = Edit("3R");
  EXPECT_EQ(ditch->BaseFlow->GetText(), "");
  EXPECT_EQ(ditch->InflowLoss->GetText(), "2.00");
  // An edit to another field, so that OK has a change to apply while the loss is left alone and
  // has to come back as -2.
  ditch->DischMult->SetText("1.5");
  ClickOK(*ditch);
  EXPECT_EQ(Reach("3R")->BaseFlow, -2);
}

// An inflow loss typed in the dialog is a base flow below zero: the project saved with it opens
// again with the loss, and the loss comes off the reach's inflow.
TEST_F(ReachEditTest, AnInflowLossIsSavedAndOpensAgain) {
  Open("Muskingum-Cunge");  // a copy of the fixture that may be saved
  auto ditch = Edit("3R");
  ditch->InflowLoss->SetText("0.5");
  ClickOK(*ditch);
  ASSERT_EQ(ditch->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
  ASSERT_TRUE(project->Save(true));
  // Taken before the project goes, as the name is asked of the project.
  const std::string file = project->ProjectFileName();
  // Dropped before the file is opened again, so that what follows rests on the file alone.
  project.reset();

  project = std::make_unique<TProject>();
  ASSERT_TRUE(project->OpenProject(file, false)) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(Reach("3R")->BaseFlow, -0.5);
  // The hydrographs below are results of the calculation, so it has to succeed before they are
  // read.
  ASSERT_TRUE(Reach("3R")->EnsureCalculated()) << testing::PrintToString(MessageTexts());
  // The outflow of 2R is what flows into 3R; the exact difference of 0.5 below holds only if
  // nothing else enters.
  const THydro& above = Reach("2R")->GetOutflow(1);
  const THydro& inflow = *Reach("3R")->Inflow;
  // An empty hydrograph has no value at the peak to compare.
  ASSERT_GT(inflow.Count(), 0);
  // Compared at the peak, where there is flow enough to lose: where only 0.3 comes in, a loss of
  // 0.5 leaves 0, not 0.3 - 0.5.
  const int32_t peak = above.GetPeak().Index;
  EXPECT_DOUBLE_EQ(inflow.GetValue(peak), above.GetValue(peak) - 0.5);
  EXPECT_EQ(inflow.GetValue(0), 0) << "no more is lost than comes in";
}

// A segment's roughness from the lookup: its description and n land in the row, the cursor on n.
TEST_F(ReachEditTest, TheLookupFillsTheSegmentsRoughness) {
  auto creek = Edit("7R");
  creek->SetActiveTab(creek->SegData);
  // The lookup reads and fills the current row, so the row is chosen before the button is clicked.
  creek->SegTable->SetCurrentDataRow(2);
  std::string offered;
  // Queued before the click, because the click does not return until the lookup closes; the timer
  // fires inside the lookup's own event loop. For the same reason offered may be captured by
  // reference.
  QTimer::singleShot(0, [&offered] {
    auto* lookup = qobject_cast<TManLookupForm*>(QApplication::activeModalWidget());
    ASSERT_NE(lookup, nullptr);
    // Read before the fields are changed: what the dialog was given from the row, here no
    // description and an n of 0.0350.
    offered = lookup->Desc + "|" + lookup->ValueText;
    lookup->EditDesc->SetText("Gravel bed");
    lookup->EditValue->SetText("0.025");
    lookup->btnOKClick();
  });
  QTest::mouseClick(creek->btnManLookup, Qt::LeftButton);
  EXPECT_EQ(offered, "|0.0350");
  EXPECT_EQ(creek->SegTable->GetCellText(4, 2), "Gravel bed");
  // The n arrives as typed, not padded to the four decimals of the values that come from the file.
  EXPECT_EQ(creek->SegTable->GetCellText(3, 2), "0.025");
  EXPECT_EQ(creek->SegTable->GetCol(), 3);
  ClickOK(*creek);
  // Table row 2 is segment 2; the reach itself changes only with OK.
  EXPECT_EQ(Reach("7R")->GetSegment(2).Mannings, (TMannings{0.025, "Gravel bed"}));
}

TEST_F(ReachEditTest, RoutingOverridesAndResets) {
  // A fixed C-value can be entered only under Convex, so the project is opened with that method.
  Open("Convex");
  auto editor = Edit("3R");
  EXPECT_EQ(editor->RefFlow->GetText(), "5.00");
  // Typed as keys into the inner field, as a user would enter it; the clearing of the other field
  // follows from that.
  QTest::keyClicks(editor->FixedC->Field, "0.3");
  EXPECT_EQ(editor->RefFlow->GetText(), "") << "a C-value clears the reference flow";
  QTest::keyClicks(editor->RefFlow->Field, "4");
  EXPECT_EQ(editor->FixedC->GetText(), "") << "and the other way round";
  editor->SubReaches->SetText("3");
  ClickOK(*editor);
  EXPECT_EQ(Reach("3R")->RefFlow, 4);
  EXPECT_EQ(Reach("3R")->SubReaches, 3);

  // Opened on the reach as just stored, with a reference flow of 4 and 3 subreaches, so the blanks
  // below are the work of the resets. This dialog is not confirmed, so the reach keeps its values.
  auto reset = Edit("3R");
  reset->bntResetRoutingClick();
  reset->btnResetAdvancedClick();
  for (TInput1Frame* field : {reset->RefFlow, reset->FixedC, reset->SubReaches, reset->BaseFlow, reset->FloodDepth})
    EXPECT_EQ(field->GetText(), "");
  // This field goes back to a default number where the others go blank.
  EXPECT_EQ(reset->ElevIntervals->GetText(), "100");
}

TEST_F(ReachEditTest, ChoosingPipeForANewReachWarnsItIsForOpenChannelFlow) {
  auto editor = Edit("3R");
  // No kind at all stands for a new reach; until one is chosen the profile tab stays hidden.
  editor->SetReachKind(rkNone);
  editor->ReachTypeSelectClick();
  EXPECT_FALSE(editor->IsTabVisible(editor->Profile));
  editor->SetReachKind(rkPipe);
  editor->ReachTypeSelectClick();
  ASSERT_EQ(MessageTexts().size(), 1u);
  // A result of 0 means that the message starts with this text; the rest of it is left open.
  EXPECT_EQ(MessageTexts()[0].rfind("Pipe reach is intended ONLY for open-channel flow", 0), 0u);
  EXPECT_TRUE(editor->IsTabVisible(editor->PipeSect));
  // 2R has a pipe of 24.0 stored, in contrast to 3R, which had no pipe when the kind was changed.
  EXPECT_EQ(Edit("2R")->Pipe->Diameter->GetText(), "24.0");
  EXPECT_EQ(MessageTexts().size(), 1u) << "a reach with a pipe size opens without the warning";
}

// The sketches draw the section; a table or field that does not read leaves the box empty.
TEST_F(ReachEditTest, SketchesDrawTheSection) {
  // Pixels drawn on the box's background.
  const auto drawn = [](QWidget* box) {
    const QImage image = box->grab().toImage();
    // The corner pixel is taken as the background, so the count is right only while a sketch
    // leaves the top left corner free. An empty box counts 0.
    const QColor background = image.pixelColor(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) != background;
    return count;
  };
  for (const char* number : {"5R", "7R"}) {
    SCOPED_TRACE(number);
    auto editor = Edit(number);
    // The tab has to be in front and the events processed before the box has its final size and
    // can be grabbed as the user would see it.
    editor->SetActiveTab(editor->ReachKind() == rkCrossSection ? editor->SegData : editor->StageData);
    editor->resize(760, 480);
    QApplication::processEvents();
    KeepPicture(*editor, QString::fromUtf8(number) + ".png");
    EXPECT_GT(drawn(editor->pbSketch), 100);
  }
  auto ditch = Edit("3R");
  ditch->SetActiveTab(ditch->TrapSect);
  QApplication::processEvents();
  KeepPicture(*ditch, "3R-section.png");
  EXPECT_GT(drawn(ditch->pbStandard), 100);
  // A count of 0 means that not even a label or mark is left from the earlier drawing.
  ditch->ChanDepth->SetText("x");
  EXPECT_EQ(drawn(ditch->pbStandard), 0);

  auto creek = Edit("7R");
  creek->SetActiveTab(creek->SegData);
  QApplication::processEvents();
  creek->SegTable->SetCellText(2, 2, "");
  // The change is announced by hand after the cell is blanked, so the sketch is brought up to date
  // with a table that does not read.
  creek->SegTable->DoChange();
  EXPECT_EQ(drawn(creek->pbSketch), 0) << "silent while the table does not read";
  QTest::mouseClick(creek->btnSketchUpdate, Qt::LeftButton);
  // The whole list is compared, which also proves that the update before the click added no
  // message.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Elev can't be blank"}) << "the button names the fault";
}

// A sketch drawn taller than to scale carries the stretch mark at its lower right; the line under
// it says what the mark means, and neither shows when the setting draws sketches to scale.
TEST_F(ReachEditTest, TheStretchMarkIsExplainedUnderTheSketch) {
  const QString note = QString::fromUtf8("\u2021 Vertical scale enlarged");
  for (const bool stretch : {true, false}) {
    // Set before the editor is opened, so that its sketch is drawn under this setting from the
    // start.
    Settings().XSstretch = stretch;
    for (const char* number : {"3R", "5R", "7R"}) {
      SCOPED_TRACE(std::string(number) + (stretch ? " stretched" : " to scale"));
      auto editor = Edit(number);
      // The trapezoid is drawn in the box of the standard sections, which has a note of its own;
      // the two table kinds share the other one.
      const bool channel = editor->ReachKind() == rkTrapezoid;
      editor->SetActiveTab(channel ? editor->TrapSect
                                   : editor->ReachKind() == rkCrossSection ? editor->SegData : editor->StageData);
      editor->resize(760, 480);
      QApplication::processEvents();
      KeepPicture(*editor, QString::fromUtf8(number) + (stretch ? "-stretched.png" : "-to-scale.png"));
      const QLabel* shown = channel ? editor->StandardNote : editor->SketchNote;
      // True in both passes: to scale, the label stays in place and only its text is empty. A
      // label on a tab that is not in front would not count as visible.
      EXPECT_TRUE(shown->isVisible());
      EXPECT_EQ(shown->text(), stretch ? note : QString());
    }
  }
}

TEST_F(ReachEditTest, TheReachOpensItsEditorThroughTheEditorHook) {
  TQtEditorServices editors;
  RegisterReachEditor(editors);
  // Declared after editors, so it is destroyed first and the hook is taken down while the services
  // still exist.
  TEditorServicesScope installed(&editors);
  // Edit runs the dialog modally and returns only when it closes, so the answer is queued
  // beforehand. The handler of OK is called directly and ends the dialog.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TReachEditForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->FloodDepth->SetText("1.25");
    form->btnOKClick();
  });
  Reach("3R")->Edit();
  EXPECT_EQ(Reach("3R")->FloodDepth, 1.25);
}

}  // namespace
