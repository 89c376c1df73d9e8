/*
 * Converts pixels to layout units and back by one factor; 7 pixels give 32 units.
 */
#include "tollmere/datawindow/layout_units.h"

#include <cmath>

namespace tollmere {

long pixels_to_units(long pixels) { return std::lround(double(pixels) * kUnitsPerPixel); }

long units_to_pixels(long units) { return std::lround(double(units) / kUnitsPerPixel); }

}  // namespace tollmere
