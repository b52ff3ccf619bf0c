#pragma once

#include <string>

// One protocol the simulated converter serves (boot loader now; analyzer and configuration
// mode later). A service starts serving on the shared io_context when constructed and stops
// with it.
class Service {
public:
    virtual ~Service() = default;
    // "boot loader on 127.0.0.23:2008 (UDP)", for the start-up line.
    virtual std::string Describe() const = 0;
};
