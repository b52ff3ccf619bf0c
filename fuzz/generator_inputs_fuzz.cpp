// The project files the description-file generators read come from other editors and may be
// edited by hand: whatever they hold, each generator either refuses them with a message or gives
// lines without line breaks of their own, within the limits of the file it writes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "generators/ede.h"
#include "generators/eds.h"
#include "generators/gsdml.h"
#include "generators/mib.h"
#include "lang/text_table.h"

namespace {

namespace fs = std::filesystem;
namespace gen = core::generators;

void check_lines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) {
            std::abort();
        }
    }
}

// One folder for the whole run: every input replaces the project files in it; removed at exit.
struct Project {
    Project() {
        std::string pattern = (fs::temp_directory_path() / "fuzzgen.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
    }
    ~Project() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

const fs::path& project() {
    static const Project p;
    return p.dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = project();
    for (const char* name : {"ParGen.xml", "PDO_CANopen.xml", "SDO_Server_CANopen.xml",
                             "SNMP_Trap.xml", "BACnet_Slave_SetAccess.xml"}) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    check_lines(gen::Gsdml_Lines(gen::Read_Gsdml_Inputs(dir / "ParGen.xml")));

    const auto& texts = core::lang::Builtin_Table();

    const auto eds = gen::Read_Eds_Inputs(dir, texts);
    if (eds.error.empty()) {
        if (eds.inputs.receive.size() > gen::kEdsMaxPdos ||
            eds.inputs.transmit.size() > gen::kEdsMaxPdos) {
            std::abort();
        }
        check_lines(gen::Eds_Lines(eds.inputs, {}));
    }

    const auto mib = gen::Read_Mib_Inputs(dir, texts);
    if (mib.error.empty()) {
        if (mib.inputs.read.size() > gen::kMibMaxValues ||
            mib.inputs.write.size() > gen::kMibMaxValues) {
            std::abort();
        }
        // The MIB writes each description as the file gives it (an invalid one makes a module
        // that compilers reject), so only a file without line breaks in its descriptions must
        // give lines without them.
        const auto has_break = [](const std::vector<gen::MibValue>& list) {
            return std::any_of(list.begin(), list.end(), [](const gen::MibValue& v) {
                return v.description.find_first_of("\r\n") != std::string::npos;
            });
        };
        const auto lines = gen::Mib_Lines(mib.inputs);
        if (!has_break(mib.inputs.read) && !has_break(mib.inputs.write)) {
            check_lines(lines);
        }
    }

    const auto ede = gen::Read_Ede_Rules(dir, texts);
    if (ede.error.empty()) {
        const auto objects =
            gen::Ede_Objects(gen::Read_Ede_Parameters(dir / "ParGen.xml"), ede.rules);
        if (objects.size() != ede.rules.size()) {
            std::abort();
        }
    }
    return 0;
}
