// Checks shared by the routing tests: section records within a tolerance, and the message of the
// exception a call raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RaisedText.h"
#include "platform/Exception.h"
#include "routing/Hutils.h"

// Every field of a section; the hydraulic radius must be the area over the perimeter.
inline void ExpectSection(const TSectionData& s, double area, double perim, double top,
                          double maxWidth, double tol) {
  EXPECT_NEAR(s.Area, area, tol);
  EXPECT_NEAR(s.WetPerim, perim, tol);
  EXPECT_NEAR(s.HydRadius, perim > 0 ? area / perim : 0.0, tol);
  EXPECT_NEAR(s.TopWidth, top, tol);
  EXPECT_NEAR(s.MaxWidth, maxWidth, tol);
}

// The message of the Exception the call raises, or "(no error)".
template <typename F>
std::string MessageOf(F call) {
  return RaisedMessage([&call] { call(); }, "(no error)");
}
