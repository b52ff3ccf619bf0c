#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sim_bus.h"

// The converter's configuration mode with an emulated wireless M-Bus radio module (Telit or
// RadioCrafts): converter commands, the module's command sequences and, once the module is back
// in reception, recorded telegrams forwarded as datagrams.
namespace sim {

enum class Module_Kind { Telit, RadioCrafts };

struct Exchange {
    std::vector<Bytes> answers;
    std::vector<std::string> log;  // what the module did worth showing (keys installed)
};

class Configuration_Mode {
public:
    Configuration_Mode(Module_Kind kind, std::vector<Bytes> telegrams);

    Exchange Handle(std::span<const std::uint8_t> datagram);
    // True while the module forwards what it hears.
    bool Receiving() const { return receiving_; }
    // The next recorded telegram as the module delivers it (RSSI byte last), in turn.
    Bytes Next_Datagram();
    bool Has_Telegrams() const { return !telegrams_.empty(); }

private:
    Exchange telit(std::string_view command);
    Exchange radiocrafts(std::span<const std::uint8_t> datagram);

    Module_Kind kind_;
    std::vector<Bytes> telegrams_;
    std::size_t next_ = 0;
    bool enabled_ = false;    // converter in configuration mode
    bool receiving_ = false;  // module forwarding telegrams
    bool command_mode_ = false;

    // Telit registers by number.
    std::map<int, int> registers_;

    // RadioCrafts: what the next datagram is.
    enum class Rc_Expect { Command, Registers, Position, Address, Key, Authentication };
    Rc_Expect expect_ = Rc_Expect::Command;
    char position_for_ = 0;  // 'B', 'K' or 'A'
    int position_ = 0;
    std::map<int, Bytes> addresses_;  // key table: meter address by position
};

// Recorded telegrams: one hexadecimal telegram (L field first, no CRC) per line, '#' starts a
// comment; or the JSON of the shared wireless samples ({"telegrams": [{"telegram_hex": ...}]}),
// each cut to the length its L field gives.
std::optional<std::vector<Bytes>> Parse_Telegrams(std::string_view text, std::string& error);

}  // namespace sim
