/*
 * Covers the OPC UA client settings: servers holding read and write variable lists, each variable
 * with a node type, node ID and variable type that are kept through setters which normalize their
 * text. Tests run these lists through the client file and its document text, the server and
 * variable checks, and automatic positions. They also cover the variable grids that show and store
 * a list, and the scan grid that turns found nodes into variables. A byte-string node is followed
 * through scan, grid, server and file, and the scan request built from a server's settings is
 * checked for its codes.
 */
#include <gtest/gtest.h>

#include "rules/opc_ua_client.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules::opc_ua;

// An enabled variable in namespace 2 at position 4; node and variable types go through their
// setters, which normalize the text as NodeTexts shows.
TOPC_UA_Variable variable(const char* name, const char* node_type, const char* node_id,
                          const char* var_type) {
    TOPC_UA_Variable v;
    v.Enable = true;
    v.DispalyName = name;
    v.Set_NodeType(node_type);
    v.Set_NodeID(node_id);
    v.Set_VarType(var_type);
    v.nameSpaceIndex = 2;
    v.VarArray = "Variable";
    v.Start = "0";
    v.Len = "0";
    v.Time = "1000";
    v.Position = "4";
    v.Swap_Word = true;
    v.Mnemonic = "m";
    return v;
}

TEST(OpcUaClient, NodeTexts) {
    auto v = variable("a", "GUID", "72962B91-FA75-4AE6-8D28-B404DC7DAF63", "double");
    // The setters match type names without case and store one spelling: "GUID" reads back as
    // "Guid" and "double" as "Double".
    EXPECT_EQ(v.NodeType(), "Guid");
    EXPECT_EQ(v.NodeID(), "72962B91-FA75-4AE6-8D28-B404DC7DAF63");
    EXPECT_EQ(v.VarType(), "Double");
    v.Set_NodeType("Numeric");
    // 4294967296 is one past the largest 32-bit unsigned value, and this numeric ID reads back as
    // "0"; 4294967295 in the grid test is kept.
    v.Set_NodeID("4294967296");
    EXPECT_EQ(v.NodeID(), "0");
    // An unknown node type falls back to Numeric, and an unknown variable type, or an unknown data
    // type number, falls back to Boolean.
    v.Set_NodeType("Other");
    EXPECT_EQ(v.NodeType(), "Numeric");
    v.Set_VarType("Decimal");
    EXPECT_EQ(v.VarType(), "Boolean");
    v.dataType = 99;
    EXPECT_EQ(v.VarType(), "Boolean");
    v.Set_NodeType("ByteString");
    v.Set_NodeID("AQID");
    // A byte-string ID is entered as base64 text and kept as raw bytes in node.byte_string, while
    // NodeID gives the base64 text back.
    EXPECT_EQ(v.NodeID(), "AQID");
    EXPECT_EQ(v.node.byte_string, std::string("\x01\x02\x03"));
}

TEST(OpcUaClient, FileRoundTrip) {
    std::vector<TOPC_UA_Server> servers(2);
    servers[0].Enable = true;
    servers[0].ServerAddress = "opc.tcp://127.0.0.1:4840";
    servers[0].Authorization = "Username and Password";
    servers[0].UserName = "user";
    // The & and < have to survive XML escaping and come back unchanged.
    servers[0].Password = "p&ss<";
    servers[0].SecurityType = "Sign";
    servers[0].SecurityPolicy = "Basic 256 SHA 256";
    servers[0].Var_List_R = {variable("Temp", "Numeric", "1001", "Float"),
                             variable("Name", "String", "Line.Name", "String")};
    auto w = variable("Set", "Guid", "00000001-0002-0003-0405-060708090A0B", "Int32");
    w.OnTimer = "Y";
    w.VarArray = "Var";
    servers[0].Var_List_W = {w};
    // The second server keeps Enable false and has no credentials, so defaults have to survive the
    // round trip too.
    servers[1].ServerAddress = "opc.tcp://127.0.0.2:4840";
    servers[1].Authorization = "Anonymous";

    test::TempDir dir;
    ASSERT_EQ(Save_Client(servers, dir / kClientFile), "");
    EXPECT_EQ(Load_Client(dir / kClientFile), servers);
    const std::string document = Client_Document(servers);
    // Unlike the rule files, the client document carries no SW_VERSION.
    EXPECT_EQ(document.find("SW_VERSION"), std::string::npos);
    // Trigger flags are written as 0 or 1, so OnTimer "Y" appears as "1".
    EXPECT_NE(document.find("NodeType=\"Guid\" NodeID=\"00000001-0002-0003-0405-060708090A0B\" "
                            "VarType=\"Int32\" NameSpaceIndex=\"2\" VarArray=\"Var\" Start=\"0\" "
                            "Length=\"0\" OnChange=\"0\" OnCMD=\"0\" OnTimer=\"1\""),
              std::string::npos);

    // Attributes a reader may miss take their defaults.
    test::Write_File(dir / kClientFile,
                     "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\">"
                     "<OPC_UA_Variables><OPC_UA_Read_Var><Variable Enable=\"1\" "
                     "NodeType=\"String\" NodeID=\"x\" VarType=\"UInt16\" NameSpaceIndex=\"a\"/>"
                     "</OPC_UA_Read_Var></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List>"
                     "</OPC_UA_Client>");
    const auto loaded = Load_Client(dir / kClientFile);
    ASSERT_EQ(loaded.size(), 1U);
    ASSERT_EQ(loaded[0].Var_List_R.size(), 1U);
    const auto& v = loaded[0].Var_List_R[0];
    EXPECT_EQ(v.VarArray, "Variable");
    EXPECT_EQ(v.Start, "0");
    EXPECT_EQ(v.Len, "0");
    EXPECT_EQ(v.StartBit, "0");
    EXPECT_FALSE(v.Swap_All);
    // NameSpaceIndex "a" is not a number and loads as 0.
    EXPECT_EQ(v.nameSpaceIndex, 0);
    EXPECT_EQ(v.NodeID(), "x");
    // A file that does not exist loads as an empty list.
    EXPECT_TRUE(Load_Client(dir / "missing.xml").empty());
}

// Controlla_Dati returns 0 when the server passes, and otherwise a text number for the first unmet
// field. Filling one field moves the result on to the next code, and credential fields are checked
// only under the authorization that uses them.
TEST(OpcUaClient, ServerDialogCheck) {
    TOPC_UA_Server s;
    s.ServerAddress = "  ";
    // An address of only spaces counts as blank.
    EXPECT_EQ(Controlla_Dati(s), 5628);
    s.ServerAddress = "opc.tcp://127.0.0.1:4840";
    s.Authorization = "Anonymous";
    EXPECT_EQ(Controlla_Dati(s), 0);
    s.Authorization = "Username and Password";
    EXPECT_EQ(Controlla_Dati(s), 5629);
    s.UserName = "u";
    EXPECT_EQ(Controlla_Dati(s), 5630);
    s.Authorization = "Certificate";
    EXPECT_EQ(Controlla_Dati(s), 5631);
    s.Certificate = "c";
    EXPECT_EQ(Controlla_Dati(s), 5632);
}

// Failure messages number servers and variables from 1, while failure->server counts from 0.
TEST(OpcUaClient, VariableCheck) {
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    std::vector<TOPC_UA_Server> servers(2);
    servers[0].Var_List_R = {variable("a", "Numeric", "1", "Float")};
    servers[1].Var_List_R = {variable("b", "Numeric", "2", "Float")};
    servers[1].Var_List_W = {variable("c", "Numeric", "3", "Int16")};
    EXPECT_FALSE(Controllo_Dati(servers, texts));
    servers[1].Var_List_R[0].Position = "1500";
    auto failure = Controllo_Dati(servers, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              "Error in Server Number 2 in Read Variable 1!! Position must be between 0 and 1499");
    // A disabled variable is not checked, so its bad position stops failing.
    servers[1].Var_List_R[0].Enable = false;
    // Write variables need a time only when sent on a timer.
    servers[1].Var_List_W[0].Time = "";
    EXPECT_FALSE(Controllo_Dati(servers, texts));
    servers[1].Var_List_W[0].OnTimer = "Y";
    failure = Controllo_Dati(servers, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              "Error in Server Number 2 in Write Variable 1!! Time cannot be empty");
    servers[1].Var_List_W[0].Time = "5";
    // Making server 0's read variable an array of String gives text 5522, reported for server 0.
    servers[0].Var_List_R[0].VarArray = "Array";
    servers[0].Var_List_R[0].Set_VarType("String");
    failure = Controllo_Dati(servers, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, 5522);
    EXPECT_EQ(failure->server, 0);
}

TEST(OpcUaClient, AutoPos) {
    // Sizes in bytes by type name, matched without case; unknown types give 0.
    EXPECT_EQ(GetLenVarType("datetime"), 8);
    EXPECT_EQ(GetLenVarType("Guid"), 16);
    EXPECT_EQ(GetLenVarType("String"), 20);
    EXPECT_EQ(GetLenVarType("Decimal"), 0);
    std::vector<TOPC_UA_Server> servers(2);
    servers[0].Var_List_R = {variable("a", "Numeric", "1", "Int16"),
                             variable("b", "Numeric", "2", "Double")};
    servers[0].Var_List_R[0].Position = "0";
    servers[0].Var_List_R[1].Position = "10";
    servers[1].Var_List_R = {variable("c", "Numeric", "3", "DateTime"),
                             variable("d", "Numeric", "4", "Byte")};
    servers[1].Var_List_W = {variable("e", "Numeric", "5", "Float")};
    // Positions in server 1 continue after server 0's last read variable as it stands: 10 plus 8
    // for a Double gives 18, then 18 plus 8 for the DateTime gives 26. The write list starts again
    // at 0.
    Auto_Pos(servers, 1);
    EXPECT_EQ(servers[1].Var_List_R[0].Position, "18");
    EXPECT_EQ(servers[1].Var_List_R[1].Position, "26");
    EXPECT_EQ(servers[1].Var_List_W[0].Position, "0");
    // Server 0 starts at 0, and its Int16 takes 2 bytes, so the Double moves from 10 to 2.
    Auto_Pos(servers, 0);
    EXPECT_EQ(servers[0].Var_List_R[0].Position, "0");
    EXPECT_EQ(servers[0].Var_List_R[1].Position, "2");
}

}  // namespace

namespace {

using core::editors::OPC_UA_Found_Variable;
using core::rules::RuleTable;

// What a grid shows of a server's list is what it stores back: the node texts are read by the
// row's Node Type, read rows keep their triggers "N" and write rows their own.
TEST(OpcUaClient, VariableGridsStoreWhatTheyShow) {
    for (const bool write : {false, true}) {
        std::vector<TOPC_UA_Variable> list = {
            variable("Temp", "Numeric", "4294967295", "Float"),
            variable("Id", "Guid", "12345678-9ABC-DEF0-1122-334455667788", "DateTime"),
            variable(" ", "String", "Line.Name", "String")};
        // A disabled row, a start bit of 7 and Swap All must all pass through the grid unchanged.
        list[1].Enable = false;
        list[1].StartBit = "7";
        list[2].Swap_All = true;
        if (write) {
            for (auto& v : list) {
                // A write grid keeps no array, start or length, so the list is cleared to what the
                // write grid stores.
                v.VarArray.clear();
                v.Start.clear();
                v.Len.clear();
            }
            list[0].OnChange = "Y";
            list[2].OnTimer = "Y";
        }
        RuleTable grid(Var_Grid_Schema(write));
        Show_Var_List(grid, list);
        // Showing the list and storing it again gives back the same list, for both grids.
        EXPECT_EQ(Var_List_Of(grid), list) << (write ? "write" : "read");

        // A row without Display Name is left out and the rows below it are kept; a typed
        // Node ID is read by its type.
        grid.Set_Cell(kVarDisplayName, 2, "");
        grid.Set_Cell(kVarNodeID, 1, "abc");
        const auto stored = Var_List_Of(grid);
        ASSERT_EQ(stored.size(), 2u);
        // "abc" typed into a Numeric row reads as 0.
        EXPECT_EQ(stored[0].NodeID(), "0");
        // Row 3's Display Name is a single space and still counts, so only the emptied row is
        // dropped.
        EXPECT_EQ(stored[1].DispalyName, list[2].DispalyName);
    }
}

// A found node with the string identifier "Plant.<name>" in namespace 2; the scan test expects its
// data type to come over as Double.
OPC_UA_Found_Variable found(const char* name, std::uint8_t access) {
    OPC_UA_Found_Variable f;
    f.displayName = name;
    f.nameSpaceIndex = 2;
    f.identifierType = 3;
    f.stringname = std::string("Plant.") + name;
    f.dataType = 10;
    f.accessLevel = access;
    return f;
}

TEST(OpcUaClient, ScanListTicksByAccessLevel) {
    const std::vector<OPC_UA_Found_Variable> list = {found("none", 0), found("r", 1), found("w", 2),
                                                     found("rw", 3)};
    RuleTable grid(Scan_Grid_Schema());
    Show_Scan_List(grid, list);
    // Four found variables give five grid rows, with the variables in rows 1 to 4.
    ASSERT_EQ(grid.Rows(), 5);
    // Access level 1 ticks Read, 2 ticks Write, and both 3 and 0 tick both and show Read/Write.
    const struct {
        const char* read;
        const char* write;
        const char* access;
    } expected[] = {{"Y", "Y", "Read/Write"},
                    {"Y", "N", "Read"},
                    {"N", "Y", "Write"},
                    {"Y", "Y", "Read/Write"}};
    for (int row = 1; row <= 4; ++row) {
        const auto& e = expected[row - 1];
        EXPECT_EQ(grid.Cell(kScRead, row), e.read) << row;
        EXPECT_EQ(grid.Cell(kScWrite, row), e.write) << row;
        EXPECT_EQ(grid.Cell(kScAccess, row), e.access) << row;
        EXPECT_TRUE(grid.Read_Only(kScDisplayName, row));
    }
    // Two columns past Display Name, the grid shows the node ID text.
    EXPECT_EQ(grid.Cell(kScDisplayName + 2, 2), "Plant.r");

    // Only the ticked rows come over, as enabled variables with the found node.
    Select_All(grid, kScWrite, false);
    // Write was cleared on every row before this tick, so only row 2 comes over.
    grid.Set_Cell(kScWrite, 2, "Y");
    const auto added = Ticked_Variables(grid, list, kScWrite);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].Enable);
    EXPECT_EQ(added[0].DispalyName, "r");
    EXPECT_EQ(added[0].NodeID(), "Plant.r");
    EXPECT_EQ(added[0].VarType(), "Double");
    EXPECT_EQ(added[0].nameSpaceIndex, 2);
    // Position is left empty on a ticked variable.
    EXPECT_EQ(added[0].Position, "");
    // Rows 1, 2 and 4 still have Read ticked.
    EXPECT_EQ(Ticked_Variables(grid, list, kScRead).size(), 3u);
}

// A byte-string node found by a scan keeps its identifier in the variable grid, through the
// grid back into the server, and through the file.
TEST(OpcUaClient, ScannedByteStringNodeKeepsItsIdentifier) {
    OPC_UA_Found_Variable raw;
    raw.displayName = "Raw";
    raw.nameSpaceIndex = 1;
    raw.identifierType = 5;
    // The explicit length keeps the embedded zero byte; the char-pointer constructor alone would
    // stop at it.
    raw.byteString = std::string("\x01\x00\xff", 3);
    raw.dataType = 14;
    raw.accessLevel = 1;
    RuleTable scan(Scan_Grid_Schema());
    Show_Scan_List(scan, {raw});
    // The scan grid shows the identifier bytes as base64 text.
    EXPECT_EQ(scan.Cell(kScDisplayName + 2, 1), "AQD/");

    std::vector<TOPC_UA_Server> servers(1);
    servers[0].ServerAddress = "opc.tcp://127.0.0.1:4840";
    servers[0].Var_List_R = Ticked_Variables(scan, {raw}, kScRead);
    ASSERT_EQ(servers[0].Var_List_R.size(), 1u);
    auto& v = servers[0].Var_List_R[0];
    EXPECT_EQ(v.node.byte_string, raw.byteString);
    EXPECT_EQ(v.NodeID(), "AQD/");

    RuleTable grid(Var_Grid_Schema(false));
    Show_Var_List(grid, servers[0].Var_List_R);
    EXPECT_EQ(grid.Cell(kVarNodeID, 1), "AQD/");
    grid.Set_Cell(kVarTime, 1, "100");  // an edit in the grid stores the whole list again
    // The expected list gets the same time, so the stored list must equal it exactly.
    v.Time = "100";
    EXPECT_EQ(Var_List_Of(grid), servers[0].Var_List_R);

    const std::string document = Client_Document(servers);
    EXPECT_NE(document.find("NodeType=\"ByteString\" NodeID=\"AQD/\""), std::string::npos)
        << document;
    // Load_Client_Text reads the document text directly, so the file step is left out of this
    // comparison.
    EXPECT_EQ(Load_Client_Text(document), servers);
}

// Server_To_Discover turns the server's texts into the numeric codes of a scan request; the
// expectations give the codes for username and password, Sign and Encrypt, and this policy.
TEST(OpcUaClient, ScanRequestCarriesTheCodes) {
    TOPC_UA_Server s;
    s.ServerAddress = "opc.tcp://127.0.0.1:4840";
    s.Authorization = "Username and Password";
    s.UserName = "u";
    s.Password = "p";
    s.SecurityType = "Sign and Encrypt";
    s.SecurityPolicy = "AES 128 SHA 256 RSA OAEP";
    const auto d = Server_To_Discover(s);
    EXPECT_EQ(d.server_address, s.ServerAddress);
    EXPECT_EQ(d.user_pass_auth_flag, 1);
    EXPECT_EQ(d.username, "u");
    EXPECT_EQ(d.password, "p");
    EXPECT_EQ(d.security_type, 2);
    EXPECT_EQ(d.security_policy, 4);
}

}  // namespace
