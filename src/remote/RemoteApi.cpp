// The network API's routes and answers; see RemoteApi.h.
#include "remote/RemoteApi.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/ParameterAccess.h"
#include "model/PageSelection.h"
#include "model/Registers.h"
#include "remote/RemoteState.h"
#include "remote/RemoteWrites.h"

namespace sonexa::remote {
namespace {

using nlohmann::json;

constexpr const char* kApi = "/api/v1";

HttpResponse JsonResponse(const json& body, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.body = body.dump();
  return response;
}

// Splits "/api/v1/a/b" after the prefix into {"a", "b"}.
std::vector<std::string> Segments(const std::string& path) {
  // Starts right behind the prefix, so the path has to begin with it, which route() has checked.
  // Empty segments are dropped: "/api/v1//device/" gives {"device"}.
  std::vector<std::string> parts;
  std::size_t pos = std::string(kApi).size();
  while (pos < path.size()) {
    if (path[pos] == '/') {
      ++pos;
      continue;
    }
    const std::size_t next = path.find('/', pos);
    parts.push_back(path.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    if (next == std::string::npos) break;
    pos = next;
  }
  return parts;
}

// The body as a JSON object, or the 400 answer.
std::optional<json> ParseBody(const HttpRequest& request, HttpResponse& error) {
  // With exceptions turned off, text that does not parse comes back as a discarded value. An empty
  // body is not JSON either and gets the 400.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    error = ErrorResponse(400, "the body is not JSON");
    return std::nullopt;
  }
  // An array or a bare number gets through too; the callers check the shape they need.
  return body;
}

// {"value": "-3.0dB"} (or a number) as typed in the window, or {"raw": 105}: the plan, or why not.
WritePlan PlanFromJson(const RemoteParameter& parameter, const json& body, const ParameterImage& image) {
  WritePlan refused;
  if (!body.is_object()) {
    refused.error = "expected {\"value\": \"...\"} or {\"raw\": N}";
    return refused;
  }
  const bool hasValue = body.contains("value");
  const bool hasRaw = body.contains("raw");
  if (hasValue == hasRaw) {
    refused.error = "give either \"value\" (as typed in the window) or \"raw\" for " + parameter.id;
    return refused;
  }
  if (hasRaw) {
    // 105.0 is a floating-point number to the parser and is refused.
    if (!body["raw"].is_number_integer()) {
      refused.error = "\"raw\" must be a whole number";
      return refused;
    }
    return PlanRaw(parameter, body["raw"].get<long long>(), image);
  }
  const json& value = body["value"];
  if (value.is_string()) return PlanTyped(parameter, value.get<std::string>(), image);
  // Numbers go back to text so that they take the same way as typed input: 3 becomes "3", 2.5
  // becomes "2.5" and true becomes "1". Integers are tested first because is_number() holds for
  // them too.
  if (value.is_number_integer()) return PlanTyped(parameter, std::to_string(value.get<long long>()), image);
  if (value.is_number()) return PlanTyped(parameter, value.dump(), image);
  if (value.is_boolean()) return PlanTyped(parameter, value.get<bool>() ? "1" : "0", image);
  refused.error = "\"value\" must be a text or a number";
  return refused;
}

// A forbidden write gives 403 in the plan's own words; a bad value gives 400 with the id in front,
// which tells which entry of a batch failed.
HttpResponse PlanError(const RemoteParameter& parameter, const WritePlan& plan) {
  return ErrorResponse(plan.forbidden ? 403 : 400, plan.forbidden ? plan.error : parameter.id + ": " + plan.error);
}

}  // namespace

RemoteApi::RemoteApi(ParameterModel& model, link::LinkController& link, AccessGuard& guard,
                     RemoteApiOptions options)
    : model_(model), link_(link), guard_(guard), options_(options) {}

void RemoteApi::addFile(const std::string& path, const std::string& contentType, std::string bytes) {
  // The path is the exact key that route() looks up, and adding a path again replaces its file.
  // The start page has to be added as "/", since a request for "/index.html" is turned into that.
  files_[path] = File{contentType, std::move(bytes)};
}

HttpResponse RemoteApi::handle(const HttpRequest& request, std::int64_t nowMs) {
  if (std::optional<HttpResponse> refused = guard_.admit(request, nowMs)) return *refused;
  HttpResponse response = route(request, nowMs);
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

HttpResponse RemoteApi::route(const HttpRequest& request, std::int64_t nowMs) {
  const std::string& method = request.method;
  // openapi.json lies under the API prefix but is served from files_, like the pages. The prefix
  // is tested with its slash, so "/api/v1" alone is looked up as a file as well.
  if (!request.path.starts_with(std::string(kApi) + "/") || request.path == "/api/v1/openapi.json") {
    const auto file = files_.find(request.path == "/index.html" ? "/" : request.path);
    if (file == files_.end()) return ErrorResponse(404, "no such page: " + request.path);
    if (method != "GET" && method != "HEAD") return ErrorResponse(405, "pages are only read");
    HttpResponse response;
    response.contentType = file->second.contentType;
    response.body = file->second.bytes;
    return response;
  }

  const std::vector<std::string> s = Segments(request.path);
  auto wrongMethod = [&] { return ErrorResponse(405, method + " is not taken at " + request.path); };
  const std::size_t n = s.size();
  if (n == 1 && s[0] == "device") {
    if (method != "GET") return wrongMethod();
    return JsonResponse(DeviceJson(model_, link_, locked()));
  }
  if (n >= 1 && s[0] == "parameters") {
    if (n == 1 && method == "GET") return getParameters(request);
    if (n == 1 && method == "POST") return postParameters(request);
    if (n == 2 && method == "GET") return getParameter(s[1]);
    if (n == 2 && method == "PUT") return putParameter(s[1], request);
    // Longer paths under "parameters" fall through to the 404 at the end.
    if (n <= 2) return wrongMethod();
  }
  if (n == 1 && s[0] == "presets") {
    if (method != "GET") return wrongMethod();
    return JsonResponse(PresetsJson(model_));
  }
  if (n == 3 && s[0] == "presets" && (s[2] == "load" || s[2] == "save")) {
    if (method != "POST") return wrongMethod();
    return s[2] == "load" ? loadPreset(s[1]) : savePreset(s[1], request);
  }
  if (n == 1 && s[0] == "volumes") {
    if (method != "GET") return wrongMethod();
    return JsonResponse(VolumesJson(model_));
  }
  if (n == 2 && s[0] == "volumes") {
    if (method != "PUT") return wrongMethod();
    return putVolume(s[1], request);
  }
  if (n == 1 && s[0] == "mute") {
    if (method != "POST") return wrongMethod();
    return postMute(request);
  }
  if (n == 1 && s[0] == "unlock") {
    if (method != "POST") return wrongMethod();
    return postUnlock(request, nowMs);
  }
  if (n == 1 && s[0] == "events") return ErrorResponse(400, "the events are a WebSocket: connect with ws://");
  return ErrorResponse(404, "no such resource: " + request.path);
}

// Gives the refusal to send, or nothing when the write may go on. Handlers with a body call it
// after parsing and before planning, so that a plan is made from the image as it stands after
// beforeWrite_. The lock is reported ahead of the link: a locked panel on a dead link gives 423,
// not 409.
std::optional<HttpResponse> RemoteApi::refuseWrite() {
  // Every write asks first, so the link is brought up to date before anything changes.
  if (beforeWrite_) beforeWrite_();
  if (locked())
    return ErrorResponse(423, options_.ownsStartupLock
                                  ? "the panel is locked: POST /api/v1/unlock with the panel password"
                                  : "the panel is locked: unlock it in the window");
  if (!link_.Online())
    return ErrorResponse(409, "the processor is not online (link: " + LinkStateName(link_.Status()) + ")");
  return std::nullopt;
}

// A preset command waits for an idle line: link online, AckReceived set and nothing queued.
// Ordinary parameter writes do not ask this and go straight to WriteWords.
bool RemoteApi::lineFree() {
  return link_.Online() && link_.linkSignals().AckReceived &&
         link_.pipeline().Queue().Empty();
}

HttpResponse RemoteApi::getParameters(const HttpRequest& request) {
  std::string page;
  if (const auto it = request.query.find("page"); it != request.query.end()) {
    page = it->second;
    const auto& table = RemoteParameterTable();
    if (page.empty() || std::none_of(table.begin(), table.end(), [&](const RemoteParameter& p) { return OnPage(p, page); }))
      return ErrorResponse(404, "no such page: " + page);
  }
  json list = json::array();
  for (const ParameterValue& value : ReadValues(model_.image(), model_.stores(), page)) {
    json entry = ValueJson(value);
    entry["page"] = value.parameter->page;
    entry["control"] = value.parameter->control;
    list.push_back(std::move(entry));
  }
  return JsonResponse(list);
}

HttpResponse RemoteApi::getParameter(const std::string& id) {
  const RemoteParameter* parameter = FindRemoteParameter(id);
  if (!parameter) return ErrorResponse(404, "no parameter " + id);
  json entry = ValueJson(ReadValue(*parameter, model_.image(), model_.stores()));
  entry["page"] = parameter->page;
  entry["control"] = parameter->control;
  return JsonResponse(entry);
}

// The checks run in a fixed order: id (404), body (400), lock and link (423, 409), then the value
// (400 or 403). The write comes last, so a refusal at one of these steps writes nothing.
HttpResponse RemoteApi::putParameter(const std::string& id, const HttpRequest& request) {
  const RemoteParameter* parameter = FindRemoteParameter(id);
  if (!parameter) return ErrorResponse(404, "no parameter " + id);
  HttpResponse error;
  const std::optional<json> body = ParseBody(request, error);
  if (!body) return error;
  if (std::optional<HttpResponse> refused = refuseWrite()) return *refused;
  const WritePlan plan = PlanFromJson(*parameter, *body, model_.image());
  if (!plan.write) return PlanError(*parameter, plan);
  {
    EventHub::CauseScope cause(events_, "remote");
    WriteWords(model_, link_.pipeline(), std::span(&*plan.write, 1));
  }
  // The answer is read back from the model after the write, not echoed from the request.
  return JsonResponse(ValueJson(ReadValue(*parameter, model_.image(), model_.stores())));
}

HttpResponse RemoteApi::postParameters(const HttpRequest& request) {
  HttpResponse error;
  const std::optional<json> body = ParseBody(request, error);
  if (!body) return error;
  // Points into body, which lives to the end of the function. A bare array is taken as well as
  // {"parameters": [...]}.
  const json* list = &*body;
  if (body->is_object() && body->contains("parameters")) list = &(*body)["parameters"];
  if (!list->is_array() || list->empty())
    return ErrorResponse(400, "expected {\"parameters\": [{\"id\": \"...\", \"value\": \"...\"}, ...]}");
  // Everything is judged first: one bad entry and nothing is written.
  std::vector<const RemoteParameter*> parameters;
  for (const json& entry : *list) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
      return ErrorResponse(400, "every entry needs an \"id\"");
    const RemoteParameter* parameter = FindRemoteParameter(entry["id"].get<std::string>());
    if (!parameter) return ErrorResponse(404, "no parameter " + entry["id"].get<std::string>());
    // Kept in step with the list: parameters[i] belongs to entry i, which the second loop relies
    // on. An id given twice is planned twice and handed to WriteWords in that order.
    parameters.push_back(parameter);
  }
  if (std::optional<HttpResponse> refused = refuseWrite()) return *refused;
  std::vector<PlannedWrite> words;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    json value = (*list)[i];
    value.erase("id");
    // Values are planned against the image as it was before the batch, since nothing is written
    // until the loop ends; an entry cannot build on an earlier one.
    const WritePlan plan = PlanFromJson(*parameters[i], value, model_.image());
    if (!plan.write) return PlanError(*parameters[i], plan);
    words.push_back(*plan.write);
  }
  {
    EventHub::CauseScope cause(events_, "remote");
    WriteWords(model_, link_.pipeline(), words);
  }
  json written = json::array();
  for (const RemoteParameter* parameter : parameters)
    written.push_back(ValueJson(ReadValue(*parameter, model_.image(), model_.stores())));
  return JsonResponse({{"parameters", written}});
}

HttpResponse RemoteApi::loadPreset(const std::string& number) {
  const std::optional<int> preset = cli::ParsePresetNumber(number);
  if (!preset) return ErrorResponse(404, "no preset " + number + " (1..16, MF1..MF6)");
  if (std::optional<HttpResponse> refused = refuseWrite()) return *refused;
  // There is one slot for a preset command; a second command is not queued and does not replace
  // the first.
  if (pendingPreset_) return ErrorResponse(409, "another preset command is waiting for the line");
  pendingPreset_ = PresetCommand{*preset, false, {}};
  // Sends at once on a free line; otherwise the command stays in pendingPreset_ and
  // onLinkStepped() tries again. Hence the 202: the answer does not say that the preset has been
  // loaded.
  startPendingPresetCommand();
  return JsonResponse({{"preset", cli::PresetDisplayNumber(*preset)}, {"status", "loading"}}, 202);
}

HttpResponse RemoteApi::savePreset(const std::string& number, const HttpRequest& request) {
  const std::optional<int> preset = cli::ParsePresetNumber(number);
  if (!preset) return ErrorResponse(404, "no preset " + number + " (1..16, MF1..MF6)");
  HttpResponse error;
  const std::optional<json> body = ParseBody(request, error);
  if (!body) return error;
  if (!body->is_object() || !body->contains("name") || !(*body)["name"].is_string())
    return ErrorResponse(400, "expected {\"name\": \"...\"}");
  const std::string name = (*body)["name"].get<std::string>();
  // size() counts bytes, which equals characters for the names that the next check lets through;
  // an empty name passes both.
  if (name.size() > kPresetNameLength) return ErrorResponse(400, "a preset name has at most 20 characters");
  for (unsigned char c : name)
    if (c < 0x20 || c > 0x7E) return ErrorResponse(400, "a preset name is plain ASCII text");
  if (std::optional<HttpResponse> refused = refuseWrite()) return *refused;
  if (model_.image().device(kControlBlock, kAdministratorIndex) != 1)
    return ErrorResponse(403, "saving a preset needs administrator mode");
  // Presets count from 0 here: 0..15 are the user modes 1..16, so 16 is MF1, the first factory
  // mode.
  if (*preset >= 16) return ErrorResponse(403, "factory presets cannot be saved over the network");
  if (pendingPreset_) return ErrorResponse(409, "another preset command is waiting for the line");
  pendingPreset_ = PresetCommand{*preset, true, name};
  startPendingPresetCommand();
  return JsonResponse({{"preset", cli::PresetDisplayNumber(*preset)}, {"status", "saving"}}, 202);
}

// Called by loadPreset(), savePreset() and onLinkStepped(). It sends nothing while the slot is
// empty or the line is busy, so a command can wait here over several link steps.
void RemoteApi::startPendingPresetCommand() {
  if (beforeWrite_) beforeWrite_();
  if (!pendingPreset_ || !lineFree()) return;
  const PresetCommand command = *pendingPreset_;
  // Emptied before sending, so that the command goes out once and the slot is free for the next
  // one.
  pendingPreset_.reset();
  EventHub::CauseScope cause(events_, "remote");
  if (command.save) {
    model_.stores().PresetNames[static_cast<std::size_t>(command.number)] = command.name;
    link_.pipeline().SendPresetSave(command.number, command.name);
  } else {
    // On a free line the load goes out at once and its acknowledgement starts a fresh download.
    const PlannedWrite word{PresetRegister, command.number};
    WriteWords(model_, link_.pipeline(), std::span(&word, 1));
  }
}

HttpResponse RemoteApi::putVolume(const std::string& name, const HttpRequest& request) {
  // The name leads to a VolumeInfo, whose current id leads to the parameter; from there the value
  // is checked and planned as in putParameter().
  const VolumeInfo* volume = FindVolume(name);
  if (!volume) return ErrorResponse(404, "no volume " + name + " (music, mic, effect, echo)");
  const RemoteParameter* parameter = FindRemoteParameter(volume->current);
  if (!parameter) return ErrorResponse(404, "no volume " + name);
  HttpResponse error;
  const std::optional<json> body = ParseBody(request, error);
  if (!body) return error;
  if (std::optional<HttpResponse> refused = refuseWrite()) return *refused;
  WritePlan plan = PlanFromJson(*parameter, *body, model_.image());
  if (!plan.write) return PlanError(*parameter, plan);
  // A volume stays within its maximum, as its bar does in the window.
  if (volume->maximum) {
    const int maximum = model_.image().deviceAt(*volume->maximum);
    // Too high a value is lowered, not refused: with a maximum of 80, raw 100 is written as 80.
    if (plan.write->raw > maximum) plan.write->raw = maximum;
  }
  {
    EventHub::CauseScope cause(events_, "remote");
    WriteWords(model_, link_.pipeline(), std::span(&*plan.write, 1));
  }
  return JsonResponse(VolumesJson(model_));
}

HttpResponse RemoteApi::postMute(const HttpRequest& request) {
  HttpResponse error;
  const std::optional<json> body = ParseBody(request, error);
  if (!body) return error;
  if (!body->is_object() || !body->contains("muted") || !(*body)["muted"].is_boolean())
    return ErrorResponse(400, "expected {\"muted\": true} or {\"muted\": false}");
  if (std::optional<HttpResponse> refused = refuseWrite()) return *refused;
  const int value = (*body)["muted"].get<bool>() ? 1 : 0;
  std::vector<PlannedWrite> words;
  // Muting covers a set of addresses picked from the current image; they get the same value and go
  // out in one call.
  for (ParamAddress a : MuteAddresses(model_.image())) words.push_back({a, value});
  {
    EventHub::CauseScope cause(events_, "remote");
    WriteWords(model_, link_.pipeline(), words);
  }
  return JsonResponse({{"muted", Muted(model_.image())}});
}

// Does not go through refuseWrite(), which would answer 423 for as long as the panel is locked; so
// an unlock does not ask for an online link either.
HttpResponse RemoteApi::postUnlock(const HttpRequest& request, std::int64_t nowMs) {
  HttpResponse error;
  const std::optional<json> body = ParseBody(request, error);
  if (!body) return error;
  if (!body->is_object() || !body->contains("password") || !(*body)["password"].is_string())
    return ErrorResponse(400, "expected {\"password\": \"....\"}");
  // With no lock in place, whatever password text was sent gets the good answer and is neither
  // compared nor counted.
  if (!locked()) return JsonResponse({{"locked", false}});
  if (!options_.ownsStartupLock) return ErrorResponse(423, "the panel is locked: unlock it in the window");
  // admit() looks at the lockout only where a token is needed, so it is asked here too. Wrong
  // passwords and wrong tokens of a peer add to the same count.
  if (guard_.lockedOut(request.peer, nowMs)) return ErrorResponse(429, "too many wrong attempts; try again later");
  const std::string& password = model_.stores().PanelPassword;
  const std::string typed = (*body)["password"].get<std::string>();
  // Exactly the processor's four characters, as the window's unlock asks.
  if (password.size() != 4 || !ConstantTimeEquals(typed, password)) {
    HttpResponse refused = ErrorResponse(403, "wrong panel password");
    refused.delayMs = guard_.recordFailure(request.peer, nowMs);
    return refused;
  }
  // Opens the page state on this side; the processor's lock register is not written.
  model_.page().PageBarLocked = false;
  if (events_) events_->onLinkStepped();
  return JsonResponse({{"locked", false}});
}

void RemoteApi::onLinkStepped() {
  if (options_.ownsStartupLock && link_.FirstSyncState() == link::FirstSync::Downloaded) {
    // Moving on from Downloaded makes this block run once for a first download; otherwise the next
    // step would lock the panel again right after an unlock.
    link_.SetFirstSyncState(link::FirstSync::PanelShown);
    if (model_.image().device(kControlBlock, kPanelLockIndex) == 1) model_.page().PageBarLocked = true;
  }
  // Loading and Saving count as a link still in use, so a waiting command outlasts them and is
  // sent once the line is free.
  if (pendingPreset_ && !link_.Online() && link_.Status() != link::LinkStatus::Loading &&
      link_.Status() != link::LinkStatus::Saving && link_.Status() != link::LinkStatus::Online)
    pendingPreset_.reset();  // the link went away: the command is dropped, not sent to the next one
  startPendingPresetCommand();
}

}  // namespace sonexa::remote
