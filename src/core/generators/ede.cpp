/*
 * Produces the BACnet EDE export, a semicolon-separated CSV that lists the objects of the
 * project's BACnet slave rule file. Generate_Ede first asks for the file name and whether to
 * overwrite, then reads the rules and the parameter file. Check_Ede refuses rows that would leave
 * a mandatory column empty or repeat an object name. Ede_Objects numbers the objects per object
 * type, and Ede_Lines and Ede_Text lay out the header lines and one row per object, joined with
 * CRLF.
 */
#include "generators/ede.h"

#include <cctype>
#include <cstdio>
#include <system_error>

#include "common/number.h"
#include "common/xml.h"
#include "params/pargen.h"
#include "rules/bacnet_slave.h"

namespace core::generators {

namespace {

namespace fs = std::filesystem;

struct ObjectTypeName {
    std::string_view data_type;
    int type;
};

// The Data_Type texts are in upper case because Ede_Object_Type trims and upper-cases its key
// before an exact, linear comparison against this table.
constexpr ObjectTypeName kObjectTypes[] = {
    {"ANALOG INPUT", 0},        {"ANALOG OUT", 1},
    {"ANALOG VALUE", 2},        {"BINARY INPUT", 3},
    {"BINARY OUT", 4},          {"BINARY VALUE", 5},
    {"MULTI STATE INPUT", 13},  {"MULTI STATE OUTPUT", 14},
    {"MULTI STATE VALUE", 19},  {"LIFE SAFETY POINT", 21},
    {"LIFE SAFETY ZONE", 22},   {"ACCUMULATOR", 23},
    {"ACCESS DOOR", 30},        {"CHARACTERSTRING VALUE", 40},
    {"DATETIME VALUE", 44},     {"INTEGER VALUE", 45},
    {"LARGE ANALOG VALUE", 46}, {"POSITIVE INTEGER VALUE", 48},
};

// Object types are numbered below this; one instance counter each.
constexpr int kObjectTypeCount = 49;

}  // namespace

// A text the table does not know gives 0, the same number as "ANALOG INPUT". For example, " binary
// value " becomes "BINARY VALUE" and gives 5.
int Ede_Object_Type(std::string_view data_type) {
    std::string key(Trim(data_type));
    for (auto& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const auto& t : kObjectTypes) {
        if (t.data_type == key) {
            return t.type;
        }
    }
    return 0;
}

EdeParameters Read_Ede_Parameters(const fs::path& pargen_file) {
    pugi::xml_document doc;
    xml::Load(doc, pargen_file);  // a missing or damaged file gives every default
    const auto root = xml::Root(doc);
    // A missing or non-numeric BACnet_Type counts as 0. Only the value 1 selects the serial device
    // element, both for DEV and for the element named in refusals.
    const int type = Int_Value(xml::Child_Text(root, {"BACnet_Type"}, "0")).value_or(0);
    EdeParameters p;
    p.device = xml::Child_Text(root, {type == 1 ? "BACnet_Ser_DEV_IDE" : "BACnet_DEV_IDE"}, "");
    // Long names are chosen only when the text is exactly "1"; any other text, or none, keeps the
    // short names.
    p.long_names = xml::Child_Text(root, {"BACnet_Desc_Chars_Limit"}, "") == "1";
    p.device_element = type == 1 ? "BACnet_Ser_DEV_IDE" : "BACnet_DEV_IDE";
    return p;
}

EdeRead Read_Ede_Rules(const fs::path& project_dir, const lang::TextTable& texts) {
    EdeRead r;
    pugi::xml_document doc;
    if (!Load_Input(doc, project_dir, kBACnetSlaveFile, texts, r.error)) {
        return r;
    }
    const auto root = xml::Root(doc);
    int list = 0;
    for (const char* section : {"BACnet_in_Read", "BACnet_in_Write"}) {
        int row = 0;
        // A missing section gives an empty node with no children, so that list adds no rules. The
        // row number counts element children only, starts at 1 and starts again for each section.
        for (const auto rule : root.child(section).children()) {
            if (rule.type() == pugi::node_element) {
                r.rules.push_back({rule.attribute("Data_Type").value(),
                                   rule.attribute("Eng_Unit").value(),
                                   rule.attribute("Mnemonic").value(), list, ++row});
            }
        }
        ++list;
    }
    return r;
}

std::string Check_Ede(const EdeParameters& params, const std::vector<EdeRule>& rules,
                      const lang::TextTable& texts) {
    // With no rules there is nothing to describe, so even a missing device instance is not
    // refused.
    if (rules.empty()) {
        return {};
    }
    if (Trim(params.device).empty()) {
        return Refusal_Text(texts, kTextEdeNoDevice,
                            {std::string(params::kParGenFile), params.device_element});
    }
    std::vector<rules::bacnet_slave::SlaveObject> objects;
    for (const auto& rule : rules) {
        // The first rule with a blank mnemonic stops the check. The refusal names the file, the
        // section and the rule's row.
        if (Trim(rule.mnemonic).empty()) {
            return Refusal_Text(
                texts, kTextEdeNoName,
                {std::string(kBACnetSlaveFile),
                 rule.list == 0 ? "BACnet_in_Read" : "BACnet_in_Write", std::to_string(rule.row)});
        }
        objects.push_back({rule.list, rule.row, rule.mnemonic});
    }
    // Names are compared after they are cut to 16 or 32 characters, so two mnemonics that differ
    // only past the cut count as one name twice.
    const auto failure = rules::bacnet_slave::Check_Object_Names(
        objects, rules::bacnet_slave::Object_Name_Length(params.long_names), texts);
    return failure ? std::string(kBACnetSlaveFile) + ": " + failure->message : std::string();
}

std::vector<TBACnet_EDE_Obj> Ede_Objects(const EdeParameters& params,
                                         const std::vector<EdeRule>& rules) {
    // Every value Ede_Object_Type returns is at most 48, below kObjectTypeCount, so it can index
    // these counters directly.
    int counters[kObjectTypeCount] = {};
    const std::size_t name_length = rules::bacnet_slave::Object_Name_Length(params.long_names);
    std::vector<TBACnet_EDE_Obj> objects;
    for (const auto& rule : rules) {
        const int type = Ede_Object_Type(rule.data_type);
        // Instances count per object type from 0. With device "12", two ANALOG INPUT rules A and B
        // get instances 0 and 1 (keynames "12_A_0" and "12_B_1"), and a following BINARY VALUE
        // rule gets instance 0.
        const int instance = counters[type]++;
        const std::string name = rules::bacnet_slave::Object_Name(rule.mnemonic, name_length);
        // The keyname uses the full mnemonic, while the object name and the description both use
        // the cut name.
        objects.push_back({params.device + "_" + rule.mnemonic + "_" + std::to_string(instance),
                           params.device, name, std::to_string(type), std::to_string(instance),
                           name, rule.eng_unit});
    }
    return objects;
}

std::string Ede_Timestamp(const Stamp& at) {
    char buf[48];
    // Hour, minute and second come first, then day, month and year. For example, 9:05:00 on day 7
    // of month 3 starts "09:05:00 07/03/".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %02d/%02d/%04d", at.hour, at.minute, at.second,
                  at.day, at.month, at.year);
    return buf;
}

std::string Ede_Field(std::string_view field) {
    // A field without ";", a double quote or a line end is kept as it is. For example, a;b becomes
    // "a;b", and say "hi" becomes "say ""hi""".
    if (field.find_first_of(";\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::vector<std::string> Ede_Lines(std::string_view project_name, const Stamp& at,
                                   const std::vector<TBACnet_EDE_Obj>& objects) {
    const std::string vendor(kEdeVendorName);
    // Each header line is padded with empty fields so that it has the column count of the object
    // rows.
    std::vector<std::string> out = {
        "PROJECT_NAME; " + Ede_Field(vendor + "--" + std::string(project_name)) + ";;;;;;",
        "VERSION_OF_REFERENCEFILE;1.0;;;;;;",
        "TIMESTAMP_OF_LAST_CHANGE;" + Ede_Timestamp(at) + ";;;;;;",
        "AUTHOR_OF_LAST_CHANGE;" + vendor + ";;;;;;",
        "VERSION_OF_LAYOUT;2;;;;;;",
        "# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;",
        "# keyname;device obj.-instance;object-name;object-type;object-instance;description;"
        "unit-code;",
    };
    for (const auto& o : objects) {
        std::string line;
        // The seven fields follow the column order of the header comment line, and each field is
        // followed by ";", the last one too.
        for (const auto* field : {&o.Keyname, &o.DevObjInstance, &o.ObjectName, &o.ObjectType,
                                  &o.ObjectInstance, &o.Description, &o.UnitCode}) {
            line += Ede_Field(*field);
            line += ';';
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::string Ede_Text(std::string_view project_name, const Stamp& at,
                     const std::vector<TBACnet_EDE_Obj>& objects) {
    return Crlf_Text(Ede_Lines(project_name, at, objects));
}

std::string Ede_File_Name(std::string_view chosen) {
    std::string name(chosen);
    // The comparison ignores case, so "PLANT.CSV" stays unchanged and "plant" becomes "plant.csv".
    if (!Ends_With_No_Case(name, kEdeExtension)) {
        name += kEdeExtension;
    }
    return name;
}

GenResult Generate_Ede(const fs::path& project_dir, const lang::TextTable& texts,
                       const GenQuestions& ask, const Stamp& at) {
    // The project is checked first, then the presence of both input files, before any question is
    // asked.
    if (auto refusal = Check_Project(project_dir, texts)) {
        return *refusal;
    }
    if (auto refusal = Check_Inputs(project_dir, texts, {params::kParGenFile, kBACnetSlaveFile})) {
        return *refusal;
    }
    const std::string chosen = ask.choose_file();
    // An empty choice means the dialog was cancelled; a default result writes nothing.
    if (chosen.empty()) {
        return {};
    }
    const fs::path file = Ede_File_Name(chosen);
    std::error_code ec;
    // The question is asked only when the caller supplies one. symlink_status makes a link count
    // as existing even when its target does not. A status error is reported through ec and treated
    // as no existing file. A declined overwrite returns Kept with the file name.
    if (ask.overwrite && fs::exists(fs::symlink_status(file, ec)) && !ask.overwrite(file)) {
        return {GenResult::Status::Kept, 0, {}, file};
    }
    // The inputs are read after the questions, so the export uses the files as they are at that
    // moment.
    const auto read = Read_Ede_Rules(project_dir, texts);
    if (!read.error.empty()) {
        return Refused(read.error);
    }
    const auto params = Read_Ede_Parameters(project_dir / params::kParGenFile);
    if (auto error = Check_Ede(params, read.rules, texts); !error.empty()) {
        return Refused(std::move(error));
    }
    // A path with a trailing separator has an empty file name. In that case the parent's name is
    // used: "/work/plant/" gives "plant".
    const auto project_name = project_dir.filename().empty()
                                  ? project_dir.parent_path().filename().string()
                                  : project_dir.filename().string();
    // nullptr is passed because the overwrite question has already been asked above.
    return Save_Output(file, Ede_Text(project_name, at, Ede_Objects(params, read.rules)), nullptr);
}

}  // namespace core::generators
