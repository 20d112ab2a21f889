// A recording serial port and window set for driving the link controller by its ticks, and a scripted
// processor that answers what the link asks.
#pragma once

#include <algorithm>
#include <map>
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
  bool AsksUnsentChanges() const override { return asksUnsentChanges; }
  void AskUnsentChanges() override { ++questions; }

  // Whether the view asks about unsent changes (counted in `questions`, answered by the test).
  bool asksUnsentChanges = false;
  int questions = 0;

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

  // Bytes from the processor, handed on as the driver does: the assembler, then the controller (which,
  // with answer pacing, moves on at once).
  void Feed(const Bytes& bytes) {
    assembler.OnBytesReceived(bytes, nowMs += 5);
    controller.AnswerArrived();
  }
  void Ack() { Feed({0xEE, 0xBB}); }
  // A data frame from the processor.
  void Answer(sonexa::ParamAddress address, const Bytes& payload) {
    Feed(sonexa::EncodeFrame(sonexa::CmdRead, address, payload));
  }
  // Puts the link online on port "COM1" without a download.
  void GoOnline() {
    port.Open("COM1");
    controller.SyncComplete();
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

// A processor whose every word differs: block b, index i holds b * 1000 + i.
inline int BlockValue(int block, int index) {
  return block * 1000 + index;
}

inline std::string NameOf(int number) {
  return "NAME" + std::to_string(number);
}

// What a healthy processor answers to one frame from the PC: data for a request, an acknowledgement for
// a write.
inline void AnswerRequest(LinkRig& rig, const Bytes& f) {
  if (f.size() >= 7 && f[3] == sonexa::CmdWrite) {
    rig.Ack();
    return;
  }
  if (f.size() < 7 || f[3] != sonexa::CmdRead) return;
  const int address = f[4] * 256 + f[5];
  if (address == sonexa::BlockReadRegister) {
    const int block = f[6];
    const int size = sonexa::BlockSizeTable[static_cast<std::size_t>(block)];
    for (int start = 0; start < size; start += 100) {
      Bytes payload;
      for (int i = start; i < std::min(size, start + 100); ++i) {
        payload.push_back(static_cast<uint8_t>(BlockValue(block, i) & 0xFF));
        payload.push_back(static_cast<uint8_t>(BlockValue(block, i) >> 8));
      }
      rig.Answer(sonexa::MakeAddress(block, start), payload);
    }
  } else if (address == sonexa::NameRegister) {
    const std::string name = NameOf(f[6]);
    rig.Answer(sonexa::NameRegister, Bytes(name.begin(), name.end()));
  } else if (address == sonexa::SystemPasswordRegister) {
    rig.Answer(address, Bytes{'6', '5', '4', '3', '2', '1'});
  } else if (address == sonexa::PanelPasswordRegister) {
    rig.Answer(address, Bytes{'4', '3', '2', '1'});
  } else {
    rig.Answer(address, Bytes{static_cast<uint8_t>(sonexa::AddressIndex(address) + 100), 0});
  }
}

// Runs the sequencer, answering every frame after the tick that sent it, until the transfers are over
// (or a safety limit). Returns every frame the PC sent.
inline std::vector<Bytes> RunDownload(LinkRig& rig, int* ticks = nullptr) {
  std::vector<Bytes> sent;
  for (const SentFrame& f : rig.port.Take()) {
    sent.push_back(f.bytes);
    AnswerRequest(rig, f.bytes);
  }
  int n = 0;
  while (rig.controller.TimerRunning(sonexa::link::LinkTimer::Sequencer) && n < 5000) {
    rig.controller.SequencerTick();
    ++n;
    for (const SentFrame& f : rig.port.Take()) {
      sent.push_back(f.bytes);
      AnswerRequest(rig, f.bytes);
    }
  }
  if (ticks != nullptr) *ticks = n;
  return sent;
}

// Starts a search on one port that the processor answers, up to the start of the download.
inline void FindDevice(LinkRig& rig) {
  rig.port.ports = {"COM1"};
  rig.controller.LinkBtnClick();
  rig.controller.SearchTick();
  rig.port.Take();  // the connect frame
  rig.Ack();
  rig.controller.SearchTick();
}

inline Bytes Connect() {
  return sonexa::EncodeLinkControl(sonexa::LinkConnect);
}
inline Bytes KeepAlive() {
  return sonexa::EncodeLinkControl(sonexa::LinkKeepAlive);
}
inline Bytes Disconnect() {
  return sonexa::EncodeLinkControl(sonexa::LinkDisconnect);
}

// The link's transitions by name, for tables of cases.
inline void PerformTransition(sonexa::link::LinkController& c, const std::string& name) {
  using sonexa::link::LinkController;
  static const std::map<std::string, void (LinkController::*)()> transitions{
      {"SyncComplete", &LinkController::SyncComplete}, {"ReloadAfterPreset", &LinkController::ReloadAfterPreset},
      {"PresetSaved", &LinkController::PresetSaved},   {"DeviceFound", &LinkController::DeviceFound},
      {"UploadAll", &LinkController::UploadAll},       {"LinkLost", &LinkController::LinkLost},
      {"LinkFailed", &LinkController::LinkFailed}};
  (c.*transitions.at(name))();
}

// Records every timer start and stop the controller asks for.
class RecordingTimers : public sonexa::link::LinkTimers {
 public:
  void TimerChanged(sonexa::link::LinkTimer timer, bool running) override { changes.push_back({timer, running}); }
  std::vector<std::pair<sonexa::link::LinkTimer, bool>> changes;
};

}  // namespace linktest
