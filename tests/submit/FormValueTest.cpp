// The validator's url field: every byte that could split or change the form is encoded.
#include <gtest/gtest.h>

#include "submit/FormValue.h"

namespace {

struct FormCase {
  const char* name;
  std::string in;
  std::string out;
  // Test output shows the case's name in place of its raw bytes, which may hold control
  // characters.
  friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }
};

class FormValueEncoding : public testing::TestWithParam<FormCase> {};

TEST_P(FormValueEncoding, EncodesAsAFormValue) { EXPECT_EQ(EncodeFormValue(GetParam().in), GetParam().out); }

// Each byte is encoded by itself, so three UTF-8 bytes become three escapes. A space becomes "+",
// so a real plus must become %2B, and the percent of "%20" is escaped again to give %2520. The
// last case passes its length, 4, because its first byte is zero.
INSTANTIATE_TEST_SUITE_P(Cases, FormValueEncoding,
                         testing::Values(FormCase{"Empty", "", ""}, FormCase{"Unreserved", "aZ09*-._", "aZ09*-._"},
                                         FormCase{"Address", "http://a.b/c", "http%3A%2F%2Fa.b%2Fc"},
                                         FormCase{"AmpersandAndPlus", "a?x=1&y=2+3", "a%3Fx%3D1%26y%3D2%2B3"},
                                         FormCase{"HashPercentSpace", "p #f%20", "p+%23f%2520"},
                                         FormCase{"Utf8Bytes", "\xE4\xB8\xAD", "%E4%B8%AD"},
                                         FormCase{"ControlAndTilde", std::string("\x00\x0D\x0A~", 4), "%00%0D%0A%7E"}));

}  // namespace
