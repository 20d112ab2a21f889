// Requests and answers of the network API as plain values: the Qt adapter fills a request from the HTTP
// server and sends the answer back; everything between is plain C++.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sonexa::remote {

struct HttpRequest {
  std::string method;                         // "GET", "PUT", ...
  std::string path;                           // "/api/v1/parameters/music.MusGainEdit1", decoded
  std::map<std::string, std::string> query;   // decoded
  std::map<std::string, std::string> headers; // names in lower case
  std::string body;
  std::string peer;                           // the client's address

  std::string header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  int delayMs = 0;  // the adapter holds the answer back this long (a failed attempt)
};

// {"error": message} with the status.
HttpResponse ErrorResponse(int status, const std::string& message);

}  // namespace sonexa::remote
