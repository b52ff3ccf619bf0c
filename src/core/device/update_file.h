#pragma once

#include <filesystem>
#include <string>

namespace core::device {

// What the update window chose: the device address as typed, the update option
// (0 firmware + configuration, 1 firmware, 2 configuration) and the read-back box.
struct UpdateChoice {
    std::string ip_address;
    int option = 0;
    bool read_back = true;
};

inline constexpr std::string_view kUpdateFile = "Ethernet_Update.xml";
inline constexpr std::string_view kUpdaterProgram = "Ethernet_Update";
inline constexpr std::string_view kFirmwareFile = "SimX9M31.sim";

// The updater's operations file for the choice, the MASTER folder and the project folder.
std::string Update_File_Document(const UpdateChoice& choice, const std::filesystem::path& master,
                                 const std::filesystem::path& project_path);

// Writes Ethernet_Update.xml into the application folder, replacing it atomically.
// Empty string on success, otherwise the reason.
std::string Compile_XML_Parameter_New_Boot(const UpdateChoice& choice,
                                           const std::filesystem::path& app_dir,
                                           const std::filesystem::path& master,
                                           const std::filesystem::path& project_path);

}  // namespace core::device
