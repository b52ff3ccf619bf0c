/*
 * Implements the update and provision commands: both parse their arguments into Common_Options,
 * turn them into an Update_Setup with setup_for and hand the work to the core::device routines.
 * Update runs one device job in this process, draws a progress line when standard error is a
 * terminal, and prints one JSON object. Provision checks the project, reads the device CSV and any
 * earlier log, and creates a private work folder. It then runs the fleet with SIGINT caught into
 * g_stop, which Run_Fleet sees through setup.stop, and ends with a table of outcomes.
 */
#include "cli/cmd_update.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/settings.h"
#include "cli/cli_text_table.h"
#include "cli/json_output.h"
#include "common/number.h"
#include "common/project_file.h"
#include "device/fleet.h"
#include "device/headless_update.h"
#include "common/input_file.h"
#include "device/update_job.h"
#include "device/update_lock.h"

namespace cli {

namespace {

using core::device::Device_Outcome;
using core::device::Device_Result;

// Indices into the table returned by Text_Table(); they label the read-back phase, the four table
// headers and the interrupted message.
constexpr int kTextReadBack = 1018;
constexpr int kTextDevice = 1047;
constexpr int kTextResult = 1048;
constexpr int kTextSeconds = 1049;
constexpr int kTextError = 1050;
constexpr int kTextInterrupted = 1059;
// Upper bound for --jobs; a value of 0 or 65 is refused as bad usage.
constexpr int kMaxJobs = 64;
// Far beyond any log of a plant's devices.
constexpr std::uint64_t kMaxLogSize = 64ULL << 20;

constexpr std::string_view kUpdateUsage =
    "usage: configurator-cli update PROJECT_DIR --address IP\n"
    "           [--option firmware+configuration|firmware|configuration] [--no-readback]\n";
constexpr std::string_view kProvisionUsage =
    "usage: configurator-cli provision PROJECT_DIR --devices FILE.csv [--jobs N] [--dry-run]\n"
    "           [--log FILE] [--option firmware+configuration|firmware|configuration]\n"
    "           [--no-readback]\n";

// Prints the reason first, then the command's usage text, and returns kExitUsage, so every
// argument error ends with the same status.
int usage(Io io, std::string_view text, std::string_view why) {
    io.err << why << '\n' << text;
    return kExitUsage;
}

// The options both commands share.
struct Common_Options {
    std::string project;
    // Stays 0 when --option is not given; otherwise holds what Update_Option_Of returned.
    int option = 0;
    bool read_back = true;
};

// Takes --option and --no-readback at `i`; false when the argument is neither.
bool common_option(std::span<const std::string_view> args, std::size_t& i, Common_Options& o,
                   std::string& error) {
    // A flag only, so `i` is left alone; the caller's loop steps past it.
    if (args[i] == "--no-readback") {
        o.read_back = false;
        return true;
    }
    if (args[i] == "--option") {
        // Consumes the next argument by advancing `i`; when --option is last, nothing is consumed
        // and the error is set.
        const auto option =
            i + 1 < args.size() ? core::device::Update_Option_Of(args[++i]) : std::nullopt;
        if (!option) {
            error = "--option needs firmware+configuration, firmware or configuration";
        } else {
            o.option = *option;
        }
        // True even on error: the caller then checks `error` instead of treating the argument as
        // the project folder.
        return true;
    }
    return false;
}

// Builds the part of the setup that both commands share; `texts` is kept by address, so the
// caller's table must outlive the returned setup.
core::device::Update_Setup setup_for(const core::lang::TextTable& texts, const Common_Options& o) {
    core::device::Update_Setup setup;
    setup.texts = &texts;
    setup.master = core::app::Folders::From_App_Dir(core::app::Executable_Dir()).master;
    setup.lock_folder = core::device::Update_Lock_Folder();
    setup.option = o.option;
    setup.read_back = o.read_back;
    return setup;
}

// One progress line, rewritten in place on the terminal as blocks go out.
class Terminal_Progress {
public:
    Terminal_Progress(std::ostream& err, std::string read_back_text)
        : err_(err), read_back_text_(std::move(read_back_text)) {}

    void operator()(const core::device::Transfer_Progress& p) {
        // A total of 0 shows 100% rather than dividing by zero; 512 of 2048 bytes gives 25.
        const int percent = p.total == 0 ? 100 : static_cast<int>(p.bytes * 100 / p.total);
        // The read-back label makes writing and reading back the same file two phases, so the
        // percentage restarts and the line is redrawn.
        const std::string phase = p.file + (p.read_back ? " (" + read_back_text_ + ")" : "");
        // Skips redrawing while neither the whole percent nor the phase has changed, so many small
        // blocks produce one write per percent.
        if (percent == shown_ && phase == phase_) {
            return;
        }
        shown_ = percent;
        phase_ = phase;
        std::ostringstream line;
        // The leading '\r' returns to the start of the line, and the fixed widths keep each redraw
        // over the previous one.
        line << '\r' << std::left << std::setw(28) << phase << std::right << std::setw(10)
             << p.bytes << '/' << p.total << " bytes " << std::setw(3) << percent << '%';
        err_ << line.str() << std::flush;
        drawn_ = true;
    }

    // Finishes the progress line so later output starts on a fresh line; writes nothing when no
    // line was ever drawn.
    void End() {
        if (drawn_) {
            err_ << '\n';
        }
    }

private:
    std::ostream& err_;
    std::string read_back_text_;
    std::string phase_;
    // -1 forces the first call to draw, even at 0%.
    int shown_ = -1;
    bool drawn_ = false;
};

nlohmann::ordered_json outcome_json(const Device_Outcome& o) {
    nlohmann::ordered_json j;
    j["address"] = o.address;
    j["result"] = std::string(core::device::Result_Name(o.result));
    // Rounds to milliseconds: 1.23456 s gives 1235.06, then 1235, then 1.235.
    j["seconds"] = static_cast<double>(static_cast<long long>(o.seconds * 1000.0 + 0.5)) / 1000.0;
    j["bytes"] = o.bytes;
    // An empty error becomes JSON null rather than an empty string.
    j["error"] = o.error.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(o.error);
    return j;
}

bool stderr_is_terminal() {
    // Progress and per-device lines are only written to a terminal, so redirected standard error
    // gets no carriage-return redraws.
    return ::isatty(STDERR_FILENO) != 0;
}

// Ctrl+C during a fleet run: the first stops new devices, a second one ends the program as
// usual (the handler is reset when it runs).
std::atomic<bool> g_stop{false};

extern "C" void on_interrupt(int) {
    // Stores the atomic flag and does nothing else.
    g_stop.store(true);
}

// Installs on_interrupt for SIGINT for its lifetime and puts the earlier handling back when
// destroyed.
class Interrupt_Guard {
public:
    Interrupt_Guard() {
        // Clears a flag left over from an earlier run before the handler can set it again.
        g_stop.store(false);
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~Interrupt_Guard() { ::sigaction(SIGINT, &previous_, nullptr); }
    Interrupt_Guard(const Interrupt_Guard&) = delete;
    Interrupt_Guard& operator=(const Interrupt_Guard&) = delete;

private:
    struct sigaction previous_ {};
};

// A private folder for the device copies, removed with this object.
class Work_Folder {
public:
    // Falls back to /tmp when no temporary directory can be found. mkdtemp replaces the XXXXXX in
    // place and creates the folder; on failure path_ stays empty, which Provision checks.
    Work_Folder() {
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        if (ec) {
            base = "/tmp";
        }
        std::string pattern = (base / "configurator-provision-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Work_Folder() {
        std::error_code ec;
        if (!path_.empty()) {
            // The error_code overload keeps the destructor from throwing; a removal that fails is
            // ignored.
            std::filesystem::remove_all(path_, ec);
        }
    }
    Work_Folder(const Work_Folder&) = delete;
    Work_Folder& operator=(const Work_Folder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string seconds_text(double seconds) {
    char text[32];
    // Two decimals, e.g. 3.14159 becomes "3.14".
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// The first row holds the translated headers. Widths are measured over the first three columns
// only, because the error column comes last and is appended after two spaces only when it is not
// empty.
void print_table(const std::vector<Device_Outcome>& outcomes, const core::lang::TextTable& texts,
                 std::ostream& out) {
    std::vector<std::array<std::string, 4>> rows;
    rows.push_back(
        {texts[kTextDevice], texts[kTextResult], texts[kTextSeconds], texts[kTextError]});
    for (const auto& o : outcomes) {
        rows.push_back({o.address, std::string(core::device::Result_Name(o.result)),
                        o.result == Device_Result::Not_Started ? "" : seconds_text(o.seconds),
                        o.error});
    }
    std::array<std::size_t, 3> width{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < width.size(); ++c) {
            width[c] = std::max(width[c], row[c].size());
        }
    }
    for (const auto& row : rows) {
        // Device and result are left-aligned and padded to their column width plus two spaces;
        // seconds are right-aligned so the decimals line up.
        std::string line = row[0] + std::string(width[0] - row[0].size() + 2, ' ') + row[1] +
                           std::string(width[1] - row[1].size() + 2, ' ') +
                           std::string(width[2] - row[2].size(), ' ') + row[2];
        if (!row[3].empty()) {
            line += "  " + row[3];
        }
        out << line << '\n';
    }
}

}  // namespace

int Update(std::span<const std::string_view> args, Io io) {
    Common_Options o;
    std::optional<core::device::Ipv4> address;
    // The first bare argument is the project; a second one, or any unknown "--" argument, is a
    // usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (common_option(args, i, o, error)) {
            if (!error.empty()) {
                return usage(io, kUpdateUsage, error);
            }
        } else if (args[i] == "--address") {
            // Consumes the next argument; when it is missing or not a valid IPv4 address, address
            // stays empty.
            address = i + 1 < args.size() ? core::device::Parse_Ipv4(args[++i]) : std::nullopt;
            if (!address) {
                return usage(io, kUpdateUsage, "--address needs an IPv4 address");
            }
        } else if (args[i].starts_with("--") || !o.project.empty()) {
            return usage(io, kUpdateUsage, "unknown argument " + std::string(args[i]));
        } else {
            o.project = args[i];
        }
    }
    if (o.project.empty() || !address) {
        return usage(io, kUpdateUsage, "PROJECT_DIR and --address are required");
    }
    // Declared before setup because setup_for keeps a pointer to it.
    const auto texts = Text_Table();
    auto setup = setup_for(texts, o);
    core::device::Device_Job job;
    job.project = o.project;
    job.address = core::device::Ipv4_Text(*address);
    // Created even without a terminal, so End() below is always safe to call and simply prints
    // nothing.
    Terminal_Progress progress(io.err, texts[kTextReadBack]);
    if (stderr_is_terminal()) {
        job.observer = [&](const core::device::Transfer_Progress& p) { progress(p); };
    }
    const auto outcome = core::device::Update_Device_From_Project(job, setup);
    progress.End();
    // The error goes to standard error as well as into the JSON, so it is seen even when standard
    // output is redirected.
    if (!outcome.error.empty()) {
        io.err << outcome.error << '\n';
    }
    const int printed = Print_Json(outcome_json(outcome), io);
    // Fails when the device did not end Ok or when the JSON could not be written.
    return outcome.result == Device_Result::Ok && printed == kExitOk ? kExitOk : kExitFailed;
}

int Provision(std::span<const std::string_view> args, Io io) {
    Common_Options o;
    std::string devices_file;
    std::string log_file;
    int jobs = 4;
    bool dry_run = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string error;
        // Consumes the next argument, or yields an empty view when there is none; an empty
        // --devices is caught by the required check below.
        const auto value = [&]() -> std::string_view {
            return i + 1 < args.size() ? args[++i] : std::string_view();
        };
        if (common_option(args, i, o, error)) {
            if (!error.empty()) {
                return usage(io, kProvisionUsage, error);
            }
        } else if (args[i] == "--devices") {
            devices_file = value();
        } else if (args[i] == "--log") {
            log_file = value();
            if (log_file.empty()) {
                return usage(io, kProvisionUsage, "--log needs a file name");
            }
        } else if (args[i] == "--jobs") {
            jobs = core::Str_To_Int_Def(value());
            // The converted value must lie from 1 to kMaxJobs; anything else is a usage error.
            if (jobs < 1 || jobs > kMaxJobs) {
                return usage(io, kProvisionUsage,
                             "--jobs needs a number from 1 to " + std::to_string(kMaxJobs));
            }
        } else if (args[i] == "--dry-run") {
            dry_run = true;
        } else if (args[i].starts_with("--") || !o.project.empty()) {
            return usage(io, kProvisionUsage, "unknown argument " + std::string(args[i]));
        } else {
            o.project = args[i];
        }
    }
    if (o.project.empty() || devices_file.empty()) {
        return usage(io, kProvisionUsage, "PROJECT_DIR and --devices are required");
    }
    const auto texts = Text_Table();
    // Refusals and unusable files end with kExitFailed, not with the usage status.
    const auto fail = [&](const std::string& message) {
        io.err << message << '\n';
        return kExitFailed;
    };
    // The project is checked before the device list is read.
    if (const auto refusal = core::device::Fleet_Project_Refusal(o.project, texts)) {
        return fail(*refusal);
    }
    // The CSV uses the same size cap as the log.
    const auto csv = core::Read_Input_File(devices_file, kMaxLogSize);
    if (!csv.error.empty()) {
        return fail(
            core::Fill_Texts(texts[core::device::kTextFileUnusable], {devices_file, csv.error}));
    }
    const auto list = core::device::Parse_Fleet_Csv(
        std::string_view(reinterpret_cast<const char*>(csv.bytes.data()), csv.bytes.size()),
        devices_file, texts);
    if (!list.error.empty()) {
        return fail(list.error);
    }

    core::device::Fleet_Setup setup;
    setup.update = setup_for(texts, o);
    // A dry run does not contact the devices, and success then means Checked instead of Ok.
    setup.update.contact = !dry_run;
    setup.jobs = jobs;
    const auto echo = core::device::Make_System_Echo();
    // The setup gets only the raw pointer, so echo must stay alive until Run_Fleet returns, which
    // it does as a local here.
    setup.update.echo = echo.get();
    std::ofstream log;
    if (!log_file.empty()) {
        std::error_code ec;
        // An existing log supplies the devices already done, so running again with the same log
        // resumes the run; the file is then opened for appending, keeping earlier lines.
        if (std::filesystem::exists(log_file, ec)) {
            const auto earlier = core::Read_Input_File(log_file, kMaxLogSize);
            if (!earlier.error.empty()) {
                return fail(core::Fill_Texts(texts[core::device::kTextFileUnusable],
                                             {log_file, earlier.error}));
            }
            setup.done = core::device::Done_Devices(std::string_view(
                reinterpret_cast<const char*>(earlier.bytes.data()), earlier.bytes.size()));
        }
        log.open(log_file, std::ios::app);
        if (!log) {
            return fail(core::Fill_Texts(texts[core::device::kTextFileUnusable],
                                         {log_file, std::strerror(errno)}));
        }
    }
    // Lives until Provision returns, so the device copies stay in place for the whole fleet run.
    const Work_Folder work;
    if (work.Path().empty()) {
        return fail(core::Fill_Texts(
            texts[core::device::kTextFileUnusable],
            {std::filesystem::temp_directory_path().string(), std::strerror(errno)}));
    }
    setup.work_folder = work.Path();
    const bool terminal = stderr_is_terminal();
    std::size_t ended = 0;
    bool log_failed = false;
    // Called once per device as it ends: counts it, appends its log line and prints "[ended/total]
    // address result seconds" on a terminal.
    setup.finished = [&](const Device_Outcome& outcome) {
        ++ended;
        if (log.is_open()) {
            // Each line is flushed as its device ends, so that a run broken off can be resumed.
            log << core::device::Log_Line(outcome) << '\n' << std::flush;
            // Sticky: once a write fails, the run is reported as failed even if later writes
            // succeed.
            log_failed = log_failed || !log;
        }
        if (terminal) {
            io.err << '[' << ended << '/' << list.devices.size() << "] " << outcome.address << "  "
                   << core::device::Result_Name(outcome.result) << "  "
                   << seconds_text(outcome.seconds) << '\n'
                   << std::flush;
        }
    };
    std::vector<Device_Outcome> outcomes;
    {
        // Scoped to the fleet run only; once the block ends, the earlier SIGINT handling is back
        // in place.
        const Interrupt_Guard interrupt;
        setup.stop = &g_stop;
        outcomes = core::device::Run_Fleet(o.project, list, setup);
    }
    print_table(outcomes, texts, io.out);
    // A device still Not_Started means the run stopped before reaching it.
    const bool interrupted = std::any_of(outcomes.begin(), outcomes.end(), [](const auto& x) {
        return x.result == Device_Result::Not_Started;
    });
    if (interrupted) {
        io.err << texts[kTextInterrupted] << '\n';
    }
    if (log_failed) {
        // The stream does not report why writing failed, so the message uses the text of EIO.
        io.err << core::Fill_Texts(texts[core::device::kTextFileUnusable],
                                   {log_file, std::strerror(EIO)})
               << '\n';
    }
    // Every device must end with the wanted result or Skipped, the log must have been written and
    // the table must have reached standard output.
    const auto wanted = dry_run ? Device_Result::Checked : Device_Result::Ok;
    const bool all_done = std::all_of(outcomes.begin(), outcomes.end(), [&](const auto& x) {
        return x.result == wanted || x.result == Device_Result::Skipped;
    });
    return all_done && !log_failed && io.out.good() ? kExitOk : kExitFailed;
}

}  // namespace cli
