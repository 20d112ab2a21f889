// The texts the processor reports besides its parameter memory: preset names and the two passwords.
// They are kept as raw bytes from the line and survive a disconnect.
#pragma once

#include <array>
#include <string>

namespace sonexa {

// Texts the processor reports (or the user last set), kept across disconnects. Texts are raw bytes as
// they came over the line (names are printable ASCII after decoding; passwords are left unchanged).
struct DeviceStores {
  // Names of presets 0..15 (modes 1..16) and 16..21 (MF1..MF6); empty until downloaded.
  std::array<std::string, 22> PresetNames;
  // System password (6 digits when valid); empty until downloaded.
  std::string SystemPassword;
  // Panel-lock password (4 digits when valid); empty until downloaded.
  std::string PanelPassword;
  // True once a whole download has completed: the image then holds the processor's registers too.
  bool Downloaded = false;
};

}  // namespace sonexa
