#include "platform/raster/Gamma.h"

#include <atomic>
#include <cmath>

namespace sketra::raster {
namespace {

struct TGammaState {
  double Value = 1.0;
  std::array<std::uint8_t, 256> Table{};
  TGammaState() { Fill(1.0); }
  void Fill(double g) {
    Value = g;
    for (int i = 0; i < 256; ++i) {
      Table[static_cast<size_t>(i)] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(i / 255.0, g)));
    }
  }
};

TGammaState& State() {
  static TGammaState s;
  return s;
}

}  // namespace

void SetGamma(double AGamma) {
  if (!(AGamma > 0)) return;
  State().Fill(AGamma);
}

double Gamma() {
  return State().Value;
}

const std::array<std::uint8_t, 256>& GammaTable() {
  return State().Table;
}

}  // namespace sketra::raster
