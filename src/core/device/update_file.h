#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The device address from the four address fields, each part as the updater reads it: blanks
// around a part removed and a number written without leading zeros ("010" gives "10"). A
// part that is not a whole number is kept trimmed, so the echo check refuses the address.
std::string Device_Address(const std::array<std::string, 4>& fields);

// The files the updater will send for the option, in operation order: the firmware for
// options 0 and 1, the two banks of the project's image for options 0 and 2.
std::vector<std::filesystem::path> Update_Files(int option, const std::filesystem::path& master,
                                                const std::filesystem::path& project_path);

// The first of those files that does not exist, or nothing when all are there.
std::optional<std::filesystem::path> Missing_Update_File(int option,
                                                         const std::filesystem::path& master,
                                                         const std::filesystem::path& project_path);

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
