#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editors/opc_ua_search_api.h"

namespace opc_ua_search {

// One variable of the browse program's answer, owning its texts.
struct Variable {
    std::uint16_t nameSpaceIndex = 0;
    std::uint16_t identifierType = 0;
    std::uint32_t numeric = 0;
    std::string stringname;
    std::uint32_t guide1 = 0;
    std::uint16_t guide2 = 0;
    std::uint16_t guide3 = 0;
    std::uint8_t guide4[8] = {};
    std::string byteString;
    std::string displayName;
    std::int32_t dataType = -1;
    std::uint8_t accessLevel = 0;
};

struct Answer {
    std::vector<Variable> variables;
    std::string error;  // empty when the server was browsed
};

// The request for the browse program: the server record as JSON, with the program's own time
// limit in milliseconds.
std::string Request_Json(const opcua_server_to_discover& server, int time_limit_ms);

// Reads the browse program's answer, its last output line. Anything malformed gives no variables
// and an error; a malformed variable entry is skipped.
Answer Parse_Answer(std::string_view text);

// The record of a variable; its texts point into `variable`.
opcua_structure Record_Of(const Variable& variable);

}  // namespace opc_ua_search
