// A parameter image for file tests: every cell of both images holds a value from a seeded generator, so a
// cell that is lost, moved or written where it should not be shows, and a failing run can be repeated.
#pragma once

#include <random>

#include "model/ParameterImage.h"

inline sonexa::ParameterImage VariedImage(unsigned seed) {
  sonexa::ParameterImage image;
  std::mt19937 random(seed);
  for (int b = 0; b < sonexa::kBlockCount; ++b) {
    for (int i = 0; i < sonexa::kRowCells; ++i) {
      image.setDevice(b, i, static_cast<int32_t>(random() % 65536));
      image.setView(b, i, static_cast<int32_t>(random() % 65536));
    }
  }
  return image;
}
