#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::app {

// Dotted quad a.b.c.d with three dots and every (trimmed) part 0..255. Gives the four parts
// as text when valid.
std::optional<std::array<std::string, 4>> Check_IPv4(std::string_view text);

// Four bytes of a dotted quad. An empty text is an error; a part outside 0..255 gives byte 0
// and marks the result as an error while the other parts are still converted.
struct IPv4Bytes {
    std::array<std::uint8_t, 4> bytes{};
    bool ok = false;
};
IPv4Bytes IPv4_To_Bytes(std::string_view text);

// a.b.c.d:port; all outputs 0 unless valid.
struct IPv4Port {
    std::array<std::uint8_t, 4> bytes{};
    std::uint16_t port = 0;
    bool ok = false;
};
IPv4Port IPv4_With_Port(std::string_view text);

// KNX individual (area.line.device or a plain number) and group addresses (main/sub,
// main/middle/sub or a plain number).
bool Check_KNX_Address(std::string_view text, bool group_address, bool allow_zero);
bool Has_No_Dot(std::string_view text);

// The decimal separator of the numeric locale: "," or "."; anything else gives ",".
char Decimal_Separator();
// Decides the separator from a locale's decimal point text.
char Decimal_Separator_Of(std::string_view locale_decimal_point);
// Converts a decimal number written with either separator; 1.0 and false on failure.
struct ParsedDecimal {
    double value = 1.0;
    bool ok = false;
};
ParsedDecimal Parse_Decimal(std::string_view text, char separator);

// 0 when the OID is valid, else the first failure: 1 longer than 128 characters, 2 a
// character other than a digit or ".", 3 leading ".", 4 trailing ".", 5 "..", 6 a component
// not 0..4294967295.
int Check_SNMP_OID(std::string_view text);
// "AUTH NOPRIV" 1, "AUTH PRIV" 3, empty -1, anything else 0 (trimmed, any case).
int SNMP_Security_Level(std::string_view text);

// The two-way OPC UA option tables: code to text (empty outside the table) and text to code
// (the table's default outside it).
enum class OpcUaTable { NodeIdType, DataType, UserIdentity, MessageSecurityMode, SecurityPolicy };
std::string OPC_UA_Text(OpcUaTable table, int code);
int OPC_UA_Code(OpcUaTable table, std::string_view text);

// An OPC UA node identifier and its display text.
struct OpcUaNodeId {
    int identifier_type = 0;  // 0 numeric, 3 string, 4 GUID, 5 byte string
    std::uint32_t numeric = 0;
    std::string string;
    std::uint32_t guid_data1 = 0;
    std::uint16_t guid_data2 = 0;
    std::uint16_t guid_data3 = 0;
    std::array<std::uint8_t, 8> guid_data4{};
    std::string byte_string;
    bool operator==(const OpcUaNodeId&) const = default;
};
// A byte string is shown in base64, as OPC UA writes such identifiers ("b=AQID"): its bytes
// may be anything, and a grid cell or an XML attribute must carry them all.
std::string Node_Id_Text(const OpcUaNodeId& id);
// The other way: a node identifier of the given type from its text. A numeric text outside
// 0..4294967295 or not a number gives 0; a GUID is read group by group (8-4-4-4-12 hexadecimal
// digits, a group that is not hexadecimal gives 0); a byte string is read from base64 (blanks
// around it ignored, padding optional), and a text that is not base64 gives no bytes.
OpcUaNodeId Node_Id_From_Text(int identifier_type, std::string_view text);

// The serial ports that can be opened (or are busy), as port names, in increasing order.
std::vector<std::string> List_Serial_Ports();

}  // namespace core::app
