/*
 * Tests the update-check helpers: turning version texts into numbers, deciding whether a server
 * reply names a newer version than the running one, building the request and link texts, and
 * taking the body out of an HTTP reply.
 */
#include <gtest/gtest.h>

#include "app/update_check.h"

namespace {

using core::app::Conv_Version;
using core::app::Newer_Version_In;

TEST(UpdateCheck, ConvVersion) {
    // Exactly three decimals are needed, so "1.00" and "1.0a1" give -1. The character between the
    // digit groups is not checked, so "1x002" reads as 1002. Leading text and trailing blanks are
    // passed over.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"1.001", 1001},   {"VER. 1.002", 1002},  {"VER.  2.345 ", 2345}, {"x 9.999", 9999},
        {"VER. 0.000", 0}, {"VER. 1.0a1", -1},    {"VER. 1.00", -1},      {"", -1},
        {"1x002", 1002},   {"<html> <body>", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Conv_Version(c.text), c.number) << c.text;
    }
}

TEST(UpdateCheck, NewerVersion) {
    const struct {
        const char* response;
        bool newer;
    } cases[] = {
        {"VER. 1.002", true},  {"  VER. 2.000\r\n", true},
        {"VER. 1.001", false}, {"VER. 1.000", false},
        {"ver. 0.000", false}, {"VER. 0.000", false},
        {"", false},           {"<html><body>Internal Server Error</body></html>", false},
    };
    for (const auto& c : cases) {
        // Only a version strictly above "1.001" counts. A reply with no readable version, such as
        // an error page, is never newer.
        EXPECT_EQ(Newer_Version_In(c.response, "1.001"), c.newer) << c.response;
    }
}

TEST(UpdateCheck, RequestAndLinks) {
    EXPECT_EQ(core::app::Update_Check_Request("www.tolvex.example", "SWX9M31"),
              "GET /home/download/GetversionSW.asp?nomesw=SWX9M31 HTTP/1.0\r\n"
              "Host: www.tolvex.example\r\n"
              "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n\r\n");
    EXPECT_EQ(core::app::Download_Url("w.example", "HDX9M31"),
              "http://w.example/Home/download/download.asp#HDX9M31");
    EXPECT_EQ(core::app::Home_Url("w.example", "SWX9M31"),
              "http://w.example/HOME/default.asp?frompg=SWX9M31");
}

TEST(UpdateCheck, HttpBodyOnlyFor200) {
    EXPECT_EQ(core::app::Http_Body("HTTP/1.1 200 OK\r\nA: b\r\n\r\nVER. 1.002"), "VER. 1.002");
    EXPECT_EQ(core::app::Http_Body("HTTP/1.0 404 Not Found\r\n\r\nVER. 1.002"), std::nullopt);
    EXPECT_EQ(core::app::Http_Body("VER. 1.002"), std::nullopt);
    // Headers cut off before the blank line give no body, even with status 200.
    EXPECT_EQ(core::app::Http_Body("HTTP/1.0 200 OK\r\nA: b"), std::nullopt);
}

}  // namespace
