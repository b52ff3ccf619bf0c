/*
 * Simulates a converter's analyzer mode on UDP. Two text commands switch the mode on and off and
 * are always answered. While the mode is off, every other datagram is ignored. While it is on, a
 * baud and parity command is acknowledged, and other datagrams go to the simulated meters, whose
 * answer is sent back, or "NO_SLAVE\n\r" when none answers.
 */
#include "analyzer_service.h"

#include <iostream>

Analyzer_Service::Analyzer_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                                   std::vector<sim::Sim_Meter> meters, Mbus_Faults faults)
    : Udp_Service(io, at, faults, "analyzer"), bus_(std::move(meters)) {}

std::string Analyzer_Service::Describe() const {
    return "M-Bus analyzer on " + Where() + " (UDP, " + std::to_string(bus_.Meters().size()) +
           " meters)";
}

void Analyzer_Service::On_Datagram(std::span<const std::uint8_t> d) {
    const auto text = mbus_service::As_Text(d);
    const auto reply_text = [&](std::string_view t) { Reply(sim::Bytes(t.begin(), t.end())); };
    if (text == "Tolvex_Enable_Analyzer_Mode") {
        enabled_ = true;
        reply_text("\n\rAnalyzer_Mode Enabled!\n\r");
    } else if (text == "Tolvex_Disable_Analyzer_Mode") {
        enabled_ = false;
        reply_text("\n\rAnalyzer_Mode Disabled!\n\r");
    } else if (!enabled_) {
        return;
    } else if (text.starts_with("Tolvex_S_M:") && d.size() == 17 && d[15] == ',') {
        const auto baud = std::uint32_t{d[11]} << 24 | std::uint32_t{d[12]} << 16 |
                          std::uint32_t{d[13]} << 8 | d[14];
        if (faults_.trace) {
            std::cout << "analyzer baud " << baud << " parity " << int{d[16]} << std::endl;
        }
        reply_text("\n\rDone!");
    } else if (const auto answer = bus_.Handle_Frame(d)) {
        Reply(*answer);
    } else {
        reply_text("NO_SLAVE\n\r");
    }
}
