#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/parsers.h"
#include "lang/text_table.h"

// The OPC UA client's servers, each with its read and write variables (OPC_UA_Client.xml).
namespace core::rules::opc_ua {

inline constexpr std::string_view kClientFile = "OPC_UA_Client.xml";

// One variable on a server; the node identifier is kept as its fields.
struct TOPC_UA_Variable {
    bool Enable = false;
    std::string DispalyName;
    std::string ReadWrite;
    std::string OnChange = "N", OnCMD = "N", OnTimer = "N";
    std::string VarArray;
    std::string Start, Len;
    std::string Time;
    std::string Position;
    std::string StartBit = "0";
    bool Swap = false, Swap_Word = false, Swap_All = false;
    std::string Mnemonic;
    int nameSpaceIndex = 0;
    app::OpcUaNodeId node;
    int dataType = 0;

    // The node type, node identifier and data type as texts, both ways.
    std::string NodeType() const;
    void Set_NodeType(std::string_view name);
    std::string NodeID() const;
    void Set_NodeID(std::string_view text);
    std::string VarType() const;
    void Set_VarType(std::string_view name);

    bool operator==(const TOPC_UA_Variable&) const = default;
};

struct TOPC_UA_Server {
    bool Enable = false;
    std::string ServerAddress, Authorization, UserName, Password, Certificate, PrivateKey,
        SecurityType, SecurityPolicy, Mnemonic;
    std::vector<TOPC_UA_Variable> Var_List_R;
    std::vector<TOPC_UA_Variable> Var_List_W;

    bool operator==(const TOPC_UA_Server&) const = default;
};

// The servers of the file in file order; a missing or damaged file gives none.
std::vector<TOPC_UA_Server> Load_Client(const std::filesystem::path& file);
// The same from the file's bytes.
std::vector<TOPC_UA_Server> Load_Client_Text(std::string_view bytes);
std::string Client_Document(const std::vector<TOPC_UA_Server>& servers);
// Replaces the file atomically; empty on success, else the reason.
std::string Save_Client(const std::vector<TOPC_UA_Server>& servers,
                        const std::filesystem::path& file);

// The bytes a variable of that type name (any case) takes in the data array; 0 for others.
int GetLenVarType(std::string_view name);
// Auto Pos: the selected server's read and write variables placed one after the other, from
// where the previous server's variables of that list end (0 for the first server).
void Auto_Pos(std::vector<TOPC_UA_Server>& servers, std::size_t selected);

// Controlla_Dati of the add/modify dialog: the text number of the first missing field (address;
// user and password for "Username and Password"; certificate and key for "Certificate"), or 0.
int Controlla_Dati(const TOPC_UA_Server& server);

// Controllo_Dati of the client window: the first failing enabled variable, its message
// formatted with the server and variable numbers (from 1).
struct ClientFailure {
    int text;
    std::string message;
    int server;  // from 0
    bool write;
    int variable;  // from 0
};
std::optional<ClientFailure> Controllo_Dati(const std::vector<TOPC_UA_Server>& servers,
                                            const lang::TextTable& texts);

}  // namespace core::rules::opc_ua
