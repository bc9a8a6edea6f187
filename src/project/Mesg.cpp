// Numbered calculation messages, the identities carried in window lines, and the message log that
// decides what the message window lists.
#include "project/Mesg.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "project/CalcPosts.h"
#include "project/Project.h"
#include "project/ShellServices.h"
#include "project/Uunits.h"
#include "project/Utils.h"

namespace {

constexpr const char* GroupedSuffix = " - Grouped";
constexpr int AlertHelpContext = 9000;
constexpr int AlertSuppressBit = 2;
constexpr const char* AlertText =
    "Calculation Warnings Have Occurred!\r\rThese messages MAY indicate that your\rresults are "
    "INVALID.  For details, click\ron any line in the message window.\r\rTip: Resolve any "
    "\"storage exceeded\"\ror \"oscillation\" warnings first, since\rthey can trigger other "
    "messages.";

// The marks of a quantity in a message (MesgQuantity): characters no message or name holds.
constexpr char QuantityStart = '\x01', QuantityPart = '\x02', QuantityEnd = '\x03';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char AsciiUpper(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

bool IsHexDigit(char c) { return IsDigit(c) || (AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'F'); }

// Ordering of a sorted list box: without regard to ASCII case; stable sorting keeps ties in order.
bool LessWithoutCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = AsciiUpper(a[i]);
    const unsigned char cb = AsciiUpper(b[i]);
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// ---- Identities ----

enum class TIdentityKind : uint8_t { Project, Node };

struct TIdentityEntry {
  uint32_t Identity;
  TIdentityKind Kind;
};

class TIdentityTable {
public:
  uint32_t IdentityOf(const void* object, TIdentityKind kind) {
    if (object == nullptr) return 0;
    const auto found = ByObject.find(object);
    if (found != ByObject.end() && found->second.Kind == kind) return found->second.Identity;
    if (found != ByObject.end()) ByIdentity.erase(found->second.Identity);
    // Handed out once: counting on never reaches an identity already used (2^32 - 1 of them).
    assert(Next != 0 && "message identities exhausted");
    const uint32_t identity = Next++;
    ByObject[object] = {identity, kind};
    ByIdentity[identity] = {const_cast<void*>(object), kind};
    return identity;
  }

  void Forget(const void* object) {
    const auto found = ByObject.find(object);
    if (found == ByObject.end()) return;
    ByIdentity.erase(found->second.Identity);
    ByObject.erase(found);
  }

  void* Find(uint32_t identity, TIdentityKind kind) const {
    const auto found = ByIdentity.find(identity);
    if (found == ByIdentity.end() || found->second.Kind != kind) return nullptr;
    return found->second.Object;
  }

private:
  struct TObjectEntry {
    void* Object;
    TIdentityKind Kind;
  };
  uint32_t Next = 1;
  std::unordered_map<const void*, TIdentityEntry> ByObject;
  std::unordered_map<uint32_t, TObjectEntry> ByIdentity;
};

TIdentityTable& Identities() {
  static TIdentityTable table;
  return table;
}

// Appends the identity as 8 upper-case hexadecimal digits.
void AppendHexIdentity(std::string& text, uint32_t identity) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  char digits[8];
  for (int i = 7; i >= 0; --i) {
    digits[i] = Digits[identity & 0xF];
    identity >>= 4;
  }
  text.append(digits, sizeof digits);
}

// The text followed by the tag of the project and node.
std::string TaggedLine(const std::string& text, const TProject* project, const TNode* node) {
  // A node met for the first time takes its identity before a project met for the first time,
  // as identities have always been handed out.
  const uint32_t nodeIdentity = MesgIdentity(node);
  const uint32_t projectIdentity = MesgIdentity(project);
  std::string line;
  line.reserve(text.size() + MesgTagLength);
  line = text;
  AppendHexIdentity(line, projectIdentity);
  AppendHexIdentity(line, nodeIdentity);
  return line;
}

// False unless the 8 characters are hexadecimal digits.
bool ParseHexIdentity(std::string_view text, uint32_t& identity) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (!IsHexDigit(c)) return false;
  return std::from_chars(text.data(), text.data() + text.size(), identity, 16).ec == std::errc{};
}

bool ProjectHasNode(const TProject& project, const TNode* node) {
  return std::find(project.Nodes.begin(), project.Nodes.end(), node) != project.Nodes.end();
}

std::string EntityIDOf(const std::string& line) {
  static constexpr std::string_view Marker = "EntityID ";
  const std::size_t at = line.find(Marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + Marker.size();
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whether the caption, without the grouping mark, is category + " Messages": grouping does not
// start a new list.
bool CaptionOfCategory(std::string_view caption, std::string_view category) {
  static constexpr std::string_view Messages = " Messages";
  if (caption.ends_with(GroupedSuffix))
    caption.remove_suffix(std::string_view(GroupedSuffix).size());
  return caption.size() == category.size() + Messages.size() && caption.starts_with(category) &&
         caption.ends_with(Messages);
}

TMesgHost DefaultHost;
TMesgHost* InstalledHost = &DefaultHost;

}  // namespace

// ---- Numbered messages ----

const char* MesgKindText(TMesgKind kind) {
  switch (kind) {
    case TMesgKind::Note: return "Note";
    case TMesgKind::Hint: return "Hint";
    case TMesgKind::Warning: return "Warning";
  }
  return "Note";
}

std::string NumberedMessage(int number, TMesgKind kind, const std::string& text) {
  assert(number >= 0 && number <= 99 && "message numbers have two digits");
  std::string message = "[";
  message += static_cast<char>('0' + number / 10 % 10);
  message += static_cast<char>('0' + number % 10);
  message += "] ";
  message += MesgKindText(kind);
  message += ": ";
  message += text;
  return message;
}

int MesgNumber(const std::string& line) {
  if (line.size() < 3 || !IsDigit(line[1]) || !IsDigit(line[2])) return 0;
  return (line[1] - '0') * 10 + (line[2] - '0');
}

std::string FormatMessage(const std::string& label, const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return label + ": " + text;
  // A quantity counts as what it shows: the cut never falls inside one.
  std::size_t end = colon + 1;
  for (std::size_t shown = 0; end < text.size() && shown < 99; ++shown) {
    const std::size_t quantityEnd =
        text[end] == QuantityStart ? text.find(QuantityEnd, end) : std::string::npos;
    end = quantityEnd == std::string::npos ? end + 1 : quantityEnd + 1;
  }
  return text.substr(0, colon + 1) + " " + label + text.substr(colon + 1, end - colon - 1);
}

// ---- Quantities ----

std::string MesgQuantity(const std::string& unitName, double value, bool withLabel,
                         const std::string& shownNow) {
  char number[40];
  const auto [end, error] = std::to_chars(number, number + sizeof number, value, std::chars_format::hex);
  std::string quantity(1, QuantityStart);
  quantity += unitName;
  quantity += QuantityPart;
  quantity.append(number, error == std::errc() ? end : number);
  quantity += QuantityPart;
  quantity += withLabel ? 'L' : 'N';
  quantity += QuantityPart;
  quantity += shownNow;
  quantity += QuantityEnd;
  return quantity;
}

std::string MesgQuantity(const TUnit& unit, double value) {
  return MesgQuantity(unit.Name(), value, true, unit.FormatValue(value, true));
}

namespace {
thread_local bool QuantitiesWanted = false;
}  // namespace

TMesgQuantitiesScope::TMesgQuantitiesScope() : FWas(std::exchange(QuantitiesWanted, true)) {}
TMesgQuantitiesScope::~TMesgQuantitiesScope() { QuantitiesWanted = FWas; }
bool MesgQuantitiesWanted() { return QuantitiesWanted; }

std::string ShownMesgText(const std::string& text, const TProject* project) {
  std::size_t start = text.find(QuantityStart);
  if (start == std::string::npos) return text;
  std::string shown = text.substr(0, start);
  while (start != std::string::npos) {
    const std::size_t end = text.find(QuantityEnd, start);
    if (end == std::string::npos) break;
    // name, value, label flag, the text when made
    std::string_view parts[4];
    std::size_t from = start + 1;
    for (int k = 0; k < 4; ++k) {
      const std::size_t to = k < 3 ? std::min(text.find(QuantityPart, from), end) : end;
      parts[k] = std::string_view(text).substr(from, to - from);
      from = std::min(to + 1, end);
    }
    std::string quantity(parts[3]);
    double value = 0;
    const auto parsed = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), value,
                                        std::chars_format::hex);
    if (project != nullptr && parsed.ec == std::errc() && !parts[0].empty()) {
      try {
        quantity = project->GetUnit(std::string(parts[0])).FormatValue(value, parts[2] == "L");
      } catch (const std::exception&) {
        // A unit the project no longer knows shows the quantity as it was made.
      }
    }
    shown += quantity;
    const std::size_t next = text.find(QuantityStart, end + 1);
    shown.append(text, end + 1, (next == std::string::npos ? text.size() : next) - end - 1);
    start = next;
  }
  return shown;
}

// ---- Identities ----

uint32_t MesgIdentity(const TProject* project) {
  return Identities().IdentityOf(project, TIdentityKind::Project);
}

uint32_t MesgIdentity(const TNode* node) {
  return Identities().IdentityOf(node, TIdentityKind::Node);
}

void ForgetMesgIdentity(const void* object) { Identities().Forget(object); }

TProject* FindMesgProject(uint32_t identity) {
  return static_cast<TProject*>(Identities().Find(identity, TIdentityKind::Project));
}

TNode* FindMesgNode(uint32_t identity) {
  return static_cast<TNode*>(Identities().Find(identity, TIdentityKind::Node));
}

// ---- Window lines ----

std::string MesgTag(const TProject* project, const TNode* node) {
  return TaggedLine({}, project, node);
}

std::string MesgLineText(const std::string& line) {
  if (line.size() < MesgTagLength) return {};
  return line.substr(0, line.size() - MesgTagLength);
}

TMesgItems DecodeMesgLine(const std::string& line) {
  TMesgItems items;
  items.HelpNumber = MesgNumber(line);
  items.EntityID = EntityIDOf(MesgLineText(line));
  if (line.size() < MesgTagLength) return items;
  const std::string_view tag = std::string_view(line).substr(line.size() - MesgTagLength);
  uint32_t projectIdentity = 0;
  uint32_t nodeIdentity = 0;
  if (!ParseHexIdentity(tag.substr(0, 8), projectIdentity) ||
      !ParseHexIdentity(tag.substr(8), nodeIdentity))
    return items;
  TProject* project = FindMesgProject(projectIdentity);
  if (project == nullptr || !ShellServices().MainWindow->ActivateProject(project)) return items;
  items.Project = project;
  TNode* node = FindMesgNode(nodeIdentity);
  if (node != nullptr && ProjectHasNode(*project, node)) items.Node = node;
  return items;
}

// ---- Recording window ----

void TRecordingMesgWindow::ResetLines(const std::string& caption) {
  Caption = caption;
  Lines.clear();
  ++ResetCount;
}

std::vector<std::string> TRecordingMesgWindow::Texts() const {
  std::vector<std::string> texts;
  for (const std::string& line : Lines) texts.push_back(MesgLineText(line));
  return texts;
}

// ---- Host ----

void TMesgHost::SelectNodeOnly(TNode* node) { node->SelectOnly(); }

void TMesgHost::EditNode(TNode* node) { node->Edit(); }

void TMesgHost::PostAllNodeMessages(TProject* project) {
  project->Nodes.Sort(CompareNodeTypeAndNumber);
  for (TNode* node : project->Nodes) node->PostAllMessages();
}

TMesgHost& MesgHost() { return *InstalledHost; }

void SetMesgHost(TMesgHost* host) { InstalledHost = host != nullptr ? host : &DefaultHost; }

// ---- The log ----

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TMesgLog::TMesgLog() : FClock(SteadySeconds) {}

void TMesgLog::SetWindow(TMesgWindow* window) {
  Window = window;
  FCaption = "Messages";
  FProject = nullptr;
  FLines.clear();
  FShownLines = 0;
  FProgress = MesgProgressMin;
  FProgressSet = false;
  FStopShown = false;
  FLineSet.clear();
  FIndexed = 0;
  FLastUnique.clear();
  if (Window != nullptr) Window->ResetLines(FCaption);
}

void TMesgLog::Reset(const std::string& caption, TProject* project) {
  FCaption = caption;
  FProject = project;
  FLines.clear();
  FShownLines = 0;
  FLineSet.clear();
  FIndexed = 0;
  FLastUnique.clear();
  Window->ResetLines(caption);
}

void TMesgLog::Post(const std::string& text, TProject* project, TNode* node,
                    const std::string& category, bool unique) {
  if (Window == nullptr) return;
  if (!CaptionOfCategory(FCaption, category) || text.empty() ||
      (project != nullptr && project != FProject))
    Reset(category + " Messages", project);
  std::string line;
  if (!text.empty()) {
    line = TaggedLine(text, project, node);
    // A run posts a line a node: looking for a line among all the others would make the run
    // quadratic in the nodes.
    bool present = false;
    if (unique && line == FLastUnique) {
      present = true;
    } else if (unique) {
      for (; FIndexed < FLines.size(); ++FIndexed) FLineSet.insert(FLines[FIndexed]);
      present = FLineSet.contains(line);
      FLastUnique = line;
    }
    if (!present) FLines.push_back(line);
  }
  Changed();
  AlertFirstWarning(line, project);
}

void TMesgLog::Changed() {
  if (!Batching()) ShowNow();
}

void TMesgLog::ShowNow() {
  FShownAt = FClock();
  if (Window == nullptr) return;
  if (FShownLines < FLines.size()) {
    AddShownLines(std::span<const std::string>(FLines).subspan(FShownLines));
    FShownLines = FLines.size();
    Window->ShowLastLine();
  }
  if (FProgressSet) {
    Window->SetProgressPosition(FProgress);
    FProgressSet = false;
  }
  if (const bool stop = FStoppableBatches > 0; stop != FStopShown) {
    Window->ShowStop(stop);
    FStopShown = stop;
  }
  Window->Repaint();
}

bool TMesgLog::ShowWhenDue() {
  if (FClock() - FShownAt < DisplayInterval) return false;
  ShowNow();
  return true;
}

void TMesgLog::BeginBatch(bool stoppable) {
  // A short batch is shown once, as it ends: the interval counts from its start.
  if (FBatches++ == 0) FShownAt = FClock();
  if (stoppable) ++FStoppableBatches;
}

void TMesgLog::EndBatch(bool stoppable) {
  if (stoppable) --FStoppableBatches;
  if (--FBatches == 0) ShowNow();
}

void TMesgLog::SetClock(TClock clock) { FClock = clock != nullptr ? clock : SteadySeconds; }

void TMesgLog::AlertFirstWarning(const std::string& line, TProject* project) {
  // The alert doubts a calculation's results: a warning posted while none runs (an import's
  // skipped input, a note on opening) casts no doubt on any, even in a project calculated before.
  if (FStoppableBatches == 0) return;
  if (project == nullptr || project->CalcWarningsShown ||
      line.find("Warning") == std::string::npos)
    return;
  project->CalcWarningsShown = true;
  ShowMessageDlg(AlertText, mtWarning, mbOK | mbHelp, {}, mrOk, AlertSuppressBit,
                 AlertHelpContext);
}

void TMesgLog::AddShownLines(std::span<const std::string> lines) {
  const auto holdsQuantity = [](const std::string& line) {
    return line.find(QuantityStart) != std::string::npos;
  };
  if (std::none_of(lines.begin(), lines.end(), holdsQuantity)) {
    Window->AddLines(lines);
    return;
  }
  std::vector<std::string> shown;
  shown.reserve(lines.size());
  for (const std::string& line : lines) {
    if (!holdsQuantity(line) || line.size() < MesgTagLength) {
      shown.push_back(line);
      continue;
    }
    uint32_t identity = 0;
    ParseHexIdentity(std::string_view(line).substr(line.size() - MesgTagLength, 8), identity);
    shown.push_back(ShownMesgText(line, FindMesgProject(identity)));
  }
  Window->AddLines(shown);
}

void TMesgLog::ShowAgain(const TProject* project) {
  if (Window == nullptr || project == nullptr || project != FProject || FLines.empty()) return;
  // In place: the window stays as the user left it, shown or not.
  Window->ResetLines(FCaption);
  AddShownLines(FLines);
  FShownLines = FLines.size();
  Window->Repaint();
}

void TMesgLog::ClearProject(TProject* project) {
  if (Window == nullptr || project == nullptr || project != FProject) return;
  Reset("Current Messages", nullptr);
  Window->Repaint();
}

void TMesgLog::Group() {
  if (Window == nullptr) return;
  if (!FCaption.ends_with(GroupedSuffix)) FCaption += GroupedSuffix;
  std::vector<std::string> lines;
  for (const std::string& line : FLines)
    if (!MesgLineText(line).empty()) lines.push_back(line);
  // Alphabetical without regard to case, as a sorted list box orders its items.
  std::stable_sort(lines.begin(), lines.end(), LessWithoutCase);
  Reset(FCaption, FProject);
  FLines = std::move(lines);
  // The window stays where it is, at the top of the grouped list.
  AddShownLines(FLines);
  FShownLines = FLines.size();
  Window->Repaint();
}

void TMesgLog::ShowAll() {
  if (Window == nullptr) return;
  Reset(FCaption, nullptr);
  {
    // Every node's lines go to the window at once, not a line at a time.
    TMesgBatch batch;
    if (TProject* project = MesgHost().CurrentProject()) MesgHost().PostAllNodeMessages(project);
  }
  Window->Repaint();
}

void TMesgLog::SetProgress(double fraction) {
  if (Window == nullptr) return;
  double position =
      std::round((MesgProgressMax - MesgProgressMin) * fraction + MesgProgressMin);
  if (!(position >= MesgProgressMin)) position = MesgProgressMin;  // also NaN
  FProgress = static_cast<int>(std::min<double>(position, MesgProgressMax));
  FProgressSet = true;
  Changed();
}

TMesgLog& MessageLog() {
  static TMesgLog log;
  return log;
}

// ---- Entry points ----

namespace {

thread_local TCalcPosts* DeferredPosts = nullptr;

}  // namespace

void ShowCalcMessage(const std::string& text, TProject* project, TNode* node,
                     const std::string& category, bool unique) {
  if (DeferredPosts) {
    DeferredPosts->AddMessage(text, project, node, category, unique);
    return;
  }
  MessageLog().Post(text, project, node, category, unique);
}

void ShowFileNote(const std::string& text) {
  const std::string line = NumberedMessage(5, TMesgKind::Note, text);
  ShowCalcMessage(line, nullptr, nullptr, "Current", false);
  MessageLog().Tell(line);
}

TCalcPostDeferral::TCalcPostDeferral(TCalcPosts& posts) : FOuter(DeferredPosts) {
  DeferredPosts = &posts;
}

TCalcPostDeferral::~TCalcPostDeferral() { DeferredPosts = FOuter; }

bool CalcPostsDeferred() { return DeferredPosts != nullptr; }

bool DeferCalcAction(std::function<void()> action) {
  if (!DeferredPosts) return false;
  DeferredPosts->AddAction(std::move(action));
  return true;
}

bool DeferCalcAction(TCalcPosts::TNodeAction action, TNode& node, unsigned arguments) {
  if (!DeferredPosts) return false;
  DeferredPosts->AddAction(action, node, arguments);
  return true;
}

void ClearProjectMessages(TProject* project) { MessageLog().ClearProject(project); }

void SetCalcProgress(double fraction) { MessageLog().SetProgress(fraction); }

void SetCalcProgressRatio(double a, double b) { SetCalcProgress(b > 0 ? a / b : 0); }
