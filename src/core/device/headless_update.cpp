/*
 * Updates one device without a window and provides the name tables, reach check, compile check and
 * digest it uses. Update_Device_From_Project works through the steps in order: project folder,
 * compilation when forced or Image_Needs_Compile says so, update files, image pair, digest-based
 * skip, dry-run stop, echo check, parsing of the operations document, device lock and Run_Update
 * over UDP. The first step that fails ends the call with a Failed outcome holding that step's
 * message. Time is measured from the call's start for every result.
 */
#include "device/headless_update.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "common/project_file.h"
#include "device/device_image.h"
#include "device/image_pair.h"
#include "common/input_file.h"
#include "device/udp_transport.h"
#include "device/update_file.h"
#include "device/update_job.h"
#include "device/update_lock.h"
#include "lorawan/lorawan_rules.h"
#include "params/pargen.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

namespace core::device {

namespace {

using Clock = std::chrono::steady_clock;

// The index is the option number: 0 is firmware+configuration, 1 is firmware, 2 is configuration.
constexpr std::array<std::string_view, 3> kOptionNames = {"firmware+configuration", "firmware",
                                                          "configuration"};
// The order matches Device_Result's enumerators, because Result_Name and Result_Of convert by
// index.
constexpr std::array<std::string_view, 5> kResultNames = {"ok", "failed", "skipped", "checked",
                                                          "not-started"};

// Every option except 1 (firmware) sends configuration. Only those options compile and check the
// image pair.
bool Sends_Configuration(int option) {
    return option != 1;
}

// Returns nothing when the file is missing or its time cannot be read.
std::optional<std::filesystem::file_time_type> Written_At(const std::filesystem::path& file) {
    std::error_code ec;
    const auto at = std::filesystem::last_write_time(file, ec);
    if (ec) {
        return std::nullopt;
    }
    return at;
}

}  // namespace

// For example, "firmware" gives 1. Unknown names, including the same words in another case, give
// nothing.
std::optional<int> Update_Option_Of(std::string_view name) {
    const auto it = std::find(kOptionNames.begin(), kOptionNames.end(), name);
    if (it == kOptionNames.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - kOptionNames.begin());
}

std::string_view Result_Name(Device_Result result) {
    return kResultNames[static_cast<std::size_t>(result)];
}

// The reverse of Result_Name, so "not-started" gives Not_Started.
std::optional<Device_Result> Result_Of(std::string_view name) {
    const auto it = std::find(kResultNames.begin(), kResultNames.end(), name);
    if (it == kResultNames.end()) {
        return std::nullopt;
    }
    return static_cast<Device_Result>(it - kResultNames.begin());
}

Reach Check_Reachable(EchoClient& echo, const std::string& ipv4,
                      std::chrono::milliseconds reply_wait, std::chrono::milliseconds total) {
    const auto start = Clock::now();
    int answers = 0;
    bool last_answered = false;
    // Requests go on while the elapsed time is within `total`. A request started just before the
    // limit can finish up to `reply_wait` after it.
    while (Clock::now() - start <= total) {
        // Error and NoMeans end the check at once. Reply and Timeout only record whether the
        // latest request was answered.
        switch (echo.Echo(ipv4, reply_wait)) {
            case EchoOutcome::Reply:
                last_answered = true;
                break;
            case EchoOutcome::Timeout:
                last_answered = false;
                break;
            case EchoOutcome::Error:
                return Reach::Bad_Address;
            case EchoOutcome::NoMeans:
                return Reach::No_Means;
        }
        // Answers are counted over the whole run, not in a row, so reply, timeout, reply reaches
        // two and passes. Reply then timeouts until time runs out gives Not_Found, because the
        // last request went unanswered.
        if (last_answered && ++answers == 2) {
            break;
        }
    }
    return last_answered ? Reach::Answered : Reach::Not_Found;
}

bool Image_Needs_Compile(const std::filesystem::path& project) {
    // A pair that does not match always compiles, before any file times are read.
    if (Check_Device_Image_Pair(project).state != Pair_State::Matched) {
        return true;
    }
    const auto bin = project / "bin";
    std::optional<std::filesystem::file_time_type> oldest;
    for (const auto name : {kBank1File, kBank2File, kPairRecordFile}) {
        const auto at = Written_At(bin / name);
        if (!at) {
            return true;
        }
        // Any missing output file has already returned true, so `oldest` is set when the loop
        // below reads it.
        oldest = oldest ? std::min(*oldest, *at) : *at;
    }
    for (const auto name : {params::kParGenFile, lorawan::kRulesFile}) {
        // A tie compiles because of `>=`. An input whose time cannot be read is no reason to
        // compile.
        if (const auto at = Written_At(project / name); at && *at >= *oldest) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> Compile_Project(const std::filesystem::path& project,
                                           const lang::TextTable& texts) {
    std::error_code ec;
    if (!std::filesystem::is_directory(project, ec)) {
        return texts[kTextNoProject];
    }
    const auto pargen = project / params::kParGenFile;
    const auto rules = project / lorawan::kRulesFile;
    // Damage is checked before the payload check, so a damaged file gets its own message.
    if (const auto damaged = First_Damaged({pargen, rules})) {
        return Damaged_File_Message(texts, damaged->file, damaged->report);
    }
    if (!lorawan::Check_Config_LoraWAN(pargen, rules)) {
        return texts[kTextPayload];
    }
    const auto image = Compile_Device_Image(pargen, rules);
    // The image is saved into project/bin, and the failure message names that folder.
    if (const auto failure = Save_Device_Image(image, project); !failure.empty()) {
        return rules::Save_Failure_Message(texts[rules::kTextFileNotSaved], project / "bin",
                                           failure);
    }
    return std::nullopt;
}

std::string Update_Image_Digest(int option, const std::filesystem::path& master,
                                const std::filesystem::path& project) {
    // Builds a text listing "option N", then one line per file with its hex digest, two spaces and
    // its name, and returns the digest of that text. Any change of option, file contents, file
    // names or file order changes the result.
    std::string digests = "option " + std::to_string(option) + "\n";
    for (const auto& file : Update_Files(option, master, project)) {
        const auto in = Read_Input_File(file, kDeviceMemorySize);
        // Any read error gives an empty digest, which the caller never treats as already done.
        if (!in.error.empty()) {
            return {};
        }
        digests += Sha256_Hex(in.bytes) + "  " + file.filename().string() + "\n";
    }
    return Sha256_Hex(
        std::span(reinterpret_cast<const std::uint8_t*>(digests.data()), digests.size()));
}

Device_Outcome Update_Device_From_Project(const Device_Job& job, const Update_Setup& setup) {
    const auto& texts = *setup.texts;
    const auto start = Clock::now();
    Device_Outcome outcome;
    outcome.address = job.address;
    // Sets result, error and elapsed seconds. `image` keeps whatever value was set before.
    const auto finish = [&](Device_Result result, std::string error = {}) {
        outcome.result = result;
        outcome.error = std::move(error);
        outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return outcome;
    };

    std::error_code ec;
    if (!std::filesystem::is_directory(job.project, ec)) {
        return finish(Device_Result::Failed, texts[kTextNoProject]);
    }
    // Only options that send configuration compile. force_compile skips the file-time test.
    if (Sends_Configuration(setup.option) &&
        (job.force_compile || Image_Needs_Compile(job.project))) {
        if (auto failure = Compile_Project(job.project, texts)) {
            return finish(Device_Result::Failed, std::move(*failure));
        }
    }
    // Nothing is sent for an update the device could only begin.
    if (const auto missing = Missing_Update_File(setup.option, setup.master, job.project)) {
        return finish(Device_Result::Failed,
                      Fill_Texts(texts[kTextMissingFile], {missing->string()}));
    }
    // The pair is checked after compilation, so an image compiled here is checked as well.
    if (Sends_Configuration(setup.option)) {
        const auto pair = Check_Device_Image_Pair(job.project);
        if (pair.state != Pair_State::Matched) {
            return finish(Device_Result::Failed,
                          Fill_Texts(texts[kTextPairRefused], {(job.project / "bin").string()}) +
                              " (" + pair.reason + ")");
        }
    }
    // The digest is taken after compilation, so it describes the bytes that would actually be
    // sent.
    outcome.image = Update_Image_Digest(setup.option, setup.master, job.project);
    if (job.already_done && !outcome.image.empty() && job.already_done(outcome.image)) {
        return finish(Device_Result::Skipped);
    }
    // A dry run stops here as Checked, with its digest already set and no network contact.
    if (!setup.contact) {
        return finish(Device_Result::Checked);
    }

    const auto device = Parse_Ipv4(job.address).value_or(Ipv4{});
    // An address of 127.0.0.0/8 is this computer, which always answers: asking would only
    // fail where this user may not send echoes at all.
    const bool loopback = device[0] == 127;
    // A system echo is made only when none is shared and the address is not loopback. It lives
    // until this call returns.
    auto own_echo = setup.echo == nullptr && !loopback ? Make_System_Echo() : nullptr;
    switch (loopback
                ? Reach::Answered
                : Check_Reachable(setup.echo != nullptr ? *setup.echo : *own_echo, job.address)) {
        case Reach::Answered:
            break;
        case Reach::Not_Found:
            return finish(Device_Result::Failed, texts[kTextNotFound]);
        case Reach::Bad_Address:
            return finish(Device_Result::Failed, texts[kTextCheckAddress]);
        case Reach::No_Means:
            return finish(Device_Result::Failed, texts[kTextNoEcho]);
    }

    // The operations document built for this choice is parsed back, so the job run here comes from
    // the same document and parser as the window's.
    const auto parsed = Parse_Update_Job(Update_File_Document(
        UpdateChoice{job.address, setup.option, setup.read_back}, setup.master, job.project));
    if (!parsed.job) {
        return finish(Device_Result::Failed, Fill_Texts(texts[kTextUpdateFailed], {parsed.error}));
    }
    // The locks object lives until return, so the device's lock covers the whole transfer.
    const Device_Locks locks(setup.lock_folder, {device});
    if (!locks.Failure().empty()) {
        return finish(Device_Result::Failed,
                      Fill_Texts(texts[kTextDeviceBusy], {job.address, locks.Failure()}));
    }
    try {
        Udp_Transport transport;
        // Progress text is discarded by the empty callback, while the job's observer is passed
        // through.
        const auto result = Run_Update(
            *parsed.job, transport, [](std::string_view) {}, setup.policy, job.observer);
        // Bytes are recorded before the result is tested, so a failed transfer still reports what
        // was written.
        outcome.bytes = result.bytes;
        if (!result.ok) {
            return finish(Device_Result::Failed,
                          Fill_Texts(texts[kTextUpdateFailed], {result.message}));
        }
    } catch (const std::exception& e) {
        return finish(
            Device_Result::Failed,
            Fill_Texts(texts[kTextUpdateFailed], {std::string("network error: ") + e.what()}));
    }
    return finish(Device_Result::Ok);
}

}  // namespace core::device
