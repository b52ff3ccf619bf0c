/*
 * Builds the updater's operations file from the update window's choice and finds which of its
 * input files are absent. Update_File_Document writes one root of device-wide settings, then one
 * Operation element per file in the order Update_Files lists them: firmware first, then the two
 * image banks. The two functions must stay in step, because Missing_Update_File checks only the
 * Update_Files list, so a file the document names but that list omits would go unchecked.
 * Compile_XML_Parameter_New_Boot serializes the document into the application folder, and
 * Device_Address normalizes the typed address parts.
 */
#include "device/update_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "app/profile.h"
#include "common/atomic_file.h"
#include "common/number.h"
#include "common/xml.h"

namespace core::device {

namespace {

// The values that differ between the three operations; add_operation writes every other element
// with the same text for each.
struct Operation {
    std::filesystem::path file;
    const char* start_address;
    const char* bank_type;
    const char* write_css;
    const char* write_internal_data;
    bool go_to_app_after;
};

void add(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

// Ope_IP_Address is left empty so that the job parser falls back to the document's IP_Address_Dev
// for every operation; read_back is the same for all operations of a choice.
void add_operation(pugi::xml_node operations, const Operation& op, bool read_back) {
    auto o = operations.append_child("Operation");
    add(o, "Ope_Protection_Enabled", "");
    add(o, "Ope_GoToBoot_Before", "0");
    add(o, "Ope_GoToApp_Before", "0");
    add(o, "Ope_IP_Address", "");
    add(o, "Ope_Port", "2008");
    add(o, "Ope_Port_Sec", "2007");
    add(o, "Ope_Erase_Memory", "0");
    add(o, "Ope_FileName", op.file.string());
    add(o, "Ope_Start_Address", op.start_address);
    add(o, "Ope_Memory_Type", "0");
    add(o, "Ope_Bank_Type", op.bank_type);
    add(o, "Ope_Read_Back", read_back ? "1" : "0");
    add(o, "Ope_Write_CSS", op.write_css);
    add(o, "Ope_Address_CSS", "0x07A00");
    add(o, "Ope_Command_CSS", "0x02");
    add(o, "Ope_Write_Internal_Data", op.write_internal_data);
    add(o, "Ope_WID_Address", "0x07810");
    add(o, "Ope_WID_Command", "0x02");
    add(o, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
    add(o, "Ope_GoToApp_After", op.go_to_app_after ? "1" : "0");
}

}  // namespace

std::string Update_File_Document(const UpdateChoice& choice, const std::filesystem::path& master,
                                 const std::filesystem::path& project_path) {
    pugi::xml_document doc;
    auto root = doc.append_child("Ethernet_Update");
    add(root, "Version", "1000");
    add(root, "Title", std::string(app::kMakerWebName) + " - SWX9M31 Ethernet Update");
    add(root, "IP_Address_Dev", choice.ip_address);
    add(root, "Application_Port", "10000");
    add(root, "Boot_Port", "2008");
    add(root, "Boot_Port_Sec", "2007");
    add(root, "Address_Protection", "0x07800");
    add(root.append_child("Protections"), "Protection", "0x418");
    auto operations = root.append_child("Operations");

    // Option 0 yields both groups, 1 only the firmware, 2 only the banks; any other value yields
    // no Operation at all, which Parse_Update_Job refuses.
    const bool firmware = choice.option == 0 || choice.option == 1;
    const bool configuration = choice.option == 0 || choice.option == 2;
    // Only the last operation of a document sets GoToApp_After: the firmware when it is alone
    // (option 1), otherwise bank2. Write_CSS is set only for the firmware, and Write_Internal_Data
    // only for bank1.
    if (firmware) {
        add_operation(operations,
                      {master / kFirmwareFile, "0x8000", "1", "1", "0", choice.option == 1},
                      choice.read_back);
    }
    if (configuration) {
        add_operation(operations,
                      {project_path / "bin" / "bank1.bin", "0x07000", "2", "0", "1", false},
                      choice.read_back);
        add_operation(operations,
                      {project_path / "bin" / "bank2.bin", "0x80000", "2", "0", "0", true},
                      choice.read_back);
    }
    return xml::Serialize(doc, "");
}

std::string Device_Address(const std::array<std::string, 4>& fields) {
    std::string address;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string part(Trim(fields[i]));
        const bool digits = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        if (digits) {
            const auto first = part.find_first_not_of('0');
            part = first == std::string::npos ? "0" : part.substr(first);
        }
        address += (i ? "." : "") + part;
    }
    return address;
}

std::vector<std::filesystem::path> Update_Files(int option, const std::filesystem::path& master,
                                                const std::filesystem::path& project_path) {
    std::vector<std::filesystem::path> files;
    if (option == 0 || option == 1) {
        files.push_back(master / kFirmwareFile);
    }
    if (option == 0 || option == 2) {
        files.push_back(project_path / "bin" / "bank1.bin");
        files.push_back(project_path / "bin" / "bank2.bin");
    }
    return files;
}

std::optional<std::filesystem::path> Missing_Update_File(
    int option, const std::filesystem::path& master, const std::filesystem::path& project_path) {
    // A folder, or a path whose status cannot be read, counts as missing, because is_regular_file
    // with an error code returns false instead of throwing. An option with no files returns
    // nothing.
    for (const auto& file : Update_Files(option, master, project_path)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            return file;
        }
    }
    return std::nullopt;
}

std::string Compile_XML_Parameter_New_Boot(const UpdateChoice& choice,
                                           const std::filesystem::path& app_dir,
                                           const std::filesystem::path& master,
                                           const std::filesystem::path& project_path) {
    // Returns Write_File_Atomic's text unchanged: empty on success, otherwise the reason.
    return Write_File_Atomic(app_dir / kUpdateFile,
                             Update_File_Document(choice, master, project_path));
}

}  // namespace core::device
