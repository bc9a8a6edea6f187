// Node type predicates, the natural order of node numbers and the other node comparisons.
#include <algorithm>
#include <cctype>

#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"

namespace {

constexpr std::size_t NumberDigits = 9;

int Sign(int value) { return (value > 0) - (value < 0); }

int CompareKeys(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

}  // namespace

bool IsCalcType(TNodeType type) { return type >= ntSubcat && type <= ntLink; }
bool IsRoutingType(TNodeType type) { return type >= ntReach && type <= ntLink; }
bool IsPondOrLink(TNodeType type) { return type == ntPond || type == ntLink; }
bool IsPondType(TNodeType type) { return type == ntPond; }

bool IsValidOutflowIndex(TNodeType type, int index) {
  switch (type) {
    case ntSubcat: return index == 1;
    case ntReach:
    case ntLink: return index == 1 || index == 2;
    case ntPond: return index >= 0 && index <= 3;
    case ntUnknown:
    case ntAny:
    case ntText:
    case ntComparison:
    case ntOverview: return false;
  }
  return false;
}

std::string NodeNumberKey(const std::string& number) {
  std::string key = UpperCase(number);
  std::size_t digits = 0;
  while (digits < key.size() && std::isdigit(static_cast<unsigned char>(key[digits]))) ++digits;
  if (digits > 0 && digits < NumberDigits) key.insert(0, NumberDigits - digits, '0');
  return key;
}

int CompareNodeNumbers(const TNode* a, const TNode* b) {
  return CompareKeys(NodeNumberKey(a->Number), NodeNumberKey(b->Number));
}

int CompareNodeNumbersDesc(const TNode* a, const TNode* b) { return -CompareNodeNumbers(a, b); }

int CompareNodeTypeAndNumber(const TNode* a, const TNode* b) {
  if (a->Type != b->Type) return a->Type < b->Type ? -1 : 1;
  return CompareNodeNumbers(a, b);
}

int CompareNodeProjectTypeNumber(const TNode* a, const TNode* b) {
  const std::string fileA = a->Project ? UpperCase(a->Project->Path + a->Project->Name) : "";
  const std::string fileB = b->Project ? UpperCase(b->Project->Path + b->Project->Name) : "";
  if (const int byFile = CompareKeys(fileA, fileB); byFile != 0) return byFile;
  return CompareNodeTypeAndNumber(a, b);
}

int CompareNodeSelectTime(const TNode* a, const TNode* b) {
  if (a->SelectTime != b->SelectTime) return a->SelectTime < b->SelectTime ? -1 : 1;
  return CompareNodeProjectTypeNumber(a, b);
}

TProfileExtents AddProfileExtents(const TProfileExtents& a, const TProfileExtents& b) {
  TProfileExtents result = a;
  result[0] = a[0] + b[0];
  result[1] = std::max(a[1], b[1]);
  result[4] = std::max(a[4], b[4]);
  result[3] = std::min(a[3], b[3]);
  result[2] = result[4] - result[3];
  return result;
}
