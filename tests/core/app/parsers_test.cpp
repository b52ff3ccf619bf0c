/*
 * Unit tests for the text parsers in core::app: IPv4 addresses with and without a port, KNX
 * addresses, decimals, SNMP OIDs and security levels, OPC UA name tables and node ids. Each parser
 * is fed good and bad text. For bad text the tests check both the failure result and the values
 * left in the returned struct. For node ids they also check that Node_Id_Text and
 * Node_Id_From_Text undo each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/parsers.h"

namespace {

using namespace core::app;

TEST(Parsers, IPv4) {
    EXPECT_TRUE(Check_IPv4("192.168.1.125"));
    // Spaces around the dots are accepted. The returned parts are trimmed, so the first part of "
    // 10 . 0 .0. 1" is "10".
    EXPECT_TRUE(Check_IPv4("10 . 0 . 0 . 1"));
    EXPECT_EQ((*Check_IPv4(" 10 . 0 .0. 1"))[0], "10");
    for (const char* bad : {"192.168.1.256", "10.0.0", "1.2.3.4.5", "a.b.c.d", "1..2.3", ""}) {
        EXPECT_FALSE(Check_IPv4(bad)) << bad;
    }
    const auto bytes = IPv4_To_Bytes("10.300.0.7");
    EXPECT_FALSE(bytes.ok);
    EXPECT_EQ(bytes.bytes, (std::array<std::uint8_t, 4>{10, 0, 0, 7}));
    EXPECT_FALSE(IPv4_To_Bytes("").ok);
    EXPECT_TRUE(IPv4_To_Bytes("1.2.3.4").ok);
    const auto with_port = IPv4_With_Port("192.168.0.1:47808");
    EXPECT_TRUE(with_port.ok);
    EXPECT_EQ(with_port.port, 47808);
    // A port from the range ending at 65535 must follow a colon after a full four-part address. On
    // any failure both port and bytes are left at zero, unlike IPv4_To_Bytes above.
    for (const char* bad : {"192.168.0.1", "192.168.0.1:65536", "192.168.0:1", "1.2.3.4:x"}) {
        const auto r = IPv4_With_Port(bad);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.port, 0);
        EXPECT_EQ(r.bytes, (std::array<std::uint8_t, 4>{}));
    }
}

TEST(Parsers, KnxAddresses) {
    const struct {
        const char* text;
        bool group;
        bool allow_zero;
        bool valid;
    } cases[] = {
        {"0.0.0", false, false, false},    {"0.0.0", false, true, true},
        {"15.15.255", false, false, true}, {"16.0.1", false, false, false},
        {"1.2.3.4", false, false, false},  {"1/2", false, false, false},
        {"100", false, false, true},       {"0", false, false, false},
        {"65536", false, false, false},    {"0/0", true, false, false},
        {"0/0/0", true, false, false},     {"31/2047", true, false, true},
        {"31/7/255", true, false, true},   {"32/0", true, false, false},
        {"1/8/0", true, false, false},     {"1/2/3/4", true, false, false},
        {"1.2", true, false, false},       {"7", true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Check_KNX_Address(c.text, c.group, c.allow_zero), c.valid)
            << c.text << (c.group ? " group" : " individual");
    }
    EXPECT_TRUE(Has_No_Dot("1/2"));
    EXPECT_FALSE(Has_No_Dot("1.2"));
}

TEST(Parsers, Decimals) {
    // A separator setting of "." gives '.', while both "," and "'" give ','.
    EXPECT_EQ(Decimal_Separator_Of("."), '.');
    EXPECT_EQ(Decimal_Separator_Of(","), ',');
    EXPECT_EQ(Decimal_Separator_Of("'"), ',');
    const char sep = Decimal_Separator();
    EXPECT_TRUE(sep == '.' || sep == ',');
    // Parse_Decimal accepts either mark whatever separator is passed: "12.5" with ',' and "12,5"
    // with '.' both give 12.5.
    EXPECT_DOUBLE_EQ(Parse_Decimal("12.5", ',').value, 12.5);
    EXPECT_TRUE(Parse_Decimal("12.5", ',').ok);
    EXPECT_DOUBLE_EQ(Parse_Decimal("12,5", '.').value, 12.5);
    EXPECT_DOUBLE_EQ(Parse_Decimal("-0,25", ',').value, -0.25);
    const auto bad = Parse_Decimal("12a", ',');
    EXPECT_FALSE(bad.ok);
    // A failed parse leaves value at 1.0, not 0.
    EXPECT_DOUBLE_EQ(bad.value, 1.0);
    EXPECT_FALSE(Parse_Decimal("", '.').ok);
}

TEST(Parsers, SnmpOidAndSecurityLevel) {
    const struct {
        std::string text;
        int result;
    } cases[] = {
        {".1.3", 3},         {"1.3.", 4},        {"1..3", 5},         {"1.3a", 2},
        {"1.4294967296", 6}, {"1.3.6.1.4.1", 0}, {"1.4294967295", 0}, {std::string(129, '1'), 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Check_SNMP_OID(c.text), c.result) << c.text;
    }
    // Case and surrounding spaces are ignored, and empty text gives -1.
    EXPECT_EQ(SNMP_Security_Level(" auth nopriv "), 1);
    EXPECT_EQ(SNMP_Security_Level("AUTH PRIV"), 3);
    EXPECT_EQ(SNMP_Security_Level(""), -1);
    EXPECT_EQ(SNMP_Security_Level("noauth"), 0);
}

TEST(Parsers, OpcUaNameTables) {
    // An unnamed code gives empty text. Names match without regard to case, as "BYTESTRING" gives
    // 5. An unknown name falls back to a default that differs by table: 0, 2, 2 and 5 in the
    // checks below.
    EXPECT_EQ(OPC_UA_Text(OpcUaTable::NodeIdType, 3), "String");
    EXPECT_EQ(OPC_UA_Text(OpcUaTable::NodeIdType, 1), "");
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::NodeIdType, "BYTESTRING"), 5);
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::NodeIdType, "nothing"), 0);
    EXPECT_EQ(OPC_UA_Text(OpcUaTable::DataType, 12), "DateTime");
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::UserIdentity, "Username and Password"), 1);
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::UserIdentity, "x"), 2);
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::MessageSecurityMode, "x"), 2);
    EXPECT_EQ(OPC_UA_Text(OpcUaTable::SecurityPolicy, 9), "AES 256 SHA 256 RSA PSS");
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::SecurityPolicy, "Basic 256"), 2);
    EXPECT_EQ(OPC_UA_Code(OpcUaTable::SecurityPolicy, "x"), 5);

    OpcUaNodeId guid;
    guid.identifier_type = 4;
    guid.guid_data1 = 0x72962b91;
    guid.guid_data2 = 0xfa75;
    guid.guid_data3 = 0x4ae6;
    guid.guid_data4 = {0x8d, 0x28, 0xb4, 0x04, 0xdc, 0x7d, 0xaf, 0x63};
    // A GUID prints as upper-case hex groups 8-4-4-4-12; the first two bytes of guid_data4 come
    // before the last dash.
    EXPECT_EQ(Node_Id_Text(guid), "72962B91-FA75-4AE6-8D28-B404DC7DAF63");
    OpcUaNodeId numeric;
    numeric.numeric = 2253;
    // With identifier_type left at its default the number is printed, and type 9 gives empty text.
    EXPECT_EQ(Node_Id_Text(numeric), "2253");
    numeric.identifier_type = 9;
    EXPECT_EQ(Node_Id_Text(numeric), "");
}

TEST(Parsers, OpcUaNodeIdFromText) {
    const std::string guid_text = "12345678-9ABC-DEF0-1122-334455667788";
    // Spaces around GUID text are trimmed before the groups are read.
    const OpcUaNodeId guid = Node_Id_From_Text(4, " " + guid_text + " ");
    EXPECT_EQ(guid.guid_data1, 0x12345678u);
    EXPECT_EQ(guid.guid_data2, 0x9ABC);
    EXPECT_EQ(guid.guid_data3, 0xDEF0);
    EXPECT_EQ(guid.guid_data4[0], 0x11);
    EXPECT_EQ(guid.guid_data4[7], 0x88);
    EXPECT_EQ(Node_Id_Text(guid), guid_text);
    // A group that is not hexadecimal gives 0; the others are still read.
    EXPECT_EQ(Node_Id_Text(Node_Id_From_Text(4, "1234567Z-9ABC-DEF0-1122-334455667788")),
              "00000000-9ABC-DEF0-1122-334455667788");

    struct Case {
        std::string text;
        std::uint32_t numeric;
    };
    for (const Case& c : {Case{"4294967295", 4294967295u}, Case{"4294967296", 0}, Case{"-1", 0},
                          Case{"12a", 0}, Case{guid_text, 0}, Case{"", 0}}) {
        // A numeric id must be all digits and fit in 32 bits. Overflow, a sign, letters, GUID text
        // and empty text all give 0.
        EXPECT_EQ(Node_Id_From_Text(0, c.text).numeric, c.numeric) << c.text;
    }
    // A string id keeps its spaces, unlike GUID and byte-string text.
    EXPECT_EQ(Node_Id_From_Text(3, " Plant.Line1 ").string, " Plant.Line1 ");
}

// A byte string travels as base64, OPC UA's own text for it: any bytes, zero included.
TEST(Parsers, OpcUaByteStringNodeIdAsBase64) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // The full range of byte values, short strings, a lone zero byte and the empty string must all
    // survive encoding and decoding unchanged.
    for (const std::string& bytes : {all, std::string("\x01\x02\x03"), std::string(1, '\0'),
                                     std::string("ab"), std::string()}) {
        OpcUaNodeId id;
        id.identifier_type = 5;
        id.byte_string = bytes;
        const std::string text = Node_Id_Text(id);
        EXPECT_EQ(Node_Id_From_Text(5, text), id) << text;
    }
    struct Case {
        const char* text;
        std::string bytes;
    };
    for (const Case& c : {Case{"AQID", "\x01\x02\x03"}, Case{" AQID ", "\x01\x02\x03"},
                          Case{"AQ==", "\x01"}, Case{"AQ", "\x01"}, Case{"YWI=", "ab"},
                          Case{"A", ""}, Case{"AQ!D", ""}, Case{"AQ ID", ""}, Case{"", ""}}) {
        EXPECT_EQ(Node_Id_From_Text(5, c.text).byte_string, c.bytes) << c.text;
    }
    OpcUaNodeId one;
    one.identifier_type = 5;
    one.byte_string = "\x01";
    // Encoding adds the padding: one byte gives "AQ==".
    EXPECT_EQ(Node_Id_Text(one), "AQ==");
}

}  // namespace
