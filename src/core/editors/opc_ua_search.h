#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/parsers.h"

namespace core::editors {

// Texts of the scan window when the discovery library or one of its exports is missing.
inline constexpr int kTextSearchLibraryMissing = 5730;
inline constexpr int kTextSearchExportMissing = 5731;

// The file name of the discovery library in the application folder.
inline constexpr const char* kSearchLibraryFile = "OPC_UA_Search.so";

// The server to browse, with the identity, security mode and policy as their codes
// (OPC_UA_Code of the UserIdentity, MessageSecurityMode and SecurityPolicy tables).
struct OPC_UA_Server_To_Discover {
    std::string server_address;
    int user_pass_auth_flag = 0;
    std::string username;
    std::string password;
    std::string cert;
    std::string priv_key;
    int security_type = 0;
    int security_policy = 0;
};

// A variable the library found, copied out of the library's record so that it outlives the
// library's unloading.
struct OPC_UA_Found_Variable {
    std::uint16_t nameSpaceIndex = 0;
    std::uint16_t identifierType = 0;
    std::uint32_t numeric = 0;
    std::string stringname;
    std::uint32_t guide1 = 0;
    std::uint16_t guide2 = 0;
    std::uint16_t guide3 = 0;
    std::array<std::uint8_t, 8> guide4{};
    std::string byteString;
    std::string displayName;
    std::int32_t dataType = 0;
    std::uint8_t accessLevel = 0;

    app::OpcUaNodeId Node_Id() const;
};

enum class OPC_UA_Search_Outcome {
    Browsed,          // the library ran; `variables` may still be empty (see `message`)
    Library_Missing,  // text 5730
    Export_Missing,   // text 5731
};

struct OPC_UA_Search_Result {
    OPC_UA_Search_Outcome outcome = OPC_UA_Search_Outcome::Browsed;
    std::vector<OPC_UA_Found_Variable> variables;
    // Why nothing was found: the loader's error, or the library's own account of the server.
    std::string message;
};

// The discovery library, loaded for the duration of one scan and released after it.
class OPC_UA_Search_Library {
public:
    explicit OPC_UA_Search_Library(std::filesystem::path file) : file_(std::move(file)) {}
    // The library beside the running executable.
    static OPC_UA_Search_Library Beside_Executable();

    const std::filesystem::path& File() const { return file_; }

    // Loads the library, browses the server through its two exports and unloads it. Blocks
    // while the library browses; the library bounds that time itself.
    OPC_UA_Search_Result Scan(const OPC_UA_Server_To_Discover& server) const;

private:
    std::filesystem::path file_;
};

}  // namespace core::editors
