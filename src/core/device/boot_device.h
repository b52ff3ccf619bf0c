#pragma once

// The converter's boot loader as a pure state machine: it answers block-protocol requests
// against a sparse memory and checks the configuration before it starts the application.
// The simulator wraps it with a socket; tests drive it directly.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/sparse_memory.h"
#include "device/update_protocol.h"

namespace core::device {

struct Boot_Device_Options {
    std::uint32_t memory_size = kDeviceMemorySize;
    std::uint16_t max_block = static_cast<std::uint16_t>(kMaxPayload);
    // Fault switch for tests: every Read answer has its first byte inverted.
    bool corrupt_reads = false;
    std::string identification = "converter-sim boot loader";
};

struct Image_Check {
    bool ok = true;
    std::string report;
};

// Checks bank 1 (checksum, bank-2 load address) and bank 2 (table addresses), each only
// when any byte of it was written; the report names every bank checked or the first fault.
Image_Check Check_Image(const Sparse_Memory& memory);

class Boot_Device {
public:
    explicit Boot_Device(Boot_Device_Options options = {}, Sparse_Memory memory = {});

    // The answer to `request`; nothing for a packet that is itself an answer.
    std::optional<Boot_Packet> Handle(const Boot_Packet& request);

    // Runs on the Dump command; false answers a storage failure. Without it Dump is unknown.
    void Set_Dump_Action(std::function<bool()> action) { dump_ = std::move(action); }

    const Sparse_Memory& Memory() const { return memory_; }
    bool Application_Started() const { return application_started_; }

private:
    bool In_Range(std::uint32_t address, std::uint64_t count) const;

    Boot_Device_Options options_;
    Sparse_Memory memory_;
    bool application_started_ = false;
    std::function<bool()> dump_;
};

}  // namespace core::device
