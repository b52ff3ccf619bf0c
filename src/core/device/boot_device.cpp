/*
 * Answers boot-loader block-protocol requests against a sparse memory and decides whether the
 * application may start. Handle dispatches each request by command. It checks length and range
 * before Write, Read and Erase touch memory, and builds every reply from the request itself.
 * Go_To_App runs Check_Image, and its result sets the started flag that Hello reports and
 * Go_To_Boot clears. Check_Image examines only the banks that memory reports as touched, reads
 * them at the same offsets the image compiler writes, and stops at the first fault.
 */
#include "device/boot_device.h"

#include <cstdio>
#include <numeric>

#include "device/device_image.h"

namespace core::device {

namespace {

// Where the updater puts bank 1, and the fields the boot loader checks.
constexpr std::uint32_t kBank1Address = 0x07000;
// These offsets are the ones Compile_Device_Image writes for the bank-2 load address, the bank-1
// checksum and the two table addresses, so the two files must change together.
constexpr std::size_t kBank1LoadAddressOffset = 0x65C;
constexpr std::size_t kBank1ChecksumOffset = 0x7FC;
constexpr std::size_t kBank2UplinkOffset = 0x48;
constexpr std::size_t kBank2DownlinkOffset = 0x4C;

// Little-endian, so bytes 00 00 08 00 at `at` give 0x80000. There is no bounds check; the offsets
// used here end at most at 0x800, which is exactly the bank-1 size.
std::uint32_t U32_At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Upper-case hex with a 0x prefix and no padding, so 0x80000 gives "0x80000". Sixteen characters
// hold the longest text, "0xFFFFFFFF", with its terminator.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

Image_Check Check_Image(const Sparse_Memory& memory) {
    std::string report;
    const auto fail = [](std::string why) { return Image_Check{false, std::move(why)}; };
    // A bank is checked only when Touches reports some byte of it. Once touched, Holds must report
    // all of it, so a partial upload fails here before any checksum is computed over bytes that
    // were never written.
    if (memory.Touches(kBank1Address, kBank1Size)) {
        if (!memory.Holds(kBank1Address, kBank1Size)) {
            return fail("bank 1 incomplete: not all " + std::to_string(kBank1Size) +
                        " bytes from " + Hex(kBank1Address) + " were written");
        }
        const auto bank1 = memory.Read(kBank1Address, kBank1Size);
        // Bytes 0..0x7FB are added as unsigned bytes into a 32-bit total, the same rule
        // Bank1_Checksum uses. The stored word at 0x7FC is not part of the sum.
        const auto sum =
            std::accumulate(bank1.begin(), bank1.begin() + kBank1ChecksumOffset, std::uint32_t{0});
        const auto stored = U32_At(bank1, kBank1ChecksumOffset);
        if (sum != stored) {
            return fail("bank 1 checksum wrong: stored " + Hex(stored) + ", computed " + Hex(sum));
        }
        const auto load = U32_At(bank1, kBank1LoadAddressOffset);
        if (load != kBank2LoadAddress) {
            return fail("bank 1 gives bank 2 the load address " + Hex(load) + ", expected " +
                        Hex(kBank2LoadAddress));
        }
        // Report entries accumulate, so an image with both banks yields "bank 1 valid (...); bank
        // 2 valid (...); application started".
        report += "bank 1 valid (checksum " + Hex(sum) + "); ";
    }
    if (memory.Touches(kBank2LoadAddress, kBank2Size)) {
        if (!memory.Holds(kBank2LoadAddress, kBank2Size)) {
            return fail("bank 2 incomplete: not all " + std::to_string(kBank2Size) +
                        " bytes from " + Hex(kBank2LoadAddress) + " were written");
        }
        const auto bank2 = memory.Read(kBank2LoadAddress, kBank2Size);
        const auto uplink = U32_At(bank2, kBank2UplinkOffset);
        const auto downlink = U32_At(bank2, kBank2DownlinkOffset);
        if (uplink != kUplinkTableAddress) {
            return fail("bank 2 uplink table address " + Hex(uplink) + ", expected " +
                        Hex(kUplinkTableAddress));
        }
        if (downlink != kDownlinkTableAddress) {
            return fail("bank 2 downlink table address " + Hex(downlink) + ", expected " +
                        Hex(kDownlinkTableAddress));
        }
        report += "bank 2 valid (tables at " + Hex(uplink) + " and " + Hex(downlink) + "); ";
    }
    // An untouched memory still passes: the application starts and the report reads "no
    // configuration written; application started".
    if (report.empty()) {
        report = "no configuration written; ";
    }
    return Image_Check{true, report + "application started"};
}

Boot_Device::Boot_Device(Boot_Device_Options options, Sparse_Memory memory)
    : options_(std::move(options)), memory_(std::move(memory)) {}

// The sum is widened to 64 bits, so address 0xFFFFFFFF with count 2 gives 0x100000001 and fails
// instead of wrapping to 1. The end may equal memory_size, so address memory_size-4 with count 4
// passes.
bool Boot_Device::In_Range(std::uint32_t address, std::uint64_t count) const {
    return std::uint64_t{address} + count <= options_.memory_size;
}

std::optional<Boot_Packet> Boot_Device::Handle(const Boot_Packet& request) {
    // A packet already marked as an answer gets no reply, so answers fed back into Handle are not
    // answered again.
    if (request.answer) {
        return std::nullopt;
    }
    const auto answer = [&](Boot_Status status, std::vector<std::uint8_t> payload = {}) {
        return Make_Answer(request, status, std::move(payload));
    };
    // Command values outside the named cases, and Dump without an action, fall out of the switch
    // to the Unknown_Command answer.
    switch (static_cast<Boot_Command>(request.command)) {
        case Boot_Command::Hello:
            return answer(Boot_Status::Ok,
                          Encode_Hello_Info({options_.memory_size, options_.max_block,
                                             static_cast<std::uint8_t>(application_started_),
                                             options_.identification}));
        case Boot_Command::Write:
            // Write accepts 1 to max_block bytes. The range check covers the whole payload, so a
            // write must fit entirely or nothing is written.
            if (request.payload.empty() || request.payload.size() > options_.max_block) {
                return answer(Boot_Status::Bad_Length);
            }
            if (!In_Range(request.address, request.payload.size())) {
                return answer(Boot_Status::Address_Out_Of_Range);
            }
            memory_.Write(request.address, request.payload);
            return answer(Boot_Status::Ok);
        case Boot_Command::Read: {
            const auto count = Read_Count(request);
            // A request that yields no count, a count of zero, or a count above max_block is
            // refused as a length error before any memory is read.
            if (!count || *count == 0 || *count > options_.max_block) {
                return answer(Boot_Status::Bad_Length);
            }
            if (!In_Range(request.address, *count)) {
                return answer(Boot_Status::Address_Out_Of_Range);
            }
            auto bytes = memory_.Read(request.address, *count);
            // Only the copy sent in the answer is altered, and only its first byte; memory_ keeps
            // the written values.
            if (options_.corrupt_reads) {
                bytes[0] = static_cast<std::uint8_t>(~bytes[0]);
            }
            return answer(Boot_Status::Ok, std::move(bytes));
        }
        case Boot_Command::Erase: {
            // Erase checks only that a count was given and that the range fits; unlike Read,
            // max_block does not limit it.
            const auto count = Erase_Count(request);
            if (!count) {
                return answer(Boot_Status::Bad_Length);
            }
            if (!In_Range(request.address, *count)) {
                return answer(Boot_Status::Address_Out_Of_Range);
            }
            memory_.Erase(request.address, *count);
            return answer(Boot_Status::Ok);
        }
        case Boot_Command::Go_To_App: {
            const auto check = Check_Image(memory_);
            // A failed check also clears an earlier start, so the flag follows the latest
            // Go_To_App or Go_To_Boot.
            application_started_ = check.ok;
            return answer(check.ok ? Boot_Status::Ok : Boot_Status::Image_Invalid,
                          Text_Payload(check.report));
        }
        case Boot_Command::Go_To_Boot:
            application_started_ = false;
            return answer(Boot_Status::Ok);
        case Boot_Command::Dump:
            // Without an action, break leads to the Unknown_Command answer after the switch.
            if (!dump_) {
                break;
            }
            // The action runs synchronously inside Handle, and a false result becomes
            // Storage_Failure.
            return answer(dump_() ? Boot_Status::Ok : Boot_Status::Storage_Failure);
    }
    return answer(Boot_Status::Unknown_Command);
}

}  // namespace core::device
