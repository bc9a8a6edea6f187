// What the routing tests share: section records checked within a tolerance, pipe shapes built
// from their dimensions, and the message of the exception a call raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RaisedText.h"
#include "platform/Exception.h"
#include "routing/Hutils.h"
#include "routing/PipeUtils.h"

// Every field of a section; the hydraulic radius must be the area over the perimeter.
inline void ExpectSection(const TSectionData& s, double area, double perim, double top,
                          double maxWidth, double tol) {
  EXPECT_NEAR(s.Area, area, tol);
  EXPECT_NEAR(s.WetPerim, perim, tol);
  EXPECT_NEAR(s.HydRadius, perim > 0 ? area / perim : 0.0, tol);
  EXPECT_NEAR(s.TopWidth, top, tol);
  EXPECT_NEAR(s.MaxWidth, maxWidth, tol);
}

// A round pipe of the diameter.
inline TPipeShape Round(double diam) {
  TPipeShape s;
  s.Diam = diam;
  s.Shape = TPipeShapeType::Round;
  return s;
}

// A shape of the kind from its width, height and radii; what is not given is 0.
inline TPipeShape Sized(TPipeShapeType kind, double width, double height, double rtop = 0,
                        double rbot = 0, double rcor = 0, double fill = 0) {
  TPipeShape s;
  s.Width = width;
  s.Height = height;
  s.Rtop = rtop;
  s.Rbot = rbot;
  s.Rcor = rcor;
  s.Fill = fill;
  s.Shape = kind;
  return s;
}

// The message of the Exception the call raises, or "(no error)".
template <typename F>
std::string MessageOf(F call) {
  return RaisedMessage([&call] { call(); }, "(no error)");
}
