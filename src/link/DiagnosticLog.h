// Where the receive side reports: the diagnostic log (lines are only ever appended) and the
// device-identity sink, each with a small in-memory implementation that tests read.
#pragma once

#include <string>
#include <vector>

namespace sonexa {

// Receives protocol anomaly lines (UTF-8) for the hidden diagnostic log; lines are only ever appended.
class DiagnosticLog {
 public:
  virtual ~DiagnosticLog() = default;
  // Appends one line (no trailing newline).
  virtual void appendLine(const std::string& line) = 0;
};

// Receives the device identity reported by the processor, as 8 upper-case hex digits ("0A1B2C3D").
class DeviceIdentitySink {
 public:
  virtual ~DeviceIdentitySink() = default;
  // Shows the identity at once (it is not stored).
  virtual void showDeviceIdentity(const std::string& hexText) = 0;
};

// A diagnostic log that keeps its lines in memory.
class DiagnosticLines : public DiagnosticLog {
 public:
  void appendLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// An identity sink that keeps the last identity shown.
class LastDeviceIdentity : public DeviceIdentitySink {
 public:
  void showDeviceIdentity(const std::string& hexText) override { identity = hexText; }
  std::string identity;
};

}  // namespace sonexa
