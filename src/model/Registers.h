// The control block's registers (block 30) as addresses, and the preset count: shared by the line
// protocol, the parameter files and the pages, which all name the same places in the processor.
#pragma once

#include <cstddef>

#include "model/ParameterImage.h"

namespace sonexa {

// Registers of the control block (block 30), as addresses.
inline constexpr ParamAddress NameRegister = 0x1E00;            // preset name read / name text
inline constexpr ParamAddress SavePresetRegister = 0x1E01;      // preset save
inline constexpr ParamAddress PresetRegister = 0x1E02;          // preset load / current preset
inline constexpr ParamAddress InputLevelRegister = 0x1E03;      // music input level
inline constexpr ParamAddress PanelLockRegister = 0x1E04;       // panel lock on/off
inline constexpr ParamAddress PanelPasswordRegister = 0x1E05;   // panel-lock password, 4 characters
inline constexpr ParamAddress SystemPasswordRegister = 0x1E07;  // system password, 6 characters
inline constexpr ParamAddress AdminModeRegister = 0x1E08;       // 0 user mode, 1 administrator mode
inline constexpr ParamAddress BlockWriteRegister = 0x1E0F;      // block write
inline constexpr ParamAddress BlockReadRegister = 0x1E10;       // block read request
inline constexpr ParamAddress InputSelectRegister = 0x1E14;     // input source
inline constexpr ParamAddress LinkControlRegister = 0x1E30;     // link codes below
inline constexpr ParamAddress DeviceIdRegister = 0x1E40;        // 4 bytes of device identity

// Number of preset names the processor keeps (modes 1..16, MF1..MF6) and the stored name length.
inline constexpr int kPresetCount = 22;
inline constexpr std::size_t kPresetNameLength = 20;

}  // namespace sonexa
