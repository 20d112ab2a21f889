// A recording serial port and window set for driving the link controller by its ticks.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/FrameAssembler.h"
#include "link/FrameCodec.h"
#include "link/FrameDispatcher.h"
#include "link/LinkController.h"
#include "link/LinkPort.h"
#include "link/LinkView.h"
#include "model/DeviceStores.h"
#include "model/ParameterModel.h"

namespace linktest {

using sonexa::Bytes;

struct SentFrame {
  std::string port;
  Bytes bytes;
};

class RecordingPort : public sonexa::link::LinkPort {
 public:
  std::vector<std::string> ListPorts() override { return ports; }
  bool Open(const std::string& name) override {
    openAttempts.push_back(name);
    if (unopenable.count(name) != 0) return false;
    openName = name;
    return true;
  }
  void Close() override { openName.clear(); }
  bool IsOpen() const override { return !openName.empty(); }
  bool Write(const Bytes& frame) override {
    sent.push_back({openName, frame});
    return true;
  }
  void Pause(int milliseconds) override { pauses.push_back({sent.size(), milliseconds}); }

  // Frames sent since the last call.
  std::vector<SentFrame> Take() {
    std::vector<SentFrame> out;
    out.swap(sent);
    return out;
  }

  std::vector<std::string> ports;
  std::set<std::string> unopenable;
  std::vector<std::string> openAttempts;
  std::string openName;
  std::vector<SentFrame> sent;
  std::vector<std::pair<std::size_t, int>> pauses;  // (frames sent before the pause, ms)
};

class RecordingView : public sonexa::link::LinkView {
 public:
  void SetStatus(sonexa::link::LinkStatus s) override { status = s; }
  void SetStatusColour(sonexa::link::Rgb c) override { colour = c; }
  void SetLinkButtonLinked(bool l) override { linked = l; }
  void ShowStatusDialog(const sonexa::link::StatusDialogState& state) override {
    dialog = state;
    percents.push_back(state.percent);
  }
  void ShowMessage(sonexa::link::LinkMessage message) override { messages.push_back(message); }
  void ShowMainWindow() override { ++mainShown; }

  sonexa::link::LinkStatus status = sonexa::link::LinkStatus::None;
  sonexa::link::Rgb colour{-1, -1, -1};
  bool linked = false;
  sonexa::link::StatusDialogState dialog;
  std::vector<int> percents;
  std::vector<sonexa::link::LinkMessage> messages;
  int mainShown = 0;
};

// The link controller with the real receive side, fed by hand.
struct LinkRig {
  LinkRig()
      : controller(model, port, view),
        dispatcher(image, stores),
        assembler(controller.linkSignals(), dispatcher) {
    dispatcher.setNameCounter(controller.NameCounterPointer());
    controller.AttachAssembler(&assembler);
  }

  void Feed(const Bytes& bytes) { assembler.OnBytesReceived(bytes, nowMs += 5); }
  void Ack() { Feed({0xEE, 0xBB}); }
  // A data frame from the processor.
  void Answer(sonexa::ParamAddress address, const Bytes& payload) {
    Feed(sonexa::EncodeFrame(sonexa::CmdRead, address, payload));
  }
  // Puts the link online on port "COM1" without a download.
  void GoOnline() {
    port.Open("COM1");
    controller.Transition(sonexa::link::SyncComplete);
    view.messages.clear();
    port.Take();
  }

  sonexa::ParameterModel model;
  sonexa::ParameterImage& image = model.image();
  sonexa::SelectionState& selection = model.selection();
  sonexa::DeviceStores& stores = model.stores();
  RecordingPort port;
  RecordingView view;
  sonexa::link::LinkController controller;
  sonexa::FrameDispatcher dispatcher;
  sonexa::FrameAssembler assembler;
  int64_t nowMs = 1000;
};

inline Bytes Connect() {
  return sonexa::EncodeLinkControl(sonexa::LinkConnect);
}
inline Bytes KeepAlive() {
  return sonexa::EncodeLinkControl(sonexa::LinkKeepAlive);
}
inline Bytes Disconnect() {
  return sonexa::EncodeLinkControl(sonexa::LinkDisconnect);
}

}  // namespace linktest
