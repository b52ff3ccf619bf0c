// The updater reads Ethernet_Update.xml from its folder; whatever it holds must give a job or
// an error, never a job without operations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/update_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result =
        core::device::Parse_Update_Job(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.job.has_value() == !result.error.empty()) {
        std::abort();
    }
    if (result.job && result.job->operations.empty()) {
        std::abort();
    }
    return 0;
}
