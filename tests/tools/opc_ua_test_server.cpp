/*
 * Starts the node-opcua test server as a child process and learns where it listens. The
 * constructor first looks for `node` on PATH and for node-opcua beside the discovery library, and
 * stops with a skip reason when either is missing. It then reads the server's output until one
 * JSON line names both ports and the files of the certificate identity, whose texts are read in.
 * If no such line comes before the deadline, whatever the server printed becomes the skip reason.
 */
#include "opc_ua_test_server.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// PATH entries are split at ':' and tried in order, and the first executable `node` wins. An empty
// entry stands for the current directory, as shells treat it. With PATH unset the stream is empty,
// the loop never runs and nothing is returned.
std::optional<fs::path> Find_Node() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / "node";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

OpcUa_Test_Server::OpcUa_Test_Server(const fs::path& library, const fs::path& script) {
    const auto node = Find_Node();
    if (!node) {
        skip_reason_ = "node is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    // The discovery library's node-opcua is expected in opc_ua_search/node_modules beside the
    // library file, so the server runs with the same modules the library uses.
    if (!fs::exists(library.parent_path() / "opc_ua_search" / "node_modules" / "node-opcua")) {
        skip_reason_ = "node-opcua is not installed (scripts/install-deps.sh runs npm ci)";
        return;
    }
    process_ = std::make_unique<Child_Process>(
        std::vector<std::string>{node->string(), script.string(), pki_.path().string()});
    // node-opcua writes notes on standard error, which shares the pipe: wait for the ports.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    // Standard error shares the pipe, so lines that are not a JSON object with both "port" and
    // "userPort" are skipped. Parsing without exceptions turns non-JSON notes into a discarded
    // value. Read_Line returning nothing, whether from the time-out or the end of output, ends the
    // wait.
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = process_->Read_Line(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!line) {
            break;
        }
        const auto j = nlohmann::json::parse(*line, nullptr, false);
        if (j.is_object() && j.contains("port") && j.contains("userPort")) {
            port_ = j["port"].get<int>();
            user_port_ = j["userPort"].get<int>();
            user_cert_ = Read_File(j["userCert"].get<std::string>());
            user_key_ = Read_File(j["userKey"].get<std::string>());
            return;
        }
    }
    skip_reason_ = "the OPC UA test server did not start: " + process_->Read_Rest(1s);
}

std::string OpcUa_Test_Server::Url(int port) {
    return "opc.tcp://127.0.0.1:" + std::to_string(port) + "/UA/Test";
}

}  // namespace test
