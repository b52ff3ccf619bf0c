/*
 * Serves the simulated radio module's configuration mode over UDP. Each datagram received goes to
 * the mode object, its log lines are printed and its answers are sent back, and its sender becomes
 * the peer. A timer started by the constructor re-arms on each tick and sends the mode's next
 * recorded telegram to that peer once the mode reports reception, subject to the silent and
 * drop-every faults.
 */
#include "configuration_service.h"

#include <iostream>

Configuration_Service::Configuration_Service(asio::io_context& io,
                                             const asio::ip::udp::endpoint& at,
                                             sim::Module_Kind kind,
                                             std::vector<sim::Bytes> telegrams, int interval_ms,
                                             Mbus_Faults faults)
    : Udp_Service(io, at, faults, "config"),
      timer_(io),
      kind_(kind),
      mode_(kind, std::move(telegrams)),
      interval_ms_(interval_ms) {
    Schedule_Telegram();
}

std::string Configuration_Service::Describe() const {
    return std::string("configuration mode on ") + Where() + " (UDP, " +
           (kind_ == sim::Module_Kind::Telit ? "Telit" : "RadioCrafts") + " module)";
}

void Configuration_Service::On_Datagram(std::span<const std::uint8_t> d) {
    // Each datagram replaces the peer, so telegrams go to whichever client spoke last.
    peer_ = sender_;
    have_peer_ = true;
    auto exchange = mode_.Handle(d);
    for (const auto& line : exchange.log) {
        std::cout << "config " << line << std::endl;
    }
    for (auto& answer : exchange.answers) {
        Reply(std::move(answer));
    }
}

void Configuration_Service::Schedule_Telegram() {
    timer_.expires_after(std::chrono::milliseconds(interval_ms_));
    timer_.async_wait([this](const asio::error_code& ec) {
        // A failed or cancelled wait ends the loop for good.
        if (ec) {
            return;
        }
        if (have_peer_ && mode_.Receiving() && mode_.Has_Telegrams() && !faults_.silent) {
            const auto datagram = mode_.Next_Datagram();
            // The count rises before the drop test, so with drop_every 3 telegrams 3, 6 and 9 are
            // counted but not sent.
            ++telegrams_sent_;
            if (faults_.drop_every == 0 || telegrams_sent_ % faults_.drop_every != 0) {
                Send_To(datagram, peer_, "telegram");
            }
        }
        Schedule_Telegram();
    });
}
