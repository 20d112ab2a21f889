// Telnet option negotiation and the COM port control option; see Rfc2217.h.
#include "link/Rfc2217.h"

#include <algorithm>

namespace sonexa::link {

using namespace telnet;

TelnetEndpoint::TelnetEndpoint(std::vector<std::uint8_t> ownOptions, std::vector<std::uint8_t> peerOptions)
    : ownOptions_(std::move(ownOptions)), peerOptions_(std::move(peerOptions)) {}

bool TelnetEndpoint::Contains(const std::vector<std::uint8_t>& list, std::uint8_t option) {
  return std::find(list.begin(), list.end(), option) != list.end();
}

// A request leaves from state No alone and moves the option to Asked at once, so a repeated call
// adds nothing and Negotiate can tell the peer's agreement from a request the peer makes itself.
void TelnetEndpoint::RequestOwn(std::uint8_t option, TelnetBytes& out) {
  if (own_[option] != State::No) return;
  own_[option] = State::Asked;
  out.insert(out.end(), {IAC, WILL, option});
}

void TelnetEndpoint::RequestPeer(std::uint8_t option, TelnetBytes& out) {
  if (peer_[option] != State::No) return;
  peer_[option] = State::Asked;
  out.insert(out.end(), {IAC, DO, option});
}

// Doubling a 255 inside the body keeps the receiver from taking it for the start of the closing
// IAC SE: the body 1, 255 travels as 1, 255, 255.
TelnetBytes TelnetEndpoint::Subnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) {
  TelnetBytes out{IAC, SB, option};
  for (std::uint8_t b : body) {
    out.push_back(b);
    if (b == IAC) out.push_back(IAC);
  }
  out.insert(out.end(), {IAC, SE});
  return out;
}

TelnetBytes TelnetEndpoint::Encode(std::span<const std::uint8_t> data) const {
  TelnetBytes out;
  // The extra sixteenth and two bytes are room for doubled or padded bytes; data that needs more
  // just makes the vector grow.
  out.reserve(data.size() + data.size() / 16 + 2);
  // The bytes 13, 255 leave as 13, 255, 255 in binary mode and as 13, 0, 255, 255 outside it; the
  // doubling of 255 does not depend on the mode.
  const bool binary = OwnEnabled(kBinary);
  for (std::uint8_t b : data) {
    out.push_back(b);
    if (b == IAC) out.push_back(IAC);
    if (b == CR && !binary) out.push_back(NUL);
  }
  return out;
}

// The parser's position lives in members, so a sequence may be cut at any byte: an IAC that ends
// one call and a WILL that begins the next are read as one command. Both output vectors are
// appended to, not cleared.
void TelnetEndpoint::Receive(std::span<const std::uint8_t> bytes, TelnetBytes& data, TelnetBytes& reply) {
  for (std::uint8_t b : bytes) {
    switch (phase_) {
      case Phase::Data:
        if (b == IAC) {
          phase_ = Phase::Command;
        } else if (b == NUL && lastWasCr_ && !PeerEnabled(kBinary)) {
          lastWasCr_ = false;  // the NUL that follows a CR outside binary mode is no data
        } else {
          data.push_back(b);
          lastWasCr_ = b == CR;
        }
        break;
      case Phase::Command:
        if (b == IAC) {
          data.push_back(IAC);  // an escaped 0xFF data byte
          // The escaped byte is data that stands between a CR and whatever follows, so a NUL after
          // it counts as data again.
          lastWasCr_ = false;
          phase_ = Phase::Data;
        } else if (b == WILL || b == WONT || b == DO || b == DONT) {
          verb_ = b;
          phase_ = Phase::Option;
        } else if (b == SB) {
          sub_.clear();
          phase_ = Phase::Sub;
        } else {
          phase_ = Phase::Data;  // NOP, GA and the other one-byte commands carry nothing here
        }
        break;
      case Phase::Option:
        Negotiate(verb_, b, reply);
        phase_ = Phase::Data;
        break;
      case Phase::Sub:
        if (b == IAC) {
          phase_ = Phase::SubCommand;
        } else {
          sub_.push_back(b);
        }
        break;
      case Phase::SubCommand:
        if (b == IAC) {
          sub_.push_back(IAC);
          phase_ = Phase::Sub;
        } else {
          // IAC SE ends the subnegotiation; any other command ends it as well (a damaged one is dropped
          // whole rather than read as data).
          if (b == SE && !sub_.empty()) {
            // The option code was collected as the first byte of sub_: 44, 102, 8 becomes option
            // 44 with the body 102, 8. The empty check above keeps front() and begin() + 1 valid
            // for an IAC SB followed directly by IAC SE.
            const std::uint8_t option = sub_.front();
            const TelnetBytes body(sub_.begin() + 1, sub_.end());
            SubnegotiationReceived(option, body, reply);
          }
          sub_.clear();
          phase_ = Phase::Data;
        }
        break;
    }
  }
}

// An option in state Asked takes the peer's agreement without a reply, since answering an answer
// could keep both ends confirming forever. A request for an option already in force matches no
// branch and is silent too. From state No, the lists given to the constructor decide between
// accepting and refusing.
void TelnetEndpoint::Negotiate(std::uint8_t verb, std::uint8_t option, TelnetBytes& reply) {
  switch (verb) {
    case WILL:  // the peer will (or agrees to) do the option
      if (peer_[option] == State::Asked) {
        peer_[option] = State::Yes;
      } else if (peer_[option] == State::No) {
        if (Contains(peerOptions_, option)) {
          peer_[option] = State::Yes;
          reply.insert(reply.end(), {IAC, DO, option});
        } else {
          reply.insert(reply.end(), {IAC, DONT, option});
        }
      }
      break;
    case WONT:
      if (peer_[option] != State::No) {
        // An option that was in force has its end confirmed with DONT; a refused request needs no
        // reply and simply returns to No, from where RequestPeer may ask again.
        if (peer_[option] == State::Yes) reply.insert(reply.end(), {IAC, DONT, option});
        peer_[option] = State::No;
      }
      break;
    case DO:  // the peer asks this end to do (or agrees that it does) the option
      if (own_[option] == State::Asked) {
        own_[option] = State::Yes;
        // The state is already Yes when the hook runs, so an override that checks OwnEnabled sees
        // the new value.
        OwnOptionChanged(option, true, reply);
      } else if (own_[option] == State::No) {
        if (Contains(ownOptions_, option)) {
          own_[option] = State::Yes;
          reply.insert(reply.end(), {IAC, WILL, option});
          // The hook runs after WILL is in the reply, so the peer reads the agreement before any
          // subnegotiation that the hook appends.
          OwnOptionChanged(option, true, reply);
        } else {
          reply.insert(reply.end(), {IAC, WONT, option});
        }
      }
      break;
    case DONT:
      if (own_[option] == State::Asked) {
        own_[option] = State::No;
        // Marks a request turned down by the peer; an option that was in force and is then ended
        // by DONT takes the other branch and does not count as refused.
        ownRefused_[option] = true;
      } else if (own_[option] == State::Yes) {
        own_[option] = State::No;
        reply.insert(reply.end(), {IAC, WONT, option});
        OwnOptionChanged(option, false, reply);
      }
      break;
    default:
      break;
  }
}

void TelnetEndpoint::OwnOptionChanged(std::uint8_t, bool, TelnetBytes&) {}
void TelnetEndpoint::SubnegotiationReceived(std::uint8_t, const TelnetBytes&, TelnetBytes&) {}

// ---- client -------------------------------------------------------------------------------------

Rfc2217Client::Rfc2217Client() : TelnetEndpoint({kBinary, kComPortOption}, {kBinary, kSuppressGoAhead}) {}

// Produces nine bytes: IAC WILL 0, IAC DO 0, IAC WILL 44. The line settings are not among them;
// they wait in OwnOptionChanged for the server's DO 44.
TelnetBytes Rfc2217Client::Start() {
  TelnetBytes out;
  RequestOwn(kBinary, out);
  RequestPeer(kBinary, out);
  RequestOwn(kComPortOption, out);
  return out;
}

void Rfc2217Client::OwnOptionChanged(std::uint8_t option, bool enabled, TelnetBytes& reply) {
  // The flag limits the settings to one round per client object, even if the server ends the
  // option and later turns it on again.
  if (option != kComPortOption || !enabled || settingsSent_) return;
  settingsSent_ = true;
  // In the order the option recommends: speed, data size, parity, stop size; then the control lines.
  constexpr std::uint32_t kBaud = 115200;
  // The speed goes out with its high byte first: 115200 is 0x0001C200, so the four bytes are 0, 1,
  // 194, 0.
  const std::uint8_t baud[] = {kSetBaudRate, std::uint8_t(kBaud >> 24), std::uint8_t(kBaud >> 16),
                               std::uint8_t(kBaud >> 8), std::uint8_t(kBaud)};
  const std::uint8_t commands[][2] = {{kSetDataSize, 8},
                                      {kSetParity, kParityNone},
                                      {kSetStopSize, kStopBitsOne},
                                      {kSetControl, kControlNoFlowControl},
                                      {kSetControl, kControlDtrOn},
                                      {kSetControl, kControlRtsOn}};
  const TelnetBytes first = Subnegotiation(kComPortOption, baud);
  reply.insert(reply.end(), first.begin(), first.end());
  for (const auto& command : commands) {
    const TelnetBytes sub = Subnegotiation(kComPortOption, command);
    reply.insert(reply.end(), sub.begin(), sub.end());
  }
}

void Rfc2217Client::SubnegotiationReceived(std::uint8_t option, const TelnetBytes& body, TelnetBytes&) {
  if (option != kComPortOption || body.empty()) return;
  const std::uint8_t command = body[0];
  // The check for an empty body above keeps the size from wrapping below zero; a command without a
  // value gives an empty span.
  const std::span<const std::uint8_t> value(body.data() + 1, body.size() - 1);
  switch (command) {
    case kServerOffset + kSetBaudRate:
      // An answer of the wrong length is ignored and leaves the earlier report as it was. The body
      // 101, 0, 1, 194, 0 is reported as 115200.
      if (value.size() == 4)
        report_.baudRate = std::uint32_t(value[0]) << 24 | std::uint32_t(value[1]) << 16 |
                           std::uint32_t(value[2]) << 8 | value[3];
      break;
    case kServerOffset + kSetDataSize:
      if (value.size() == 1) report_.dataSize = value[0];
      break;
    case kServerOffset + kSetParity:
      if (value.size() == 1) report_.parity = value[0];
      break;
    case kServerOffset + kSetStopSize:
      if (value.size() == 1) report_.stopSize = value[0];
      break;
    case kServerOffset + kSetControl:
      // Appended rather than replaced, because this one command carries flow control, DTR and RTS,
      // and their confirmations would otherwise overwrite one another.
      if (value.size() == 1) report_.control.push_back(value[0]);
      break;
    case kServerOffset + kFlowControlSuspend:
      // This just records the server's wish. Encode does not look at it, so the sender has to
      // check Suspended() before writing.
      suspended_ = true;
      break;
    case kServerOffset + kFlowControlResume:
      suspended_ = false;
      break;
    default:
      break;  // line and modem state notices, signatures: nothing the link uses
  }
}

// ---- server -------------------------------------------------------------------------------------

Rfc2217Server::Rfc2217Server()
    : TelnetEndpoint({kBinary, kSuppressGoAhead}, {kBinary, kComPortOption, kSuppressGoAhead}) {}

void Rfc2217Server::SubnegotiationReceived(std::uint8_t option, const TelnetBytes& body, TelnetBytes& reply) {
  // The client performs this option, so it is the peer's state that counts here; settings that
  // arrive before the client's WILL 44 get no effect and no answer.
  if (option != kComPortOption || body.empty() || !PeerEnabled(kComPortOption)) return;
  const std::uint8_t command = body[0];
  const std::span<const std::uint8_t> value(body.data() + 1, body.size() - 1);
  TelnetBytes answer{std::uint8_t(command + kServerOffset)};
  switch (command) {
    case kSetBaudRate: {
      // A value of the wrong length changes nothing and is left unanswered.
      if (value.size() != 4) return;
      const std::uint32_t asked = std::uint32_t(value[0]) << 24 | std::uint32_t(value[1]) << 16 |
                                  std::uint32_t(value[2]) << 8 | value[3];
      if (asked != 0) settings_.baudRate = asked, configured_ = true;  // 0 only asks for the value
      const std::uint32_t b = settings_.baudRate;
      answer.insert(answer.end(), {std::uint8_t(b >> 24), std::uint8_t(b >> 16), std::uint8_t(b >> 8),
                                   std::uint8_t(b)});
      break;
    }
    case kSetDataSize:
    case kSetParity:
    case kSetStopSize: {
      if (value.size() != 1) return;
      // The reference selects the field, so one path serves all three commands: command 2 with
      // value 7 stores 7 and answers 102, 7, while value 0 stores nothing and answers with the
      // current size.
      std::uint8_t& setting = command == kSetDataSize ? settings_.dataSize
                              : command == kSetParity ? settings_.parity
                                                      : settings_.stopSize;
      if (value[0] != 0) setting = value[0], configured_ = true;
      answer.push_back(setting);
      break;
    }
    case kSetControl: {
      if (value.size() != 1) return;
      const std::uint8_t v = value[0];
      if (v == 0) {
        answer.push_back(settings_.flowControl);
      } else if (v == 1 || v == 2 || v == 3) {
        settings_.flowControl = v;
        answer.push_back(v);
      } else if (v == 7 || v == 8 || v == 9) {
        // 7 asks for the DTR state, 8 turns it on and 9 turns it off, so a 7 after an 8 is
        // answered with 8. The next branch does the same for RTS with 10, 11 and 12.
        if (v != 7) settings_.dtr = v == 8;
        answer.push_back(settings_.dtr ? 8 : 9);
      } else if (v == 10 || v == 11 || v == 12) {
        if (v != 10) settings_.rts = v == 11;
        answer.push_back(settings_.rts ? 11 : 12);
      } else {
        answer.push_back(v);  // break and inbound flow settings: confirmed as asked
      }
      break;
    }
    case kPurgeData:
    case kNotifyLineState:
    case kNotifyModemState:
      answer.insert(answer.end(), value.begin(), value.end());
      break;
    default:
      return;  // signatures and masks: nothing to confirm here
  }
  // The answer goes through Subnegotiation so that a 255 in it, such as a byte of an unusual
  // speed, is doubled on the way out.
  const TelnetBytes sub = Subnegotiation(kComPortOption, answer);
  reply.insert(reply.end(), sub.begin(), sub.end());
}

}  // namespace sonexa::link
