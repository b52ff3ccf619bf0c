#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editors/opc_ua_search.h"
#include "editors/opc_ua_search_api.h"

namespace opc_ua_search {

// One variable of the browse program's answer, owning its texts: the configurator's copy of a
// record serves the library as well.
using Variable = core::editors::OPC_UA_Found_Variable;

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
