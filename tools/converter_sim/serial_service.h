#pragma once

#include <asio.hpp>

#include <array>
#include <string>
#include <vector>

#include "mbus/serial_frames.h"
#include "mbus_faults.h"
#include "service.h"
#include "sim_bus.h"

// Meters on a bus behind a local level converter: a pseudo-terminal whose device is linked at
// `link`, answering frames as the meters would (silence where none answers). A pseudo-terminal
// carries bytes at any speed: it answers at whatever the line is set to, and traces the
// settings it finds (speed, data bits, parity, stop bits) with each frame.
class Serial_Service : public Service {
public:
    Serial_Service(asio::io_context& io, std::string link, std::vector<sim::Sim_Meter> meters,
                   Mbus_Faults faults);
    ~Serial_Service() override;
    std::string Describe() const override;

private:
    void Read_Next();
    void On_Frame(const std::vector<std::uint8_t>& frame);
    std::string Line_Settings() const;

    asio::posix::stream_descriptor master_;
    int slave_fd_ = -1;  // kept open so that the line stays up between the engine's opens
    std::string link_;
    sim::Simulated_Bus bus_;
    Mbus_Faults faults_;
    core::mbus::Serial_Frame_Assembler assembler_;
    std::array<std::uint8_t, 512> buffer_{};
};
