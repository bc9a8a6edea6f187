// What the project model asks of the application shell, the report windows and the drawing link,
// as small interfaces with do-nothing defaults. The shell installs its own at start-up; tests and
// batch runs keep the defaults or install fakes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/PXTypes.h"

class TProject;
class TNode;
class TReportWindow;
struct TPickNode;

// The main window as the model sees it.
class TMainWindowService {
public:
  virtual ~TMainWindowService() = default;
  // False when the project is none or not open in the main window; else makes it current.
  virtual bool ActivateProject(TProject* /*project*/) { return false; }
  // Centres the diagram on the node, selects it when asked, highlights it in a linked drawing.
  virtual void PanToNode(TNode* /*node*/, bool /*select*/) {}
  // Opens the project's calculation settings dialog modally.
  virtual void ShowCalcSettings(TProject* /*project*/) {}
  // Drops every reference the main window holds to a node that is being destroyed.
  virtual void ForgetNode(TNode* /*node*/) {}
  // When the project is the current one: reloads the event list (reload) or only reselects.
  virtual void RefreshEventSelector(TProject* /*project*/, bool /*reload*/) {}
  // Runs show once the paint under way has ended (at once without a main window): a warning
  // found while drawing must not open a dialog from inside a paint.
  virtual void ShowAfterPaint(std::function<void()> show) { show(); }
  // Opens the merge settings dialog; result 2 (cancel) stops a merge, 1 goes on.
  virtual int ShowMergeSettings() { return 1; }
  // Asks for another name and saves the project under it, as the Save As command does. False
  // when the user cancels or the save fails (shown); always false without a main window.
  virtual bool SaveProjectAs(TProject* /*project*/) { return false; }
  // Shows the node picker modally for the project, preset to the pick's number and type, with
  // the mode flags (1 create, 2 select existing, 4 routing types only, 8 renumber) and a caption
  // (empty: the picker's own). True on OK, with the chosen number and type in the pick.
  virtual bool PickNode(TProject* /*project*/, TPickNode& /*pick*/, int /*mode*/,
                        const std::string& /*caption*/) {
    return false;
  }
  // The main window's automatic-calculation flag: changes are recalculated at once for open
  // report windows while it is on. Off without a main window.
  virtual bool AutoCalc() const { return false; }
  // Switches automatic calculation on or off; switching it on recalculates the current project.
  virtual void SetAutoCalc(bool /*on*/) {}
  // Returns once no start-up splash screen is showing.
  virtual void WaitWhileSplashShown() {}
  // Brings the program's window to the front (restored when minimised), as before showing an
  // error of the drawing link, whose own window may stand over it.
  virtual void BringApplicationToFront() {}
  // A new report window for the node (the report of its type; none for a type without one), or
  // with no node the project overview report. The caller lists it with its node or project.
  // The default asks the installed report-window factory (none: no window).
  virtual TReportWindow* CreateReport(TProject* project, TNode* node);
};

// Makes the report windows: the interface installs its own at program start.
using TReportWindowFactory = TReportWindow* (*)(TProject* project, TNode* node);
// Installs the factory (null: none) and returns the previous one.
TReportWindowFactory SetReportWindowFactory(TReportWindowFactory factory);

// One open report window (of a node or of a project).
class TReportWindow {
public:
  virtual ~TReportWindow() = default;
  // Rebuilds titles, units, charts and tables from the current results.
  virtual void UpdateReport() {}
  // Shows the window as waiting for a recalculation.
  virtual void ShowUpdating() {}
  // Takes the window out of its node's or project's list and releases it.
  virtual void CloseAndRelease() {}
  virtual void Show() {}
  virtual void Minimize() {}
  virtual void Restore() {}  // normal state, brought to the front
  // The state of the all-events Update button; switching it on clears per-event results.
  virtual void SetCalcEvents(bool /*on*/) {}
  // Drops every reference to a node on its way out, touching nothing of it: the node is no
  // longer listed, and the refresh that follows comes once it has gone.
  virtual void ForgetNode(TNode* /*node*/) {}
};

// The open report windows of a node or of the project, oldest first.
using TReportWindowList = std::vector<TReportWindow*>;

// Closes every window, newest first; a window that does not take itself out of the list is taken
// out all the same.
void CloseReportWindows(TReportWindowList& windows);
// Updates every window when its results are calculated, else shows it as updating. A window that
// leaves the list meanwhile (closed while another one refreshed) is skipped.
void RefreshReportWindows(const TReportWindowList& windows, bool calculated);
// Runs the action (Minimize, Restore) on every window, newest first.
void ForEachReportNewestFirst(const TReportWindowList& windows, void (TReportWindow::*action)());

// The link to a drawing program, as far as nodes use it.
class TDrawingLinkService {
public:
  virtual ~TDrawingLinkService() = default;
  // Highlights (on) or unhighlights the drawing entities with these identifiers.
  virtual void HighlightEntities(TProject* /*project*/, const TDynamicStringArray& /*ids*/,
                                 bool /*on*/) {}
};

// Date and time as days since 30 December 1899 with the time of day as the fraction.
class TClockService {
public:
  virtual ~TClockService() = default;
  virtual double Now() const;  // the system clock
  // Days on a clock that runs forward at a steady pace and is never set (the monotonic clock),
  // from an arbitrary start of 1 day or more: what waits are measured on, so that a wall clock
  // set back (by hand, by a time server) stops none of them.
  virtual double Elapsed() const;
};

// The installed shell services. Never null: each slot falls back to its do-nothing default.
struct TShellServices {
  TMainWindowService* MainWindow;
  TDrawingLinkService* DrawingLink;
  TClockService* Clock;
};

TShellServices& ShellServices();
// Puts every slot back to its default (tests call it between cases).
void ResetShellServices();

// Shorthands for the common questions.
inline bool AutoCalcOn() { return ShellServices().MainWindow->AutoCalc(); }
inline double NowDateTime() { return ShellServices().Clock->Now(); }
inline double ElapsedDays() { return ShellServices().Clock->Elapsed(); }
inline void WaitWhileSplashShown() { ShellServices().MainWindow->WaitWhileSplashShown(); }
