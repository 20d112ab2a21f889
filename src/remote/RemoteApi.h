// The network API under /api/v1 and the files of the page for phones, as plain C++: a request in, an
// answer out. Reads come from the model; every write goes through the model and the one write pipeline
// with its pacing and never waits for the processor inside a request. The panel lock holds (locked:
// read-only until unlocked), administrator operations need administrator mode, and nothing is written
// while the link is not online.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "link/LinkController.h"
#include "model/ParameterModel.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteEvents.h"
#include "remote/RemoteHttp.h"
#include "remote/RemoteIds.h"

namespace sonexa::remote {

struct RemoteApiOptions {
  // The server keeps the start-up panel lock itself (no window): after the first download of a connection
  // with the panel lock on, writes are refused until POST /api/v1/unlock brings the panel password. In the
  // window the window's own lock holds and is lifted there.
  bool ownsStartupLock = false;
};

class RemoteApi {
 public:
  RemoteApi(ParameterModel& model, link::LinkController& link, AccessGuard& guard,
            RemoteApiOptions options = {});

  // Changes made by the API are announced as caused by "remote" there.
  void setEvents(EventHub* events) { events_ = events; }
  // Called before every write (the link makes up the ticks it slept through before anything changes).
  void setBeforeWrite(std::function<void()> beforeWrite) { beforeWrite_ = std::move(beforeWrite); }
  // A file of the page for phones, served at `path` ("/" for the page itself).
  void addFile(const std::string& path, const std::string& contentType, std::string bytes);

  HttpResponse handle(const HttpRequest& request, std::int64_t nowMs);

  // The link has stepped: a preset command waiting for a free line goes out; the server's start-up lock
  // is taken once per connection.
  void onLinkStepped();

  bool locked() const { return model_.page().PageBarLocked; }

 private:
  HttpResponse route(const HttpRequest& request, std::int64_t nowMs);
  HttpResponse getParameters(const HttpRequest& request);
  HttpResponse getParameter(const std::string& id);
  HttpResponse putParameter(const std::string& id, const HttpRequest& request);
  HttpResponse postParameters(const HttpRequest& request);
  HttpResponse loadPreset(const std::string& number);
  HttpResponse savePreset(const std::string& number, const HttpRequest& request);
  HttpResponse putVolume(const std::string& name, const HttpRequest& request);
  HttpResponse postMute(const HttpRequest& request);
  HttpResponse postUnlock(const HttpRequest& request, std::int64_t nowMs);

  // Why a write cannot be made now (423 locked, 409 link not online), if it cannot.
  std::optional<HttpResponse> refuseWrite();
  bool lineFree();
  void startPendingPresetCommand();

  ParameterModel& model_;
  link::LinkController& link_;
  AccessGuard& guard_;
  RemoteApiOptions options_;
  EventHub* events_ = nullptr;
  std::function<void()> beforeWrite_;
  struct File {
    std::string contentType;
    std::string bytes;
  };
  std::map<std::string, File> files_;
  struct PresetCommand {
    int number = 0;
    bool save = false;
    std::string name;
  };
  std::optional<PresetCommand> pendingPreset_;
};

}  // namespace sonexa::remote
