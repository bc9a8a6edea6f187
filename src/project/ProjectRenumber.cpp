// Renumbering the selected nodes: the numeric prefix moved by an offset, or a text prefix put in
// front or taken away. Every new number is checked first; only then do numbers change, in an
// order in which no node ever takes a number another still holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t LeadingDigits(const std::string& number) {
  std::size_t digits = 0;
  while (digits < number.size() && IsDigit(number[digits])) ++digits;
  return digits;
}

// Decimal digits of any length without leading zeros ("0" for zero), so that a numeric prefix
// longer than any integer type still adds exactly.
std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

int CompareDecimal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// a + b, or a - b for a >= b, of plain decimal digit strings.
std::string AddDecimal(const std::string& a, const std::string& b, bool subtract) {
  std::string result;
  int carry = 0;
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry != 0; ++i) {
    const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    int digit = subtract ? x - y - carry : x + y + carry;
    carry = subtract ? (digit < 0) : (digit > 9);
    digit += subtract ? (digit < 0 ? 10 : 0) : (digit > 9 ? -10 : 0);
    result.push_back(static_cast<char>('0' + digit));
  }
  std::reverse(result.begin(), result.end());
  return WithoutLeadingZeros(result);
}

// The prefix value of a number, for ordering the renumbering.
std::string PrefixValue(const std::string& number) {
  return WithoutLeadingZeros(number.substr(0, LeadingDigits(number)));
}

struct TRenumbering {
  TNode* Node;
  std::string NewNumber;
};

// Checks the new numbers: none may be empty, two may not be the same, and none may belong to a
// node outside the renumbering (with checkAll, to any node but the one renumbered: a prefix
// change has no order in which a number another selected node still holds would be free).
void CheckNewNumbers(const TNodeList& nodes, const std::vector<TRenumbering>& changes,
                     bool checkAll, const std::string& duplicateMessage) {
  std::unordered_set<std::string> taken;
  for (const TRenumbering& change : changes) {
    if (change.NewNumber.empty()) throw Exception("Prefix removal leaves nodes without a number!");
    const TNode* holder = nodes.Find(change.NewNumber);
    const bool collides =
        holder && holder != change.Node && (checkAll || !holder->Selected);
    if (collides || !taken.insert(UpperCase(change.NewNumber)).second)
      throw Exception(duplicateMessage);
  }
}

}  // namespace

std::string AdjustNumericPrefix(const std::string& number, int64_t offset) {
  const std::size_t digits = LeadingDigits(number);
  if (digits == 0) throw Exception("Numeric prefix not present on all nodes!");
  const std::string value = WithoutLeadingZeros(number.substr(0, digits));
  const std::string amount = std::to_string(offset < 0 ? -offset : offset);
  std::string adjusted;
  if (offset >= 0) {
    adjusted = AddDecimal(value, amount, false);
  } else {
    if (CompareDecimal(value, amount) < 0) throw Exception("Adjustment causes negative numbers!");
    adjusted = AddDecimal(value, amount, true);
  }
  return adjusted + number.substr(digits);
}

void TProject::RenumberSelected(TRenumberAction action, const std::string& input) {
  std::vector<TRenumbering> changes;
  for (TNode* node : Nodes)
    if (node->Selected) changes.push_back({node, node->Number});
  if (changes.empty()) return;

  const bool byOffset = action == TRenumberAction::Increase || action == TRenumberAction::Decrease;
  int64_t offset = 0;
  if (byOffset) {
    offset = StrToInt(input);
    if (action == TRenumberAction::Decrease) offset = -offset;
  }
  const std::string prefix = Trim(input);
  switch (action) {
    case TRenumberAction::Increase:
    case TRenumberAction::Decrease:
      for (TRenumbering& change : changes)
        change.NewNumber = AdjustNumericPrefix(change.Node->Number, offset);
      CheckNewNumbers(Nodes, changes, false, "Adjustment causes duplicate numbers!");
      break;
    case TRenumberAction::InsertPrefix:
      for (TRenumbering& change : changes) change.NewNumber = prefix + change.Node->Number;
      CheckNewNumbers(Nodes, changes, true, "Prefix causes duplicate numbers!");
      break;
    case TRenumberAction::RemovePrefix:
      for (TRenumbering& change : changes) {
        const std::string& number = change.Node->Number;
        if (!SameText(number.substr(0, prefix.size()), prefix))
          throw Exception("Prefix not present on all nodes!");
        change.NewNumber = number.substr(prefix.size());
      }
      CheckNewNumbers(Nodes, changes, true, "Prefix removal causes duplicate numbers!");
      break;
  }

  if (action == TRenumberAction::Increase) Nodes.Sort(CompareNodeNumbersDesc);
  if (action == TRenumberAction::Decrease) Nodes.Sort(CompareNodeNumbers);
  // Moving up, the highest number goes first and frees its number for the next one down;
  // moving down, the lowest goes first.
  if (byOffset)
    std::stable_sort(changes.begin(), changes.end(),
                     [offset](const TRenumbering& a, const TRenumbering& b) {
                       const int order =
                           CompareDecimal(PrefixValue(a.Node->Number), PrefixValue(b.Node->Number));
                       return offset > 0 ? order > 0 : order < 0;
                     });
  for (const TRenumbering& change : changes) {
    change.Node->SetNumber(change.NewNumber);
    if (change.Node->Number != change.NewNumber)
      throw InternalError("renumbering " + change.Node->GetLabel() + " to " + change.NewNumber);
  }
}
