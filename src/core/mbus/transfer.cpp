/*
 * Writes scanned wired or wireless meters into the project's network XML as Nodo elements with one
 * Variabile per record, and numbers their data registers. open_document gives the existing root
 * when adding, or a fresh one otherwise. For each meter, start_of sets the register counter; then
 * come the node attributes, the optional node-state and identification registers, and the records,
 * each advancing the counter by what Registers_Of gives. save writes the whole file in one atomic
 * write. The counter runs on from meter to meter unless mode 1 restarts it.
 */
#include "mbus/transfer.h"

#include <algorithm>
#include <cmath>

#include "common/atomic_file.h"
#include "common/project_file.h"
#include "common/xml.h"
#include "mbus/network.h"

namespace core::mbus {

namespace {

bool one_of(std::int32_t code, std::initializer_list<std::int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void set(pugi::xml_node e, const char* name, const std::string& value) {
    e.append_attribute(name).set_value(value.c_str());
}

void set(pugi::xml_node e, const char* name, std::int64_t value) {
    set(e, name, std::to_string(value));
}

// The function-field index of the type lists runs instantaneous, minimum, maximum, error; the
// bus codes maximum before minimum.
std::int32_t function_index(std::uint16_t bus_code) {
    // Swaps only 1 and 2: bus 1 becomes index 2 and bus 2 becomes 1, while 0 and 3 pass through.
    return bus_code == 1 ? 2 : bus_code == 2 ? 1 : bus_code;
}

struct Document {
    pugi::xml_document doc;
    pugi::xml_node root;
    std::string error;
    FileReport read;
};

// Adding: the existing file's first node is the root; a file that cannot be read is never
// replaced. Replacing: a new document.
Document open_document(const TSaveConfXML& request) {
    Document d;
    // Only Append == 1 reads the file. A damaged read returns with error set and the document
    // unused, and both transfers then return before saving.
    if (request.Append == 1) {
        d.read = Read_Project_File(request.File_Name, d.doc);
        if (d.read.Is_Damaged()) {
            d.error = d.read.detail.empty() ? "damaged" : d.read.detail;
            return d;
        }
        d.root = xml::Root(d.doc);
    }
    // Reached when replacing, or when the read file has no root node: the document is emptied and
    // gets a new network root.
    if (!d.root) {
        d.doc.reset();
        d.root = d.doc.append_child(kNetworkRoot);
    }
    return d;
}

Transfer_Result save(const Document& d, const TSaveConfXML& request) {
    const auto failure =
        Write_File_Atomic(request.File_Name, xml::Serialize(d.doc, kNetworkFileVersion));
    // written is true exactly when the atomic write reported no failure text.
    return {failure.empty(), failure, false, {}};
}

// One record as a Variabile; returns the registers it takes.
std::int32_t write_record(pugi::xml_node e, const TVariable_MBus& r, std::size_t position,
                          bool enabled, std::int32_t counter, const TSaveConfXML& request) {
    // A negative type_data is written as 65535, and VIF_ASCII is kept only for type 21, the
    // VIF-in-ASCII index.
    const std::int32_t code = request.XML_Code_Dev;
    // Dim and registers come from the data-field code and byte count; e.g. code 0x04 gives Dim 2
    // and two registers.
    const auto use = Registers_Of(r.dimension, r.nbyte);
    set(e, "Enable", enabled ? "1" : "0");
    set(e, "Position", static_cast<std::int64_t>(position));
    set(e, "Desc", Record_Description(r));
    set(e, "Type", r.type_data < 0 ? 65535 : r.type_data);
    set(e, "VIF_ASCII", r.type_data == 21 ? r.VIF_ASCII : std::string());
    set(e, "Fun_Field", function_index(r.function_fild));
    set(e, "Length", (r.dimension & 0x0F) == 13 ? r.nbyte : 0);
    // Device code 12 gets no ModReg, and it writes the BACnet fields below instead of ModScale.
    // Its registers are still returned and counted by the caller.
    if (code != 12) {
        set(e, "ModReg", counter);
    }
    set(e, "Dim", use.dim);
    set(e, "Unit", r.device);
    set(e, "StoNumber", r.storage_number);
    set(e, "Tariff", r.tarif);
    set(e, "VIFE", r.Type_Data_Vife);
    if (code == 12) {
        set(e, "BACnet_EngUnits", "95");
        set(e, "BACnet_DataType", "0");
        set(e, "Post_Operation", "0");
    } else {
        set(e, "ModScale", "0");
    }
    set(e, "BCDtoINT", r.Is_BCD && request.Check_BCD ? "1" : "0");
    set(e, "SWAP", "0");
    return use.registers;
}

// Node state and identification registers of mode 1.
void write_node_registers(pugi::xml_node e, std::int32_t& counter, const TSaveConfXML& request,
                          std::int32_t node_state_step, std::int32_t ident_step) {
    // Outside mode 1, or for device codes the window asks no start register for, neither attribute
    // is written and the counter stays.
    if (request.StartModnode != 1 || !Asks_Start_Register(request.XML_Code_Dev)) {
        return;
    }
    if (request.En_NodeState) {
        set(e, "Node_State", counter);
        // Each enabled register is written at the current counter before the records, so records
        // start after it. E.g. counter 10 with both enabled and steps 1 and 2 writes 10 and 11 and
        // leaves 13.
        counter += node_state_step;
    } else {
        set(e, "Node_State", "0");
    }
    if (request.En_IdeNum) {
        set(e, "Ident_Num", counter);
        counter += ident_step;
    } else {
        set(e, "Ident_Num", "0");
    }
}

std::int32_t start_of(const TSaveConfXML& request, std::size_t meter, std::int32_t counter) {
    if (request.StartModnode != 1) {
        return counter;
    }
    // In mode 1 each meter restarts at its own start register, or at 1 when SMN_Array is shorter
    // than the meter list.
    return meter < request.SMN_Array.size() ? request.SMN_Array[meter] : 1;
}

}  // namespace

bool Asks_Start_Register(std::int32_t device_code) {
    return one_of(device_code, {0, 1, 9, 13, 14});
}

Register_Use Registers_Of(std::uint8_t code, std::int32_t length) {
    // Only the low four bits count, so 1 and 9, 2 and 10, 3 and 11, 4 and 12, 6 and 14 map alike.
    // Codes 0, 8 and 15 give Dim 255 and no registers.
    switch (code & 0x0F) {
        case 1:
        case 9:
            return {0, 1};
        case 2:
        case 10:
            return {1, 1};
        case 3:
        case 11:
            return {4, 2};
        case 4:
        case 12:
            return {2, 2};
        case 5:
            return {6, 2};
        case 6:
        case 14:
            return {5, 3};
        case 7:
            return {3, 4};
        // E.g. length 4: 5 / 2 = 2.5 rounds to 2 registers; length 6: 3.5 rounds to 4.
        case 13:
            // Round((L + 1) / 2) with halves to the even neighbour.
            return {7, static_cast<std::int32_t>(std::nearbyint((length + 1) / 2.0))};
        default:
            return {255, 0};
    }
}

std::string Record_Description(const TVariable_MBus& r) {
    // E.g. Desc_Type_Data "Volume", unit 1, storage 2, tariff 0 gives "Volume (U1S2T0)".
    return r.Desc_Type_Data + " (U" + std::to_string(r.device) + "S" +
           std::to_string(r.storage_number) + "T" + std::to_string(r.tarif) + ")";
}

Transfer_Result Transfer_Wired(const std::vector<TSlave_MBus>& meters,
                               const std::vector<Meter_Ticks>& ticks, const TSaveConfXML& request) {
    // An empty list returns a default result: written false, and no file opened or touched.
    if (meters.empty()) {
        return {};
    }
    auto d = open_document(request);
    if (!d.error.empty()) {
        return {false, d.error, true, d.read};
    }
    const std::int32_t code = request.XML_Code_Dev;
    pugi::xml_node parent = d.root;
    // Device codes 4 and 7 nest all nodes in one Group carrying the baud and parity indexes.
    if (one_of(code, {4, 7})) {
        parent = d.root.append_child("Group");
        set(parent, "Baudrate", request.Index_Baud);
        set(parent, "Parity", request.Index_Par);
    }
    std::int32_t counter = request.Mod_Start;
    for (std::size_t m = 0; m < meters.size(); ++m) {
        const TSlave_MBus& meter = meters[m];
        // The tick list may be shorter than the meter list. A meter past its end, like a record
        // past its meter's record ticks, counts as ticked.
        const Meter_Ticks* tick = m < ticks.size() ? &ticks[m] : nullptr;
        counter = start_of(request, m, counter);
        auto e = parent.append_child("Nodo");
        set(e, "Node_Enable", !tick || tick->meter ? "1" : "0");
        if (one_of(code, {2, 4, 5, 7, 8})) {
            set(e, "ID", meter.Primary_Addresss);
        }
        if (one_of(code, {4, 7})) {
            set(e, "Secondary_address", meter.Secondary_Addresss);
        }
        set(e, "ID_Primary", meter.Primary_Addresss);
        set(e, "ID_Secondary", meter.Secondary_Addresss);
        set(e, "Node_ID_Type", request.Node_ID_Type);
        set(e, "Descrizione", meter.descManufacture);
        set(e, "Send_SND_NKE", request.SND_NKE ? "1" : "0");
        set(e, "Reset_App", request.Reset_App ? "1" : "0");
        set(e, "Cut_After", request.Cut_After);
        if (code == 12) {
            set(e, "MBus_Type", "1");
            for (const char* name : {"Node_State", "Ident_Num", "BCDtoINT_IN", "Swap_IN",
                                     "Var_List_Type", "NS_VarType", "IN_VarType"}) {
                set(e, name, "0");
            }
        } else if (one_of(code, {13, 14})) {
            set(e, "MBus_Type", "1");
        }
        // Wired meters step 1 register for node state and 2 for identification; the wireless
        // transfer passes the reverse.
        write_node_registers(e, counter, request, 1, 2);
        for (std::size_t r = 0; r < meter.List_Var.size(); ++r) {
            const bool checked = !tick || r >= tick->records.size() || tick->records[r];
            const auto taken = write_record(e.append_child("Variabile"), meter.List_Var[r], r + 1,
                                            checked, counter, request);
            // Outside mode 1 every record takes registers, ticked or not. In mode 1 only ticked
            // records do, so the next record gets the register an unticked one would have used.
            if (request.StartModnode != 1 || checked) {
                counter += taken;
            }
        }
    }
    return save(d, request);
}

Transfer_Result Transfer_Wireless(const wMBus_List& meters, const TSaveConfXML& request) {
    if (meters.empty()) {
        return {};
    }
    auto d = open_document(request);
    if (!d.error.empty()) {
        return {false, d.error, true, d.read};
    }
    const std::int32_t code = request.XML_Code_Dev;
    std::int32_t counter = request.Mod_Start;
    for (std::size_t m = 0; m < meters.size(); ++m) {
        const TSlave_wMBus& meter = meters[m];
        counter = start_of(request, m, counter);
        auto e = d.root.append_child("Nodo");
        set(e, "Node_Enable", meter.Enable ? "1" : "0");
        // The address attributes get a fixed "1"; the meter's own identity goes into the wMBus_
        // attributes below.
        if (one_of(code, {2, 4, 5, 7, 8, 10})) {
            set(e, "ID", "1");
        }
        if (one_of(code, {4, 7})) {
            set(e, "Secondary_address", "1");
        }
        set(e, "ID_Primary", "1");
        set(e, "ID_Secondary", "1");
        set(e, "Node_ID_Type", "0");
        set(e, "Descrizione", meter.ALA_Manu_str);
        set(e, "Send_SND_NKE", "0");
        set(e, "Reset_App", "0");
        set(e, "Cut_After", "3");
        write_node_registers(e, counter, request, 2, 1);
        set(e, "MBus_Type", "0");
        set(e, "wMBus_ManID", meter.ALA_Manufacturer);
        set(e, "wMBus_Add", meter.ALA_Address);
        set(e, "wMBus_Ver", meter.ALA_Version);
        set(e, "wMBus_DevType", meter.ALA_DeviceType);
        set(e, "wMBus_En_Key", meter.Enable_Key ? "1" : "0");
        // Keys are numbered from 1: wMBus_Key_1, wMBus_Key_2 and so on.
        for (std::size_t k = 0; k < meter.Key.size(); ++k) {
            set(e, ("wMBus_Key_" + std::to_string(k + 1)).c_str(), meter.Key[k]);
        }
        for (std::size_t r = 0; r < meter.List_Var.size(); ++r) {
            const auto& record = meter.List_Var[r];
            if (!record.Real_Wireless_Var) {
                continue;  // idle fillers are no data, but they count in the positions
            }
            // r + 1 counts the skipped fillers, so records real, filler, real are written at
            // positions 1 and 3.
            const auto taken = write_record(e.append_child("Variabile"), record, r + 1,
                                            record.Enable, counter, request);
            if (request.StartModnode != 1 || record.Enable) {
                counter += taken;
            }
        }
    }
    return save(d, request);
}

}  // namespace core::mbus
