#pragma once

#include <array>
#include <cstdint>

// The anti-aliasing gamma: edge coverage c (0..255) is drawn as table[c] = round(255 * (c/255)^gamma).
// Qt's renderer has no such knob, so the filler renders coverage into a mask and maps it through this
// table before blending.
namespace sketra::raster {

void SetGamma(double AGamma);
double Gamma();
const std::array<std::uint8_t, 256>& GammaTable();

}  // namespace sketra::raster
