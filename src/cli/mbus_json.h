#pragma once

#include <nlohmann/json.hpp>

#include <vector>

#include "mbus/decoder.h"
#include "mbus/wired.h"
#include "mbus/wireless.h"

namespace cli {

// Scanned meters and their records as JSON, keyed by the classes' field names.
nlohmann::ordered_json Records_Json(const std::vector<core::mbus::TVariable_MBus>& records);
nlohmann::ordered_json Wired_Meter_Json(const core::mbus::TSlave_MBus& meter);
nlohmann::ordered_json Wireless_Meter_Json(const core::mbus::TSlave_wMBus& meter);

}  // namespace cli
