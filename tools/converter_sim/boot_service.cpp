/*
 * Serves the simulated boot loader over UDP. The constructor starts a receive loop in which each
 * completion handles one datagram and then starts the next receive. Only one receive is pending at
 * a time, so buffer_ and sender_ hold the current datagram until its answer is sent. Each datagram
 * is decoded, counted, possibly dropped, and handed to the device, and the device's answer goes
 * back to the sender.
 */
#include "boot_service.h"

#include <iostream>

using core::device::Boot_Command;

Boot_Service::Boot_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                           core::device::Boot_Device& device, int drop_every)
    : socket_(io, at), device_(device), drop_every_(drop_every) {
    Receive_Next();
}

std::string Boot_Service::Describe() const {
    const auto local = socket_.local_endpoint();
    return "boot loader on " + local.address().to_string() + ":" + std::to_string(local.port()) +
           " (UDP)";
}

void Boot_Service::Receive_Next() {
    socket_.async_receive_from(asio::buffer(buffer_), sender_,
                               [this](const asio::error_code& ec, std::size_t size) {
                                   // operation_aborted comes when the socket is closed or
                                   // cancelled, and it ends the loop. Any other receive error
                                   // skips the datagram, but the loop goes on.
                                   if (ec == asio::error::operation_aborted) {
                                       return;
                                   }
                                   if (!ec) {
                                       On_Datagram(size);
                                   }
                                   Receive_Next();
                               });
}

void Boot_Service::On_Datagram(std::size_t size) {
    const auto request = core::device::Decode_Packet({buffer_.data(), size});
    if (!request) {
        std::cout << "boot: dropped a malformed datagram of " << size << " bytes" << std::endl;
        return;
    }
    ++requests_;
    // Only well-formed requests are counted, so with drop_every 4, the 4th, 8th, 12th and later
    // well-formed requests go unanswered.
    if (drop_every_ > 0 && requests_ % drop_every_ == 0) {
        return;
    }
    const auto answer = device_.Handle(*request);
    // When the device gives no answer, nothing is sent.
    if (!answer) {
        return;
    }
    if (request->command == static_cast<std::uint8_t>(Boot_Command::Go_To_App)) {
        std::cout << "boot: go to application: " << (answer->status == 0 ? "" : "REFUSED: ")
                  << core::device::Payload_Text(answer->payload) << std::endl;
    }
    asio::error_code ignored;
    // A failed send is ignored and leaves the request unanswered, just like a dropped one.
    socket_.send_to(asio::buffer(core::device::Encode_Packet(*answer)), sender_, 0, ignored);
}
