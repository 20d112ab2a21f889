// Port names that lead to a serial device server on the venue's network instead of a local serial port:
// tcp://HOST:PORT (the raw byte stream such servers offer) and rfc2217://HOST:PORT (Telnet with COM-port
// control, which also sets the server's line). Any other name is a local serial port. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonexa::link {

enum class NetworkTransport { RawTcp, Rfc2217 };

struct NetworkPortAddress {
  NetworkTransport transport = NetworkTransport::RawTcp;
  std::string host;  // a name or an address; an IPv6 address without its brackets
  std::uint16_t port = 0;
};

// Whether the name asks for the network (begins with tcp:// or rfc2217://, in any case).
bool IsNetworkPortName(std::string_view name);

// Reads tcp://HOST:PORT or rfc2217://HOST:PORT ([IPv6]:PORT in brackets). Nothing, with `error` saying
// what is wrong in one line, for any other text or a name without a host or a port 1..65535.
std::optional<NetworkPortAddress> ParseNetworkPortName(std::string_view name, std::string* error = nullptr);

}  // namespace sonexa::link
