#pragma once

#include <QString>

namespace DurationText {

// A span of time in at most two units, the largest first: "2d 3h",
// "5h 12m", "7m". The second unit is the one right below the first and is
// left out when it is zero ("2d", "1h"); anything below it is cut off, not
// rounded. Under a minute, a negative or an undefined span reads "0m".
QString abbreviated(double seconds);

}  // namespace DurationText
