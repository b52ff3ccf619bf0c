#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core::app {

// Version text to number: what follows the first blank (the whole text without one), trimmed;
// its first, third, fourth and fifth characters read as a decimal number ("1.001" gives
// 1001). -1 when those are not four digits.
int Conv_Version(std::string_view text);

// True when the site's answer names a version newer than `own`. An empty answer and
// "VER. 0.000" (any letter case) mean the site knows no version.
bool Newer_Version_In(std::string_view response, std::string_view own);

// The update check request: an HTTP/1.0 GET of the version page for the software code.
std::string Update_Check_Request(std::string_view host, std::string_view software_code);

// The body of a complete HTTP response with status 200; nothing for any other answer.
std::optional<std::string> Http_Body(std::string_view response);

// The maker's download page (fragment: the hardware code) and home page (from: the software code).
std::string Download_Url(std::string_view web_name, std::string_view hardware_code);
std::string Home_Url(std::string_view web_name, std::string_view software_code);

}  // namespace core::app
