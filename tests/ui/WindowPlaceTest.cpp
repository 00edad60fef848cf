// The kept window place: the values that are read as a place, those that are not (and
// so give the centred window), the written form, and the design size as its floor.
#include <gtest/gtest.h>

#include <optional>

#include "ui/WindowPlace.h"

namespace {

struct ParseCase {
  const char* text;
  std::optional<WindowPlace> expected;
};

TEST(WindowPlace, ReadsFiveWholeNumbersAndNothingElse) {
  const ParseCase cases[] = {
      {"120,80,1000,700,0", WindowPlace{120, 80, 1000, 700, false}},
      {"0,0,500,350,1", WindowPlace{0, 0, 500, 350, true}},
      {"-1920,-8,800,600,1", WindowPlace{-1920, -8, 800, 600, true}},  // a monitor left of the main one
      {" 10 , 20 ,\t640 , 480 , 0 ", WindowPlace{10, 20, 640, 480, false}},
      {"-32768,32767,32767,1,0", WindowPlace{-32768, 32767, 32767, 1, false}},
      {"007,8,500,350,0", WindowPlace{7, 8, 500, 350, false}},
      {"", std::nullopt},
      {"120,80,1000,700", std::nullopt},      // four fields
      {"120,80,1000,700,0,0", std::nullopt},  // six
      {"120,80,1000,700,0,", std::nullopt},
      {",80,1000,700,0", std::nullopt},
      {"120,,1000,700,0", std::nullopt},
      {"120,80,1000,700,2", std::nullopt},  // maximized is 0 or 1
      {"120,80,1000,700,yes", std::nullopt},
      {"120,80,0,700,0", std::nullopt},   // no width
      {"120,80,1000,-700,0", std::nullopt},
      {"1.5,80,1000,700,0", std::nullopt},
      {"+120,80,1000,700,0", std::nullopt},
      {"12 0,80,1000,700,0", std::nullopt},
      {"32768,80,1000,700,0", std::nullopt},  // beyond the system's co-ordinates
      {"-32769,80,1000,700,0", std::nullopt},
      {"120,80,99999999999,700,0", std::nullopt},
      {"-,80,1000,700,0", std::nullopt},
      {"x=120;y=80", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseWindowPlace(c.text), c.expected) << "\"" << c.text << "\"";
  }
}

TEST(WindowPlace, WritesWhatItReads) {
  for (const WindowPlace& place : {WindowPlace{120, 80, 1000, 700, false}, WindowPlace{-1928, -8, 1936, 1056, true}}) {
    const std::string text = FormatWindowPlace(place);
    EXPECT_EQ(ParseWindowPlace(text), place) << text;
  }
  EXPECT_EQ(FormatWindowPlace({-4, 0, 500, 350, true}), "-4,0,500,350,1");
}

TEST(WindowPlace, ASizeBelowTheDesignIsBroughtUpToIt) {
  EXPECT_EQ(AtLeast({10, 20, 300, 900, true}, {750, 525}), (WindowPlace{10, 20, 750, 900, true}));
  EXPECT_EQ(AtLeast({10, 20, 1000, 200, false}, {750, 525}), (WindowPlace{10, 20, 1000, 525, false}));
  EXPECT_EQ(AtLeast({10, 20, 1000, 700, false}, {500, 350}), (WindowPlace{10, 20, 1000, 700, false}));
}

}  // namespace
