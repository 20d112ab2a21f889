// Tests only: the model's images for setting up a state directly (a processor that holds these words, a
// view that has fallen behind). The program itself stores only through the model's stores.
#pragma once

#include "model/ParameterModel.h"

namespace sonexa {

class ModelTestAccess {
 public:
  static ParameterImage& image(ParameterModel& model) { return model.image_; }
};

}  // namespace sonexa
