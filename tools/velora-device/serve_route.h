// One route of `velora-device serve`: a loopback server that answers as a
// server of the phone's world would (the weather server, the search box's
// suggestion server). A route reads
// its own options and installs its handlers; the serve loop owns the port,
// the request lines and the end on SIGTERM.
#pragma once

#include <httplib.h>

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velora::device {

struct ServeRoute {
  std::string_view name;
  // Takes the options that follow "serve NAME [--port N]"; false (with a line on err) for options the route does not
  // take.
  bool (*install)(httplib::Server& server, const std::vector<std::string>& options, std::ostream& err);
  // Whether its request lines end with the answer's size in bytes.
  bool printsBytes;
};

// Each route's file defines its row; the table in serve_routes.cpp lists them.
extern const ServeRoute kWeatherRoute;
extern const ServeRoute kSuggestRoute;

std::span<const ServeRoute* const> ServeRoutes();

}  // namespace velora::device
