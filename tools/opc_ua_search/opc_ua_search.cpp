// OPC_UA_Search.so: the OPC UA discovery library. The protocol work is done by the browse
// program (node-opcua under node), which this library runs with the server description and
// whose JSON answer it keeps for opcua_return_variable.
#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "browse_answer.h"
#include "browse_process.h"
#include "editors/opc_ua_search_api.h"

#define OPC_UA_SEARCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace std::chrono_literals;

// The browse program answers on its own within this time (a server that does not answer);
// the library kills it when it overruns by far, e.g. when node itself hangs on start-up.
constexpr int kBrowseLimitMs = 8000;
constexpr auto kKillLimit = 20s;

std::mutex state_mutex;
std::vector<opc_ua_search::Variable> found;
std::string last_error;

// The browse program lives in the folder opc_ua_search beside this library.
std::filesystem::path browse_script() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&browse_script), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path() / "opc_ua_search" / "browse.js";
}

// The line of the browse program's error output that says what went wrong: node ends a crash
// report with its version, so the line naming the error is taken when there is one.
std::string reason_of(const std::string& err) {
    std::string last;
    std::size_t start = 0;
    while (start < err.size()) {
        auto end = err.find('\n', start);
        if (end == std::string::npos) {
            end = err.size();
        }
        std::string line = err.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find("Error") != std::string::npos) {
            return line;
        }
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

std::string browse(const opcua_server_to_discover& server,
                   std::vector<opc_ua_search::Variable>& out) {
    if (server.server_address == nullptr || server.server_address[0] == '\0') {
        return "The OPC UA server address is empty";
    }
    const auto script = browse_script();
    std::error_code ec;
    if (script.empty() || !std::filesystem::is_regular_file(script, ec)) {
        return "The OPC UA browse program is missing: " + script.string();
    }
    const auto run = opc_ua_search::Run_With_Input(
        {"node", script.string()}, opc_ua_search::Request_Json(server, kBrowseLimitMs), kKillLimit);
    if (!run.started) {
        return "Node.js (node) could not be started: " + run.error;
    }
    if (run.timed_out) {
        return "The OPC UA server did not answer in time";
    }
    if (run.out.empty()) {
        const auto why = reason_of(run.err_tail);
        return "The OPC UA browse program failed" + (why.empty() ? "" : ": " + why);
    }
    auto answer = opc_ua_search::Parse_Answer(run.out);
    out = std::move(answer.variables);
    return answer.error;
}

}  // namespace

OPC_UA_SEARCH_EXPORT int32_t opcua_client_begin(opcua_server_to_discover server) {
    std::vector<opc_ua_search::Variable> variables;
    std::string error;
    try {
        error = browse(server, variables);
    } catch (const std::exception& e) {
        // Nothing may escape into the host, which is not C++-aware at this boundary.
        variables.clear();
        error = e.what();
    }
    if (error.empty() && variables.empty()) {
        error = "The OPC UA server has no variables below its Objects folder";
    }
    const std::lock_guard lock(state_mutex);
    found = std::move(variables);
    last_error = error;
    return static_cast<int32_t>(found.size());
}

OPC_UA_SEARCH_EXPORT void opcua_return_variable(opcua_structure* variable, int32_t index) {
    if (variable == nullptr) {
        return;
    }
    const std::lock_guard lock(state_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= found.size()) {
        *variable = opcua_structure{};
        return;
    }
    *variable = opc_ua_search::Record_Of(found[static_cast<std::size_t>(index)]);
}

OPC_UA_SEARCH_EXPORT const char* opcua_last_error(void) {
    const std::lock_guard lock(state_mutex);
    return last_error.c_str();
}
