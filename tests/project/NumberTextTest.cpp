// Number text: the general format files carry, fixed display format, and the loose parser, all
// independent of the C locale.
#include "project/Sutils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "CommaLocale.h"

namespace {

struct TGeneralCase {
  const char* name;
  double value;
  const char* text;
};

const TGeneralCase GeneralCases[] = {
    {"zero", 0.0, "0"},
    {"negative zero", -0.0, "0"},
    {"one", 1.0, "1"},
    {"tenth", 0.1, "0.1"},
    {"third", 1.0 / 3.0, "0.333333333333333"},
    {"two thirds rounds up", 2.0 / 3.0, "0.666666666666667"},
    {"smallest fixed", 0.0001, "0.0001"},
    {"first exponent below", 0.000015, "1.5E-5"},
    {"15 digits fixed", 123456789012345.0, "123456789012345"},
    {"1E15 is exponent form", 1e15, "1E15"},
    {"rounding reaches 1E15", 999999999999999.9, "1E15"},
    {"large", 2.5e20, "2.5E20"},
    {"negative small", -1.5e-7, "-1.5E-7"},
    {"tiny", 1e-300, "1E-300"},
    {"sum of tenths", 0.1 + 0.2, "0.3"},
    {"large integer", 4294967296.0, "4294967296"},
    {"large negative integer", -99999999999999.0, "-99999999999999"},
    {"16 digits rounded", 1234567890123456.0, "1.23456789012346E15"},
    {"ordinary", -12.75, "-12.75"},
    {"hundred", 100.0, "100"},
    {"max double", std::numeric_limits<double>::max(), "1.79769313486232E308"},
    {"denormal", 4.9406564584124654e-324, "4.94065645841247E-324"},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"infinity", std::numeric_limits<double>::infinity(), "INF"},
    {"negative infinity", -std::numeric_limits<double>::infinity(), "-INF"},
};

void ExpectGeneralTable() {
  for (const TGeneralCase& c : GeneralCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToStrG(c.value), c.text);
  }
}

}  // namespace

TEST(NumberText, FloatToStrGTable) { ExpectGeneralTable(); }

TEST(NumberText, FloatToStrGIgnoresCommaLocale) {
  TCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  ExpectGeneralTable();
  EXPECT_EQ(FloatToStrF(1234.5, 2, true), "1,234.50");
  EXPECT_DOUBLE_EQ(StrToFloatLoose("1,234.5"), 1234.5);
  EXPECT_THROW(StrToFloatLoose("1,5"), Exception);
}

TEST(NumberText, FloatToStrGDigits) {
  EXPECT_EQ(FloatToStrG(1.0 / 3.0, 4), "0.3333");
  EXPECT_EQ(FloatToStrG(12346.0, 4), "1.235E4");
  EXPECT_EQ(FloatToStrG(0.1, 17), "0.10000000000000001");
}

// Parsing what FloatToStrG wrote gives back the value rounded to 15 significant digits.
TEST(NumberText, GeneralFormRoundTrips) {
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-310, 308);
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    if (!std::isfinite(value)) continue;
    const std::string text = FloatToStrG(value);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.14e", value);  // C locale at this point
    SCOPED_TRACE(text);
    EXPECT_EQ(StrToFloatLoose(text), std::strtod(expected, nullptr));
  }
}

TEST(NumberText, FloatToStrF) {
  struct Case {
    const char* name;
    double value;
    int decimals;
    bool thousands;
    const char* text;
  } cases[] = {
      {"plain", 3.14159, 2, false, "3.14"},
      {"no decimals", 2.6, 0, false, "3"},
      {"grouped", 1234567.891, 1, true, "1,234,567.9"},
      {"grouped negative", -1234.0, 0, true, "-1,234"},
      {"three digits", 999.0, 0, true, "999"},
      {"rounds to zero", -0.001, 2, false, "0.00"},
      {"huge", 1e20, 0, true, "100,000,000,000,000,000,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToStrF(c.value, c.decimals, c.thousands), c.text);
  }
  EXPECT_EQ(IntToStr(-9007199254740993), "-9007199254740993");
}

TEST(NumberText, StrToFloatLoose) {
  struct Case {
    const char* text;
    double value;
  } accepted[] = {
      {"1,234.5", 1234.5}, {" 12 ", 12},          {"-1,000,000", -1e6}, {"+2.5", 2.5},
      {".5", 0.5},         {"5.", 5},             {"1.5E-5", 1.5e-5},   {"2.5e+20", 2.5e20},
      {"1,234e2", 123400}, {"1e-300", 1e-300},
  };
  for (const Case& c : accepted) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(StrToFloatLoose(c.text), c.value);
  }
  // A comma as decimal point, points as grouping, misplaced separators, and non-numbers.
  const char* rejected[] = {"",     "  ",    "1,5.3", "1,5",  "1.234,5", "1.234.567,8", ",5",
                            "1,",   "12,34", "1,2345", "1234,567", "abc", "1.5x",      "--1",
                            "+-1",  "1e400", "inf",   "nan",  "0x10",   "1 2",         "0,005", "-0,250"};
  for (const char* text : rejected) {
    SCOPED_TRACE(text);
    EXPECT_THROW(StrToFloatLoose(text), Exception);
  }
  try {
    StrToFloatLoose("1,5.3");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "'1,5.3' is not a valid floating point value");
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef("bad", -1), -1);
  EXPECT_DOUBLE_EQ(StrToFloatDef("7", -1), 7);
}

TEST(NumberText, StrToFraction) {
  EXPECT_DOUBLE_EQ(StrToFraction("1/2"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFraction("2*3"), 6);
  EXPECT_DOUBLE_EQ(StrToFraction("0.25"), 0.25);
  EXPECT_THROW(StrToFraction("/2"), Exception);
  EXPECT_THROW(StrToFraction("*2"), Exception);
  EXPECT_THROW(StrToFraction("1/"), Exception);
  EXPECT_THROW(StrToFraction("1/0"), Exception);  // no infinite value slips into a calculation
}

TEST(NumberText, StrToInt) {
  EXPECT_EQ(StrToInt(" 42 "), 42);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  for (const char* text : {"", "4.5", "2147483648", "+-1", "12a", "1,000"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(StrToInt(text), Exception);
  }
  EXPECT_EQ(StrToIntDef("x", 3), 3);
}
