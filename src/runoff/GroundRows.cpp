// The numbers of a ground-cover row, read whole and checked against their ranges, and the test
// whether two rows of one code say the same.
#include <cmath>

#include "platform/Exception.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"
#include "runoff/GroundUtils.h"

namespace {

// The colour indexes a drawing's layers and hatches take: 0 (by block) to 256 (by layer).
constexpr int HighestColourIndex = 256;

enum class TRowNumber : uint8_t { CurveNumber, ColourIndex, DrawingOrder };

struct TNumberItem {
  TGroundItem TGroundEntry::*Item;
  const char* Field;  // as a message names it
  TRowNumber Kind;
};

// The items that hold numbers; every other item is text (Extra is shown, never interpreted).
constexpr TNumberItem NumberItems[] = {
    {&TGroundEntry::CNA, "curve number of soil group A", TRowNumber::CurveNumber},
    {&TGroundEntry::CNB, "curve number of soil group B", TRowNumber::CurveNumber},
    {&TGroundEntry::CNC, "curve number of soil group C", TRowNumber::CurveNumber},
    {&TGroundEntry::CND, "curve number of soil group D", TRowNumber::CurveNumber},
    {&TGroundEntry::LayerColor, "colour", TRowNumber::ColourIndex},
    {&TGroundEntry::LayerOrder, "drawing order", TRowNumber::DrawingOrder},
};

const TNumberItem* NumberItemOf(TGroundItem TGroundEntry::*item) {
  for (const TNumberItem& number : NumberItems)
    if (number.Item == item) return &number;
  return nullptr;
}

// The fault of one number as written (not empty); empty when it reads whole and is in range.
std::string NumberFault(const std::string& text, TRowNumber kind) {
  if (kind == TRowNumber::CurveNumber) {
    double value = 0;
    try {
      value = StrToFloatLoose(text);
    } catch (const Exception&) {
      return "'" + text + "' is no number";
    }
    return RangeFault(TQuantity::CurveNumber, value, text);
  }
  int value = 0;
  try {
    value = StrToInt(text);
  } catch (const Exception&) {
    return "'" + text + "' is no whole number";
  }
  if (kind == TRowNumber::ColourIndex && (value < 0 || value > HighestColourIndex))
    return "colour index " + text + " out of range (0 to " + IntToStr(HighestColourIndex) + ")";
  return {};
}

bool TryStrToFloatLoose(const std::string& text) {
  try {
    StrToFloatLoose(text);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The number an item holds, for comparing two rows; the row has been checked.
double NumberOf(const std::string& text, TRowNumber kind) {
  return kind == TRowNumber::CurveNumber ? StrToFloatLoose(text) : StrToInt(text);
}

}  // namespace

bool IsGroundHeadingRow(const TGroundEntry& entry) {
  for (const TNumberItem& number : NumberItems) {
    const std::string text = Trim((entry.*number.Item).Text);
    if (!text.empty() && TryStrToFloatLoose(text)) return false;
  }
  return true;
}

std::string GroundRowFault(const TGroundEntry& entry) {
  for (const TNumberItem& number : NumberItems) {
    const std::string text = Trim((entry.*number.Item).Text);
    if (text.empty()) continue;  // none given
    if (std::string fault = NumberFault(text, number.Kind); !fault.empty())
      return std::string(number.Field) + ": " + fault;
  }
  return {};
}

void CheckGroundRow(const TGroundEntry& entry) {
  if (const std::string fault = GroundRowFault(entry); !fault.empty()) throw Exception(fault);
}

bool SameGroundRow(const TGroundEntry& a, const TGroundEntry& b) {
  if (a.Code != b.Code) return false;
  for (TGroundItem TGroundEntry::*item : GroundStoredItems) {
    const std::string x = Trim((a.*item).Text), y = Trim((b.*item).Text);
    if (x.empty() != y.empty()) return false;
    if (x.empty()) continue;
    const TNumberItem* number = NumberItemOf(item);
    if (number != nullptr ? NumberOf(x, number->Kind) != NumberOf(y, number->Kind) : !SameText(x, y)) return false;
  }
  return true;
}
