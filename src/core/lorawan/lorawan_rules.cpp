#include "lorawan/lorawan_rules.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <system_error>

#include "common/number.h"
#include "common/xml.h"

namespace core::lorawan {

using app::CellKind;
using app::ColumnSchema;
using app::GridSchema;

namespace {

ColumnSchema column(int header, int hint, CellKind kind, std::string_view attribute,
                    std::string_view missing, int width, bool hidden = false) {
    ColumnSchema c;
    c.header = header;
    c.hint = hint;
    c.kind = kind;
    c.attribute = attribute;
    c.missing = missing;
    c.width = width;
    c.hidden = hidden;
    return c;
}

GridSchema make_uplink() {
    GridSchema g;
    g.name = "ACG_LoRa_Uplink";
    g.section = "LoRaWAN_Uplink";
    g.key_column = kUpStartByte;
    g.rows = kRowsFixedPort;
    g.row_number_offset = -1;
    g.columns = {
        column(1216, app::kNoText, CellKind::RowNumber, "", "", 40),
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

GridSchema make_downlink() {
    GridSchema g;
    g.name = "ACG_LoRa_Downlink";
    g.section = "LoRaWAN_Downlink";
    g.key_column = kDownStartByte;
    g.rows = kRowsFixedPort;
    g.row_number_offset = -1;
    g.columns = {
        column(1233, app::kNoText, CellKind::RowNumber, "", "", 40),
        column(1234, 1238, CellKind::CheckBox, "Enable", "Y", 60),
        column(1235, 1239, CellKind::Text, "StartByte", "", 80),
        column(1236, 1240, CellKind::Text, "NumByte", "", 80),
        column(1252, 1253, CellKind::Text, "FPort", "", 60, true),
        column(1237, 1241, CellKind::Text, "Mnemonic", "", 300),
    };
    return g;
}

int number(const app::RuleTable& t, int col, int row) {
    return Str_To_Int_Def(t.Cell(col, row));
}

}  // namespace

const GridSchema& Uplink_Schema() {
    static const GridSchema schema = make_uplink();
    return schema;
}

const GridSchema& Downlink_Schema() {
    static const GridSchema schema = make_downlink();
    return schema;
}

const app::RuleFileSchema& Rules_File_Schema() {
    static const app::RuleFileSchema schema{"LoRaWAN_Set_Access", "1.001"};
    return schema;
}

LoRaParams Read_LoRa_Params(const std::filesystem::path& pargen_file) {
    LoRaParams p;
    std::error_code ec;
    if (!std::filesystem::exists(pargen_file, ec)) {
        return p;
    }
    pugi::xml_document doc;
    xml::Load(doc, pargen_file);
    const auto root = xml::Root(doc);
    p.MaxPayloadSize =
        std::max(0, Str_To_Int_Def(xml::Child_Text(root, {"LoRa_Payload_Size"}, "")));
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
    const int rows = p.FPortFixed ? kRowsFixedPort : kRowsVariablePort;
    for (auto* t : {&uplink, &downlink}) {
        t->Set_Rows(rows);
        t->Reset("Y");
    }
    uplink.Set_Hidden(kUpFPort, p.FPortFixed);
    downlink.Set_Hidden(kDownFPort, p.FPortFixed);
}

app::RuleLoadReport Load_Rules(LoRaWANRules& rules, const std::filesystem::path& file) {
    return app::Load_Rule_File(file, {&rules.uplink, &rules.downlink});
}

std::string Save_Rules(const LoRaWANRules& rules, const std::filesystem::path& file) {
    return app::Save_Rule_File(file, Rules_File_Schema(), {&rules.uplink, &rules.downlink});
}

namespace {

struct Range {
    int column;
    int low;
    int high;
    int text;
    bool append_limit;
};

std::optional<RuleFailure> check_grid(const app::RuleTable& t, bool uplink,
                                      std::span<const Range> ranges, int time_col, int timer_col,
                                      int fport_col, int fport_text, const lang::TextTable& texts) {
    const int rules = t.Rule_Count();
    for (int r = 1; r <= rules; ++r) {
        if (t.Cell(kUpEnable, r) != "Y") {
            continue;
        }
        auto fail = [&](int col, int text, std::string limit) {
            return RuleFailure{text, texts[1243] + std::to_string(r) + texts[text] + limit, uplink,
                               r, col};
        };
        for (const auto& range : ranges) {
            const int v = number(t, range.column, r);
            if (v < range.low || v > range.high) {
                return fail(range.column, range.text,
                            range.append_limit ? std::to_string(range.high) : std::string());
            }
        }
        if (timer_col >= 0 && t.Checked(timer_col, r)) {
            const int v = number(t, time_col, r);
            if (v < 30 || v > 86400) {
                return fail(time_col, 1246, {});
            }
        }
        if (!t.Hidden(fport_col)) {
            const int v = number(t, fport_col, r);
            if (v < 1 || v > 223) {
                return fail(fport_col, fport_text, {});
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<RuleFailure> Controllo_dati(const LoRaWANRules& rules, const lang::TextTable& texts) {
    const int max_bytes = rules.params.MaxPayloadSize - 2;
    const Range up[] = {{kUpStartByte, 0, 1536, 1244, false},
                        {kUpNumByte, 0, max_bytes, 1245, true}};
    if (auto f = check_grid(rules.uplink, true, up, kUpTime, kUpOnTimer, kUpFPort, 1254, texts)) {
        return f;
    }
    const Range down[] = {{kDownStartByte, 0, 1536, 1247, false},
                          {kDownNumByte, 0, max_bytes, 1248, true}};
    return check_grid(rules.downlink, false, down, -1, -1, kDownFPort, 1255, texts);
}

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
    std::error_code ec;
    if (!std::filesystem::exists(rules_file, ec)) {
        return true;
    }
    pugi::xml_document doc;
    xml::Load(doc, rules_file);
    for (const auto row : xml::Root(doc).child("LoRaWAN_Uplink").children()) {
        if (row.type() != pugi::node_element || !Rule_Enabled(row)) {
            continue;
        }
        const auto attr = row.attribute("NumByte");
        const int bytes = attr ? Str_To_Int_Def(attr.value()) : -1;
        if (bytes < 0 || bytes > payload - 2) {
            return false;
        }
    }
    return true;
}

}  // namespace core::lorawan
