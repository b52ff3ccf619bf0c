/*
 * Defines the elements of ParGen.xml and the ParGen value set. A value set stores one string per
 * table row, in table order, and each value is reached by element name through a lazily built
 * index. Loading starts from Defaults, then walks the table in order and normalizes each value by
 * its kind. The data-rate value is checked against the band read earlier in the same pass, and the
 * payload is always recomputed. Saving writes the same table order back. Controllo_Dati checks a
 * set in a fixed order and stops at the first failure, using range tables and the length and hex
 * limits of the matching profile rows.
 */
#include "params/pargen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <unordered_map>

#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"
#include "params/lorawan_tables.h"
#include "params/profiles.h"

namespace core::params {

namespace {

// The accepted texts of the List elements below; a loaded value outside its list becomes empty.
constexpr std::array<std::string_view, 2> kNetworkTypes = {"Private", "Public"};
constexpr std::array<std::string_view, 2> kTransmissionTypes = {"Unconfirmed", "Confirmed"};
constexpr std::array<std::string_view, 2> kActivationMethods = {
    "Activation by Personalization [ABP]", "Over-the-Air Activation [OTAA]"};
constexpr std::array<std::string_view, 2> kFPortModes = {"Fixed", "Variable"};
// Sub-band numbers are stored as their text, "1" to "8".
constexpr std::array<std::string_view, 8> kSubBands = {"1", "2", "3", "4", "5", "6", "7", "8"};

// These names must match entries of kParGenElements exactly, or index_of throws when they are
// used.
constexpr std::string_view kDataRate = "LoRa_DataRate";
constexpr std::string_view kBand = "LoRa_RF_Band";
constexpr std::string_view kPayload = "LoRa_Payload_Size";
constexpr std::string_view kWiFiDhcp = "Eth_Conn_DHCP_WiFi";

// The data-rate list has no fixed items: its default is the band's seventh item.
constexpr std::string_view kFromBand = "";

}  // namespace

// Row order is both the file order and the index into ParGen's values. The LoRa_RF_Band row must
// stay before LoRa_DataRate, because values_of checks the rate against the band it has already
// read. The control name is also how row_of finds a row's limits in the panel catalogue. dflt is
// used when there is no file at all, and fallback when the file lacks the element.
const std::vector<ParElement> kParGenElements = {
    {"Eth_Conn_Device_Name", "E_EthConn_Device_Name", ParKind::Text, "", "", {}},
    {"Eth_Conn_DHCP_Cable", "CB_EthConn_En_DHCP_Cable", ParKind::Flag, "0", "0", {}},
    {"Eth_Conn_DHCP_WiFi", "CB_EthConn_En_DHCP_WiFi", ParKind::Flag, "0", "0", {}},
    {"Eth_Conn_Enable_DNS", "CB_EthConn_Enable_DNS", ParKind::Flag, "0", "0", {}},
    {"Eth_Conn_Primary_DNS1", "E_EthConn_Pri_DNS_IP1", ParKind::Text, "8", "8", {}},
    {"Eth_Conn_Primary_DNS2", "E_EthConn_Pri_DNS_IP2", ParKind::Text, "8", "8", {}},
    {"Eth_Conn_Primary_DNS3", "E_EthConn_Pri_DNS_IP3", ParKind::Text, "8", "8", {}},
    {"Eth_Conn_Primary_DNS4", "E_EthConn_Pri_DNS_IP4", ParKind::Text, "8", "8", {}},
    {"Eth_Conn_Secondary_DNS1", "E_EthConn_Sec_DNS_IP1", ParKind::Text, "8", "8", {}},
    {"Eth_Conn_Secondary_DNS2", "E_EthConn_Sec_DNS_IP2", ParKind::Text, "8", "8", {}},
    {"Eth_Conn_Secondary_DNS3", "E_EthConn_Sec_DNS_IP3", ParKind::Text, "4", "4", {}},
    {"Eth_Conn_Secondary_DNS4", "E_EthConn_Sec_DNS_IP4", ParKind::Text, "4", "4", {}},
    {"LoRa_RF_Band", "CB_LoRa_RF_Band", ParKind::List, "AS923", "AS923", kRfBands},
    {"LoRa_Network_Type", "CB_LoRa_Network_Type", ParKind::List, "Private", "Private",
     kNetworkTypes},
    {"LoRa_Adaptive_DataRate", "CB_LoRa_Adaptive_DataRate", ParKind::Flag, "0", "0", {}},
    {"LoRa_DataRate", "CB_LoRa_DataRate", ParKind::List, kFromBand, kFromBand, {}},
    {"LoRa_Transmission_Type", "CB_LoRa_Transmission_Type", ParKind::List, "Unconfirmed",
     "Unconfirmed", kTransmissionTypes},
    {"LoRa_Payload_Size", "E_LoRa_Payload_Size", ParKind::Text, "0", "0", {}},
    {"LoRa_Activation_Method", "CB_LoRa_Activation_Method", ParKind::List,
     "Activation by Personalization [ABP]", "Activation by Personalization [ABP]",
     kActivationMethods},
    {"LoRa_Device_Address", "E_LoRa_Device_Address", ParKind::Text, "", "", {}},
    {"LoRa_JoinEUI", "E_LoRa_JoinEUI", ParKind::Text, "", "", {}},
    {"LoRa_Network_Session_Key", "E_LoRa_Network_Session_Key", ParKind::Text, "", "", {}},
    {"LoRa_Application_Session_Key", "E_LoRa_Application_Session_Key", ParKind::Text, "", "", {}},
    {"LoRa_Application_Key", "E_LoRa_Application_Key", ParKind::Text, "", "", {}},
    {"LoRa_FPort", "CB_LoRa_FPort", ParKind::List, "Fixed", "Fixed", kFPortModes},
    {"LoRa_Frequency_SubBand", "CB_LoRa_FrequencySubBand", ParKind::List, "1", "1", kSubBands},
    {"LoRa_LNCHECK", "E_LoRa_LNCHECK", ParKind::Text, "5", "5", {}},
    {"Ethernet_IP1", "E_Ethernet_IP1", ParKind::Text, "192", "192", {}},
    {"Ethernet_IP2", "E_Ethernet_IP2", ParKind::Text, "168", "168", {}},
    {"Ethernet_IP3", "E_Ethernet_IP3", ParKind::Text, "0", "0", {}},
    {"Ethernet_IP4", "E_Ethernet_IP4", ParKind::Text, "10", "10", {}},
    {"Ethernet_SM1", "E_Ethernet_SM1", ParKind::Text, "255", "255", {}},
    {"Ethernet_SM2", "E_Ethernet_SM2", ParKind::Text, "255", "255", {}},
    {"Ethernet_SM3", "E_Ethernet_SM3", ParKind::Text, "255", "255", {}},
    {"Ethernet_SM4", "E_Ethernet_SM4", ParKind::Text, "0", "0", {}},
    {"Ethernet_GAT1", "E_Ethernet_GAT1", ParKind::Text, "192", "192", {}},
    {"Ethernet_GAT2", "E_Ethernet_GAT2", ParKind::Text, "168", "168", {}},
    {"Ethernet_GAT3", "E_Ethernet_GAT3", ParKind::Text, "0", "0", {}},
    {"Ethernet_GAT4", "E_Ethernet_GAT4", ParKind::Text, "1", "1", {}},
    {"Ethernet_EN_GAT", "CB_Ethernet_En_GAT", ParKind::Flag, "0", "0", {}},
    {"PROFIBUS_ID_Device", "E_PROFIBUS_IDDevice", ParKind::Text, "10", "10", {}},
    {"PROFINET_NB_IN", "E_PROFIBUS_NByte_In", ParKind::Text, "244", "244", {}},
    {"PROFINET_NB_OUT", "E_PROFIBUS_NByte_Out", ParKind::Text, "244", "244", {}},
};

namespace {

// The name table is built once, on the first call, through a static local. A name that is not in
// the table throws std::out_of_range, so a misspelled element name fails at run time rather than
// reading a wrong slot. If a name were listed twice, emplace would keep its first index.
std::size_t index_of(std::string_view element) {
    // Every value is reached by its element's name, so a load looks names up for each of the
    // elements: a table keeps that from growing with the square of their number.
    static const auto index = [] {
        std::unordered_map<std::string_view, std::size_t> names;
        for (std::size_t i = 0; i < kParGenElements.size(); ++i) {
            names.emplace(kParGenElements[i].element, i);
        }
        return names;
    }();
    const auto it = index.find(element);
    if (it == index.end()) {
        throw std::out_of_range("no ParGen element " + std::string(element));
    }
    return it->second;
}

// Exact, case-sensitive match against the element's item list; the data-rate element has no items,
// so it never matches here.
bool in_items(const ParElement& e, std::string_view text) {
    return std::find(e.items.begin(), e.items.end(), text) != e.items.end();
}

}  // namespace

// values_.at throws for a ParGen that was default-constructed rather than built by Defaults or a
// load, since its vector is empty.
const std::string& ParGen::operator[](std::string_view element) const {
    return values_.at(index_of(element));
}

std::string& ParGen::operator[](std::string_view element) {
    return values_.at(index_of(element));
}

// Values are appended in table order, so index i matches kParGenElements[i]. The default band
// AS923 has 8 items, so items[6] is "6\t- LoRa: SF7/250kHz 11000 [bit/s]" and the payload becomes
// "230". A band with fewer than seven items would get an empty rate and payload "0".
ParGen ParGen::Defaults() {
    ParGen p;
    for (const auto& e : kParGenElements) {
        p.values_.emplace_back(e.dflt);
    }
    const auto items = Data_Rate_Items(p[kBand]);
    p[kDataRate] = items.size() > 6 ? std::string(items[6]) : std::string();
    p.Set_Max_Payload_Size();
    return p;
}

// Unlike Defaults, this picks the band's first item. For example, "US915" gives "0  -\tLoRa:
// SF10/125kHz 980 [bit/s]" and a payload of "11". The band is not checked against kRfBands: an
// unknown text gives an empty rate and payload "0".
void ParGen::Change_Band(std::string_view band) {
    (*this)[kBand] = band;
    const auto items = Data_Rate_Items(band);
    (*this)[kDataRate] = items.empty() ? std::string() : std::string(items.front());
    Set_Max_Payload_Size();
}

// 0 when the band and data-rate pair is not a row of the table.
int ParGen::Max_Payload() const {
    return Find_Max_PayLoad((*this)[kBand], (*this)[kDataRate]);
}

// Overwrites whatever the payload field held, so a payload stored in a file never survives a load.
void ParGen::Set_Max_Payload_Size() {
    (*this)[kPayload] = std::to_string(Max_Payload());
}

namespace {

// Starting from Defaults makes every index exist before values are assigned. A missing element
// takes its fallback, not its default. For example, in a file without LoRa_DataRate the empty
// fallback is unknown to the band, so the first item is chosen. A Text value is kept whole, at any
// length; limits are applied only by Controllo_Dati.
ParGen values_of(const pugi::xml_document& doc) {
    const auto root = xml::Root(doc);

    ParGen p = ParGen::Defaults();
    for (const auto& e : kParGenElements) {
        const auto node = root.child(std::string(e.element).c_str());
        const bool present = static_cast<bool>(node);
        const std::string text = present ? node.text().get() : std::string(e.fallback);
        std::string& value = p[e.element];
        switch (e.kind) {
            case ParKind::Text:
                value = text;
                break;
            case ParKind::Flag:
                // Anything but exactly "1" clears the flag: "true" and " 1" both give "0".
                value = text == "1" ? "1" : "0";
                break;
            case ParKind::List:
                // If the band itself was unknown and became empty, the band has no items, so the
                // rate is empty too and the payload becomes 0.
                if (e.element == kDataRate) {
                    // The list was rebuilt for the band read before it; an unknown text
                    // selects the first item.
                    const auto items = Data_Rate_Items(p[kBand]);
                    const bool known = std::find(items.begin(), items.end(), text) != items.end();
                    value = known ? text : (items.empty() ? std::string() : std::string(items[0]));
                } else {
                    value = in_items(e, text) ? text : std::string();
                }
                break;
        }
    }
    // The Wi-Fi DHCP box is cleared whatever the file holds; its catalogue row is also disabled.
    p[kWiFiDhcp] = "0";
    // Runs last, after the band and the data rate have both been settled.
    p.Set_Max_Payload_Size();
    return p;
}

}  // namespace

// Uses the same loading path as the overload below, but throws its FileReport away.
ParGen Load_ParGen(const std::filesystem::path& file) {
    FileReport report;
    return Load_ParGen(file, report);
}

// Only a missing file gives Defaults. Any other state, including a damaged file, goes through
// values_of with fallbacks, and the two outcomes differ. A missing file gives AS923 with item 6
// and payload 230. A damaged file gives AS923 with item 0, because the data rate's fallback is
// empty, and payload 59.
ParGen Load_ParGen(const std::filesystem::path& file, FileReport& report) {
    pugi::xml_document doc;
    report = Read_Project_File(file, doc);
    if (report.state == FileState::Missing) {
        return ParGen::Defaults();
    }
    return values_of(doc);  // a damaged file left the document empty: every value falls back
}

// There is no report here, so damaged bytes cannot be told from an empty document.
ParGen Load_ParGen_Text(std::string_view bytes) {
    pugi::xml_document doc;
    xml::Load_Text(doc, bytes);  // a damaged document reads as an empty one: every value falls back
    return values_of(doc);
}

// Reading values[e.element] goes through the name index, so `values` must be a filled ParGen.
// Every element is written, in table order, including values the image never takes.
std::string ParGen_Document(const ParGen& values) {
    pugi::xml_document doc;
    auto root = doc.append_child(std::string(kParGenRoot).c_str());
    for (const auto& e : kParGenElements) {
        root.append_child(std::string(e.element).c_str()).text().set(values[e.element].c_str());
    }
    // The file's readers elsewhere expect the elements back to back, without whitespace.
    return xml::Serialize(doc, kParGenVersion, false);
}

// Passes on Write_File_Atomic's result: an empty string or the reason for failure.
std::string Save_ParGen(const std::filesystem::path& file, const ParGen& values) {
    return Write_File_Atomic(file, ParGen_Document(values));
}

namespace {

// An element, its inclusive bounds and the number of the text that reports a value outside them.
struct RangeCheck {
    std::string_view element;
    int low;
    int high;
    int text;
};

// The first element of `checks` outside its bounds fails, in array order. The value is trimmed
// before conversion, so " 300 " in Ethernet_IP1 reads as 300 and fails with text 465. For
// non-numeric text, whatever Str_To_Int_Def returns is tested against the same bounds.
std::optional<CheckFailure> check_ranges(const ParGen& p, std::span<const RangeCheck> checks,
                                         const lang::TextTable& texts) {
    for (const auto& c : checks) {
        const int v = Str_To_Int_Def(Trim(p[c.element]));
        if (v < c.low || v > c.high) {
            return CheckFailure{c.text, texts[c.text], std::string(c.element)};
        }
    }
    return std::nullopt;
}

// A value made only of blanks counts as empty.
std::optional<CheckFailure> check_not_empty(const ParGen& p, std::string_view element, int text,
                                            const lang::TextTable& texts) {
    if (Trim(p[element]).empty()) {
        return CheckFailure{text, texts[text], std::string(element)};
    }
    return std::nullopt;
}

// Applied only while Eth_Conn_Enable_DNS is set.
constexpr RangeCheck kDnsChecks[] = {
    {"Eth_Conn_Primary_DNS1", 0, 255, 2925},   {"Eth_Conn_Primary_DNS2", 0, 255, 2926},
    {"Eth_Conn_Primary_DNS3", 0, 255, 2927},   {"Eth_Conn_Primary_DNS4", 0, 255, 2928},
    {"Eth_Conn_Secondary_DNS1", 0, 255, 2929}, {"Eth_Conn_Secondary_DNS2", 0, 255, 2930},
    {"Eth_Conn_Secondary_DNS3", 0, 255, 2931}, {"Eth_Conn_Secondary_DNS4", 0, 255, 2932},
};
// Minutes from 5 to 60, both ends allowed.
constexpr RangeCheck kLnCheck[] = {{"LoRa_LNCHECK", 5, 60, 2935}};
constexpr RangeCheck kEthernetChecks[] = {
    {"Ethernet_IP1", 0, 255, 465}, {"Ethernet_IP2", 0, 255, 466}, {"Ethernet_IP3", 0, 255, 467},
    {"Ethernet_IP4", 0, 255, 468}, {"Ethernet_SM1", 0, 255, 469}, {"Ethernet_SM2", 0, 255, 470},
    {"Ethernet_SM3", 0, 255, 471}, {"Ethernet_SM4", 0, 255, 472},
};
// Applied only while Ethernet_EN_GAT is set.
constexpr RangeCheck kGatewayChecks[] = {
    {"Ethernet_GAT1", 0, 255, 473},
    {"Ethernet_GAT2", 0, 255, 474},
    {"Ethernet_GAT3", 0, 255, 475},
    {"Ethernet_GAT4", 0, 255, 476},
};
// The device ID must be 1 to 125, and each byte count 0 to 244.
constexpr RangeCheck kProfibusChecks[] = {
    {"PROFIBUS_ID_Device", 1, 125, 900},
    {"PROFINET_NB_IN", 0, 244, 901},
    {"PROFINET_NB_OUT", 0, 244, 902},
};

// Messages of stored values the image cannot take as they are: the field is named by its
// caption, and the image would hold something else (a digit pair that is not hexadecimal
// becomes 0, the characters beyond the field are dropped).
constexpr int kTextNotHex = 1135;
constexpr int kTextTooLong = 1136;

// Matches the element's control name against every row of the catalogue and takes the first hit in
// catalogue order. It returns nullptr when no row uses that control, and check_field then passes
// the value. Check-box rows keep their name in `check` rather than `control`, so a Flag element
// never finds a row here.
const RowDef* row_of(std::string_view element) {
    const auto& e = kParGenElements[index_of(element)];
    for (const auto& panel : Panel_Catalogue()) {
        for (const auto& row : panel.rows) {
            if (row.control == e.control) {
                return &row;
            }
        }
    }
    return nullptr;
}

// Characters, not bytes: the image takes one byte per character of the host name.
std::size_t characters(std::string_view utf8) {
    // Counts every byte that is not a UTF-8 continuation byte (binary 10xxxxxx). For example,
    // "Büro" is 5 bytes but 4 characters.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// An empty text passes, because all_of over nothing is true.
bool all_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A value loaded from a file is kept whole, whatever its length or characters, so that
// nothing is lost unseen; it must fit its field before it goes into the device image.
std::optional<CheckFailure> check_field(const ParGen& p, std::string_view element,
                                        const lang::TextTable& texts) {
    // The hex test comes before the length test, so a value that is both too long and not
    // hexadecimal reports only kTextNotHex.
    const RowDef* row = row_of(element);
    if (row == nullptr) {
        return std::nullopt;
    }
    const std::string& value = p[element];
    const std::string name = texts[row->caption_text];
    if (row->hex && !all_hex(value)) {
        return CheckFailure{kTextNotHex, Fill_Texts(texts[kTextNotHex], {name}),
                            std::string(element)};
    }
    // A max_length of 0 means no limit. The Device Name row has Max(31), so a 32-character name
    // fails, and the message is filled with the row's caption and "31".
    if (row->max_length > 0 && characters(value) > static_cast<std::size_t>(row->max_length)) {
        return CheckFailure{
            kTextTooLong, Fill_Texts(texts[kTextTooLong], {name, std::to_string(row->max_length)}),
            std::string(element)};
    }
    return std::nullopt;
}

// The identifiers and keys that the image takes for the activation method: the others are
// kept in the file but never sent.
std::vector<std::string_view> keys_of(const ParGen& p) {
    // An exact comparison with the OTAA text. Any other value, including an empty one, takes the
    // ABP set. JoinEUI is checked under both methods.
    if (p["LoRa_Activation_Method"] == kActivationMethods[1]) {
        return {"LoRa_JoinEUI", "LoRa_Application_Key"};
    }
    return {"LoRa_JoinEUI", "LoRa_Device_Address", "LoRa_Network_Session_Key",
            "LoRa_Application_Session_Key"};
}

}  // namespace

// The order of checks is: device name, then DNS if enabled, then the four lists, payload,
// activation method, the method's keys, LNCHECK, the Ethernet address, the gateway if enabled, and
// PROFIBUS. Each step returns on its first failure, so only one message is ever reported.
std::optional<CheckFailure> Controllo_Dati(const ParGen& p, const lang::TextTable& texts) {
    std::optional<CheckFailure> failure;
    if ((failure = check_field(p, "Eth_Conn_Device_Name", texts))) {
        return failure;
    }
    if (p.Flag("Eth_Conn_Enable_DNS") && (failure = check_ranges(p, kDnsChecks, texts))) {
        return failure;
    }
    for (const auto& [element, text] :
         {std::pair{kBand, 493}, std::pair{std::string_view("LoRa_Network_Type"), 494},
          std::pair{kDataRate, 495}, std::pair{std::string_view("LoRa_Transmission_Type"), 496}}) {
        if ((failure = check_not_empty(p, element, text, texts))) {
            return failure;
        }
    }
    // When the band and data-rate pair is unknown, max is 0 and every payload fails, because no
    // value can be at least 1 and at most 0. A payload of "222" passes when the data rate allows
    // 222.
    const int max = p.Max_Payload();
    const int payload = Str_To_Int_Def(Trim(p[kPayload]));
    if (payload < 1 || payload > max) {
        std::string message = texts[497];
        // Only the first "%d" is replaced. A text without one is shown unchanged.
        if (const auto at = message.find("%d"); at != std::string::npos) {
            message.replace(at, 2, std::to_string(max));
        }
        return CheckFailure{497, message, std::string(kPayload)};
    }
    if ((failure = check_not_empty(p, "LoRa_Activation_Method", 499, texts))) {
        return failure;
    }
    // Keys that belong to the other activation method are neither checked nor sent, however they
    // are stored.
    for (const auto element : keys_of(p)) {
        if ((failure = check_field(p, element, texts))) {
            return failure;
        }
    }
    // The || stops early, so the Ethernet ranges are checked only once LNCHECK has passed.
    // `failure` then holds whichever check failed.
    if ((failure = check_ranges(p, kLnCheck, texts)) ||
        (failure = check_ranges(p, kEthernetChecks, texts))) {
        return failure;
    }
    if (p.Flag("Ethernet_EN_GAT") && (failure = check_ranges(p, kGatewayChecks, texts))) {
        return failure;
    }
    // PROFIBUS ranges are always checked, last, and their result is returned as it is.
    return check_ranges(p, kProfibusChecks, texts);
}

}  // namespace core::params
