// Who may talk to the network API: the listen address ("[ADDRESS:]PORT", 127.0.0.1 unless an address is
// given), the token that every request must carry when the server listens beyond the loopback, and the
// checks each request passes before it is handled: token (compared in constant time, wrong ones answered
// ever more slowly and at last refused for a while), Host and Origin (a web page elsewhere cannot drive
// the processor through a visitor's browser), body size and type.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "remote/RemoteHttp.h"

namespace sonexa::remote {

struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 0;
  bool loopback = true;  // the host is a loopback address: no token needed
};
// "8080", "127.0.0.2:8080", "0.0.0.0:8080", "[::1]:8080"; nothing (and `error`) for anything else.
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string* error = nullptr);
bool IsLoopbackHost(std::string_view host);

// 128 random bits from the system's generator as 32 lower-case hexadecimal digits.
std::string GenerateToken();
bool LooksLikeToken(std::string_view text);
// Equal texts; the time taken depends on the lengths only, not on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Largest request body taken.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
// Failed attempts (tokens, panel passwords) from one peer after which it is refused for a while.
inline constexpr int kFailuresBeforeLockout = 10;
inline constexpr std::int64_t kLockoutMs = 60'000;
// The answer to the n-th failure in a row is held back min(kFailureDelayMs * 2^(n-1), kMaxFailureDelayMs).
inline constexpr int kFailureDelayMs = 250;
inline constexpr int kMaxFailureDelayMs = 8000;

class AccessGuard {
 public:
  // `token` empty: the server listens on the loopback and needs none.
  AccessGuard(ListenAddress listen, std::string token);

  bool tokenRequired() const { return !token_.empty(); }
  const ListenAddress& listen() const { return listen_; }

  // Checks made before a request is handled: nothing (go on) or the refusal to send. A request with a
  // wrong token counts as a failure of its peer.
  std::optional<HttpResponse> admit(const HttpRequest& request, std::int64_t nowMs);
  // Another failed attempt of the peer (a wrong panel password); returns how long to hold the answer.
  int recordFailure(const std::string& peer, std::int64_t nowMs);
  // Whether the peer is refused for now after too many failures.
  bool lockedOut(const std::string& peer, std::int64_t nowMs) const;

 private:
  struct Failures {
    int count = 0;
    std::int64_t lastMs = 0;
  };

  ListenAddress listen_;
  std::string token_;
  std::map<std::string, Failures> failures_;
};

// The token a request carries: "Authorization: Bearer T", else the query's token=T.
std::string RequestToken(const HttpRequest& request);

}  // namespace sonexa::remote
