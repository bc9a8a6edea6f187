// The tailwater frame: what each mode offers and shows, what it gives back, and a hidden frame.
#include "editors/TWSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "RaisedText.h"
#include "forms/Input6.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// Puts a tailwater frame in a host dialog and checks it as a two-way converter between a setting
// and its widgets. SetSpec turns a mode and value into a checked button, a caption and a field,
// and GetSpec reads them back. The tests cover the untouched round trip, then changes by click and
// typing, and last a frame that is hidden.
class TWSetTest : public ShellTest {
protected:
  TWSetTest() : host(project.get()) {
    frame = host.Add<TTWSetFrame>(QStringLiteral("&Primary Tailwater"));
    host.show();
  }

  THostDialog host;
  TTWSetFrame* frame = nullptr;
};

TEST_F(TWSetTest, EachModeShowsItsChoicesAndValue) {
  const struct {
    const char* name;
    TTailwaterSetting spec;
    // A pointer to member lets the table name a button before any frame is at hand; the loop
    // applies it to the fixture's frame.
    QRadioButton* TTWSetFrame::*checked;
    bool othersEnabled;
    const char* caption;
    const char* text;  // the value field, when it is enabled
  } cases[] = {
      {"free discharge", {TTailwaterMode::FreeDischarge, 0}, &TTWSetFrame::rbFree, true, "", ""},
      {"fixed elevation", {TTailwaterMode::FixedElevation, 98.456}, &TTWSetFrame::rbFixed, true,
       "Elevation:", "98.46"},
      {"below headwater", {TTailwaterMode::BelowHeadwater, 0.753}, &TTWSetFrame::rbDiff, true,
       "Differential:", "0.75"},
      {"automatic", {TTailwaterMode::Automatic, 0}, &TTWSetFrame::rbAuto, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->SetSpec(c.spec);
    EXPECT_TRUE(((*frame).*c.checked)->isChecked());
    for (QRadioButton* button : {frame->rbFree, frame->rbFixed, frame->rbDiff})
      EXPECT_EQ(button->isEnabled(), c.othersEnabled);
    // Automatic and the three manual modes exclude each other: the automatic button is enabled
    // just when the others are not.
    EXPECT_EQ(frame->rbAuto->isEnabled(), !c.othersEnabled);
    EXPECT_EQ(frame->TWvalue->Caption->text().toStdString(), c.caption);
    // An empty caption in the table marks a mode without a value, whose field must be disabled and
    // whose text is not compared.
    const bool valued = *c.caption != '\0';
    EXPECT_EQ(frame->TWvalue->isEnabled(), valued);
    if (valued) {
      EXPECT_EQ(frame->TWvalue->GetText(), c.text);
      EXPECT_EQ(frame->TWvalue->Units->text().toStdString(), "(feet)");
    }
    const TTailwaterSetting back = frame->GetSpec();
    EXPECT_EQ(back.Mode, c.spec.Mode);
    // For example, 98.456 shows as 98.46 yet must come back as 98.456, so opening and confirming
    // does not wear a stored value down to its display.
    EXPECT_EQ(back.Value, c.spec.Value) << "a value left alone comes back unrounded";
  }
}

TEST_F(TWSetTest, TheUsersChoiceAndTypedValue) {
  frame->SetSpec({TTailwaterMode::FixedElevation, 98.456});
  frame->rbDiff->click();
  EXPECT_EQ(frame->TWvalue->Caption->text(), "Differential:");
  frame->TWvalue->SetText("1.5");
  TTailwaterSetting spec = frame->GetSpec();
  EXPECT_EQ(spec.Mode, TTailwaterMode::BelowHeadwater);
  EXPECT_EQ(spec.Value, 1.5);
  frame->TWvalue->SetText("high");
  // The error names the field by the caption of the mode now chosen, Differential, not by that of
  // the elevation it was loaded with.
  EXPECT_EQ(RaisedMessage<EInputError>([&] { frame->GetSpec(); }),
            "Differential 'high' is not a valid floating point value");
  // The text "high" is still in the field, yet GetSpec no longer raises: free discharge ignores
  // the field and gives 0.
  frame->rbFree->click();
  EXPECT_FALSE(frame->TWvalue->isEnabled());
  spec = frame->GetSpec();
  EXPECT_EQ(spec.Mode, TTailwaterMode::FreeDischarge);
  EXPECT_EQ(spec.Value, 0);
}

TEST_F(TWSetTest, AHiddenFrameGivesFreeDischarge) {
  // Starts from a nonzero elevation, so the free discharge and 0 read below can come only from
  // hiding the frame.
  frame->SetSpec({TTailwaterMode::FixedElevation, 98.5});
  frame->hide();
  const TTailwaterSetting spec = frame->GetSpec();
  EXPECT_EQ(spec.Mode, TTailwaterMode::FreeDischarge);
  EXPECT_EQ(spec.Value, 0);
  EXPECT_EQ(frame->Disch->title(), "&Primary Tailwater");
}

}  // namespace
