#pragma once

#include <string_view>

namespace core::app {

// The product profile of this build. One build serves one converter model.
inline constexpr std::string_view kSoftwareCode = "SWX9M31";
inline constexpr std::string_view kHardwareCode = "HDX9M31";
inline constexpr std::string_view kModelCode = "X9M31";
inline constexpr std::string_view kProductDescription = "PROFIBUS Slave / LoRaWAN - Converter";
inline constexpr std::string_view kProgramVersion = "1.001";
inline constexpr std::string_view kDocumentCode = "DIR9I31";

// The maker's web name, used in window titles, links and the update check, and the maker's
// name as the wizard's link label shows it.
inline constexpr std::string_view kMakerWebName = "www.tolvex.example";
inline constexpr std::string_view kMakerName = "Tolvex";

// The device code the wizard gives the Scan & Decode window. This model has no M-Bus side of
// its own; code 0 gives the scan window the family's plain behaviour: IP_1..IP_4 of ParGen.xml
// as the converter's address, no Group element, and the start-register dialogs.
inline constexpr int kMBusDeviceCode = 0;

// The wizard's caption (with its trailing blank).
inline constexpr std::string_view kWindowTitleSuffix =
    " - Configurator SWX9M31 PROFIBUS Slave / LoRaWAN ";

}  // namespace core::app
