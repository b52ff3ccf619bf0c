/*
 * Holds the table of commands and the dispatcher that picks one by its first argument. Run answers
 * --version and --help itself, looks the name up in Commands(), and passes the remaining arguments
 * to that command's run function, unless "--help" appears among them, in which case it prints that
 * command's usage instead. Help output is built from the same table, so each entry's name, usage
 * and summary appear in table order.
 */
#include "cli/commands.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "app/profile.h"
#include "cli/cmd_bacnet.h"
#include "cli/cmd_check.h"
#include "cli/cmd_compile.h"
#include "cli/cmd_generators.h"
#include "cli/cmd_gsd.h"
#include "cli/cmd_mbus.h"
#include "cli/cmd_opcua.h"
#include "cli/cmd_readers.h"
#include "cli/cmd_scan.h"
#include "cli/cmd_update.h"
#include "lang/text_table.h"

namespace cli {

namespace {

// Refuses any argument; the status follows the output stream, so a failed write gives kExitFailed.
int lang_template(std::span<const std::string_view> args, Io io) {
    if (!args.empty()) {
        io.err << "lang-template takes no arguments\n";
        return kExitUsage;
    }
    io.out << core::lang::Lang_Template();
    return io.out.good() ? kExitOk : kExitFailed;
}

std::string usage_line(const Command& c) {
    // The name alone when a command has no usage text, as for lang-template; otherwise e.g. "check
    // PROJECT_DIR".
    std::string line(c.name);
    if (!c.usage.empty()) {
        line += " " + std::string(c.usage);
    }
    return line;
}

// COMMAND --help: that command's usage and summary.
void print_usage(const Command& c, std::ostream& out) {
    out << "Usage: configurator-cli " << usage_line(c) << "\n\n" << c.summary << '\n';
}

// Lists every entry of Commands(), so a command added to the table appears here without further
// change.
void print_help(std::ostream& out) {
    out << "Usage: configurator-cli COMMAND [ARGUMENTS]\n"
        << "       configurator-cli --version | --help\n\n"
        << "Headless front end of the " << core::app::kSoftwareCode << " configurator.\n\n"
        << "Commands (COMMAND --help prints one command's usage):\n";
    for (const auto& c : Commands()) {
        out << "  " << usage_line(c) << "\n      " << c.summary << '\n';
    }
    out << "\nExit status: 0 success, 1 refused or failed, 2 bad usage.\n";
}

}  // namespace

const std::vector<Command>& Commands() {
    // Built once on first call. Run takes the first entry whose name matches, so names must be
    // unique; entry order is also the order shown in help.
    static const std::vector<Command> commands = {
        {"lang-template", "",
         "Write the built-in English text table to standard output as a language file.",
         lang_template},
        {"read-eds", "FILE", "Read an EtherNet/IP EDS file and write its connections as JSON.",
         Read_Eds},
        {"read-scl", "FILE", "Read an IEC 61850 SCL file and write its IED model as JSON.",
         Read_Scl},
        {"decode-mbus", "HEX", "Decode a wired M-Bus telegram (long frame) and write it as JSON.",
         Decode_MBus},
        {"decode-wmbus", "HEX [--key HEX] [--module telit|radiocrafts]",
         "Decode a received wireless M-Bus datagram (RSSI byte last) and write it as JSON.",
         Decode_WMBus},
        {"scan-mbus",
         "(--address IP | --serial DEVICE) [--secondary] [--baud N] [--parity P] [...]",
         "Scan a wired M-Bus through a converter's analyzer mode, or through a local level "
         "converter on a serial port; meters and records as JSON.",
         Scan_MBus},
        {"listen-wmbus", "--address IP --mode S|T|N1|N2|C --seconds N [--key ID=HEX ...]",
         "Listen through a converter's radio module; meters heard and their records as JSON.",
         Listen_WMBus},
        {"browse-opcua",
         "URL [--user NAME --password TEXT] [--security none|sign|sign-encrypt] [--policy NAME]",
         "Browse an OPC UA server through OPC_UA_Search.so; the variables found as JSON.",
         Browse_OPC_UA},
        {"gsd", "PROJECT_DIR OUTPUT [--force]",
         "Write the PROFIBUS GSD file of a project (\".gsd\" appended unless OUTPUT ends so).",
         Gsd},
        {"gsdml", "PROJECT_DIR OUTPUT_DIR [--user-part TEXT] [--force]",
         "Write the PROFINET GSDML file of a project into OUTPUT_DIR, named by the GSDML rule.",
         Gsdml},
        {"eds", "PROJECT_DIR OUTPUT [--force]",
         "Write the CANopen EDS file of a project (PDO_CANopen.xml, SDO_Server_CANopen.xml).", Eds},
        {"mib", "PROJECT_DIR OUTPUT [--force]",
         "Write the SNMP MIB module of a project (SNMP_Trap.xml).", Mib},
        {"ede", "PROJECT_DIR OUTPUT [--force]",
         "Write the BACnet EDE file of a project (\".csv\" appended unless OUTPUT ends so).", Ede},
        {"import-ede",
         "PROJECT_DIR EDE_FILE --device KEY [--read|--write] [--all | --object TYPE:INSTANCE ...]",
         "Append objects of a BACnet EDE file to the project's BACnet master rules.", Import_Ede},
        {"check", "PROJECT_DIR",
         "Check each project file as its window's OK does; print the first failure of each.",
         Check},
        {"compile", "PROJECT_DIR",
         "Check the payload sizes, then write bin/bank1.bin and bin/bank2.bin of a project.",
         Compile},
        {"update",
         "PROJECT_DIR --address IP [--option firmware+configuration|firmware|configuration] "
         "[--no-readback]",
         "Compile when the image is missing or out of date, then update one device as the "
         "update window does; the result as JSON.",
         Update},
        {"provision",
         "PROJECT_DIR --devices FILE.csv [--jobs N] [--dry-run] [--log FILE] [--option ...] "
         "[--no-readback]",
         "Give every device of a CSV list its own values, compile and update it, N at a time; "
         "a table of the results.",
         Provision},
    };
    return commands;
}

int Run(std::span<const std::string_view> args, Io io) {
    // With no arguments, help goes to standard error with the usage status, unlike an explicit
    // --help, which goes to standard output and succeeds.
    if (args.empty()) {
        print_help(io.err);
        return kExitUsage;
    }
    const auto first = args.front();
    if (first == "--version") {
        io.out << core::app::kSoftwareCode << ' ' << core::app::kProgramVersion << '\n';
        return kExitOk;
    }
    if (first == "--help" || first == "-h") {
        print_help(io.out);
        return kExitOk;
    }
    for (const auto& c : Commands()) {
        if (c.name == first) {
            const auto rest = args.subspan(1);
            // Any argument equal to "--help" after the command name triggers this, wherever it
            // appears, and the command itself is not run.
            if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
                print_usage(c, io.out);
                return kExitOk;
            }
            // The command sees only the arguments after its name.
            return c.run(rest, io);
        }
    }
    // Only the first argument is named; the rest are not looked at.
    io.err << "configurator-cli: unknown command '" << first << "' (see --help)\n";
    return kExitUsage;
}

}  // namespace cli
