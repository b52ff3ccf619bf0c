// SCL files come from many engineering tools: any bytes must give a model or an error, never a
// crash or unbounded recursion, and every data-set member must point into the model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check.h"
#include "readers/scl_reader.h"

namespace {

using namespace core::readers;

std::size_t walk(const TIEC_DA& da) {
    std::size_t n = da.fReference.size();
    for (const auto& child : da.List_DA) {
        n += walk(*child);
    }
    (void)Find_First_DA(da);
    return n;
}

std::size_t walk(const TIEC_DO& d) {
    std::size_t n = 0;
    for (const auto& child : d.List_DO) {
        n += walk(*child);
    }
    for (const auto& da : d.List_DA) {
        n += walk(*da);
    }
    (void)Find_DA(d, "stVal");
    (void)Find_First_DA(d);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TIEC_Device device;
    // A smaller element budget keeps each run short; the limits are what is under test.
    const auto error =
        Read_IEC_Device_Buffer(device, std::string_view(reinterpret_cast<const char*>(data), size),
                               "fuzz.scd", SclLimits{32, 20000});
    if (error) {
        fuzz::Check(device.List_LDevice.empty());
        return 0;
    }
    std::size_t total = 0;
    for (const auto& ld : device.List_LDevice) {
        (void)Find_LDevice(device, ld->fName);
        for (const auto& ln : ld->List_LN) {
            (void)Find_LN(*ld, ln->flnClass);
            (void)Find_DO(*ln, "Mod");
            for (const auto& d : ln->List_DO) {
                total += walk(*d);
            }
            for (const auto& ds : ln->List_DataSet) {
                for (const TIEC_DA* member : ds->List_DA) {
                    fuzz::Check(member != nullptr);
                    total += member->fReference.size();
                }
            }
        }
    }
    (void)total;
    return 0;
}
