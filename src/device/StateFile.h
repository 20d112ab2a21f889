// The simulated processor's memory kept on disk between runs, as a versioned text file.
// A file that fails to parse is reported and left untouched, never half loaded or overwritten.
#pragma once

#include <string>

#include "device/ProcessorState.h"

namespace sonexa::device {

// The simulated processor's memory on disk: a versioned text file, one line per block, per preset
// block and per value, ending in an "end" line so that a cut-off file is noticed.
//
//   sonexa-sim-state 1
//   system-password 888888
//   panel-password 1234
//   device-id 5047 0471          (hexadecimal, 4 bytes)
//   memory <block> <165 words>
//   preset-name <number> <name bytes in hexadecimal, may be empty>
//   preset <number> <block> <165 words>
//   end
std::string SerializeState(const ProcessorState& state);

// Parses a state text. On failure returns false, leaves `state` untouched and says why in `error`
// (with the line number).
bool ParseState(const std::string& text, ProcessorState& state, std::string& error);

enum class LoadResult { Loaded, Missing, Corrupt };

// Reads a state file. Missing: no file there (a first start). Corrupt: unreadable or not a valid
// state; `error` says why and the file must be left as it is.
LoadResult LoadStateFile(const std::string& path, ProcessorState& state, std::string& error);

// Writes the state atomically: a temporary file next to the target, flushed to disk, then renamed
// over it. The file is readable by its owner only, as it holds the passwords.
bool SaveStateFile(const std::string& path, const ProcessorState& state, std::string& error);

}  // namespace sonexa::device
