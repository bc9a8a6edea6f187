// The unit-bound numeric fields: binding by key, formatting and parsing in display units, the
// error a bad value raises, re-binding, up/down steps, rounding and the disabled look.
#include "forms/Input1.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ui/shell/ShellTestSupport.h"
#include "platform/qt/QtServices.h"
#include "project/Uunits.h"
#include "forms/Input6.h"
#include "forms/InputUtils.h"

namespace {

// Checks numeric fields bound to a unit, which take and give values in internal units while
// showing text in display units. Each test adds a frame to a dialog, puts in a value or a text,
// and reads the result back as text, as a value or as a raised error. The shared dialog carries
// the fixture's project, where a frame's key finds its unit. Tests that need no project, or a
// fresh field for each case, build a dialog of their own.
class Input1Test : public ShellTest {
protected:
  // The pointer is taken while the fixture is constructed, before any SetUp runs, so the project
  // must exist by then.
  THostDialog dialog{project.get()};
};

TEST_F(Input1Test, KeyPicksAReportOrAnInputUnit) {
  auto* report = dialog.Add<TInput1Frame>("Time &Increment:", "*TimeInc");
  auto* input = dialog.Add<TInput1Frame>("Time Increment:", "TimeInc");
  // The addresses are compared, so the frame has to refer to the project's own unit object and not
  // to an equal copy. The asterisk is part of the key: the caption plays no part in the choice.
  EXPECT_EQ(report->GetUnit(), &project->GetIOUnit("*TimeInc"));
  EXPECT_EQ(input->GetUnit(), &project->GetIOUnit("TimeInc"));
  EXPECT_EQ(report->Units->text(), "(hours)");
  EXPECT_EQ(report->Field->text(), "") << "the key is never shown";
}

TEST_F(Input1Test, ValuesPassInInternalUnitsAndShowInDisplayUnits) {
  auto* frame = dialog.Add<TInput1Frame>("Time Increment:", "TimeInc");
  frame->SetValue(900);  // seconds
  // 900 seconds / 3600 = 0.25 hours, shown with the unit's three decimals.
  EXPECT_EQ(frame->GetText(), "0.250");
  EXPECT_DOUBLE_EQ(frame->GetValue(), 900);
  EXPECT_TRUE(frame->SameAsValue(900));
  // 0.3 hours is 1080 seconds, so the field no longer stands for 900.
  frame->Field->setText("0.3");
  EXPECT_FALSE(frame->SameAsValue(900));
}

TEST_F(Input1Test, WithoutAProjectTheFieldTakesPlainNumbers) {
  THostDialog bare(nullptr);
  auto* frame = bare.Add<TInput1Frame>("Depth:", "Elev");
  EXPECT_EQ(frame->GetUnit(), &NoProjectUnit());
  EXPECT_EQ(frame->Units->text(), "(" + ModelTextToQt(NoProjectUnit().LongLabel()) + ")");
  frame->SetText("123456789");
  EXPECT_DOUBLE_EQ(frame->GetValue(), 123456789);
}

TEST_F(Input1Test, AValueAboveTheMaximumNamesTheCaptionAndCarriesItsHelp) {
  auto* frame = dialog.Add<TInput1Frame>("&Storage Volume:", "VolLarge");
  // Just above the limit of 99,999.000. The field is marked as soon as the text is set, before a
  // value is asked for.
  frame->SetText("100000");
  EXPECT_TRUE(FieldShowsInvalid(frame->Field)) << "red while it cannot be accepted";
  try {
    frame->GetValue();
    FAIL() << "no error";
  } catch (const EInputError& e) {
    // The caption appears without its accelerator mark and colon, and the limit in the unit's own
    // format. Carriage returns part the lines, and the last one holds the key.
    EXPECT_EQ(e.Message, "Storage Volume can't exceed 99,999.000 acre-feet\r\r(Parameter=VolLarge)");
    EXPECT_EQ(e.HelpContext, 6073);
    EXPECT_EQ(e.Control, frame);
    // A single field has no cell, so both positions are -1; a grid fills them in.
    EXPECT_EQ(e.Row, -1);
    EXPECT_EQ(e.Col, -1);
  }
}

TEST_F(Input1Test, TheErrorBoxOffersOkHelpAndCopy) {
  auto* frame = dialog.Add<TInput1Frame>("&Storage Volume:", "VolLarge");
  frame->SetText("100000");
  dialog.show();
  // TryInput catches the input error, shows it in a message box and returns false, so the
  // exception does not reach the test.
  EXPECT_FALSE(dialog.TryInput([&] { frame->GetValue(); }));
  ASSERT_EQ(messages.Requests.size(), 1u);
  const TMessageDialogRequest& box = messages.Requests.front();
  EXPECT_EQ(box.Text, "Storage Volume can't exceed 99,999.000 acre-feet\r\r(Parameter=VolLarge)");
  EXPECT_EQ(box.Kind, mtError);
  EXPECT_EQ(box.Buttons, mbOK | mbHelp | mbYesToAll);
  EXPECT_EQ(box.HelpContext, 6073);
  EXPECT_EQ(box.SuppressBit, 0) << "an input error can never be suppressed";
  EXPECT_EQ(dialog.focusWidget(), frame->Field);
}

TEST_F(Input1Test, BlankAndZero) {
  auto* frame = dialog.Add<TInput1Frame>("Flow:", "Flow1");
  // Zero is written as an empty text, and GetValueOrZero turns it back into 0. GetValue refuses
  // the same text, so callers choose whether a blank is allowed.
  frame->SetValueOrBlank(0);
  EXPECT_EQ(frame->GetText(), "");
  EXPECT_EQ(frame->GetValueOrZero(), 0);
  try {
    frame->GetValue();
    FAIL() << "a blank field has no value";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Message, "Flow can't be blank");
  }
  frame->SetValueOrBlank(2.5);
  EXPECT_EQ(frame->GetText(), "2.50");
}

TEST(StripCaption, KeepsTheWords) {
  EXPECT_EQ(StripCaption("&Storage Volume:"), "Storage Volume");
  EXPECT_EQ(StripCaption("Cut && Fill:"), "Cut & Fill");
  // A colon goes wherever it stands, not just at the end, so "1:2" becomes "12". A doubled
  // ampersand becomes a single one.
  EXPECT_EQ(StripCaption("Ratio 1:2"), "Ratio 12");
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e12, INT32_MAX}};
  // 2.5 lies halfway and goes down to 2, while 3.5 goes up to 4. 1e12 does not fit in 32 bits and
  // ends at INT32_MAX instead of overflowing.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST_F(Input1Test, RoundedValueOfAField) {
  auto* frame = dialog.Add<TInput1Frame>("Intervals:", "StoreMult");
  frame->SetText("2.5");
  // Rounding halves up would give 3 here, so this shows the field uses the half-even rule.
  EXPECT_EQ(frame->GetRoundedValue(), 2);
}

TEST_F(Input1Test, RebindingReexpressesAValueAndKeepsBadText) {
  auto* frame = dialog.Add<TInput1Frame>("Size:", "Elev");  // feet
  frame->SetValue(1.5);
  frame->SetUnitName("Diam");  // inches
  // 1.5 feet * 12 = 18.0 inches: the text changes with the unit and the internal value stays.
  EXPECT_EQ(frame->GetText(), "18.0");
  EXPECT_DOUBLE_EQ(frame->GetValue(), 1.5);
  frame->SetText("abc");
  // "abc" has no value to convert, so the text is kept while the unit label still changes.
  frame->SetUnitName("Elev");
  EXPECT_EQ(frame->GetText(), "abc");
  EXPECT_EQ(frame->Units->text(), "(feet)");
}

TEST_F(Input1Test, TypedTextTurnsRedAndEnterReformats) {
  auto* frame = dialog.Add<TInput1Frame>("Elevation:", "Elev");
  dialog.show();
  frame->Field->setFocus();
  QTest::keyClicks(frame->Field, "12x");
  EXPECT_TRUE(FieldShowsInvalid(frame->Field));
  QTest::keyClick(frame->Field, Qt::Key_Backspace);
  EXPECT_FALSE(FieldShowsInvalid(frame->Field));
  QTest::keyClick(frame->Field, Qt::Key_Return);
  EXPECT_EQ(frame->Field->text(), "12.00");
  EXPECT_TRUE(dialog.isVisible()) << "Enter in a field never closes the dialog";
  frame->Field->setText(" 1,234.567 ");
  // Text set by program is left as it is until Reformat. The blanks are dropped, the thousands
  // comma is accepted, and 1234.567 is rounded to two decimals.
  frame->Reformat();
  EXPECT_EQ(frame->Field->text(), "1,234.57");
}

TEST_F(Input1Test, PastedLineBreaksBecomeBlanks) {
  auto* frame = dialog.Add<TInput1Frame>("Node &Name:", "");
  // The carriage return and line feed together give one blank, not two, and the tab gives another.
  frame->Field->setText("North\r\nbasin\tA");
  EXPECT_EQ(frame->GetText(), "North basin A");
}

TEST_F(Input1Test, ADisabledFieldShowsNoValue) {
  auto* frame = dialog.Add<TInput1Frame>("Elevation:", "Elev");
  frame->SetValue(100);
  frame->SetEnabled(false);
  EXPECT_FALSE(frame->isEnabled());
  // Only the look is blanked; the text stays in the field and shows again once it is enabled.
  EXPECT_TRUE(FieldIsBlanked(frame->Field));
  EXPECT_FALSE(frame->CanFocus());
  frame->SetEnabled(true);
  EXPECT_FALSE(FieldIsBlanked(frame->Field));
  EXPECT_EQ(frame->GetText(), "100.00") << "the value was there all along";
}

// Up and down on a field of the unit StoreMult (0 to 999.000, three decimals) or Elev.
TEST_F(Input1Test, UpDownSteps) {
  const struct {
    const char* name;
    const char* key;
    const char* text;
    bool up;
    double minimum;  // preset MinValue (0: the unit's)
    const char* expected;
  } cases[] = {
      {"empty steps from 0", "StoreMult", "", true, 0, "1.000"},
      {"up one displayed unit", "StoreMult", "2.5", true, 0, "3.500"},
      {"down below the minimum does nothing", "StoreMult", "0.5", false, 0, "0.5"},
      {"at the maximum up does nothing", "StoreMult", "999.000", true, 0, "999.000"},
      {"bad text without a minimum restarts at 0", "StoreMult", "abc", true, 0, "0.000"},
      {"bad text restarts at the larger of step and minimum", "StoreMult", "abc", true, 5, "5.000"},
      {"negative range of elevations", "Elev", "-3", false, 0, "-4.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THostDialog host(project.get());
    auto* frame = host.Add<TInput6Frame>("Multiplier:", c.key);
    // With "abc" and a step up, a preset of 0 restarts the field at 0.000, while a preset of 5
    // gives the larger of step 1 and minimum 5, so 5.000.
    frame->MinValue = c.minimum;
    host.show();
    frame->SetText(c.text);
    // Down from 0.5 would give -0.5, below the minimum of 0, so the text is not even reformatted.
    // Elev allows negative values, so -3 goes on to -4.00.
    frame->UpDownClick(c.up);
    EXPECT_EQ(frame->GetText(), c.expected);
  }
}

TEST_F(Input1Test, UpDownIgnoresADisabledOrReadOnlyField) {
  auto* frame = dialog.Add<TInput6Frame>("Multiplier:", "StoreMult");
  dialog.show();
  frame->SetText("2");
  frame->Field->setReadOnly(true);
  frame->UpDownClick(true);
  // Still "2" and not "2.000": a refused step does not reformat the text either.
  EXPECT_EQ(frame->GetText(), "2");
  frame->Field->setReadOnly(false);
  frame->SetEnabled(false);
  frame->UpDownClick(true);
  EXPECT_EQ(frame->GetText(), "2");
  frame->SetEnabled(true);
  // The real button is clicked this time, which shows that it is wired to the same step: 2 + 1 =
  // 3.000.
  QTest::mouseClick(frame->UpButton, Qt::LeftButton);
  EXPECT_EQ(frame->GetText(), "3.000");
}

}  // namespace
