#pragma once

// The updater's operations file Ethernet_Update.xml, read into checked values. Everything the
// transfer needs is validated here, before any packet leaves, so a bad file never leaves a
// half-written device.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::device {

using Ipv4 = std::array<std::uint8_t, 4>;

struct Update_Operation {
    std::filesystem::path file;  // Ope_FileName
    std::uint32_t start_address = 0;
    Ipv4 ip{};
    std::uint16_t port = 2008;
    std::uint16_t port_sec = 2007;
    int memory_type = 0;
    int bank_type = 0;
    bool go_to_boot_before = false;
    bool go_to_app_before = false;
    bool erase_memory = false;
    bool read_back = false;
    bool write_css = false;
    std::uint32_t css_address = 0;
    std::uint8_t css_command = 0x02;
    bool write_internal_data = false;
    std::uint32_t wid_address = 0;
    std::uint8_t wid_command = 0x02;
    std::vector<std::uint8_t> wid_data;
    bool go_to_app_after = false;
};

struct Update_Job {
    std::string version;
    std::string title;
    Ipv4 device_ip{};
    std::uint16_t application_port = 10000;
    std::uint16_t boot_port = 2008;
    std::uint16_t boot_port_sec = 2007;
    std::vector<Update_Operation> operations;
};

struct Update_Job_Result {
    std::optional<Update_Job> job;
    std::string error;  // why there is no job
};

// Reads the operations file's text. Missing elements take their usual values; values that are
// present but unusable (address, port, IP address, command, data) are errors, as are a missing
// device address, a missing file name and an empty operation list.
Update_Job_Result Parse_Update_Job(std::string_view xml_text);
// The file must be a regular file of at most kMaxJobFileSize bytes; a folder, FIFO or device
// is refused without waiting for it.
Update_Job_Result Load_Update_Job(const std::filesystem::path& file);

// Far beyond any operations file the configurator writes.
inline constexpr std::uint64_t kMaxJobFileSize = 1 << 20;

// "192.168.0.10" (blanks around parts allowed, leading zeros read as decimal) as four bytes.
std::optional<Ipv4> Parse_Ipv4(std::string_view text);
std::string Ipv4_Text(const Ipv4& ip);

// "0x07000" (hexadecimal) or "28672" (decimal) as a 32-bit number.
std::optional<std::uint32_t> Parse_Address(std::string_view text);

}  // namespace core::device
