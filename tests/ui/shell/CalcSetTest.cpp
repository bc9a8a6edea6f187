// The calculation settings dialog, its rainfall tab and the rainfall event table, opened from the
// main window's Settings menu on projects read from disk.
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>

#include "ui/ModalDriver.h"
#include "NodeTestSupport.h"
#include "exchange/ImportTestSupport.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "project/Utils.h"
#include "reports/BaseReport.h"
#include "runoff/Subcat.h"
#include "runoff/forms/EventCreateForm.h"
#include "runoff/forms/EventLookupForm.h"
#include "runoff/forms/IDFselectForm.h"
#include "runoff/forms/RainSourcesForm.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "runoff/forms/StormDuratFrame.h"
#include "shell/CalcSet.h"
#include "shell/EventView.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"
#include "ui/TestPictures.h"
#include "platform/TestFiles.h"
#include "platform/qt/QtMessageDialog.h"
#include "platform/qt/QtServices.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr double SquareFeetPerAcre = 43560;
constexpr double InchesPerFoot = 12;

// Types into a field as the user does, so the handlers of a user's edit run.
void Type(TInput1Frame* field, const char* text) {
  field->Field->setText(QString::fromLatin1(text));
  emit field->Field->textEdited(field->Field->text());
}

// Chooses an item of a choice as the user does.
void Choose(TInput2Frame* choice, int ordinal) {
  choice->SetIndex(ordinal);
  emit choice->Field->activated(choice->Field->currentIndex());
}

class CalcSetTest : public NodeCommandTest {
protected:
  // Opens the dialog from the Settings menu on the current project and runs action in it.
  void InDialog(std::function<void(TCalcSetForm&)> action) {
    bool shown = false;
    WhenModal<TCalcSetForm>([&](TCalcSetForm& dialog) {
      shown = true;
      action(dialog);
    });
    Run(form->ActionSetCalc);
    EXPECT_TRUE(shown);
  }
  // Apply; the messages it showed.
  std::vector<std::string> Apply(TCalcSetForm& dialog) {
    const std::size_t before = Messages.Requests.size();
    QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
    std::vector<std::string> shown;
    for (std::size_t i = before; i < Messages.Requests.size(); ++i) shown.push_back(Messages.Requests[i].Text);
    return shown;
  }
  std::vector<std::string> EventNames(const TRainEvents& events) {
    std::vector<std::string> names;
    for (int i = 0; i < events.Count(); ++i) names.push_back(events.GetEvent(i)->Name);
    return names;
  }
};

TEST_F(CalcSetTest, TheMenuOpensTheDialogAndTheRoutingMethodsFollowEachOther) {
  ASSERT_TRUE(Open("CalcSet.pxp"));
  using R = TReachMethod;
  using P = TPondMethod;
  struct ReachCase {
    R reach;
    P pond;
  } const reachCases[] = {{R::StorInd, P::StorInd},           {R::StorIndTrans, P::StorInd},
                          {R::DynStorInd, P::DynStorInd},     {R::SimRoute, P::SimRoute},
                          {R::MuskingumCunge, P::StorInd},    {R::DynMuskingumCunge, P::DynStorInd}};
  struct PondCase {
    R before;
    P pond;
    R after;
  } const pondCases[] = {
      {R::DynStorInd, P::StorInd, R::StorInd},          {R::SimRoute, P::StorInd, R::StorInd},
      {R::DynMuskingumCunge, P::StorInd, R::MuskingumCunge}, {R::StorIndTrans, P::StorInd, R::StorIndTrans},
      {R::StorInd, P::DynStorInd, R::DynStorInd},       {R::SimRoute, P::DynStorInd, R::DynStorInd},
      {R::MuskingumCunge, P::DynStorInd, R::DynMuskingumCunge},
      {R::StorIndTrans, P::DynStorInd, R::StorIndTrans}, {R::MuskingumCunge, P::SimRoute, R::SimRoute}};
  InDialog([&](TCalcSetForm& dialog) {
    for (const ReachCase& c : reachCases) {
      SCOPED_TRACE(ReachMethodToStr(c.reach));
      Choose(dialog.ReachMethod, static_cast<int>(c.reach));
      EXPECT_EQ(dialog.PondMethod->GetIndex(), static_cast<int>(c.pond));
      EXPECT_EQ(dialog.IsTabVisible(dialog.Resize), c.pond == P::StorInd);
      EXPECT_EQ(dialog.CalcNetFlows->isEnabled(), c.pond == P::SimRoute);
      EXPECT_EQ(dialog.SubIntervals->isEnabled(), c.pond == P::DynStorInd);
    }
    for (const PondCase& c : pondCases) {
      SCOPED_TRACE(ReachMethodToStr(c.before) + " then pond " + PondMethodToStr(c.pond));
      dialog.ReachMethod->SetIndex(static_cast<int>(c.before));
      Choose(dialog.PondMethod, static_cast<int>(c.pond));
      EXPECT_EQ(dialog.ReachMethod->GetIndex(), static_cast<int>(c.after));
    }
    // Points of 5 to 20 hours every 0.05 hour, and with Finer Routing 2 under Dyn-Stor-Ind.
    dialog.SetActiveTab(dialog.TimeSpan);
    Choose(dialog.PondMethod, static_cast<int>(P::DynStorInd));
    Type(dialog.SpanStart, "5");
    Type(dialog.SpanEnd, "20");
    Type(dialog.SpanInc, "0.05");
    Type(dialog.SubIntervals, "2");
    EXPECT_EQ(dialog.HydroPoints->GetText(), "301");
    EXPECT_EQ(dialog.CalcPoints->GetText(), "602");
    Type(dialog.SpanEnd, "4");
    EXPECT_EQ(dialog.HydroPoints->GetText(), "Invalid Time Span!");
    KeepPicture(dialog, "calc-settings-time-span.png");
    dialog.SetActiveTab(dialog.SCSRain);
    KeepPicture(dialog, "calc-settings-rainfall.png");
    dialog.SetActiveTab(dialog.Advanced1);
    KeepPicture(dialog, "calc-settings-advanced.png");
    // Across to Rational and back, the spans of each method.
    Choose(dialog.RunoffMethod, static_cast<int>(TRunoffMethod::Rational));
    EXPECT_EQ(dialog.SpanEnd->GetValue(), 10800);
    EXPECT_EQ(dialog.SpanInc->GetValue(), 36);
    EXPECT_FALSE(dialog.IsTabVisible(dialog.SCSRain));
    EXPECT_TRUE(dialog.IsTabVisible(dialog.RatRain));
    Choose(dialog.RunoffMethod, static_cast<int>(TRunoffMethod::ScsTr20));
    EXPECT_EQ(dialog.SpanStart->GetValue(), 18000);
    EXPECT_EQ(dialog.SpanEnd->GetValue(), 72000);
  });
  EXPECT_FALSE(Shown("not available"));
}

TEST_F(CalcSetTest, BadTimeFieldsAreRefusedOnTheirFields) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    const char* inc;
    const char* finer;  // with Dyn-Stor-Ind ponds
    std::string refusal;
  } const cases[] = {
      {"Finer Routing 0 would route nothing", "0", "30", "0.05", "0", "Finer Routing must be at least 1"},
      {"a time step of 0", "0", "30", "0", "1", "Time Increment must be greater than zero"},
      {"more points than a run may have", "0", "9999", "0.001", "1",
       "Too many time steps (at most 100000): use a longer time increment or a shorter time span"},
      {"end before start", "20", "5", "0.05", "1", "Invalid Time Span"},
  };
  InDialog([&](TCalcSetForm& dialog) {
    Choose(dialog.PondMethod, static_cast<int>(TPondMethod::DynStorInd));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Type(dialog.SpanStart, c.start);
      Type(dialog.SpanEnd, c.end);
      Type(dialog.SpanInc, c.inc);
      Type(dialog.SubIntervals, c.finer);
      EXPECT_EQ(Apply(dialog), std::vector<std::string>{c.refusal});
      EXPECT_EQ(dialog.ActiveTab(), dialog.TimeSpan);
    }
    // A table step that is no multiple of the time step is set to one and shown; the next Apply
    // takes it.
    Type(dialog.SpanStart, "0");
    Type(dialog.SpanEnd, "30");
    Type(dialog.SpanInc, "0.05");
    Type(dialog.SubIntervals, "2");
    dialog.UseHydroTableInc->setChecked(true);
    dialog.UseHydroTableIncClick();
    Type(dialog.HydroTableInc, "0.07");
    EXPECT_EQ(Apply(dialog), std::vector<std::string>{"Table Increment adjusted to multiple of main time increment"});
    EXPECT_EQ(dialog.HydroTableInc->GetValue(), 180);
    EXPECT_EQ(Apply(dialog), std::vector<std::string>{});
  });
  EXPECT_EQ(project->TableInc, 180);
  EXPECT_EQ(project->SubIntervals, 2);
  EXPECT_EQ(project->PondMethod, TPondMethod::DynStorInd);
}

TEST_F(CalcSetTest, ANewStormDepthGivesTheCurveNumberRunoffVolume) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  InDialog([&](TCalcSetForm& dialog) {
    Type(dialog.StormDepth, "5");
    EXPECT_TRUE(dialog.SaveEvent->isEnabled());
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << Messages.Texts();
  });
  // The unsaved settings went into a "Custom" event, which is now the current one.
  EXPECT_EQ(project->RainEventName(), "Custom");
  EXPECT_NE(project->RainEvents.FindByName("Custom"), nullptr);
  EXPECT_DOUBLE_EQ(project->StormDepth(), 5 / InchesPerFoot);
  auto* subcat = dynamic_cast<TSubcat*>(project->FindNode("1S"));
  ASSERT_TRUE(subcat);
  ASSERT_TRUE(subcat->EnsureCalculated()) << Messages.Texts();
  // TR-55 eq. 2-3 with CN 80: S = 2.5 in, Q = (P - 0.2 S)^2 / (P + 0.8 S) = 4.5^2 / 7 in.
  const double q = 4.5 * 4.5 / 7 / InchesPerFoot;
  const double expected = q * 10 * SquareFeetPerAcre;
  // The unit-hydrograph convolution keeps the volume to well within 0.1 %.
  EXPECT_NEAR(subcat->GetOutflow(1).GetVolume().Value, expected, expected * 1e-3);
}

// A new project, as a user first sets its rainfall: the storm the dialog shows is the one the
// project then holds and calculates with, and the one the dialog shows again.
TEST_F(CalcSetTest, ANewProjectHoldsTheStormItsDialogShows) {
  std::string text = ReadFileToString(std::string(PLUVEXIS_FIXTURES) + "/../../data/Default.pxp");
  text += "\r\n[NODE]\r\nNumber=1S\r\nType=Subcat\r\nXYPos=0 0\r\n[AREA]\r\nArea=435600\r\nCN=80\r\n"
          "[TC]\r\nMethod=Direct\r\nTc=600\r\n";
  WriteTestFile(Folder + "New.pxp", text);
  TProject* project = Form().OpenProject(Folder + "New.pxp", true);
  ASSERT_TRUE(project);
  form->ActivateProject(project);
  ASSERT_EQ(project->StormType(), "");
  InDialog([&](TCalcSetForm& dialog) {
    EXPECT_EQ(dialog.StormType->GetText(), "Type II 24-hr");
    Type(dialog.StormDepth, "5");
    dialog.EventSelect->setEditText(QStringLiteral("5 in"));
    QTest::mouseClick(dialog.SaveEvent, Qt::LeftButton);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << Messages.Texts();
  });
  EXPECT_EQ(project->StormType(), "Type II 24-hr");
  EXPECT_EQ(project->RainEventName(), "5 in");
  Messages.Requests.clear();
  EXPECT_TRUE(project->FindNode("1S")->EnsureCalculated()) << Messages.Texts();
  InDialog([&](TCalcSetForm& dialog) {
    EXPECT_EQ(dialog.StormType->GetText(), "Type II 24-hr");
    EXPECT_EQ(dialog.StormDepth->GetText(), "5.00");
    EXPECT_EQ(dialog.EventSelect->currentText().toStdString(), "5 in");
    dialog.SetActiveTab(dialog.SCSRain);
    KeepPicture(dialog, "calc-settings-new-project-rainfall.png");
  });
}

TEST_F(CalcSetTest, OKWithoutEditsLeavesEverySavedProjectAsItWas) {
  Form();
  std::vector<std::filesystem::path> files;
  for (const char* root : {PLUVEXIS_FIXTURES, PLUVEXIS_FIXTURES "/../../examples"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.path().extension() == ".pxp" && entry.path().filename() != "Palette.pxp") files.push_back(entry.path());
  ASSERT_GT(files.size(), 30u);
  int confirmed = 0;
  std::vector<std::string> refused;
  for (const std::filesystem::path& source : files) {
    SCOPED_TRACE(source.string());
    // The project with the data files beside it, in a folder of its own.
    const std::string folder = Folder + "copy" + std::to_string(confirmed) + source.stem().string() + "/";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(source.parent_path()))
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), folder + entry.path().filename().string());
    Messages.Requests.clear();
    TProject* project = form->OpenProject(folder + source.filename().string(), true);
    if (!project) continue;  // the fixtures of unreadable files
    form->ActivateProject(project);
    if (!project->Save(true)) continue;
    bool accepted = false;
    const auto pressOK = [&] {
      WhenModal<TCalcSetForm>([&](TCalcSetForm& dialog) {
        Messages.Requests.clear();
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        accepted = !dialog.isVisible();
      });
      // Read-only fixtures too: the dialog opens for any project the window holds.
      form->ShowCalcSettings(project);
    };
    // A project without a storm is shown one on its rainfall tab, which is what OK takes: from
    // then on it holds what the dialog shows.
    if (project->StormType().empty() && project->RainEventName().empty() && !project->ReadOnly &&
        project->RunoffMethod != TRunoffMethod::Rational) {
      pressOK();
      ASSERT_TRUE(accepted) << Messages.Texts();
      EXPECT_EQ(project->StormType(), "Type II 24-hr");
      ASSERT_TRUE(project->Save(true));
    }
    const std::string before = ReadFileToString(project->ProjectFileName());
    pressOK();
    if (accepted) ++confirmed;
    else refused.push_back(source.filename().string() + ": " + Messages.Texts());
    ASSERT_TRUE(project->Save(true));
    EXPECT_EQ(WithoutViewLine(ReadFileToString(project->ProjectFileName())), WithoutViewLine(before));
    form->CloseProject(project, true);
  }
  // Only a project whose storm file is missing is refused (and left as it was): the round-trip
  // fixture and the opening fixture made from it, in whatever order the folders list them.
  std::sort(refused.begin(), refused.end());
  EXPECT_EQ(refused, (std::vector<std::string>{"Opening.pxp: Invalid storm type\n", "RoundTrip.pxp: Invalid storm type\n"}));
}

// OK refused on the Reports tab has already stored the tabs before it (methods, a new rainfall
// event, the time span); Cancel takes them back, and keeps what an Apply that succeeded stored.
TEST_F(CalcSetTest, CancelAfterARefusedOKGoesBackToTheLastApplyThatSucceeded) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  std::string applied;
  InDialog([&](TCalcSetForm& dialog) {
    Type(dialog.MinTc, "10");
    ASSERT_EQ(Apply(dialog), std::vector<std::string>{});
    applied = WithoutViewLine(ProjectFileBytes(*project));
    Choose(dialog.PondMethod, static_cast<int>(TPondMethod::DynStorInd));
    Type(dialog.StormDepth, "7");
    dialog.EventSelect->setEditText(QStringLiteral("7 in"));
    QTest::mouseClick(dialog.SaveEvent, Qt::LeftButton);
    Type(dialog.SpanStart, "5");
    Type(dialog.SpanEnd, "22");
    dialog.UseGraphSpan->setChecked(true);
    dialog.UseGraphSpanClick();
    Type(dialog.ReportStart, "4");
    Type(dialog.ReportEnd, "10");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(Messages.Requests.back().Text, "Report Span cannot start before calculation span");
    EXPECT_EQ(project->PondMethod, TPondMethod::DynStorInd) << "stored before the Reports tab was read";
    EXPECT_NE(project->RainEvents.FindByName("7 in"), nullptr);
    EXPECT_EQ(project->TimeSpanEnd, 22 * 3600);
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), applied);
  EXPECT_EQ(project->RainEvents.FindByName("7 in"), nullptr);
  EXPECT_EQ(project->RainEventName(), "2-yr");
  EXPECT_EQ(project->MinTc, 600) << "the Apply that succeeded stays";
}

TEST_F(CalcSetTest, P2MustBeGivenForEveryEventOrForNone) {
  struct Case {
    const char* name;
    int eventsWithP2;
    int events;
    double readP2;
    bool accepted;
  } const cases[] = {
      {"no P2 anywhere", 0, 3, 0, true},         {"every event and the settings", 3, 3, 0.2, true},
      {"two of three events", 2, 3, 0.2, false}, {"the events but not the settings", 3, 3, 0, false},
      {"only the settings", 0, 3, 0.2, false},   {"no events, the settings", 0, 0, 0.2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(P2DefinedForAll(c.eventsWithP2, c.events, c.readP2), c.accepted);
  }
  // Through the dialog: two events with P2 and one without.
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  InDialog([&](TCalcSetForm& dialog) {
    dialog.EventP2->setChecked(true);
    dialog.Events.GetEvent(0)->P2Depth = 0.2;
    dialog.Events.GetEvent(1)->P2Depth = 0.2;
    Type(dialog.P2Depth, "2.4");
    EXPECT_EQ(Apply(dialog), std::vector<std::string>{"P2 must be defined for ALL rainfall events"});
  });
}

TEST_F(CalcSetTest, TheEventTableMovesRowsToManualOrderAndRefusesDuplicateNames) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  InDialog([&](TCalcSetForm& dialog) {
    // As it opens, the dialog shows how the project's list is sorted.
    const TEventSort stored = project->RainEvents.Sorting();
    EXPECT_TRUE((stored == TEventSort::Name    ? dialog.SortByName
                 : stored == TEventSort::Depth ? dialog.SortByDepth
                                               : dialog.SortByManual)
                    ->isChecked());
    QTest::mouseClick(dialog.SortByName, Qt::LeftButton);
    EXPECT_EQ(dialog.Events.Sorting(), TEventSort::Name);
    WhenModal<TEventViewForm>([&](TEventViewForm& table) {
      TStringGrid& grid = *table.EventTable->Grid;
      EXPECT_EQ(table.EventTable->GetCellText(TEventViewForm::colName, 0), "2-yr");
      EXPECT_EQ(table.EventTable->GetCellText(TEventViewForm::colStatus, 0), "OK");
      KeepPicture(table, "rainfall-event-table.png");
      // A duplicate name is refused with the cursor on it, the list left as it was.
      table.EventTable->SetCellText(TEventViewForm::colName, 2, "2-YR");
      QTest::mouseClick(table.btnOK, Qt::LeftButton);
      EXPECT_TRUE(table.isVisible());
      EXPECT_TRUE(Shown("Duplicate event name: \"2-YR\" in line 3, as in line 1"));
      table.EventTable->SetCellText(TEventViewForm::colName, 2, "100-yr");
      // The last row dragged to the top.
      grid.MoveRow(2 + 2, 2);
      grid.OnRowMoved(2 + 2, 2);
      QTest::mouseClick(table.btnOK, Qt::LeftButton);
      EXPECT_FALSE(table.isVisible());
    });
    QTest::mouseClick(dialog.ViewEvents, Qt::LeftButton);
    EXPECT_EQ(dialog.Events.Sorting(), TEventSort::Manual);
    EXPECT_TRUE(dialog.SortByManual->isChecked());
    EXPECT_EQ(EventNames(dialog.Events), (std::vector<std::string>{"100-yr", "2-yr", "10-yr"}));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  // Saved and read back in the new order.
  ASSERT_TRUE(project->Save(true));
  TProject reread;
  LoadProjectFromFile(reread, project->ProjectFileName(), lmNoNodes, lsAllSections);
  EXPECT_EQ(EventNames(reread.RainEvents), (std::vector<std::string>{"100-yr", "2-yr", "10-yr"}));
}

TEST_F(CalcSetTest, EachImportSourceAddsItsEvents) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  Settings().AutoClose = true;  // the import's status window closes when done
  // A storm file of the project's own whose curves are events with their depths.
  std::ofstream(Folder + "Local.pxr") << "comment=Local events\r\ntimeunits=hours\r\n"
                                         "curve=5-yr\r\nstormdepth=3.5\r\nduration=24\r\ndepth=0 0.5 1\r\n"
                                         "curve=25-yr\r\nstormdepth=5\r\nduration=24\r\ndepth=0 0.5 1\r\n";
  // A WinTR-20 file with one storm.
  std::string storm(80, ' ');
  for (const auto& [column, text] : {std::pair<int, std::string>{11, "Wtr-5"}, {31, "6.0"}, {41, "4.5"},
                                     {51, "Type II"}, {61, "2"}, {71, "3.2"}})
    storm.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  std::ofstream(Folder + "Wtr.inp") << "\r\nWinTR-20: Version 1.11\r\nOne storm\r\nA title\r\nSTORM ANALYSIS:\r\n"
                                    << storm << "\r\n\r\n";
  Copy("Mouse.pxp", "Source.pxp");
  InDialog([&](TCalcSetForm& dialog) {
    QList<QAction*> items = dialog.EventsMenu->actions();
    ASSERT_EQ(items.size(), 5);
    // Another project, merged: its 2-yr replaces ours.
    FileDialogs.Answers.push_back(Folder + "Source.pxp");
    Messages.Answer(mrNo);
    items[0]->trigger();
    EXPECT_EQ(EventNames(dialog.Events), (std::vector<std::string>{"2-yr", "10-yr", "100-yr"}));
    // The note names the events that came in: the 10-yr of the same values was the project's.
    EXPECT_EQ(dialog.Events.Note, "Rainfall events imported from \"Source.pxp\": 2-yr, 100-yr");
    // The multi-event storm, replacing all: picking it as the storm type imports its curves.
    Messages.Answer(mrYes);
    dialog.StormType->SetText("Local");
    emit dialog.StormType->Field->activated(dialog.StormType->Field->currentIndex());
    EXPECT_EQ(EventNames(dialog.Events), (std::vector<std::string>{"5-yr", "25-yr"}));
    EXPECT_TRUE(Shown("Copied 2 events from Local storm"));
    // An IDF file at the 24-hour duration of the Type II storm.
    dialog.StormType->SetText("Type II 24-hr");
    emit dialog.StormType->Field->activated(dialog.StormType->Field->currentIndex());
    Messages.Answer(mrYes);
    int offered = 0;
    WhenModal<TIDFselectForm>([&](TIDFselectForm& select) {
      select.SelectIdfFile("Ann Arbor MI");
      offered = static_cast<int>(select.CheckedEvents().size());
      QTest::mouseClick(select.btnOK, Qt::LeftButton);
    });
    items[3]->trigger();
    EXPECT_GT(offered, 0) << Messages.Texts();
    EXPECT_EQ(dialog.Events.Count(), offered);
    EXPECT_TRUE(Shown("rainfall events from Ann Arbor MI IDF"));
    for (int i = 0; i < dialog.Events.Count(); ++i) EXPECT_GT(dialog.Events.GetEvent(i)->StormDepth, 0);
    // A TR-20 file, merged, read in a folder of its own: no project tab opens for it.
    FileDialogs.Answers.push_back(Folder + "Wtr.inp");
    Messages.Answer(mrNo);
    const std::size_t tabs = form->OpenProjects.size();
    items[4]->trigger();
    EXPECT_EQ(form->OpenProjects.size(), tabs);
    EXPECT_NE(dialog.Events.FindByName("Wtr-5"), nullptr) << Messages.Texts();
    EXPECT_FALSE(std::filesystem::exists(GetTempFolder() + "Wtr.pxp"));
    // The lookup table, merged.
    const std::string tr20Note = dialog.Events.Note;
    Messages.Answer(mrNo);
    WhenModal<TEventLookupForm>([&](TEventLookupForm& lookup) {
      WhenModal<TEventCreateForm>([&](TEventCreateForm& create) {
        create.ReplaceAll->setChecked(false);
        create.btnOK->click();
      });
      lookup.SelectRow(0);
      lookup.btnOK->click();
    });
    items[1]->trigger();
    EXPECT_NE(dialog.Events.Note, tr20Note);
    EXPECT_EQ(dialog.Events.Sorting(), TEventSort::Manual);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_NE(project->RainEvents.FindByName("Wtr-5"), nullptr);
}

// Settings > Calculation > Rainfall > Import Events From > Another Project given a name with
// another extension ("R.old", an old copy kept by renaming it) reads the project file that name
// leads to, or nothing, naming it: never R.pxp beside it.
TEST_F(CalcSetTest, EventsFromAnotherProjectComeFromTheFileTheNameLeadsTo) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  const auto events = [](const std::string& name) {
    return "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\n\r\n[EVENT]\r\nRainEvent=" + name +
           "\r\nStormType=Type II 24-hr\r\nStormDepth=0.3\r\n";
  };
  std::ofstream(Folder + "R.pxp") << events("Beside");
  std::ofstream(Folder + "R.old") << events("Old copy");
  InDialog([&](TCalcSetForm& dialog) {
    const int before = dialog.Events.Count();
    FileDialogs.Answers.push_back(Folder + "R.old");
    Messages.Requests.clear();
    dialog.EventsMenu->actions()[0]->trigger();
    EXPECT_EQ(dialog.Events.Count(), before);
    EXPECT_EQ(dialog.Events.FindByName("Beside"), nullptr);
    EXPECT_TRUE(Shown("Cannot read \"" + Folder + "R.old.pxp\": there is no such file.")) << Messages.Texts();

    std::ofstream(Folder + "R.old.pxp") << events("Renamed copy");
    FileDialogs.Answers.push_back(Folder + "R.old");
    Messages.Answer(mrNo);  // merge
    dialog.EventsMenu->actions()[0]->trigger();
    EXPECT_NE(dialog.Events.FindByName("Renamed copy"), nullptr) << Messages.Texts();
    EXPECT_EQ(dialog.Events.FindByName("Beside"), nullptr);
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
  });
}

// Settings > Calculation > Rainfall > Import Events From > TR-20 File: the events are noted as
// imported from the file the user picked, not from the project the import makes of it, and the
// file's P2 (2.4 inches on its storm row) comes with them: into a blank P2 field, onto each new
// event with event-based P2, and where the project has a P2 of its own it stays and the message
// says the file's was not taken. A metric project takes the depths in its own units (4.5 inches
// is 114.3 mm).
TEST_F(CalcSetTest, EventsOfATR20FileNameTheFileAndBringItsP2) {
  Settings().AutoClose = true;  // the import's status window closes when done
  std::string storm(80, ' ');
  for (const auto& [column, text] : {std::pair<int, std::string>{11, "School-10"}, {31, "6.0"}, {41, "4.5"},
                                     {51, "Type II"}, {61, "2"}, {71, "2.4"}})
    storm.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  const std::string tr20 = Folder + "School storms.inp";
  std::ofstream(tr20) << "\r\nWinTR-20: Version 1.11\r\nSchool storms\r\nA title\r\nSTORM ANALYSIS:\r\n"
                      << storm << "\r\n\r\n";
  const double inch = 1 / InchesPerFoot;
  const double metre = 0.3048;  // ft
  struct Case {
    const char* name;
    bool metric;
    const char* ownP2;  // typed in the P2 field first
    bool eventP2;
    double fieldP2;  // calculation units, the P2 field afterwards (with event-based P2: the event's)
    double depth;    // calculation units, the event's
    const char* said;
  } const cases[] = {
      {"no P2 of its own", false, "", false, 2.4 * inch, 4.5 * inch, "was taken as the project's P2"},
      {"a P2 of its own", false, "2.8", false, 2.8 * inch, 4.5 * inch, "was not taken: the project's P2 of 2.8"},
      {"event-based P2", false, "", true, 2.4 * inch, 4.5 * inch, nullptr},
      {"metric, no P2 of its own", true, "", false, 2.4 * inch * metre, 4.5 * inch * metre,
       "was taken as the project's P2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Copy("CalcSet.pxp", std::string(c.metric ? "Metric" : "English") + c.name + ".pxp");
    if (c.metric) {
      std::string text = ReadFileToString(file);
      for (const char* key : {"CalcUnits=", "InputUnits=", "ReportUnits="}) {
        const std::size_t at = text.find(std::string(key) + "English");
        text.replace(at, std::strlen(key) + 7, std::string(key) + "Metric");
      }
      std::ofstream(file, std::ios::binary) << text;
    }
    TProject* project = Form().OpenProject(file, true);
    ASSERT_TRUE(project) << Messages.Texts();
    Messages.Requests.clear();
    InDialog([&](TCalcSetForm& dialog) {
      dialog.P2Depth->SetText(c.ownP2);
      if (c.eventP2) dialog.EventP2->setChecked(true);
      FileDialogs.Answers.push_back(tr20);
      Messages.Answer(mrNo);  // merge with the project's events
      dialog.EventsMenu->actions()[4]->trigger();
      EXPECT_EQ(dialog.Events.Note, "Rainfall events imported from \"School storms.inp\": School-10");
      const TRainEvent* event = dialog.Events.FindByName("School-10");
      if (event == nullptr) {
        ADD_FAILURE() << "no event imported: " << Messages.Texts();
        dialog.reject();
        return;
      }
      EXPECT_NEAR(event->StormDepth, c.depth, 1e-9);
      if (c.eventP2) {
        EXPECT_NEAR(event->P2Depth, c.fieldP2, 1e-9);
      } else {
        // As the field shows it: 60.96 mm as "61.0", within half its last digit.
        EXPECT_NEAR(dialog.P2Depth->GetValueOrZero(), c.fieldP2, c.fieldP2 * 1e-3);
        EXPECT_EQ(event->P2Depth, 0);
      }
      if (c.said)
        EXPECT_THAT(Messages.Texts(), HasSubstr(c.said));
      else
        EXPECT_THAT(Messages.Texts(), Not(HasSubstr("P2 of")));
      dialog.reject();
    });
    form->CloseProject(project, true);
  }
}

// Settings > Calculation > Rainfall > Import Events From > TR-20 File twice, merged, then OK: a
// WinTR-20 file whose sub-area and output sections the events import passes over says so as the
// import of the file as a project does, and each import leaves a note in the project naming its
// file and the events it brought, the second not taking the first's place.
TEST_F(CalcSetTest, EachEventsImportSaysWhatItPassedOverAndKeepsANoteNamingItsEvents) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  Settings().AutoClose = true;  // the import's status window closes when done
  const auto storm = [](const char* name, const char* depth) {
    return Columns({{11, name}, {31, "0.0"}, {41, depth}, {51, "Type II"}, {61, "2"}});
  };
  const std::string winTR20 = Folder + "Maple Ridge.inp";
  WriteTestFile(winTR20, DeckText({"WinTR-20: Version 1.11", "Maple Ridge", "Four storms", "", "SUB-AREA:",
                                   Columns({{11, "Area1"}, {21, "Outlet"}, {31, "0.5"}, {41, "75"}}), "",
                                   "STORM ANALYSIS:", storm("Maple-2", "3.0"), storm("Maple-10", "5.0"), "",
                                   "GLOBAL OUTPUT:", Columns({{11, "2.0"}})}));
  const std::string deck = Folder + "Maple Ridge 3h storm.dat";
  WriteTestFile(deck, DeckText({"JOB TR-20",
                                Columns({{1, "6"}, {4, "RUNOFF"}, {11, "1"}, {13, "001"}, {23, "1"}, {25, "1.0"},
                                         {37, "80."}, {49, "1.0"}}),
                                Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"}, {49, "1.0"},
                                         {61, "2"}, {63, "2"}, {70, "01"}})}));
  const std::size_t notesBefore = project->Notes.size();
  std::vector<std::string> before;
  InDialog([&](TCalcSetForm& dialog) {
    before = EventNames(dialog.Events);
    for (const std::string& file : {winTR20, deck}) {
      FileDialogs.Answers.push_back(file);
      Messages.Answer(mrNo);  // merge with the project's events
      dialog.EventsMenu->actions()[4]->trigger();
    }
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(Shown("Sections not read (the import takes rainfall alone): SUB-AREA: lines 5-7, "
                    "GLOBAL OUTPUT: lines 12-13"))
      << Messages.Texts();
  ASSERT_EQ(project->Notes.size(), notesBefore + 2) << testing::PrintToString(project->Notes);
  EXPECT_EQ(project->Notes[notesBefore], "Rainfall events imported from \"Maple Ridge.inp\": Maple-10, Maple-2");
  // The deck's events are those the project now holds that neither it held nor the first file gave.
  std::string deckEvents;
  for (const std::string& name : EventNames(project->RainEvents))
    if (std::find(before.begin(), before.end(), name) == before.end() && name.rfind("Maple-", 0) != 0)
      deckEvents += (deckEvents.empty() ? ": " : ", ") + name;
  EXPECT_FALSE(deckEvents.empty());
  EXPECT_EQ(project->Notes[notesBefore + 1], "Rainfall events imported from \"Maple Ridge 3h storm.dat\"" + deckEvents);
}

// Settings > Calculation > Rainfall under the Rational method, an IDF file and event chosen: no
// intensity stands under a blank duration (none is read there), one is read once a duration is
// typed, and the Automatic box says that it sets the frequency factor.
TEST_F(CalcSetTest, TheRationalTabReadsNoIntensityUnderABlankDuration) {
  ASSERT_TRUE(Open("CalcSet.pxp"));
  InDialog([&](TCalcSetForm& dialog) {
    Choose(dialog.RunoffMethod, static_cast<int>(TRunoffMethod::Rational));
    dialog.SetActiveTab(dialog.RatRain);
    Type(dialog.Durat, "");
    const int file = dialog.IDFfile->Field->findText(QStringLiteral("Ann Arbor MI"));
    ASSERT_GE(file, 0) << "the shipped IDF file";
    Choose(dialog.IDFfile, file);
    ASSERT_GT(dialog.IDFevent->Field->count(), 0);
    Choose(dialog.IDFevent, 0);
    EXPECT_EQ(dialog.Inten->GetText(), "") << "an intensity under a blank duration";
    EXPECT_FALSE(IsErrorShown(dialog.IDFComment1));
    EXPECT_THAT(dialog.IDFComment1->text().toStdString(), HasSubstr("Enter a duration"));
    KeepPicture(dialog, "rational-rainfall-blank-duration.png");
    Type(dialog.Durat, "10");
    EXPECT_NE(dialog.Inten->GetText(), "");
    EXPECT_THAT(dialog.AutoFreqFactor->text().toStdString(), HasSubstr("frequency factor"));
    dialog.reject();
  });
}

// Settings > Calculation > Rainfall > Import Events From > TR-20 File with a deck of a rainfall
// table, into a project whose name begins the deck's: the deck's storm, named after its file,
// is named whole on the hydrograph the user's node report draws, not cut to the words after the
// project's name.
TEST_F(CalcSetTest, ADeckStormIsNamedWholeUnderAProjectWhoseNameBeginsIt) {
  TProject* project = OpenDiagram("CalcSet.pxp", "Maple Ridge.pxp");
  ASSERT_TRUE(project);
  ASSERT_EQ(project->Name, "Maple Ridge");
  Messages.Requests.clear();
  Settings().AutoClose = true;  // the import's status window closes when done
  const std::string deck = Folder + "Maple Ridge 3h storm.dat";
  WriteTestFile(deck, DeckText({"JOB TR-20", Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "0.75"}}),
                                Columns({{1, "8"}, {13, "0"}, {25, "0.2"}, {37, "0.6"}, {49, "0.9"}, {61, "1"}}),
                                " 9ENDTBL",
                                Columns({{1, "6"}, {4, "RUNOFF"}, {11, "1"}, {13, "001"}, {23, "1"}, {25, "1.0"},
                                         {37, "80."}, {49, "1.0"}}),
                                Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "2.0"}, {49, "1.0"},
                                         {61, "7"}, {63, "2"}, {70, "01"}})}));
  InDialog([&](TCalcSetForm& dialog) {
    FileDialogs.Answers.push_back(deck);
    Messages.Answer(mrNo);  // merge with the project's events
    dialog.EventsMenu->actions()[4]->trigger();
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  std::string deckEvent;
  for (int i = 0; i < project->RainEvents.Count(); ++i)
    if (project->RainEvents.GetEvent(i)->StormType == "Maple Ridge 3h storm") deckEvent = project->RainEvents.GetEvent(i)->Name;
  ASSERT_FALSE(deckEvent.empty()) << Messages.Texts();
  ASSERT_TRUE(project->SelectEvent(deckEvent));

  TNode* lot = project->FindNode("1S");
  ASSERT_TRUE(lot);
  lot->SelectOnly();
  Run(form->ActionViewReport);
  ASSERT_FALSE(lot->ReportWindows.empty()) << Messages.Texts();
  auto* report = dynamic_cast<TBaseReportForm*>(lot->ReportWindows.back());
  ASSERT_TRUE(report);
  EXPECT_THAT(report->ChartNotes, testing::Contains(HasSubstr("Maple Ridge 3h storm Rainfl-7")))
      << testing::PrintToString(report->ChartNotes);
}

// Settings > Calculation > Rainfall > Import Events From > Another Project on a project whose
// current event is its 10-yr (4.50 inches): "Replace ALL" answered No (also its default), then
// the question on the events of the same names answered No (keep), Cancel or Yes, then OK. The
// event the user chose stays the project's current event; a cancelled import changes nothing;
// the closing message says the kept events as kept and names the event added.
TEST_F(CalcSetTest, AnImportOfEventsKeepsTheCurrentEventTheUserChose) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  ASSERT_TRUE(project->SelectEvent("10-yr"));
  ASSERT_TRUE(project->Save(true));
  // Its 2-yr and 10-yr hold other depths (3.60 and 6.00 inches); its 25-yr is new.
  std::ofstream(Folder + "Other.pxp") << "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\n"
                                         "Name=Other\r\n\r\n[EVENT]\r\nRainEvent=2-yr\r\nStormType=Type II 24-hr\r\n"
                                         "StormDepth=0.3\r\n\r\n[EVENT]\r\nRainEvent=10-yr\r\nStormType=Type II 24-hr\r\n"
                                         "StormDepth=0.5\r\n\r\n[EVENT]\r\nRainEvent=25-yr\r\nStormType=Type II 24-hr\r\n"
                                         "StormDepth=0.45\r\n";
  const double ownDepth = 0.375, newDepth = 0.5;  // ft: the 10-yr's
  struct Case {
    const char* name;
    int answer;  // to the question on events of the same names
    double currentDepth;  // ft
    std::vector<std::string> events;
    std::string said;  // the closing message
  };
  const std::vector<std::string> own = {"2-yr", "10-yr", "100-yr"};
  const std::vector<std::string> merged = {"2-yr", "10-yr", "25-yr", "100-yr"};
  const Case cases[] = {
      {"cancelled", mrCancel, ownDepth, own, ""},
      {"kept", mrNo, ownDepth, merged,
       "Kept the project's own events of these names:\r2-yr: 3.00\" Type II 24-hr (not the new 3.60\" Type II "
       "24-hr)\r10-yr: 4.50\" Type II 24-hr (not the new 6.00\" Type II 24-hr)\r\rAdded this event:\r25-yr: "
       "5.40\" Type II 24-hr"},
      // The user replaced the event chosen: it stays chosen, with its new depth.
      {"replaced", mrYes, newDepth, merged,
       "Replaced the project's own events of these names:\r2-yr: 3.00\" Type II 24-hr -> 3.60\" Type II "
       "24-hr\r10-yr: 4.50\" Type II 24-hr -> 6.00\" Type II 24-hr\r\rAdded this event:\r25-yr: 5.40\" Type "
       "II 24-hr"},
  };
  const std::string saved = ReadTestFile(project->ProjectFileName());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    InDialog([&](TCalcSetForm& dialog) {
      FileDialogs.Answers.push_back(Folder + "Other.pxp");
      Messages.Answer(mrNo);  // merge, not replace all
      Messages.Answer(c.answer);
      dialog.EventsMenu->actions()[0]->trigger();
      ASSERT_GE(Messages.Requests.size(), 2u) << Messages.Texts();
      const TMessageDialogRequest& replaceAll = Messages.Requests[0];
      EXPECT_THAT(replaceAll.Text, HasSubstr("Replace ALL current rainfall events?"));
      EXPECT_EQ(replaceAll.DefaultButton, mrNo) << "Enter keeps the user's events";
      EXPECT_EQ(QtTextToModel(dialog.EventSelect->currentText()), "10-yr");
      if (!c.said.empty()) {
        ASSERT_EQ(Messages.Requests.size(), 3u) << Messages.Texts();
        EXPECT_EQ(Messages.Requests[2].Text, c.said);
      } else {
        EXPECT_EQ(Messages.Requests.size(), 2u) << Messages.Texts();
      }
      if (c.answer == mrNo) {
        for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
          TMessageDialogForm shown(Messages.Requests[i]);
          shown.show();
          KeepPicture(shown, i == 0 ? "replace-all-events-question.png" : "events-kept-message.png");
        }
      }
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(project->RainEventName(), "10-yr");
    EXPECT_EQ(project->StormDepth(), c.currentDepth);
    EXPECT_EQ(EventNames(project->RainEvents), c.events);
    if (c.answer == mrCancel) {
      ASSERT_TRUE(project->Save(true));
      EXPECT_EQ(ReadTestFile(project->ProjectFileName()), saved);
    }
    if (c.answer == mrNo) {
      // Put back for the next case.
      project->RainEvents.DeleteByName("25-yr");
      project->Modified = false;
    }
  }
}

// Mass curves made from IDF data (View > Rainfall, Create Mass Curves), then picked as the storm
// and merged with the project's events ("Replace ALL current rainfall events?" No): the
// project's own 2-yr, 10-yr and 100-yr (3, 4.5 and 6 inches) are not replaced by the IDF
// storm's of the same names (NOAA Atlas 14 24-hour depths for Ann Arbor: 2.35, 3.25 and 5.09
// inches) unless the user says so, when asked with each event's depth before and after.
TEST_F(CalcSetTest, AMergeOfStormsAsksBeforeReplacingTheProjectsEventsOfTheSameNames) {
  TProject* project = Open("CalcSet.pxp");
  ASSERT_TRUE(project);
  std::string storm;
  WhenModal<TRainSourcesForm>([&](TRainSourcesForm& sources) {
    sources.SelectIdfFile("Ann Arbor MI");
    QTest::mouseClick(sources.btnConvert, Qt::LeftButton);
    storm = sources.LastResult().BaseName;
  });
  Run(form->ActionViewRainfall);
  ASSERT_FALSE(storm.empty()) << Messages.Texts();
  const double inch = 1 / InchesPerFoot;  // the project calculates in feet
  const std::map<std::string, std::pair<double, double>> depths = {  // own and IDF, inches
      {"2-yr", {3, 2.35}}, {"10-yr", {4.5, 3.25}}, {"100-yr", {6, 5.09}}};
  struct Case {
    const char* name;
    int answer;
    int events;  // in the dialog's list afterwards
  };
  for (const Case& c : {Case{"kept", mrNo, 10}, Case{"replaced", mrYes, 10}, Case{"cancelled", mrCancel, 3}}) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    InDialog([&](TCalcSetForm& dialog) {
      Messages.Answer(mrNo);  // merge, not replace all
      Messages.Answer(c.answer);
      dialog.StormType->SetText(storm);
      emit dialog.StormType->Field->activated(dialog.StormType->Field->currentIndex());
      const auto asked = std::find_if(Messages.Requests.begin(), Messages.Requests.end(), [](const auto& r) {
        return r.Text.find("Replace the project's events of these names?") != std::string::npos;
      });
      ASSERT_NE(asked, Messages.Requests.end()) << Messages.Texts();
      EXPECT_EQ(asked->DefaultButton, mrNo) << "Enter keeps the user's events";
      TMessageDialogForm question(*asked);
      question.show();
      KeepPicture(question, "merge-question.png");
      EXPECT_EQ(dialog.Events.Count(), c.events);
      for (const auto& [name, depth] : depths) {
        SCOPED_TRACE(name);
        EXPECT_THAT(asked->Text, HasSubstr("\r" + name + ": " + FloatToStrF(depth.first, 2) + "\" Type II 24-hr -> " +
                                           FloatToStrF(depth.second, 2) + "\" " + storm + " " + name + "\r"));
        const TRainEvent* event = dialog.Events.FindByName(name);
        ASSERT_NE(event, nullptr);
        // The file keeps three significant digits of the IDF depth.
        EXPECT_NEAR(event->StormDepth, (c.answer == mrYes ? depth.second : depth.first) * inch, 0.005 * inch);
      }
      if (c.answer != mrCancel) {
        const std::string said = Messages.Requests.back().Text;
        // Ten storms in the file: with the project's own three kept, seven come in.
        EXPECT_THAT(said, HasSubstr("Copied " + std::string(c.answer == mrYes ? "10" : "7") + " events from " +
                                    storm + " storm"));
        EXPECT_THAT(said, HasSubstr(c.answer == mrYes ? "Replaced the project's own events of these names:\r2-yr: "
                                                      : "Kept the project's own events of these names:\r2-yr: "));
      }
      QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
  }
}

}  // namespace

// A 1-minute step over 24 hours is 1441 points, as the calculation counts them, though the field
// shows the step rounded to 0.017 hours; a step typed anew counts as typed.
TEST_F(CalcSetTest, TheHydrographPointsCountFromTheStoredStep) {
  ASSERT_TRUE(Open("OneMinute.pxp"));
  InDialog([&](TCalcSetForm& dialog) {
    dialog.SetActiveTab(dialog.TimeSpan);
    EXPECT_EQ(dialog.SpanInc->GetText(), "0.017");
    EXPECT_EQ(dialog.HydroPoints->GetText(), "1441");
    Type(dialog.SpanInc, "0.02");
    EXPECT_EQ(dialog.HydroPoints->GetText(), "1201");
    Type(dialog.SpanInc, "0.017");
    EXPECT_EQ(dialog.HydroPoints->GetText(), "1441") << "the stored step shown again";
  });
}

// Every refusal of the event table names the line, the event and the value it cannot take, and
// puts the cursor on that cell: a new row typed in the blank last line, with one cell wrong.
TEST_F(CalcSetTest, TheEventTableSaysWhichRowAndValueItRefuses) {
  ASSERT_TRUE(Open("CalcSet.pxp"));
  struct Case {
    const char* Name;
    int Column;
    const char* Text;
    const char* Said;
  } const cases[] = {
      {"a blank mode", TEventViewForm::colMode, "",
       "Unknown duration mode: (blank) in line 4, event \"5-yr\": the mode is Default, Scale or Trim"},
      {"an unknown mode", TEventViewForm::colMode, "Long",
       "Unknown duration mode: \"Long\" in line 4, event \"5-yr\": the mode is Default, Scale or Trim"},
      {"a blank storm type", TEventViewForm::colStormType, "", "Invalid Storm Type: (blank) in line 4, event \"5-yr\""},
      {"an unknown storm type", TEventViewForm::colStormType, "Type IX",
       "Invalid Storm Type: \"Type IX\" in line 4, event \"5-yr\""},
      {"a blank depth", TEventViewForm::colDepth, "", "Depth can't be blank in line 4, event \"5-yr\""},
      {"a depth that is no number", TEventViewForm::colDepth, "3,5.1",
       "Depth '3,5.1' is not a valid floating point value in line 4, event \"5-yr\""},
      {"a negative depth", TEventViewForm::colDepth, "-2", "Depth \"-2\" can't be less than"},
      {"a duration that is no number", TEventViewForm::colDuration, "x",
       "Duration 'x' is not a valid floating point value in line 4, event \"5-yr\""},
      {"a blank AMC", TEventViewForm::colAMC, "", "AMC can't be blank in line 4, event \"5-yr\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InDialog([&](TCalcSetForm& dialog) {
      WhenModal<TEventViewForm>([&](TEventViewForm& table) {
        TInput3Frame& events = *table.EventTable;
        const std::pair<int, const char*> row[] = {
            {TEventViewForm::colName, "5-yr"}, {TEventViewForm::colStormType, "Type II 24-hr"},
            {TEventViewForm::colMode, "Scale"}, {TEventViewForm::colDuration, "12"},
            {TEventViewForm::colBackToBack, "1"}, {TEventViewForm::colDepth, "3.5"}, {TEventViewForm::colAMC, "2"}};
        for (const auto& [column, text] : row) events.SetCellText(column, 3, column == c.Column ? c.Text : text);
        Messages.Requests.clear();
        QTest::mouseClick(table.btnOK, Qt::LeftButton);
        EXPECT_TRUE(table.isVisible()) << "refused";
        ASSERT_EQ(Messages.Requests.size(), 1u);
        EXPECT_EQ(Messages.Requests.front().Text.rfind(c.Said, 0), 0u) << Messages.Requests.front().Text;
        EXPECT_EQ(events.CurrentDataRow(), 3);
        EXPECT_EQ(events.GetCol(), c.Column) << "the cursor on the cell";
        QTest::mouseClick(table.btnCancel, Qt::LeftButton);
      });
      QTest::mouseClick(dialog.ViewEvents, Qt::LeftButton);
      QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
  }
}
