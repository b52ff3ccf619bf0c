#pragma once

// Provisioning a fleet: one project, a list of devices (a CSV file) each with a few values of
// its own for ParGen.xml, and per device a private copy of the project with those values, the
// parameter window's rules and check over them, compilation and the update. Several devices
// run at once; the source project is only read.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/headless_update.h"
#include "lang/text_table.h"
#include "params/pargen.h"

namespace core::device {

// Text numbers of the fleet's messages.
inline constexpr int kTextUnknownColumn = 1051;
inline constexpr int kTextNoAddressColumn = 1052;
inline constexpr int kTextCellCount = 1053;
inline constexpr int kTextBadAddress = 1054;
inline constexpr int kTextDuplicateDevice = 1055;
inline constexpr int kTextValueRefused = 1056;
inline constexpr int kTextFileUnusable = 1060;

inline constexpr std::string_view kAddressColumn = "address";

struct Fleet_Device {
    int line = 0;  // line of the CSV file, for messages
    std::string address;
    // ParGen.xml element -> value, in column order.
    std::vector<std::pair<std::string, std::string>> values;
};

struct Fleet_List {
    std::vector<Fleet_Device> devices;
    std::string error;  // why the whole list is refused; nothing may run then
};

// Reads the device list: a header row naming `address` and elements of ParGen.xml, then one
// row per device. Fields are separated by commas (by semicolons when the header holds a
// semicolon and no comma, as spreadsheets of some countries write them); a field in double
// quotes may hold separators, line breaks and doubled quotes. Blank lines are skipped. An
// unknown or repeated column, a row with another number of fields, an address that is not a
// dotted IPv4 address, and a device listed twice refuse the whole list. `file` names the list in
// messages.
Fleet_List Parse_Fleet_Csv(std::string_view text, const std::string& file,
                           const lang::TextTable& texts);

struct Device_Parameters {
    std::optional<params::ParGen> values;
    std::string error;  // the first value the window would not take, or its check's message
};

// The parameter set of one device: `base` with the device's values entered as the parameter
// window takes them (the band first, which resets the data rate as the window does; letters of
// the hexadecimal fields in upper case), then the window's own check. A value the window's
// control cannot hold (a character its key filter drops, more characters than the field
// takes, a list item it does not have, a check box other than "1" or "0", another value in a
// read-only field) is refused, so that what is compiled is what the window would have saved.
Device_Parameters Device_Parameters_Of(const params::ParGen& base, const Fleet_Device& device,
                                       const lang::TextTable& texts);

// The log: one JSON object per line per device and run.
std::string Log_Line(const Device_Outcome& outcome);
std::optional<Device_Outcome> Parse_Log_Line(std::string_view line);

// The devices an earlier log names as updated, each with the digest of the image it took.
// Lines that are not log lines are passed over.
std::set<std::pair<std::string, std::string>> Done_Devices(std::string_view log_text);

struct Fleet_Setup {
    Update_Setup update;
    int jobs = 4;
    // Where the private copies of the project are made (and removed again).
    std::filesystem::path work_folder;
    // Devices that already hold an image (address, digest): skipped when it is the same.
    std::set<std::pair<std::string, std::string>> done;
    // Set from outside (Ctrl+C): no further device is started; the running ones finish.
    const std::atomic<bool>* stop = nullptr;
    // Called as each device ends, one call at a time, from the thread that ran it.
    std::function<void(const Device_Outcome&)> finished;
};

// Why the project cannot serve a fleet at all (no project folder, a damaged ParGen.xml or
// LoRaWAN_SetAccess.xml), or nothing.
std::optional<std::string> Fleet_Project_Refusal(const std::filesystem::path& project,
                                                 const lang::TextTable& texts);

// Runs every device of `list`, at most `jobs` at once, and gives their outcomes in list order
// (devices the stop flag kept from starting are Not_Started).
std::vector<Device_Outcome> Run_Fleet(const std::filesystem::path& project, const Fleet_List& list,
                                      const Fleet_Setup& setup);

}  // namespace core::device
