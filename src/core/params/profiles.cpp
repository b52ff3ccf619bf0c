/*
 * Builds the catalogue of configuration panels and the table of device models, and lays out one
 * panel's rows from the current control values. Rows come from small factory functions and are
 * refined by chained rvalue modifiers. A row is shown only when all its conditions hold;
 * conditions read control texts through the ControlValue callback. Each model lists its panels and
 * the rule texts that RePosition_Objects maps back to catalogue panels. The catalogue and model
 * table are built once on first use and returned by reference, so the pointers handed out into
 * them stay valid.
 */
#include "params/profiles.h"

#include <algorithm>
#include <initializer_list>

#include "params/lorawan_tables.h"
#include "params/pargen.h"

namespace core::params {

// These modifiers are rvalue-qualified: they change a temporary row and move it out, so chains
// such as edit(...).Max(31).Texts(...) work on one object. A named row needs std::move before the
// call, as in bacnet_rows.
RowDef RowDef::Texts(int caption_number, int hint_number) && {
    caption_text = caption_number;
    hint_text = hint_number;
    return std::move(*this);
}
RowDef RowDef::Max(int length) && {
    max_length = length;
    return std::move(*this);
}
RowDef RowDef::Hex() && {
    hex = true;
    return std::move(*this);
}
RowDef RowDef::Show_All() && {
    show_all = true;
    return std::move(*this);
}
RowDef RowDef::Read_Only() && {
    read_only = true;
    return std::move(*this);
}
RowDef RowDef::Disabled() && {
    disabled = true;
    return std::move(*this);
}
RowDef RowDef::Dhcp() && {
    off_under_dhcp = true;
    return std::move(*this);
}
// Each call appends a condition, and Layout_Panel requires all of them. The TLS client key, for
// example, needs both the enable box and the client box checked.
RowDef RowDef::If(Condition condition) && {
    shown_if.push_back(std::move(condition));
    return std::move(*this);
}
// Replaces the default the factory gave.
RowDef RowDef::Value(std::string text) && {
    value = std::move(text);
    return std::move(*this);
}

namespace {

using Items = std::vector<std::string>;

// The check box that disables the address rows of every panel while the converter takes its
// address from DHCP.
constexpr std::string_view kDhcpCable = "CB_EthConn_En_DHCP_Cable";

// An edit starts with an empty default unless one is given.
RowDef edit(std::string caption, std::string control, std::string value = {}) {
    return RowDef{.caption = std::move(caption),
                  .field = FieldKind::Edit,
                  .control = std::move(control),
                  .check = {},
                  .value = std::move(value)};
}

// `control` holds a prefix, not a full name. Dot_Chains, for example, lists the fields of
// "E_Ethernet_IP" as "E_Ethernet_IP1" to "E_Ethernet_IP4". The default is a dotted address.
RowDef octets(std::string caption, std::string prefix, std::string value) {
    return RowDef{.caption = std::move(caption),
                  .field = FieldKind::Octets,
                  .control = std::move(prefix),
                  .check = {},
                  .value = std::move(value)};
}

// Without a value, the first item becomes the default: kSerials gives "RS232". The data-rate list
// has no items, so its value stays empty.
RowDef list(std::string caption, std::string control, Items items, std::string value = {}) {
    if (value.empty() && !items.empty()) {
        value = items.front();
    }
    return RowDef{.caption = std::move(caption),
                  .field = FieldKind::List,
                  .control = std::move(control),
                  .check = {},
                  .items = std::move(items),
                  .value = std::move(value)};
}

// A check box alone puts its name in `check` and leaves `control` empty, so lookups by control
// never find it.
RowDef check(std::string caption, std::string control) {
    return RowDef{.caption = std::move(caption),
                  .field = FieldKind::None,
                  .control = {},
                  .check = std::move(control)};
}

// A check box as caption, then a field.
RowDef with_box(std::string box, RowDef row) {
    // The field keeps its own control, and the box name goes into `check`, as on every Gateway
    // row.
    row.check = std::move(box);
    return row;
}

// `control` holds a prefix and `items` the box labels; no default value is set.
RowDef boxes(std::string caption, std::string prefix, Items items) {
    return RowDef{.caption = std::move(caption),
                  .field = FieldKind::Boxes,
                  .control = std::move(prefix),
                  .check = {},
                  .items = std::move(items)};
}

// Holds only while the control's text is exactly "1".
Condition checked(std::string control) {
    return {std::move(control), When::Checked};
}
// Holds for any text but "1", including an empty one.
Condition unchecked(std::string control) {
    return {std::move(control), When::Unchecked};
}
// Holds when the control's text equals one of `values` exactly.
Condition one_of(std::string control, Items values) {
    return {std::move(control), When::OneOf, std::move(values)};
}
// Condition_Holds is false for this, so the row is never shown. In a panel whose rows do not move,
// it still takes its slot.
Condition never() {
    return {{}, When::Never};
}

// Control names of a panel's prefix; appended piecewise, which also keeps GCC 12's
// -Wrestrict false positive on chained string additions away.
std::string name(std::string_view head, std::string_view p, std::string_view tail) {
    // Reserves the exact length, then appends the three parts in order.
    std::string n;
    n.reserve(head.size() + p.size() + tail.size());
    n.append(head).append(p).append(tail);
    return n;
}

// Copies the matching ParGen element's items, so the panel lists offer the same texts a load
// accepts. An unknown element gives no items, and list() then leaves the value empty.
Items element_items(std::string_view element) {
    for (const auto& e : kParGenElements) {
        if (e.element == element) {
            return {e.items.begin(), e.items.end()};
        }
    }
    return {};
}

// Gives AU915, US915 and US915-Hybrid, in kRfBands order.
Items sub_band_bands() {
    Items bands;
    for (auto band : kRfBands) {
        if (Band_Has_SubBand(band)) {
            bands.emplace_back(band);
        }
    }
    return bands;
}

// Concatenates the parts in argument order.
std::vector<RowDef> cat(std::initializer_list<std::vector<RowDef>> parts) {
    std::vector<RowDef> rows;
    for (const auto& part : parts) {
        rows.insert(rows.end(), part.begin(), part.end());
    }
    return rows;
}

// Address, mask and gateway of a panel that carries its own address.
std::vector<RowDef> ip_rows(const std::string& p) {
    // Every row is marked Dhcp, so it is disabled while the cable DHCP box is checked. For p
    // "ENIP" the names are E_ENIP_IP, E_ENIP_SM and E_ENIP_GAT, and the gateway box is
    // CB_ENIP_En_GAT.
    return {
        octets("IP Address", name("E_", p, "_IP"), "192.168.0.10").Dhcp(),
        octets("SubNet Mask", name("E_", p, "_SM"), "255.255.255.0").Dhcp(),
        with_box(name("CB_", p, "_En_GAT"), octets("Gateway", name("E_", p, "_GAT"), "192.168.0.1"))
            .Dhcp(),
    };
}

// Item lists shared by several panels. Each list() call copies them.
const Items kSerials = {"RS232", "RS485"};
const Items kSerialBauds = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const Items kParities = {"NONE", "ODD", "EVEN"};
const Items kStopBits = {"1 Stop Bits", "2 Stop Bits"};
const Items kCanBauds = {"10K", "20K", "50K", "100K", "125K", "250K", "500K", "800K", "1000K"};
const Items kDeviceNetBauds = {"125K", "250K", "500K"};
const Items kPresence = {"Not Present", "Present"};
const Items kBACnetTypes = {"BACnet/IP", "BACnet MS/TP"};
const Items kMstpBauds = {"9600", "19200", "38400", "57600", "76800", "115200"};
const Items kSecurityLevels = {"NoAuthority NoPrivacy", "Authority NoPrivacy", "Authority Privacy"};

// Baudrate defaults to "115200"; the other three lists take their first item.
std::vector<RowDef> serial_rows(const std::string& p) {
    return {
        list("Serial", name("CB_", p, "_Serial"), kSerials),
        list("Baudrate", name("CB_", p, "_Baudrate"), kSerialBauds, "115200"),
        list("Parity", name("CB_", p, "_Parity"), kParities),
        list("Stop Bits", name("CB_", p, "_Stop_Bits"), kStopBits),
    };
}

// The IP rows and the MS/TP rows sit in one list. Each is tagged with a condition on the panel's
// own Type list, so only one group shows at a time. Both BACnet panels are built with the fourth
// field true, as are every other panel whose rows depend on one another. The master adds a polling
// timeout; the slave adds NetWork and the 32-character description box.
std::vector<RowDef> bacnet_rows(const std::string& p, bool slave) {
    const auto ip = [&](RowDef row) {
        return std::move(row).If(one_of(name("CB_", p, "_Type"), {"BACnet/IP"}));
    };
    const auto mstp = [&](RowDef row) {
        return std::move(row).If(one_of(name("CB_", p, "_Type"), {"BACnet MS/TP"}));
    };
    std::vector<RowDef> rows = {list("Type", name("CB_", p, "_Type"), kBACnetTypes)};
    for (auto& row : ip_rows(p)) {
        rows.push_back(ip(std::move(row)));
    }
    rows.push_back(ip(edit("Port", name("E_", p, "_Port"), "47808")));
    rows.push_back(ip(edit("BACnet Device Name", name("E_", p, "_IP_Device_Name"))));
    rows.push_back(ip(edit("Device Identifier", name("E_", p, "_Device_ID"), "1")));
    if (!slave) {
        rows.push_back(ip(edit("TimeOut Polling (ms)", name("E_", p, "_TimeOut_Polling"), "2000")));
    }
    rows.push_back(mstp(list("Baudrate", name("CB_", p, "_Baudrate"), kMstpBauds, "38400")));
    rows.push_back(mstp(list("Parity", name("CB_", p, "_Parity"), kParities)));
    rows.push_back(mstp(edit("BACnet Device Name", name("E_", p, "_MSTP_Device_Name"))));
    rows.push_back(mstp(edit("MAC Address", name("E_", p, "_MAC_Address"), "1")));
    rows.push_back(mstp(edit("Max Master", name("E_", p, "_Max_Master"), "127")));
    rows.push_back(mstp(edit("Max Info Frame", name("E_", p, "_Max_Info_Frame"), "1")));
    rows.push_back(mstp(edit("Device Instance", name("E_", p, "_Device_Instance"), "1")));
    if (slave) {
        rows.push_back(mstp(edit("NetWork", name("E_", p, "_NetWork"), "1")));
        rows.push_back(
            check("BACnet description up to 32 chars", name("CB_", p, "_Description_32")));
    }
    return rows;
}

// Panels are pushed in catalogue order. row_of and RePosition_Objects take the first match, so a
// later panel with a repeated control or rule text would never be found by them. The ABP and OTAA
// conditions compare against the exact kActivationMethods texts, so those texts must stay in step.
std::vector<PanelDef> build_catalogue() {
    const Items sub_bands = sub_band_bands();
    const Condition abp =
        one_of("CB_LoRa_Activation_Method", {"Activation by Personalization [ABP]"});
    const Condition otaa = one_of("CB_LoRa_Activation_Method", {"Over-the-Air Activation [OTAA]"});
    std::vector<PanelDef> c;
    c.push_back(
        {"CP_Ethernet_Connection",
         "Ethernet Connection",
         "Ethernet Connection",
         false,
         {
             edit("Device Name (Hostname)", "E_EthConn_Device_Name").Max(31).Texts(2907, 2908),
             check("Obtain an IP Address Automatically (DHCP for Cable Connection)",
                   "CB_EthConn_En_DHCP_Cable")
                 .Texts(2909, 2910),
             check("Obtain an IP Address Automatically (DHCP for Wi-Fi Connection)",
                   "CB_EthConn_En_DHCP_WiFi")
                 .Disabled()
                 .Texts(2911, 2912),
             check("Enable DNS", "CB_EthConn_Enable_DNS").Texts(2913, 2914),
             octets("Primary DNS", "E_EthConn_Pri_DNS_IP", "8.8.8.8").Texts(2915, 2916),
             octets("Secondary DNS", "E_EthConn_Sec_DNS_IP", "8.8.4.4").Texts(2917, 2918),
         }});
    // The control names here match those in kParGenElements, which is how check_field finds the
    // Max and Hex limits. JoinEUI, for example, allows at most 16 hex characters. The Frequency
    // Sub-Band row appears only for the bands Band_Has_SubBand accepts. The DataRate list has no
    // fixed items.
    c.push_back(
        {"CP_LoRaWAN",
         "LoRaWAN",
         "LoRa",
         true,
         {
             list("RF Band", "CB_LoRa_RF_Band", element_items("LoRa_RF_Band")).Texts(407, 408),
             list("Frequency Sub-Band", "CB_LoRa_FrequencySubBand",
                  element_items("LoRa_Frequency_SubBand"))
                 .If(one_of("CB_LoRa_RF_Band", sub_bands))
                 .Texts(2904, 2905),
             list("Network Type", "CB_LoRa_Network_Type", element_items("LoRa_Network_Type"))
                 .Texts(409, 410),
             check("Adaptive DataRate", "CB_LoRa_Adaptive_DataRate").Texts(411, 412),
             list("DataRate", "CB_LoRa_DataRate", {}).Texts(413, 414),
             list("Transmission Type", "CB_LoRa_Transmission_Type",
                  element_items("LoRa_Transmission_Type"))
                 .Texts(417, 418),
             edit("Max Payload Size", "E_LoRa_Payload_Size", "0").Hex().Read_Only().Texts(419, 420),
             edit("JoinEUI", "E_LoRa_JoinEUI").Max(16).Hex().Show_All().Texts(415, 416),
             list("Activation Method", "CB_LoRa_Activation_Method",
                  element_items("LoRa_Activation_Method"))
                 .Texts(421, 422),
             edit("Device Address", "E_LoRa_Device_Address")
                 .Max(8)
                 .Hex()
                 .Show_All()
                 .If(abp)
                 .Texts(483, 484),
             edit("Network Session Key", "E_LoRa_Network_Session_Key")
                 .Max(32)
                 .Hex()
                 .Show_All()
                 .If(abp)
                 .Texts(485, 486),
             edit("Application Session Key", "E_LoRa_Application_Session_Key")
                 .Max(32)
                 .Hex()
                 .Show_All()
                 .If(abp)
                 .Texts(487, 488),
             edit("Application Key", "E_LoRa_Application_Key")
                 .Max(32)
                 .Hex()
                 .Show_All()
                 .If(otaa)
                 .Texts(489, 490),
             list("FPort", "CB_LoRa_FPort", element_items("LoRa_FPort")).Texts(491, 492),
             edit("LNCHECK every xx min", "E_LoRa_LNCHECK", "5").Max(32).Hex().Texts(2933, 2934),
         }});
    // The Baudrate list has one item and is disabled, so it only shows "Auto Baudrate".
    c.push_back(
        {"CP_PROFIBUS",
         "PROFIBUS",
         "PROFIBUS",
         false,
         {
             edit("ID Device", "E_PROFIBUS_IDDevice", "10").Texts(892, 893),
             list("Baudrate", "CB_PROFIBUS_Baudrate", {"Auto Baudrate"}).Disabled().Texts(894, 895),
             edit("Number Byte In", "E_PROFIBUS_NByte_In", "244").Texts(896, 897),
             edit("Number Byte Out", "E_PROFIBUS_NByte_Out", "244").Texts(898, 899),
         }});
    // The TCP and UDP port rows carry never(), so they are always hidden but keep their default
    // values.
    c.push_back(
        {"CP_Ethernet",
         "Ethernet",
         "Ethernet",
         false,
         {
             octets("IP Address", "E_Ethernet_IP", "192.168.0.10").Dhcp().Texts(437, 438),
             octets("SubNet Mask", "E_Ethernet_SM", "255.255.255.0").Dhcp().Texts(439, 440),
             with_box("CB_Ethernet_En_GAT", octets("Gateway", "E_Ethernet_GAT", "192.168.0.1"))
                 .Dhcp()
                 .Texts(441, 442),
             edit("TCP Port", "E_Ethernet_TCP_Port", "502").If(never()).Texts(443, 444),
             edit("UDP Port", "E_Ethernet_UDP_Port", "502").If(never()).Texts(445, 446),
         }});
    // Both Modbus serial panels share the four serial rows and differ only in the rows appended
    // after them.
    c.push_back({"CP_Modbus_Slave", "Modbus Slave", "Modbus Slave", false,
                 cat({serial_rows("ModbusS"),
                      {edit("ID Device", "E_ModbusS_IDDevice", "1"),
                       check("Read with Input Register / Status Function",
                             "CB_ModbusS_Input_Register")}})});
    c.push_back({"CP_Modbus_Master", "Modbus Master", "Modbus Master", false,
                 cat({serial_rows("ModbusM"),
                      {edit("TimeOut (ms)", "E_ModbusM_TimeOut", "1000"),
                       edit("Cyclic Delay (ms)", "E_ModbusM_Cyclic_Delay", "100")}})});
    c.push_back({"CP_Serial", "Serial", "Serial", false, serial_rows("Serial")});
    c.push_back({"CP_Modbus_TCP_Master", "Modbus TCP Master", "Modbus TCP Master", false,
                 cat({ip_rows("ModbusTCPM"),
                      {edit("TimeOut (ms)", "E_ModbusTCPM_TimeOut", "1000"),
                       edit("Cyclic Delay (ms)", "E_ModbusTCPM_Cyclic_Delay", "100")}})});
    c.push_back({"CP_Modbus_TCP_Slave", "Modbus TCP Slave", "Modbus TCP Slave", false,
                 cat({ip_rows("ModbusTCPS"),
                      {edit("Port", "E_ModbusTCPS_Port", "502"),
                       check("Read with Input Register / Status Function",
                             "CB_ModbusTCPS_Input_Register")}})});
    {
        // Every row after the first needs "Present" selected, so choosing "Not Present" leaves
        // only the first list.
        const Condition present = one_of("CB_MBus_Present", {"Present"});
        c.push_back(
            {"CP_MBus",
             "M-Bus",
             "M-Bus",
             false,
             {
                 list("M-Bus on Wire", "CB_MBus_Present", kPresence, "Present"),
                 list("Baudrate", "CB_MBus_Baudrate",
                      {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"}, "2400")
                     .If(present),
                 list("Parity", "CB_MBus_Parity", kParities, "EVEN").If(present),
                 edit("Cyclic Delay (seconds)", "E_MBus_Cyclic_Delay", "10").If(present),
                 edit("Node State value when slave device is not present", "E_MBus_Node_State", "0")
                     .If(present),
                 with_box("CB_MBus_Fix_C_Field",
                          list("Use Fix C Field", "CB_MBus_C_Field", {"0x5X", "0x7X"}))
                     .If(present),
             }});
    }
    {
        // Mode and Radio Channel are shown only while "Present" is selected.
        const Condition present = one_of("CB_wMBus_Present", {"Present"});
        c.push_back(
            {"CP_MBus_Wireless",
             "M-Bus Wireless",
             "M-Bus Wireless",
             false,
             {
                 list("M-Bus Wireless", "CB_wMBus_Present", kPresence, "Present"),
                 list("Mode", "CB_wMBus_Mode", {"S", "T", "N1", "N2", "C"}, "T").If(present),
                 list("Radio Channel", "CB_wMBus_Radio_Channel",
                      {"Channel 1a - 4800 bit/s", "Channel 1b - 4800 bit/s",
                       "Channel 2a - 2400 bit/s", "Channel 2b - 2400 bit/s",
                       "Channel 3a - 4800 bit/s", "Channel 3b - 4800 bit/s",
                       "Channel 0 - 19200 bit/s", "Channel 1 - 19200 bit/s",
                       "Channel 2 - 38400 bit/s"})
                     .If(present),
             }});
    }
    // Both BACnet panels come from bacnet_rows; only the slave flag differs.
    c.push_back({"CP_BACnet_Master", "BACnet Master", "BACnet Master", true,
                 bacnet_rows("BACnetM", false)});
    c.push_back(
        {"CP_BACnet_Slave", "BACnet Slave", "BACnet Slave", true, bacnet_rows("BACnetS", true)});
    c.push_back(
        {"CP_CAN", "CAN", "CAN", false, {list("Baudrate", "CB_CAN_Baudrate", kCanBauds, "1000K")}});
    c.push_back(
        {"CP_CANopen",
         "CANopen",
         "CANopen",
         false,
         {
             edit("ID Device", "E_CANopen_IDDevice", "1"),
             list("Baudrate", "CB_CANopen_Baudrate", kCanBauds, "1000K"),
             check("Set Operational State at Start-Up", "CB_CANopen_Operational"),
             edit("Network Start at Start-up. Delay (seconds)", "E_CANopen_Start_Delay", "0"),
             edit("SDO Client TimeOut (1/10 millisecons)", "E_CANopen_SDO_TimeOut", "1000"),
         }});
    c.push_back({"CP_DeviceNet_Master",
                 "DeviceNet Master",
                 "DeviceNet Master",
                 false,
                 {
                     edit("ID Device", "E_DNetM_IDDevice", "0"),
                     list("Baudrate", "CB_DNetM_Baudrate", kDeviceNetBauds, "500K"),
                 }});
    c.push_back({"CP_DeviceNet_Slave",
                 "DeviceNet Slave",
                 "DeviceNet Slave",
                 false,
                 {
                     edit("ID Device", "E_DNetS_IDDevice", "1"),
                     list("Baudrate", "CB_DNetS_Baudrate", kDeviceNetBauds, "500K"),
                     edit("Number Byte In", "E_DNetS_NByte_In", "455"),
                     edit("Number Byte Out", "E_DNetS_NByte_Out", "455"),
                 }});
    c.push_back({"CP_DMX",
                 "DMX",
                 "DMX",
                 false,
                 {
                     list("DMX", "CB_DMX_Mode", {"IN", "OUT"}, "OUT"),
                     edit("Channel Number", "E_DMX_Channel_Number", "512"),
                 }});
    c.push_back({"CP_EtherNetIP_Master", "EtherNet/IP Master", "EtherNet/IP Master", false,
                 cat({ip_rows("ENIPM"), {edit("Port", "E_ENIPM_Port", "44818")}})});
    c.push_back({"CP_EtherNetIP", "EtherNet/IP", "EtherNet/IP", false,
                 cat({ip_rows("ENIP"),
                      {edit("Port", "E_ENIP_Port", "44818"),
                       edit("Number Bytes Input", "E_ENIP_NByte_In", "496"),
                       edit("Number Bytes Output", "E_ENIP_NByte_Out", "496")}})});
    c.push_back({"CP_J1939",
                 "J1939",
                 "J1939",
                 false,
                 {
                     list("Baudrate", "CB_J1939_Baudrate", kCanBauds, "250K"),
                     edit("TimeOut Data (s)", "E_J1939_TimeOut", "10"),
                     check("Enable Peer to Peer", "CB_J1939_Peer_To_Peer"),
                     edit("ID Device J1939", "E_J1939_IDDevice", "128"),
                 }});
    c.push_back({"CP_KNX",
                 "KNX",
                 "KNX",
                 false,
                 {
                     list("Type", "CB_KNX_Type", {"KNX TP", "KNXnet/IP"}).Disabled(),
                     edit("ID Device", "E_KNX_IDDevice", "1.1.1"),
                 }});
    c.push_back({"CP_NMEA2000",
                 "NMEA 2000",
                 "NMEA 2000",
                 false,
                 {
                     list("Baudrate", "CB_NMEA_Baudrate", kCanBauds, "250K"),
                     edit("TimeOut Data (s)", "E_NMEA_TimeOut", "10"),
                     check("Enable Peer to Peer", "CB_NMEA_Peer_To_Peer"),
                 }});
    c.push_back(
        {"CP_PROFINET", "PROFINET", "PROFINET", false,
         cat({ip_rows("PROFINET"),
              {edit("Tunneling Port", "E_PROFINET_Port", "502"),
               edit("Number Bytes Input", "E_PROFINET_NByte_In", "1438"),
               edit("Number Bytes Output", "E_PROFINET_NByte_Out", "1438"),
               edit("Name of Station", "E_PROFINET_Name_Station").Max(15),
               with_box("CB_PROFINET_Diagnostic", edit("Diagnostic", "E_PROFINET_Diagnostic"))
                   .If(never())}})});
    // Here the address rows come after VLAN and Application ID, not before as in most panels.
    c.push_back(
        {"CP_IEC61850_Client", "IEC61850 Client", "IEC61850 Client", false,
         cat({{edit("VLAN", "E_IECC_VLAN", "0"), edit("Application ID", "E_IECC_App_ID", "0")},
              ip_rows("IECC")})});
    c.push_back({"CP_IEC61850_Server", "IEC61850 Server", "IEC61850 Server", false,
                 cat({{edit("Port", "E_IECS_Port", "102"), edit("Password", "E_IECS_Password")},
                      ip_rows("IECS")})});
    {
        // Everything but the enable box is hidden while it is cleared.
        const Condition on = checked("CB_TLSS_Enable");
        c.push_back(
            {"CP_TLS_Server",
             "TLS (Transport Layer Security) Server",
             "TLS Server",
             false,
             {
                 check("Enable TLS", "CB_TLSS_Enable"),
                 edit("Key", "E_TLSS_Key").If(on),
                 edit("Key Password", "E_TLSS_Key_Password").If(on),
                 edit("Server Certificate", "E_TLSS_Server_Certificate").If(on),
                 edit("Root Certificate", "E_TLSS_Root_Certificate").If(on),
                 check("Enable Only Known Certificates", "CB_TLSS_Known_Certificates").If(on),
             }});
    }
    {
        // Certificate and key rows need two boxes checked: the enable box and their own
        // authentication box.
        const Condition on = checked("CB_TLS_Enable");
        const Condition server = checked("CB_TLS_Server_Auth");
        const Condition client = checked("CB_TLS_Client_Auth");
        c.push_back({"CP_TLS",
                     "TLS (Transport Layer Security)",
                     "TLS",
                     true,
                     {
                         check("Enable TLS", "CB_TLS_Enable"),
                         check("Server Authentication", "CB_TLS_Server_Auth").If(on),
                         edit("Server Certificate", "E_TLS_Server_Certificate").If(on).If(server),
                         check("Client Authentication", "CB_TLS_Client_Auth").If(on),
                         edit("Client Certificate", "E_TLS_Client_Certificate").If(on).If(client),
                         edit("Client Key", "E_TLS_Client_Key").If(on).If(client),
                         edit("Client Key Password", "E_TLS_Client_Key_Password").If(on).If(client),
                     }});
    }
    c.push_back({"CP_NTP",
                 "NTP (Network Time Protocol)",
                 "NTP",
                 false,
                 {
                     edit("Server URL", "E_NTP_Server_URL", "pool.ntp.org"),
                     edit("Poll Time (seconds)", "E_NTP_Poll_Time", "3600"),
                 }});
    {
        // The will rows depend on the will flag, and the connection rows on the publish box. The
        // send-time row is never shown.
        const Condition will = checked("CB_MQTT_Will_Flag");
        const Condition publish = checked("CB_MQTT_Publish_Connection");
        c.push_back({"CP_MQTT",
                     "MQTT",
                     "MQTT",
                     true,
                     {
                         edit("Server URL", "E_MQTT_Server_URL"),
                         edit("Server Port", "E_MQTT_Server_Port", "1883"),
                         edit("Client ID", "E_MQTT_Client_ID"),
                         edit("Keep Alive (seconds)", "E_MQTT_Keep_Alive", "60"),
                         check("Clean Session", "CB_MQTT_Clean_Session"),
                         check("Will Flag", "CB_MQTT_Will_Flag"),
                         edit("Topic Name Will", "E_MQTT_Topic_Will").If(will),
                         edit("Message Will", "E_MQTT_Message_Will").If(will),
                         check("Retained Will", "CB_MQTT_Retained_Will").If(will),
                         list("QoS Will", "CB_MQTT_QoS_Will", {"0", "1", "2"}).If(will),
                         check("Publish Topic on Connection", "CB_MQTT_Publish_Connection"),
                         edit("Topic Name Connection", "E_MQTT_Topic_Connection").If(publish),
                         edit("Message Connection", "E_MQTT_Message_Connection").If(publish),
                         check("Retained Connection", "CB_MQTT_Retained_Connection").If(publish),
                         edit("Username", "E_MQTT_Username"),
                         edit("Password", "E_MQTT_Password"),
                         edit("Send Time (seconds)", "E_MQTT_Send_Time", "60").If(never()),
                     }});
    }
    c.push_back({"CP_OPCUA_Client", "OPC UA Client", "OPC UA Client", false, ip_rows("OPCUAC")});
    c.push_back({"CP_OPCUA_Server", "OPC UA Server", "OPC UA Server", false,
                 cat({ip_rows("OPCUAS"), {edit("Port", "E_OPCUAS_Port", "4840")}})});
    c.push_back({"CP_S7comm", "S7comm", "S7comm", false, ip_rows("S7")});
    c.push_back(
        {"CP_SNMP_Manager", "SNMP Manager", "SNMP Manager", false,
         cat({ip_rows("SNMPM"), {edit("Name of Station", "E_SNMPM_Name_Station").Max(15)}})});
    {
        // auth holds for "Authority NoPrivacy" and "Authority Privacy", priv only for "Authority
        // Privacy". The v3 condition adds to each of them, so these rows need the
        // CB_SNMPA_Version3 box checked as well.
        const Condition v3 = checked("CB_SNMPA_Version3");
        const Condition auth =
            one_of("CB_SNMPA_Security_Level", {kSecurityLevels[1], kSecurityLevels[2]});
        const Condition priv = one_of("CB_SNMPA_Security_Level", {kSecurityLevels[2]});
        c.push_back(
            {"CP_SNMP_Agent", "SNMP Agent", "SNMP Agent", false,
             cat({ip_rows("SNMPA"),
                  {
                      edit("Name of Station", "E_SNMPA_Name_Station").Max(15),
                      edit("Contact", "E_SNMPA_Contact"),
                      edit("Location", "E_SNMPA_Location"),
                      boxes("Version", "CB_SNMPA_Version", {"1", "2", "3"}),
                      edit("User", "E_SNMPA_User").If(v3),
                      list("Security Level", "CB_SNMPA_Security_Level", kSecurityLevels).If(v3),
                      edit("Authority", "E_SNMPA_Authority").If(v3).If(auth),
                      list("Authority Mode", "CB_SNMPA_Authority_Mode", {"MD5", "SHA"})
                          .If(v3)
                          .If(auth),
                      edit("Privacy", "E_SNMPA_Privacy").If(v3).If(priv),
                      list("Privacy Mode", "CB_SNMPA_Privacy_Mode", {"DES", "AES"}).If(v3).If(priv),
                  }})});
    }
    {
        // A Wi-Fi panel whose rows depend on the Type list, the auto-IP box and the DHCP box.
        const Condition ap = one_of("CB_WiFi_Type", {"Access Point"});
        const Condition client = one_of("CB_WiFi_Type", {"Client Mode"});
        const Condition fixed_ip = unchecked("CB_WiFi_Auto_IP");
        const Condition dhcp = checked("CB_WiFi_En_DHCP");
        const Condition secured = one_of("CB_WiFi_Secure_Type", {"WPA", "WPA2", "WEP"});
        std::vector<RowDef> address;
        for (auto& row : ip_rows("WiFi")) {
            // Wi-Fi addresses do not follow the cable DHCP box: the flag that ip_rows set is
            // cleared. Instead, the rows depend on the Wi-Fi auto-IP box.
            row.off_under_dhcp = false;
            address.push_back(std::move(row).If(fixed_ip));
        }
        // The two trailing strings name a control and a value. With Type set to "WiFi Direct",
        // Layout_Panel gives no layout for this panel.
        c.push_back(
            {"CP_WiFi", "Wi-Fi", "Wi-Fi", false,
             cat({{list("Type", "CB_WiFi_Type", {"Access Point", "Client Mode", "WiFi Direct"}),
                   check("Obtain an IP Address Automatically", "CB_WiFi_Auto_IP").If(client)},
                  address,
                  {edit("SSID", "E_WiFi_SSID"),
                   list("Secure Type", "CB_WiFi_Secure_Type", {"Unsecured", "WPA", "WPA2", "WEP"},
                        "WPA2"),
                   edit("Password", "E_WiFi_Password").If(secured),
                   check("Enable DHCP", "CB_WiFi_En_DHCP").If(ap),
                   octets("DHCP first address", "E_WiFi_DHCP_IP", "192.168.1.100").If(ap).If(dhcp),
                   octets("DHCP mask", "E_WiFi_DHCP_SM", "255.255.255.0").If(ap).If(dhcp),
                   edit("Lease Time (seconds)", "E_WiFi_Lease_Time", "86400").If(ap).If(dhcp),
                   edit("Name", "E_WiFi_Name").If(ap),
                   list("Max Client", "CB_WiFi_Max_Client",
                        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "4")
                       .If(ap),
                   list("Channel", "CB_WiFi_Channel",
                        {"Auto Search", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})
                       .If(ap)}}),
             "CB_WiFi_Type", "WiFi Direct"});
    }
    // Returned by value once, into Panel_Catalogue's static.
    return c;
}

// Every model starts with the Ethernet Connection panel (title text 2906) and the LoRaWAN panel
// (406), with their rules "Ethernet Connection" and "LoRa". The panels and rules in `more` and
// `rules` are then appended in the given order.
ModelDef model(std::string code, std::vector<ModelPanel> more, std::vector<std::string> rules) {
    ModelDef m{std::move(code),
               {{"CP_Ethernet_Connection", 2906}, {"CP_LoRaWAN", 406}},
               {"Ethernet Connection", "LoRa"}};
    m.panels.insert(m.panels.end(), more.begin(), more.end());
    m.relayout.insert(m.relayout.end(), rules.begin(), rules.end());
    return m;
}

// Model codes are matched exactly by Find_Model. ethernet_if_mstp shows the Ethernet panel only
// while that BACnet panel's Type is "BACnet MS/TP". The other models show it whenever it is
// listed.
std::vector<ModelDef> build_models() {
    const ModelPanel ethernet{"CP_Ethernet", 436};
    const ModelPanel ntp{"CP_NTP", 2557};
    const auto ethernet_if_mstp = [](const std::string& type_list) {
        return ModelPanel{"CP_Ethernet", 436, one_of(type_list, {"BACnet MS/TP"})};
    };
    return {
        model("X9M01", {{"CP_Modbus_Master", 658}, ethernet}, {"Modbus Master", "Ethernet"}),
        model("X9M02", {{"CP_Modbus_Slave", 423}, ethernet}, {"Modbus Slave", "Ethernet"}),
        model("X9M03", {{"CP_Modbus_TCP_Master", 674}}, {"Modbus TCP Master"}),
        model("X9M04", {{"CP_Modbus_TCP_Slave", 709}}, {"Modbus TCP Slave"}),
        model("X9M05", {{"CP_Serial", 741}, ethernet}, {"Serial", "Ethernet"}),
        model("X9M15", {{"CP_MBus", 631}, {"CP_MBus_Wireless", 644}, ethernet},
              {"M-Bus", "M-Bus Wireless", "Ethernet"}),
        model("X9M16", {{"CP_BACnet_Master", 505}, ethernet_if_mstp("CB_BACnetM_Type")},
              {"BACnet Master", "Ethernet"}),
        model("X9M17", {{"CP_BACnet_Slave", 546}, ethernet_if_mstp("CB_BACnetS_Type")},
              {"BACnet Slave", "Ethernet"}),
        model("X9M18", {ethernet}, {"Ethernet"}),
        model("X9M19", {{"CP_CAN", 751}, ethernet}, {"CAN", "Ethernet"}),
        model("X9M20", {{"CP_CANopen", 754}, ethernet}, {"CANopen", "Ethernet"}),
        model("X9M21", {{"CP_DeviceNet_Master", 769}, ethernet}, {"DeviceNet Master", "Ethernet"}),
        model("X9M22", {{"CP_DeviceNet_Slave", 775}, ethernet}, {"DeviceNet Slave", "Ethernet"}),
        model("X9M23", {{"CP_DMX", 787}, ethernet}, {"DMX", "Ethernet"}),
        model("X9M24", {{"CP_EtherNetIP_Master", 793}}, {"EtherNet/IP Master"}),
        model("X9M25", {{"CP_EtherNetIP", 824}}, {"EtherNet/IP"}),
        model("X9M26", {{"CP_J1939", 866}, ethernet}, {"J1939", "Ethernet"}),
        model("X9M27", {{"CP_KNX", 877}, ethernet}, {"KNX", "Ethernet"}),
        model("X9M29", {{"CP_NMEA2000", 883}, ethernet}, {"NMEA 2000", "Ethernet"}),
        model("X9M31", {{"CP_PROFIBUS", 891}, ethernet}, {"PROFIBUS", "Ethernet"}),
        model("X9M33", {{"CP_PROFINET", 903}}, {"PROFINET"}),
        model("X9M34", {{"CP_IEC61850_Client", 947}}, {"IEC61850 Client"}),
        model("X9M35", {{"CP_IEC61850_Server", 2500}, {"CP_TLS_Server", 2544}, ntp},
              {"IEC61850 Server", "TLS Server", "NTP"}),
        model("X9M36", {{"CP_MQTT", 2563}, ethernet, {"CP_TLS", 2692}, ntp},
              {"MQTT", "Ethernet", "TLS", "NTP"}),
        model("X9M37", {{"CP_OPCUA_Client", 2707}, ntp}, {"OPC UA Client", "NTP"}),
        model("X9M38", {{"CP_OPCUA_Server", 2746}, ntp}, {"OPC UA Server", "NTP"}),
        model("X9M39", {{"CP_S7comm", 2784}}, {"S7comm"}),
        model("X9M40", {{"CP_SNMP_Manager", 2813}}, {"SNMP Manager"}),
        model("X9M41", {{"CP_SNMP_Agent", 2843}}, {"SNMP Agent"}),
    };
}

// Gives the prefix followed by "1" to "4", the four fields of one octet row.
std::vector<std::string> numbered(const std::string& prefix) {
    return {name("", prefix, "1"), name("", prefix, "2"), name("", prefix, "3"),
            name("", prefix, "4")};
}

}  // namespace

// Built on first use through a static local; later calls return the same vector.
const std::vector<PanelDef>& Panel_Catalogue() {
    static const std::vector<PanelDef> catalogue = build_catalogue();
    return catalogue;
}

// A linear search by panel name; nullptr when no panel has that name.
const PanelDef* Find_Panel(std::string_view name) {
    const auto& c = Panel_Catalogue();
    const auto it =
        std::find_if(c.begin(), c.end(), [&](const PanelDef& p) { return p.name == name; });
    return it == c.end() ? nullptr : &*it;
}

// Any `when` not covered by a case, like Never, gives false.
bool Condition_Holds(const Condition& condition, const ControlValue& value) {
    switch (condition.when) {
        case When::Checked:
            return value(condition.control) == "1";
        case When::Unchecked:
            return value(condition.control) != "1";
        case When::OneOf: {
            const std::string shown = value(condition.control);
            return std::find(condition.values.begin(), condition.values.end(), shown) !=
                   condition.values.end();
        }
        case When::Never:
            break;
    }
    return false;
}

// If the panel's hold control shows the hold value, there is no layout. The cable DHCP box is read
// for every panel, and disables only rows marked Dhcp. In fixed mode, row i sits at kFirstRowTop +
// i * kRowPitch, shown or not. In moving mode, only shown rows take a slot. With rows 0 and 2
// shown and row 1 hidden, rows 1 and 2 both get kFirstRowTop + kRowPitch. A panel with no shown
// row gets a body height of kFirstRowTop + kBottomMargin.
std::optional<PanelLayout> Layout_Panel(const PanelDef& panel, const ControlValue& value) {
    if (!panel.hold_control.empty() && value(panel.hold_control) == panel.hold_value) {
        return std::nullopt;
    }
    const bool dhcp = value(kDhcpCable) == "1";
    PanelLayout layout;
    int next = kFirstRowTop;
    int bottom = kFirstRowTop;
    for (std::size_t i = 0; i < panel.rows.size(); ++i) {
        const RowDef& row = panel.rows[i];
        RowPlace place;
        place.shown = std::all_of(row.shown_if.begin(), row.shown_if.end(),
                                  [&](const Condition& c) { return Condition_Holds(c, value); });
        place.enabled = !row.disabled && !(row.off_under_dhcp && dhcp);
        place.top = panel.moves_rows ? next : kFirstRowTop + static_cast<int>(i) * kRowPitch;
        if (place.shown) {
            next = place.top + kRowPitch;
            // Only shown rows can extend the body, so a hidden last row does not leave blank
            // space.
            bottom = std::max(bottom, place.top + kRowHeight);
        }
        layout.rows.push_back(place);
    }
    layout.body_height = bottom + kBottomMargin;
    return layout;
}

// Built once, like the catalogue.
const std::vector<ModelDef>& Model_Table() {
    static const std::vector<ModelDef> models = build_models();
    return models;
}

// Returns nullptr for a code that is not in the table.
const ModelDef* Find_Model(std::string_view code) {
    const auto& m = Model_Table();
    const auto it =
        std::find_if(m.begin(), m.end(), [&](const ModelDef& d) { return d.code == code; });
    return it == m.end() ? nullptr : &*it;
}

// A panel without a condition is always shown. Hidden panels keep their position, so the numbering
// does not close up. Each placement carries its position both 1-based and 0-based.
std::vector<PanelPlacement> Order_TAB_Panels(const ModelDef& model, const ControlValue& value) {
    std::vector<PanelPlacement> placements;
    int n = 0;
    for (const auto& p : model.panels) {
        const bool shown = !p.shown_if || Condition_Holds(*p.shown_if, value);
        placements.push_back({p.panel, n + 1, p.title_text, n, shown});
        ++n;
    }
    return placements;
}

// Each rule maps to the first catalogue panel with that rule text, in the model's order. A rule
// that no panel carries is dropped without notice. X9M15, for example, gives Ethernet Connection,
// LoRaWAN, M-Bus, M-Bus Wireless and Ethernet.
std::vector<const PanelDef*> RePosition_Objects(const ModelDef& model) {
    std::vector<const PanelDef*> panels;
    for (const auto& rule : model.relayout) {
        for (const auto& p : Panel_Catalogue()) {
            if (p.rule == rule) {
                panels.push_back(&p);
                break;
            }
        }
    }
    return panels;
}

// Built once: the first chain is the eight DNS fields, primary before secondary; the second is the
// twelve Ethernet address, mask and gateway fields, each group in order 1 to 4.
const std::vector<std::vector<std::string>>& Dot_Chains() {
    static const std::vector<std::vector<std::string>> chains = [] {
        std::vector<std::vector<std::string>> c(2);
        for (const auto* prefix : {"E_EthConn_Pri_DNS_IP", "E_EthConn_Sec_DNS_IP"}) {
            for (auto& name : numbered(prefix)) {
                c[0].push_back(std::move(name));
            }
        }
        for (const auto* prefix : {"E_Ethernet_IP", "E_Ethernet_SM", "E_Ethernet_GAT"}) {
            for (auto& name : numbered(prefix)) {
                c[1].push_back(std::move(name));
            }
        }
        return c;
    }();
    return chains;
}

}  // namespace core::params
