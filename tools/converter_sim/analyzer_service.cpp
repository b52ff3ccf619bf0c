#include "analyzer_service.h"
#include "common/hex.h"

#include <iostream>

Analyzer_Service::Analyzer_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                                   std::vector<sim::Sim_Meter> meters, Mbus_Faults faults)
    : socket_(io), bus_(std::move(meters)), faults_(faults) {
    mbus_service::Open(socket_, at);
    Receive_Next();
}

std::string Analyzer_Service::Describe() const {
    return "M-Bus analyzer on " + mbus_service::Where(socket_) + " (UDP, " +
           std::to_string(bus_.Meters().size()) + " meters)";
}

void Analyzer_Service::Receive_Next() {
    socket_.async_receive_from(asio::buffer(buffer_), sender_,
                               [this](const asio::error_code& ec, std::size_t n) {
                                   if (ec == asio::error::operation_aborted) {
                                       return;
                                   }
                                   if (!ec) {
                                       On_Datagram(n);
                                   }
                                   Receive_Next();
                               });
}

void Analyzer_Service::Reply(sim::Bytes answer) {
    if (faults_.wrong_answer_at > 0 && received_ == faults_.wrong_answer_at) {
        answer = mbus_service::Wrong(answer);
    }
    if (faults_.trace) {
        std::cout << "analyzer -> " << core::To_Hex(answer) << std::endl;
    }
    asio::error_code ec;
    socket_.send_to(asio::buffer(answer), sender_, 0, ec);
}

void Analyzer_Service::On_Datagram(std::size_t size) {
    const std::span<const std::uint8_t> d(buffer_.data(), size);
    ++received_;
    if (faults_.trace) {
        std::cout << "analyzer <- " << core::To_Hex(d) << std::endl;
    }
    if (faults_.silent || (faults_.drop_every > 0 && received_ % faults_.drop_every == 0)) {
        return;
    }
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
    } else if (text.starts_with("Tolvex_S_M:") && size == 17 && d[15] == ',') {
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
