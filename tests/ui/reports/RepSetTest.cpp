// Tests of the page settings dialog offscreen: filling, storing, and refusing bad margins.
#include "reports/RepSet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "platform/MessageDialog.h"
#include "project/Settings.h"

namespace {

class RepSetTest : public testing::Test {
protected:
  RepSetTest() : saved(Settings()) {}
  ~RepSetTest() override { Settings() = saved; }
  TProgramSettings saved;
  TScriptedMessageDialog messages;
  TMessageDialogHookScope messageScope{messages};
};

}  // namespace

TEST_F(RepSetTest, ShowsAndStoresTheSettings) {
  Settings().MargL = 0.5;
  Settings().Company = "Acme";
  Settings().PrintTime = false;
  TRepSetForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Report Page Settings");
  EXPECT_EQ(form.EditLeft->text(), "0.5");
  EXPECT_EQ(form.EditRight->text(), "0.75");
  EXPECT_EQ(form.EditCompany->text(), "Acme");
  EXPECT_FALSE(form.PrintTimeBox->isChecked());
  form.EditTop->setText("1,000");  // thousands separators are ignored
  form.EditCompany->setText("Acme Engineering");
  form.PrintTimeBox->setChecked(true);
  form.PrintColorsBox->setChecked(false);
  form.btnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(Settings().MargT, 1000);
  EXPECT_DOUBLE_EQ(Settings().MargL, 0.5);
  EXPECT_EQ(Settings().Company, "Acme Engineering");
  EXPECT_TRUE(Settings().PrintTime);
  EXPECT_FALSE(Settings().PrintColors);
  EXPECT_TRUE(messages.Requests.empty());
}

TEST_F(RepSetTest, BadMarginsAreRefusedAndNothingIsStored) {
  for (const char* bad : {"-1", "abc", ""}) {
    SCOPED_TRACE(bad);
    messages.Requests.clear();
    TRepSetForm form;
    form.show();
    form.EditBottom->setText(bad);
    form.EditLeft->setText("2");
    form.EditCompany->setText("Changed");
    form.btnOKClick();
    ASSERT_EQ(messages.Requests.size(), 1u);
    EXPECT_EQ(messages.Requests[0].Text, "Invalid margin(s)");
    EXPECT_TRUE(form.isVisible());  // still open
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.focusWidget(), form.EditTop);
    EXPECT_DOUBLE_EQ(Settings().MargL, 0.75);
    EXPECT_DOUBLE_EQ(Settings().MargB, 0.75);
    EXPECT_EQ(Settings().Company, saved.Company);
  }
}
