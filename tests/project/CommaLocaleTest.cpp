#include "CommaLocale.h"

#include <cstdio>

#include <gtest/gtest.h>

// Guards the guard: without a working comma locale the locale-independence tests prove nothing.
TEST(CommaLocale, WritesCommaDecimals) {
  TCommaLocale locale;
  ASSERT_TRUE(locale.Active()) << "the de_DE.UTF-8 locale could not be built for the tests";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1,5");
}
