// The weather service's enumerations. A forecast carries each as a plain
// number: a condition number without a name here passes through unchanged.
#pragma once

#include <cstdint>

namespace Velora::Services::Weather {

struct ForecastType {
  enum Value : int32_t {
    Current = 0,
    Day = 1,
    Night = 2,
    // A whole day named by its weekday, or a period the reader did not know.
    TwentyFourHour = 3,
  };
};

// The provider's icon numbers.
struct Condition {
  enum Value : int32_t {
    Sunny = 1,
    MostlySunny = 2,
    PartlySunny = 3,
    IntermittentClouds = 4,
    HazySunshine = 5,
    MostlyCloudy = 6,
    Cloudy = 7,
    Dreary = 8,
    Fog = 11,
    Showers = 12,
    MostlyCloudyWithShowers = 13,
    PartlySunnyWithShowers = 14,
    Thunderstorms = 15,
    MostlyCloudyWithThunderShowers = 16,
    PartlyCloudyWithThunderShowers = 17,
    Rain = 18,
    Flurries = 19,
    MostlyCloudyWithFlurries = 20,
    PartlySunnyWithFlurries = 21,
    Snow = 22,
    MostlyCloudyWithSnow = 23,
    Ice = 24,
    Sleet = 25,
    FreezingRain = 26,
    RainAndSnow = 29,
    Hot = 30,
    Cold = 31,
    Windy = 32,
    NightClear = 33,
    NightMostlyClear = 34,
    NightPartlyCloudy = 35,
    NightIntermittentClouds = 36,
    NightHazy = 37,
    NightMostlyCloudy = 38,
    NightPartlyCloudyWithShowers = 39,
    NightMostlyCloudyWithShowers = 40,
    NightPartlyCloudyWithThunderShowers = 41,
    NightMostlyCloudyWithThunderShowers = 42,
    NightMostlyCloudyWithFlurries = 43,
    NightMostlyCloudyWithMoreFlurries = 44,
  };
};

// Cardinal points first, then intercardinal, then the eight secondary points
// clockwise from north-north-east: not in compass order.
struct CompassDirection {
  enum Value : int32_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
    NorthEast = 4,
    SouthEast = 5,
    SouthWest = 6,
    NorthWest = 7,
    NorthNorthEast = 8,
    EastNorthEast = 9,
    EastSouthEast = 10,
    SouthSouthEast = 11,
    SouthSouthWest = 12,
    WestSouthWest = 13,
    WestNorthWest = 14,
    NorthNorthWest = 15,
  };
};

}  // namespace Velora::Services::Weather
