// Reading tcp:// and rfc2217:// port names; see NetworkPortName.h.
#include "link/NetworkPortName.h"

#include <algorithm>
#include <cctype>

namespace sonexa::link {
namespace {

constexpr std::string_view kTcpScheme = "tcp://";
constexpr std::string_view kRfc2217Scheme = "rfc2217://";

// The size check has to come first, because std::equal walks the whole prefix and would read past
// the end of a shorter text. The casts keep std::tolower defined for bytes above 127.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Stores the reason and yields the empty result in one statement; a caller that passed null for
// the error just gets the empty result.
std::optional<NetworkPortAddress> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

bool HostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

}  // namespace

bool IsNetworkPortName(std::string_view name) {
  return StartsWithNoCase(name, kTcpScheme) || StartsWithNoCase(name, kRfc2217Scheme);
}

std::optional<NetworkPortAddress> ParseNetworkPortName(std::string_view name, std::string* error) {
  NetworkPortAddress address;
  std::string_view rest;
  if (StartsWithNoCase(name, kTcpScheme)) {
    address.transport = NetworkTransport::RawTcp;
    rest = name.substr(kTcpScheme.size());
  } else if (StartsWithNoCase(name, kRfc2217Scheme)) {
    address.transport = NetworkTransport::Rfc2217;
    rest = name.substr(kRfc2217Scheme.size());
  } else {
    return Fail(error, "not a network port: tcp://HOST:PORT or rfc2217://HOST:PORT");
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host;
  std::string_view portText;
  // Brackets are handled first because an IPv6 address has colons of its own: "[fe80::1]:4001"
  // gives host "fe80::1" and port text "4001".
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return Fail(error, "an IPv6 address needs its closing ]");
    host = rest.substr(1, close - 1);
    if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
      return Fail(error, "not an IPv6 address between [ and ]");
    rest.remove_prefix(close + 1);
    if (rest.empty() || rest.front() != ':') return Fail(error, "the address needs a :PORT");
    portText = rest.substr(1);
  } else {
    // Splits at the last colon, so an unbracketed "::1:80" leaves the host "::1", whose colons
    // HostCharacter refuses.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return Fail(error, "the address needs a :PORT");
    host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
    if (host.empty()) return Fail(error, "the address needs a HOST");
    if (!std::all_of(host.begin(), host.end(), HostCharacter))
      return Fail(error, "a HOST is a name or an address (letters, digits, '.', '-')");
  }
  // At most five digits keeps the value at 99999 or below, so std::stol cannot throw and the range
  // check sees the true number. "00080" passes as 80; a sign or a space is refused.
  if (portText.empty() || portText.size() > 5 ||
      !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return Fail(error, "a PORT is a number 1..65535");
  const long port = std::stol(std::string(portText));
  if (port < 1 || port > 65535) return Fail(error, "a PORT is a number 1..65535");
  address.host = std::string(host);
  address.port = static_cast<std::uint16_t>(port);
  return address;
}

}  // namespace sonexa::link
