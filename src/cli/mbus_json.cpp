/*
 * Converts decoded M-Bus meters and their record lists into ordered JSON, each field under its
 * member's name. Records_Json builds the array of records, and the wired and wireless converters
 * each add their own header fields and nest that array under "List_Var". The ordered_json
 * insertion order fixes the key order in the printed output.
 */
#include "cli/mbus_json.h"

namespace cli {

using Json = nlohmann::ordered_json;
using namespace core::mbus;

Json Records_Json(const std::vector<TVariable_MBus>& records) {
    // An explicit array, so an empty record list prints [] rather than null.
    Json out = Json::array();
    for (const auto& v : records) {
        // One object per record; keys are written in this order, and renaming one changes the
        // command's output format.
        out.push_back({{"dato_A", v.dato_A},
                       {"dato_B", v.dato_B},
                       {"dimension", v.dimension},
                       {"function_fild", v.function_fild},
                       {"storage_number", v.storage_number},
                       {"tarif", v.tarif},
                       {"device", v.device},
                       {"type_data", v.type_data},
                       {"nbyte", v.nbyte},
                       {"numdife", v.numdife},
                       {"numvife", v.numvife},
                       {"vifvalue", v.vifvalue},
                       {"PrinVIFE", v.PrinVIFE},
                       {"casovif", v.casovif},
                       {"VIF", v.VIF},
                       {"VIFE", v.VIFE},
                       {"DIF", v.DIF},
                       {"DIFE", v.DIFE},
                       {"totdati", v.totdati},
                       {"VIF_ASCII", v.VIF_ASCII},
                       {"Type_Data_Vife", v.Type_Data_Vife},
                       {"Desc_Type_Data", v.Desc_Type_Data},
                       {"ValueStr", v.ValueStr},
                       {"FunctionFieldStr", v.FunctionFieldStr},
                       {"DataFieldStr", v.DataFieldStr},
                       {"Enable", v.Enable},
                       {"Real_Wireless_Var", v.Real_Wireless_Var},
                       {"Is_BCD", v.Is_BCD}});
    }
    return out;
}

Json Wired_Meter_Json(const TSlave_MBus& s) {
    // Keys copy the member names verbatim, spelling included, so readers must use exactly these
    // keys.
    return {{"Primary_Addresss", s.Primary_Addresss},
            {"Secondary_Addresss", s.Secondary_Addresss},
            {"Manufacture", s.Manufacture},
            {"Version", s.Version},
            {"Medium", s.Medium},
            {"Status", s.Status},
            {"descManufacture", s.descManufacture},
            {"descmedium", s.descmedium},
            {"description", s.description},
            {"List_Var", Records_Json(s.List_Var)}};
}

Json Wireless_Meter_Json(const TSlave_wMBus& m) {
    // Both the LLA_ and ALA_ groups are exported side by side, followed by the records under the
    // same "List_Var" key the wired form uses.
    return {{"Message_Type", m.Message_Type},
            {"LLA_Manufacturer", m.LLA_Manufacturer},
            {"LLA_Manu_str", m.LLA_Manu_str},
            {"LLA_Address", m.LLA_Address},
            {"LLA_Version", m.LLA_Version},
            {"LLA_DeviceType", m.LLA_DeviceType},
            {"ALA_Manufacturer", m.ALA_Manufacturer},
            {"ALA_Manu_str", m.ALA_Manu_str},
            {"ALA_Address", m.ALA_Address},
            {"ALA_Version", m.ALA_Version},
            {"ALA_DeviceType", m.ALA_DeviceType},
            {"RSSI", m.RSSI},
            {"Cripted", m.Cripted},
            {"Enable", m.Enable},
            {"Enable_Key", m.Enable_Key},
            {"RadioCrafts_Ind_Tab_Decript", m.RadioCrafts_Ind_Tab_Decript},
            {"List_Var", Records_Json(m.List_Var)}};
}

}  // namespace cli
