#pragma once
// The wall clock where the player is.
namespace orvane {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetMinutes = 0;  // ahead of UTC (negative: behind), summer time included
};

[[nodiscard]] LocalTime CurrentLocalTime();

}  // namespace orvane
