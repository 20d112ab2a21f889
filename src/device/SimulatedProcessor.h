// The simulated processor: the device end of the serial protocol as pure bytes-in, bytes-out, plus
// counters of everything the PC got wrong. Tests expect every rejection counter to stay at 0.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "device/ProcessorState.h"
#include "device/SimulatorSettings.h"

namespace sonexa::device {

// What the processor has seen on its receive line. "Rejected" frames broke the protocol: the PC
// is never supposed to send them, so tests expect every rejection count to stay at 0.
struct ProcessorCounters {
  int framesReceived = 0;    // complete frames with a plausible header
  int framesAccepted = 0;    // frames acted on
  int checksumErrors = 0;    // frames whose checksum did not match (ignored)
  int malformedFrames = 0;   // wrong length, bad payload or value out of range (ignored)
  int unknownAddresses = 0;  // command at an address the processor has nothing for (ignored)
  int strayBytes = 0;        // bytes outside any frame
  int acksSent = 0;
  int acksDropped = 0;  // left out on purpose (fault)
  int dataFramesSent = 0;
  int framesCorrupted = 0;      // sent with a spoilt checksum on purpose (fault)
  int framesIgnoredSilent = 0;  // arrived after the processor went silent (fault)
  int connects = 0;
  int keepAlives = 0;
  int disconnects = 0;
  int wordWrites = 0;   // parameter and register words stored
  int blockWrites = 0;  // block write frames stored
  int blockReads = 0;
  int nameReads = 0;
  int registerReads = 0;
  int presetLoads = 0;
  int presetSaves = 0;
  int passwordWrites = 0;

  // Sum of everything the PC did wrong.
  int protocolErrors() const { return checksumErrors + malformedFrames + unknownAddresses + strayBytes; }
};

// The processor's side of the serial protocol, without any I/O or timing: bytes from the PC go
// in, the bytes the processor answers come out. Frames are parsed as they complete, so bytes may
// arrive in any pieces.
class SimulatedProcessor {
 public:
  explicit SimulatedProcessor(const SimulatorSettings& settings = {});

  // Takes bytes received from the PC; returns what the processor sends back, in order.
  std::vector<std::uint8_t> receive(std::span<const std::uint8_t> bytes);

  const SimulatorSettings& settings() const { return settings_; }
  SimulatorFaults& faults() { return settings_.faults; }

  const ProcessorState& state() const { return state_; }
  void setState(const ProcessorState& state) { state_ = state; }

  std::uint16_t word(int block, int index) const { return state_.memory.at(block).at(index); }
  void setWord(int block, int index, std::uint16_t value) { state_.memory.at(block).at(index) = value; }
  const MemoryImage& memory() const { return state_.memory; }
  const Preset& preset(int number) const { return state_.presets.at(number); }
  int currentPreset() const { return state_.memory[kControlBlock][2]; }
  const std::string& systemPassword() const { return state_.systemPassword; }
  const std::string& panelPassword() const { return state_.panelPassword; }

  // True between a connect and a disconnect frame.
  bool connected() const { return connected_; }
  // True while nothing is answered: the cable is pulled or the silent-after fault has struck.
  bool silent() const;
  // Pulls the cable (true) or plugs it back in (false); frames arriving meanwhile are lost.
  void setUnplugged(bool unplugged) { unplugged_ = unplugged; }

  const ProcessorCounters& counters() const { return counters_; }
  // One line per problem found in the PC's frames (the newest 200), e.g. for a failing test's log.
  const std::deque<std::string>& problems() const { return problems_; }
  void resetCounters();

 private:
  enum class Phase { Hunt, Header, Body };

  void handleFrame(const std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& out);
  void handleWrite(int block, int index, std::span<const std::uint8_t> payload,
                   std::vector<std::uint8_t>& out);
  void handleRead(int block, int index, std::span<const std::uint8_t> payload,
                  std::vector<std::uint8_t>& out);
  void handleWordWrite(int block, int index, std::span<const std::uint8_t> payload,
                       std::vector<std::uint8_t>& out);
  void handleRegisterWrite(int index, std::uint16_t value, std::vector<std::uint8_t>& out);
  void handleBlockWrite(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);
  void handlePresetSave(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);
  void handleTextWrite(int index, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

  void sendAck(std::vector<std::uint8_t>& out);
  void sendFrame(int block, int index, const std::vector<std::uint8_t>& payload,
                 std::vector<std::uint8_t>& out);
  void reject(int& counter, const std::string& what);
  void flushStray();

  SimulatorSettings settings_;
  ProcessorState state_;
  ProcessorCounters counters_;
  std::deque<std::string> problems_;
  bool connected_ = false;
  bool unplugged_ = false;

  Phase phase_ = Phase::Hunt;
  std::vector<std::uint8_t> frame_;
  std::size_t expected_ = 0;
  int strayRun_ = 0;

  int acksConsidered_ = 0;
  int framesConsidered_ = 0;
  int framesSeen_ = 0;
};

}  // namespace sonexa::device
