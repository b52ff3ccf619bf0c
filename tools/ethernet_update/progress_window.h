#pragma once

#include <functional>
#include <string>

// Runs the update on a worker thread while a small window shows its progress and result. The
// window closes by itself shortly after the end so an unattended start (the configurator
// waits for the updater) never hangs. Returns the update's exit status.
int Run_With_Window(
    const std::string& title,
    const std::function<int(const std::function<void(const std::string&)>&)>& update);

// True when this start should show a window: no terminal to write to and a display to use.
bool Window_Wanted();
