#pragma once

// One device updated without a window: the update step's compilation and checks, then the
// very job the update window hands to Ethernet_Update (the same operations document, read by
// the same parser), carried out in this process by the same protocol client. Used by the
// headless front end for one device and for every device of a fleet.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/echo.h"
#include "device/update_client.h"
#include "lang/text_table.h"

namespace core::device {

// Text numbers of the update's own messages.
inline constexpr int kTextNoProject = 18;
inline constexpr int kTextPayload = 30;
inline constexpr int kTextNotFound = 1036;
inline constexpr int kTextCheckAddress = 1037;
inline constexpr int kTextNoEcho = 1038;
inline constexpr int kTextMissingFile = 1039;
inline constexpr int kTextPairRefused = 1041;
inline constexpr int kTextDeviceBusy = 1057;
inline constexpr int kTextUpdateFailed = 1058;

// The update window's options (0 firmware + configuration, 1 firmware, 2 configuration) by
// their command-line names "firmware+configuration", "firmware" and "configuration".
std::optional<int> Update_Option_Of(std::string_view name);

enum class Reach {
    Answered,     // the device answered the echo
    Not_Found,    // requests went out, the device did not answer them
    Bad_Address,  // the request could not be sent to the address
    No_Means,     // this computer cannot send an echo
};

// The update window's echo check: requests until two have been answered, each waiting up to
// `reply_wait` for its reply, for at most `total`; passed when the last request was answered.
Reach Check_Reachable(EchoClient& echo, const std::string& ipv4,
                      std::chrono::milliseconds reply_wait = std::chrono::milliseconds(400),
                      std::chrono::milliseconds total = std::chrono::milliseconds(5000));

// Whether the project's image must be compiled before it is sent: a bank or the pair record is
// missing, the banks do not match their record, or ParGen.xml or LoRaWAN_SetAccess.xml was
// written no earlier than the oldest of them (a tie compiles: a file changed within the same
// clock tick as the image must not be missed).
bool Image_Needs_Compile(const std::filesystem::path& project);

// The update step's compilation: a damaged ParGen.xml or LoRaWAN_SetAccess.xml is refused,
// then the payload check, then bin/bank1.bin, bin/bank2.bin and their pair record are
// written. Nothing on success, otherwise the message.
std::optional<std::string> Compile_Project(const std::filesystem::path& project,
                                           const lang::TextTable& texts);

// What an update sends, as one digest: the option and the SHA-256 of each of its files in
// operation order. Two updates with the same digest put the same bytes into a device. Empty
// when a file cannot be read.
std::string Update_Image_Digest(int option, const std::filesystem::path& master,
                                const std::filesystem::path& project);

enum class Device_Result {
    Ok,          // the device took the image and answered the final check
    Failed,      // refused before the transfer, or the transfer failed
    Skipped,     // an earlier run already gave the device this image
    Checked,     // checked and compiled only (dry run)
    Not_Started  // the run was stopped before this device's turn
};

// "ok", "failed", "skipped", "checked", "not-started": the result's name in logs and tables.
std::string_view Result_Name(Device_Result result);
std::optional<Device_Result> Result_Of(std::string_view name);

struct Device_Outcome {
    std::string address;
    Device_Result result = Device_Result::Not_Started;
    double seconds = 0;
    std::uint64_t bytes = 0;  // bytes of the update's files written into the device
    std::string error;        // the message, when failed
    std::string image;        // Update_Image_Digest of what was (or would be) sent
};

struct Update_Setup {
    const lang::TextTable* texts = nullptr;
    std::filesystem::path master;       // the MASTER folder, with the firmware file
    std::filesystem::path lock_folder;  // Update_Lock_Folder() outside tests
    EchoClient* echo = nullptr;         // shared by every device; must be thread-safe
    int option = 0;
    bool read_back = true;
    bool contact = true;  // false: compile and check only, send nothing (dry run)
    Retry_Policy policy = {};
};

struct Device_Job {
    std::filesystem::path project;
    std::string address;         // dotted IPv4, already checked
    bool force_compile = false;  // compile even when the image looks current
    // True when the device already holds the image with this digest: nothing is sent.
    std::function<bool(const std::string& image)> already_done = {};
    Transfer_Observer observer = {};
};

// Compiles when needed, checks the files and the image pair, the echo and the device's lock,
// then runs the update job. The device's lock is held for the transfer, so an Ethernet_Update
// or another run aimed at the same device is refused, and refuses this one.
Device_Outcome Update_Device_From_Project(const Device_Job& job, const Update_Setup& setup);

}  // namespace core::device
