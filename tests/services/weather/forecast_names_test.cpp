/*
 * Checks that CompassDirectionNamed maps each abbreviation of the sixteen compass points to its
 * CompassDirection value and gives nullopt for strings it does not know, through one parameterized
 * case per input.
 */
#include "services/weather/forecast_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Velora::Services::Weather::CompassDirection;
using Velora::Services::Weather::CompassDirectionNamed;

// direction is nullopt where the abbreviation must not name any point.
struct DirectionCase {
  const char16_t* abbreviation;
  std::optional<CompassDirection::Value> direction;
};

class CompassDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(CompassDirectionTest, IsThePointWhoseInitialsItIs) {
  EXPECT_EQ(CompassDirectionNamed(GetParam().abbreviation), GetParam().direction);
}

// nnw shows lower case is accepted. "N " shows a trailing space is not trimmed, and NNNE shows a
// fourth letter is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompassDirectionTest,
    ::testing::Values(
        DirectionCase{u"N", CompassDirection::North}, DirectionCase{u"E", CompassDirection::East},
        DirectionCase{u"S", CompassDirection::South}, DirectionCase{u"W", CompassDirection::West},
        DirectionCase{u"NE", CompassDirection::NorthEast}, DirectionCase{u"SE", CompassDirection::SouthEast},
        DirectionCase{u"SW", CompassDirection::SouthWest}, DirectionCase{u"NW", CompassDirection::NorthWest},
        DirectionCase{u"NNE", CompassDirection::NorthNorthEast}, DirectionCase{u"ENE", CompassDirection::EastNorthEast},
        DirectionCase{u"ESE", CompassDirection::EastSouthEast}, DirectionCase{u"SSE", CompassDirection::SouthSouthEast},
        DirectionCase{u"SSW", CompassDirection::SouthSouthWest}, DirectionCase{u"WSW", CompassDirection::WestSouthWest},
        DirectionCase{u"WNW", CompassDirection::WestNorthWest}, DirectionCase{u"NNW", CompassDirection::NorthNorthWest},
        DirectionCase{u"nnw", CompassDirection::NorthNorthWest}, DirectionCase{u"X", std::nullopt},
        DirectionCase{u"", std::nullopt}, DirectionCase{u"NNNE", std::nullopt}, DirectionCase{u"N ", std::nullopt}));

}  // namespace
