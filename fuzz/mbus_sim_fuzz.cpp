// The simulated converter reads meter and telegram files and takes datagrams from any local
// program. The first input byte picks the input: 0 a meters file, 1 a telegrams file, 2 bus
// frames, 3 configuration-mode datagrams for either module. Frames and datagrams are given as
// a length byte followed by that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim_bus.h"
#include "sim_module.h"

namespace {

// Splits the bytes into pieces, each led by its length byte; a length past the end is cut to what
// remains, so every byte is used. Example: 02 AA BB 05 CC gives n=2, piece AA BB, then
// n=min(5,1)=1, piece CC. A zero length byte gives an empty piece.
std::vector<std::span<const std::uint8_t>> pieces(std::span<const std::uint8_t> data) {
    std::vector<std::span<const std::uint8_t>> out;
    while (!data.empty()) {
        const std::size_t n = std::min<std::size_t>(data[0], data.size() - 1);
        out.push_back(data.subspan(1, n));
        data = data.subspan(1 + n);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without the selector byte there is nothing to choose, so empty input does nothing.
    if (size < 1) {
        return 0;
    }
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    std::string error;
    // Taken modulo 4, every selector value picks a case; 6 picks bus frames and 7 the default.
    switch (data[0] % 4) {
        case 0: {
            const auto meters = sim::Parse_Meters(text, error);
            // A meters file that parses is served one fixed request frame; one that fails must
            // leave an error text, or the run aborts.
            if (meters) {
                sim::Simulated_Bus bus(*meters);
                const std::vector<std::uint8_t> req = {0x10, 0x7B, 0x01, 0x7C, 0x16};
                (void)bus.Handle_Frame(req);
            } else if (error.empty()) {
                std::abort();
            }
            break;
        }
        case 1: {
            const auto telegrams = sim::Parse_Telegrams(text, error);
            if (telegrams) {
                sim::Configuration_Mode mode(sim::Module_Kind::Telit, *telegrams);
                // Asks for one datagram per telegram the file gave.
                for (std::size_t i = 0; i < telegrams->size(); ++i) {
                    (void)mode.Next_Datagram();
                }
            }
            break;
        }
        case 2: {
            sim::Sim_Meter a;
            a.primary = 1;
            a.ident = 0x12345678;
            a.telegrams = {{0x0C, 0x13, 0x11, 0x00, 0x00, 0x00, 0x1F}, {0x0C, 0x13}};
            // The second meter copies the first, telegrams included, and differs only in primary
            // address and ident.
            sim::Sim_Meter b = a;
            b.primary = 2;
            b.ident = 0x12395678;
            sim::Simulated_Bus bus({a, b});
            for (const auto frame : pieces(rest)) {
                (void)bus.Handle_Frame(frame);
            }
            break;
        }
        default: {
            // Each module kind gets its own mode with no telegrams, and the fixed datagram is
            // handled before the input's pieces.
            for (const auto kind : {sim::Module_Kind::Telit, sim::Module_Kind::RadioCrafts}) {
                sim::Configuration_Mode mode(kind, {});
                const std::string_view enable = "Tolvex_Enable_Configuration_Mode";
                (void)mode.Handle(
                    std::span(reinterpret_cast<const std::uint8_t*>(enable.data()), enable.size()));
                for (const auto datagram : pieces(rest)) {
                    (void)mode.Handle(datagram);
                }
            }
            break;
        }
    }
    return 0;
}
