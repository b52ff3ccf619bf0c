/*
 * Pairs each field-bus project file with a headless check. The check builds the member's tables,
 * loads the file as its window does and runs the window's OK check. The member template covers
 * members that read only their own file. DMX also reads the channels of ParGen.xml, and the offset
 * check reads the DeviceNet network file together with its offset file. A failure becomes its
 * message plus the list it concerns: the failing grid's section, or the grid's name when the
 * section is empty.
 */
#include "rules/fieldbus_files.h"

#include "rules/can.h"
#include "rules/canopen.h"
#include "rules/devicenet.h"
#include "rules/dmx.h"
#include "rules/j1939_nmea.h"

namespace core::rules {

namespace {

namespace fs = std::filesystem;

using Loader = app::RuleLoadReport (*)(MemberRules&, const fs::path&);
using Checker = std::optional<CheckFailure> (*)(const MemberRules&, const lang::TextTable&);

app::RuleLoadReport plain_load(MemberRules& rules, const fs::path& file) {
    return rules.Load(file);
}

std::optional<FileCheckFailure> failure(const MemberRules& rules,
                                        const std::optional<CheckFailure>& f) {
    if (!f) {
        return std::nullopt;
    }
    // The failure's grid index selects a grid of the member's schema; at() throws when the index
    // lies outside the schema's grids.
    const auto& grid = *rules.Schema().grids.at(static_cast<std::size_t>(f->grid));
    return FileCheckFailure{f->message,
                            std::string(grid.section.empty() ? grid.name : grid.section)};
}

template <const MemberSchema& (*Member)(), Loader Load, Checker Check>
std::optional<FileCheckFailure> member(const fs::path& project_dir, const lang::TextTable& texts) {
    MemberRules rules(Member());
    // The load report is dropped, so only the check's result reaches the caller.
    Load(rules, project_dir / Member().file);
    return failure(rules, Check(rules, texts));
}

std::optional<FileCheckFailure> dmx_file(const fs::path& project_dir,
                                         const lang::TextTable& texts) {
    MemberRules rules(dmx::Member());
    // The channels read from ParGen.xml go to the loader together with the DMX file itself.
    dmx::Load(rules, dmx::Channels(project_dir / "ParGen.xml"), project_dir / dmx::kFile);
    return failure(rules, dmx::Check(rules, texts));
}

// The offset window checks the slaves of the network file with their offsets.
std::optional<FileCheckFailure> offset_file(const fs::path& project_dir,
                                            const lang::TextTable& texts) {
    auto slaves = devicenet::Load_Slave_DN(project_dir / devicenet::kNetFile);
    devicenet::Load_Offset_Slave_DN(project_dir / devicenet::kOffsetFile, slaves);
    const auto f = devicenet::Check_Data(slaves, texts);
    if (!f) {
        return std::nullopt;
    }
    // One line per file: the window's line break becomes a blank.
    std::string message;
    // A "\n\r" pair (line feed, then carriage return) becomes one blank, and the loop skips its
    // second character: "A\n\rB" gives "A B".
    for (std::size_t at = 0; at < f->message.size(); ++at) {
        if (f->message.compare(at, 2, "\n\r") == 0) {
            message += ' ';
            ++at;
        } else {
            message += f->message[at];
        }
    }
    // The list name is fixed here because the slaves do not come from a grid schema.
    return FileCheckFailure{message, "ByteOUT"};
}

// Each entry's run is a plain function pointer, so each use of the member template fixes its
// schema, loader and check at compile time.
constexpr FileCheck kChecks[] = {
    {can::kReceiveFile, member<can::Receive_Member, can::Load_Receive, can::Check_Receive>},
    {can::kTransmitFile, member<can::Transmit_Member, can::Load_Transmit, can::Check_Transmit>},
    {canopen::kPDOFile, member<canopen::PDO_Member, plain_load, canopen::Check_PDO>},
    {canopen::kSDOClientFile,
     member<canopen::SDO_Client_Member, plain_load, canopen::Check_SDO_Client>},
    {canopen::kSDOServerFile,
     member<canopen::SDO_Server_Member, plain_load, canopen::Check_SDO_Server>},
    {devicenet::kOffsetFile, offset_file},
    {devicenet::kNetFile, member<devicenet::Net_Member, plain_load, devicenet::Check_Net>},
    {dmx::kFile, dmx_file},
    {j1939_nmea::kReceiveJ1939File,
     member<j1939_nmea::Receive_J1939_Member, plain_load, j1939_nmea::Check_Receive_J1939>},
    {j1939_nmea::kTransmitJ1939File,
     member<j1939_nmea::Transmit_J1939_Member, j1939_nmea::Load_Transmit_J1939,
            j1939_nmea::Check_Transmit_J1939>},
    {j1939_nmea::kReceiveNMEAFile,
     member<j1939_nmea::Receive_NMEA_Member, plain_load, j1939_nmea::Check_Receive_NMEA>},
    {j1939_nmea::kTransmitNMEAFile,
     member<j1939_nmea::Transmit_NMEA_Member, plain_load, j1939_nmea::Check_Transmit_NMEA>},
};

}  // namespace

std::span<const FileCheck> Fieldbus_File_Checks() {
    return kChecks;
}

}  // namespace core::rules
