// What a routed reach reports: the end-of-run hints and warnings, the check of the receiving
// node's stage, the listing texts, the all-nodes table columns and the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>

#include "RaisedText.h"
#include "platform/RecordingCanvas.h"
#include "project/Csv.h"
#include "project/Hydro.h"
#include "project/Uunits.h"
#include "routing/ReachTestHelpers.h"

namespace {

class ReachResultsTest : public ReachProjectTest {
protected:
  // A channel 4 ft wide with 2:1 sides, 2 ft deep, 500 ft long at 0.2 %, inverts 100 and 99.
  TReach* Channel(const std::string& number) {
    TReach* reach = NewReach(number);
    MakeTrapezoid(*reach, 4, 2, 2, 500, 1, 0.035);
    return reach;
  }
  static void SetSeries(THydro& hydro, const std::vector<double>& values) {
    hydro.SetT0(0);
    hydro.SetDt(300);
    hydro.SetLength(static_cast<int32_t>(values.size()));
    for (std::size_t k = 0; k < values.size(); ++k)
      hydro.SetValue(static_cast<int32_t>(k), values[k]);
    hydro.Invalidate();
  }
  // The last n fields of a table line.
  static std::vector<std::string> LastFields(std::string line, std::size_t n) {
    std::vector<std::string> fields;
    while (!line.empty()) fields.push_back(TakeQuotedCsvField(line, false));
    return {fields.end() - static_cast<std::ptrdiff_t>(n), fields.end()};
  }
  std::string Elev(double value) const { return Project.GetUnit("Elev").FormatValue(value, true); }
};

TEST_F(ReachResultsTest, AReachWithoutGeometryReportsNothingOfItsOwn) {
  TReach* reach = NewReach("1R");
  reach->SetLength(250);
  Feed(*reach, {0, 3, 1});
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->GetListingResults(), "");
  EXPECT_EQ(reach->GetListingDescription(), "");
  TProfileExtents extents;
  extents.fill(7);
  reach->GetProfileExtents(extents);
  EXPECT_EQ(extents, TProfileExtents{});

  TRecordingCanvas canvas;
  reach->DrawProfile(canvas, Rect(0, 0, 200, 100), 1, 1, extents);
  ASSERT_EQ(canvas.Records.size(), 1u) << canvas.Dump();
  EXPECT_EQ(canvas.Records[0].Operation, "Rectangle") << "the frame alone";

  TStringList messages;
  TPassNode* below = Pass("2L");
  SetSeries(*below->Elevation, {200, 200, 200});
  reach->CheckDownstream(messages, 1, *below);
  EXPECT_TRUE(messages.empty());

  std::string line;
  reach->ExportRow(line, false, true, false);
  const std::vector<std::string> fields = LastFields(line, 19);
  EXPECT_EQ(fields[15], "250.0") << "Length: the stored value";
  EXPECT_EQ(fields[16], "0.0000") << "Slope";
  EXPECT_EQ(fields[17], "1.000") << "Discharge Multiplier";
  EXPECT_EQ(fields[18], "0.00") << "Capacity";
}

TEST_F(ReachResultsTest, TheTableHasNineteenReachColumns) {
  TReach* reach = Channel("1R");
  Feed(*reach, {0, 3, 1});
  std::string heading, values;
  reach->ExportRow(heading, true, true, false);
  reach->ExportRow(values, false, true, false);
  const std::vector<std::string> titles = LastFields(heading, 19);
  const std::vector<std::string> expected = {
      "Avg.\nDepth\n(feet)", "Max.\nVelocity\n(feet/second)", "Max.\nDetained\n(acre-feet)",
      "Inlet\nInvert\n(feet)", "Outlet\nInvert\n(feet)", "Diameter\n(inches)", "Width\n(inches)",
      "Height\n(inches)", "Fill\n(inches)", "Parabolic\nWidth\n(feet)", "Bottom\nWidth\n(feet)",
      "Channel\nDepth\n(feet)", "Left\nSide\nSlope\n(horizontal/vertical)",
      "Right\nSide\nSlope\n(horizontal/vertical)", "n", "Length\n(feet)", "Slope\n(feet/foot)",
      "Discharge\nMultiplier", "Capacity\n(cfs)"};
  EXPECT_EQ(titles, expected);
  const std::vector<std::string> fields = LastFields(values, 19);
  EXPECT_EQ(fields[3], "100.00");
  EXPECT_EQ(fields[4], "99.00");
  EXPECT_EQ(fields[10], "4.00");
  EXPECT_EQ(fields[12], "2.00");
  EXPECT_EQ(fields[14], "0.0350");
  EXPECT_EQ(fields[16], "0.0020");
  EXPECT_EQ(fields[18], Project.GetUnit("Flow1").FormatValue(reach->CapacityRow.Flow, false));
  EXPECT_GT(reach->CapacityRow.Flow, 0);
}

TEST_F(ReachResultsTest, ListingTextsDescribeTheConduitAndItsRun) {
  TReach* reach = NewReach("1R");
  reach->SetPipeShape(RoundPipe(2, 0.5));
  reach->SetLength(200);
  reach->SetInletInvert(100);
  reach->SetOutletInvert(99);
  reach->SetMannings({0.013, {}});
  reach->SetDischMult(2);
  Feed(*reach, Storm(8, 6));
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  const TProject& p = Project;
  const std::string capacity = p.GetUnit("Flow1").FormatValue(reach->CapacityRow.Flow, true);
  EXPECT_EQ(reach->GetListingDescription(),
            "24.0\"  Round Pipe  w/ 6.0\" inside fill x 2.000   n=" +
                p.GetUnit("n").FormatValue(0.013, true) + "   L=200.0'   S=0.0050 '/'   Capacity=" +
                capacity);
  // The listing speaks of the depth of flowing water; the table keeps the fill in.
  const double peak = reach->PeakDepth();
  EXPECT_GT(peak, 0.5);
  EXPECT_EQ(reach->GetListingResults(),
            "Avg. Flow Depth=" + p.GetUnit("FlowDepth").FormatValue(peak - 0.5, true) +
                "   Max Vel=" + p.GetUnit("FlowVel").FormatValue(reach->MaxVelocity, true));
  std::string line;
  reach->ExportRow(line, false, true, false);
  EXPECT_EQ(LastFields(line, 19)[0], p.GetUnit("FlowDepth").FormatValue(peak, false));
  EXPECT_EQ(LastFields(line, 19)[8], "6.0") << "Fill";
}

struct TCapacityCase {
  const char* Name;
  double Share;  // of the capacity, as a steady inflow
  bool Overflow;
  double Percent;
  bool Hint;
};

TEST_F(ReachResultsTest, PeakInflowAboveTheCapacityGivesAHintUnlessItOverflows) {
  const TCapacityCase cases[] = {
      {"at the capacity", 1.0, false, 100, false},
      {"one percent above", 1.01, false, 101, true},
      {"one percent above, overflowing", 1.01, true, 101, false},
      {"at half", 0.5, false, 50, false},
  };
  for (const TCapacityCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    TReach* probe = Channel("9R");
    probe->BuildStageTable();
    const double capacity = probe->CapacityRow.Flow;
    Project.Nodes.Clear();
    TReach* reach = Channel("1R");
    reach->SetOverflow(c.Overflow);
    Feed(*reach, {c.Share * capacity});
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    EXPECT_EQ(reach->PctCapacity, c.Percent);
    EXPECT_EQ(HasMessage(*reach, "[55] Hint: Peak inflow is 101% of Manning's capacity"), c.Hint);
  }
}

TEST_F(ReachResultsTest, ALevelChannelHasNoCapacityToCompareWith) {
  TReach* reach = NewReach("1R");
  MakeTrapezoid(*reach, 4, 2, 2, 500, 0, 0.035);
  Feed(*reach, {0, 5, 5});
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->CapacityRow.Flow, 0);
  EXPECT_EQ(reach->PctCapacity, TReach::CapacityNotApplicable);
  EXPECT_EQ(reach->PctCapacityText(), "n/a");
  EXPECT_EQ(MessageStartingWith(*reach, "[55]"), "");
}

TEST_F(ReachResultsTest, EndOfRunMessagesOfTheLinearReach) {
  struct TCase {
    const char* Name;
    std::vector<double> Inflow;
    double Start;  // s
    double FloodDepth;
    std::string Prefix;
    bool Posted;
  };
  const TCase cases[] = {
      {"peak above the flood depth", {10}, 0, 0.3, "[58] Hint: Peaked ", true},
      {"no flood depth", {10}, 0, 0, "[58]", false},
      {"storage range exceeded", {400}, 0, 0, "[91] Warning: Storage range exceeded by ", true},
      {"within the storage range", {10}, 0, 0, "[91]", false},
      {"early inflow", {20, 20}, 3600, 0, "[82] Warning: Early inflow requires earlier time span", true},
      {"early inflow at the start of time", {20, 20}, 0, 0, "[82]", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Project.TimeSpanStart = c.Start;
    Project.TimeSpanEnd = c.Start + 1500;
    TReach* reach = NewReach("1R");
    MakeLinearReach(*reach);
    reach->SetFloodDepth(c.FloodDepth);
    Feed(*reach, c.Inflow);
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    const std::string message = MessageStartingWith(*reach, c.Prefix);
    EXPECT_EQ(!message.empty(), c.Posted) << message;
    if (c.Prefix == "[58] Hint: Peaked ") {
      EXPECT_EQ(message, "[58] Hint: Peaked " + Elev(reach->PeakDepth() - 0.3) +
                             " above defined flood level");
    }
    if (c.Prefix == "[91] Warning: Storage range exceeded by ") {
      EXPECT_EQ(message, c.Prefix + Elev(reach->PeakDepth() - 10));
    }
  }
}

struct TDownstreamCase {
  const char* Name;
  std::vector<double> Below;  // the receiving node's elevations
  int Outflow;
  TStringList Messages;
};

// The reach stands at 100.5 (0.5 ft deep at its inlet invert of 100, so 99.5 at its outlet of 99)
// every 300 s. Inlet exceedance is E - 100.5, outlet exceedance E - 99.5; the last ordinate
// is left out of both.
TEST_F(ReachResultsTest, TheReceivingStageIsComparedWithInletOutletAndBanks) {
  const TDownstreamCase cases[] = {
      {"below the outlet, above its invert", {99, 99.2, 99.3, 99.1, 98}, 1,
       {"[61] Hint: Exceeded Reach 1R outlet invert by 0.30' @ 0.17 hrs"}},
      {"above the outlet depth", {99, 99.8, 100, 99.5, 99}, 1,
       {"[62] Hint: Exceeded Reach 1R OUTLET depth by 0.50' @ 0.17 hrs"}},
      {"above the inlet depth", {99, 100.8, 100.7, 99, 99}, 1,
       {"[63] Warning: Exceeded Reach 1R INLET depth by 0.30' @ 0.08 hrs"}},
      {"above the inlet and the banks", {99, 101, 101.6, 101, 99}, 1,
       {"[63] Warning: Exceeded Reach 1R INLET depth by 1.10' @ 0.17 hrs",
        "[64] Warning: Exceeded Reach 1R outlet bank by 0.60' @ 0.17 hrs"}},
      {"rising only at the last ordinate", {99, 99, 99, 99, 100.9}, 1,
       {"[61] Hint: Exceeded Reach 1R outlet invert by 1.90' @ 0.33 hrs"}},
      {"by the secondary outflow", {99, 99.8, 100, 99.5, 99}, 2, {}},
      {"below the outlet invert", {98, 98.5, 98.9, 98, 98}, 1, {}},
  };
  for (const TDownstreamCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    TReach* reach = Channel("1R");
    TPassNode* below = Pass("2L");
    SetSeries(*reach->Elevation, {100.5, 100.5, 100.5, 100.5, 100.5});
    SetSeries(*below->Elevation, c.Below);
    TStringList messages;
    reach->CheckDownstream(messages, c.Outflow, *below);
    EXPECT_EQ(messages, c.Messages);
  }
}

TEST_F(ReachResultsTest, NoStageChecksWithoutAnInletInvertAndNoBankForAPipe) {
  TReach* reach = Channel("1R");
  reach->SetInletInvert(0);
  TPassNode* below = Pass("2L");
  SetSeries(*reach->Elevation, {0.5, 0.5, 0.5});
  SetSeries(*below->Elevation, {99, 105, 99});
  TStringList messages;
  reach->CheckDownstream(messages, 1, *below);
  EXPECT_TRUE(messages.empty());

  reach->SetInletInvert(100);
  reach->SetPipeShape(RoundPipe(2));
  SetSeries(*reach->Elevation, {100.5, 100.5, 100.5});
  reach->CheckDownstream(messages, 1, *below);
  EXPECT_EQ(messages, TStringList{"[63] Warning: Exceeded Reach 1R INLET depth by 4.50' @ 0.08 hrs"});
}

TEST_F(ReachResultsTest, ProfileExtentsSpanTheOutletInvertToTheTopOfTheInlet) {
  TReach* channel = Channel("1R");
  TProfileExtents extents;
  channel->GetProfileExtents(extents);
  EXPECT_EQ(extents, (TProfileExtents{500, 0, 3, 99, 102, 0, 500}));

  TReach* pipe = NewReach("2R");
  pipe->SetPipeShape(RoundPipe(1.5));
  pipe->SetLength(80);
  pipe->SetInletInvert(50.5);
  pipe->SetOutletInvert(50);
  pipe->GetProfileExtents(extents);
  EXPECT_EQ(extents, (TProfileExtents{80, 0, 2, 50, 52, 0, 80}));

  TReach* broken = NewReach("3R");
  broken->SetParabolic(0, 2);
  EXPECT_EQ(RaisedMessage([&] { broken->GetProfileExtents(extents); }),
            "Invalid geometry (width=zero)");
}

TEST_F(ReachResultsTest, TheProfileDrawsTheConduitThePeakWaterAndTheFill) {
  TReach* reach = NewReach("1R");
  reach->Name = "Culvert run";
  reach->SetPipeShape(RoundPipe(2, 0.5));
  reach->SetLength(200);
  reach->SetInletInvert(101);
  reach->SetOutletInvert(100);
  reach->SetMannings({0.013, {}});
  Feed(*reach, Storm(8, 6));
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  TProfileExtents extents;
  reach->GetProfileExtents(extents);  // 3 ft from 100 to 103
  TRecordingCanvas canvas;
  reach->DrawProfile(canvas, Rect(0, 0, 308, 158), 2, 1, extents);
  const std::vector<TCanvasRecord> frame = canvas.RecordsOf("Rectangle");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].Pen.Color, RGB(128, 64, 0));
  EXPECT_EQ(frame[0].Pen.Width, 4);
  EXPECT_EQ(frame[0].Brush.Color, RGB(255, 224, 192));
  // Inside the frame (4 to 304 across, 4 to 154 down) the side view stands between its axes:
  // right of the elevations' labels (76 pixels in the axes' smaller font, a 12-pixel tick and a
  // gap, with the 4 pixels labels keep off the frame: from x 104), above the distances' ticks and
  // labels and their 4 pixels (to y 129), a tick short of the frame's right side (x 292) and half
  // a label and 4 pixels below its top (y 12): 117 pixels for the 3 ft from 100 to 103.
  const std::vector<TCanvasRecord> bands = canvas.RecordsOf("Polygon");
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0].Brush.Color, clWhite);
  EXPECT_EQ(bands[0].Args, (std::vector<int>{104, 90, 104, 12, 292, 51, 292, 129}));  // 2 ft high, 1 ft of fall
  EXPECT_EQ(bands[1].Brush.Color, clAqua);
  EXPECT_EQ(bands[2].Brush.Color, clGray);
  EXPECT_EQ(bands[2].Args, (std::vector<int>{104, 90, 104, 70, 292, 109, 292, 129}));  // the 0.5 ft of fill
  const std::vector<TCanvasRecord> outline = canvas.RecordsOf("Polyline");
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].Pen, (TPen{clBlack, 4, psSolid, pmCopy}));
  const std::vector<TCanvasRecord> lines = canvas.RecordsOf("Line");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].Args, (std::vector<int>{104, 12, 292, 51})) << "a pipe's crown";
  // The axes, two line widths clear of the side view: the elevations' down its left, the
  // distance's along its foot.
  const auto drawn = [&](std::vector<int> args) {
    return std::any_of(lines.begin(), lines.end(), [&](const TCanvasRecord& line) { return line.Args == args; });
  };
  EXPECT_TRUE(drawn({100, 12, 100, 133})) << "the elevation axis";
  EXPECT_TRUE(drawn({100, 133, 292, 133})) << "the distance axis";
  // The levels named on the elevation axis, each beside a tick at its row, and the distance at
  // both ends of the other: all clear of the side view. The node's name in bold, last.
  std::vector<std::string> texts;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) texts.push_back(record.Text);
  const std::string peak = "Peak " + Project.GetUnit("Elev").FormatValue(101 + reach->PeakDepth(), true);
  EXPECT_EQ(texts, (std::vector<std::string>{"0.0'", "200.0'", "Inlet 101.00'", "Outlet 100.00'", peak,
                                             "Top 103.00'", "Reach 1R: Culvert run"}));
  const auto ticks = std::count_if(lines.begin(), lines.end(), [](const TCanvasRecord& line) {
    return line.Args.size() == 4 && line.Args[1] == line.Args[3] && std::abs(line.Args[0] - line.Args[2]) == 12;
  });
  EXPECT_EQ(ticks, 4);
  const TRect sideView{104, 12, 292, 129};
  // The distances' ticks, down from the axis at both ends of the side view.
  std::vector<TCanvasRecord> distanceTicks;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(distanceTicks), [](const TCanvasRecord& line) {
    return line.Args[0] == line.Args[2] && line.Args[1] == 133 && line.Args[3] > 133;
  });
  EXPECT_EQ(distanceTicks.size(), 2u);
  for (const TCanvasRecord& text : canvas.RecordsOf("TextOut")) {
    if (text.Font.Style.test(fsBold)) continue;
    SCOPED_TRACE(text.Text);
    const TRect box = text.TextBox();
    EXPECT_TRUE(box.Right <= sideView.Left || box.Top >= sideView.Bottom) << "clear of the side view";
    EXPECT_TRUE(box.Left >= 8 && box.Right <= 300 && box.Top >= 8 && box.Bottom <= 150)
        << "inside the frame, clear of its line";
    // A tick's square end reaches half its width past it.
    for (const TCanvasRecord& tick : distanceTicks)
      EXPECT_FALSE(tick.Args[0] >= box.Left && tick.Args[0] <= box.Right && tick.Args[3] + 1 > box.Top)
          << "the tick at " << tick.Args[0] << " runs into the text";
  }
  EXPECT_TRUE(canvas.RecordsOf("TextOut").back().Font.Style.test(fsBold));
}

}  // namespace
