// A test fixture holding the whole receive side (image, stores, signals, dispatcher, assembler) wired as
// the link form wires it, with the diagnostic log and identity sink types left to the test.
#pragma once

#include "link/DiagnosticLog.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkSignals.h"
#include "model/DeviceStores.h"
#include "model/ParameterModel.h"
#include "support/ModelTestAccess.h"

namespace sonexa::linktest {

// The receive side as the link form wires it up: image and stores, signals, dispatcher and assembler,
// with the diagnostic log and the device-identity sink of the test's choosing.
template <typename Log, typename Identity>
struct ReceiveSide {
  ParameterModel model;
  ParameterImage& image = ModelTestAccess::image(model);
  DeviceStores& stores = model.stores();
  LinkSignals link;
  Log log;
  Identity identity;
  int nameCounter = 0;
  FrameDispatcher dispatcher{model};
  FrameAssembler assembler{link, dispatcher};

  ReceiveSide() {
    dispatcher.setNameCounter(&nameCounter);
    dispatcher.setDiagnosticLog(&log);
    dispatcher.setDeviceIdentitySink(&identity);
    assembler.setDiagnosticLog(&log);
  }
  ReceiveSide(const ReceiveSide&) = delete;
  ReceiveSide& operator=(const ReceiveSide&) = delete;
};

}  // namespace sonexa::linktest
