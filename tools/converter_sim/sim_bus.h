#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A wired M-Bus with simulated meters, answering frames as the meters would: E5 to SND_NKE, the
// application reset and a selection, telegrams to REQ_UD2 with the FCB rule, and a garbled answer
// when several meters answer at once.
namespace sim {

using Bytes = std::vector<std::uint8_t>;

struct Sim_Meter {
    std::uint8_t primary = 0;
    std::uint32_t ident = 0;  // eight BCD digits as sent, e.g. 0x12345678
    std::uint16_t manufacturer = 0;
    std::uint8_t version = 0;
    std::uint8_t medium = 0;
    // Each telegram's record area; the meter builds the long frame around it.
    std::vector<Bytes> telegrams;

    // Bus state.
    bool selected = false;
    int index = -1;     // telegram last sent
    int last_fcb = -1;  // FCB of the last REQ_UD2, -1 after a reset
    std::uint8_t access = 0;
};

// Manufacturer letters ("ELV") to the code, nullopt unless three letters A to Z.
std::optional<std::uint16_t> Manufacturer_Code(std::string_view letters);

// Meters from JSON text: {"meters": [{"primary": 1, "id": "12345678", "manufacturer": "ELV",
// "version": 1, "medium": 7, "telegrams": ["records hex", ...]}]}. A telegram given as a whole
// long frame ("68 L L 68 ... 16") contributes its record area. Nullopt with `error` set when the
// text is not such a file.
std::optional<std::vector<Sim_Meter>> Parse_Meters(std::string_view json, std::string& error);

class Simulated_Bus {
public:
    explicit Simulated_Bus(std::vector<Sim_Meter> meters) : meters_(std::move(meters)) {}

    // The bus's answer to one frame; nullopt when no meter answers.
    std::optional<Bytes> Handle_Frame(std::span<const std::uint8_t> frame);
    const std::vector<Sim_Meter>& Meters() const { return meters_; }

private:
    Bytes telegram_of(Sim_Meter& m);

    std::vector<Sim_Meter> meters_;
};

}  // namespace sim
