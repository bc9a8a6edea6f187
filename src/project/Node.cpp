// The node base class: construction, the base virtual operations, change notification and
// invalidation, field setters, labels, drawing-import exclusions, selection and messages.
#include "project/Node.h"

#include "platform/Canvas.h"
#include "project/CalcPosts.h"
#include "project/DiagDisp.h"
#include "project/Hydro.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"

namespace {

// Merge mask bits handled by the base class.
constexpr uint32_t MergePosition = 0x4;
constexpr uint32_t MergeOutflows = 0x8;
constexpr uint32_t MergeName = 0x10;
constexpr uint32_t MergeNotes = 0x20;

}  // namespace

// ---- Construction ----

void TNodeHydroOnUse::ResetForRun(double t0, double dt, int32_t defaultLength) {
  if (THydro* hydro = IfMade()) {
    hydro->ResetForRun(t0, dt, defaultLength);
    return;
  }
  FResetT0 = t0;
  FResetDt = dt;
  FResetLength = defaultLength;
  FResetPending = true;
}

THydro* TNodeHydroOnUse::Make() const {
  auto made = std::make_unique<THydro>(FName);
  if (FResetPending) made->ResetForRun(FResetT0, FResetDt, FResetLength);
  THydro* expected = nullptr;
  if (FHydro.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
    return made.release();
  return expected;
}

TNode::TNode(TProject* project, TNodeType type) : Type(type), Project(project) {}

void TNode::AfterCreate() {
  Clear(true);
  Changed(true, true, true);
}

TNode::~TNode() { Leave(); }

void TNode::operator delete(TNode* node, std::destroying_delete_t) {
  // The derived parts go first in a destructor; a node that left only there would be found,
  // listed and asked for its type by whatever its going set off, while it is no longer what its
  // type says. The windows' refreshes wait until its room is given back.
  const TReportRefreshHold hold(node->Project);
  node->Leave();
  node->~TNode();
  ::operator delete(node);
}

void TNode::Leave() {
  if (FLeft) return;
  FLeft = true;
  ForgetMesgIdentity(this);
  CloseReports();
  if (!Project) return;
  Project->DetachNode(this);
  // Out of the list, the node still invalidates what depended on it.
  Changed(true, true, true);
}

// ---- Base virtual operations ----

void TNode::Calculate(const TCalcStep& call) {
  if (!call.Initial) return;
  for (int i = 0; i < OutflowCount; ++i) {
    TNodeHydroOnUse& outflow = Outflows[i].Hydro;
    ResetHydro(outflow);
    if (HasOutflow(i)) outflow->SetLength(outflow->DefaultLength);
  }
  ResetHydro(*OutflowTotal);
  ResetHydro(Elevation);
  ResetHydro(Storage);
  ResetHydro(Detained);
  HeldPastEnd = 0;
  Messages.clear();
}

double TNode::EndStorage() const {
  const THydro* storage = Storage.IfMade();
  const double last = storage && storage->Count() > 0 ? storage->GetValue(storage->Count() - 1) : 0;
  return last + HeldPastEnd;
}

void TNode::KeepLastInflowPastEnd(const TCalcStep& call) {
  if (call.EndInflowStep >= 0) HeldPastEnd += Inflow->GetValue(call.EndInflowStep) * Inflow->Dt();
}

void TNode::PassInflowUnchanged(const TCalcStep& call) {
  THydro& primary = GetOutflow(1);
  if (call.Step < 0)
    primary.CopyFrom(*Inflow, true);
  else
    primary.SetValue(call.Step, Inflow->GetValue(call.InflowStep));
  // The inflow learns whether it is piecewise linear on the final call, after the steps.
  if (call.Final) primary.SetPiecewiseLinear(Inflow->PiecewiseLinear());
  KeepLastInflowPastEnd(call);
}

double TNode::HalfStepPastEnd(double inflow, double outflow) const {
  return (inflow - outflow) * Inflow->Dt() / 2;
}

void TNode::Clear(bool full) {
  Name = DefaultName();
  ElevIntervals = 100;
  SubIntervals = 1;
  AreaMult = 1.0;
  AreaID.clear();
  Notes.clear();
  Messages.clear();
  NoImport.reset();
  FlowScale = 0;
  Locked = false;
  LargeAreas = false;
  BaseFlow = 0;
  if (full) {
    for (int i = 1; i < OutflowCount; ++i) StoreTarget(i, {});
    X = 0;
    Y = 0;
  }
}

void TNode::MergeFrom(const TNode& source, uint32_t flags) {
  if (source.Type != Type) throw Exception("Cannot merge data from dissimilar nodes", 9750);
  if (source.Project && Project && source.Project->CalcSystem != Project->CalcSystem)
    throw Exception("Projects must use same calculation units", 9740);
  if ((flags & MergeName) && !source.Name.empty()) SetName(source.Name);
  if ((flags & MergeNotes) && !source.Notes.empty()) SetNotes(source.Notes);
  if ((flags & MergePosition) && !(source.X == 0 && source.Y == 0))
    SetPosition(source.X, source.Y);
  if ((flags & MergeOutflows) && source.HasAnyOutflow()) CopyOutflowsFrom(source);
}

void TNode::AdjustElevations(double delta) {
  if (delta == 0 || !IsDescribed()) return;
  for (int i = 1; i < OutflowCount; ++i) {
    TTailwaterSetting setting = Outflows[i].Tailwater;
    if (setting.Mode != TTailwaterMode::FixedElevation) continue;
    setting.Value += delta;
    SetTailwater(i, setting);
  }
}

void TNode::GetAreaIDs(TDynamicStringArray& ids) const { ids.clear(); }

void TNode::ClearAreaIDs() { SetAreaID({}); }

void TNode::GetArea(THydroArea& area) const { area = THydroArea{}; }

void TNode::AddDataTo(TNode* target) {
  if (!CanAddData()) throw Exception("Cannot add data from " + GetLabel());
  if (!target) throw Exception("Cannot add data to non-existent node");
  if (target == this) throw Exception("Cannot add data to self");
  if (target->Type != Type) throw Exception("Cannot add data to different node type");
  if (!target->CanAddData()) throw Exception("Cannot add data to " + target->GetLabel());
  target->RecordUndo(uaNodeAdd, false);
}

void TNode::GetProfileExtents(TProfileExtents& extents) { extents.fill(0); }

// Node types without a profile leave the canvas in a plain font for whatever is drawn next.
void TNode::DrawProfile(TCanvas& canvas, const TRect& /*rect*/, int /*lineWidth*/, int /*flags*/,
                        const TProfileExtents& /*extents*/) {
  canvas.Font.Style.reset();
}

// ---- Change notification and invalidation ----

namespace {

// What a node calculated on a worker thread does on the main thread, kept among its posts as a
// function and bits rather than a closure of its own.
enum : unsigned { ChangedRedraw = 1, ChangedModified = 2, ChangedRecalc = 4 };

void ChangedOnMainThread(TNode& node, unsigned flags) {
  node.Changed(flags & ChangedRedraw, flags & ChangedModified, flags & ChangedRecalc);
}

// The mark, set on the worker at once for the nodes downstream, is set again through
// SetCalculated so that the program hears of it.
void CalculatedOnMainThread(TNode& node, unsigned value) {
  node.Calculated = value == 0;
  node.SetCalculated(value != 0);
}

}  // namespace

void TNode::Changed(bool redraw, bool modified, bool recalc) {
  // Calculated on a worker thread, the node tells the program on the main thread, in turn.
  if (DeferCalcAction(&ChangedOnMainThread, *this,
                      (redraw ? ChangedRedraw : 0u) | (modified ? ChangedModified : 0u) |
                          (recalc ? ChangedRecalc : 0u)))
    return;
  if (modified) Modified = true;
  if (Project) Project->Changed(redraw, modified, false);
  if (recalc)
    SetCalculated(false);
  else if (modified)
    RefreshReports();
}

void TNode::SetCalculated(bool value) {
  if (Calculated == value) return;
  Calculated = value;
  // Calculated on a worker thread, the nodes downstream see the mark at once; the program hears
  // of it on the main thread, in turn, where the mark is set again through here.
  if (DeferCalcAction(&CalculatedOnMainThread, *this, value ? 1u : 0u)) return;
  if (FList) FList->CalculatedChanged(*this);
  if (Project) {
    if (Project->Display && Project->Display->StatusView) Project->Changed(true, false, false);
    Project->RefreshProjectReports();
  }
  RefreshReports();
  if (!value) InvalidateDependants(0);
}

void TNode::InvalidateDependants(int which) {
  if (!Project) return;
  for (int i = 1; i < OutflowCount; ++i) {
    if (which != 0 && which != i) continue;
    if (TNode* target = Project->FindNode(Outflows[i].Target)) target->SetCalculated(false);
  }
  if (Project->HasFlowPulls()) {
    for (TNode* node : Project->ListedFlowPullers())
      if (node != this && node->RefersToNode(Number)) node->SetCalculated(false);
  }
  if (which == 0 && HasStage()) {
    std::vector<TNode*> upstream;
    for (const TFlowItem& item : Project->Nodes.FindInflows(Number)) upstream.push_back(item.Node);
    TNodeList::SortInListOrder(upstream);
    for (TNode* node : upstream) node->InvalidateIfStageUser();
  }
}

bool TNode::RefersToNode(const std::string& number) const {
  TStringList numbers;
  AddReferencedNumbers(numbers);
  return ContainsText(numbers, number);
}

void TNode::InvalidateIfStageUser() {
  if (UsesDownstreamStage(true)) SetCalculated(false);
}

void TNode::RefreshReports() {
  if (ReportWindows.empty()) return;
  if (Project && Project->ReportRefreshHeld())
    Project->DeferNodeReports(this);
  else
    RefreshReportWindows(ReportWindows, Calculated);
}

void TNode::CloseReports() { CloseReportWindows(ReportWindows); }

void TNode::AddReportWindow(TReportWindow* window) { ReportWindows.push_back(window); }

void TNode::RemoveReportWindow(TReportWindow* window) {
  std::erase(ReportWindows, window);
}

// ---- Field setters ----

template <class T>
bool TNode::SetValueField(T& field, const T& value, bool notify) {
  if (field == value) return false;
  field = value;
  if (notify) Changed(false, true, true);
  return true;
}

bool TNode::SetFloatField(double& field, double value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetIntField(int32_t& field, int32_t value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetByteField(uint8_t& field, uint8_t value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetOrientationField(TOrientation& field, TOrientation value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetAreaTypeField(TAreaType& field, TAreaType value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetWizardTypeField(TWizardType& field, TWizardType value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetStringField(std::string& field, const std::string& value, bool notify) {
  return SetValueField(field, value, notify);
}
bool TNode::SetNotes(const TStringList& notes, bool notify) {
  return SetValueField(Notes, notes, notify);
}

bool TNode::SetManningsField(TMannings& field, const TMannings& value, bool notify) {
  const bool numberChanged = SetFloatField(field.N, value.N, notify);
  const bool textChanged = SetStringField(field.Desc, value.Desc, notify);
  return numberChanged || textChanged;
}

bool TNode::SetFloatBlock(std::array<double, 7>& block, uint8_t& flag,
                          const std::array<double, 7>& values, uint8_t flagValue, bool notify) {
  if (block == values && flag == flagValue) return false;
  block = values;
  flag = flagValue;
  if (notify) Changed(false, true, true);
  return true;
}

void TNode::SetElevIntervals(int32_t value) { SetIntField(ElevIntervals, value); }
void TNode::SetSubIntervals(int32_t value) { SetIntField(SubIntervals, value); }
void TNode::SetAreaMult(double value) { SetFloatField(AreaMult, value); }
void TNode::SetBaseFlow(double value) { SetFloatField(BaseFlow, value); }

void TNode::SetName(const std::string& value) {
  if (Name == value) return;
  Name = value;
  Changed(Project && Project->NameHeight > 0, true, true);
}

void TNode::SetPosition(double x, double y) {
  if (X == x && Y == y) return;
  X = x;
  Y = y;
  Changed(true, true, false);
}

void TNode::SetFlowScale(double value) {
  if (FlowScale == value) return;
  FlowScale = value;
  Changed(true, true, false);
}

void TNode::SetLocked(bool value) {
  if (Locked == value) return;
  Locked = value;
  Changed(true, true, false);
}

void TNode::SetLargeAreas(bool value) {
  if (LargeAreas == value) return;
  LargeAreas = value;
  Changed(false, true, false);  // refreshes the report windows in the new units
}

void TNode::SetAreaID(const std::string& value) {
  if (AreaID == value) return;
  AreaID = value;
  Changed(false, true, false);
}

void TNode::SetTextStyle(const TTextStyle& value) {
  if (TextStyle == value) return;
  TextStyle = value;
  Changed(Project && Project->NameHeight > 0, true, false);
}

void TNode::SetNoImport(const TImportSet& value) {
  if (NoImport == value) return;
  NoImport = value;
  Changed(true, true, false);
}

// ---- Labels and units ----

std::string TNode::TypeName() const { return NodeTypeToStr(Type); }
std::string TNode::LongTypeName() const { return NodeTypeToLongStr(Type); }
std::string TNode::GetLabel() const { return TypeName() + " " + Number; }
std::string TNode::GetLabelWithName() const { return GetLabel() + ": " + Name; }
std::string TNode::GetLongLabel() const { return LongTypeName() + " " + Number + ": " + Name; }
std::string TNode::DefaultName() const {
  const std::string type = TypeName();
  std::string name;
  name.reserve(type.size() + 6);
  return name.append("(new ").append(type).append(")");
}
bool TNode::HasOwnName() const { return Name.rfind("(new", 0) != 0; }

TUnitsSystem TNode::FileUnits() const { return Project->FileUnits; }
double TNode::LengthUnitInFeet() const { return Project->LengthUnitInFeet(); }
const TUnit& TNode::AreaUnit() const { return ::AreaUnit(*Project->ReportUnits, UsesLargeAreas()); }
const TUnit& TNode::VolumeUnit() const {
  return ::VolumeUnit(*Project->ReportUnits, UsesLargeAreas());
}
double TNode::NodeDiam() const { return Project->NodeDiam; }
bool TNode::ShowImpervious() const { return Project->ShowImp; }

int32_t TNode::GetSubIntervals() const {
  switch (Project->RoutingMode()) {
    case TRoutingMode::Static: return SubIntervals;
    case TRoutingMode::Dynamic: return Project->SubIntervals;
    case TRoutingMode::Simultaneous: return 1;
  }
  return 1;
}

bool TNode::IsCalcNode() const { return IsCalcType(Type); }

// ---- Drawing-import exclusions ----

TImportSet ImportItemsOfType(TNodeType type) {
  TImportSet items;
  if (type == ntSubcat) items.set(imPosition).set(imArea).set(imTc);
  return items;
}

TImportSet TNode::ApplicableImportItems() const {
  return Project->ImportItems & ImportItemsOfType(Type);
}

bool TNode::CanAutoImport(TImportItem item) const {
  const TImportSet applicable = ApplicableImportItems();
  return item == imNil ? applicable.any() : applicable.test(item);
}

bool TNode::IsImportExcluded(TImportItem item) const {
  const TImportSet applicable = ApplicableImportItems();
  if (item == imNil) return (applicable & NoImport).any();
  return applicable.any() && NoImport.test(item);
}

bool TNode::IsAutoImported(TImportItem item) const {
  return CanAutoImport(item) && !IsImportExcluded(item);
}

void TNode::SetAutoImport(TImportItem item, bool on) {
  TImportSet excluded = NoImport;
  if (on)
    excluded.reset(item);
  else if (ApplicableImportItems().test(item))
    excluded.set(item);
  SetNoImport(excluded);
}

// ---- Selection ----

void TNode::SetSelected(bool on) {
  if (Selected == on) return;
  Selected = on;
  if (on) SelectTime = NowDateTime();
  Changed(true, false, false);
  Project->HighlightDrawingEntities(AllAreaIDs(), on);
}

void TNode::SelectOnly() {
  Project->SelectAll(false);
  SetSelected(true);
}

TDynamicStringArray TNode::AllAreaIDs() const {
  TDynamicStringArray ids;
  GetAreaIDs(ids);
  // Blank-separated: a subcatchment drawn as several areas names each.
  std::string rest = AreaID;
  for (std::string id = TakeWord(rest); !id.empty(); id = TakeWord(rest)) ids.push_back(id);
  return ids;
}

// ---- Stored calculation messages ----

void TNode::AddMessage(const std::string& text) {
  if (text.empty()) {
    Messages.clear();
    return;
  }
  // Kept with its quantities, so that the node's report, Show All and the saved file read them
  // in the report units of the day they are read, as the message window does.
  Messages.push_back(text);
  ShowCalcMessage(FormatMessage(text), Project, this, "Current", false);
}

std::string TNode::GetMessage(int index) const {
  return ShownMesgText(Messages.at(index), Project);
}

std::string TNode::FormatMessage(const std::string& text) const {
  return ::FormatMessage(GetLabel(), text);
}

void TNode::PostAllMessages() {
  for (const std::string& message : Messages)
    ShowCalcMessage(FormatMessage(message), Project, this, "All", false);
}
