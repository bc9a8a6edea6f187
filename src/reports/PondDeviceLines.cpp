// The lines the pond summary writes for one outlet device: its description with the sizes that
// lead it, then up to six lines of data, some of them tables of the device's rating rows.
#include <cmath>

#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/PondReport.h"
#include "routing/DevChannel.h"
#include "routing/DevCulvert.h"
#include "routing/DevDelayed.h"
#include "routing/DevExfilt.h"
#include "routing/DevFlowMatch.h"
#include "routing/DevOrifice.h"
#include "routing/DevPump.h"
#include "routing/DevRockFill.h"
#include "routing/DevSpecial.h"
#include "routing/DevTube.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"
#include "routing/Reach.h"

namespace {

// An opening given by a diameter or by width and height, marked " W"/" H" where asked.
std::string OpeningText(const TUnit& diam, const TOrificeOpening& opening, const std::string& w,
                        const std::string& h) {
  if (opening.Diam > 0) return diam.FormatValue(opening.Diam, true);
  return diam.FormatValue(opening.Width, true) + w + " x " + diam.FormatValue(opening.Height, true) +
         h;
}

}  // namespace

// Builds the text by device type: entry 0 is the description, entries 1 to 6 are data, and an
// entry that a case does not set stays empty. The casts in the switch rely on DeviceType agreeing
// with the object's real class, so a new type needs its own case with the matching cast.
TPondReportForm::TDeviceLines TPondReportForm::WriteDeviceLines(TDevice& device) {
  TDeviceLines lines;
  // A reference to entry 0, so every later change to it changes the result directly.
  std::string& first = lines[0];
  first = device.GetDescription();
  // Added before the switch, so sizes put in front and notes added behind both surround it: a
  // description "Foo" with a multiplier of 2 becomes "Foo X 2" first. A multiplier of 1 is not
  // written.
  if (device.DischMult != 1)
    first += " X " + Unit("DischMult").FormatValue(device.DischMult, false);
  // V writes a value with its unit's label; N leaves the label off for table rows, where the
  // caption at the start of the line already carries it.
  const auto V = [this](const char* unit, double value) { return Unit(unit).FormatValue(value, true); };
  const auto N = [](const TUnit& unit, double value) { return unit.FormatValue(value, false); };
  // A row's caption and its unit's label: "Coef." alone for the label a weir coefficient lacks.
  const auto caption = [this](const std::string& text, const char* unit) { return Unit(unit).WithShortLabel(text); };
  // Each row adds its value to the line of its column.
  const auto row = [&](int line, const TUnit& unit, double value) {
    // Values are appended, so a case must set the line's caption before its first row. One pass
    // adds one value to each line of the table, which keeps the rating rows in step across the
    // lines.
    lines[line] += "  " + N(unit, value);
  };

  switch (device.DeviceType) {
    case TDeviceType::SCRWeir: {
      const auto& weir = static_cast<const TDevSCRWeir&>(device);
      std::string prefix = V("CrestLen", weir.Length) + " long ";
      if (weir.Rise() > 0) prefix += "x " + V("BoxDim", weir.Rise()) + " rise ";
      first = prefix + first;
      lines[1] = V("WeirCont", weir.Contractions) + " End Contraction(s)";
      if (weir.Height > 0) lines[2] = V("CrestLen", weir.Height) + " Crest Height";
      break;
    }
    case TDeviceType::BCRWeir: {
      const auto& weir = static_cast<const TDevBCRWeir&>(device);
      // The description is built from the inside out, each step adding text in front: breadth,
      // then profile, then length and side slope. The finished line therefore reads length, side
      // slope, profile, breadth, description, and changing the order of the steps changes the
      // order of the words.
      if (weir.Breadth > 0) first = " x " + V("CrestLen", weir.Breadth) + " breadth " + first;
      if (!weir.Profile.empty()) first = " (Profile " + weir.Profile + ") " + first;
      std::string length = V("CrestLen", weir.Length) + " long ";
      if (weir.SideZ > 0) length += " + " + V("SideZ", weir.SideZ) + " SideZ ";
      first = length + first;
      lines[1] = caption("Head", "Elev");
      lines[2] = caption("Coef.", "WeirCoef");
      for (int i = 0; i < weir.StageCount(); ++i) {
        row(1, Unit("Elev"), weir.GetStage(i).Head);
        row(2, Unit("WeirCoef"), weir.GetStage(i).Coef);
      }
      break;
    }
    case TDeviceType::SCVWeir:
    case TDeviceType::Breach: {
      // Breach shares this case, which relies on a TDevBreach also being a TDevSCVWeir.
      const auto& weir = static_cast<const TDevSCVWeir&>(device);
      const bool breach = device.DeviceType == TDeviceType::Breach;
      std::string prefix;
      if (weir.Angle > 0) prefix = V("NAngle", weir.Angle) + " ";
      if (weir.Length > 0)
        prefix += (prefix.empty() ? "" : "x ") + V("CrestLen", weir.Length) + (breach ? " wide " : " long ");
      // A breach shows its height even when it is 0; a weir shows a rise only when it has one.
      if (breach || weir.Rise() > 0)
        prefix += "x " + V("BoxDim", weir.Rise()) + (breach ? " high " : " rise ");
      first = prefix + first;
      if (!breach) {
        // The second coefficient is derived and not stored: a Cv of 2.5 is written with C as 1.25
        // x 2.5 = 3.125, before the unit's rounding.
        lines[1] = "Cv= " + V("WeirCoef", weir.C) + " (C= " + V("WeirCoef", 1.25 * weir.C) + ")";
        // This leaves the switch, so the lines below are written for a breach alone.
        break;
      }
      const auto& dam = static_cast<const TDevBreach&>(device);
      lines[1] = "C= " + V("WeirCoef", dam.C);
      // The top is the invert plus the rise: 100 and 5 give a top of 105 and a bottom of 100.
      lines[2] = "Top of breach = " + V("Elev", dam.Invert() + dam.Rise()) +
                 "  Bottom of breach = " + V("Elev", dam.Invert());
      // A nonzero StartElev means the breach is set off by the water surface; with 0 the start
      // time is written instead.
      lines[3] = "Breach starts at " +
                 (dam.StartElev != 0 ? V("Elev", dam.StartElev) + " WSE" : V("RealTime", dam.StartTime)) +
                 " and develops over " + V("TimeInc", dam.BreachTime);
      break;
    }
    case TDeviceType::CustWeir: {
      const auto& weir = static_cast<const TDevCustWeir&>(device);
      first += ", Cv= " + V("WeirCoef", weir.C) + " (C= " + V("WeirCoef", 1.25 * weir.C) + ")";
      // Only the caption depends on the invert. The stage values are printed as stored, read as
      // heads when an invert is set and as elevations when it is 0.
      lines[1] = caption(weir.Invert() != 0 ? "Head" : "Elev. ", "Elev");
      lines[2] = caption("Width", "BoxDim");
      for (int i = 0; i < weir.StageCount(); ++i) {
        row(1, Unit("Elev"), weir.GetStage(i).Elev);
        row(2, Unit("BoxDim"), weir.GetStage(i).Width);
      }
      break;
    }
    case TDeviceType::AsymWeir: {
      const auto& weir = static_cast<const TDevAsymWeir&>(device);
      first += ", C= " + V("WeirCoef", weir.C);
      lines[1] = caption("Offset", "Elev");
      // As for the custom weir, an invert of 0 turns the heights into elevations in the caption
      // only.
      lines[2] = caption(weir.Invert() != 0 ? "Height" : "Elev. ", "Elev");
      for (int i = 0; i < weir.StationCount(); ++i) {
        row(1, Unit("Elev"), weir.GetStation(i).Station);
        row(2, Unit("Elev"), weir.GetStation(i).Elev);
      }
      break;
    }
    case TDeviceType::Channel: {
      // The reach may be null, and then the line says so instead of naming it.
      const TReach* reach = static_cast<const TDevChannel&>(device).ReceivingReach();
      lines[1] = reach ? "using " + reach->TypeName() + " " + reach->Number + ": " + reach->Name
                       : "(not connected to a reach!)";
      break;
    }
    case TDeviceType::Delayed: {
      const auto& gate = static_cast<const TDevDelayed&>(device);
      const TOrificeOpening& opening = gate.GateOpening;
      // A diameter above 0 decides for a round opening; otherwise width and height are used.
      first = (opening.Diam > 0 ? V("Diam", opening.Diam)
                                : V("Diam", opening.Width) + " x " + V("Diam", opening.Height)) +
              " " + first;
      lines[1] = "  C= " + V("UnityCoef", gate.C) + "  ";
      if (gate.Trigger != 0) lines[2] = "Trigger at " + V("Elev", gate.Trigger) + "  ";
      // Appended because the trigger may already be on this line; without a trigger the delay
      // stands alone.
      if (gate.Delay > 0) lines[2] += "Delay " + V("RealTime", gate.Delay);
      // A range above 0 describes a gate that moves by that amount, with the rotary flag choosing
      // the verb. The angular velocity and starting position are added only when the movement
      // takes time, and without a range just the opening time is written.
      if (gate.Range > 0) {
        lines[3] = std::string(gate.Rotary ? "Rotate " : "Lower ") + V("Diam", gate.Range) +
                   " to invert over " + V("RealTime", gate.Opening);
        if (gate.Opening > 0) {
          if (gate.Angular) lines[3] += "  at constant angular velocity";
          if (gate.StartAtWSE) lines[4] = "Starting at current WSE";
        }
      } else {
        lines[3] = "Open over " + V("RealTime", gate.Opening);
      }
      if (gate.TimeStep > 0) lines[5] = "Update position every " + V("RealTime", gate.TimeStep);
      break;
    }
    case TDeviceType::Orifice: {
      const auto& orifice = static_cast<const TDevOrifice&>(device);
      // Width and height are marked W and H unless the orifice is horizontal; the row spacing
      // below follows the same test.
      const bool inPlane = orifice.Plane != TOrientation::Horiz;
      const std::string w = inPlane ? " W" : "";
      const std::string h = inPlane ? " H" : "";
      // A custom plane is given by its angle, other planes by name. \xB0 is the degree sign as a
      // single Latin-1 byte, so this text is not UTF-8; the space after it also ends the hex
      // escape.
      std::string prefix = orifice.Plane == TOrientation::Custom
                               ? FloatToStrG(orifice.Angle) + "\xB0 "
                               : OrientationToStr(orifice.Plane) + ". ";
      prefix += OpeningText(Unit("Diam"), orifice.Opening, w, h) + " ";
      // With several rows, the orifices counted in the description are columns, so 3 orifices and
      // a RowMult of 4 read as 3 columns by 4 rows.
      if (orifice.RowMult != 1 && orifice.OrificeCount() > 1) prefix += " columns";
      first = prefix + first;
      if (orifice.RowMult != 1) {
        lines[1] = "X " + IntToStr(orifice.RowMult) + " rows";
        if (inPlane) lines[1] += " with " + V("Diam", orifice.RowSpace) + " cc spacing";
      }
      // Appended, since the row text may already be on this line.
      lines[1] += " C= " + V("UnityCoef", orifice.C);
      if (orifice.HasSecondOpening()) {
        double open = 0, grate = 0, ratio = 0;
        // Fills all three by reference, but only the ratio is written.
        orifice.OpeningArea(open, grate, ratio);
        lines[1] += " in " + OpeningText(Unit("Diam"), orifice.Grate, w, h) + " Grate" + " (" +
                    V("FlowAtten", ratio) + " open area)";
      }
      if (orifice.WeirFlow) lines[2] = "Limited to weir flow at low heads";
      break;
    }
    case TDeviceType::Culvert: {
      auto& culvert = static_cast<TDevCulvert&>(device);
      TPipe& barrel = culvert.Barrel;
      const TPipeShapeText shape = barrel.ShapeText();
      // No spaces are added between these parts, so any spacing must come from the shape text
      // itself.
      first = shape.Size + shape.ShapeName + " " + first + shape.FillText;
      // An empty entrance description is dropped together with its comma.
      lines[1] = "L= " + V("ReachLen", barrel.Length) + "   " +
                 (barrel.Entrance.empty() ? "" : barrel.Entrance + ",  ") + "Ke= " + V("Ke", barrel.Ke);
      lines[2] = "Inlet / Outlet Invert= " + V("Elev", barrel.Invert) + " / " +
                 V("Elev", barrel.OutletInvert) + "   S= " + V("SlopeA", barrel.Slope()) +
                 "   Cc= " + V("UnityCoef", barrel.CC);
      lines[3] = "n= " + V("n", barrel.Mannings.N) +
                 (barrel.Mannings.Desc.empty() ? "" : "  " + barrel.Mannings.Desc) +
                 ",  Flow Area= " + V("ChambArea", barrel.FullFlowProps().Area);
      break;
    }
    case TDeviceType::Tube: {
      const auto& tube = static_cast<const TDevTube&>(device);
      lines[1] = V("SmallDiam", tube.OrifDiam) + " Diameter,  C= " + V("UnityCoef", tube.OrifCoef);
      if (tube.TrickDiam > 0) lines[1] += ",  " + V("SmallDiam", tube.TrickDiam) + " Trickle Diameter";
      if (tube.Length > 0)
        lines[2] = V("ReachLen", tube.Length) + " Long Tube,  Hazen-Williams C= " + V("Chw", tube.DischCoef);
      // A discharge elevation of 0 means none was given, and the line stays empty.
      if (tube.DischElev != 0)
        lines[3] = "Inlet / Outlet Elev. = " + V("Elev", tube.Invert()) + " / " + V("Elev", tube.DischElev);
      if (tube.StartElev > 0) lines[4] = "Starts@" + V("Elev", tube.StartElev);
      // Appended to the start elevation, or alone on the line when there is none.
      if (tube.IsTimeDependent()) lines[4] += "   Breaks@" + V("Elev", tube.BreakElev);
      break;
    }
    case TDeviceType::Pump: {
      const auto& pump = static_cast<const TDevPump&>(device);
      lines[1] = "Discharges@" + V("Elev", pump.DischElev);
      if (pump.IsTimeDependent()) lines[1] += "  Turns Off<" + V("Elev", pump.OffElev);
      if (pump.MaxElev != 0) lines[1] += "  Cutoff>" + V("Elev", pump.MaxElev);
      if (pump.PriGroup) lines[1] += "  (Priority Group)";
      if (pump.DischLen > 0)
        lines[2] = V("Diam", pump.DischDiam) + " Diam. x " + V("ReachLen", pump.DischLen) +
                   " Long Discharge,  Hazen-Williams C= " + V("Chw", pump.DischCoef);
      // A locked pump keeps the settings above but shows none of its rating table, so entries 3 to
      // 6 stay empty.
      if (pump.Locked) break;
      // The captions make the table read downwards as a sum, head minus loss equals lift, for each
      // flow.
      lines[3] = caption(" Flow", "PumpFlow") + "=";
      lines[4] = caption(" Head", "PumpHead") + "=";
      lines[5] = caption("-Loss", "PumpHead") + "=";
      lines[6] = caption("=Lift", "PumpHead") + "=   ";
      for (int i = 0; i < pump.StageCount(); ++i) {
        const TPumpStage& stage = pump.GetStage(i);
        row(3, Unit("PumpFlow"), stage.Flow);
        row(4, Unit("PumpHead"), stage.Head);
        row(5, Unit("PumpHead"), stage.Loss);
        row(6, Unit("PumpHead"), stage.NetHead);
      }
      // Only the last stage's loss is tested: when it is 0, the loss and lift lines are both
      // removed and flow and head remain. The count is checked first because an empty table would
      // give the index -1.
      if (pump.StageCount() > 0 && pump.GetStage(pump.StageCount() - 1).Loss == 0)
        lines[5].clear(), lines[6].clear();
      break;
    }
    case TDeviceType::Constant: {
      const auto& constant = static_cast<const TDevConstant&>(device);
      first = V("SpecFlow", constant.Flow) + " " + first;
      // A phase-in of 0 is left out.
      if (constant.PhaseIn > 0) lines[1] = "Phase-In= " + V("Head", constant.PhaseIn);
      break;
    }
    case TDeviceType::Special: {
      const auto& special = static_cast<const TDevSpecial&>(device);
      // A locked device shows only its description, without its rating table.
      if (special.Locked) break;
      // The head loss flag comes first, then a nonzero invert, and only then is the column called
      // an elevation; the same Head field is printed in all three cases.
      lines[1] = caption(special.HeadLoss ? "Loss " : special.Invert() != 0 ? "Head " : "Elev. ", "Elev");
      lines[2] = caption("Disch.", "SpecFlow");
      for (int i = 0; i < special.StageCount(); ++i) {
        row(1, Unit("Elev"), special.GetStage(i).Head);
        row(2, Unit("SpecFlow"), special.GetStage(i).Flow);
      }
      break;
    }
    case TDeviceType::Exfilt: {
      const auto& exfilt = static_cast<const TDevExfilt&>(device);
      const std::string area = exfilt.AreaText(Unit("Elev"));
      const int mode = exfilt.ExfiltrationMode();
      // Mode 0 writes a flow and adds the area text directly, while modes 1 and 2 write a velocity
      // "over" that area. Another mode replaces the whole description, multiplier included.
      if (mode == 0)
        first = V("Flow1", exfilt.Flow) + " " + first + area;
      else if (mode == 1)
        first = V("ExfilVel", exfilt.Velocity) + " " + first + " over " + area;
      else if (mode == 2)
        first = V("ExfilVel", exfilt.Ksat) + " " + first + " over " + area;
      else
        first = "(Unknown exfiltration type)";
      if (mode == 2) lines[1] = "Conductivity to Groundwater Elevation = " + V("Elev", exfilt.GWelev);
      if (mode == 1 || mode == 2) lines[2] = exfilt.ExcludedAreaText(Node->AreaUnit());
      // Appended after the excluded area in modes 1 and 2; in mode 0 nothing comes before it on
      // this line.
      if (exfilt.PhaseIn > 0) lines[2] += "  Phase-In= " + V("Head", exfilt.PhaseIn);
      break;
    }
    case TDeviceType::FlowMatch: {
      const auto& match = static_cast<const TDevFlowMatch&>(device);
      // The matched node and outflow are named only when the project's routing check succeeds;
      // otherwise the device is shown as inactive.
      first += MyProject->CheckRoutingMethods() ? " => " + match.MatchNode + " " + match.MatchOutflow
                                                : std::string(" (inactive)");
      const TOrificeOpening& inlet = match.MatchOpening;
      lines[1] = "Inlet = " +
                 (inlet.Diam > 0 ? V("Diam", inlet.Diam) + " Diam"
                                 : V("Diam", inlet.Width) + " W" + " x " + V("Diam", inlet.Height) + " H") +
                 ", C= " + V("UnityCoef", match.C);
      break;
    }
    case TDeviceType::RockFill: {
      const auto& rock = static_cast<const TDevRockFill&>(device);
      first = V("BoxDim", rock.Length) + " long x " + V("BoxDim", rock.Breadth) + " breadth x " +
              V("BoxDim", rock.Height) + " high " + first;
      lines[1] = "Rock Diam.= " + V("SmallDiam", rock.RockDiam) + ", S.D.= " +
                 V("SmallDiam", rock.RockSD) + ", Voids= " + V("OpenSpace", rock.RockPor);
      break;
    }
    default:
      // Replaces the description and multiplier set at the top, and leaves the data lines empty.
      first = "(Unknown device type)";
  }
  return lines;
}

// Has to list exactly the types whose case above uses the row helper, so a new device with a
// rating table must be added here too. It goes by type alone: a locked pump or special device
// still counts as a table although it writes no rows.
bool TPondReportForm::DeviceLinesAreTables(TDeviceType type) {
  switch (type) {
    case TDeviceType::BCRWeir:
    case TDeviceType::CustWeir:
    case TDeviceType::AsymWeir:
    case TDeviceType::Pump:
    case TDeviceType::Special:
      return true;
    default:
      return false;
  }
}
