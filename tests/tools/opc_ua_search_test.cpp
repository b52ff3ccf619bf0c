// The OPC UA discovery library against a real node-opcua server on 127.0.0.1, through the
// core's loader and through configurator-cli browse-opcua.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/parsers.h"
#include "browse_process.h"
#include "child_process.h"
#include "editors/opc_ua_search.h"
#include "opc_ua_test_server.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace core::editors;

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
    // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads that port
    // back. The socket is then closed without listening, so connections to the port are refused.
    // If bind or getsockname fails, 0 is returned.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

std::string url_of(int port) {
    return test::OpcUa_Test_Server::Url(port);
}

// The address space that test_server.js builds.
struct Expected {
    std::string displayName;
    int nameSpaceIndex;
    int identifierType;
    std::string nodeIdText;
    int dataType;
    int accessLevel;
};
const std::vector<Expected> kAddressSpace = {
    {"Temperature", 1, 0, "1001", 10, 1},
    {"Setpoint", 1, 3, "Plant.Setpoint", 9, 3},
    {"Running", 1, 4, "12345678-9ABC-DEF0-1122-334455667788", 0, 3},
    {"Counter", 1, 0, "1002", 6, 1},
    {"Label", 1, 3, "Plant.Line1.Label", 11, 3},
    {"Pressure", 2, 0, "5", 3, 1},
    {"Raw", 1, 5, "AQID", 14, 1},  // bytes 1, 2, 3
};

// The count is asserted first so that a wrong size stops the check before any lookups. Each
// expected variable is then found by display name, so the library may return them in any order. A
// failed ASSERT returns only from this helper, and the calling test goes on to its next statement.
void expect_address_space(const std::vector<OPC_UA_Found_Variable>& found) {
    ASSERT_EQ(found.size(), kAddressSpace.size());
    for (const auto& e : kAddressSpace) {
        const auto it = std::find_if(found.begin(), found.end(), [&e](const auto& v) {
            return v.displayName == e.displayName;
        });
        ASSERT_NE(it, found.end()) << e.displayName;
        EXPECT_EQ(it->nameSpaceIndex, e.nameSpaceIndex) << e.displayName;
        EXPECT_EQ(it->identifierType, e.identifierType) << e.displayName;
        // Node ids are compared through their text form, for example "1001" for Temperature or
        // "Plant.Setpoint" for Setpoint.
        EXPECT_EQ(core::app::Node_Id_Text(it->Node_Id()), e.nodeIdText) << e.displayName;
        EXPECT_EQ(it->dataType, e.dataType) << e.displayName;
        EXPECT_EQ(it->accessLevel, e.accessLevel) << e.displayName;
    }
}

// Both test servers, started once for all tests and always stopped with the test program.
class OpcUaSearch : public ::testing::Test {
protected:
    // The server is started once for the whole suite. When it cannot run, its ports stay 0 and its
    // skip reason is set, and SetUp skips every test of this fixture. The certificate and key
    // pointers point into strings owned by server_, so they are usable only until
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        server_ = new test::OpcUa_Test_Server(OPC_UA_SEARCH_LIB, TEST_SERVER_JS);
        port_ = server_->Port();
        user_port_ = server_->User_Port();
        user_cert_ = &server_->User_Cert();
        user_key_ = &server_->User_Key();
    }

    static void TearDownTestSuite() {
        delete server_;  // kills the server
        server_ = nullptr;
    }

    // Only tests of this fixture skip. The OpcUaSearchLoader tests use plain TEST and run without
    // a server.
    void SetUp() override {
        if (!server_->Skip_Reason().empty()) {
            GTEST_SKIP() << server_->Skip_Reason();
        }
    }

    // Each call builds a new loader for the library path and runs one scan.
    static OPC_UA_Search_Result scan(const OPC_UA_Server_To_Discover& server) {
        return OPC_UA_Search_Library(OPC_UA_SEARCH_LIB).Scan(server);
    }

    static inline test::OpcUa_Test_Server* server_ = nullptr;
    static inline int port_ = 0;
    static inline int user_port_ = 0;
    static inline const std::string* user_cert_ = nullptr;  // PEM texts of the certificate identity
    static inline const std::string* user_key_ = nullptr;
};

TEST_F(OpcUaSearch, AnonymousScanFindsTheAddressSpace) {
    OPC_UA_Server_To_Discover server;
    server.server_address = url_of(port_);
    const auto result = scan(server);
    EXPECT_EQ(result.outcome, OPC_UA_Search_Outcome::Browsed);
    expect_address_space(result.variables);
}

TEST_F(OpcUaSearch, CertificateIdentityOverSignAndEncrypt) {
    OPC_UA_Server_To_Discover server;
    server.server_address = url_of(port_);
    // These numeric settings are passed on to the library as they stand. This test checks only
    // that the whole address space comes back.
    server.user_pass_auth_flag = 2;
    server.cert = *user_cert_;
    server.priv_key = *user_key_;
    server.security_type = 2;
    server.security_policy = 3;
    expect_address_space(scan(server).variables);
}

TEST_F(OpcUaSearch, UserEndpointNeedsTheRightPassword) {
    struct Case {
        const char* what;
        int identity;
        std::string password;
        bool found;
    };
    // The same user is tried with the right and the wrong password. A refused login still yields
    // the Browsed outcome, but with no variables and a message. The 30 s bound checks that a
    // refusal ends the scan rather than letting it run long.
    for (const auto& c :
         {Case{"right password", 1, "secret", true}, Case{"wrong password", 1, "wrong", false}}) {
        OPC_UA_Server_To_Discover server;
        server.server_address = url_of(user_port_);
        server.user_pass_auth_flag = c.identity;
        server.username = "operator";
        server.password = c.password;
        const auto started = std::chrono::steady_clock::now();
        const auto result = scan(server);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << c.what;
        EXPECT_EQ(result.outcome, OPC_UA_Search_Outcome::Browsed) << c.what;
        if (c.found) {
            expect_address_space(result.variables);
        } else {
            EXPECT_TRUE(result.variables.empty()) << c.what;
            EXPECT_FALSE(result.message.empty()) << c.what;
        }
    }
}

TEST_F(OpcUaSearch, CliPrintsTheVariablesAsJson) {
    test::Child_Process cli({CLI_EXE, "browse-opcua", url_of(user_port_), "--user", "operator",
                             "--password", "secret"});
    // The output is read to its end before waiting, so the child never blocks on a full pipe. The
    // exit status 0 is then checked with the output attached.
    const auto out = cli.Read_Rest(60s);
    ASSERT_EQ(cli.Wait(5s), 0) << out;
    // Parsing without exceptions turns bad output into a discarded value. is_array then fails and
    // prints that output.
    const auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_array()) << out;
    ASSERT_EQ(j.size(), kAddressSpace.size());
    for (const char* key :
         {"nameSpaceIndex", "identifierType", "numeric", "stringname", "stringLength", "guide1",
          "guide2", "guide3", "guide4", "byteString", "byteStringLength", "displayName",
          "displayNameLength", "dataType", "accessLevel"}) {
        // Only the first element is checked for the full set of keys.
        EXPECT_TRUE(j[0].contains(key)) << key;
    }
    const auto raw =
        std::find_if(j.begin(), j.end(), [](const auto& v) { return v["displayName"] == "Raw"; });
    ASSERT_NE(raw, j.end());
    // The byte string is printed as two hex digits per byte, so bytes 1, 2, 3 become "010203".
    EXPECT_EQ((*raw)["byteString"], "010203");

    // A closed port: nothing found within the library's bound, exit 1 with the reason.
    const auto started = std::chrono::steady_clock::now();
    // Reading may take up to 60 s, but the 30 s check below bounds the whole failed run, from
    // start to exit with status 1.
    test::Child_Process closed({CLI_EXE, "browse-opcua", url_of(closed_port())});
    EXPECT_NE(closed.Read_Rest(60s).find("no variables found: "), std::string::npos);
    EXPECT_EQ(closed.Wait(5s), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

// Needs no server: the loader's two failures come before any browsing.
TEST(OpcUaSearchLoader, MissingLibraryAndMissingExports) {
    // This address is never contacted, because both loader failures happen before any scan.
    OPC_UA_Server_To_Discover server;
    server.server_address = "opc.tcp://127.0.0.1:4840";
    const test::TempDir dir;
    // The temp dir is empty, so this library path does not exist.
    const auto missing = OPC_UA_Search_Library(dir / "OPC_UA_Search.so").Scan(server);
    EXPECT_EQ(missing.outcome, OPC_UA_Search_Outcome::Library_Missing);
    EXPECT_TRUE(missing.variables.empty());

    // A library that loads but lacks the discovery exports gives Export_Missing rather than
    // Library_Missing.
    const auto no_exports = OPC_UA_Search_Library(NO_EXPORTS_LIB).Scan(server);
    EXPECT_EQ(no_exports.outcome, OPC_UA_Search_Outcome::Export_Missing);
    EXPECT_TRUE(no_exports.variables.empty());
}

// The library's child process: a program that overruns is killed at the limit, and a large
// request and answer pass through both pipes at once without a deadlock.
TEST(OpcUaSearchLoader, BrowseProcessIsBoundedAndStreams) {
    const auto started = std::chrono::steady_clock::now();
    // With a 300 ms limit, `sleep 30` is reported as started and timed out. A total under 10 s
    // shows that it was killed rather than waited for.
    const auto slow = opc_ua_search::Run_With_Input({"sleep", "30"}, "", 300ms);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    // 3 << 20 is 3,145,728 bytes, many times a pipe's buffer. `cat` writes back while it reads, so
    // writing all the input before reading any output would leave both pipes full and stuck.
    const std::string big(3 << 20, 'x');
    const auto echoed = opc_ua_search::Run_With_Input({"cat"}, big, 30s);
    EXPECT_FALSE(echoed.timed_out);
    EXPECT_EQ(echoed.exit_status, 0);
    EXPECT_EQ(echoed.out, big);

    // A program that cannot be started reports started as false and carries an error text.
    const auto absent = opc_ua_search::Run_With_Input({"no-such-program-here"}, "", 5s);
    EXPECT_FALSE(absent.started);
    EXPECT_FALSE(absent.error.empty());
}

TEST(OpcUaSearchLoader, CliUsage) {
    // --help must print the usage line and exit 0.
    test::Child_Process help({CLI_EXE, "browse-opcua", "--help"});
    EXPECT_NE(help.Read_Rest(10s).find("Usage: configurator-cli browse-opcua URL"),
              std::string::npos);
    EXPECT_EQ(help.Wait(5s), 0);
    // Each bad call must exit with 2: no URL, --user given alone, the security value "loud", and a
    // policy name with a space. args.back() names the failing case.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{CLI_EXE, "browse-opcua"},
          {CLI_EXE, "browse-opcua", "opc.tcp://127.0.0.1:1", "--user", "u"},
          {CLI_EXE, "browse-opcua", "opc.tcp://127.0.0.1:1", "--security", "loud"},
          {CLI_EXE, "browse-opcua", "opc.tcp://127.0.0.1:1", "--policy", "Basic 256"}}) {
        test::Child_Process cli(args);
        // The output is drained before Wait so the child cannot block on a full pipe.
        cli.Read_Rest(10s);
        EXPECT_EQ(cli.Wait(5s), 2) << args.back();
    }
}

}  // namespace
