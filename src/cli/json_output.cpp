/*
 * Serialises a JSON answer with two-space indent on standard output and maps the stream's state to
 * an exit code.
 */
#include "cli/json_output.h"

#include <ostream>

namespace cli {

int Print_Json(const nlohmann::ordered_json& json, Io io) {
    io.out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return io.out.good() ? kExitOk : kExitFailed;
}

}  // namespace cli
