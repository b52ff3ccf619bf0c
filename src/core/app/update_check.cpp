/*
 * String helpers for the update check, with no network input or output here. They build the
 * HTTP/1.0 request, extract the body of a 200 response, compare the version in that body with the
 * program's own, and build the download and home page URLs. Callers send the request, pass the
 * reply to Http_Body and give the body to Newer_Version_In.
 */
#include "app/update_check.h"

#include <algorithm>
#include <cctype>

#include "common/number.h"

namespace core::app {

int Conv_Version(std::string_view text) {
    if (const auto blank = text.find(' '); blank != std::string_view::npos) {
        text = text.substr(blank + 1);
    }
    text = Trim(text);
    if (text.size() < 5) {
        return -1;
    }
    // For "Ver. 1.023", the text after the blank is "1.023" and its digits 1, 0, 2, 3 give 1023.
    // Index 1, the dot, is not checked, and characters after the fifth are ignored, so "1.0234"
    // also gives 1023.
    const char digits[] = {text[0], text[2], text[3], text[4]};
    int value = 0;
    for (char d : digits) {
        if (d < '0' || d > '9') {
            return -1;
        }
        value = value * 10 + (d - '0');
    }
    return value;
}

bool Newer_Version_In(std::string_view response, std::string_view own) {
    const std::string_view trimmed = Trim(response);
    std::string upper(trimmed);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Compared in upper case only for these two checks; the version itself is read from the
    // trimmed original.
    if (upper.empty() || upper == "VER. 0.000") {
        return false;
    }
    const int mine = Conv_Version(own);
    const int theirs = Conv_Version(trimmed);
    // If either text cannot be read as a version, or both are equal, there is no update.
    return mine >= 0 && theirs >= 0 && theirs > mine;
}

std::string Update_Check_Request(std::string_view host, std::string_view software_code) {
    std::string r = "GET /home/download/GetversionSW.asp?nomesw=";
    r += software_code;
    r += " HTTP/1.0\r\nHost: ";
    r += host;
    r += "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n\r\n";
    return r;
}

// Requires a status line, a blank line ending the headers, and "200" right after the first space.
// For "HTTP/1.1 200 OK\r\nA: b\r\n\r\nVer. 1.023", the result is "Ver. 1.023".
std::optional<std::string> Http_Body(std::string_view response) {
    const auto line_end = response.find("\r\n");
    const auto head_end = response.find("\r\n\r\n");
    if (line_end == std::string_view::npos || head_end == std::string_view::npos ||
        !response.starts_with("HTTP/1.")) {
        return std::nullopt;
    }
    // "HTTP/1.x 200 OK"
    const std::string_view status_line = response.substr(0, line_end);
    const auto sp = status_line.find(' ');
    if (sp == std::string_view::npos || status_line.substr(sp + 1, 3) != "200") {
        return std::nullopt;
    }
    return std::string(response.substr(head_end + 4));
}

std::string Download_Url(std::string_view web_name, std::string_view hardware_code) {
    return "http://" + std::string(web_name) + "/Home/download/download.asp#" +
           std::string(hardware_code);
}

std::string Home_Url(std::string_view web_name, std::string_view software_code) {
    return "http://" + std::string(web_name) +
           "/HOME/default.asp?frompg=" + std::string(software_code);
}

}  // namespace core::app
