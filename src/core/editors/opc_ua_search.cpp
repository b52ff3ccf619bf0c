/*
 * Runs one OPC UA browse through a discovery library that is loaded only for the call. Scan checks
 * that the library file exists, opens it and resolves opcua_client_begin and
 * opcua_return_variable, plus opcua_last_error when the library has it. It then passes the server
 * as a plain C record, fetches each found variable by its index and copies it into owned strings
 * with copy_of. The copying has to finish inside Scan, because the handle closes when Scan returns
 * and the library's texts stop being valid then.
 */
#include "editors/opc_ua_search.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>

#include "app/settings.h"
#include "editors/opc_ua_search_api.h"

namespace core::editors {

namespace {

struct Library_Closer {
    // unique_ptr calls the deleter only for a non-null handle, so a failed dlopen never reaches
    // dlclose.
    void operator()(void* handle) const { dlclose(handle); }
};
using Library_Handle = std::unique_ptr<void, Library_Closer>;

// dlerror gives null when no error has happened since its last call; that case becomes an empty
// message.
std::string dl_error() {
    const char* e = dlerror();
    return e != nullptr ? e : "";
}

// The stated length is used, not a terminator, because the byte string is not zero-terminated. A
// null pointer gives an empty text whatever length comes with it.
std::string text_of(const char* text, std::uint32_t length) {
    return text != nullptr ? std::string(text, length) : std::string();
}

OPC_UA_Found_Variable copy_of(const opcua_structure& r) {
    OPC_UA_Found_Variable v;
    v.nameSpaceIndex = r.nameSpaceIndex;
    v.identifierType = r.identifierType;
    v.numeric = r.numeric;
    v.stringname = text_of(r.stringname, r.stringLength);
    v.guide1 = r.guide1;
    v.guide2 = r.guide2;
    v.guide3 = r.guide3;
    std::copy(std::begin(r.guide4), std::end(r.guide4), v.guide4.begin());
    v.byteString = text_of(r.byteString, r.byteStringLength);
    v.displayName = text_of(r.displayName, r.displayNameLength);
    v.dataType = r.dataType;
    v.accessLevel = r.accessLevel;
    return v;
}

}  // namespace

// Only the identifier fields go into the node id; the namespace index, display name, data type and
// access level are not carried over.
app::OpcUaNodeId OPC_UA_Found_Variable::Node_Id() const {
    app::OpcUaNodeId id;
    id.identifier_type = identifierType;
    id.numeric = numeric;
    id.string = stringname;
    id.guid_data1 = guide1;
    id.guid_data2 = guide2;
    id.guid_data3 = guide3;
    id.guid_data4 = guide4;
    id.byte_string = byteString;
    return id;
}

OPC_UA_Search_Library OPC_UA_Search_Library::Beside_Executable() {
    return OPC_UA_Search_Library(app::Executable_Dir() / kSearchLibraryFile);
}

OPC_UA_Search_Result OPC_UA_Search_Library::Scan(const OPC_UA_Server_To_Discover& server) const {
    OPC_UA_Search_Result result;
    std::error_code ec;
    // With the error_code overload, a failure to check the path does not throw and counts as a
    // missing library.
    if (!std::filesystem::is_regular_file(file_, ec)) {
        result.outcome = OPC_UA_Search_Outcome::Library_Missing;
        result.message = file_.string() + ": no such file";
        return result;
    }
    // RTLD_LOCAL keeps the library's own symbols out of the process; RTLD_NOW reports a
    // broken library here rather than in the middle of a call.
    Library_Handle handle(dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) {
        result.outcome = OPC_UA_Search_Outcome::Library_Missing;
        result.message = dl_error();
        return result;
    }
    auto begin = reinterpret_cast<opcua_client_begin_fn>(dlsym(handle.get(), "opcua_client_begin"));
    auto fetch =
        reinterpret_cast<opcua_return_variable_fn>(dlsym(handle.get(), "opcua_return_variable"));
    if (begin == nullptr || fetch == nullptr) {
        result.outcome = OPC_UA_Search_Outcome::Export_Missing;
        result.message = file_.string() + ": opcua_client_begin or opcua_return_variable missing";
        return result;
    }
    auto last_error =
        reinterpret_cast<opcua_last_error_fn>(dlsym(handle.get(), "opcua_last_error"));

    // The record points into the strings of `server`, which stay alive for the whole begin call.
    const opcua_server_to_discover record{
        server.server_address.c_str(), server.user_pass_auth_flag, server.username.c_str(),
        server.password.c_str(),       server.cert.c_str(),        server.priv_key.c_str(),
        server.security_type,          server.security_policy,
    };
    const std::int32_t count = begin(record);
    // A negative count reserves nothing and the loop does not run, so it is handled like zero
    // variables found.
    result.variables.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        opcua_structure entry{};
        fetch(&entry, i);
        result.variables.push_back(copy_of(entry));
    }
    // The library's own reason is read only when nothing was found. The outcome stays Browsed, so
    // an empty list with a message means the library ran but found nothing.
    if (result.variables.empty() && last_error != nullptr) {
        const char* why = last_error();
        result.message = why != nullptr ? why : "";
    }
    return result;
}

}  // namespace core::editors
