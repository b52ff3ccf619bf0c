/*
 * Implements browse-opcua. It parses a server URL and optional credentials, security mode and
 * policy into an OPC_UA_Server_To_Discover and checks that they agree. It then scans the server
 * through the search library beside the executable and prints each variable found as a JSON
 * object. Mode and policy names become the integer codes the server record holds. Policy names are
 * matched against the application's own policy texts after folding case, blanks and underscores.
 * Library failures, an empty result and bad usage each exit non-zero.
 */
#include "cli/cmd_opcua.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "app/parsers.h"
#include "cli/cli_text_table.h"
#include "cli/json_output.h"
#include "editors/opc_ua_search.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using namespace core::editors;
using core::app::OpcUaTable;

// The whole text is printed after every usage error, and to standard output with exit 0 for
// --help.
constexpr std::string_view kUsage =
    "usage: browse-opcua URL [--user NAME --password TEXT] [--security none|sign|sign-encrypt]\n"
    "                    [--policy NAME]\n"
    "Browses the OPC UA server at URL from its Objects folder down through the discovery\n"
    "library OPC_UA_Search.so beside this program and prints the variables found as a JSON\n"
    "array; keys are the fields of the library's variable record (byteString in hexadecimal,\n"
    "guide4 as eight numbers). Without --user the session is anonymous. --policy takes a\n"
    "policy name such as \"Basic 256 SHA 256\" or Basic256Sha256 (any case, blanks and '_'\n"
    "ignored); it defaults to Basic256Sha256 with sign or sign-encrypt and must be None with\n"
    "--security none (the default). Exit 1 when the server gives no variable.\n";

// Prints the reason first, then the full usage, and yields kExitUsage so callers can return it
// directly.
int usage(Io io, std::string_view why) {
    io.err << "browse-opcua: " << why << '\n' << kUsage;
    return kExitUsage;
}

// Lower case without blanks and '_', so "Basic 256 SHA 256" and Basic256Sha256 meet.
std::string folded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '_') {
            // The cast to unsigned char keeps std::tolower defined for bytes above 127.
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

std::optional<int> policy_code(std::string_view name) {
    // Codes 0 to 5 are tried in order and the first whose table text folds to the same string
    // wins; a name matching none gives nullopt.
    for (int code = 0; code <= 5; ++code) {
        if (folded(core::app::OPC_UA_Text(OpcUaTable::SecurityPolicy, code)) == folded(name)) {
            return code;
        }
    }
    return std::nullopt;
}

std::optional<int> security_code(std::string_view name) {
    // Mode names match exactly and case-sensitively, and the code is the position in this array:
    // none 0, sign 1, sign-encrypt 2.
    constexpr std::array<std::string_view, 3> kModes = {"none", "sign", "sign-encrypt"};
    const auto it = std::find(kModes.begin(), kModes.end(), name);
    return it == kModes.end() ? std::nullopt
                              : std::optional<int>(static_cast<int>(it - kModes.begin()));
}

std::string hex_of(std::string_view bytes) {
    // Two upper-case digits per byte, high nibble first: byte 0x3C gives "3C", and an empty byte
    // string gives an empty string.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

Json to_json(const OPC_UA_Found_Variable& v) {
    Json guide4 = Json::array();
    for (const auto b : v.guide4) {
        guide4.push_back(b);
    }
    // The length fields come from the strings' sizes, so byteStringLength counts bytes, not the
    // hex digits printed.
    return {{"nameSpaceIndex", v.nameSpaceIndex},
            {"identifierType", v.identifierType},
            {"numeric", v.numeric},
            {"stringname", v.stringname},
            {"stringLength", v.stringname.size()},
            {"guide1", v.guide1},
            {"guide2", v.guide2},
            {"guide3", v.guide3},
            {"guide4", guide4},
            {"byteString", hex_of(v.byteString)},
            {"byteStringLength", v.byteString.size()},
            {"displayName", v.displayName},
            {"displayNameLength", v.displayName.size()},
            {"dataType", v.dataType},
            {"accessLevel", v.accessLevel}};
}

}  // namespace

int Browse_OPC_UA(std::span<const std::string_view> args, Io io) {
    // --help or -h is recognised only as the first argument; anywhere else it is an unexpected
    // argument.
    if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
        io.out << kUsage;
        return kExitOk;
    }
    OPC_UA_Server_To_Discover server;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<int> policy;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        const bool has_value = i + 1 < args.size();
        // Each of these four options consumes the next argument as its value even if it starts
        // with "--", and a repeated option overwrites the earlier value.
        if (arg == "--user" || arg == "--password" || arg == "--security" || arg == "--policy") {
            if (!has_value) {
                return usage(io, std::string(arg) + " needs a value");
            }
            const auto value = args[++i];
            if (arg == "--user") {
                user = std::string(value);
            } else if (arg == "--password") {
                password = std::string(value);
            } else if (arg == "--security") {
                const auto code = security_code(value);
                if (!code) {
                    return usage(io, "unknown security mode '" + std::string(value) + "'");
                }
                server.security_type = *code;
            } else {
                policy = policy_code(value);
                if (!policy) {
                    return usage(io, "unknown security policy '" + std::string(value) + "'");
                }
            }
        } else if (arg.starts_with("--") || !server.server_address.empty()) {
            return usage(io, "unexpected argument '" + std::string(arg) + "'");
        } else {
            server.server_address = std::string(arg);
        }
    }
    if (server.server_address.empty()) {
        return usage(io, "the server URL is missing");
    }
    // Credentials come both or neither: a lone --user or --password is a usage error.
    if (user.has_value() != password.has_value()) {
        return usage(io, "--user and --password go together");
    }
    if (user) {
        server.user_pass_auth_flag = 1;
        server.username = *user;
        server.password = *password;
    }
    // As in the server dialog: without message security the policy is None.
    if (server.security_type == 0 && policy.value_or(0) != 0) {
        return usage(io, "--security none takes no policy other than None");
    }
    // An absent --policy becomes code 0 without security and code 3 with sign or sign-encrypt.
    server.security_policy = policy.value_or(server.security_type == 0 ? 0 : 3);

    const auto result = OPC_UA_Search_Library::Beside_Executable().Scan(server);
    // Any outcome other than Browsed is reported as a missing library or a missing export, with
    // the library's message printed below the table text.
    if (result.outcome != OPC_UA_Search_Outcome::Browsed) {
        const int text = result.outcome == OPC_UA_Search_Outcome::Library_Missing
                             ? kTextSearchLibraryMissing
                             : kTextSearchExportMissing;
        io.err << Text_Table()[text] << '\n' << result.message << '\n';
        return kExitFailed;
    }
    // A browse that succeeds but finds nothing still fails, adding the library's message when it
    // gave one.
    if (result.variables.empty()) {
        io.err << "browse-opcua: no variables found"
               << (result.message.empty() ? "" : ": " + result.message) << '\n';
        return kExitFailed;
    }
    Json list = Json::array();
    for (const auto& v : result.variables) {
        list.push_back(to_json(v));
    }
    return Print_Json(list, io);
}

}  // namespace cli
