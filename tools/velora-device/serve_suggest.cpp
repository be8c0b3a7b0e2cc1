// The `serve suggest` route: a stand-in for the search box's suggestion
// server. Every GET answers ["Q",[["Q one"],["Q two"],["Q three"]]] for its
// decoded q, or, with --status CODE, that status and no suggestions.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/velora-device/count_words.h"
#include "tools/velora-device/serve_route.h"

namespace velora::device {
namespace {

std::string SuggestionReply(const std::string& q) {
  const nlohmann::json reply = nlohmann::json::array({q,
                                                      nlohmann::json::array({nlohmann::json::array({q + " one"}),
                                                                             nlohmann::json::array({q + " two"}),
                                                                             nlohmann::json::array({q + " three"})})});
  // A q that is not UTF-8 is answered with its bad bytes replaced.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool InstallSuggest(httplib::Server& server, const std::vector<std::string>& options, std::ostream& err) {
  std::optional<int> status;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--status" && i + 1 < options.size()) {
      const std::optional<long> code = ParsePositive(options[++i]);
      if (!code || *code < 100 || *code > 599) {
        err << "velora-device: serve suggest: --status takes an HTTP status code\n";
        return false;
      }
      status = static_cast<int>(*code);
    } else {
      err << "velora-device: serve suggest: unknown option " << options[i] << "\n";
      return false;
    }
  }
  server.Get(".*", [status](const httplib::Request& request, httplib::Response& response) {
    if (status) {
      response.status = *status;
      response.set_content("", "text/plain");
      return;
    }
    response.set_content(SuggestionReply(request.get_param_value("q")), "application/json");
  });
  return true;
}

}  // namespace

const ServeRoute kSuggestRoute{"suggest", InstallSuggest, false};

}  // namespace velora::device
