/*
 * Runs the import-ede command: it parses the arguments into Options, checks the project folder,
 * the EDE file and the device key, and marks which EDE objects to import and in which directions.
 * It then loads the BACnet master rules, appends the chosen objects and saves them. Any failed
 * check prints one message and returns before the rules file is written. Usage errors return
 * kExitUsage; all other failures return kExitFailed.
 */
#include "cli/cmd_bacnet.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "cli/cli_text_table.h"
#include "common/number.h"
#include "readers/ede_reader.h"
#include "rules/bacnet.h"

namespace cli {

namespace {

namespace fs = std::filesystem;
namespace bacnet = core::rules::bacnet;

// Indices into the text table for the messages printed when the rules have no room left or the
// device key is rejected.
constexpr int kTextNoRows = 1696;
constexpr int kTextBadIP = 1416;
constexpr int kTextBadSlaveID = 1417;

// The parsed command line. An empty objects set makes every object of the EDE file a candidate,
// and the set drops repeated --object values.
struct Options {
    fs::path project;
    fs::path ede;
    std::string device;
    bool has_device = false;
    bool read_only = false;
    bool write_only = false;
    bool all = false;
    std::set<std::pair<int, int>> objects;  // (object type, instance)
};

// TYPE:INSTANCE, both whole numbers.
bool parse_object(std::string_view text, std::pair<int, int>& object) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    // Both halves go through Str_To_Int_Def, split at the first colon only.
    object = {core::Str_To_Int_Def(text.substr(0, colon)),
              core::Str_To_Int_Def(text.substr(colon + 1))};
    // A pair is accepted only when both numbers are non-negative, so "8:12" yields (8, 12); text
    // without a colon was already rejected above.
    return object.first >= 0 && object.second >= 0;
}

int usage(Io io, const std::string& why) {
    io.err << "import-ede: " << why << " (see import-ede --help)\n";
    return kExitUsage;
}

}  // namespace

int Import_Ede(std::span<const std::string_view> args, Io io) {
    Options o;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--read") {
            o.read_only = true;
        } else if (a == "--write") {
            o.write_only = true;
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--device" || a == "--object") {
            // Both options consume the next argument, so when the option is last its value is
            // missing and the command stops.
            if (i + 1 >= args.size()) {
                return usage(io, std::string(a) + " needs a value");
            }
            const std::string_view value = args[++i];
            if (a == "--device") {
                o.device = std::string(value);
                o.has_device = true;
                // Skips the object parsing below, which only --object needs.
                continue;
            }
            std::pair<int, int> object;
            if (!parse_object(value, object)) {
                return usage(io, "--object takes TYPE:INSTANCE, got '" + std::string(value) + "'");
            }
            o.objects.insert(object);
        } else if (a.starts_with("--")) {
            return usage(io, "unknown option '" + std::string(a) + "'");
        } else {
            positional.push_back(a);
        }
    }
    // Conflicts are checked only after every argument is read, so the order of options does not
    // matter.
    if (positional.size() != 2) {
        return usage(io, "needs PROJECT_DIR and EDE_FILE");
    }
    if (o.read_only && o.write_only) {
        return usage(io, "--read and --write exclude each other");
    }
    if (o.all && !o.objects.empty()) {
        return usage(io, "--all and --object exclude each other");
    }
    if (!o.has_device) {
        return usage(io, "needs --device KEY (the IP address or slave ID of the device)");
    }
    o.project = fs::path(positional[0]);
    o.ede = fs::path(positional[1]);
    const auto texts = Text_Table();
    if (!fs::is_directory(o.project)) {
        io.err << "import-ede: " << o.project.string() << " is not a folder\n";
        return kExitFailed;
    }
    std::error_code ec;
    if (!fs::is_regular_file(o.ede, ec)) {
        io.err << "import-ede: cannot read " << o.ede.string() << '\n';
        return kExitFailed;
    }
    // The variant decides the key the rules need, as in the import window.
    const int variant = bacnet::Read_BACnet_Type(o.project).value_or(bacnet::kBACnetIP);
    if (!bacnet::Valid_Device_Key(variant, o.device)) {
        io.err << texts[variant == bacnet::kBACnetIP ? kTextBadIP : kTextBadSlaveID] << '\n';
        return kExitFailed;
    }
    auto ede = core::readers::Read_EDE_File(o.ede);
    if (ede.vars.empty()) {
        io.err << core::readers::EDE_Problem_Message(ede, texts) << '\n';
        return kExitFailed;
    }
    std::size_t chosen = 0;
    for (auto& v : ede.vars) {
        // Read is on unless --write was given. Write also needs the object to be commandable, so
        // with --write a named object that is not commandable counts for nothing.
        v.import = o.objects.empty() || o.objects.contains({v.object_type, v.object_instance});
        v.read = !o.write_only;
        v.write = !o.read_only && v.commandable;
        chosen += v.import && (v.read || v.write) ? 1 : 0;
    }
    if (chosen == 0) {
        // Objects named with --write that only lack the commandable flag: say so, so the user
        // is not sent looking for a typing mistake in TYPE:INSTANCE.
        std::string not_writable;
        // Nothing was chosen, so every imported object under --write with named objects failed
        // only on commandability, and each of them is listed.
        for (const auto& v : ede.vars) {
            if (o.write_only && v.import && !o.objects.empty()) {
                not_writable += (not_writable.empty() ? "" : ", ") + std::to_string(v.object_type) +
                                ":" + std::to_string(v.object_instance);
            }
        }
        if (!not_writable.empty()) {
            io.err << "import-ede: " << not_writable << " of " << o.ede.string()
                   << " cannot be written: the EDE file does not list it as commandable\n";
        } else {
            io.err << "import-ede: no object of " << o.ede.string() << " was chosen\n";
        }
        return kExitFailed;
    }
    bacnet::BACnetAccessRules set;
    set.Reset(variant);
    const fs::path file = o.project / bacnet::kMasterFile;
    // The rules are written back whole: a file that was not read whole stays as it is.
    const auto loaded = bacnet::Load_Rules(set, file);
    if (loaded.file.Is_Damaged()) {
        io.err << core::Damaged_File_Message(texts, file, loaded.file) << '\n';
        return kExitFailed;
    }
    if (loaded.file.state == core::FileState::Partial) {
        io.err << core::Read_In_Part_Message(texts, file, loaded.file) << '\n';
        return kExitFailed;
    }
    const auto result = bacnet::Import_EDE(set, ede.vars, o.device);
    // An overflow stops before Save_Rules, so the file on disk stays as it was.
    if (result.overflow) {
        io.err << texts[kTextNoRows] << '\n';
        return kExitFailed;
    }
    // Save_Rules signals success with an empty string; any other text is printed after the file
    // path.
    if (const std::string failure = bacnet::Save_Rules(set, file); !failure.empty()) {
        io.err << "import-ede: " << file.string() << ": " << failure << '\n';
        return kExitFailed;
    }
    // The total comes first: 3 read and 2 write give "5 rules added (3 read, 2 write)".
    io.out << result.read_added + result.write_added << " rules added (" << result.read_added
           << " read, " << result.write_added << " write) to " << file.string() << '\n';
    return kExitOk;
}

}  // namespace cli
