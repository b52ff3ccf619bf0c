#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "support/temp_dir.h"

namespace test {

// `node` from PATH, as the discovery library finds it.
std::optional<std::filesystem::path> Find_Node();

// The node-opcua test server (tools/opc_ua_search/js/test_server.js) on 127.0.0.1: an anonymous
// endpoint and one that needs user "operator" with password "secret". Started by the
// constructor, killed by the destructor. Whatever keeps it from running here (no node, no
// node-opcua beside `library`, no start) is told by Skip_Reason, for the tests to skip with.
class OpcUa_Test_Server {
public:
    OpcUa_Test_Server(const std::filesystem::path& library, const std::filesystem::path& script);

    const std::string& Skip_Reason() const { return skip_reason_; }
    int Port() const { return port_; }
    int User_Port() const { return user_port_; }
    // PEM texts of the certificate identity the server trusts.
    const std::string& User_Cert() const { return user_cert_; }
    const std::string& User_Key() const { return user_key_; }

    static std::string Url(int port);

private:
    std::string skip_reason_;
    TempDir pki_;
    std::unique_ptr<Child_Process> process_;
    int port_ = 0;
    int user_port_ = 0;
    std::string user_cert_;
    std::string user_key_;
};

}  // namespace test
