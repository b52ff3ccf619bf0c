#include "configuration_service.h"
#include "common/hex.h"

#include <iostream>

Configuration_Service::Configuration_Service(asio::io_context& io,
                                             const asio::ip::udp::endpoint& at,
                                             sim::Module_Kind kind,
                                             std::vector<sim::Bytes> telegrams, int interval_ms,
                                             Mbus_Faults faults)
    : socket_(io),
      timer_(io),
      kind_(kind),
      mode_(kind, std::move(telegrams)),
      interval_ms_(interval_ms),
      faults_(faults) {
    mbus_service::Open(socket_, at);
    Receive_Next();
    Schedule_Telegram();
}

std::string Configuration_Service::Describe() const {
    return std::string("configuration mode on ") + mbus_service::Where(socket_) + " (UDP, " +
           (kind_ == sim::Module_Kind::Telit ? "Telit" : "RadioCrafts") + " module)";
}

void Configuration_Service::Receive_Next() {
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

void Configuration_Service::Reply(sim::Bytes answer) {
    if (faults_.wrong_answer_at > 0 && received_ == faults_.wrong_answer_at) {
        answer = mbus_service::Wrong(answer);
    }
    if (faults_.trace) {
        std::cout << "config -> " << core::To_Hex(answer) << std::endl;
    }
    asio::error_code ec;
    socket_.send_to(asio::buffer(answer), sender_, 0, ec);
}

void Configuration_Service::On_Datagram(std::size_t size) {
    const std::span<const std::uint8_t> d(buffer_.data(), size);
    ++received_;
    if (faults_.trace) {
        std::cout << "config <- " << core::To_Hex(d) << std::endl;
    }
    if (faults_.silent || (faults_.drop_every > 0 && received_ % faults_.drop_every == 0)) {
        return;
    }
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
        if (ec) {
            return;
        }
        if (have_peer_ && mode_.Receiving() && mode_.Has_Telegrams() && !faults_.silent) {
            const auto datagram = mode_.Next_Datagram();
            ++telegrams_sent_;
            if (faults_.drop_every == 0 || telegrams_sent_ % faults_.drop_every != 0) {
                if (faults_.trace) {
                    std::cout << "config telegram " << core::To_Hex(datagram) << std::endl;
                }
                asio::error_code send_error;
                socket_.send_to(asio::buffer(datagram), peer_, 0, send_error);
            }
        }
        Schedule_Telegram();
    });
}
