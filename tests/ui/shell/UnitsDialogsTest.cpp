// The units dialogs as the Settings menu opens them: a project's units and its customised units
// kept through saving and reopening, the single unit editor's rules, the default units of new
// projects, and edited units files kept in the user's own data folder.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QApplication>

#include <filesystem>
#include <fstream>

#include "ui/ModalDriver.h"
#include "MainTestSupport.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "project/Uunits.h"
#include "reports/CurveEdit.h"
#include "forms/Input2.h"
#include "shell/UnitEdit.h"
#include "shell/UnitsDefault.h"
#include "shell/UnitsSet.h"
#include "ui/TestPictures.h"

namespace {

// Each test here follows one pattern: register with WhenModal what to do inside the dialog, call
// OpenUnits, then check the project, the settings or the recorded messages once the dialog has
// closed. The handler has to be registered first, because OpenUnits does not return while the
// dialog is up.
class UnitsDialogsTest : public MainFormTest {
protected:
  // The trailing slash matters: tests append a file name straight to UserDataFolder. The folder
  // itself is not created here, so a test that writes a units file calls create_directories first.
  UnitsDialogsTest() { Settings().UserDataFolder = Folder + "user/"; }

  TProject* OpenSite() { return Form().OpenProject(Copy("Site.pxp"), true); }
  // The same action leads to TUnitsSetForm when a project is open and to TUnitsDefaultForm when
  // none is, so the type given to WhenModal has to match.
  void OpenUnits() { Form().ActionSetUnits->trigger(); }
  // Finds the list row of a unit by its name, relying on CustomUnit using the same index as the
  // list's items. Gives -1 when no unit has that name.
  static int Row(const TUnitsSetForm& form, const char* name) {
    for (int row = 0; row < form.CustomList->count(); ++row)
      if (form.CustomUnit(row)->Name() == name) return row;
    return -1;
  }
};

// 0.0833333 is not exactly 1/12 (its reciprocal is about 12.000005), so the fraction must come
// from rounding to a near whole denominator. 1 itself is not below one and stays "1", not "1/1".
TEST(UnitEditRules, FactorsBelowOneShowAsFractions) {
  EXPECT_EQ(FactorText(0.0833333), "1/12");
  EXPECT_EQ(FactorText(1.0 / 43560), "1/43560");
  EXPECT_EQ(FactorText(12), "12");
  EXPECT_EQ(FactorText(1), "1");
}

// Going from two decimals to three turns a minimum of 0.01, the smallest step at two places, into
// 0.001. 0.5 and 0 are not powers of ten, so they stay as they were.
TEST_F(UnitsDialogsTest, DecimalPlacesMoveAMinimumThatIsAPowerOfTen) {
  for (const auto& [minimum, expected] : {std::pair{"0.01", "0.001"}, std::pair{"0.5", "0.5"}, std::pair{"0", "0"}}) {
    TUnit unit("Test", TUnitsUse::All, "Test unit", nullptr, TUnitsSystem::English, TUnitType::Length, "",
               1, "feet", "'", std::stod(minimum), "99.99");
    TUnitEditForm editor(nullptr, &unit, "$");
    // The two digits after the point in "99.99" give the starting value of 2.
    EXPECT_EQ(editor.DecimalPlaces->value(), 2);
    editor.DecimalPlaces->setValue(3);
    EXPECT_EQ(editor.MinValue->text().toStdString(), expected) << minimum;
  }
}

TEST_F(UnitsDialogsTest, TheUnitEditorRefusesABadFactorOrNoUseAtItsOwnOk) {
  struct Case {
    const char* Factor;
    bool Input, Reports;
    bool Accepted;
    // The factor the unit holds after OK. A refused case must leave the initial 12 alone, while
    // "1/12" is worked out and stored as 0.08333. "10" is a good factor and is refused only
    // because neither use is ticked.
    double Stored;
  } cases[] = {
      {"0", true, true, false, 12},      {"-3", true, true, false, 12},  {"abc", true, true, false, 12},
      {"1/0", true, true, false, 12},    {"10", false, false, false, 12}, {"1/12", true, true, true, 1.0 / 12},
      {"2*6", true, false, true, 12},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so a factor stored by an accepted one cannot leak into the next.
    TUnit unit("Diam", TUnitsUse::All, "Conduit size", nullptr, TUnitsSystem::English, TUnitType::Length, "",
               12, "inches", "\"", 0, "999.0");
    TUnitEditForm editor(nullptr, &unit, "$");
    editor.FactorValue->setText(c.Factor);
    // Called directly so that the check does not depend on which signal setText sends; setText
    // emits neither textEdited nor editingFinished.
    editor.ScaleChange();
    editor.InputSelect->setChecked(c.Input);
    editor.ReportSelect->setChecked(c.Reports);
    Messages.Answer(mrOk);  // "Are you SURE this is correct?"
    // show does not block as exec would, so the click on OK runs to its end here and the result
    // and visibility can be read right after it.
    editor.show();
    editor.btnOK->click();
    EXPECT_EQ(editor.result() == QDialog::Accepted, c.Accepted) << c.Factor;
    EXPECT_DOUBLE_EQ(unit.RawFactor(), c.Stored) << c.Factor;
    if (!c.Accepted) {
      EXPECT_TRUE(editor.isVisible()) << c.Factor;
    } else if (!c.Reports) {
      // Reached by "2*6", the accepted case with Reports off: the unit's use narrows from All to
      // Input.
      EXPECT_EQ(unit.Use(), TUnitsUse::Input);
    }
    editor.reject();
  }
  EXPECT_NE(std::find(MessageTexts().begin(), MessageTexts().end(), "Please select Input and/or Reports"),
            MessageTexts().end());
}

// Comparing the saved bytes, not just the chosen names, also catches unit lines that OK merely
// rewrites in another form.
TEST_F(UnitsDialogsTest, OkWithoutEditsChangesNothingInTheProjectFile) {
  TProject* project = OpenSite();
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) {
    KeepPicture(form, "units.png");
    form.btnOK->click();
  });
  OpenUnits();
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
}

// The units dialogs are a few plain fields: Enter closes them as OK does, from any field Tab
// reaches, and never opens the units file editor behind its warning.
TEST_F(UnitsDialogsTest, EnterTakesTheUnitsAsOkDoesFromEveryFieldTabReaches) {
  TProject* project = OpenSite();
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  // Drops whatever was asked while the project opened, so that a message found later comes from
  // the dialog.
  Messages.Requests.clear();
  // Tab walks the fields (the Edit buttons are left to the mouse) to the first button of the row
  // under them, OK.
  bool reachedOk = false;
  // Each pass opens a fresh dialog and presses Tab once more than the last: pass 0 tries Enter on
  // the starting field, pass 1 on the next one, until OK has the focus. The limit of 16 stops the
  // walk if OK is never reached.
  for (int tabs = 0; tabs < 16 && !reachedOk; ++tabs) {
    SCOPED_TRACE(std::to_string(tabs) + " tabs");
    std::string focused;
    WhenModal<TUnitsSetForm>([&](TUnitsSetForm& form) {
      // The dialog's own focus: offscreen, the window that is active may be another.
      const auto focus = [&form]() -> QWidget* {
        return form.focusWidget() ? form.focusWidget() : form.InputUnits->Field;
      };
      // The focus is asked for again before each key, since every Tab may have moved it.
      for (int i = 0; i < tabs; ++i) QTest::keyClick(focus(), Qt::Key_Tab);
      QWidget* field = focus();
      focused = field ? field->metaObject()->className() : "nothing";
      if (tabs == 1) KeepPicture(form, "units-after-tab.png");
      EXPECT_NE(field, form.btnEditInput);
      EXPECT_NE(field, form.btnEditReport);
      // A checkable button is a choice like any other field, so the walk goes on past it; only a
      // plain push button ends it.
      if (auto* button = qobject_cast<QPushButton*>(field); button && !button->isCheckable()) {
        reachedOk = true;
        EXPECT_EQ(button, form.btnOK) << "the first button Tab reaches";
      }
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_EQ(form.result(), QDialog::Accepted) << "Enter on " << focused;
      // If Enter failed to close the dialog, this does, so the test reports a failure instead of
      // waiting in OpenUnits.
      if (form.isVisible()) form.reject();
    });
    OpenUnits();
    // front() is evaluated only when the expectation fails, which is when the list has an entry.
    EXPECT_TRUE(Messages.Requests.empty()) << "asked: " << Messages.Requests.front().Text << " (Enter on " << focused << ")";
    Messages.Requests.clear();
    EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
  }
  EXPECT_TRUE(reachedOk);
  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) { form.reject(); });
  OpenUnits();

  TUnit unit("Test", TUnitsUse::All, "Test unit", nullptr, TUnitsSystem::English, TUnitType::Length, "", 1,
             "feet", "'", 0, "99.99");
  TUnitEditForm editor(nullptr, &unit, "$");
  editor.show();
  QTest::keyClick(editor.MaxValue, Qt::Key_Return);
  EXPECT_EQ(editor.result(), QDialog::Accepted) << "the unit editor";
}

// A units set is a file of the data folders, so its name is any name the file system allows:
// chosen in the dialog, it is the set the project uses, and OK without edits keeps it.
TEST_F(UnitsDialogsTest, AUnitsSetOfAnyNameIsChosenAndKeptAsItIs) {
  TProject* project = OpenSite();
  const std::string english = ReadFileToString(TUnits::UnitsFilePath("English"));
  std::filesystem::create_directories(Settings().UserDataFolder);
  // Some literals are split because a hex escape takes in every hex digit after it: a "c" or "d"
  // written directly behind one would become part of the escape.
  const std::vector<std::string> names = {"\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9", "\xE6\xB0\xB4",
                                          "Sets\rB", "Sets\nA", "back\\slash"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog lists it. Every set has the same English content, so only the file name tells them
    // apart.
    std::ofstream(Settings().UserDataFolder + name + ".pxu", std::ios::binary) << english;
    WhenModal<TUnitsSetForm>([&name](TUnitsSetForm& form) {
      const int index = form.InputUnits->Field->findText(QString::fromStdString(name));
      EXPECT_GE(index, 0) << "listed as the file system has it";
      if (index < 0) return form.reject();
      form.InputUnits->Field->setCurrentIndex(index);
      form.btnOK->click();
    });
    OpenUnits();
    EXPECT_EQ(project->InputUnitsName(), name);
    // Having the name is not enough: the project must also find and read the file under it.
    EXPECT_NO_THROW(project->InputUnits->EnsureLoaded());
    WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) { form.btnOK->click(); });
    OpenUnits();
    EXPECT_EQ(project->InputUnitsName(), name) << "OK without edits";
  }
}

TEST_F(UnitsDialogsTest, ACustomisedUnitSurvivesSavingAndReopening) {
  TProject* project = OpenSite();
  WhenModal<TUnitsSetForm>([this](TUnitsSetForm& form) {
    form.btnCustom->click();
    ASSERT_TRUE(form.CustomList->isEnabled());
    KeepPicture(form, "units-custom.png");
    // Every unit's name shows whole beside its check box.
    EXPECT_GE(form.CustomList->viewport()->width(), form.CustomList->sizeHintForColumn(0));
    // Cancelling the unit editor unchecks the entry again.
    const int elev = Row(form, "Elev");
    ASSERT_GE(elev, 0);
    Messages.Answer(mrOk);
    WhenModal<TUnitEditForm>([](TUnitEditForm& editor) { editor.reject(); });
    // Emitting the signal stands in for a double click. The unit editor opens inside this call,
    // which is why its answer and handler are set up beforehand.
    emit form.CustomList->itemDoubleClicked(form.CustomList->item(elev));
    EXPECT_EQ(form.CustomList->item(elev)->checkState(), Qt::Unchecked);
    const int diam = Row(form, "Diam");
    Messages.Answer(mrOk);
    WhenModal<TUnitEditForm>([](TUnitEditForm& editor) {
      KeepPicture(editor, "unit-edit.png");
      editor.DecimalPlaces->setValue(2);
      editor.btnOK->click();
    });
    emit form.CustomList->itemDoubleClicked(form.CustomList->item(diam));
    EXPECT_EQ(form.CustomList->item(diam)->checkState(), Qt::Checked);
    form.btnOK->click();
  });
  OpenUnits();
  ASSERT_FALSE(project->UnitLines.empty());
  EXPECT_EQ(project->GetIOUnit("Diam").Decimals(), 2);
  ASSERT_TRUE(project->Save(true));
  // A second project read from the saved file, so the values checked below cannot come from
  // memory.
  TProject reopened;
  LoadProjectFromFile(reopened, project->ProjectFileName(), lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(reopened.UnitLines, project->UnitLines);
  EXPECT_EQ(reopened.GetIOUnit("Diam").Decimals(), 2);
  EXPECT_EQ(reopened.GetIOUnit("Elev").Decimals(), project->GetIOUnit("Elev").Decimals());

  // Custom lines written by hand keep their text through OK without edits.
  project->SetCustomUnits({"FileUnits=English", "Diam=  999.00  0  \"  inches  12  Length  Conduit size"}, false);
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) { form.btnOK->click(); });
  OpenUnits();
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
  EXPECT_EQ(project->GetIOUnit("Diam").Decimals(), 2);

  // Custom up drops the lines.
  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) {
    // The button starts down because the project has custom lines, so one click raises it.
    EXPECT_TRUE(form.btnCustom->isChecked());
    form.btnCustom->click();
    form.btnOK->click();
  });
  OpenUnits();
  EXPECT_TRUE(project->UnitLines.empty());
}

TEST_F(UnitsDialogsTest, AnUnreadableUnitsFileIsShownAndOkKeepsTheDialogOpen) {
  TProject* project = OpenSite();
  std::filesystem::create_directories(Folder + "user");
  std::ofstream(Folder + "user/Broken.pxu") << "Name=Broken\r\nFileUnits=English\r\nElev= not a unit\r\n";
  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) {
    form.ReportUnits->AddItem("Broken");
    form.ReportUnits->SetText("Broken");
    form.btnOK->click();
    EXPECT_TRUE(form.isVisible());
  });
  OpenUnits();
  // The refused choice must not reach the project, which keeps the set it had.
  EXPECT_EQ(project->ReportUnitsName(), "English");
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests.back().HelpContext, 9445);
}

TEST_F(UnitsDialogsTest, AnEditedUnitsFileIsSavedInTheUsersFolderAndFoundFirst) {
  TProject* project = OpenSite();
  // Read before the edit, to show afterwards that the installed file was left untouched.
  const std::string installed = ReadFileToString(std::string(PLUVEXIS_DATA) + "/English.pxu");
  WhenModal<TUnitsSetForm>([this](TUnitsSetForm& form) {
    Messages.Answer(mrOk);   // "This is an advanced feature"
    Messages.Answer(mrYes);  // save under the new name
    WhenModal<TCurveEditForm>([](TCurveEditForm& editor) {
      KeepPicture(editor, "units-edit.png");
      QString text = editor.Memo->toPlainText();
      text.replace("Name=English", "Name=My Units");
      // The pattern has a single group, so "\1999.000" means group 1, the spaces, followed by
      // 999.000. The third zero is what gives Diam three decimals in the last check.
      text.replace(QRegularExpression("Diam=( *)999.0 "), "Diam=\\1999.000 ");
      editor.Memo->setPlainText(text);
      // setPlainText leaves the document marked as unmodified, so the flag is set by hand, as
      // typing would have done.
      editor.Memo->document()->setModified(true);
      editor.btnOK->click();
    });
    // Returns only after the nested editor has closed and the file is saved, so the new name can
    // be checked on the next line.
    form.btnEditInput->click();
    EXPECT_EQ(form.InputUnits->GetText(), "My Units");
    EXPECT_GE(form.ReportUnits->Field->findText("My Units"), 0) << "both choices list the new file";
    form.btnOK->click();
  });
  OpenUnits();
  EXPECT_TRUE(FileExists(Folder + "user/My Units.pxu"));
  EXPECT_EQ(ReadFileToString(std::string(PLUVEXIS_DATA) + "/English.pxu"), installed);
  EXPECT_FALSE(FileExists(std::string(PLUVEXIS_DATA) + "/My Units.pxu"));
  EXPECT_EQ(project->InputUnitsName(), "My Units");
  EXPECT_EQ(TUnits::UnitsFilePath("My Units"), Folder + "user/My Units.pxu");
  EXPECT_EQ(project->GetIOUnit("Diam").Decimals(), 3);
}

TEST_F(UnitsDialogsTest, WithoutAProjectTheDefaultUnitsOfNewProjectsAreChosen) {
  // Creates the main form without opening a project, which is what makes the menu action lead to
  // the default units.
  Form();
  WhenModal<TUnitsDefaultForm>([](TUnitsDefaultForm& form) {
    KeepPicture(form, "units-default.png");
    EXPECT_EQ(form.DefaultUnits->GetText(), "English");
    form.DefaultUnits->SetText("Metric");
    QTest::keyClick(form.DefaultUnits->Field, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted) << "Enter takes the choice as OK does";
    if (form.isVisible()) form.reject();
  });
  OpenUnits();
  EXPECT_EQ(Settings().UnitsFile, "Metric");
  // The system follows from the chosen set; the dialog is only given the name "Metric".
  EXPECT_EQ(Settings().UnitsSystem, TUnitsSystem::Metric);

  std::filesystem::create_directories(Folder + "user");
  // This file has a name and one unit but no FileUnits line. OK must refuse it and stay open, and
  // the setting must keep "Metric" from the first half of the test.
  std::ofstream(Folder + "user/Plain.pxu") << "Name=Plain\r\nElev= 9999.99 0 ' feet 1 Length Elevation\r\n";
  WhenModal<TUnitsDefaultForm>([](TUnitsDefaultForm& form) {
    form.DefaultUnits->SetText("Plain");
    form.btnOK->click();
    EXPECT_TRUE(form.isVisible());
  });
  OpenUnits();
  EXPECT_EQ(Messages.Requests.back().Text, "Error 445:  Invalid units file");
  EXPECT_EQ(Settings().UnitsFile, "Metric");
}

}  // namespace
