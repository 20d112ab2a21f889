// Listen address, token and the checks before a request; see RemoteAccess.h.
#include "remote/RemoteAccess.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace sonexa::remote {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, so the lambda takes unsigned
  // char; bytes above 0x7F would otherwise arrive negative where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool ParseIpv4(std::string_view text, std::array<int, 4>& parts) {
  int n = 0;
  std::size_t pos = 0;
  while (n < 4) {
    const std::size_t dot = text.find('.', pos);
    const std::string_view part = text.substr(pos, dot == std::string_view::npos ? text.npos : dot - pos);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character that does not fit and still reports success, so the
    // end pointer is compared as well: "12a" fails there.
    if (ec != std::errc() || end != part.data() + part.size() || value > 255) return false;
    parts[static_cast<std::size_t>(n++)] = value;
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  return n == 4 && text.find('.', pos) == std::string_view::npos;
}

// The host part of a Host header ("127.0.0.1:8080", "[::1]:8080", "localhost").
std::string HostPart(std::string_view host) {
  // An IPv6 address has colons of its own, so the bracketed form is cut after "]" and not at the
  // first ":". The brackets stay: "[::1]:8080" gives "[::1]", a spelling IsLoopbackHost knows.
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    return Lower(host.substr(0, close == std::string_view::npos ? host.size() : close + 1));
  }
  return Lower(host.substr(0, host.find(':')));
}

}  // namespace

HttpResponse ErrorResponse(int status, const std::string& message) {
  HttpResponse response;
  response.status = status;
  response.body = nlohmann::json{{"error", message}, {"status", status}}.dump();
  return response;
}

bool IsLoopbackHost(std::string_view host) {
  const std::string h = Lower(host);
  // Both spellings of ::1 occur: ParseListenAddress strips the brackets, HostPart keeps them.
  // Names are not resolved, and a longer spelling such as 0:0:0:0:0:0:0:1 does not count as
  // loopback.
  if (h == "localhost" || h == "::1" || h == "[::1]") return true;
  std::array<int, 4> parts{};
  return ParseIpv4(h, parts) && parts[0] == 127;
}

std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ListenAddress> {
    if (error) *error = why;
    return std::nullopt;
  };
  ListenAddress address;
  std::string_view portText = text;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return fail("expected [ADDRESS]:PORT, got \"" + std::string(text) + "\"");
    // For "[::1]:8080", close is 4: the host is characters 1 to 3, "::1", and the port starts at
    // 6.
    address.host = std::string(text.substr(1, close - 1));
    portText = text.substr(close + 2);
    if (address.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos || address.host.empty())
      return fail("\"" + address.host + "\" is not an address");
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    // "::1:8080" without brackets is cut at its last colon and leaves "::1", which is refused with
    // the hint about brackets. ":8080" leaves an empty host and is refused too.
    address.host = std::string(text.substr(0, colon));
    portText = text.substr(colon + 1);
    std::array<int, 4> parts{};
    if (!ParseIpv4(address.host, parts) && Lower(address.host) != "localhost")
      return fail("\"" + address.host + "\" is not an IPv4 address (use [ADDRESS]:PORT for IPv6)");
  }
  int port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || port < 1 ||
      port > 65535)
    return fail("\"" + std::string(portText) + "\" is not a port number (1..65535)");
  address.port = port;
  address.loopback = IsLoopbackHost(address.host);
  return address;
}

std::string GenerateToken() {
  std::array<unsigned char, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on until all 16 are there. A real failure throws rather than leaving zero bytes in the
    // token.
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random numbers from the system");
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

bool LooksLikeToken(std::string_view text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // Every byte of the longer text is looked at, whatever the first difference.
  const std::size_t n = std::max(a.size(), b.size());
  // Unequal lengths are marked up front because missing bytes read as 0: without this, "a" and "a"
  // followed by a zero byte would compare equal.
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

std::string RequestToken(const HttpRequest& request) {
  const std::string authorization = request.header("authorization");
  // "Bearer " is 7 characters and is matched in upper or lower case; the token after it is taken
  // unchanged. A header with nothing after the prefix falls through to the query.
  if (authorization.size() > 7 && Lower(authorization.substr(0, 7)) == "bearer ") return authorization.substr(7);
  const auto it = request.query.find("token");
  return it == request.query.end() ? std::string() : it->second;
}

AccessGuard::AccessGuard(ListenAddress listen, std::string token)
    : listen_(std::move(listen)), token_(std::move(token)) {}

// Looking does not add the peer to failures_. Requests that admit() refuses during a lockout are
// not recorded, so it ends 60 seconds after the last recorded failure.
bool AccessGuard::lockedOut(const std::string& peer, std::int64_t nowMs) const {
  const auto it = failures_.find(peer);
  return it != failures_.end() && it->second.count >= kFailuresBeforeLockout &&
         nowMs - it->second.lastMs < kLockoutMs;
}

int AccessGuard::recordFailure(const std::string& peer, std::int64_t nowMs) {
  Failures& f = failures_[peer];
  // A peer quiet for longer than the lockout starts afresh.
  if (nowMs - f.lastMs >= kLockoutMs) f.count = 0;
  f.count = std::min(f.count + 1, 1000);
  f.lastMs = nowMs;
  // Failures 1 to 6 give 250, 500, 1000, 2000, 4000 and 8000 ms; later ones stay at 8000. The
  // shift is capped because the full count would overflow the int, while 250 << 10 is 256000 and
  // fits.
  const int shift = std::min(f.count - 1, 10);
  return std::min(kFailureDelayMs << shift, kMaxFailureDelayMs);
}

std::optional<HttpResponse> AccessGuard::admit(const HttpRequest& request, std::int64_t nowMs) {
  const std::string host = request.header("host");
  // On the loopback, a request must name the loopback: a page whose name is made to point at this
  // machine (DNS rebinding) is refused.
  if (!tokenRequired() && !host.empty() && !IsLoopbackHost(HostPart(host)))
    return ErrorResponse(403, "requests must name this machine's loopback address");
  // A browser tells where the page that sends a request comes from: only pages served here may act.
  const std::string origin = request.header("origin");
  // Origin carries scheme, host and port, so it has to match Host exactly; the opaque origin
  // "null" is refused. Clients that send no Origin pass.
  if (!origin.empty() && origin != "http://" + host)
    return ErrorResponse(403, "requests from pages of other origins are not taken");

  if (tokenRequired() && !request.path.starts_with("/api/")) return std::nullopt;  // the page itself
  if (tokenRequired()) {
    // Asked before the token is looked at, so even the right one is refused during a lockout.
    if (lockedOut(request.peer, nowMs)) {
      HttpResponse refused = ErrorResponse(429, "too many wrong attempts; try again later");
      refused.headers.emplace_back("Retry-After", std::to_string(kLockoutMs / 1000));
      return refused;
    }
    const std::string token = RequestToken(request);
    // A missing token is answered without being recorded as a failure; a wrong one is recorded.
    if (token.empty()) {
      HttpResponse refused = ErrorResponse(401, "a token is needed: Authorization: Bearer TOKEN");
      refused.headers.emplace_back("WWW-Authenticate", "Bearer");
      return refused;
    }
    if (!ConstantTimeEquals(token, token_)) {
      HttpResponse refused = ErrorResponse(403, "wrong token");
      refused.delayMs = recordFailure(request.peer, nowMs);
      return refused;
    }
  }

  if (request.body.size() > kMaxBodyBytes)
    return ErrorResponse(413, "request bodies are limited to " + std::to_string(kMaxBodyBytes) + " bytes");
  if ((request.method == "PUT" || request.method == "POST") && !request.body.empty()) {
    const std::string type = Lower(request.header("content-type"));
    // The prefix test leaves room for parameters such as "; charset=utf-8". A plain HTML form
    // cannot send this type, so a form on a foreign page does not get a body through.
    if (!type.starts_with("application/json"))
      return ErrorResponse(415, "request bodies must be JSON (Content-Type: application/json)");
  }
  return std::nullopt;
}

}  // namespace sonexa::remote
