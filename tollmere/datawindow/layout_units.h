// Layout units, in which layouts and windows give positions and sizes, against screen pixels.
// One factor serves both directions of conversion: a layout unit is 1/32 of the system font's
// average character width, which is 7 pixels on a 96-dpi screen, so one pixel is 32/7 units.
// Results are rounded to the nearest whole number (halves away from zero). On paper the same
// screen counts: 96 pixels to the inch, so a layout unit is 7/32 x 72/96 = 0.1640625 point.
#pragma once

namespace tollmere {

inline constexpr double kUnitsPerPixel = 32.0 / 7.0;
inline constexpr double kPointsPerPixel = 72.0 / 96.0;
// The one factor from layout units to points on paper.
inline constexpr double kPointsPerUnit = kPointsPerPixel / kUnitsPerPixel;

// Pixels across into layout units.
long pixels_to_units(long pixels);
// Layout units into pixels across (for a view that draws a layout on a screen).
long units_to_pixels(long units);

}  // namespace tollmere
