#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/parsers.h"
#include "common/project_file.h"
#include "editors/opc_ua_search.h"
#include "lang/text_table.h"
#include "rules/rule_table.h"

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

// The servers of the file in file order; a missing or damaged file gives none, and `report`
// says which it was.
std::vector<TOPC_UA_Server> Load_Client(const std::filesystem::path& file, FileReport& report);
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

// The client window's grids are views of the server objects: the server grid shows the list,
// the two variable grids the lists of one server, the scan grid what a browse found.

// Server grid columns: the server's fields in order.
inline constexpr int kSgN = 0;
inline constexpr int kSgEnable = 1;
inline constexpr int kSgAddress = 2;
inline constexpr int kSgPassword = 5;
inline constexpr int kSgMnemonic = 10;

// Variable grid columns; the read grid has Var/Array, Start and Length where the write grid
// has its three triggers.
inline constexpr int kVarN = 0;
inline constexpr int kVarEnable = 1;
inline constexpr int kVarDisplayName = 2;
inline constexpr int kVarNodeType = 3;
inline constexpr int kVarNodeID = 4;
inline constexpr int kVarVarType = 5;
inline constexpr int kVarNameSpace = 6;
inline constexpr int kRdVarArray = 7;
inline constexpr int kRdStart = 8;
inline constexpr int kRdLength = 9;
inline constexpr int kWrOnChange = 7;
inline constexpr int kWrOnCMD = 8;
inline constexpr int kWrOnTimer = 9;
inline constexpr int kVarTime = 10;
inline constexpr int kVarPosition = 11;
inline constexpr int kVarStartBit = 12;
inline constexpr int kVarSwap = 13;
inline constexpr int kVarSwapWord = 14;
inline constexpr int kVarSwapAll = 15;
inline constexpr int kVarMnemonic = 16;
inline constexpr int kVarRows = 1025;  // 1024 variables

// Scan grid columns.
inline constexpr int kScN = 0;
inline constexpr int kScRead = 1;
inline constexpr int kScWrite = 2;
inline constexpr int kScDisplayName = 3;
inline constexpr int kScAccess = 8;

const GridSchema& Server_Grid_Schema();
const GridSchema& Var_Grid_Schema(bool write);
const GridSchema& Scan_Grid_Schema();

// Show_OPC_UA_Server_List: one row per server, a single empty row without any.
void Show_Server_List(RuleTable& grid, const std::vector<TOPC_UA_Server>& servers);
// Shows a server's read or write variables; rows below the list are empty.
void Show_Var_List(RuleTable& grid, const std::vector<TOPC_UA_Variable>& list);
// Save_Variable_in_Read / Save_Variable_in_Write: the variables of the grid, every row with a
// Display Name; rows without one are left out rather than ending the list.
std::vector<TOPC_UA_Variable> Var_List_Of(const RuleTable& grid);

// The browse request for a server: its texts, and its names turned into their codes.
editors::OPC_UA_Server_To_Discover Server_To_Discover(const TOPC_UA_Server& server);
// Show_Variables_List: one row per variable found, Read and Write ticked by its access level.
void Show_Scan_List(RuleTable& grid, const std::vector<editors::OPC_UA_Found_Variable>& found);
// The four selection buttons: every Read (kScRead) or Write (kScWrite) cell ticked or cleared.
void Select_All(RuleTable& grid, int col, bool on);
// Enabled new variables for the found entries whose cell in `col` is ticked.
std::vector<TOPC_UA_Variable> Ticked_Variables(
    const RuleTable& grid, const std::vector<editors::OPC_UA_Found_Variable>& found, int col);

// The variable grid column a check text concerns (kVarN when none).
int Failure_Column(int text);

}  // namespace core::rules::opc_ua
