/*
 * Maps real steady-clock time onto a speed-scaled 32-bit millisecond tick, and turns clock
 * milliseconds back into real sleep time.
 */
#include "mbus/scan_clock.h"

#include <thread>

namespace core::mbus {

Scan_Clock::Scan_Clock(double speed, std::uint32_t start_tick)
    : speed_(speed > 0 ? speed : 1.0),
      start_tick_(start_tick),
      origin_(std::chrono::steady_clock::now()) {}

std::uint32_t Scan_Clock::Tick_Ms() const {
    const auto real = std::chrono::steady_clock::now() - origin_;
    const double ms = std::chrono::duration<double, std::milli>(real).count() * speed_;
    // The sum is cut to 32 bits, so start 4294967000 plus 500 ms gives tick 204.
    return static_cast<std::uint32_t>(start_tick_ + static_cast<std::uint64_t>(ms));
}

void Scan_Clock::Sleep_Ms(std::uint32_t ms) const {
    std::this_thread::sleep_for(Real_Duration(ms));
}

std::chrono::microseconds Scan_Clock::Real_Duration(std::uint32_t ms) const {
    return std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000.0 / speed_));
}

}  // namespace core::mbus
