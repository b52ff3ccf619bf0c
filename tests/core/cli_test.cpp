/*
 * Runs the built command-line program as a child process and checks its exit codes and output. It
 * also checks that the language template it prints loads back into the built-in text table
 * unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "lang/text_table.h"

namespace {

struct Result {
    int status;
    std::string out;
};

// Runs the built configurator-cli as a process.
Result run_cli(const std::string& args) {
    const std::string command = std::string(CLI_EXE) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    Result r{-1, {}};
    if (pipe == nullptr) {
        return r;
    }
    std::array<char, 65536> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        r.out.append(buf.data(), n);
    }
    const int status = ::pclose(pipe);
    // Status is -1 when popen fails or the child did not exit normally.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Cli, VersionAndHelp) {
    EXPECT_EQ(run_cli("--version").out, "SWX9M31 1.001\n");
    const auto help = run_cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("lang-template"), std::string::npos);
    // Exit code 2 marks a missing or unknown command and an extra argument.
    EXPECT_EQ(run_cli("").status, 2);
    EXPECT_EQ(run_cli("no-such-command").status, 2);
    EXPECT_EQ(run_cli("lang-template extra").status, 2);
}

TEST(Cli, LangTemplateReproducesTheBuiltinTable) {
    const auto r = run_cli("lang-template");
    ASSERT_EQ(r.status, 0);
    core::lang::TextTable loaded;
    loaded.Fill_Builtin();
    // Every entry is blanked first, so any text the template fails to load back stays a blank and
    // makes the comparison fail instead of hiding behind the built-in value.
    for (int n = 0; n < 6400; ++n) {
        loaded.Set(n, " ");
    }
    core::lang::Load_Lang_Text(loaded, r.out);
    core::lang::TextTable builtin;
    builtin.Fill_Builtin();
    EXPECT_EQ(loaded, builtin);
}

}  // namespace
