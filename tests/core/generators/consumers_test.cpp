// The generated files read back by the programs that consume them: smilint, snmptranslate,
// mibdump and npm net-snmp for the MIB, xmllint for the GSDML, the python canopen library and the
// CiA 306 checker dcfchk for the EDS (../shared/validators), and an INI reader for the EDS. A test
// skips, saying why, when its consumer or the modules it needs are missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generators/eds.h"
#include "generators/gsdml.h"
#include "generators/mib.h"
#include "rules/snmp.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace gen = core::generators;

// status stays -1 when popen fails or the command does not end with a normal exit.
struct Run {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs the command through the shell with standard error merged into the output, and reads it in
// 4096-byte chunks until end of file. pclose returns the wait status, and only a normal exit gives
// its exit code. Paths passed to it must be shell-quoted.
Run run(const std::string& command) {
    Run r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        r.output.append(buf.data(), n);
    }
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The shell builtin `command -v` exits 0 only when the name resolves, for example on PATH.
bool have_tool(const std::string& name) {
    return run("command -v " + name).status == 0;
}

// Single quotes make the shell take spaces and other special characters in the path literally.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The folder holding the SMIv2 base modules: the shared samples, else $SMIPATH; empty if neither
// has them.
fs::path mib_base() {
    // A folder counts as complete when each of the two base modules is there, either as NAME.txt
    // or as a bare NAME.
    const auto complete = [](const fs::path& dir) {
        for (const char* module : {"SNMPv2-SMI", "SNMPv2-TC"}) {
            if (!fs::exists(dir / (std::string(module) + ".txt")) && !fs::exists(dir / module)) {
                return false;
            }
        }
        return true;
    };
    const fs::path samples = fs::path(SAMPLES_DIR) / "mib-base";
    if (complete(samples)) {
        return samples;
    }
    // The whole of $SMIPATH is tested as one folder.
    if (const char* path = std::getenv("SMIPATH"); path != nullptr && complete(path)) {
        return path;
    }
    return {};
}

// Why a MIB consumer cannot run here (empty: it can, and `base` holds the base modules' folder).
std::string mib_consumer_missing(const std::string& tool, const std::string& package,
                                 fs::path& base) {
    // base is filled only once the tool is found. When the tool is missing, base keeps its old
    // value.
    if (!have_tool(tool)) {
        return tool + " (Debian package " + package + ") is not installed";
    }
    base = mib_base();
    if (base.empty()) {
        return "the SMIv2 base modules SNMPv2-SMI and SNMPv2-TC are not in " +
               std::string(SAMPLES_DIR) + "/mib-base nor in $SMIPATH";
    }
    return {};
}

TEST(Consumers, SmilintLoadsTheMibWithoutErrors) {
    fs::path base;
    if (const auto why = mib_consumer_missing("smilint", "smitools", base); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Each list mixes named values with one whose description is empty. The loop checks both these
    // inputs and the default, empty inputs.
    gen::MibInputs in;
    in.read = {{"temp1", true}, {"", false}, {"level", false}};
    in.write = {{"setpoint", true}, {"", false}};
    for (const auto& inputs : {gen::MibInputs{}, in}) {
        test::TempDir dir;
        const auto file = dir / "GATEWAY.mib";
        test::Write_File(file, gen::Mib_Text(inputs));
        // Severities 0 to 2 are errors: the module would not load in a strict manager.
        const auto r = run("SMIPATH=" + quoted(base) + " smilint -s -l 2 " + quoted(file));
        // Both an empty report and exit code 0 are required, so smilint printing anything at all
        // fails the test.
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

// Rules that pass the agent editor's check describe a module that smilint accepts: the
// descriptions become object names, so the editor's character rules are what keeps them legal.
TEST(Consumers, AgentRulesThatPassTheCheckGiveALoadableMib) {
    fs::path base;
    if (const auto why = mib_consumer_missing("smilint", "smitools", base); !why.empty()) {
        GTEST_SKIP() << why;
    }
    namespace snmp = core::rules::snmp;
    core::lang::TextTable texts;
    // The text table is filled before Agent_Check and Read_Mib_Inputs use it.
    texts.Fill_Builtin();
    snmp::AgentRules rules;
    // Fills one rule row. For a write row, Rd_To_Wr moves each read column to its write column.
    // Only read rows get an IP, at kAgIP with no mapping.
    const auto fill = [](core::rules::RuleTable& t, int row, bool read, const char* type,
                         const char* bits, const char* description) {
        const auto col = [read](int c) { return read ? c : snmp::Rd_To_Wr(c); };
        t.Set_Cell(col(snmp::kAgCommunity), row, "public");
        t.Set_Cell(col(snmp::kAgType), row, type);
        t.Set_Cell(col(snmp::kAgPosition), row, "0");
        t.Set_Cell(col(snmp::kAgBit), row, "0");
        t.Set_Cell(col(snmp::kAgNumBits), row, bits);
        t.Set_Cell(col(snmp::kAgDescription), row, description);
        t.Set_Cell(col(snmp::kAgConversion), row, "None");
        if (read) {
            t.Set_Cell(snmp::kAgIP, row, "127.0.0.1");
        }
    };
    // The descriptions mix lower case, capitals and digits ("deviceName", "z9"), since they become
    // MIB object names.
    fill(rules.read, 1, true, "Int", "16", "temp1");
    fill(rules.read, 2, true, "String", "16", "deviceName");
    fill(rules.read, 3, true, "Int", "8", "z9");
    fill(rules.write, 1, false, "Int", "32", "setpoint");
    fill(rules.write, 2, false, "String", "4", "label");
    // Agent_Check must report nothing for these rows before the MIB is built from them.
    ASSERT_FALSE(snmp::Agent_Check(rules, texts));

    test::TempDir dir;
    // The rules go through the saved file and Read_Mib_Inputs, so the MIB is built from what the
    // editor stores. The counts 3 and 2 confirm that every row was read back.
    ASSERT_EQ(snmp::Save_Agent(rules, dir / snmp::kAgentFile), "");
    const auto read = gen::Read_Mib_Inputs(dir.path(), texts);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.inputs.read.size(), 3U);
    ASSERT_EQ(read.inputs.write.size(), 2U);
    const auto file = dir / "GATEWAY.mib";
    test::Write_File(file, gen::Mib_Text(read.inputs));
    const auto r = run("SMIPATH=" + quoted(base) + " smilint -s -l 2 " + quoted(file));
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Consumers, XmllintFindsTheGsdmlWellFormed) {
    if (!have_tool("xmllint")) {
        GTEST_SKIP() << "xmllint (Debian package libxml2-utils) is not installed";
    }
    // The names include XML markup characters, a UTF-8 "ü" and a one-character name. The numeric
    // fields are set both to 1 and to 1440 to reach the limits.
    for (const auto& inputs :
         {gen::GsdmlInputs{}, gen::GsdmlInputs{100, 200, "gw<1>&\"a\""},
          gen::GsdmlInputs{1, 1440, "K\xC3\xBChlhaus-1"}, gen::GsdmlInputs{1440, 1, "x"}}) {
        test::TempDir dir;
        const auto file = dir / "device.xml";
        test::Write_File(file, gen::Gsdml_Text(inputs));
        const auto r = run("xmllint --noout " + quoted(file));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
        // The name of station reads back as written.
        const auto name =
            run("xmllint --xpath 'string(//*[local-name()=\"DeviceAccessPointItem\"]/@"
                "DNS_CompatibleName)' " +
                quoted(file));
        // xmllint may end its answer with a newline, which is stripped before comparing.
        auto read_back = name.output;
        if (!read_back.empty() && read_back.back() == '\n') {
            read_back.pop_back();
        }
        EXPECT_EQ(read_back, inputs.name);
    }
}

// A plain INI reader: sections of key=value lines; every other non-blank line is a fault.
struct Ini {
    // sections maps a section name to its keys and values. faults keeps each line that broke the
    // format.
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::vector<std::string> faults;
};

// Strips a trailing '\r' so files with CRLF line ends read the same as LF ones. A repeated section
// header is a fault, and its later keys still go into the first copy of that section. A key line
// before any section, a line without '=', or a repeated key is a fault, and the first value is
// kept. Keys and values are not trimmed, and comment lines count as faults.
Ini read_ini(const std::string& text) {
    Ini ini;
    std::istringstream in(text);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            if (!ini.sections.emplace(section, std::map<std::string, std::string>{}).second) {
                ini.faults.push_back("section twice: " + line);
            }
            continue;
        }
        const auto eq = line.find('=');
        if (section.empty() || eq == std::string::npos ||
            !ini.sections[section].emplace(line.substr(0, eq), line.substr(eq + 1)).second) {
            ini.faults.push_back("bad line in [" + section + "]: " + line);
        }
    }
    return ini;
}

std::string object_section(const std::string& value) {
    // "0x1A00" -> "1A00"
    return value.size() == 6 && value.starts_with("0x") ? value.substr(2) : "?" + value;
}

TEST(Consumers, EdsReadsBackAsAConsistentIni) {
    gen::EdsInputs in;
    // Three receive and two transmit PDOs, with SDO objects split between two lists. The fixed
    // time argument keeps the text deterministic.
    in.receive = {{0x201, 2}, {0x202, 8}, {0x203, 1}};
    in.transmit = {{0x181, 4}, {0x182, 8}};
    in.sdo = gen::Build_SDO_Index({{0x2000, 3, 2}, {0x2000, 1, 1}, {0x2001, 0, 4}},
                                  {{0x2002, 10, 4}, {0x2001, 1, 2}});
    const auto ini = read_ini(gen::Eds_Text(in, {2024, 7, 16, 12, 30, 0}));
    EXPECT_EQ(ini.faults, std::vector<std::string>{});

    std::size_t listed = 0;
    for (const char* list : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        ASSERT_TRUE(ini.sections.contains(list)) << list;
        const auto& entries = ini.sections.at(list);
        // Each list holds SupportedObjects plus entries numbered 1 to its value, so it has count +
        // 1 keys. Each numbered entry must name a section that exists.
        const int count = std::stoi(entries.at("SupportedObjects"));
        EXPECT_EQ(entries.size(), static_cast<std::size_t>(count) + 1) << list;
        for (int n = 1; n <= count; ++n) {
            const auto object = object_section(entries.at(std::to_string(n)));
            EXPECT_TRUE(ini.sections.contains(object)) << list << " " << n << " " << object;
            ++listed;
        }
    }
    // The three lists together must name 29 objects.
    EXPECT_EQ(listed, 3u + 8u + 3u * 3u + 3u * 2u + 3u);

    // Every mapping entry names an existing sub-object of a data object.
    const std::regex mapping_section("^1[6A][0-9A-F]{2}sub([0-9]+)$");
    std::size_t entries = 0;
    for (const auto& [name, keys] : ini.sections) {
        std::smatch m;
        if (!std::regex_match(name, m, mapping_section) || m[1] == "0") {
            continue;
        }
        const auto& value = keys.at("DefaultValue");  // 0xIIIISSLL
        ASSERT_EQ(value.size(), 10u) << name;
        // The 4-digit index is kept as is, while the sub-index goes from hex to decimal to match
        // the section names. For example, "0x20000308" targets "2000sub3". The last two digits
        // must be "08".
        const auto target =
            value.substr(2, 4) + "sub" + std::to_string(std::stoi(value.substr(6, 2), nullptr, 16));
        EXPECT_TRUE(ini.sections.contains(target)) << name << " -> " << target;
        EXPECT_EQ(value.substr(8), "08") << name;
        ++entries;
    }
    // 23 is the sum of the PDO sizes given above: 2 + 8 + 1 for receive and 4 + 8 for transmit.
    // That is one mapping entry per unit of size.
    EXPECT_EQ(entries, 2u + 8u + 1u + 4u + 8u);

    // A record's SubNumber counts the sub-entries that follow it.
    std::map<std::string, int> subs;
    // Counts the sections named "<object>sub<n>" under each object name. An object with no such
    // sections counts 0, because subs[name] inserts a zero.
    for (const auto& [name, keys] : ini.sections) {
        if (const auto at = name.find("sub"); at != std::string::npos) {
            ++subs[name.substr(0, at)];
        }
    }
    for (const auto& [name, keys] : ini.sections) {
        if (const auto it = keys.find("SubNumber"); it != keys.end()) {
            EXPECT_EQ(std::stoi(it->second), subs[name]) << name;
        }
    }
}

// ---- The MIB module as managers load it ----

// Every object the module declares, with its OID (enterprise 58031).
std::map<std::string, std::string> mib_objects(const gen::MibInputs& in) {
    const std::string data = "1.3.6.1.4.1.58031.1.1.1";
    const std::string traps = "1.3.6.1.4.1.58031.1.1.2";
    std::map<std::string, std::string> oids = {
        {"tolvex", "1.3.6.1.4.1.58031"},
        {"identity", "1.3.6.1.4.1.58031.2"},
        {"gateway", "1.3.6.1.4.1.58031.1"},
        {"application", "1.3.6.1.4.1.58031.1.1"},
        {"data", data},
        {"hellostring", data + ".1"},
        {"countin", data + ".2"},
        {"countout", data + ".3"},
        {"bufferin", data + ".4"},
        {"bufferinval", data + ".4.9"},
        {"bufferout", data + ".5"},
        {"bufferoutval", data + ".5.9"},
        {"traps", traps},
        {"trapsval", traps + ".1"},
    };
    // The blocks numbered 1 to 8 exist in both buffers whatever the inputs.
    for (int b = 1; b <= 8; ++b) {
        oids["bufferinblk" + std::to_string(b)] = data + ".4." + std::to_string(b);
        oids["bufferoutblk" + std::to_string(b)] = data + ".5." + std::to_string(b);
    }
    for (std::size_t n = 1; n <= in.read.size(); ++n) {
        const auto& d = in.read[n - 1].description;
        oids[d.empty() ? "bufferinval" + std::to_string(n) : d] =
            data + ".4.9." + std::to_string(n);
        oids["trapval" + std::to_string(n)] = traps + ".1." + std::to_string(n);
    }
    for (std::size_t n = 1; n <= in.write.size(); ++n) {
        const auto& d = in.write[n - 1].description;
        oids[d.empty() ? "bufferoutval" + std::to_string(n) : d] =
            data + ".5.9." + std::to_string(n);
    }
    return oids;
}

// Small, typical, at the limits (256 values each way, the longest names the editor allows) and
// both data types.
std::vector<gen::MibInputs> mib_projects() {
    // Project 0 has no values at all. In project 2, read descriptions are empty when n is a
    // multiple of 3, and write descriptions when n is a multiple of 5. Project 3 uses 15-character
    // names.
    std::vector<gen::MibInputs> projects(4);
    projects[1].read = {{"temp1", true}, {"", false}, {"level", false}};
    projects[1].write = {{"setpoint", true}, {"", false}};
    for (int n = 1; n <= 256; ++n) {
        projects[2].read.push_back({n % 3 == 0 ? "" : "r" + std::to_string(n), n % 2 == 0});
        projects[2].write.push_back({n % 5 == 0 ? "" : "w" + std::to_string(n), n % 2 == 1});
    }
    projects[3].read = {{"abcdefghijklmno", true}, {"zZ9", false}};
    projects[3].write = {{"pqrstuvwxyzABCD", false}};
    return projects;
}

// Lines "NAME OID" or "\"NAME\" \"OID\"" into a map.
std::map<std::string, std::string> name_oid_lines(const std::string& text) {
    std::map<std::string, std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // The regex is compiled once. It allows optional quotes and an optional leading dot on the
        // OID. Lines of any other shape are ignored, and a name seen twice keeps its last OID.
        static const std::regex pair("^\"?([A-Za-z][A-Za-z0-9-]*)\"?\\s+\"?\\.?([0-9.]+)\"?$");
        if (std::regex_match(line, m, pair)) {
            found[m[1]] = m[2];
        }
    }
    return found;
}

// Only the expected names are checked, and extra names in found are ignored. Each missing or wrong
// name is a non-fatal failure, so one run lists them all.
void expect_resolved(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& found, const std::string& consumer) {
    for (const auto& [name, oid] : expected) {
        const auto it = found.find(name);
        if (it == found.end()) {
            ADD_FAILURE() << consumer << " does not resolve " << name;
        } else {
            EXPECT_EQ(it->second, oid) << consumer << ": " << name;
        }
    }
}

TEST(Consumers, SmilintReportsNothingUpToLevelThree) {
    fs::path base;
    if (const auto why = mib_consumer_missing("smilint", "smitools", base); !why.empty()) {
        GTEST_SKIP() << why;
    }
    for (const auto& inputs : mib_projects()) {
        test::TempDir dir;
        const auto file = dir / "GATEWAY.mib";
        test::Write_File(file, gen::Mib_Text(inputs));
        // Level 3 is stricter than the level 2 used above, and still nothing may be reported.
        const auto r = run("SMIPATH=" + quoted(base) + " smilint -s -l 3 " + quoted(file));
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Consumers, SnmptranslateResolvesEveryObject) {
    fs::path base;
    if (const auto why = mib_consumer_missing("snmptranslate", "snmp", base); !why.empty()) {
        GTEST_SKIP() << why;
    }
    for (const auto& inputs : mib_projects()) {
        test::TempDir dir;
        fs::create_directories(dir / "mibs");
        test::Write_File(dir / "mibs" / "GATEWAY.mib", gen::Mib_Text(inputs));
        // Its own persistent folder and no configuration of the machine: the tool writes nothing
        // outside the test's folder.
        const auto r = run("SNMP_PERSISTENT_DIR=" + quoted(dir / "state") +
                           " SNMPCONFPATH=" + quoted(dir / "state") + " MIBS= snmptranslate -M " +
                           quoted(fs::path(base.string() + ":" + (dir / "mibs").string())) +
                           " -m GATEWAY -Tz");
        EXPECT_EQ(r.status, 0) << r.output;
        // A module that fails to load can still end with status 0, so the output is also searched
        // for "Cannot".
        EXPECT_EQ(r.output.find("Cannot"), std::string::npos) << r.output;
        expect_resolved(mib_objects(inputs), name_oid_lines(r.output), "snmptranslate");
    }
}

TEST(Consumers, MibdumpCompilesTheModule) {
    fs::path base;
    if (const auto why = mib_consumer_missing("mibdump", "python3-pysmi", base); !why.empty()) {
        GTEST_SKIP() << why;
    }
    for (const auto& inputs : mib_projects()) {
        test::TempDir dir;
        fs::create_directories(dir / "mibs");
        test::Write_File(dir / "mibs" / "GATEWAY.mib", gen::Mib_Text(inputs));
        // --rebuild and a cache folder inside the test's folder make each run compile the module
        // afresh.
        const auto r =
            run("mibdump --mib-source=file://" + base.string() + " --mib-source=file://" +
                (dir / "mibs").string() +
                " --destination-format=json --destination-directory=" + quoted(dir / "out") +
                " --cache-directory=" + quoted(dir / "cache") + " --rebuild GATEWAY");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Created/updated MIBs: GATEWAY"), std::string::npos) << r.output;
        // Nothing but spaces may follow "Failed MIBs:" on that line.
        EXPECT_TRUE(std::regex_search(r.output, std::regex("Failed MIBs: *\r?\n"))) << r.output;
        // The JSON names each object with its "oid".
        const auto json = test::Read_File(dir / "out" / "GATEWAY.json");
        std::map<std::string, std::string> found;
        // The regex expects each object's "name" key to come right before its "oid" key.
        static const std::regex object(
            "\"([A-Za-z][A-Za-z0-9-]*)\": \\{\\s*\"name\": \"[^\"]*\",\\s*\"oid\": \"([0-9.]+)\"");
        for (std::sregex_iterator it(json.begin(), json.end(), object), end; it != end; ++it) {
            found[(*it)[1]] = (*it)[2];
        }
        expect_resolved(mib_objects(inputs), found, "mibdump");
    }
}

TEST(Consumers, NetSnmpModuleStoreMountsEveryObject) {
    const fs::path js = CONSUMERS_JS_DIR;
    if (!have_tool("node")) {
        GTEST_SKIP() << "node (Debian package nodejs) is not installed";
    }
    // The net-snmp package must be installed next to the scripts in CONSUMERS_JS_DIR, where
    // load-mib.js can find it.
    if (!fs::exists(js / "node_modules" / "net-snmp")) {
        GTEST_SKIP() << "npm net-snmp is not installed in " << js
                     << " (scripts/install-deps.sh runs npm ci there)";
    }
    for (const auto& inputs : mib_projects()) {
        test::TempDir dir;
        const auto file = dir / "GATEWAY.mib";
        test::Write_File(file, gen::Mib_Text(inputs));
        const auto r = run("node " + quoted(js / "load-mib.js") + " " + quoted(file) + " GATEWAY");
        EXPECT_EQ(r.status, 0) << r.output;
        // A module loaded with failed mounts can still exit 0, so the output is searched for
        // "Unable to mount" as well.
        EXPECT_EQ(r.output.find("Unable to mount"), std::string::npos) << r.output;
        expect_resolved(mib_objects(inputs), name_oid_lines(r.output), "net-snmp");
    }
}

// ---- The EDS as a CANopen master and the CiA 306 checker read it ----

struct EdsProject {
    // name labels each project's failures through SCOPED_TRACE.
    const char* name;
    gen::EdsInputs inputs;
};

// Small, typical, at the limits (30 PDOs each way, 8 bytes each; sub-indexes up to 254; an index
// with gaps), a plain variable at sub-index 0 and every object size.
std::vector<EdsProject> eds_projects() {
    std::vector<EdsProject> projects;
    projects.push_back({"empty", {}});
    gen::EdsInputs typical;
    typical.receive = {{0x201, 2}, {0x202, 8}};
    typical.transmit = {{0x181, 4}};
    typical.sdo = gen::Build_SDO_Index({{0x2000, 3, 2}, {0x2000, 1, 1}, {0x2001, 0, 4}},
                                       {{0x2002, 10, 4}, {0x2002, 17, 2}, {0x2000, 2, 1}});
    projects.push_back({"typical", typical});
    gen::EdsInputs limits;
    std::vector<gen::SdoObject> read;
    std::vector<gen::SdoObject> write;
    // Receive PDOs all have size 8. Transmit sizes cycle 1 to 8 as i % 8 + 1.
    for (int i = 0; i < 30; ++i) {
        limits.receive.push_back({0x200 + i, 8});
        limits.transmit.push_back({0x180 + i, 1 + i % 8});
    }
    // Sub-indexes 1 to 254 of 0x5FFF alternate between the lists, even ones read and odd ones
    // write. Sizes follow sub % 3: 0 gives 1, 1 gives 2 and 2 gives 4.
    for (int sub = 1; sub <= 254; ++sub) {
        (sub % 2 == 0 ? read : write)
            .push_back({0x5FFF, sub,
                        sub % 3 == 0   ? 1
                        : sub % 3 == 1 ? 2
                                       : 4});
    }
    // In 0x3000 only sub-indexes 254 and 16 are given, which leaves gaps. 0x3001 has only
    // sub-index 0.
    read.push_back({0x3000, 254, 1});
    write.push_back({0x3000, 16, 4});
    write.push_back({0x3001, 0, 1});
    limits.sdo = gen::Build_SDO_Index(read, write);
    projects.push_back({"limits", limits});
    return projects;
}

std::string eds_validator(const char* name) {
    const auto path = fs::path(VALIDATORS_DIR) / name;
    // An empty string means the validator is not in VALIDATORS_DIR.
    return fs::exists(path) ? path.string() : std::string();
}

TEST(Consumers, CanopenAndDcfchkAcceptTheEdsWithoutWarning) {
    if (!have_tool("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    for (const char* validator : {"eds-canopen", "eds-dcfchk"}) {
        const auto tool = eds_validator(validator);
        if (tool.empty()) {
            // A missing validator skips only itself, since GTEST_SKIP would end the whole test.
            // The printed line copies gtest's skip marker.
            std::cout << "[  SKIPPED ] " << validator << " is not in " << VALIDATORS_DIR << "\n";
            continue;
        }
        for (const auto& project : eds_projects()) {
            SCOPED_TRACE(std::string(validator) + " " + project.name);
            test::TempDir dir;
            const auto file = dir / "device.eds";
            test::Write_File(file, gen::Eds_Text(project.inputs, {2024, 7, 16, 12, 30, 0}));
            const auto r = run(quoted(fs::path(tool)) + " " + quoted(file));
            EXPECT_EQ(r.status, 0) << r.output;
            std::string lower = r.output;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The output is lowered first, so "Warning" or "WARNING" in any case fails the test.
            EXPECT_EQ(lower.find("warning"), std::string::npos) << r.output;
        }
    }
}

// A master sees each manufacturer object with the sub-indexes the project gave it.
TEST(Consumers, CanopenReadsTheSdoObjectsAsWritten) {
    if (!have_tool("python3") || eds_validator("eds-canopen").empty()) {
        GTEST_SKIP() << "python3 or the canopen library in " << VALIDATORS_DIR << " is missing";
    }
    for (const auto& project : eds_projects()) {
        SCOPED_TRACE(project.name);
        std::string expected;
        for (const auto& entry : project.inputs.sdo) {
            char index[8];
            std::snprintf(index, sizeof index, "0x%04X", entry.Index);
            expected += index;
            // An entry whose only sub-index is 0 is listed as " VAR". Any other entry lists its
            // sub-indexes plus 0, ascending and comma-separated. For example, sub-indexes 3 and 1
            // give "0x2000 0,1,3".
            if (entry.Sub_Indexs.size() == 1 && entry.Sub_Indexs.front().Sub == 0) {
                expected += " VAR\n";
                continue;
            }
            std::set<int> subs = {0};
            for (const auto& s : entry.Sub_Indexs) {
                subs.insert(s.Sub);
            }
            std::string list;
            for (const int s : subs) {
                list += (list.empty() ? " " : ",") + std::to_string(s);
            }
            expected += list + "\n";
        }
        // The script lists the objects by index.
        std::vector<std::string> sorted_lines;
        std::istringstream lines(expected);
        for (std::string line; std::getline(lines, line);) {
            sorted_lines.push_back(line);
        }
        // Indexes are printed as fixed-width 4-digit upper-case hex, so sorting the lines as text
        // sorts them by index.
        std::sort(sorted_lines.begin(), sorted_lines.end());
        expected.clear();
        for (const auto& line : sorted_lines) {
            expected += line + "\n";
        }
        test::TempDir dir;
        const auto file = dir / "device.eds";
        test::Write_File(file, gen::Eds_Text(project.inputs, {2024, 7, 16, 12, 30, 0}));
        // The script lies in the folder above CONSUMERS_JS_DIR and is given VALIDATORS_DIR as its
        // first argument. Its whole output must match the expected listing exactly.
        const auto r =
            run("python3 " + quoted(fs::path(CONSUMERS_JS_DIR).parent_path() / "eds_objects.py") +
                " " + quoted(fs::path(VALIDATORS_DIR)) + " " + quoted(file));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, expected);
    }
}

}  // namespace
