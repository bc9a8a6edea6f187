// The outlet device dialogs on the devices of a project file read from disk: their own fields,
// the checks OK makes, the warnings of static routing and the coupled fields, checked where
// possible against published values.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>

#include "editors/DevControlEdit.h"
#include "editors/DevEditors.h"
#include "editors/DevOrificeEdit.h"
#include "editors/DevRatingEdit.h"
#include "editors/DevTableWeirEdit.h"
#include "editors/DevWeirEdit.h"
#include "editors/ChamberPrefabSelect.h"
#include "editors/OrificeDim.h"
#include "editors/SketchBox.h"
#include "project/Project.h"
#include "routing/DevCulvert.h"
#include "routing/DevExfilt.h"
#include "routing/DevFlowMatch.h"
#include "routing/DevOrifice.h"
#include "routing/DevSpecial.h"
#include "routing/DevTube.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input4.h"
#include "forms/Input6.h"
#include "ui/ModalDriver.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/shell/ShellTestSupport.h"
#include "ui/TestPictures.h"
#include "HangGuard.h"

namespace {

// Open hands this list to each dialog. A stored routing that is not in it would open unchosen, and
// OK would then refuse with a message about the routing in place of the one a test looks for.
const TStringList Choices{"Discarded", "Primary", "Secondary", "Tertiary", "Device 9"};

// Device rows of the fixture's pond 1P.
enum : int {
  // The values are indexes for GetDevice, counted from 0 (SCRWeir) to 17 (RockFill), so their
  // order must follow the order of the devices in the fixture. The enum is unscoped, so its names
  // pass as plain ints.
  SCRWeir, BCRWeir, SCVWeir, CustWeir, AsymWeir, Breach, Orifice, GrateOrifice, Culvert, Tube, Pump,
  Channel, Delayed, Constant, Special, Exfilt, FlowMatch, RockFill
};

class DevEditorsTest : public ShellTest {
protected:
  // RegisterDeviceEditors fills this fixture's own editors object, and Open asks it directly. No
  // global hook is set, so nothing has to be restored afterwards.
  DevEditorsTest() {
    EXPECT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/AllOutlets.pxp", false));
    pond = static_cast<TPond*>(project->FindNode("1P"));
    RegisterDeviceEditors(editors);
  }

  // A copy of device n as the pond editor hands it over, and its dialog, shown.
  template <class TForm>
  TForm& Open(int n) {
    // Each call replaces the device and form members, so a dialog reference from an earlier Open
    // must not be used after the next one. The copy starts from the pond's device again, so an
    // earlier OK leaves no trace in it. A test that takes any dialog passes TDevEditForm as the
    // type.
    const TDevice& source = *pond->GetDevice(n);
    device = pond->CreateDevice(static_cast<int>(source.DeviceType));
    device->Assign(source, false);
    form = editors.Create(project.get(), Choices, *device);
    form->show();
    auto* typed = qobject_cast<TForm*>(form.get());
    EXPECT_NE(typed, nullptr) << "device " << n << " opens " << form->metaObject()->className();
    return *typed;
  }

  // Presses OK: true when the dialog closed.
  bool Ok() {
    // Messages from opening the dialog or from earlier edits are dropped first, so LastMessage
    // afterwards tells what this OK raised. A test interested in the messages of opening must read
    // them before calling this.
    messages.Requests.clear();
    form->btnOKClick();
    return form->result() == QDialog::Accepted;
  }

  // Gives an empty text when nothing was raised, so a missing message shows up as a failed
  // comparison and not as a read past the end.
  std::string LastMessage() const {
    return messages.Requests.empty() ? std::string() : messages.Requests.back().Text;
  }

  TPond* pond = nullptr;
  TQtDeviceEditors editors;
  std::unique_ptr<TDevice> device;
  // Declared after the device, so it is destroyed before it: members go in reverse order, and the
  // dialog works on the device.
  std::unique_ptr<TDevEditForm> form;
};

}  // namespace

// Typing an angle refills the coefficient. A blank or 0 counts as no angle and gives 2.620, while
// 180 or text that is no number leaves the coefficient blank, as there is no default for it.
TEST_F(DevEditorsTest, VeeWeirDefaultCoefficient) {
  const struct {
    const char* angle;
    const char* coef;
  } cases[] = {{"90", "2.500"}, {"", "2.620"}, {"0", "2.620"}, {"60", "2.529"}, {"180", ""}, {"x", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    auto& vee = Open<TDevSCVWEditForm>(SCVWeir);
    vee.Angle->SetText(c.angle);
    EXPECT_EQ(vee.Coef->GetText(), c.coef);
  }
  double coefficient = 0;
  // The function returns whether a default exists and hands the value over through its second
  // argument, so the bound below is checked only after it returned true.
  ASSERT_TRUE(DefaultVeeCoefficient(1e-9, coefficient));
  EXPECT_LT(coefficient, 1e12) << "a tiny angle is a steep notch, not a vertical side";
  EXPECT_FALSE(DefaultVeeCoefficient(200, coefficient));
}

TEST_F(DevEditorsTest, RectangularWeirOfDoubledLengthPassesTheRehbockFlow) {
  auto& weir = Open<TDevSCRWeditForm>(SCRWeir);
  EXPECT_EQ(weir.Length->GetText(), "6.12");
  weir.Length->SetText("12");
  // The new length reaches the device only through OK, so the flow is computed after it.
  ASSERT_TRUE(Ok());
  // Rehbock: C = 3.27 + 0.40 H/P = 3.37 at H = 1 ft over a crest P = 4 ft high; two end
  // contractions take 0.1 H each from the length (Francis): Q = 3.37 x 11.8 x 1 = 39.77 cfs.
  TDeviceFlowData flow;
  // The length of 12 less 0.1 ft at each end is 11.8. Without the contractions the flow would be
  // 3.37 x 12 = 40.44, and with the old length of 6.12 about 19.95, so the tolerance of 0.01 tells
  // both apart from the right result.
  device->ComputeFlow(fmNormal, flow, 104 + 1, 90, -1);
  EXPECT_NEAR(flow.Flow, 39.77, 0.01);
}

TEST_F(DevEditorsTest, RefusalsStayOpenOnTheirField) {
  const struct {
    const char* name;
    int device;
    std::function<void(TDevEditForm&)> edit;
    std::string message;
  } cases[] = {
      {"vee without angle or length", SCVWeir,
       [](TDevEditForm& f) { static_cast<TDevSCVWEditForm&>(f).Angle->SetText({}); },
       "Angle and/or Length must be defined"},
      {"vee angle of 180", SCVWeir,
       [](TDevEditForm& f) { static_cast<TDevSCVWEditForm&>(f).Angle->SetText("180"); },
       "Notch Angle must be less than 180 degrees"},
      {"breach top at bottom", Breach,
       [](TDevEditForm& f) { static_cast<TDevBreachEditForm&>(f).BreachTop->SetText("104"); },
       "Top of Breach must be above Bottom"},
      {"broad-crested heads not rising", BCRWeir,
       [](TDevEditForm& f) { static_cast<TDevBCRWeditForm&>(f).CTable->SetCellText(1, 1, "0.1"); },
       "Head must increase in line 2"},
      {"custom weir of one row", CustWeir,
       [](TDevEditForm& f) {
         auto& weir = static_cast<TDevWeirEditForm&>(f);
         // Leaves one row, just under the minimum of two.
         weir.DTable->TruncateRows(1);
       },
       "At least 2 width values required"},
      {"custom weir falling", CustWeir,
       [](TDevEditForm& f) { static_cast<TDevWeirEditForm&>(f).DTable->SetCellText(1, 2, "0.5"); },
       "Head cannot decrease in line 3"},
      {"asymmetrical weir of two stations", AsymWeir,
       [](TDevEditForm& f) { static_cast<TDevAsymEditForm&>(f).StationTable->TruncateRows(2); },
       "At least 3 stations required"},
      {"asymmetrical ends unequal", AsymWeir,
       [](TDevEditForm& f) { static_cast<TDevAsymEditForm&>(f).StationTable->SetCellText(2, 3, "2.5"); },
       "First and last Height must match"},
      {"asymmetrical middle above the ends", AsymWeir,
       [](TDevEditForm& f) {
         auto& weir = static_cast<TDevAsymEditForm&>(f);
         // The last height is brought level with the first, so the check for matching ends passes
         // and the one for the middle is reached: 3 stands above the ends at 2.
         weir.StationTable->SetCellText(2, 3, "2");
         weir.StationTable->SetCellText(2, 2, "3");
       },
       "Middle Height cannot exceed ends"},
      {"tube break above start", Tube,
       [](TDevEditForm& f) {
         auto& tube = static_cast<TDevTubeEditForm&>(f);
         // Both elevations are set because the break is judged against the start: 12 lies above
         // 10.
         tube.StartElev->SetText("10");
         tube.BreakElev->SetText("12");
       },
       "Break elevation must be below Start"},
      {"pump off at on", Pump, [](TDevEditForm& f) { static_cast<TDevPumpEditForm&>(f).OffElev->SetText("102"); },
       "On Elevation must be above Off"},
      {"pump head rising", Pump,
       [](TDevEditForm& f) { static_cast<TDevPumpEditForm&>(f).DTable->SetCellText(2, 2, "17"); },
       "Head must decrease in line 3"},
      {"special first flow", Special,
       [](TDevEditForm& f) { static_cast<TDevSpecEditForm&>(f).DTable->SetCellText(2, 0, "0.5"); },
       "First discharge must be zero"},
      {"conductivity without groundwater", Exfilt,
       [](TDevEditForm& f) {
         auto& exfilt = static_cast<TDevExfiltEditForm&>(f);
         // The choice of type comes first, since the groundwater elevation is demanded for this
         // type. An elevation of 0 counts as not given.
         exfilt.ExfiltType->button(2)->click();
         exfilt.Velocity->SetText("0.5");
         exfilt.GWelev->SetText("0");
       },
       "Groundwater elevation cannot be zero"},
      {"orifice area above the grate", GrateOrifice,
       [](TDevEditForm& f) { static_cast<TDevOrificeEditForm&>(f).DischMult->SetText("3"); },
       "Total orifice area cannot exceed overall grate area."},
      {"orifice of no rows", Orifice,
       [](TDevEditForm& f) { static_cast<TDevOrificeEditForm&>(f).RowMult->SetText("0"); },
       "Rows can't be less than 1 \r\r(Parameter=RowCount)"},
      {"flow match without a node", FlowMatch,
       [](TDevEditForm& f) { static_cast<TDevFlowMatchEditForm&>(f).MatchNode->SetText({}); },
       "Node cannot be blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened as the base class because the rows differ in dialog. The edit functions cast down
    // without a check, so a row's device must be the one whose dialog its function names.
    Open<TDevEditForm>(c.device);
    c.edit(*form);
    // Three things are checked together: the dialog was not accepted, it is still there to be
    // corrected, and the last message is the expected one.
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(LastMessage(), c.message);
  }
}

TEST_F(DevEditorsTest, StaticRoutingWarnsAndStillAccepts) {
  // The methods are set before the dialogs are opened, because some of them look at the routing
  // while opening: the pump raises its message and disables its field then. The project belongs to
  // the fixture, so other tests keep their own methods.
  project->PondMethod = TPondMethod::StorInd;
  project->ReachMethod = TReachMethod::StorInd;
  for (int n : {Breach, Delayed}) {
    Open<TDevEditForm>(n);
    EXPECT_TRUE(Ok()) << LastMessage();
    EXPECT_NE(LastMessage().find("dynamic pond routing procedure"), std::string::npos) << LastMessage();
  }
  // The pump's warning comes on opening and not on OK, so the messages of the loop above are
  // cleared before Open.
  messages.Requests.clear();
  auto& pump = Open<TDevPumpEditForm>(Pump);
  EXPECT_EQ(LastMessage(), "You must use a Dynamic routing\rprocedure to model pump switching.");
  EXPECT_FALSE(pump.OffElev->isEnabled());
  EXPECT_TRUE(Ok());

  auto& tube = Open<TDevTubeEditForm>(Tube);
  EXPECT_TRUE(tube.IsSiphon->isChecked()) << "a stored siphon";
  EXPECT_FALSE(tube.btnOK->isEnabled()) << "cannot be accepted under static routing";
  // Switching from siphon to tube lifts the block on OK. The start elevation has no use in a plain
  // tube and is stored as 0.
  tube.IsTube->click();
  EXPECT_TRUE(tube.btnOK->isEnabled());
  EXPECT_TRUE(Ok());
  EXPECT_EQ(static_cast<TDevTube&>(*device).StartElev, 0);
}

// Breadth and profile are two sources for the same coefficient table, and choosing one gives up
// the other: typing a breadth resets the profile, and choosing a profile blanks the breadth.
TEST_F(DevEditorsTest, BroadCrestedWeirFillsItsTableByBreadthOrProfile) {
  auto& weir = Open<TDevBCRWeditForm>(BCRWeir);
  EXPECT_EQ(weir.Profile->Field->currentText(), "K5") << "a stored profile the file lacks stays chosen";
  // A multiplier other than 1 is put in first, so that the reset to 1 by the new breadth can be
  // seen.
  weir.DischMult->SetText("1.81");
  messages.Requests.clear();
  weir.Breadth->SetText("1");
  EXPECT_EQ(LastMessage().rfind("Weir coefficients will be updated as you change the breadth.", 0), 0u);
  EXPECT_EQ(weir.Profile->Field->currentIndex(), 0);
  EXPECT_EQ(weir.DischMult->GetValue(), 1);
  // The 1 ft column of the breadth table (HEC-22 Table 10.7 x 8.025), its run of 3.29 cut to one row.
  EXPECT_EQ(weir.CTable->UsedRowCount(), 8);
  // Column 1 holds the heads and column 2 the coefficients. With 8 rows in use, row 7 is the last.
  EXPECT_EQ(weir.CTable->GetCellText(1, 0), "0.20");
  EXPECT_EQ(weir.CTable->GetCellText(2, 0), "2.730");
  EXPECT_EQ(weir.CTable->GetCellText(1, 7), "1.60");
  EXPECT_EQ(weir.CTable->GetCellText(2, 7), "3.290");
  // Breadths under the first one of the table are not extrapolated.
  weir.Breadth->SetText("0.3");
  EXPECT_EQ(weir.CTable->GetCellText(2, 0), "2.810") << "below the first breadth: its column";

  messages.Requests.clear();
  weir.Profile->Field->setCurrentIndex(weir.Profile->Field->findText("G3-Sloped"));
  // QComboBox emits activated for a choice made by the user but not for setCurrentIndex, so the
  // signal is sent by hand to run the dialog's handler.
  emit weir.Profile->Field->activated(weir.Profile->Field->currentIndex());
  EXPECT_TRUE(messages.Requests.empty()) << "the notice shows once";
  EXPECT_EQ(weir.Breadth->GetText(), "");
  EXPECT_EQ(weir.CTable->UsedRowCount(), 4) << "heads without a coefficient are skipped";
  ASSERT_TRUE(Ok());
  EXPECT_EQ(static_cast<TDevBCRWeir&>(*device).Profile, "G3-Sloped");

  // A new copy from the pond, which the OK above did not touch. With no edits the unlisted profile
  // K5 must come through OK unchanged.
  auto& kept = Open<TDevBCRWeditForm>(BCRWeir);
  (void)kept;
  ASSERT_TRUE(Ok());
  EXPECT_EQ(static_cast<TDevBCRWeir&>(*device).Profile, "K5");
}

TEST_F(DevEditorsTest, CoefficientFilesRefuseShortLines) {
  TBreadthTable breadths;
  // Three breadths call for a head and three coefficients in a data line; this one has a head and
  // two.
  EXPECT_THROW(ReadBreadthTable({"breadth=1 2 3", "data=0.5 2.6 2.7"}, *project, breadths), Exception);
  // Values beyond the last breadth are accepted: the second data line carries a 9 too many, and
  // both heads are still read. A breadth of 2,000 metres becomes about 6561.68 feet.
  ReadBreadthTable({"units=Metric", "breadth=1,000 2,000", "data=0.5 1.5 1.6", "data=1 1.6 1.7 9"}, *project,
                   breadths);
  EXPECT_NEAR(breadths.Breadths[1], 2000 / 0.3048, 1e-6) << "thousands and metres converted";
  EXPECT_EQ(breadths.Heads.size(), 2u);
  TProfileTable profiles;
  // Two ways to fail: data before a head line has been read, and three heads with two coefficients
  // for them.
  EXPECT_THROW(ReadProfileTable({"data=A 1 2"}, *project, profiles), Exception);
  EXPECT_THROW(ReadProfileTable({"head=1 2 3", "data=A 1 2"}, *project, profiles), Exception);
}

// The sketch is an optional layout, empty when there is nothing to draw. For orifices DischMult is
// the number of columns and RowMult the number of rows, so the openings drawn are their product.
TEST_F(DevEditorsTest, OrificeSketchAndOpenArea) {
  auto& grate = Open<TDevOrificeEditForm>(GrateOrifice);
  EXPECT_EQ(grate.SpaceLabel->text(), "50% open area");
  ASSERT_TRUE(grate.Sketch);
  EXPECT_EQ(grate.Sketch->Openings.size(), 2u) << "one column in two rows";
  EXPECT_FALSE(grate.RowSpace->isEnabled()) << "a horizontal opening has no row spacing";
  KeepPicture(grate, "orifice.png");
  // The whole dialog, with a title bar of 30 pixels, fits a screen 768 pixels high.
  EXPECT_LE(grate.height() + 30, 768);

  auto& vertical = Open<TDevOrificeEditForm>(Orifice);
  vertical.DischMult->SetText("3");
  vertical.RowMult->SetText("2");
  EXPECT_EQ(vertical.DischMult->Caption->text(), "Co&lumns:");
  EXPECT_TRUE(vertical.RowSpace->isEnabled());
  vertical.RowSpace->SetText("");
  // The text is applied while the user is still typing, so counts that OK would refuse must be
  // handled here as well.
  for (const char* rows : {"0", "-1"}) {
    vertical.RowMult->SetText(rows);
    EXPECT_FALSE(vertical.Sketch) << "no rows, nothing drawn";
  }
  // Each value is put back to a valid one before the next is spoiled, so a single zero is the
  // reason for each empty sketch.
  vertical.RowMult->SetText("1");
  vertical.DischMult->SetText("0");
  EXPECT_FALSE(vertical.Sketch);
  vertical.DischMult->SetText("1");
  vertical.Orifice->Diam->SetText("0");
  EXPECT_FALSE(vertical.Sketch) << "an opening of no size";
  // Rows, columns and openings of no size leave nothing to draw (and nothing to divide by).
  TDevOrifice scratch(pond);
  scratch.Opening.Diam = 1;
  // The layout is called without a dialog, and each triple has one zero among rows, columns and
  // diameter.
  for (auto [rows, columns, diam] : {std::tuple{0, 1.0, 1.0}, {1, 0.0, 1.0}, {1, 1.0, 0.0}}) {
    scratch.RowMult = rows;
    scratch.DischMult = columns;
    scratch.Opening.Diam = diam;
    EXPECT_FALSE(LayOutOrificeSketch(scratch, true, 100, 100));
  }
  vertical.Orient->button(2)->click();
  EXPECT_FALSE(vertical.Orifice->Diam->isEnabled()) << "a custom angle takes a rectangle";
}

// The sketch stands clear of its box's edges and fills it: a round opening alone is the shape
// that came out cut at the bottom and touching the left edge.
TEST_F(DevEditorsTest, TheOrificeSketchStaysInsideItsBox) {
  // A diameter of 0 means a rectangle given by width and height, for the opening and the grate
  // alike. A grate of three zeros is no grate.
  struct TCase {
    const char* Name;
    int Rows;
    double Columns, Diam, Width, Height, GrateDiam, GrateWidth, GrateHeight;
  };
  const TCase cases[] = {
      {"one round opening", 1, 1, 1, 0, 0, 0, 0, 0},
      {"a row of round openings", 1, 4, 0.5, 0, 0, 0, 0, 0},
      {"two rows of square openings", 2, 3, 0, 1, 1, 0, 0, 0},
      {"openings in a square grate", 2, 1, 0, 1, 1, 0, 2, 2},
      {"an opening in a round grate", 1, 1, 0.5, 0, 0, 1, 0, 0},
  };
  TDevOrifice device(pond);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    device.RowMult = c.Rows;
    device.DischMult = c.Columns;
    device.Opening = {c.Diam, c.Width, c.Height};
    device.Grate = {c.GrateDiam, c.GrateWidth, c.GrateHeight};
    // A wide box and a tall one, so that both the width and the height get to limit the scale.
    for (const QSize box : {QSize(180, 140), QSize(140, 180)}) {
      const std::optional<TOrificeSketch> sketch = LayOutOrificeSketch(device, false, box.width(), box.height());
      ASSERT_TRUE(sketch);
      // QRect's right and bottom are the last pixels drawn: one clear pixel at least on every side.
      const QRect inside(1, 1, box.width() - 2, box.height() - 2);
      // The bounds start from a real rectangle, the grate if there is one, and grow by each
      // opening, so they enclose all that is drawn.
      QRect drawn = sketch->HasGrate ? sketch->Grate : sketch->Openings.front();
      for (const QRect& opening : sketch->Openings) drawn |= opening;
      EXPECT_TRUE(inside.contains(drawn)) << drawn.left() << "," << drawn.top() << " " << drawn.right() << ","
                                          << drawn.bottom();
      // Scaled to the box: it spans the box but for the margins one way or the other.
      EXPECT_TRUE(drawn.width() >= box.width() - 6 || drawn.height() >= box.height() - 6);
    }
  }
  // On screen: a round opening leaves the box's outermost pixels white all round.
  auto& round = Open<TDevOrificeEditForm>(Orifice);
  round.Orient->button(1)->click();
  round.RowMult->SetText("1");
  round.DischMult->SetText("1");
  round.Orifice->Diam->SetText("6");
  ASSERT_TRUE(round.Sketch);
  // RGB32 gives opaque pixels, so they compare equal to qRgb values, which have full alpha.
  const QImage image = KeepPicture(*round.pbSketch, "round-orifice.png").convertToFormat(QImage::Format_RGB32);
  int edgeInk = 0;
  // Counts pixels that are not white along the top and bottom rows, then along the left and right
  // columns. The corners are visited twice, which does not matter for a sum that must be 0.
  for (int x = 0; x < image.width(); ++x)
    for (int y : {0, image.height() - 1}) edgeInk += image.pixel(x, y) != qRgb(255, 255, 255);
  for (int y = 0; y < image.height(); ++y)
    for (int x : {0, image.width() - 1}) edgeInk += image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_EQ(edgeInk, 0);
  KeepPicture(round, "round-orifice-dialog.png");
}

// Inlet, outlet, length and slope are tied by one equation, and the locks decide which of them
// gives way to an edit. Inlet 100.50 and outlet 100.00 drop 0.50, which over a length of 50 is a
// slope of 0.0100.
TEST_F(DevEditorsTest, CulvertProfileCoupling) {
  auto& culvert = Open<TDevCulvertEditForm>(Culvert);
  EXPECT_EQ(culvert.Slope->GetText(), "0.0083");
  EXPECT_EQ(culvert.Entrance->GetDescription(), "Square edge with headwall") << "kept though not listed";
  EXPECT_EQ(culvert.Entrance->Edit->GetText(), "0.50");
  KeepPicture(culvert, "culvert.png");
  // A length of 0 would divide the drop by zero, so the slope goes blank. The inverts stay, which
  // is why a length of 50 brings a slope back.
  culvert.Length->SetText("0");
  EXPECT_EQ(culvert.Slope->GetText(), "") << "no slope of a culvert without length";
  culvert.Length->SetText("50");
  EXPECT_EQ(culvert.Slope->GetText(), "0.0100");
  culvert.LockSlope->click();
  // With the slope held at 0.0100, a length of 100 drops 1.00, so the outlet goes to 100.50 - 1.00
  // = 99.50.
  culvert.Length->SetText("100");
  EXPECT_EQ(culvert.OutletInvert->GetText(), "99.50") << "slope locked: the outlet moves";
  culvert.LockOutlet->click();
  // The outlet is now held at 99.50, and 50 x 0.0100 = 0.50 above it puts the inlet at 100.00.
  culvert.Length->SetText("50");
  EXPECT_EQ(culvert.Invert->GetText(), "100.00") << "both locked: the inlet moves";
  culvert.Slope->SetText("0");
  // With slope and outlet both locked, a new inlet leaves the length to be solved: a drop of 1.50
  // at a slope of 0 has no length, so it goes blank.
  culvert.Invert->SetText("101");
  EXPECT_EQ(culvert.Length->GetText(), "") << "no length from a zero slope";
}

TEST_F(DevEditorsTest, FlowMatchKeepsAStoredOutflowItDoesNotOffer) {
  // Set on the pond's own device before Open, because the dialog gets a copy made there.
  static_cast<TDevFlowMatch*>(pond->GetDevice(FlowMatch))->MatchOutflow = "Tertiary";
  auto& match = Open<TDevFlowMatchEditForm>(FlowMatch);
  EXPECT_EQ(match.MatchOutflow->GetText(), "Tertiary");
  for (int item = 0; item < match.MatchNode->Field->count(); ++item)
    EXPECT_NE(match.MatchNode->Field->itemText(item), "1P") << "never its own pond";
  // An unedited OK must write the unlisted name back and not replace it with an offered one.
  ASSERT_TRUE(Ok());
  EXPECT_EQ(static_cast<TDevFlowMatch&>(*device).MatchOutflow, "Tertiary");
}

// The function turns pairs of height and width into rows for a weir table. The two numbers after
// the list are the elevation that the heights start from and the last elevation already in the
// table.
TEST_F(DevEditorsTest, ChamberProfileRows) {
  TDynamicRealArray values, widths;
  ChamberProfileRows({{0, 0}, {0.1, 0}, {0.2, 0}}, 0, 0, values, widths);
  EXPECT_EQ(values, TDynamicRealArray({0})) << "all closed: stops at the last row";
  // The base is 0.1, the last of the closed rows at the start, so 0.2, 1 and 2 become 0.1, 0.9 and
  // 1.9. The row at 2 is closed and ends the profile, so the one at 3 is dropped.
  ChamberProfileRows({{0, 0}, {0.1, 0}, {0.2, 2}, {1, 3}, {2, 0}, {3, 1}}, 0, 0, values, widths);
  EXPECT_EQ(values, TDynamicRealArray({0, 0.1, 0.9, 1.9})) << "from the last closed leading row to the closed top";
  EXPECT_EQ(widths, TDynamicRealArray({0, 2, 3, 0}));
  // The heights become 100, 100.2, 101 and 102, and those below 100.5 are left out so that the new
  // rows carry on upwards from the table's last one.
  ChamberProfileRows({{0, 0}, {0.2, 2}, {1, 3}, {2, 0}}, 100, 100.5, values, widths);
  EXPECT_EQ(values, TDynamicRealArray({101, 102})) << "elevations offset by the first row, from the last";
}

TEST_F(DevEditorsTest, SpecialTableFollowsItsModeAndLoadsLockedFiles) {
  auto& special = Open<TDevSpecEditForm>(Special);
  EXPECT_EQ(special.DTable->GetColumnTitle(1), "Head");
  special.Invert->SetText("0");
  EXPECT_EQ(special.DTable->GetColumnTitle(1), "Elev") << "invert 0: elevations";
  special.HeadLoss->click();
  EXPECT_EQ(special.DTable->GetColumnTitle(1), "Loss");
  // The second click turns head loss off again, so the file below is loaded into a table in its
  // ordinary mode.
  special.HeadLoss->click();

  // The scripted dialogs answer in place of the system's file dialog while the scope lives. They
  // are declared before the scope so that they outlast it.
  TScriptedFileDialogs files;
  TFileDialogsScope scope(&files);
  // The answer is queued before the click, because the click asks for the file and loads it before
  // it returns.
  files.Answers.push_back(std::string(PLUVEXIS_DATA) + "/Outlets/Generic Locked Rating.csv");
  special.LoadFileButton->click();
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_NE(files.Requests[0].Folder.find("Outlets"), std::string::npos);
  // The description is taken from the file's name without its extension. Loading a locked file
  // also locks the dialog: the table turns read-only and the description is disabled.
  EXPECT_EQ(special.Desc->GetText(), "Generic Locked Rating");
  EXPECT_TRUE(special.Locked());
  EXPECT_TRUE(special.DTable->ReadOnly());
  EXPECT_FALSE(special.Desc->isEnabled());
  ASSERT_TRUE(Ok());
  // The lock, the four stages and the description must all reach the device, so that the rating is
  // still locked when it is opened again.
  const auto& stored = static_cast<TDevSpecial&>(*device);
  EXPECT_TRUE(stored.Locked);
  EXPECT_EQ(stored.StageCount(), 4);
  EXPECT_EQ(stored.Desc, "Generic Locked Rating");
}

TEST_F(DevEditorsTest, ExfiltrationChannelAndFlowMatchSettings) {
  auto& exfilt = Open<TDevExfiltEditForm>(Exfilt);
  EXPECT_TRUE(exfilt.AllowAll->isChecked());
  EXPECT_FALSE(exfilt.Invert->isEnabled());
  EXPECT_FALSE(exfilt.GWelev->isEnabled());
  // A depth of 2 is over the 1 foot named in the warning, yet OK goes through and stores it.
  exfilt.PhaseIn->SetText("2");
  ASSERT_TRUE(Ok()) << "a deep phase-in warns but is kept";
  EXPECT_EQ(LastMessage().rfind("Phase-In Depths over 1 foot are not recommended", 0), 0u);
  EXPECT_EQ(static_cast<TDevExfilt&>(*device).PhaseIn, 2);

  auto& channel = Open<TDevChannelEditForm>(Channel);
  EXPECT_FALSE(channel.Invert->isEnabled());
  EXPECT_TRUE(Ok());

  // The reach method is changed here, after the dialogs above have had theirs, because it makes
  // the flow match editor refuse to open.
  project->ReachMethod = TReachMethod::StorInd;
  const TDevice& source = *pond->GetDevice(FlowMatch);
  // The exception is caught by hand because its message is checked too, and the failure after
  // Create reports the case where nothing was thrown. The const_cast is there since Create takes a
  // device it may edit.
  try {
    editors.Create(project.get(), Choices, const_cast<TDevice&>(source));
    ADD_FAILURE() << "opened with incompatible routing methods";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Incompatible routing methods");
  }
}

TEST_F(DevEditorsTest, AddChamberAppendsAChamberProfileToTheCustomWeir) {
  auto& weir = Open<TDevWeirEditForm>(CustWeir);
  // The checks on the chooser run inside a callback, so this flag catches the case where the
  // chooser did not appear and none of them ran.
  bool shown = false;
  // The callback is set up before the menu is triggered, as trigger does not return until the
  // modal chooser is closed.
  WhenModal<TDevPrefabSelectForm>([&](TDevPrefabSelectForm& chooser) {
    shown = true;
    EXPECT_EQ(chooser.windowTitle(), "Select Chamber");
    ASSERT_GT(chooser.SelectFrame->Model->Field->count(), 0);
    chooser.SelectFrame->Model->Field->setCurrentIndex(0);
    // The index was set from code, so the change handler is called directly; the definition
    // checked next depends on the model chosen.
    chooser.SelectFrame->ModelFieldChange();
    ASSERT_NE(chooser.SelectFrame->Definition(), nullptr);
    chooser.btnOK->click();
  });
  weir.MenuAddChamber->trigger();
  EXPECT_TRUE(shown);
  EXPECT_GT(weir.DTable->UsedRowCount(), 3) << "the chamber's rows follow the table's";
  EXPECT_FALSE(weir.Outline.isEmpty()) << "and the sketch is drawn again";
  KeepPicture(weir, "add-chamber.png");
}

namespace {

// Types the text into a cell as the user does: the cursor on it, the keys, then Enter.
void TypeCell(TInput3Frame& table, int column, int row, const std::string& text) {
  // Key events go to the widget with the focus, and there is none in the application until the
  // window is active, so that is waited for first.
  QWidget* window = table.window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  table.SetFocus();
  table.SetCurrentDataRow(row);
  table.SetCol(column);
  // The focus widget is asked for again at each key, because the first key can open a cell editor
  // that takes the focus from the grid.
  for (const char key : text) QTest::keyClick(QApplication::focusWidget(), key);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The cell editor hands its text over as it closes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return table.GetCellText(column, row).find(text) == 0; }, HangGuardMs)) << text;
}

}  // namespace

// With Auto Update ticked, the custom weir's and the asymmetrical weir's sketches follow the rows
// as they are typed into an emptied table, drawn once the rows describe an opening; an update by
// the button leaves Auto Update ticked, and the sketch goes on following the rows.
TEST_F(DevEditorsTest, TheWeirSketchesFollowTheRowsTypedWhileAutoUpdateIsTicked) {
  // A case describes an opening row by row as pairs of texts for columns 1 and 2, in such a way
  // that no opening exists before the last row.
  struct TSketchCase {
    const char* Name;
    int Device;
    std::vector<std::array<const char*, 2>> Rows;  // the last one completes the opening
    std::array<const char*, 2> Changed;            // then typed over the last row
  };
  const TSketchCase cases[] = {
      {"custom weir", CustWeir, {{"0", "0"}, {"1", "2"}}, {"1", "4"}},
      {"asymmetrical weir", AsymWeir, {{"0", "1"}, {"5", "0"}, {"10", "1"}}, {"20", "1"}},
  };
  for (const TSketchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The two dialogs share no base that has the table, the button and the sketch, so these
    // handles let one body test both.
    TDevEditForm* dialog = nullptr;
    TInput3Frame* table = nullptr;
    QAbstractButton* update = nullptr;
    QCheckBox* automatic = nullptr;
    std::function<QImage()> sketch;
    // Taking the dialog by auto lets the same lambda serve both classes. The sketch function
    // refers to the dialog itself, which lives until the next Open.
    const auto take = [&](auto& weir, TInput3Frame* rows, QAbstractButton* button) {
      dialog = &weir;
      table = rows;
      update = button;
      automatic = weir.cbAutoUpdate;
      sketch = [&weir] { return weir.pbSketch->grab().toImage(); };
    };
    if (c.Device == CustWeir) {
      auto& weir = Open<TDevWeirEditForm>(c.Device);
      take(weir, weir.DTable, weir.btnUpdateSketch);
    } else {
      auto& weir = Open<TDevAsymEditForm>(c.Device);
      take(weir, weir.StationTable, weir.btnSketchUpdate);
    }
    ASSERT_TRUE(automatic->isChecked());
    // Ink in the sketch: a pixel other than the box's white.
    const auto drawn = [&] {
      // The alpha byte is masked off, so only the colour decides whether a pixel is white.
      const QImage image = sketch().convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
      return false;
    };
    table->MenuClearTable->trigger();
    EXPECT_FALSE(drawn()) << "an empty table draws nothing";
    for (std::size_t row = 0; row < c.Rows.size(); ++row) {
      // Checked before each row is typed: a custom weir with the single row 0, 0 has no area, and
      // an asymmetrical one needs three stations.
      EXPECT_FALSE(drawn()) << "row " << row << ": the rows so far describe no opening";
      for (int column = 1; column <= 2; ++column)
        TypeCell(*table, column, static_cast<int>(row), c.Rows[row][column - 1]);
    }
    EXPECT_TRUE(drawn()) << "drawn as the last row is typed";

    EXPECT_TRUE(automatic->isChecked());
    // The picture from typing alone is kept, so the button's result can be compared with it: the
    // same rows must give the same pixels.
    const QImage typed = sketch();
    update->click();
    EXPECT_TRUE(automatic->isChecked()) << "the update leaves Auto Update ticked";
    EXPECT_EQ(sketch(), typed) << "and draws what the rows describe";
    const int last = static_cast<int>(c.Rows.size()) - 1;
    // Typing over the last row changes the shape, the custom weir's width from 2 to 4 and the
    // asymmetrical weir's last station from 10 to 20, so a sketch that no longer follows would
    // stay equal to the picture kept.
    for (int column = 1; column <= 2; ++column) TypeCell(*table, column, last, c.Changed[column - 1]);
    EXPECT_NE(sketch(), typed) << "the sketch follows the rows after the update too";
    KeepPicture(*dialog, QString::fromStdString(std::string(c.Name) + " sketch.png"));
    EXPECT_TRUE(messages.Requests.empty()) << "typing stays silent";
  }
  // The orifice's update too leaves its Auto Update ticked.
  auto& orifice = Open<TDevOrificeEditForm>(Orifice);
  orifice.btnUpdateSketch->click();
  EXPECT_TRUE(orifice.cbAutoUpdate->isChecked());
}
