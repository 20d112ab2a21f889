// The serial port as the link controller sees it, so the controller can be driven by a fake in tests.
// Only names, open/close and writes go through here; received bytes go straight to the assembler.
#pragma once

#include <string>
#include <vector>

#include "link/FrameCodec.h"

namespace sonexa::link {

// The serial line as the link controller sees it: a list of port names, one open port at a time,
// and byte writes. Received bytes travel the other way, from the port straight to the assembler.
class LinkPort {
 public:
  virtual ~LinkPort() = default;
  // Port names in the order the search tries them.
  virtual std::vector<std::string> ListPorts() = 0;
  // Opens the named port with the line settings of the processor; false when that fails.
  virtual bool Open(const std::string& name) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Writes one frame; false when the port is closed or the write fails.
  virtual bool Write(const Bytes& frame) = 0;
  // Lets the line settle between the two frames of a block-0 write.
  virtual void Pause(int milliseconds) = 0;
};

}  // namespace sonexa::link
