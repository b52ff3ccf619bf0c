#pragma once

#include <asio.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyzer_service.h"
#include "configuration_service.h"

// Command-line options of the simulated converter's M-Bus services:
//   --analyzer                 serve the analyzer mode with an empty bus
//   --meters FILE              serve the analyzer mode with the meters of a JSON file
//   --analyzer-port N          analyzer port (10000)
//   --radio telit|radiocrafts  serve the configuration mode with this radio module
//   --config-port N            configuration-mode port (502)
//   --telegrams FILE           recorded wireless telegrams sent once reception starts
//   --telegram-interval MS     pause between telegrams (200)
//   --mbus-silent              answer nothing
//   --mbus-wrong-answer N      the n-th datagram received gets a wrong answer
//   --mbus-silent-after N      answer the first n datagrams received, then nothing (UDP)
//   --mbus-garbage-after N     answer every datagram after the n-th with garbage (UDP)
//   --mbus-drop-every N        ignore every n-th datagram and drop every n-th telegram
//   --mbus-serial PATH         meters (of --meters) on a serial line: a pseudo-terminal linked
//                              at PATH; without --address only this service runs
//   --trace                    print every datagram in and out
struct Mbus_Options {
    bool analyzer = false;
    std::string meters_file;
    int analyzer_port = 10000;
    std::optional<sim::Module_Kind> radio;
    int config_port = 502;
    std::string telegrams_file;
    int telegram_interval = 200;
    std::string serial_link;
    Mbus_Faults faults;
};

inline constexpr const char* kMbusOptionsUsage =
    "  [--analyzer] [--meters FILE] [--analyzer-port N]\n"
    "  [--radio telit|radiocrafts] [--config-port N] [--telegrams FILE]\n"
    "  [--telegram-interval MS] [--mbus-silent] [--mbus-wrong-answer N]\n"
    "  [--mbus-silent-after N] [--mbus-garbage-after N]\n"
    "  [--mbus-drop-every N] [--mbus-serial PATH] [--trace]\n";

// Takes argv[i] (and its value) when it is one of these options: returns true and advances `i`.
// Sets `error` when the option is known but its value is not.
bool Parse_Mbus_Option(int argc, char** argv, int& i, Mbus_Options& options, std::string& error);

// Starts the services the options ask for: the UDP ones on `address` (none without one), the
// serial line at its link; throws on a file, socket or terminal error.
std::vector<std::unique_ptr<Service>> Start_Mbus_Services(
    asio::io_context& io, const std::optional<asio::ip::address_v4>& address,
    const Mbus_Options& options);
