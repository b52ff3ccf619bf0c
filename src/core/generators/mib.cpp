/*
 * Turns the SNMP trap rules of a project into an SMIv2 MIB module. Read_Mib_Inputs loads the trap
 * file, and read_values keeps the enabled rules of the read list and then the write list,
 * recording where each came from in one shared Origin vector. check_names uses those origins to
 * refuse descriptors the module could not hold. Mib_Lines writes the fixed object tree, one value
 * object per kept rule and one notification per read value. Generate_Mib puts the overwrite
 * question before any rule is read.
 */
#include "generators/mib.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/xml.h"
#include "rules/snmp.h"

namespace core::generators {

namespace {

namespace fs = std::filesystem;

// Used to compare the Enable and Type attributes regardless of case. Each byte is cast to unsigned
// char first, as std::toupper requires.
std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Where a value object came from: its list and its row (from 1, disabled rules counted, as the
// editor numbers them).
struct Origin {
    // Always points at one of two string literals, so it stays valid for as long as the Origin
    // lives.
    std::string_view list;
    int row = 0;
    // Says which list of MibInputs the value went into; check_names uses it to find the value
    // again.
    bool read = true;
};

std::vector<MibValue> read_values(pugi::xml_node list, bool read, const lang::TextTable& texts,
                                  std::vector<Origin>& origins, std::string& error) {
    std::vector<MibValue> values;
    // row counts every element child. With rules 1 and 3 enabled and rule 2 disabled, the origins
    // carry rows 1 and 3, matching the editor.
    int row = 0;
    for (const auto rule : list.children()) {
        if (rule.type() != pugi::node_element) {
            continue;
        }
        ++row;
        // A rule is kept when Enable reads y or Y. Any other value, or a missing attribute, skips
        // it.
        if (upper(rule.attribute("Enable").value()) != "Y") {
            continue;
        }
        // Type int in any case gives an INTEGER object. Anything else, including a missing Type,
        // gives an OCTET STRING.
        values.push_back({rule.attribute("Description").value(),
                          upper(rule.attribute("Type").value()) == "INT"});
        // Origins are appended to the caller's vector as values are kept. After both lists it
        // holds the read entries first, then the write entries, index for index with the values.
        origins.push_back({read ? "SNMP_Trap_Read" : "SNMP_Trap_Write", row, read});
    }
    // The count is checked after the whole list is read, so the message reports the real number of
    // enabled rules against the limit. On excess the list comes back empty and error is set.
    if (values.size() > kMibMaxValues) {
        error = Refusal_Text(texts, kTextTooManyTrapRules,
                             {std::string(kSnmpTrapFile), list.name(),
                              std::to_string(values.size()), std::to_string(kMibMaxValues)});
        return {};
    }
    return values;
}

// A rule without a description takes the parent's name plus its position. The third read value
// with an empty description is therefore named bufferinval3.
std::string name_of(const MibValue& v, std::string_view fallback, std::size_t n) {
    return v.description.empty() ? std::string(fallback) + std::to_string(n) : v.description;
}

std::string syntax(const MibValue& v) {
    return v.integer ? "INTEGER" : "OCTET STRING";
}

// The data-block objects of one direction: prefix "bufferin" or "bufferout".
void blocks(std::vector<std::string>& out, const std::string& prefix, std::string_view access) {
    // Arcs 1 to 8 hold the blocks, which leaves arc 9 for the value node declared after them.
    for (int b = 1; b <= 8; ++b) {
        const auto s = std::to_string(b);
        out.push_back(prefix + "blk" + s + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " +
                      std::string(access) + " STATUS current DESCRIPTION \"data block n." + s +
                      "\" ::= { " + prefix + " " + s + " }");
    }
}

void values(std::vector<std::string>& out, const std::vector<MibValue>& list,
            const std::string& parent, std::string_view access) {
    // Value n gets arc n below its parent, counting from 1. This is the same n that name_of
    // appends and that Mib_Lines uses for trapvalN.
    for (std::size_t n = 1; n <= list.size(); ++n) {
        const auto& v = list[n - 1];
        out.push_back(name_of(v, parent, n) + " OBJECT-TYPE SYNTAX " + syntax(v) + " MAX-ACCESS " +
                      std::string(access) + " STATUS current DESCRIPTION \"" + v.description +
                      "\" ::= { " + parent + " " + std::to_string(n) + " }");
    }
}

// The descriptors the module declares besides the value objects.
std::vector<std::string> fixed_names() {
    // Lists every descriptor Mib_Lines writes apart from the value objects. It includes trapval1
    // up to kMibMaxValues whatever the number of read rules, so no description can take a
    // notification's name.
    std::vector<std::string> names = {"identity", "tolvex",      "gateway",   "application",
                                      "data",     "hellostring", "countin",   "countout",
                                      "bufferin", "bufferinval", "bufferout", "bufferoutval",
                                      "traps",    "trapsval"};
    for (int b = 1; b <= 8; ++b) {
        names.push_back("bufferinblk" + std::to_string(b));
        names.push_back("bufferoutblk" + std::to_string(b));
    }
    for (std::size_t n = 1; n <= kMibMaxValues; ++n) {
        names.push_back("trapval" + std::to_string(n));
    }
    return names;
}

// A description becomes an object's descriptor, so it must be one (the agent editor's rule, with
// its message) and must name one object only; otherwise MIB compilers refuse the whole module or
// drop it. Empty, or the reason naming the file and the rule.
std::string check_names(const MibInputs& in, const std::vector<Origin>& origins,
                        const lang::TextTable& texts) {
    const auto prefix = std::string(kSnmpTrapFile) + ": ";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < origins.size(); ++i) {
        const bool read = origins[i].read;
        // Relies on origins holding the read entries first. With 3 read values, origin index 4 is
        // write value 4 + 1 - 3 = 2.
        const std::size_t n = read ? i + 1 : i + 1 - in.read.size();
        const MibValue& v = read ? in.read[n - 1] : in.write[n - 1];
        // The editor's check decides whether the description can be a descriptor. On failure the
        // message is texts 6260, then the row number, then text 6277 for the read list or 6279 for
        // the write list.
        if (!rules::snmp::Check_Error_CommName_Desc(v.description, 1)) {
            return prefix + texts[6260] + std::to_string(origins[i].row) +
                   texts[read ? 6277 : 6279];
        }
        // The name kept is the one the module will write, fallback names included, so later
        // comparisons see exactly the descriptors of the output.
        names.push_back(name_of(v, read ? "bufferinval" : "bufferoutval", n));
    }
    const auto fixed = fixed_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& o = origins[i];
        // Each name is compared with earlier names only. A duplicate is therefore reported at its
        // second occurrence, together with the list and row of the first.
        for (std::size_t j = 0; j < i; ++j) {
            if (names[j] == names[i]) {
                return Refusal_Text(
                    texts, kTextMibNameTwice,
                    {std::string(kSnmpTrapFile), std::string(o.list), std::to_string(o.row),
                     names[i], std::string(origins[j].list), std::to_string(origins[j].row)});
            }
        }
        // This test comes after the duplicate test, so a name that is both repeated and fixed is
        // reported as repeated.
        if (std::find(fixed.begin(), fixed.end(), names[i]) != fixed.end()) {
            return Refusal_Text(
                texts, kTextMibFixedName,
                {std::string(kSnmpTrapFile), std::string(o.list), std::to_string(o.row), names[i]});
        }
    }
    return {};
}

}  // namespace

MibRead Read_Mib_Inputs(const fs::path& project_dir, const lang::TextTable& texts) {
    MibRead r;
    pugi::xml_document doc;
    if (!Load_Input(doc, project_dir, kSnmpTrapFile, texts, r.error)) {
        return r;
    }
    const auto root = xml::Root(doc);
    std::vector<Origin> origins;
    r.inputs.read = read_values(root.child("SNMP_Trap_Read"), true, texts, origins, r.error);
    if (r.error.empty()) {
        // The write list is read only when the read list was accepted, so at most one limit
        // message is returned.
        r.inputs.write = read_values(root.child("SNMP_Trap_Write"), false, texts, origins, r.error);
    }
    if (!r.error.empty()) {
        return r;
    }
    r.error = check_names(r.inputs, origins, texts);
    if (!r.error.empty()) {
        // A name refusal empties both lists, so callers never receive inputs that failed a check.
        r.inputs = {};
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
        // The first contact line opens the quoted string after a tab, and the last line closes it.
        // With three entries the quote opens on the first and closes on the third; with a single
        // entry one line does both.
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
                              "gateway OBJECT IDENTIFIER ::= { tolvex 1 }",
                              "application OBJECT IDENTIFIER ::= { gateway 1 }",
                              "data OBJECT IDENTIFIER ::= { application 1 }",
                              "hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  "
                              "STATUS current  DESCRIPTION \"\" ::= { data 1}",
                              "countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  "
                              "STATUS current  DESCRIPTION \"\" ::= { data 2}",
                              "countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write "
                              "STATUS current  DESCRIPTION \"\" ::= { data 3}",
                              "bufferin OBJECT IDENTIFIER ::= { data 4 }",
                          });
    // The read branch is written in order: the blocks, then bufferinval as arc 9, then the read
    // values below it. The write branch repeats this under bufferout with read-write access.
    blocks(out, "bufferin", "read-only");
    out.push_back(" bufferinval OBJECT IDENTIFIER ::= { bufferin 9 }");
    values(out, in.read, "bufferinval", "read-only");
    out.push_back("bufferout OBJECT IDENTIFIER ::= { data 5 }");
    blocks(out, "bufferout", "read-write");
    out.push_back(" bufferoutval OBJECT IDENTIFIER ::= { bufferout 9 }");
    values(out, in.write, "bufferoutval", "read-write");
    out.push_back("traps OBJECT IDENTIFIER ::= { application 2 }");
    out.push_back(" trapsval OBJECT IDENTIFIER ::= { traps 1 }");
    // Only read values get notifications. trapvalN names the Nth object below bufferinval and sits
    // at arc N under trapsval, so the two numberings match.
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
    // symlink_status makes an existing link count even when its target is missing. Because the
    // error_code is passed, a failing check gives a status that fs::exists reports as absent
    // instead of throwing. With no overwrite callback the file is written without asking.
    if (ask.overwrite && fs::exists(fs::symlink_status(chosen, ec)) && !ask.overwrite(chosen)) {
        // Nothing is read or written, and the chosen path is returned with the Kept status.
        return {GenResult::Status::Kept, 0, {}, chosen};
    }
    const auto read = Read_Mib_Inputs(project_dir, texts);
    if (!read.error.empty()) {
        return Refused(read.error);
    }
    // nullptr is passed because the question was already put above, so the user is not asked a
    // second time.
    return Save_Output(chosen, Mib_Text(read.inputs), nullptr);
}

}  // namespace core::generators
