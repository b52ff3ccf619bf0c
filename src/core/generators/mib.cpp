#include "generators/mib.h"

#include <cctype>
#include <system_error>

#include "common/xml.h"

namespace core::generators {

namespace {

namespace fs = std::filesystem;

std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::vector<MibValue> read_values(pugi::xml_node list, const lang::TextTable& texts,
                                  std::string& error) {
    std::vector<MibValue> values;
    for (const auto rule : list.children()) {
        if (rule.type() != pugi::node_element || upper(rule.attribute("Enable").value()) != "Y") {
            continue;
        }
        values.push_back({rule.attribute("Description").value(),
                          upper(rule.attribute("Type").value()) == "INT"});
    }
    if (values.size() > kMibMaxValues) {
        error = Refusal_Text(texts, kTextTooManyTrapRules,
                             {std::string(kSnmpTrapFile), list.name(),
                              std::to_string(values.size()), std::to_string(kMibMaxValues)});
        return {};
    }
    return values;
}

std::string name_of(const MibValue& v, std::string_view fallback, std::size_t n) {
    return v.description.empty() ? std::string(fallback) + std::to_string(n) : v.description;
}

std::string syntax(const MibValue& v) {
    return v.integer ? "INTEGER" : "OCTET STRING";
}

// The data-block objects of one direction: prefix "bufferin" or "bufferout".
void blocks(std::vector<std::string>& out, const std::string& prefix, std::string_view access) {
    for (int b = 1; b <= 8; ++b) {
        const auto s = std::to_string(b);
        out.push_back(prefix + "blk" + s + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " +
                      std::string(access) + " STATUS current DESCRIPTION \"data block n." + s +
                      "\" ::= { " + prefix + " " + s + " }");
    }
}

void values(std::vector<std::string>& out, const std::vector<MibValue>& list,
            const std::string& parent, std::string_view access) {
    for (std::size_t n = 1; n <= list.size(); ++n) {
        const auto& v = list[n - 1];
        out.push_back(name_of(v, parent, n) + " OBJECT-TYPE SYNTAX " + syntax(v) + " MAX-ACCESS " +
                      std::string(access) + " STATUS current DESCRIPTION \"" + v.description +
                      "\" ::= { " + parent + " " + std::to_string(n) + " }");
    }
}

}  // namespace

MibRead Read_Mib_Inputs(const fs::path& project_dir, const lang::TextTable& texts) {
    MibRead r;
    pugi::xml_document doc;
    if (!Load_Input(doc, project_dir, kSnmpTrapFile, texts, r.error)) {
        return r;
    }
    const auto root = xml::Root(doc);
    r.inputs.read = read_values(root.child("SNMP_Trap_Read"), texts, r.error);
    if (r.error.empty()) {
        r.inputs.write = read_values(root.child("SNMP_Trap_Write"), texts, r.error);
    }
    return r;
}

std::vector<std::string> Mib_Lines(const MibInputs& in) {
    // SMIv2 module: NOTIFICATION-TYPE and enterprises come from SNMPv2-SMI, and notifications
    // name their object instead of carrying object clauses, so strict compilers load it.
    std::vector<std::string> out = {
        "GATEWAY DEFINITIONS ::= BEGIN",
        "IMPORTS",
        "       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE,enterprises",
        "         FROM SNMPv2-SMI",
        "         DisplayString, TimeStamp",
        "         FROM SNMPv2-TC;",
        "",
        "identity MODULE-IDENTITY",
        "    LAST-UPDATED \"201701310000Z\"",
        "    ORGANIZATION \"" + std::string(kMibOrganization) + "\"",
        "    CONTACT-INFO",
    };
    const std::size_t contacts = std::size(kMibContact);
    for (std::size_t i = 0; i < contacts; ++i) {
        out.push_back((i == 0 ? "\t \"" : "    ") + std::string(kMibContact[i]) +
                      (i + 1 == contacts ? "\"" : ""));
    }
    out.insert(out.end(), {
                              "    DESCRIPTION",
                              "\t\"MIB objects for agent module \"",
                              "    REVISION     \"201701310000Z\"",
                              "    DESCRIPTION",
                              "\t\"Corrected notification \"",
                              "    REVISION     \"200202060000Z\"",
                              "    DESCRIPTION",
                              "\t\"First draft\"",
                              "    ::= { tolvex 2 }",
                              "tolvex          OBJECT IDENTIFIER ::= { enterprises " +
                                  std::to_string(kMibEnterpriseNumber) + " }",
                              "gateway OBJECT IDENTIFIER::= { tolvex 1 }",
                              "application OBJECT IDENTIFIER::= { gateway 1 }",
                              "data OBJECT IDENTIFIER::= { application 1 }",
                              "hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  "
                              "STATUS current  DESCRIPTION \"\" ::= { data 1}",
                              "countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  "
                              "STATUS current  DESCRIPTION \"\" ::= { data 2}",
                              "countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write "
                              "STATUS current  DESCRIPTION \"\" ::= { data 3}",
                              "bufferin OBJECT IDENTIFIER::= { data 4 }",
                          });
    blocks(out, "bufferin", "read-only");
    out.push_back(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }");
    values(out, in.read, "bufferinval", "read-only");
    out.push_back("bufferout OBJECT IDENTIFIER::= { data 5 }");
    blocks(out, "bufferout", "read-write");
    out.push_back(" bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }");
    values(out, in.write, "bufferoutval", "read-write");
    out.push_back("traps OBJECT IDENTIFIER::= { application 2 }");
    out.push_back(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
    for (std::size_t n = 1; n <= in.read.size(); ++n) {
        const auto& v = in.read[n - 1];
        const auto s = std::to_string(n);
        out.push_back("trapval" + s + " NOTIFICATION-TYPE OBJECTS { " +
                      name_of(v, "bufferinval", n) + " } STATUS current DESCRIPTION \"" +
                      v.description + "\" ::= { trapsval " + s + " }");
    }
    out.push_back("END");
    return out;
}

std::string Mib_Text(const MibInputs& inputs) {
    return Crlf_Text(Mib_Lines(inputs));
}

GenResult Generate_Mib(const fs::path& project_dir, const lang::TextTable& texts,
                       const GenQuestions& ask) {
    if (auto refusal = Check_Project(project_dir, texts)) {
        return *refusal;
    }
    if (auto refusal = Check_Inputs(project_dir, texts, {kSnmpTrapFile})) {
        return *refusal;
    }
    const std::string chosen = ask.choose_file();
    if (chosen.empty()) {
        return {};
    }
    // The overwrite question comes before the rules are read, as the step asks it.
    std::error_code ec;
    if (ask.overwrite && fs::exists(fs::symlink_status(chosen, ec)) && !ask.overwrite(chosen)) {
        return {GenResult::Status::Kept, 0, {}, chosen};
    }
    const auto read = Read_Mib_Inputs(project_dir, texts);
    if (!read.error.empty()) {
        return Refused(read.error);
    }
    return Save_Output(chosen, Mib_Text(read.inputs), nullptr);
}

}  // namespace core::generators
