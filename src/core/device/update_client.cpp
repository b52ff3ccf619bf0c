/*
 * Runs an update job against device boot loaders over a datagram transport. Run_Update first reads
 * and checks every operation's file, failing the job before any packet is sent, then runs the
 * operations in order through one Session whose sequence counter persists across them. Each
 * Run_Operation connects with a Hello, then issues its commands in a fixed order. Failures travel
 * as Update_Failure exceptions and become the result text, while a Transfer_Meter reports bytes
 * moved across the whole job.
 */
#include "device/update_client.h"

#include <algorithm>
#include <cstdio>

#include "device/image_pair.h"
#include "common/input_file.h"

namespace core::device {

namespace {

// Thrown anywhere below and caught only in Run_Update, which turns its text into the result; other
// exception types are not caught here.
struct Update_Failure {
    std::string text;
};

std::string Hex(std::uint32_t value) {
    char text[16];
    // At least five upper-case digits: 0x1234 becomes "0x01234", while 0x123456 prints all six.
    std::snprintf(text, sizeof text, "0x%05X", value);
    return text;
}

std::vector<std::uint8_t> U32_Bytes(std::uint32_t value) {
    // Low byte first: 0x11223344 becomes 44 33 22 11.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// One operation's conversation with one boot loader.
class Session {
public:
    // `sequence` refers to the caller's counter, so numbers keep rising across every operation of
    // a job.
    Session(Datagram_Transport& transport, Retry_Policy policy, std::uint16_t& sequence)
        : transport_(transport), policy_(policy), sequence_(sequence) {}

    // Finds the boot loader on the primary port, else on the secondary one.
    Hello_Info Connect(const Ipv4& ip, std::uint16_t port, std::uint16_t port_sec) {
        // Each port gets the full retry policy; when both ports are equal, the break after the
        // first try keeps it from being tried twice.
        for (const auto p : {port, port_sec}) {
            target_ = {ip, p};
            if (const auto answer = Exchange(Make_Request(Boot_Command::Hello, Next()))) {
                const auto info = Decode_Hello_Info(answer->payload);
                // An answer that arrives but is unusable fails at once, with no fallback to the
                // secondary port; a max_block of zero is refused because the transfer loops step
                // by it.
                if (answer->status != 0 || !info || info->max_block == 0) {
                    throw Update_Failure{"the device at " + Where() +
                                         " gave an unusable Hello answer"};
                }
                return *info;
            }
            if (p == port_sec) {
                break;
            }
        }
        throw Update_Failure{"no answer from " + Ipv4_Text(ip) + " on port " +
                             std::to_string(port) + " or " + std::to_string(port_sec) + " after " +
                             std::to_string(policy_.attempts) + " attempts each"};
    }

    // Sends `request` and insists on an OK answer; returns the answer.
    Boot_Packet Command(Boot_Packet request, std::string_view what) {
        // A fresh sequence number per command; the retries inside Exchange resend the same encoded
        // datagram with the same number.
        request.sequence = Next();
        const auto answer = Exchange(request);
        if (!answer) {
            throw Update_Failure{std::string(what) + ": no answer from " + Where() + " after " +
                                 std::to_string(policy_.attempts) + " attempts"};
        }
        if (answer->status != 0) {
            std::string text =
                std::string(what) + ": the device refused (" + Status_Name(answer->status) + ")";
            if (!answer->payload.empty()) {
                text += ": " + Payload_Text(answer->payload);
            }
            throw Update_Failure{text};
        }
        return *answer;
    }

private:
    // Pre-increment: the first request of a job carries 1, and the 16-bit counter wraps to 0 after
    // 65535.
    std::uint16_t Next() { return ++sequence_; }

    std::string Where() const { return Ipv4_Text(target_.ip) + ":" + std::to_string(target_.port); }

    std::optional<Boot_Packet> Exchange(const Boot_Packet& request) {
        const auto datagram = Encode_Packet(request);
        // Each attempt waits at most `timeout`, so an unanswered request gives up after about
        // attempts × timeout.
        for (int attempt = 0; attempt < policy_.attempts; ++attempt) {
            transport_.Send(target_, datagram);
            const auto deadline = Datagram_Transport::Clock::now() + policy_.timeout;
            // Late answers to earlier attempts or requests are skipped, not taken for this one.
            while (const auto bytes = transport_.Receive(target_, deadline)) {
                const auto answer = Decode_Packet(*bytes);
                if (answer && Is_Answer_To(*answer, request)) {
                    return answer;
                }
            }
        }
        return std::nullopt;
    }

    Datagram_Transport& transport_;
    Retry_Policy policy_;
    std::uint16_t& sequence_;
    Endpoint target_;
};

// The file's bytes; anything that is not a regular file no larger than the device's memory
// is refused from its status alone, so a wrong name neither hangs nor fills this memory.
std::vector<std::uint8_t> Read_Operation_File(const std::filesystem::path& file) {
    auto in = Read_Input_File(file, kDeviceMemorySize);
    if (!in.error.empty()) {
        throw Update_Failure{file.string() + ": " + in.error};
    }
    return std::move(in.bytes);
}

// Counts the blocks of a whole job for its observer.
class Transfer_Meter {
public:
    Transfer_Meter(const Transfer_Observer& observer, std::uint64_t total)
        : observer_(observer), total_(total) {}

    // `bytes_` accumulates over all operations, so the observer sees job-wide progress against a
    // total that counts read-back bytes a second time.
    void Moved(const Update_Operation& op, bool read_back, std::size_t n) {
        bytes_ += n;
        if (observer_) {
            observer_({op.file.filename().string(), read_back, bytes_, total_});
        }
    }

private:
    // Held by reference: the observer must outlive the meter, as it does in Run_Update.
    const Transfer_Observer& observer_;
    std::uint64_t total_;
    std::uint64_t bytes_ = 0;
};

void Run_Operation(const Update_Operation& op, const std::vector<std::uint8_t>& data,
                   Session& session, const Progress_Sink& progress, Transfer_Meter& meter) {
    const auto info = session.Connect(op.ip, op.port, op.port_sec);
    // Blocks are the smaller of the device's limit and the protocol's payload limit.
    const std::size_t block = std::min<std::size_t>(info.max_block, kMaxPayload);
    // Checked against the memory size the device reports, beyond the fixed limit Run_Update
    // checked before connecting; the 64-bit sum keeps a start near the top from wrapping.
    if (std::uint64_t{op.start_address} + data.size() > info.memory_size) {
        throw Update_Failure{"the file does not fit the device's memory of " +
                             std::to_string(info.memory_size) + " bytes"};
    }
    progress("  device: " + info.identification);
    if (op.go_to_boot_before) {
        session.Command(Make_Request(Boot_Command::Go_To_Boot, 0), "go to boot loader");
    }
    if (op.go_to_app_before) {
        session.Command(Make_Request(Boot_Command::Go_To_App, 0), "go to application");
    }
    // The erase covers exactly the file's span from start_address.
    if (op.erase_memory) {
        session.Command(
            Make_Erase_Request(0, op.start_address, static_cast<std::uint32_t>(data.size())),
            "erase");
    }
    // Progress is shown when the percent enters a new quarter. As -1 / 25 is 0 in C++, nothing is
    // shown below 25%; with 10 equal blocks the messages read 30%, 50%, 80% and 100%.
    int shown = -1;
    for (std::size_t at = 0; at < data.size(); at += block) {
        const auto n = std::min(block, data.size() - at);
        const auto address = static_cast<std::uint32_t>(op.start_address + at);
        session.Command(Make_Request(Boot_Command::Write, 0, address,
                                     {data.begin() + static_cast<std::ptrdiff_t>(at),
                                      data.begin() + static_cast<std::ptrdiff_t>(at + n)}),
                        "write at " + Hex(address));
        meter.Moved(op, false, n);
        // data is never empty here, since Run_Update refuses empty files, so the division is
        // defined.
        const int percent = static_cast<int>((at + n) * 100 / data.size());
        if (percent / 25 != shown / 25) {
            shown = percent;
            progress("  written " + std::to_string(percent) + "%");
        }
    }
    if (op.write_css) {
        // Stores the Crc32 of the whole file as four bytes, low byte first, at css_address.
        session.Command(
            Make_Request(Boot_Command::Write, 0, op.css_address, U32_Bytes(Crc32(data))),
            "write the file's CRC at " + Hex(op.css_address));
    }
    if (op.write_internal_data && !op.wid_data.empty()) {
        session.Command(Make_Request(Boot_Command::Write, 0, op.wid_address, op.wid_data),
                        "write internal data at " + Hex(op.wid_address));
    }
    if (op.read_back) {
        for (std::size_t at = 0; at < data.size(); at += block) {
            const auto n = std::min(block, data.size() - at);
            const auto address = static_cast<std::uint32_t>(op.start_address + at);
            const auto answer =
                session.Command(Make_Read_Request(0, address, static_cast<std::uint16_t>(n)),
                                "read back at " + Hex(address));
            // Size is checked first so std::mismatch never reads past the payload; the first
            // differing byte is reported with its address and both values in decimal.
            if (answer.payload.size() != n) {
                throw Update_Failure{"read back at " + Hex(address) + ": " +
                                     std::to_string(answer.payload.size()) + " bytes instead of " +
                                     std::to_string(n)};
            }
            const auto first = data.begin() + static_cast<std::ptrdiff_t>(at);
            const auto diff = std::mismatch(answer.payload.begin(), answer.payload.end(), first);
            if (diff.first != answer.payload.end()) {
                const auto bad =
                    address + static_cast<std::uint32_t>(diff.first - answer.payload.begin());
                throw Update_Failure{"read back mismatch at " + Hex(bad) + ": device holds " +
                                     std::to_string(*diff.first) + ", file has " +
                                     std::to_string(*diff.second)};
            }
            meter.Moved(op, true, n);
        }
        progress("  read back: identical");
    }
    if (op.go_to_app_after) {
        const auto answer =
            session.Command(Make_Request(Boot_Command::Go_To_App, 0), "go to application");
        progress("  " + Payload_Text(answer.payload));
    }
}

}  // namespace

Update_Result Run_Update(const Update_Job& job, Datagram_Transport& transport,
                         const Progress_Sink& progress, Retry_Policy policy,
                         const Transfer_Observer& observer) {
    // Every file is read and checked before any packet is sent, so a bad file anywhere fails the
    // job with nothing done on a device; that result has its second field false.
    std::vector<std::vector<std::uint8_t>> files;
    try {
        for (const auto& op : job.operations) {
            files.push_back(Read_Operation_File(op.file));
            if (files.back().empty()) {
                throw Update_Failure{op.file.string() + " is empty"};
            }
            if (std::uint64_t{op.start_address} + files.back().size() > kDeviceMemorySize) {
                throw Update_Failure{op.file.string() + " (" + std::to_string(files.back().size()) +
                                     " bytes from " + Hex(op.start_address) +
                                     ") does not fit the device's memory of " +
                                     std::to_string(kDeviceMemorySize) + " bytes"};
            }
            if (const auto refusal = Pair_Record_Refusal(op.file, files.back())) {
                throw Update_Failure{*refusal};
            }
        }
    } catch (const Update_Failure& e) {
        return {false, false, e.text};
    }
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < job.operations.size(); ++i) {
        // Read-back bytes are counted again, matching the second Moved call per block.
        total += files[i].size() * (job.operations[i].read_back ? 2 : 1);
    }
    Transfer_Meter meter(observer, total);
    // `written` grows only after an operation completes, so a failure reports the bytes of the
    // operations that finished before it.
    std::uint64_t written = 0;
    std::uint16_t sequence = 0;
    // One Session serves every operation; each Connect retargets it to that operation's device.
    Session session(transport, policy, sequence);
    for (std::size_t i = 0; i < job.operations.size(); ++i) {
        const auto& op = job.operations[i];
        progress("Operation " + std::to_string(i + 1) + "/" +
                 std::to_string(job.operations.size()) + ": " + op.file.filename().string() + " (" +
                 std::to_string(files[i].size()) + " bytes) to " + Hex(op.start_address) + " at " +
                 Ipv4_Text(op.ip) + ":" + std::to_string(op.port));
        try {
            Run_Operation(op, files[i], session, progress, meter);
        } catch (const Update_Failure& e) {
            return {false, true, "operation " + std::to_string(i + 1) + ": " + e.text, written};
        }
        written += files[i].size();
    }
    return {true, true,
            "update completed: " + std::to_string(job.operations.size()) + " operation(s)",
            written};
}

}  // namespace core::device
