// The outlet device dialog base on devices of a pond read from a project file: caption, the
// description rules, rise and invert, the routing explanations, and the table of dialogs.
#include "editors/DevEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "routing/Pond.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input6.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// Outflows come first, in the order of their routing numbers 0 to 3, then devices. A device is
// stored as its number negated, so the orifice copy, which holds -3, needs "Device 3" in this list
// to open with a routing chosen.
const TStringList Choices{"Discarded", "Primary", "Secondary", "Tertiary", "Device 2", "Device 3"};

class DevEditTest : public ShellTest {
protected:
  // The checks here are EXPECT because GoogleTest's ASSERT macros return from the function and
  // cannot be used in a constructor. The cast relies on node 1P of the fixture being a pond.
  DevEditTest() {
    EXPECT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/Ponds.pxp", false));
    pond = static_cast<TPond*>(project->FindNode("1P"));
  }

  // A copy of the pond's device n (0-based), as the pond editor hands it over.
  std::unique_ptr<TDevice> Copy(int n) {
    // CreateDevice picks the concrete class from the type before Assign fills it, so the copy has
    // the same class as its source. Edits then land in the copy, and the pond's own device stays
    // as read for the next Copy.
    const TDevice& source = *pond->GetDevice(n);
    std::unique_ptr<TDevice> copy = pond->CreateDevice(static_cast<int>(source.DeviceType));
    copy->Assign(source, false);
    return copy;
  }

  // The form keeps a pointer to the device and writes to it on OK, so the device must outlive the
  // form. The tests declare the device first, which destroys it last. The form is shown without a
  // modal loop, so the test goes on at once.
  std::unique_ptr<TDevEditForm> Open(TDevice& device, const TStringList& choices = Choices) {
    auto form = std::make_unique<TDevEditForm>(project.get(), choices, &device);
    form->show();
    return form;
  }

  TPond* pond = nullptr;
};

// The caption is built from the node's name and the long name of the device type. Visibility is
// asked with isHidden, which tells whether the field itself was hidden, whatever the state of its
// parents.
TEST_F(DevEditTest, ShowsTheDevice) {
  std::unique_ptr<TDevice> weir = Copy(0);
  auto form = Open(*weir);
  EXPECT_EQ(form->windowTitle(), "Pond 1P Sharp-Crested Rectangular Weir Outlet");
  EXPECT_EQ(form->Desc->GetText(), "Overflow weir");
  EXPECT_EQ(form->Routing->GetText(), "Primary");
  EXPECT_EQ(form->Invert->GetText(), "104.25");
  EXPECT_EQ(form->Rise->GetText(), "1.25");
  EXPECT_FALSE(form->Rise->isHidden());
  EXPECT_TRUE(form->Equation->isHidden()) << "no device type has equations";
  EXPECT_TRUE(MessageTexts().empty()) << "filling the routing explains nothing";

  // A device fresh from CreateDevice is enough here, since the title and the hidden rise depend on
  // the type and not on stored values.
  std::unique_ptr<TDevice> special = pond->CreateDevice(static_cast<int>(TDeviceType::Special));
  auto other = Open(*special);
  EXPECT_EQ(other->windowTitle(), "Pond 1P Special & User-Defined Outlet");
  EXPECT_TRUE(other->Rise->isHidden());
}

// The doubles are compared exactly, so reading an untouched field back from its text would fail:
// it would give 100.12 in place of 100.123456.
TEST_F(DevEditTest, OkWithoutEditsKeepsEveryValue) {
  std::unique_ptr<TDevice> orifice = Copy(1);
  auto form = Open(*orifice);
  QTest::mouseClick(form->btnOK, Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(orifice->Invert(), 100.123456) << "not rounded to the 100.12 shown";
  EXPECT_EQ(orifice->Desc, "");
  EXPECT_EQ(orifice->Routing, -3) << "into device 3, as before";
}

// An empty stored description stands for the type's default name, which the field shows. On OK, a
// blank text or the default name itself is stored as empty, and other text is stored trimmed: "
// Low weir " becomes "Low weir".
TEST_F(DevEditTest, DescriptionStaysADefaultUnlessTyped) {
  const struct {
    const char* name;
    std::string own;    // the device's own description before
    const char* typed;  // nullptr: left as shown
    std::string stored;
  } cases[] = {
      {"a default left alone", "", nullptr, ""},
      {"a default cleared", "", "", ""},
      {"the default typed over a default", "", "Sharp-Crested Rectangular Weir", ""},
      {"an own description left alone", "Outlet A", nullptr, "Outlet A"},
      {"a new one typed, with blanks", "", "  Low weir ", "Low weir"},
      {"an own one cleared", "Outlet A", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TDevice> weir = Copy(0);
    weir->Desc = c.own;
    auto form = Open(*weir);
    // A null entry skips the edit altogether, while "" clears the field; the two must give
    // different results for a device with its own description.
    if (c.typed) form->Desc->Field->setText(c.typed);
    form->btnOKClick();
    EXPECT_EQ(weir->Desc, c.stored);
  }
}

// The three parts work on separate copies, so the values stored by one OK do not reach the next
// dialog.
TEST_F(DevEditTest, RiseAndInvert) {
  std::unique_ptr<TDevice> weir = Copy(0);
  auto form = Open(*weir);
  form->Rise->SetText({});
  form->Invert->SetText("103.5");
  form->btnOKClick();
  EXPECT_EQ(weir->Rise(), 0) << "blank is unrestricted";
  EXPECT_EQ(weir->Invert(), 103.5);

  std::unique_ptr<TDevice> culvert = Copy(2);
  auto disabled = Open(*culvert);
  // Disabling the field leaves its text in place, so the 0 expected below must come from the
  // disabled state and not from a blank text.
  disabled->Invert->SetEnabled(false);  // as a device dialog does for its own reasons
  disabled->btnOKClick();
  EXPECT_EQ(culvert->Invert(), 0) << "a disabled invert stores 0";

  std::unique_ptr<TDevice> blank = Copy(0);
  auto failing = Open(*blank);
  // A blank multiplier is refused: OK leaves the form open with one message. The list of messages
  // is compared whole, so a second message for the same mistake would fail as well.
  failing->DischMult->SetText({});
  failing->btnOKClick();
  EXPECT_TRUE(failing->isVisible());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Discharge Multiplier can't be blank"});
}

// Each target has its own suppress bit, apart from devices, which share bit 6. The pick is made
// three times: the first is explained, the second is explained and answered with suppression, and
// the third is silent, which gives the count of 2.
TEST_F(DevEditTest, EachRoutingPickIsExplainedUntilSuppressed) {
  const struct {
    std::string pick;
    int bit;
    const char* start;
  } cases[] = {
      {"Discarded", 9, "This Orifice/Grate will be routed to the\rdiscarded outflow,"},
      {"Primary", 7, "This Orifice/Grate will be routed to the\rprimary (blue)"},
      {"Secondary", 8, "This Orifice/Grate will be routed to the\rsecondary (red)"},
      {"Tertiary", 19, "This Orifice/Grate will be routed to the\rtertiary (olive)"},
      {"Device 2", 6, "This Orifice/Grate will be routed to the\rpre-existing Device 2.  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    std::unique_ptr<TDevice> orifice = Copy(1);
    auto form = Open(*orifice);
    // Moving to another routing in between makes each return to the pick a real change. It must
    // therefore differ from the pick, so "Primary" goes to "Secondary" and back.
    const std::string other = c.pick == "Primary" ? "Secondary" : "Primary";
    // The message recorder is shared by the cases, so the requests of the case before are dropped.
    messages.Requests.clear();
    messages.Answer(mrOk);
    form->Routing->SetText(c.pick);
    form->Routing->SetText(other);
    messages.Answer(mrOk, true);  // "Don't show this message again"
    form->Routing->SetText(c.pick);
    form->Routing->SetText(other);
    form->Routing->SetText(c.pick);
    std::vector<const TMessageDialogRequest*> explained;
    // Picks of the other routing can raise explanations too, so requests are told apart by their
    // bit.
    for (const TMessageDialogRequest& request : messages.Requests)
      if (request.SuppressBit == c.bit) explained.push_back(&request);
    // This is an ASSERT because explained[0] is read next.
    ASSERT_EQ(explained.size(), 2u) << "each pick until the user suppressed it";
    // rfind with position 0 looks at the start of the text alone, so this tests a prefix.
    EXPECT_EQ(explained[0]->Text.rfind(c.start, 0), 0u) << explained[0]->Text;
    EXPECT_EQ(explained[0]->HelpContext, 8475);
    EXPECT_EQ(explained[0]->Kind, mtInformation);
  }
}

// ExplainRouting is called directly with a type name and a stored routing number: 0 and up are
// outflows, and a negative number is a device, so -4 gives "Device 4". The texts are compared
// whole, with \r as their line break.
TEST_F(DevEditTest, RoutingTexts) {
  const struct {
    int routing;
    std::string text;
    int bit;
  } cases[] = {
      {0,
       "This Pump will be routed to the\rdiscarded outflow, preventing any further\r"
       "routing of this flow.  This option is used\rmostly for exfiltration.",
       9},
      {1,
       "This Pump will be routed to the\rprimary (blue) outflow on the diagram,\r"
       "together with any other primary discharges.",
       7},
      {3,
       "This Pump will be routed to the\rtertiary (olive) outflow on the diagram,\r"
       "together with any other tertiary discharges.\r\rThis option is used mostly to divert a "
       "flow for\rindependent routing.  If you don't want to\rdivert the flow, route the device "
       "to primary.",
       19},
      {-4,
       "This Pump will be routed to the\rpre-existing Device 4.  This will cause the flow to\r"
       "be governed by the device with the lower capacity\rat each head.  If this device "
       "discharges from the pond\rindependently, set the routing to primary or secondary.",
       6},
  };
  for (const auto& c : cases) {
    const TRoutingExplanation explanation = ExplainRouting("Pump", c.routing);
    EXPECT_EQ(explanation.Text, c.text) << c.routing;
    EXPECT_EQ(explanation.SuppressBit, c.bit) << c.routing;
  }
  EXPECT_EQ(ExplainRouting("Pump", 5).Text, "") << "an outflow no pond has";
}

// A routing read from a file that the choices do not offer is refused, not stored as it stands.
TEST_F(DevEditTest, ARoutingOutsideTheChoicesOpensUnchosen) {
  std::unique_ptr<TDevice> orifice = Copy(1);  // into device 3
  auto form = Open(*orifice, {"Discarded", "Primary", "Secondary", "Tertiary"});
  EXPECT_EQ(form->Routing->GetIndex(), -1);
  // The refusal must come before the routing is stored. The list index of -1 written as a routing
  // would read as Device 1.
  form->btnOKClick();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Routing must be chosen"});
  EXPECT_EQ(orifice->Routing, -3);
}

class TOrificeDialog : public TDevEditForm {
public:
  using TDevEditForm::TDevEditForm;
  void WriteFields() override {
    TDevEditForm::WriteFields();
    MyDevice->DischMult = 3;
  }
};

TEST_F(DevEditTest, EachTypeOpensItsOwnDialogOrTheBase) {
  TQtDeviceEditors editors;
  // Only the orifice type gets an editor of its own, so the weir shows what Create does for a type
  // without one.
  editors.RegisterDeviceEditor(TDeviceType::Orifice, [](TProject* p, const TStringList& c, TDevice* d) {
    return std::make_unique<TOrificeDialog>(p, c, d);
  });
  std::unique_ptr<TDevice> orifice = Copy(1);
  std::unique_ptr<TDevice> weir = Copy(0);
  // dynamic_cast is used because TOrificeDialog has no Q_OBJECT macro, which qobject_cast needs to
  // tell it from its base.
  EXPECT_NE(dynamic_cast<TOrificeDialog*>(editors.Create(project.get(), Choices, *orifice).get()), nullptr);
  EXPECT_EQ(dynamic_cast<TOrificeDialog*>(editors.Create(project.get(), Choices, *weir).get()), nullptr);

  // The hook outlives this test while editors is a local, so the previous hook is put back at the
  // end; otherwise a later Edit would reach a destroyed object.
  TDeviceEditorHook* previous = SetDeviceEditorHook(&editors);
  // Edit blocks in the dialog's modal loop, so the step that answers it is queued beforehand and
  // runs once that loop handles events.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TDevEditForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->btnOKClick();
    if (form->isVisible()) form->reject();  // never left waiting
  });
  // Set to true first, so that the false expected after Edit can only come from the accepted edit.
  orifice->Validated = true;
  EXPECT_TRUE(orifice->Edit(Choices));
  EXPECT_FALSE(orifice->Validated) << "an edited device is checked again";
  EXPECT_EQ(orifice->DischMult, 3) << "the orifice's own dialog wrote its field";
  // Closing a dialog rejects it, so Edit must report false.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_FALSE(weir->Edit(Choices)) << "closed without OK";
  SetDeviceEditorHook(previous);
}

}  // namespace
