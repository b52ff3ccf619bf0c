/*
 * Reads the XML files of a fixed project file set and records in a FileReport whether each was
 * missing, read whole, read in part or damaged. It also turns those reports into translated
 * messages. Read_Project_File looks up the expected root element by file name in kRoots.
 * Read_Xml_File gets the bytes through Read_Input_File and maps its status to a Damage, then
 * Read_Xml_Text parses them and checks the root. Probe_Project_File and First_Damaged keep only
 * the report, and the message functions fill translated texts through Fill_Texts.
 */
#include "common/project_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "common/input_file.h"

namespace core {

namespace {

struct FileRoot {
    std::string_view file;
    std::string_view root;
};

// The root element each file of the set is written with. Some names come from sibling
// converter models and are kept as they are, since devices and peers read them.
constexpr std::array<FileRoot, 30> kRoots = {{
    {"ParGen.xml", "Par_Gen"},
    {"LoRaWAN_SetAccess.xml", "LoRaWAN_Set_Access"},
    {"ModbusM_SetAccess.xml", "EtherNetIP_to_Modbus"},
    {"M_Bus.xml", "M-Bus_Network"},
    {"ModbusTCPM_SetAccess.xml", "PROFINET_Master_to_Modbus_TCP_Master"},
    {"CAN_Rec_Frames.xml", "Receive_Frames"},
    {"CAN_Send_Frames.xml", "Transmit_Frames"},
    {"SDO_Server_CANopen.xml", "SDO_Server_CANopen"},
    {"SDO_Client_CANopen.xml", "SDO_Client_CANopen"},
    {"PDO_CANopen.xml", "PDO_CANopen"},
    {"DNETM_Net.xml", "DNET_Net"},
    {"DNETM_DefOff.xml", "Define_Offset"},
    {"J1939_Rec_Frames.xml", "Receive_J1939"},
    {"J1939_Send_Frames.xml", "Transmit_J1939"},
    {"NMEA_Rec_Frames.xml", "Receive_NMEA_2000"},
    {"NMEA_Send_Frames.xml", "Receive_NMEA_2000"},
    {"DMX_Default_Values.xml", "DMX_Default_Values"},
    {"KNX_SetAccess.xml", "BACnet_to_KNX"},
    {"BACnet_Slave_SetAccess.xml", "BACnet_to_Modbus"},
    {"BACnet_Master_Access.xml", "BACnet_Master_Access"},
    {"EtherNetIP_Master_Rules.xml", "EtherNetIP_Master_Access"},
    {"IEC_61850_Client.xml", "IEC_68850_Client"},
    {"TLS_Known_Cert.xml", "TLS_Server_Known_Cert"},
    {"IEC61850_Variables.xml", "IEC61850_Variables"},
    {"MQTT_Set_Topic.xml", "MQTT_Set_Topic"},
    {"OPC_UA_Client.xml", "OPC_UA_Client"},
    {"OPC_UA_Server.xml", "OPC_UA_Server"},
    {"S7_Protocol.xml", "S7_Protocol"},
    {"SNMP_Manager.xml", "SNMP_Manager_Access"},
    {"SNMP_Trap.xml", "SNMP_Trap"},
}};

// Builds a Damaged report; for a wrong root the caller sets `root` itself afterwards.
FileReport damaged(Damage damage, std::string detail) {
    FileReport report;
    report.state = FileState::Damaged;
    report.damage = damage;
    report.detail = std::move(detail);
    return report;
}

// The 1-based line of byte `offset` of `text`.
std::size_t line_of(std::string_view text, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + end, '\n'));
}

}  // namespace

void FileReport::Leave_Out(std::string list, int count, int kept) {
    // A damaged report stays damaged; any other state, Missing included, becomes Partial once an
    // entry is left out.
    if (state != FileState::Damaged) {
        state = FileState::Partial;
    }
    left_out.push_back({std::move(list), count, kept});
}

std::string_view Project_File_Root(std::string_view file_name) {
    // A linear search that needs an exact, case-sensitive match of the whole file name.
    for (const auto& f : kRoots) {
        if (f.file == file_name) {
            return f.root;
        }
    }
    return {};
}

FileReport Read_Xml_File(const std::filesystem::path& file, std::string_view root,
                         pugi::xml_document& doc) {
    // The document is emptied first, so every refusal below leaves it empty.
    doc.reset();
    // Whatever a project file may hold fits; the reader still never waits on a FIFO.
    const auto in = Read_Input_File(file, std::numeric_limits<std::uint64_t>::max() - 1);
    using Status = Input_File::Status;
    switch (in.status) {
        // A missing file is not damage: the report stays Missing and callers take their defaults.
        case Status::Missing:
            return {};
        case Status::NotRegular:
            return damaged(Damage::NotRegular, {});
        case Status::Unreadable:
        case Status::TooLarge:
            // Gives the system's text when there is an errno, otherwise the reader's own message,
            // since a too-large file carries no errno.
            return damaged(Damage::Unreadable, in.system_error != 0
                                                   ? std::string(std::strerror(in.system_error))
                                                   : in.error);
        case Status::Read:
            break;
    }
    return Read_Xml_Text(
        std::string_view(reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size()), root,
        doc);
}

FileReport Read_Xml_Text(std::string_view text, std::string_view root, pugi::xml_document& doc) {
    doc.reset();
    const auto parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        // Emptied again so that a caller never sees part of a tree after a failed parse.
        doc.reset();
        return damaged(
            Damage::NotWellFormed,
            "line " + std::to_string(line_of(text, parsed.offset)) + ": " + parsed.description());
    }
    const auto first = doc.document_element();
    // An empty root accepts any first element, which is the case for names outside the file set.
    if (!root.empty() && std::string_view(first.name()) != root) {
        // `detail` holds the element that was found and `root` the one expected, and the WrongRoot
        // message shows both.
        auto report = damaged(Damage::WrongRoot, first.name());
        report.root = root;
        doc.reset();
        return report;
    }
    FileReport report;
    report.state = FileState::Read;
    return report;
}

FileReport Read_Project_File(const std::filesystem::path& file, pugi::xml_document& doc) {
    // Only the file name, not its folder, chooses the expected root.
    return Read_Xml_File(file, Project_File_Root(file.filename().string()), doc);
}

FileReport Probe_Project_File(const std::filesystem::path& file) {
    pugi::xml_document doc;
    return Read_Project_File(file, doc);
}

std::optional<DamagedFile> First_Damaged(std::initializer_list<std::filesystem::path> files) {
    for (const auto& file : files) {
        // Files are probed in order, and the first damaged one ends the search; missing or partial
        // files do not stop it.
        if (auto report = Probe_Project_File(file); report.Is_Damaged()) {
            return DamagedFile{file, std::move(report)};
        }
    }
    return std::nullopt;
}

// Searching resumes after each inserted value, so a value containing "%s" is never filled itself.
// For example, "Open %s?" with {"a%s", "b"} gives "Open a%s? b".
std::string Fill_Texts(std::string text, std::initializer_list<std::string> values) {
    std::size_t from = 0;
    for (const auto& value : values) {
        const auto at = text.find("%s", from);
        if (at == std::string::npos) {
            // With no placeholder left, the value goes after a blank and `from` moves to the end.
            text += " " + value;
            from = text.size();
            continue;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

std::string Damaged_File_Message(const lang::TextTable& texts, const std::filesystem::path& file,
                                 const FileReport& report) {
    const std::string name = file.filename().string();
    std::string message;
    // NotRegular and WrongRoot return at once without the detail line (WrongRoot already puts its
    // detail in a placeholder); the other cases append it below.
    switch (report.damage) {
        case Damage::NotRegular:
            return Fill_Texts(texts[kTextFileNotRegular], {name});
        case Damage::WrongRoot:
            return Fill_Texts(texts[kTextFileWrongRoot], {name, report.detail, report.root});
        case Damage::Unreadable:
            message = Fill_Texts(texts[kTextFileCannotOpen], {name});
            break;
        case Damage::NotWellFormed:
        // None shares the not-well-formed text, so a report that is not damaged still gets a
        // message.
        case Damage::None:
            message = Fill_Texts(texts[kTextFileNotWellFormed], {name});
            break;
    }
    if (!report.detail.empty()) {
        message += "\n" + report.detail;
    }
    return message;
}

std::string Read_In_Part_Message(const lang::TextTable& texts, const std::filesystem::path& file,
                                 const FileReport& report) {
    // The first left-out entry follows the file's text directly, and later entries follow after ";
    // ".
    if (report.state != FileState::Partial) {
        return {};
    }
    std::string text = Fill_Texts(texts[kTextReadInPart], {file.filename().string()});
    for (std::size_t i = 0; i < report.left_out.size(); ++i) {
        const auto& l = report.left_out[i];
        text += (i == 0 ? "" : "; ") +
                Fill_Texts(texts[kTextLeftOut],
                           {l.list, std::to_string(l.count), std::to_string(l.kept)});
    }
    return text;
}

std::string Replace_Damaged_File_Question(const lang::TextTable& texts,
                                          const std::filesystem::path& file) {
    return Fill_Texts(texts[kTextReplaceDamagedFile], {file.filename().string()});
}

}  // namespace core
