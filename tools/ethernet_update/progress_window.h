#pragma once

#include <functional>
#include <string>

// Runs the update on a worker thread while a small window shows its progress and result.
// After a success the window closes by itself shortly after the end; after a failure it stays
// until the user closes it, so the failure cannot pass unseen. Returns the update's exit
// status.
int Run_With_Window(
    const std::string& title,
    const std::function<int(const std::function<void(const std::string&)>&)>& update);

// True when this start should show a window: no terminal to write to and a display to use.
bool Window_Wanted();
