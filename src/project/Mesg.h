// Numbered calculation messages ("[28] Note: Updating ..."), the message log behind the one message
// window with its tags and project and node identities, and the model side of that window.
#pragma once

#include <cstdint>
#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

class TProject;
class TNode;
class TUnit;

// ---- Numbered messages: "[NN] Kind: text", help topic 9000 + NN ----

enum class TMesgKind : uint8_t { Note, Hint, Warning };

const char* MesgKindText(TMesgKind kind);  // "Note", "Hint", "Warning"
// "[" + NN (two digits) + "] " + kind + ": " + text. number must lie in 0..99.
std::string NumberedMessage(int number, TMesgKind kind, const std::string& text);
// The NN of a message or window line (characters 2 and 3); 0 when they are not digits.
int MesgNumber(const std::string& line);
inline int MesgHelpContext(int number) { return 9000 + number; }

// A stored node message as the window shows it, with the node's label ("Pond 3P") put in: without
// a colon, label + ": " + text; otherwise the text up to and including its first colon, a blank,
// the label, then at most 99 characters that follow the colon.
std::string FormatMessage(const std::string& label, const std::string& text);

// ---- Quantities in stored messages ----

// A quantity in a message kept after its calculation (a node's, a calculation's note): the value
// in calculation units under its unit's name, so that the message shows it in the units the
// project reports in when it is shown, not those of the day it was made. It stands in the text
// between control characters nobody types; ShownMesgText turns it into the unit's text.
std::string MesgQuantity(const std::string& unitName, double value, bool withLabel,
                         const std::string& shownNow);
// The same for a value shown with the unit's label.
std::string MesgQuantity(const TUnit& unit, double value);
// The text with each quantity in it shown as the project's unit of that name shows it now (as
// it was shown when made without a project, or where the project has no such unit).
std::string ShownMesgText(const std::string& text, const TProject* project);

// While one stands, TProject::FormatWithUnit on its thread writes its quantities as MesgQuantity
// does: for notes posted to the message window, so that they follow the report units too.
class TMesgQuantitiesScope {
public:
  TMesgQuantitiesScope();
  ~TMesgQuantitiesScope();
  TMesgQuantitiesScope(const TMesgQuantitiesScope&) = delete;
  TMesgQuantitiesScope& operator=(const TMesgQuantitiesScope&) = delete;

private:
  bool FWas;
};
bool MesgQuantitiesWanted();

// ---- Identities of projects and nodes in window lines ----

// A window line carries its project and node as 32-bit identities. An identity is handed out on
// first use and never again, not even after its object is gone, so a line left over from a deleted
// node can never be taken for a node created later at the same address. Owners call
// ForgetMesgIdentity from their destructors. 0 stands for none.
uint32_t MesgIdentity(const TProject* project);
uint32_t MesgIdentity(const TNode* node);
void ForgetMesgIdentity(const void* object);
TProject* FindMesgProject(uint32_t identity);  // none when unknown, forgotten or not a project
TNode* FindMesgNode(uint32_t identity);        // none when unknown, forgotten or not a node

// ---- Window lines ----

// A window line is the posted text followed by a 16-character tag: the project's then the node's
// identity, each as 8 upper-case hexadecimal digits.
inline constexpr std::size_t MesgTagLength = 16;
std::string MesgTag(const TProject* project, const TNode* node);
// The line as shown, copied and printed: without its tag (empty for a line shorter than a tag).
std::string MesgLineText(const std::string& line);

// What a window line refers to.
struct TMesgItems {
  int HelpNumber = 0;         // NN of the line, 0 when none
  TProject* Project = nullptr;
  TNode* Node = nullptr;
  std::string EntityID;       // the word after "EntityID ", empty when absent
};

// Decodes a line. The project counts only while the main window still has it open (which makes it
// the current project); the node only while it is in that project's node list. A line that is too
// short or whose tag is not hexadecimal refers to nothing.
TMesgItems DecodeMesgLine(const std::string& line);

// ---- The window, as the model sees it ----

// The message window's list and progress bar. Implementations show what they are told; the log
// decides what the list holds and when the window is told (TMesgBatch).
class TMesgWindow {
public:
  virtual ~TMesgWindow() = default;
  virtual void ResetLines(const std::string& caption) = 0;  // empty the list, set the caption
  // Appends tagged lines, in order: everything posted since the window was last told.
  virtual void AddLines(std::span<const std::string> lines) = 0;
  virtual void ShowLastLine() = 0;  // show the window, restore it from minimized, scroll to the end
  // Paints what changed as soon as the interface runs (a calculation lets it between nodes): a
  // window nobody sees paints nothing.
  virtual void Repaint() = 0;
  virtual void SetProgressPosition(int position) = 0;  // MesgProgressMin..MesgProgressMax
  // Shows the way to stop the calculation under way, or hides it once none is.
  virtual void ShowStop(bool /*shown*/) {}
  // A line posted that says what the program did to the user's files on its own: a window that is
  // never shown (an unattended run) says it where the run's output goes.
  virtual void Tell(const std::string& /*line*/) {}
};

inline constexpr int MesgProgressMin = 0;
inline constexpr int MesgProgressMax = 200;

// Records what it is told, for tests and for checking a run headless.
class TRecordingMesgWindow : public TMesgWindow {
public:
  void ResetLines(const std::string& caption) override;
  void AddLines(std::span<const std::string> lines) override {
    Lines.insert(Lines.end(), lines.begin(), lines.end());
    ++AddCount;
  }
  void ShowLastLine() override { ++ShowCount; }
  void Repaint() override { ++RepaintCount; }
  void SetProgressPosition(int position) override { Progress.push_back(position); }
  void ShowStop(bool shown) override { Stops.push_back(shown); }
  void Tell(const std::string& line) override { Told.push_back(line); }
  std::vector<std::string> Texts() const;  // the lines without tags

  std::string Caption = "Messages";
  std::vector<std::string> Lines;  // tagged, as added since the last reset
  int ResetCount = 0;
  int AddCount = 0;  // batches of lines added
  int ShowCount = 0;
  int RepaintCount = 0;
  std::vector<int> Progress;  // every position set, in order
  std::vector<bool> Stops;    // every showing and hiding of the stop, in order
  std::vector<std::string> Told;  // every line told (Tell), in order
};

// What the window's commands need from the rest of the program, beyond the main window service.
// The shell installs its own; the default does what the model can and nothing else.
class TMesgHost {
public:
  virtual ~TMesgHost() = default;
  virtual TProject* CurrentProject() { return nullptr; }  // the main window's current project
  virtual void SelectNodeOnly(TNode* node);                // select it alone on the diagram
  virtual void EditNode(TNode* node);                      // the node's editor
  virtual void ShowNodeReport(TNode* /*node*/) {}
  // Highlights (forced) or finds a drawing entity through the project's drawing link.
  virtual void TrackDrawingEntity(TProject* /*project*/, const std::string& /*id*/) {}
  virtual void FindDrawingEntity(TProject* /*project*/, const std::string& /*id*/) {}
  // Sorts the project's nodes by type and number and posts each node's stored messages.
  virtual void PostAllNodeMessages(TProject* project);
};

TMesgHost& MesgHost();
void SetMesgHost(TMesgHost* host);  // not owned; null puts the default back

// ---- The message log: what the window's list holds ----

// One category ("Current", "All") of one project at a time. Posting does nothing while no window
// is installed. Outside a batch the window is told of each post at once; within one (long work:
// a calculation, Show All) posts and progress are kept and reach the window together, at most
// every DisplayInterval (ShowWhenDue) and in full as the outermost batch ends.
class TMesgLog {
public:
  // Seconds on a clock that never goes back; tests give one of their own.
  using TClock = double (*)();
  // How often the window is told at most while a batch runs: a few times a second is what a
  // person follows, and a window painted per node costs more than the hydrology.
  static constexpr double DisplayInterval = 0.25;

  TMesgLog();

  // Installs the window (not owned) and starts an empty list titled "Messages"; null removes it.
  void SetWindow(TMesgWindow* window);

  // Tells the window a line (TMesgWindow::Tell); nothing while there is none.
  void Tell(const std::string& line) {
    if (Window != nullptr) Window->Tell(line);
  }
  // See ShowCalcMessage.
  void Post(const std::string& text, TProject* project, TNode* node, const std::string& category,
            bool unique);
  // When the list shows that project: empty it under "Current" and forget the project.
  void ClearProject(TProject* project);
  // Shows the list again when it holds that project's lines, each quantity in them in the units
  // the project reports in now (after a change of its report units).
  void ShowAgain(const TProject* project);
  // Appends " - Grouped" to the caption once, drops lines without text and sorts the rest once
  // alphabetically, so they group by number and kind.
  void Group();
  // Empties the list, forgets the project and, with a current project, posts every node's stored
  // messages under "All".
  void ShowAll();
  void SetProgress(double fraction);
  // Makes room for up to that many more lines at once. Lines posted in a batch (a run over
  // threads shows every node's at its end) would otherwise grow the list step by step, each
  // step leaving the room of the one before behind, unused until the next calculation.
  void Reserve(std::size_t more) { FLines.reserve(FLines.size() + more); }

  // Batches nest; a stoppable one (a calculation) has the window show its stop while it runs.
  void BeginBatch(bool stoppable);
  void EndBatch(bool stoppable);
  bool Batching() const { return FBatches > 0; }
  // Tells the window every line and the progress it has not been told, and has it repaint.
  void ShowNow();
  // ShowNow when DisplayInterval has passed since the window was last told, or since the
  // outermost batch began; true when the interval had passed.
  bool ShowWhenDue();
  // Null puts the steady clock back.
  void SetClock(TClock clock);

  const std::vector<std::string>& Lines() const { return FLines; }  // tagged
  const std::string& Caption() const { return FCaption; }
  TProject* MesgProject() const { return FProject; }

private:
  void Reset(const std::string& caption, TProject* project);
  void AlertFirstWarning(const std::string& line, TProject* project);
  // Shows at once outside a batch; within one, the window waits for ShowWhenDue or the end.
  void Changed();
  // Tells the window the lines, each quantity in them shown in its project's units now.
  void AddShownLines(std::span<const std::string> lines);

  TMesgWindow* Window = nullptr;
  std::string FCaption = "Messages";
  TProject* FProject = nullptr;
  std::vector<std::string> FLines;
  std::size_t FShownLines = 0;  // FLines[0, FShownLines) are in the window
  int FProgress = MesgProgressMin;
  bool FProgressSet = false;  // since the window was last told
  int FBatches = 0;
  int FStoppableBatches = 0;
  bool FStopShown = false;
  TClock FClock;
  double FShownAt = 0;  // on FClock
  // The lines FLines[0, FIndexed) for the unique check of a post, brought up to date only when a
  // post asks: most posts are not unique and need no index.
  std::unordered_set<std::string> FLineSet;
  std::size_t FIndexed = 0;
  // The line of the last unique post, which the list holds: a run posts the same hint for many
  // nodes, found here without a look-up among all lines.
  std::string FLastUnique;
};

// The program's one message log.
TMesgLog& MessageLog();

// Keeps the message window's posts and progress as a batch for its life (TMesgLog).
class TMesgBatch {
public:
  explicit TMesgBatch(bool stoppable = false) : FStoppable(stoppable) {
    MessageLog().BeginBatch(stoppable);
  }
  ~TMesgBatch() { MessageLog().EndBatch(FStoppable); }
  TMesgBatch(const TMesgBatch&) = delete;
  TMesgBatch& operator=(const TMesgBatch&) = delete;

private:
  bool FStoppable;
};

// Installs a window for the life of the object, then removes it (tests use it).
class TMesgWindowScope {
public:
  explicit TMesgWindowScope(TMesgWindow& window) { MessageLog().SetWindow(&window); }
  ~TMesgWindowScope() { MessageLog().SetWindow(nullptr); }
  TMesgWindowScope(const TMesgWindowScope&) = delete;
  TMesgWindowScope& operator=(const TMesgWindowScope&) = delete;
};

// ---- The entry points ----

// The single way to put a line into the message window. Nothing happens while there is no window.
// The list starts afresh (titled category + " Messages") when the category changes, the text is
// empty, or a project is given that is not the list's. A non-empty text is appended with its tag
// (unique: not when the identical line is there already) and the window shown at its end. The
// first line of a project that holds "Warning", posted while a calculation runs (a stoppable
// batch), pops the "Calculation Warnings Have Occurred!" alert once for that project.
void ShowCalcMessage(const std::string& text, TProject* project, TNode* node,
                     const std::string& category, bool unique);
// Note [05]: what the program did to the user's files on its own (a save's leftover removed, a
// file kept with the permissions its file system gave it). Posted as a note, and told
// (TMesgWindow::Tell) so that a run nobody watches says it too.
void ShowFileNote(const std::string& text);
// Called when a project closes: a list showing it is emptied.
void ClearProjectMessages(TProject* project);
// Progress bar at round(MesgProgressMax x fraction), clipped to the bar, shown as posts are.
void SetCalcProgress(double fraction);
// a / b, or 0 when b <= 0.
void SetCalcProgressRatio(double a, double b);
