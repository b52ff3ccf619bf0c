/*
 * Reads an EDS or SCL file named on the command line and prints its parsed model as JSON. The
 * to_json overloads mirror the reader structures. They cover EDS connections, their target
 * configuration and its parameter objects, and the IEC device tree of logical devices, nodes, data
 * objects, attributes and data sets. Read_Eds reads the file's text once and reuses the same bytes
 * to decode the target configuration of each connection that names a format. Read_Scl leaves
 * parsing to Read_IEC_Device and reports its error with the line when known.
 */
#include "cli/cmd_readers.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

#include "cli/json_output.h"
#include "lang/text_table.h"
#include "readers/eds_reader.h"
#include "readers/eds_target_config.h"
#include "readers/eds_text.h"
#include "readers/scl_reader.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using namespace core::readers;

// Text shown when an EDS file offers no usable connection.
constexpr int kTextNoConnection = 4215;

// Enumerated choices become objects with Value and Description, in ListEnum's order; the other
// fields are copied as they are.
Json to_json(const TTC_ParamObj& p) {
    Json items = Json::array();
    for (const auto& item : p.ListEnum) {
        items.push_back({{"Value", item.Value}, {"Description", item.Description}});
    }
    return {{"BitSize", p.BitSize},   {"ParamName", p.ParamName},
            {"Name", p.Name},         {"DataSizeByte", p.DataSizeByte},
            {"DataType", p.DataType}, {"Min", p.Min},
            {"Max", p.Max},           {"Default", p.Default},
            {"Value", p.Value},       {"Enum", p.Enum},
            {"ListEnum", items},      {"EnumString", p.EnumString}};
}

// Parameter objects are nested through the TTC_ParamObj overload, one per entry of
// ListParamObject, in order.
Json to_json(const TTargetConfig& c) {
    Json params = Json::array();
    for (const auto& p : c.ListParamObject) {
        params.push_back(to_json(p));
    }
    return {{"FileName", c.FileName},     {"Size", c.Size},
            {"Format", c.Format},         {"AO_Name", c.AO_Name},
            {"AO_SizeBit", c.AO_SizeBit}, {"ListParamObject", params}};
}

Json to_json(const TConnData& c) {
    return {{"ConnIndex", c.ConnIndex},
            {"ConnName", c.ConnName},
            {"HelpStr", c.HelpStr},
            {"DimHeaderTO", c.DimHeaderTO},
            {"DimHeaderOT", c.DimHeaderOT},
            {"NumClass", c.NumClass},
            {"InstanceTO", c.InstanceTO},
            {"ConnPointTO", c.ConnPointTO},
            {"InstanceOT", c.InstanceOT},
            {"ConnPointOT", c.ConnPointOT},
            {"TargetConfSize", c.TargetConfSize},
            {"TargetConfFormat", c.TargetConfFormat}};
}

// Recursive: each nested attribute in List_DA is dereferenced and written through this same
// overload, so the JSON depth follows the attribute tree.
Json to_json(const TIEC_DA& da) {
    Json nested = Json::array();
    for (const auto& child : da.List_DA) {
        nested.push_back(to_json(*child));
    }
    return {{"fReference", da.fReference.str()},
            {"fFC", da.fFC.view()},
            {"fbType", da.fbType.view()},
            {"fName", da.fName.view()},
            {"List_DA", nested}};
}

// Child data objects and the object's own attributes go into separate arrays, each recursing
// through its overload.
Json to_json(const TIEC_DO& d) {
    Json dos = Json::array();
    for (const auto& child : d.List_DO) {
        dos.push_back(to_json(*child));
    }
    Json das = Json::array();
    for (const auto& da : d.List_DA) {
        das.push_back(to_json(*da));
    }
    return {{"fName", d.fName.view()}, {"List_DO", dos}, {"List_DA", das}};
}

// Members are written only as their reference strings, not as full attribute objects.
Json to_json(const TIEC_DataSet& ds) {
    Json members = Json::array();
    for (const TIEC_DA* da : ds.List_DA) {
        members.push_back(da->fReference.str());
    }
    return {{"fName", ds.fName},
            {"fReference", ds.fReference},
            {"fGooseName", ds.fGooseName},
            {"List_DA", members}};
}

Json to_json(const TIEC_LN& ln) {
    Json dos = Json::array();
    for (const auto& d : ln.List_DO) {
        dos.push_back(to_json(*d));
    }
    Json sets = Json::array();
    for (const auto& ds : ln.List_DataSet) {
        sets.push_back(to_json(*ds));
    }
    return {{"flnClass", ln.flnClass}, {"flnType", ln.flnType}, {"fPrefix", ln.fPrefix},
            {"fInst", ln.fInst},       {"List_DO", dos},        {"List_DataSet", sets}};
}

// Logical devices have no overload of their own; each is written here as its name and its logical
// nodes.
Json to_json(const TIEC_Device& device) {
    Json lds = Json::array();
    for (const auto& ld : device.List_LDevice) {
        Json lns = Json::array();
        for (const auto& ln : ld->List_LN) {
            lns.push_back(to_json(*ln));
        }
        lds.push_back({{"fName", ld->fName}, {"List_LN", lns}});
    }
    return {{"fName", device.fName}, {"fFileName", device.fFileName}, {"List_LDevice", lds}};
}

bool one_file_argument(std::span<const std::string_view> args, std::string_view command, Io io) {
    // Exactly one non-empty argument is accepted; an empty string counts as missing.
    if (args.size() != 1 || args.front().empty()) {
        io.err << "usage: configurator-cli " << command << " FILE\n";
        return false;
    }
    return true;
}

}  // namespace

int Read_Eds(std::span<const std::string_view> args, Io io) {
    if (!one_file_argument(args, "read-eds", io)) {
        return kExitUsage;
    }
    const std::string file(args.front());
    std::string bytes;
    // Read_Text_File reports failure as a non-empty error text and fills bytes otherwise.
    if (const auto error = Read_Text_File(file, bytes); !error.empty()) {
        io.err << "configurator-cli: cannot read " << file << ": " << error << '\n';
        return kExitFailed;
    }
    EdsDevice device = Read_EDS_Text(bytes);
    // The reported file name is the path exactly as given on the command line.
    device.EDS_FileName = file;

    Json connections = Json::array();
    for (const auto& conn : device.List_Conn) {
        Json entry = to_json(conn);
        // Connections without a target configuration format get only their own fields. The others
        // gain TargetConfig and ConfigStrData, decoded from the same file text with the
        // connection's size and format.
        if (!conn.TargetConfFormat.empty()) {
            TTargetConfig config;
            config.FileName = file;
            config.Size = conn.TargetConfSize;
            config.Format = conn.TargetConfFormat;
            DecodeTargetConf(config, bytes);
            entry["TargetConfig"] = to_json(config);
            entry["ConfigStrData"] = GetConfigStrData(config);
        }
        connections.push_back(std::move(entry));
    }
    const std::string key = Electronic_Key_Text(device);
    // An empty electronic key text is written as JSON null rather than an empty string.
    const Json json = {{"EDS_FileName", device.EDS_FileName},
                       {"VendCode", device.VendCode},
                       {"ProdType", device.ProdType},
                       {"ProdCode", device.ProdCode},
                       {"MajRev", device.MajRev},
                       {"MinRev", device.MinRev},
                       {"ElectronicKey", key.empty() ? Json(nullptr) : Json(key)},
                       {"List_Conn", connections}};
    // The JSON is printed before the connection check, so a file without usable connections still
    // shows its identity but ends with kExitFailed.
    const int status = Print_Json(json, io);
    if (device.List_Conn.empty()) {
        // This message comes from a table filled with its built-in texts, not from Text_Table().
        core::lang::TextTable texts;
        texts.Fill_Builtin();
        io.err << texts[kTextNoConnection] << '\n';
        return kExitFailed;
    }
    return status;
}

int Read_Scl(std::span<const std::string_view> args, Io io) {
    if (!one_file_argument(args, "read-scl", io)) {
        return kExitUsage;
    }
    const std::string file(args.front());
    TIEC_Device device;
    if (const auto error = Read_IEC_Device(device, file)) {
        io.err << "configurator-cli: cannot read " << file;
        // Only a positive line number is shown, giving FILE:LINE: REASON; otherwise the text is
        // FILE: REASON.
        if (error->line > 0) {
            io.err << ':' << error->line;
        }
        io.err << ": " << error->reason << '\n';
        return kExitFailed;
    }
    return Print_Json(to_json(device), io);
}

}  // namespace cli
