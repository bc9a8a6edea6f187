// The general and network settings and the project notes, each reached from the running main
// window's menus: what each control stores, what survives a restart, and the notes' trimming.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <deque>
#include <filesystem>

#include "NodeTestSupport.h"
#include "platform/Registry.h"
#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "project/NetworkFolder.h"
#include "project/Sutils.h"
#include "reports/Printer.h"
#include "shell/GenSet.h"
#include "shell/NetSet.h"
#include "shell/PrinterSetup.h"
#include "shell/ProjNotes.h"
#include "ui/TestPictures.h"

namespace {

// Drives the settings and notes dialogs through the main window's own actions and checks what
// reaches Settings(), the printer or the project. A dialog's script is handed to OnModal before
// Run starts the command, because the dialog is modal and the script has to end it with OK or
// reject. Controls are then compared with fields through the GenSetNumbers and GenSetChecks
// tables, whose rows pair a name with a pointer to a settings member. Settings(), Printer() and
// the folder picker outlive a single dialog, so later steps build on what earlier ones stored, and
// replaced hooks are put back.
class GeneralSettingsTest : public NodeCommandTest {
protected:
  // Runs Settings > General with the action on its dialog.
  void General(std::function<void(TGenSetForm&)> action) {
    // Called for its effect, as the result is dropped: the window has to be there before form is
    // used below.
    Form();
    OnModal<TGenSetForm>(std::move(action));
    Run(form->ActionSetGen);
  }
};

// Each case types one text into all the number fields at once and then walks the table, so four
// dialog runs cover every field with every text.
TEST_F(GeneralSettingsTest, NumberTextsStoreTheirValueOrTheirFallback) {
  struct Case {
    const char* name;
    const char* text;
    // Takes the row because the right answer differs by field: "-5" is expected as 0 where
    // NegativeIsZero is set and as -5 elsewhere. Being a plain function pointer, it accepts only
    // lambdas without captures.
    int32_t (*expected)(const TGenSetNumber&);
  };
  const Case cases[] = {
      {"letters give each field's fallback", "abc", [](const TGenSetNumber& row) { return int32_t(row.Unreadable); }},
      {"empty gives the fallback", "", [](const TGenSetNumber& row) { return int32_t(row.Unreadable); }},
      {"negative is kept except by the backup interval", "-5",
       [](const TGenSetNumber& row) { return row.NegativeIsZero ? 0 : -5; }},
      {"a number with blanks around it", " 12 ", [](const TGenSetNumber&) { return int32_t(12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    General([&](TGenSetForm& dialog) {
      for (QLineEdit* edit : dialog.Edits) edit->setText(QString::fromLatin1(c.text));
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    for (const TGenSetNumber& row : GenSetNumbers()) {
      SCOPED_TRACE(row.Name);
      EXPECT_EQ(Settings().*row.Member, c.expected(row));
    }
  }
  // The two the users meet most: backups off for letters and for a negative interval, and a
  // profile height of 20 for an unreadable one (while a missing stored value gives 6).
  const auto stored = [&](const char* name, const char* text, int32_t TProgramSettings::*member) {
    General([&](TGenSetForm& dialog) {
      dialog.EditNamed(name)->setText(QString::fromLatin1(text));
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    return Settings().*member;
  };
  // The 10 makes a stored 0 visible as the dialog's work. It is set again before the "-5" check,
  // since "ten" has just left 0 there and a dialog that stored nothing would otherwise pass.
  Settings().BackupInt = 10;
  EXPECT_EQ(stored("EditBackup", "ten", &TProgramSettings::BackupInt), 0);
  Settings().BackupInt = 10;
  EXPECT_EQ(stored("EditBackup", "-5", &TProgramSettings::BackupInt), 0);
  EXPECT_EQ(stored("EditBackup", "15", &TProgramSettings::BackupInt), 15);
  EXPECT_EQ(stored("EditProLines", "x", &TProgramSettings::ProLines), 20);
  // Reads a fresh settings object, not Settings(), which holds the 20 stored just above.
  EXPECT_EQ(TProgramSettings{}.ProLines, 6);
}

TEST_F(GeneralSettingsTest, EveryCheckBoxStoresItsFlagAndSurvivesARestart) {
  // The unchecked pass has to come last: the restart checks further down expect ListRouting and
  // ListPeaks off and GraphFirst on, which is the state it leaves.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "all checked" : "all unchecked");
    General([&](TGenSetForm& dialog) {
      for (QCheckBox* check : dialog.Checks) check->setChecked(on);
      (on ? dialog.DoSumFirst : dialog.DoGraphFirst)->setChecked(true);
      if (on) KeepPicture(dialog, "general-settings.png");
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    for (const TGenSetCheck& row : GenSetChecks()) {
      SCOPED_TRACE(row.Name);
      // Unchecking both peak boxes leaves the first one unchecked checked again.
      const bool expected = on || std::string(row.Name) == "CheckLabelPeaks";
      EXPECT_EQ(Settings().*row.Member, expected);
    }
    EXPECT_EQ(Settings().GraphFirst, !on);
  }
  EXPECT_TRUE(Shown("This will enable unsupported program features"));

  // What the dialog stored is what the next run of the program starts with.
  General([](TGenSetForm& dialog) {
    dialog.CheckNamed("CheckSounds")->setChecked(true);
    dialog.CheckNamed("CheckMulti")->setChecked(true);
    // The text is converted before it is saved: after the restart the "-5" is expected as 0, and
    // "none" in EditSplash as a SplashTime of 6.
    dialog.EditNamed("EditBackup")->setText("-5");
    dialog.EditNamed("EditNoteWidth")->setText("60");
    dialog.EditNamed("EditSplash")->setText("none");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  const std::string program = Folder + "install/bin/";
  std::filesystem::create_directories(program + "examples");
  std::filesystem::create_directories(program + "data");
  SaveSettings();
  // The settings in memory are wiped once they are saved, so that what is checked after
  // LoadSettings comes from the store. Sounds is also forced off because the restart is expected
  // to turn it on.
  Settings() = TProgramSettings{};
  Settings().Sounds = false;
  const bool started = LoadSettings(program, "");
  // Runs before the result is checked, since a failing ASSERT_TRUE leaves the test at once and
  // would skip this call.
  SetMachineStoreFile("");
  ASSERT_TRUE(started);
  const TProgramSettings& restarted = Settings();
  EXPECT_TRUE(restarted.Sounds);
  EXPECT_TRUE(restarted.MultiWindow);
  EXPECT_FALSE(restarted.ListRouting);
  EXPECT_TRUE(restarted.LabelPeaks);
  EXPECT_FALSE(restarted.ListPeaks);
  EXPECT_TRUE(restarted.GraphFirst);
  EXPECT_EQ(restarted.BackupInt, 0);
  EXPECT_EQ(restarted.HydroNoteWidth, 60);
  EXPECT_EQ(restarted.SplashTime, 6);
}

TEST_F(GeneralSettingsTest, PeaksAreAlwaysLabelledOrListed) {
  // Starts with exactly one of the two on, so that clearing it is the case in which the other has
  // to step in.
  Settings().LabelPeaks = true;
  Settings().ListPeaks = false;
  General([](TGenSetForm& dialog) {
    dialog.CheckLabelPeaks->setChecked(false);
    // Checked while the dialog is still open: the boxes correct each other at the click, not when
    // OK stores them.
    EXPECT_TRUE(dialog.CheckListPeaks->isChecked());
    dialog.CheckListPeaks->setChecked(false);
    EXPECT_TRUE(dialog.CheckLabelPeaks->isChecked());
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(Settings().LabelPeaks || Settings().ListPeaks);
}

TEST_F(GeneralSettingsTest, ButtonsActOnOKAndCancelKeepsEverySetting) {
  // Differing folders make Reset Folder available, and an empty SkipMesgs leaves nothing to
  // restore, so the first run sees one button enabled and the other disabled.
  Settings().ProjDir1 = Folder + "samples/";
  Settings().ProjPath = Folder + "mine/";
  Settings().SkipMesgs.reset();
  General([](TGenSetForm& dialog) {
    EXPECT_FALSE(dialog.RestoreMesgs->isEnabled()) << "no message is suppressed";
    EXPECT_TRUE(dialog.ResetFolder->isEnabled());
    dialog.reject();
  });

  Settings().SkipMesgs.set(7);
  Settings().ProjPath = Folder + "SAMPLES/";  // the same folder in another case
  const bool sounds = Settings().Sounds;
  General([](TGenSetForm& dialog) {
    EXPECT_TRUE(dialog.RestoreMesgs->isEnabled());
    EXPECT_FALSE(dialog.ResetFolder->isEnabled());
    // Set to the opposite of the stored value, so Cancel has a real change to discard whatever the
    // default is.
    dialog.CheckNamed("CheckSounds")->setChecked(!Settings().Sounds);
    QTest::mouseClick(dialog.RestoreMesgs, Qt::LeftButton);
    // The button goes grey at the click, but the suppressed messages themselves are cleared only
    // by OK; bit 7 is still set after the reject below.
    EXPECT_FALSE(dialog.RestoreMesgs->isEnabled());
    dialog.reject();
  });
  EXPECT_TRUE(Settings().SkipMesgs.test(7)) << "Cancel keeps the suppressed messages";
  EXPECT_EQ(Settings().Sounds, sounds);

  // Bit 7 is still set from the cancelled run, so only the folder has to be made different again
  // for both buttons to have work to do.
  Settings().ProjPath = Folder + "mine/";
  General([](TGenSetForm& dialog) {
    QTest::mouseClick(dialog.RestoreMesgs, Qt::LeftButton);
    QTest::mouseClick(dialog.ResetFolder, Qt::LeftButton);
    EXPECT_FALSE(dialog.ResetFolder->isEnabled());
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(Settings().SkipMesgs.none());
  EXPECT_EQ(Settings().ProjPath, Folder + "samples/");
}

// ---- Network settings ----

TEST_F(GeneralSettingsTest, NetworkFolderMustHoldTheProgram) {
  const std::string shared = Folder + "Shared";
  const std::string empty = Folder + "Empty";
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(empty);
  // This file is the only difference between the two folders; its name, that of the running
  // program, is what gets one accepted and the other refused.
  WriteTestFile(shared + "/" + RunningProgramName(), "program");
  Settings().NetProgPath.clear();
  Form();
  // The picker answers from a queue (none left: cancelled) and records its prompts.
  std::deque<std::string> answers;
  std::vector<std::string> prompts;
  // The picker refers to the local answers and prompts, so the previous one has to be back before
  // the test returns. Use only EXPECT checks until then: a failing ASSERT would leave early and
  // skip the restoring call at the end.
  const TFolderPicker previous =
      SetFolderPicker([&](const std::string& prompt, const std::string&, std::string& folder) {
        prompts.push_back(prompt);
        if (answers.empty()) return false;
        folder = answers.front();
        answers.pop_front();
        return true;
      });

  // One answer for each Browse click: the first is refused on the spot, before OK, and the second
  // is taken. Both are given without a final slash, which the message and the edit box add.
  answers = {empty, shared};
  OnModal<TNetSetForm>([&](TNetSetForm& dialog) {
    EXPECT_TRUE(dialog.NetPathEdit->isReadOnly());
    QTest::mouseClick(dialog.btnBrowse, Qt::LeftButton);
    EXPECT_EQ(Messages.Requests.back().Text, "Error 145:  Network files not found at\r\r" + empty + "/");
    EXPECT_EQ(Messages.Requests.back().HelpContext, 9145) << "the page on the shared installation";
    EXPECT_EQ(dialog.NetPathEdit->text(), "") << "the refused folder is not taken";
    QTest::mouseClick(dialog.btnBrowse, Qt::LeftButton);
    EXPECT_EQ(dialog.NetPathEdit->text().toStdString(), shared + "/");
    KeepPicture(dialog, "network-settings.png");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  Run(form->SetNetwork);
  EXPECT_EQ(prompts.back(), "Select location of shared Pluvexis installation");
  EXPECT_EQ(Settings().NetProgPath, shared + "/");
  EXPECT_EQ(Messages.Requests.back().Text, "New location will be implemented\rthe next time you run Pluvexis.");

  // The same folder in another case is no change; Reset Folder is.
  Settings().NetProgPath = UpperCase(shared) + "/";
  // Cleared so that an empty list afterwards shows that no notice of a new location came up.
  Messages.Requests.clear();
  answers = {shared};
  OnModal<TNetSetForm>([](TNetSetForm& dialog) {
    QTest::mouseClick(dialog.btnBrowse, Qt::LeftButton);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  Run(form->SetNetwork);
  EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();
  OnModal<TNetSetForm>([](TNetSetForm& dialog) {
    QTest::mouseClick(dialog.btnReset, Qt::LeftButton);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  Run(form->SetNetwork);
  EXPECT_EQ(Settings().NetProgPath, "");
  SetFolderPicker(previous);
}

// ---- Printer settings ----

// Whatever the set-up dialog did to the orientation, Cancel puts it back; OK keeps the choice.
TEST_F(GeneralSettingsTest, PrinterSettingsKeepTheOrientationUnlessAccepted) {
  Form();
  Printer().SetOrientation(TPrinterOrientation::Portrait);
  // Cancel goes first: it has to bring Portrait back, which is also the starting point the OK pass
  // needs to show a change.
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "OK" : "Cancel");
    // Shows that the replacement dialog really ran. Without it the Cancel pass would succeed even
    // if the command did nothing, as the orientation would simply have stayed Portrait.
    int shown = 0;
    const TPrinterSetupDialog previous = SetPrinterSetupDialog([&](QWidget*) {
      ++shown;
      Printer().SetOrientation(TPrinterOrientation::Landscape);
      return accepted;
    });
    Run(form->ActionPrintSet);
    // Put back within each pass, because the replacement refers to shown and accepted, which end
    // with it.
    SetPrinterSetupDialog(previous);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Printer().Orientation(),
              accepted ? TPrinterOrientation::Landscape : TPrinterOrientation::Portrait);
  }
  // The OK pass leaves Landscape on the shared printer, so it is set back for whatever uses it
  // next.
  Printer().SetOrientation(TPrinterOrientation::Portrait);
}

// ---- Project notes ----

TEST_F(GeneralSettingsTest, NotesLoseTrailingBlanksAndAnUntouchedMemoKeepsThem) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  // Holds both things that trimming would remove, blanks at a line's end and empty last lines, so
  // any trimming of the untouched memo would show.
  project->SetNotes({"kept as it is  ", "", ""});
  project->SetRevDate("2026-01-05");
  ASSERT_TRUE(project->Save(true));

  // The date changes, the memo is left alone: the notes stay byte for byte.
  OnModal<TProjNotesForm>([](TProjNotesForm& dialog) {
    EXPECT_EQ(dialog.EditDate->text(), "2026-01-05");
    dialog.EditDate->setText("2026-02-01");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  Run(form->ProjectNotes);
  EXPECT_EQ(project->Notes, (TStringList{"kept as it is  ", "", ""}));
  EXPECT_EQ(project->RevDate, "2026-02-01");

  OnModal<TProjNotesForm>([](TProjNotesForm& dialog) {
    // Blanks and tabs go from each line's end, then the empty lines at the bottom. The third line
    // loses its tab and blank, the line of three blanks becomes empty and is dropped with those
    // after it, and the empty second line stays because text follows it: three lines remain.
    dialog.Notes->setPlainText("Outlet checked  \n\n> private note\t \n   \n\n");
    KeepPicture(dialog, "project-notes.png");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  Run(form->ProjectNotes);
  EXPECT_EQ(project->Notes, (TStringList{"Outlet checked", "", "> private note"}));
  EXPECT_TRUE(project->Modified);

  // OK without edits changes nothing in the saved file.
  ASSERT_TRUE(project->Save(true));
  // Taken after the save above, which also clears Modified, so both the flag and the bytes have a
  // clean starting point.
  const std::string saved = ReadFileToString(project->ProjectFileName());
  OnModal<TProjNotesForm>([](TProjNotesForm& dialog) { QTest::mouseClick(dialog.btnOK, Qt::LeftButton); });
  Run(form->ProjectNotes);
  EXPECT_FALSE(project->Modified);
  // Saved again before comparing, so that a change to the project in memory that failed to set
  // Modified would still show in the file's bytes.
  ASSERT_TRUE(project->Save(true));
  EXPECT_EQ(ReadFileToString(project->ProjectFileName()), saved);
}

}  // namespace
