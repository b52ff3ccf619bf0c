/*
 * Backs the LoRaWAN rule window with two grids, uplink and downlink, whose schemas are built once
 * and shared. Read_LoRa_Params takes the payload size and port mode from the parameter file, and
 * LoRaWANRules::Reset applies them: row counts and whether the FPort columns show. Loading and
 * saving go through the rules module with the grids in uplink-then-downlink order. Controllo_dati
 * checks the grids in memory, while Check_Config_LoraWAN checks only the saved file's enabled
 * uplink byte counts against the payload size.
 */
#include "lorawan/lorawan_rules.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/number.h"
#include "common/xml.h"

namespace core::lorawan {

using rules::CellKind;
using rules::ColumnSchema;
using rules::GridSchema;

namespace {

// Make_Column has no hidden flag, so it is set afterwards; only the FPort columns pass true.
ColumnSchema column(int header, int hint, CellKind kind, std::string_view attribute,
                    std::string_view missing, int width, bool hidden = false) {
    ColumnSchema c = rules::Make_Column(header, hint, kind, attribute, missing, width);
    c.hidden = hidden;
    return c;
}

// The columns are listed in UplinkColumn order, because Set_Hidden and the checks address them by
// those enum values (kUpFPort is the ninth entry). The FPort column starts hidden to match the
// default fixed-port mode.
GridSchema make_uplink() {
    GridSchema g;
    g.name = "ACG_LoRa_Uplink";
    g.section = "LoRaWAN_Uplink";
    g.key_column = kUpStartByte;
    g.rows = kRowsFixedPort;
    g.row_number_offset = -1;
    g.columns = {
        column(1216, rules::kNoText, CellKind::RowNumber, "", "", 40),
        column(1217, 1225, CellKind::CheckBox, "Enable", "Y", 60),
        column(1218, 1226, CellKind::Text, "StartByte", "", 80),
        column(1219, 1227, CellKind::Text, "NumByte", "", 80),
        column(1220, 1228, CellKind::CheckBox, "OnChange", "N", 80),
        column(1221, 1229, CellKind::CheckBox, "OnCMD", "N", 80),
        column(1222, 1230, CellKind::CheckBox, "OnTimer", "N", 80),
        column(1223, 1231, CellKind::Text, "Time", "", 80),
        column(1250, 1251, CellKind::Text, "FPort", "", 60, true),
        column(1224, 1232, CellKind::Text, "Mnemonic", "", 300),
    };
    return g;
}

// The columns follow DownlinkColumn order for the same reason, so kDownFPort is the fifth entry.
GridSchema make_downlink() {
    GridSchema g;
    g.name = "ACG_LoRa_Downlink";
    g.section = "LoRaWAN_Downlink";
    g.key_column = kDownStartByte;
    g.rows = kRowsFixedPort;
    g.row_number_offset = -1;
    g.columns = {
        column(1233, rules::kNoText, CellKind::RowNumber, "", "", 40),
        column(1234, 1238, CellKind::CheckBox, "Enable", "Y", 60),
        column(1235, 1239, CellKind::Text, "StartByte", "", 80),
        column(1236, 1240, CellKind::Text, "NumByte", "", 80),
        column(1252, 1253, CellKind::Text, "FPort", "", 60, true),
        column(1237, 1241, CellKind::Text, "Mnemonic", "", 300),
    };
    return g;
}

}  // namespace

// A function-local static is built on the first call, with thread-safe initialisation, and the
// same object is returned afterwards.
const GridSchema& Uplink_Schema() {
    static const GridSchema schema = make_uplink();
    return schema;
}

const GridSchema& Downlink_Schema() {
    static const GridSchema schema = make_downlink();
    return schema;
}

const rules::RuleFileSchema& Rules_File_Schema() {
    static const rules::RuleFileSchema schema{"LoRaWAN_Set_Access", "1.001"};
    return schema;
}

LoRaParams Read_LoRa_Params(const std::filesystem::path& pargen_file) {
    LoRaParams p;
    pugi::xml_document doc;
    if (Read_Project_File(pargen_file, doc).state != FileState::Read) {
        return p;
    }
    const auto root = xml::Root(doc);
    // A missing or negative size becomes 0: "-5" gives 0, and so does an absent element, which
    // leaves nothing to parse.
    p.MaxPayloadSize =
        std::max(0, Str_To_Int_Def(xml::Child_Text(root, {"LoRa_Payload_Size"}, "")));
    // Without the element the mode stays fixed. Otherwise the trimmed text is compared in upper
    // case, so "variable" or " Variable " selects a port per rule, and any other text keeps the
    // port fixed.
    if (const auto port = root.child("LoRa_FPort")) {
        std::string mode(Trim(port.text().get()));
        std::transform(mode.begin(), mode.end(), mode.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        p.FPortFixed = mode != "VARIABLE";
    }
    return p;
}

LoRaWANRules::LoRaWANRules() : uplink(Uplink_Schema()), downlink(Downlink_Schema()) {}

void LoRaWANRules::Reset(const LoRaParams& p) {
    params = p;
    // A fixed port gives 257 rows and a port per rule gives 224, each including the header row.
    const int rows = p.FPortFixed ? kRowsFixedPort : kRowsVariablePort;
    for (auto* t : {&uplink, &downlink}) {
        t->Set_Rows(rows);
        t->Reset("Y");
    }
    // The FPort columns are shown only when each rule carries its own port.
    uplink.Set_Hidden(kUpFPort, p.FPortFixed);
    downlink.Set_Hidden(kDownFPort, p.FPortFixed);
}

rules::RuleLoadReport Load_Rules(LoRaWANRules& set, const std::filesystem::path& file) {
    return rules::Load_Rule_File(file, {&set.uplink, &set.downlink});
}

std::string Save_Rules(const LoRaWANRules& set, const std::filesystem::path& file) {
    return rules::Save_Rule_File(file, Rules_File_Schema(), {&set.uplink, &set.downlink});
}

namespace {

constexpr int kTextRowPrefix = 1243;
constexpr int kTextUplinkBytes = 1245;
constexpr int kTextDownlinkBytes = 1248;
constexpr int kTextParametersNotSaved = 1137;

// Start byte, byte count within the payload, and the port while its column is shown.
std::vector<rules::RuleCheck> grid_checks(int start_col, int start_text, int bytes_col,
                                          int bytes_text, int max_bytes, int fport_col,
                                          int fport_text) {
    return {
        rules::Int_Range(start_col, 0, 1536, start_text),
        rules::Int_Range(bytes_col, 0, max_bytes, bytes_text, rules::kPlusLimit),
        rules::Only_Visible(rules::Int_Range(fport_col, 1, 223, fport_text), fport_col),
    };
}

}  // namespace

std::optional<rules::RuleFailure> Controllo_dati(const LoRaWANRules& set,
                                                 const lang::TextTable& texts) {
    // Two bytes of the payload are kept back, so a size of 51 allows byte counts up to 49, and a
    // size of 0 gives -2.
    const int max_bytes = set.params.MaxPayloadSize - 2;
    auto up =
        grid_checks(kUpStartByte, 1244, kUpNumByte, kTextUplinkBytes, max_bytes, kUpFPort, 1254);
    // The timer's period, only for rules sent on the timer; before the port.
    up.insert(up.begin() + 2,
              rules::Only_Checked(rules::Int_Range(kUpTime, 30, 86400, 1246), kUpOnTimer));
    auto failure =
        rules::Run_Checks({{&set.uplink, kTextRowPrefix, std::move(up)},
                           {&set.downlink, kTextRowPrefix,
                            grid_checks(kDownStartByte, 1247, kDownNumByte, kTextDownlinkBytes,
                                        max_bytes, kDownFPort, 1255)}},
                          texts);
    // Without saved parameters there is no payload size, and "between 0 and -2" would send
    // the user looking for a fault in the rule.
    if (failure && set.params.MaxPayloadSize <= 0 &&
        (failure->text == kTextUplinkBytes || failure->text == kTextDownlinkBytes)) {
        failure->text = kTextParametersNotSaved;
        failure->message = texts[kTextParametersNotSaved];
    }
    return failure;
}

// A row without Enable counts as enabled. Otherwise only "Y", after trimming and in any case,
// enables it.
bool Rule_Enabled(const pugi::xml_node& row) {
    const auto enable = row.attribute("Enable");
    if (!enable) {
        return true;
    }
    std::string text(Trim(enable.value()));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text == "Y";
}

bool Check_Config_LoraWAN(const std::filesystem::path& pargen_file,
                          const std::filesystem::path& rules_file) {
    const int payload = Read_LoRa_Params(pargen_file).MaxPayloadSize;
    pugi::xml_document doc;
    const auto read = Read_Project_File(rules_file, doc);
    // Having no rule file is not an error, but a damaged one fails the check.
    if (read.state == FileState::Missing) {
        return true;
    }
    if (read.Is_Damaged()) {
        return false;  // nothing is known of the payloads of a file that cannot be read
    }
    // Only uplink rules are checked. Comments and text nodes among the rows are skipped.
    for (const auto row : xml::Root(doc).child("LoRaWAN_Uplink").children()) {
        if (row.type() != pugi::node_element || !Rule_Enabled(row)) {
            continue;
        }
        const auto attr = row.attribute("NumByte");
        // A missing NumByte becomes -1 and fails. With a payload size of 0 the limit is -2, so any
        // enabled uplink rule fails.
        const int bytes = attr ? Str_To_Int_Def(attr.value()) : -1;
        if (bytes < 0 || bytes > payload - 2) {
            return false;
        }
    }
    return true;
}

}  // namespace core::lorawan
