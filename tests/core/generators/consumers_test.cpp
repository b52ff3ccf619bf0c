// The generated files read back by the parsers of the tools that consume them: smilint for the
// MIB, xmllint for the GSDML, and an INI reader for the EDS. A test skips, saying why, when its
// tool or the modules it needs are missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

struct Run {
    int status = -1;
    std::string output;  // standard output and error together
};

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

bool have_tool(const std::string& name) {
    return run("command -v " + name).status == 0;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The folder holding the SMIv2 base modules: the shared samples, else $SMIPATH; empty if neither
// has them.
fs::path mib_base() {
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
    if (const char* path = std::getenv("SMIPATH"); path != nullptr && complete(path)) {
        return path;
    }
    return {};
}

TEST(Consumers, SmilintLoadsTheMibWithoutErrors) {
    if (!have_tool("smilint")) {
        GTEST_SKIP() << "smilint (Debian package smitools) is not installed";
    }
    const auto base = mib_base();
    if (base.empty()) {
        GTEST_SKIP() << "the SMIv2 base modules SNMPv2-SMI and SNMPv2-TC are not in " << SAMPLES_DIR
                     << "/mib-base nor in $SMIPATH";
    }
    gen::MibInputs in;
    in.read = {{"temp1", true}, {"", false}, {"level", false}};
    in.write = {{"setpoint", true}, {"", false}};
    for (const auto& inputs : {gen::MibInputs{}, in}) {
        test::TempDir dir;
        const auto file = dir / "GATEWAY.mib";
        test::Write_File(file, gen::Mib_Text(inputs));
        // Severities 0 to 2 are errors: the module would not load in a strict manager.
        const auto r = run("SMIPATH=" + quoted(base) + " smilint -s -l 2 " + quoted(file));
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

// Rules that pass the agent editor's check describe a module that smilint accepts: the
// descriptions become object names, so the editor's character rules are what keeps them legal.
TEST(Consumers, AgentRulesThatPassTheCheckGiveALoadableMib) {
    if (!have_tool("smilint")) {
        GTEST_SKIP() << "smilint (Debian package smitools) is not installed";
    }
    const auto base = mib_base();
    if (base.empty()) {
        GTEST_SKIP() << "the SMIv2 base modules are not in " << SAMPLES_DIR
                     << "/mib-base nor in $SMIPATH";
    }
    namespace snmp = core::rules::snmp;
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    snmp::AgentRules rules;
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
    fill(rules.read, 1, true, "Int", "16", "temp1");
    fill(rules.read, 2, true, "String", "16", "deviceName");
    fill(rules.read, 3, true, "Int", "8", "z9");
    fill(rules.write, 1, false, "Int", "32", "setpoint");
    fill(rules.write, 2, false, "String", "4", "label");
    ASSERT_FALSE(snmp::Agent_Check(rules, texts));

    test::TempDir dir;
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
    for (const auto& inputs : {gen::GsdmlInputs{}, gen::GsdmlInputs{100, 200, "gw<1>&\"a\""}}) {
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
        auto read_back = name.output;
        if (!read_back.empty() && read_back.back() == '\n') {
            read_back.pop_back();
        }
        EXPECT_EQ(read_back, inputs.name);
    }
}

// A plain INI reader: sections of key=value lines; every other non-blank line is a fault.
struct Ini {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::vector<std::string> faults;
};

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
        const int count = std::stoi(entries.at("SupportedObjects"));
        EXPECT_EQ(entries.size(), static_cast<std::size_t>(count) + 1) << list;
        for (int n = 1; n <= count; ++n) {
            const auto object = object_section(entries.at(std::to_string(n)));
            EXPECT_TRUE(ini.sections.contains(object)) << list << " " << n << " " << object;
            ++listed;
        }
    }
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
        const auto target =
            value.substr(2, 4) + "sub" + std::to_string(std::stoi(value.substr(6, 2), nullptr, 16));
        EXPECT_TRUE(ini.sections.contains(target)) << name << " -> " << target;
        EXPECT_EQ(value.substr(8), "08") << name;
        ++entries;
    }
    EXPECT_EQ(entries, 2u + 8u + 1u + 4u + 8u);

    // A record's SubNumber counts the sub-entries that follow it.
    std::map<std::string, int> subs;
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

}  // namespace
