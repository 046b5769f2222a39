// Numbers as text: exact in files, short in pictures.
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

TEST(NumberTextTest, PicturesGetTheShortestTextOfTheFloat) {
  struct Case {
    double Value;
    const char* Shortest;
    const char* ForPicture;
  };
  const Case cases[] = {
      {0.1 * 0.05, "0.005000000000000001", "0.005"},
      {0.1 + 0.2, "0.30000000000000004", "0.3"},
      {0.05 * 3, "0.15000000000000002", "0.15"},
      {-0.005, "-0.005", "-0.005"},
      {0.0, "0", "0"},
      {1.0 / 3.0, "0.3333333333333333", "0.33333334"},
      {1e300, "1e+300", "1e+300"},  // beyond a float: as Shortest
      {1e-300, "1e-300", "1e-300"}, // below the floats' normal range: as Shortest
      {std::numeric_limits<double>::infinity(), "inf", "inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText::Shortest(c.Value), c.Shortest);
    EXPECT_EQ(NumberText::ForPicture(c.Value), c.ForPicture) << c.Shortest;
    // What a picture shows reads back as the same float.
    EXPECT_EQ(static_cast<float>(std::strtod(NumberText::ForPicture(c.Value).c_str(), nullptr)),
              static_cast<float>(c.Value))
        << c.Shortest;
  }
}

} // namespace
