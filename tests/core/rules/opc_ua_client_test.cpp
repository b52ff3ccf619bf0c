#include <gtest/gtest.h>

#include "rules/opc_ua_client.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules::opc_ua;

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
    EXPECT_EQ(v.NodeType(), "Guid");
    EXPECT_EQ(v.NodeID(), "72962B91-FA75-4AE6-8D28-B404DC7DAF63");
    EXPECT_EQ(v.VarType(), "Double");
    v.Set_NodeType("Numeric");
    v.Set_NodeID("4294967296");
    EXPECT_EQ(v.NodeID(), "0");
    v.Set_NodeType("Other");
    EXPECT_EQ(v.NodeType(), "Numeric");
    v.Set_VarType("Decimal");
    EXPECT_EQ(v.VarType(), "Boolean");
    v.dataType = 99;
    EXPECT_EQ(v.VarType(), "Boolean");
    v.Set_NodeType("ByteString");
    v.Set_NodeID("ignored");
    EXPECT_EQ(v.NodeID(), "");
}

TEST(OpcUaClient, FileRoundTrip) {
    std::vector<TOPC_UA_Server> servers(2);
    servers[0].Enable = true;
    servers[0].ServerAddress = "opc.tcp://127.0.0.1:4840";
    servers[0].Authorization = "Username and Password";
    servers[0].UserName = "user";
    servers[0].Password = "p&ss<";
    servers[0].SecurityType = "Sign";
    servers[0].SecurityPolicy = "Basic 256 SHA 256";
    servers[0].Var_List_R = {variable("Temp", "Numeric", "1001", "Float"),
                             variable("Name", "String", "Line.Name", "String")};
    auto w = variable("Set", "Guid", "00000001-0002-0003-0405-060708090A0B", "Int32");
    w.OnTimer = "Y";
    w.VarArray = "Var";
    servers[0].Var_List_W = {w};
    servers[1].ServerAddress = "opc.tcp://127.0.0.2:4840";
    servers[1].Authorization = "Anonymous";

    test::TempDir dir;
    ASSERT_EQ(Save_Client(servers, dir / kClientFile), "");
    EXPECT_EQ(Load_Client(dir / kClientFile), servers);
    const std::string document = Client_Document(servers);
    EXPECT_EQ(document.find("SW_VERSION"), std::string::npos);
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
    EXPECT_EQ(v.nameSpaceIndex, 0);
    EXPECT_EQ(v.NodeID(), "x");
    EXPECT_TRUE(Load_Client(dir / "missing.xml").empty());
}

TEST(OpcUaClient, ServerDialogCheck) {
    TOPC_UA_Server s;
    s.ServerAddress = "  ";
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
    servers[0].Var_List_R[0].VarArray = "Array";
    servers[0].Var_List_R[0].Set_VarType("String");
    failure = Controllo_Dati(servers, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, 5522);
    EXPECT_EQ(failure->server, 0);
}

TEST(OpcUaClient, AutoPos) {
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
    Auto_Pos(servers, 1);
    EXPECT_EQ(servers[1].Var_List_R[0].Position, "18");
    EXPECT_EQ(servers[1].Var_List_R[1].Position, "26");
    EXPECT_EQ(servers[1].Var_List_W[0].Position, "0");
    Auto_Pos(servers, 0);
    EXPECT_EQ(servers[0].Var_List_R[0].Position, "0");
    EXPECT_EQ(servers[0].Var_List_R[1].Position, "2");
}

}  // namespace
