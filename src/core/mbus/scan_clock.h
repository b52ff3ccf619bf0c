#pragma once

#include <chrono>
#include <cstdint>

namespace core::mbus {

// The one clock behind every pause, time-out and pass of the scan engine. The program runs it at
// real speed; tests run it faster so that long searches finish in seconds with the same timing
// relations. Ticks are milliseconds in 32 bits and wrap around like the system tick counter.
class Scan_Clock {
public:
    // `speed` > 1 makes every millisecond of the clock pass in 1/speed real milliseconds;
    // `start_tick` is the first tick value (a value near 2^32 exercises the wrap-around).
    explicit Scan_Clock(double speed = 1.0, std::uint32_t start_tick = 0);

    std::uint32_t Tick_Ms() const;
    void Sleep_Ms(std::uint32_t ms) const;
    // Real time that `ms` of this clock take.
    std::chrono::microseconds Real_Duration(std::uint32_t ms) const;
    double Speed() const { return speed_; }

    // True when more than `timeout_ms` have passed from `start` to `now` (wrap-around included).
    static bool Elapsed_Beyond(std::uint32_t start, std::uint32_t now, std::uint32_t timeout_ms) {
        return static_cast<std::uint32_t>(now - start) > timeout_ms;
    }

private:
    double speed_;
    std::uint32_t start_tick_;
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace core::mbus
