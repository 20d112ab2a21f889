// What the simulated processor starts with and which faults it plays: passwords, registers, preset
// names, frame size and the every-Nth fault counts. All of it can be set from the simulator's command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/FrameCodec.h"

namespace sonexa::device {

// Misbehaviour the simulated processor can be asked for, to exercise the program's recovery paths.
// Every count is "every Nth" starting at 1; 0 switches the fault off.
struct SimulatorFaults {
  int dropAckEvery = 0;       // leave out every Nth acknowledgement
  int corruptEvery = 0;       // spoil one byte of every Nth outgoing data frame (its checksum then fails)
  int silentAfterFrames = 0;  // after this many received frames the processor answers nothing more
  int replyDelayMs = 0;       // hold every answer back this long (applied by the host)
  int chunkMaxBytes = 0;      // hand answers to the line in random pieces of 1..N bytes (applied by the host)
  int chunkGapMs = 2;         // pause between two such pieces (applied by the host)
  std::uint32_t randomSeed = 1;  // seed of the piece sizes, so a failing run can be repeated
};

inline constexpr int kUserPresetCount = 16;  // of kPresetCount: 16 user modes, then 6 factory modes

// What a processor fresh from the factory holds. Everything here can be changed from the
// simulator's command line; the memory itself is filled by FactoryMemory().
struct SimulatorSettings {
  std::string systemPassword = "888888";  // 6 digits
  std::string panelPassword = "1234";     // 4 digits
  int panelLock = 0;                      // 1 panel keys locked at power-on
  int adminMode = 0;                      // 1 administrator mode
  int inputLevel = 0;                     // music input level 0..2
  int inputSelect = 0;                    // 0 Auto, 1 IN1, 2 IN2, 3 OPTI
  int currentPreset = 0;                  // 0..21
  std::array<std::uint8_t, 4> deviceId{0x50, 0x47, 0x04, 0x71};
  std::array<std::string, kPresetCount> presetNames{
      "KTV", "POP", "ROCK", "JAZZ", "CLASSIC", "LIVE", "PARTY", "BALLAD", "",        "",     "",
      "",    "",    "",     "",     "USER",    "KTV",  "DISCO", "CINEMA", "CONCERT", "NEWS", "DEFAULT"};
  int maxWordsPerFrame = 125;         // words per block data frame, 1..125
  // Line speed in baud (10 bits a byte: start, 8 data, stop): the host takes the PC's bytes and hands
  // the answers to the line no faster than such a line carries them. 0: no line model, at once.
  int baud = 115200;
  std::uint8_t ackSecondByte = 0xBB;  // 0xBB or 0xAA
  SimulatorFaults faults;
};

}  // namespace sonexa::device
