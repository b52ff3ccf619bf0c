#pragma once

// Large SCD files built from a public sample for the SCL benchmarks: one with the sample's
// IEDs repeated (the reader models only the first), one whose first IED holds the sample's
// logical devices many times over (the reader models all of them). Built once per process.
#include <unistd.h>
#include <pugixml.hpp>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

namespace large_scd_detail {

namespace fs = std::filesystem;

inline constexpr std::size_t kTargetBytes = 8U << 20;
inline const fs::path kSample = fs::path(SAMPLES_DIR) / "scl" / "openscd_valid2007B4.scd";

inline std::size_t printed_size(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out);
    return out.str().size();
}

// Appends renamed copies of `originals` after the last of them until about `extra` bytes are
// added. `attribute` is the name that must stay unique (IED name, LDevice inst).
inline void repeat(pugi::xml_node parent, const std::vector<pugi::xml_node>& originals,
                   const char* attribute, std::size_t extra) {
    std::size_t round = 0;
    for (const auto& n : originals) {
        round += printed_size(n);
    }
    pugi::xml_node after = originals.back();
    for (std::size_t k = 1; k * round < extra; ++k) {
        for (const auto& n : originals) {
            pugi::xml_node copy = parent.insert_copy_after(n, after);
            copy.attribute(attribute).set_value(
                (std::string(n.attribute(attribute).value()) + "_" + std::to_string(k)).c_str());
            after = copy;
        }
    }
}

// Builds both large files once; empty paths when the sample is missing.
struct LargeFiles {
    fs::path many_ieds;
    fs::path big_ied;

    LargeFiles() {
        pugi::xml_document sample;
        if (!sample.load_file(kSample.c_str())) {
            return;
        }
        const fs::path dir = fs::temp_directory_path() / ("scl_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);

        pugi::xml_document doc;
        doc.reset(sample);
        pugi::xml_node scl = doc.child("SCL");
        std::vector<pugi::xml_node> ieds;
        for (const auto ied : scl.children("IED")) {
            ieds.push_back(ied);
        }
        repeat(scl, ieds, "name", kTargetBytes);
        many_ieds = dir / "many_ieds.scd";
        doc.save_file(many_ieds.c_str());

        doc.reset(sample);
        pugi::xml_node server = doc.child("SCL").child("IED").child("AccessPoint").child("Server");
        std::vector<pugi::xml_node> lds;
        for (const auto ld : server.children("LDevice")) {
            lds.push_back(ld);
        }
        repeat(server, lds, "inst", kTargetBytes);
        big_ied = dir / "big_ied.scd";
        doc.save_file(big_ied.c_str());
    }
    ~LargeFiles() {
        if (!many_ieds.empty()) {
            std::error_code ec;
            fs::remove_all(many_ieds.parent_path(), ec);
        }
    }
    LargeFiles(const LargeFiles&) = delete;
    LargeFiles& operator=(const LargeFiles&) = delete;
};

inline const LargeFiles& large_files() {
    static const LargeFiles files;
    return files;
}

}  // namespace large_scd_detail

using large_scd_detail::kSample;
using large_scd_detail::large_files;
using large_scd_detail::LargeFiles;

}  // namespace bench
