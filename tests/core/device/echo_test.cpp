/*
 * Checks the argument list built for the system ping program: one quiet, numeric echo whose wait
 * is the timeout rounded up to whole seconds, at least 1.
 */
#include <gtest/gtest.h>

#include "device/echo.h"

namespace {

TEST(EchoTest, ThePingProgramWaitsWholeSeconds) {
    using core::device::Ping_Arguments;
    using std::chrono::milliseconds;
    const std::vector<std::string> expected = {"/bin/ping", "-n", "-q", "-c",
                                               "1",         "-W", "1",  "10.1.2.3"};
    EXPECT_EQ(Ping_Arguments("/bin/ping", "10.1.2.3", milliseconds(400)), expected);
    EXPECT_EQ(Ping_Arguments("/bin/ping", "10.1.2.3", milliseconds(0))[6], "1");
    EXPECT_EQ(Ping_Arguments("/bin/ping", "10.1.2.3", milliseconds(1001))[6], "2");
}

}  // namespace
