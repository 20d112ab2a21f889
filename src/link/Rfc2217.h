// Telnet with the COM port control option (RFC 854, 855, 856, 2217): the byte stream to a serial device
// server that also sets the server's serial line. A plain state machine without sockets: bytes from the
// network go in, the processor's bytes and the answers for the server come out. The 0xFF data byte
// travels doubled (IAC IAC) in both directions; a server that will not go binary gets CR as CR NUL.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sonexa::link {

using TelnetBytes = std::vector<std::uint8_t>;

namespace telnet {
inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t SE = 240;
inline constexpr std::uint8_t CR = 13;
inline constexpr std::uint8_t NUL = 0;

inline constexpr std::uint8_t kBinary = 0;             // RFC 856
inline constexpr std::uint8_t kSuppressGoAhead = 3;    // RFC 858
inline constexpr std::uint8_t kComPortOption = 44;     // RFC 2217

// COM-PORT-OPTION commands from client to server; the server's answer carries the code + 100.
inline constexpr std::uint8_t kSignature = 0;
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kNotifyLineState = 6;
inline constexpr std::uint8_t kNotifyModemState = 7;
inline constexpr std::uint8_t kFlowControlSuspend = 8;
inline constexpr std::uint8_t kFlowControlResume = 9;
inline constexpr std::uint8_t kPurgeData = 12;
inline constexpr std::uint8_t kServerOffset = 100;

inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kStopBitsOne = 1;
inline constexpr std::uint8_t kControlNoFlowControl = 1;  // outbound and both directions
inline constexpr std::uint8_t kControlDtrOn = 8;
inline constexpr std::uint8_t kControlRtsOn = 11;
}  // namespace telnet

// One end of a Telnet connection: takes the stream apart into data and commands, and answers the peer's
// option requests for the options this end accepts, so that no request is ever answered twice in a loop
// (an answer is sent only when an option's state changes; RFC 854's rules).
class TelnetEndpoint {
 public:
  // Options this end will do itself (answers DO with WILL) and lets the peer do (answers WILL with DO).
  TelnetEndpoint(std::vector<std::uint8_t> ownOptions, std::vector<std::uint8_t> peerOptions);
  virtual ~TelnetEndpoint() = default;

  // Asks to do an option itself (WILL) or asks the peer to do one (DO); the request goes to `out`.
  void RequestOwn(std::uint8_t option, TelnetBytes& out);
  void RequestPeer(std::uint8_t option, TelnetBytes& out);

  // Bytes from the network: data bytes to `data`, answers for the peer to `reply`.
  void Receive(std::span<const std::uint8_t> bytes, TelnetBytes& data, TelnetBytes& reply);
  // Data for the network: 0xFF doubled, and CR followed by NUL while this end does not send binary.
  TelnetBytes Encode(std::span<const std::uint8_t> data) const;

  bool OwnEnabled(std::uint8_t option) const { return own_[option] == State::Yes; }
  bool PeerEnabled(std::uint8_t option) const { return peer_[option] == State::Yes; }
  // Whether the peer refused an option this end asked for (its own or the peer's).
  bool OwnRefused(std::uint8_t option) const { return ownRefused_[option]; }

  // A subnegotiation IAC SB option ... IAC SE with its body (IAC IAC inside already made single).
  static TelnetBytes Subnegotiation(std::uint8_t option, std::span<const std::uint8_t> body);

 protected:
  // An option of this end or of the peer came into effect or ended.
  virtual void OwnOptionChanged(std::uint8_t option, bool enabled, TelnetBytes& reply);
  // A subnegotiation arrived (option, body).
  virtual void SubnegotiationReceived(std::uint8_t option, const TelnetBytes& body, TelnetBytes& reply);

 private:
  enum class State : std::uint8_t { No, Yes, Asked };
  enum class Phase : std::uint8_t { Data, Command, Option, Sub, SubCommand };

  void Negotiate(std::uint8_t verb, std::uint8_t option, TelnetBytes& reply);
  static bool Contains(const std::vector<std::uint8_t>& list, std::uint8_t option);

  std::vector<std::uint8_t> ownOptions_;
  std::vector<std::uint8_t> peerOptions_;
  State own_[256] = {};
  State peer_[256] = {};
  bool ownRefused_[256] = {};
  Phase phase_ = Phase::Data;
  std::uint8_t verb_ = 0;
  bool lastWasCr_ = false;
  TelnetBytes sub_;
};

// The client of a serial device server: asks for binary both ways and the COM port option, and once the
// server agrees sets its line to the processor's: 115200 baud, 8 data bits, no parity, one stop bit, no
// flow control, DTR and RTS on. The server's confirmations are kept (the values it actually uses).
class Rfc2217Client : public TelnetEndpoint {
 public:
  struct LineReport {
    std::optional<std::uint32_t> baudRate;
    std::optional<std::uint8_t> dataSize;
    std::optional<std::uint8_t> parity;
    std::optional<std::uint8_t> stopSize;
    std::vector<std::uint8_t> control;  // every SET-CONTROL value the server confirmed, in order
  };

  Rfc2217Client();
  // The bytes that open the session (sent before any data).
  TelnetBytes Start();
  // Whether the server agreed to COM port control, or refused it (then the line stays as the server has
  // it, and the data flows all the same).
  bool ComPortAgreed() const { return OwnEnabled(telnet::kComPortOption); }
  bool ComPortRefused() const { return OwnRefused(telnet::kComPortOption); }
  // True between the server's FLOWCONTROL-SUSPEND and its FLOWCONTROL-RESUME: hold the data back.
  bool Suspended() const { return suspended_; }
  const LineReport& Report() const { return report_; }

 protected:
  void OwnOptionChanged(std::uint8_t option, bool enabled, TelnetBytes& reply) override;
  void SubnegotiationReceived(std::uint8_t option, const TelnetBytes& body, TelnetBytes& reply) override;

 private:
  bool suspended_ = false;
  bool settingsSent_ = false;
  LineReport report_;
};

// The serial device server's side, for the simulated processor on the network: agrees to binary and to
// COM port control and confirms every setting the client asks for (the simulated line takes any).
class Rfc2217Server : public TelnetEndpoint {
 public:
  struct LineSettings {
    std::uint32_t baudRate = 115200;
    std::uint8_t dataSize = 8;
    std::uint8_t parity = telnet::kParityNone;
    std::uint8_t stopSize = telnet::kStopBitsOne;
    std::uint8_t flowControl = telnet::kControlNoFlowControl;
    bool dtr = false;
    bool rts = false;
  };

  Rfc2217Server();
  const LineSettings& Settings() const { return settings_; }
  // Whether the client has set the line at least once.
  bool Configured() const { return configured_; }

 protected:
  void SubnegotiationReceived(std::uint8_t option, const TelnetBytes& body, TelnetBytes& reply) override;

 private:
  LineSettings settings_;
  bool configured_ = false;
};

}  // namespace sonexa::link
