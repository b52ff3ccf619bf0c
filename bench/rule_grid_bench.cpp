// Loading a rule file of 512 full rows into the generic rule grid and showing it, and saving
// it back (targets: under 50 ms and under 20 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/shell.h"
#include "common/app_context.h"
#include "common/dialogs.h"
#include "rules/modbus.h"
#include "rules/rule_file.h"
#include "rules/rule_grid.h"
#include "rules/rule_table.h"

namespace {

namespace fs = std::filesystem;

// The largest member grid: the Modbus TCP master read list, 512 rules of 15 columns.
const core::rules::GridSchema& schema() {
    return core::rules::modbus::Read_Schema(core::rules::modbus::Variant::Tcp);
}

// The static lambda builds the file once per process. Every row from 1 and every column from 2
// gets distinct text, e.g. row 3, column 5 holds "value 305". Row 0 and columns 0 and 1 keep what
// Reset("Y") left.
fs::path bench_file() {
    static const fs::path file = [] {
        const fs::path f = fs::temp_directory_path() / "rule_grid_bench.xml";
        core::rules::RuleTable t(schema());
        t.Reset("Y");
        for (int r = 1; r < t.Rows(); ++r) {
            for (int c = 2; c < t.Cols(); ++c) {
                t.Set_Cell(c, r, "value " + std::to_string(r * 100 + c));
            }
        }
        core::rules::Save_Rule_File(f, {"Root", "1.001"}, {&t});
        return f;
    }();
    return file;
}

// ctx is built from shell and dialogs, so it must stay declared after them to be initialised after
// them.
struct Gui {
    core::app::Shell shell;
    gui::QtDialogs dialogs;
    gui::AppContext ctx{shell, dialogs, fs::temp_directory_path()};
};

void BM_LoadAndShow512Rules(benchmark::State& state) {
    Gui g;
    g.shell.Text_Table.Fill_Builtin();
    const auto owner = std::make_shared<core::rules::RuleTable>(schema());
    core::rules::RuleTable& table = *owner;
    // The grid shares ownership of the table. The loop then reloads that same object through the
    // reference, and Refresh shows it.
    gui::RuleGrid grid(g.ctx, owner, nullptr);
    grid.resize(1200, 700);
    grid.show();
    const fs::path file = bench_file();
    // Each pass resets, reloads, refreshes and repaints synchronously. processEvents drains the
    // events this queues, so their cost is counted too.
    for (auto _ : state) {
        table.Reset("Y");
        core::rules::Load_Rule_File(file, {&table});
        grid.Refresh();
        grid.repaint();
        QApplication::processEvents();
    }
    state.counters["rules"] = table.Rule_Count();
}

void BM_Save512Rules(benchmark::State& state) {
    core::rules::RuleTable table(schema());
    table.Reset("Y");
    core::rules::Load_Rule_File(bench_file(), {&table});
    const fs::path out = fs::temp_directory_path() / "rule_grid_bench_out.xml";
    for (auto _ : state) {
        // DoNotOptimize on the result keeps the save call from being dropped.
        benchmark::DoNotOptimize(core::rules::Save_Rule_File(out, {"Root", "1.001"}, {&table}));
    }
    fs::remove(out);
}

BENCHMARK(BM_LoadAndShow512Rules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save512Rules)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a display, the offscreen platform is used. The last argument 0 keeps any
    // QT_QPA_PLATFORM the user already set.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    // QApplication must exist before any widget is made. It may remove the Qt options it knows
    // from argc and argv before the benchmark library parses what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
