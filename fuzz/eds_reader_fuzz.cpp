// EDS files come from device makers and users: any bytes must read without harm, and every
// connection and target configuration found must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "check.h"
#include "readers/eds_reader.h"
#include "readers/eds_target_config.h"

namespace {

void decode_config(std::string_view text, const std::string& size, const std::string& format) {
    core::readers::TTargetConfig config;
    config.Size = size;
    config.Format = format;
    core::readers::DecodeTargetConf(config, text);
    const std::string data = core::readers::GetConfigStrData(config);
    fuzz::Check(data.size() <= core::readers::kMaxConfigDataBytes * 5);
    for (const auto& param : config.ListParamObject) {
        fuzz::Check(param.ListEnum.size() == param.EnumString.size());
        (void)param.GetEnumString();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto device = core::readers::Read_EDS_Text(text);
    (void)core::readers::Electronic_Key_Text(device);
    std::set<std::pair<std::string, std::string>> decoded;
    for (std::size_t i = 0; i < device.List_Conn.size(); ++i) {
        const auto& conn = device.List_Conn[i];
        fuzz::Check(conn.ConnIndex == static_cast<std::int32_t>(i + 1));
        fuzz::Check(conn.NumClass == 0 && conn.DimHeaderOT < 8 && conn.DimHeaderTO < 8);
        (void)core::readers::Conn_Row_Texts(conn);
        // Each assembly reads the whole file again; connections that name the same one with the
        // same size read the same, so each pair is decoded once.
        if (!conn.TargetConfFormat.empty() &&
            decoded.emplace(conn.TargetConfSize, conn.TargetConfFormat).second) {
            decode_config(text, conn.TargetConfSize, conn.TargetConfFormat);
        }
    }
    // Assemblies are reached without a usable connection too.
    decode_config(text, "16", "Assem1");
    core::readers::TConnData conn;
    (void)core::readers::Decode_Conn_Path(text, conn);
    return 0;
}
