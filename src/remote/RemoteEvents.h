// The events socket's traffic: each client gets the full state when it connects, then every change of a
// named parameter (id, value before and after, the window's text, and why it changed) whoever made it,
// and every change of the link's state. A client may narrow the changes to a set of ids.
//
// Changes are found by comparing the device image with the values last announced whenever the model
// announces anything, so edits, network writes, undo steps, copies and downloads all arrive, and a
// change that many parameters share (a download, a preset load) goes out as one fresh full state.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "link/LinkController.h"
#include "model/ParameterModel.h"

namespace sonexa::remote {

// More changed parameters than this in one announcement go out as a full state instead.
inline constexpr std::size_t kMaxChangesPerAnnouncement = 64;

class EventHub {
 public:
  // Sends one text message to one client.
  using Sender = std::function<void(int client, const std::string& message)>;

  // `locked` says whether the panel lock holds (part of the device state).
  EventHub(ParameterModel& model, link::LinkController& link, std::function<bool()> locked);
  ~EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  void setSender(Sender sender) { send_ = std::move(sender); }

  // A new client, told nothing yet; greet() sends it the full state. Returns its number.
  int addClient();
  void greet(int client);
  void removeClient(int client);
  std::size_t clientCount() const { return clients_.size(); }
  // A message from a client: {"subscribe": ["id", ...]} narrows its changes to those ids, {"subscribe":
  // null} (or an empty list) widens them to all. Anything else is answered with an error event.
  void clientMessage(int client, std::string_view text);

  // The link has stepped: its state may have changed.
  void onLinkStepped();
  // Looks for changes now (a write made without a model announcement).
  void checkForChanges();

  // The cause given to the changes found while it lives (writes from the network API).
  class CauseScope {
   public:
    CauseScope(EventHub* hub, const char* cause) : hub_(hub) {
      if (hub_) hub_->cause_ = cause;
    }
    ~CauseScope() {
      if (hub_) {
        hub_->checkForChanges();
        hub_->cause_ = nullptr;
      }
    }
    CauseScope(const CauseScope&) = delete;
    CauseScope& operator=(const CauseScope&) = delete;

   private:
    EventHub* hub_;
  };

  // The full state message.
  std::string stateMessage(const char* cause) const;

 private:
  struct Client {
    bool filtered = false;
    std::set<std::string> ids;
  };

  void onModelChanged(const ModelChange& change);
  void diff(const char* cause);
  void broadcastState(const char* cause);

  ParameterModel& model_;
  link::LinkController& link_;
  std::function<bool()> locked_;
  int subscription_ = 0;
  Sender send_;
  std::map<int, Client> clients_;
  int nextClient_ = 1;
  std::vector<int> announced_;  // raw value of each table entry as last announced
  std::string linkState_;
  bool lockedShown_ = false;
  const char* cause_ = nullptr;
};

}  // namespace sonexa::remote
