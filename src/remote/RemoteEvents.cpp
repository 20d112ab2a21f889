// The events socket's traffic; see RemoteEvents.h.
#include "remote/RemoteEvents.h"

#include <nlohmann/json.hpp>

#include "remote/RemoteIds.h"
#include "remote/RemoteState.h"

namespace sonexa::remote {
namespace {

// Turns differences between the device image and the raw values last announced into JSON messages
// for the clients. The constructor takes the first set of values and then subscribes; after that,
// model announcements and checkForChanges() both end in diff(), which replaces the remembered
// values and sends either one message per changed parameter or one full state. Link and lock
// changes go separately through onLinkStepped(), which compares against its own remembered pair.
// Messages leave only through send_, so nothing goes out until a sender is set, and greet() and
// clientMessage() ignore numbers that addClient() has not registered.
const char* CauseName(ChangeCause cause) {
  switch (cause) {
    case ChangeCause::Edit:
      return "edit";
    case ChangeCause::Receive:
    case ChangeCause::Download:
      return "download";
    case ChangeCause::PresetReload:
      return "preset-load";
    case ChangeCause::Upload:
      return "upload";
    case ChangeCause::FileLoad:
      return "file-load";
    case ChangeCause::Copy:
      return "copy";
    case ChangeCause::Reset:
      return "reset";
    case ChangeCause::EqImport:
      return "eq-import";
    case ChangeCause::UndoRedo:
      return "undo";
    case ChangeCause::AbSwitch:
      return "ab-switch";
    case ChangeCause::Remote:
      return "remote";
    case ChangeCause::AutoEq:
      return "auto-eq";
    case ChangeCause::Selection:
      return "selection";
    case ChangeCause::Language:
      return "language";
    case ChangeCause::Refresh:
      return "refresh";
    case ChangeCause::PresetSave:
      return "preset-save";
    case ChangeCause::Startup:
      return "startup";
  }
  return "edit";
}

// The values stand in table order, so a position here is also the parameter's position in
// RemoteParameterTable(); diff() relies on this to name what changed.
std::vector<int> RawValues(const ParameterImage& image) {
  std::vector<int> values;
  values.reserve(RemoteParameterTable().size());
  for (const RemoteParameter& p : RemoteParameterTable())
    values.push_back(image.device(AddressBlock(p.deviceAddress), AddressIndex(p.deviceAddress)));
  return values;
}

}  // namespace

EventHub::EventHub(ParameterModel& model, link::LinkController& link, std::function<bool()> locked)
    : model_(model), link_(link), locked_(std::move(locked)) {
  // Must be filled before the first diff(), which reads announced_ at every table position. Values
  // present at construction are therefore not reported as changes.
  announced_ = RawValues(model_.image());
  linkState_ = LinkStateName(link_.Status());
  lockedShown_ = locked_ && locked_();
  // The callback holds a bare this, which is why the destructor unsubscribes and the hub cannot be
  // copied.
  subscription_ = model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

EventHub::~EventHub() { model_.Unsubscribe(subscription_); }

std::string EventHub::stateMessage(const char* cause) const {
  nlohmann::json parameters = nlohmann::json::array();
  for (const ParameterValue& value : ReadValues(model_.image(), model_.stores())) parameters.push_back(ValueJson(value));
  nlohmann::json message = {{"type", "state"},
                            {"cause", cause},
                            {"device", DeviceJson(model_, link_, locked_ && locked_())},
                            {"presets", PresetsJson(model_)},
                            {"volumes", VolumesJson(model_)},
                            {"parameters", std::move(parameters)}};
  return message.dump();
}

// Numbers count up and are not reused after removeClient(), so a late message from a removed
// client cannot reach a newer one's subscription.
int EventHub::addClient() {
  const int client = nextClient_++;
  clients_.emplace(client, Client{});
  return client;
}

void EventHub::greet(int client) {
  if (send_ && clients_.contains(client)) send_(client, stateMessage("connect"));
}

void EventHub::removeClient(int client) { clients_.erase(client); }

void EventHub::clientMessage(int client, std::string_view text) {
  const auto it = clients_.find(client);
  if (it == clients_.end()) return;
  // With exceptions turned off, malformed text yields a discarded value; that is not an object, so
  // it gets the error answer below.
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  auto answerError = [&](const std::string& why) {
    if (send_) send_(client, nlohmann::json{{"type", "error"}, {"error", why}}.dump());
  };
  if (!message.is_object() || !message.contains("subscribe"))
    return answerError("expected {\"subscribe\": [ids]} or {\"subscribe\": null}");
  const nlohmann::json& ids = message["subscribe"];
  if (ids.is_null() || (ids.is_array() && ids.empty())) {
    it->second = Client{};
  } else if (ids.is_array()) {
    // Built aside and stored only once every id has passed, so a list with one unknown id leaves
    // the earlier subscription as it was.
    Client narrowed{true, {}};
    for (const nlohmann::json& id : ids) {
      if (!id.is_string()) return answerError("ids are strings");
      if (!FindRemoteParameter(id.get<std::string>())) return answerError("unknown id " + id.get<std::string>());
      narrowed.ids.insert(id.get<std::string>());
    }
    it->second = std::move(narrowed);
  } else {
    return answerError("expected {\"subscribe\": [ids]} or {\"subscribe\": null}");
  }
  if (send_)
    send_(client, nlohmann::json{{"type", "subscribed"},
                                 {"ids", it->second.filtered ? nlohmann::json(it->second.ids) : nlohmann::json(nullptr)}}
                      .dump());
}

void EventHub::onModelChanged(const ModelChange& change) {
  // A cause set by a living CauseScope wins over the model's own.
  diff(cause_ ? cause_ : CauseName(change.cause));
}

// CauseScope calls this on its way out, while its cause is still set. Changes the model already
// announced are no longer different by then and are not sent twice.
void EventHub::checkForChanges() { diff(cause_ ? cause_ : "edit"); }

// Subscriptions are not consulted here: a narrowed client also gets the whole state.
void EventHub::broadcastState(const char* cause) {
  if (!send_ || clients_.empty()) return;
  const std::string message = stateMessage(cause);
  for (const auto& [client, info] : clients_) send_(client, message);
}

void EventHub::diff(const char* cause) {
  const std::vector<int> now = RawValues(model_.image());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != announced_[i]) changed.push_back(i);
  const std::vector<int> before = std::move(announced_);
  // Updated before the early return, so changes made while nobody listens are not replayed later;
  // a new client learns them from greet().
  announced_ = now;
  if (changed.empty() || clients_.empty() || !send_) return;
  // 64 changed parameters still go out one by one, 65 as a single full state.
  if (changed.size() > kMaxChangesPerAnnouncement) return broadcastState(cause);

  const std::vector<RemoteParameter>& table = RemoteParameterTable();
  for (std::size_t i : changed) {
    const RemoteParameter& parameter = table[i];
    const ParameterValue value = ReadValue(parameter, model_.image(), model_.stores());
    const std::string message = nlohmann::json{{"type", "change"},
                                                {"id", parameter.id},
                                                {"before", before[i]},
                                                {"after", value.raw},
                                                {"text", value.text},
                                                {"cause", cause}}
                                    .dump();
    for (const auto& [client, info] : clients_)
      if (!info.filtered || info.ids.contains(parameter.id)) send_(client, message);
  }
}

void EventHub::onLinkStepped() {
  const std::string state = LinkStateName(link_.Status());
  const bool locked = locked_ && locked_();
  // Either half differing is enough, so a lock change alone also sends a link message.
  if (state == linkState_ && locked == lockedShown_) return;
  linkState_ = state;
  lockedShown_ = locked;
  if (!send_) return;
  const std::string message =
      nlohmann::json{{"type", "link"}, {"link", state}, {"online", link_.Online()}, {"locked", locked}}.dump();
  for (const auto& [client, info] : clients_) send_(client, message);
}

}  // namespace sonexa::remote
