/*
 * Creates the wizard and every other window of this build at start-up, links each window to the
 * wizard step button that opens it, and later re-applies texts to all of them in a fixed order.
 * Windows::Windows creates the wizard itself, then walks kCreationOrder and calls the factory
 * stored in factories() for each name that has one. Some factories look up windows created earlier
 * by object name, so the order of kCreationOrder matters. Windows keeps every window under its
 * class name, which lets Find and Change_Language reach it later.
 */
#include "app/windows.h"

#include <filesystem>
#include <functional>
#include <map>

#include "app/tfabout.h"
#include "app/tfbrackwellefirmware.h"
#include "app/tfnew_project.h"
#include "app/tfopenconf.h"
#include "app/tfsoftoptions.h"
#include "device/tfboot.h"
#include "generators/gsd_step.h"
#include "generators/tfprofinetfilename.h"
#include "lorawan/tflora_set_access.h"
#include "mbus/scan_dialogs.h"
#include "mbus/tfmeter_bus.h"
#include "mbus/tfnewidnode.h"
#include "mbus/tfscandecode.h"
#include "params/tfpargen.h"
#include "rules/devicenet_offset.h"
#include "rules/ethernetip_editors.h"
#include "rules/fieldbus_editors.h"
#include "rules/iec61850_client_editors.h"
#include "rules/iec61850_variables_editors.h"
#include "rules/knx_editors.h"
#include "rules/bacnet_editors.h"
#include "rules/modbus_editors.h"
#include "rules/mqtt_editors.h"
#include "rules/s7_editors.h"
#include "rules/tls_editors.h"
#include "rules/opc_ua_client_editors.h"
#include "rules/opc_ua_editors.h"
#include "rules/snmp_editors.h"

namespace gui {

// The first entry is the wizard. The constructor and Built_Windows add it themselves, and
// factories() has no entry for it, so the loops skip it. An entry such as TFTopicTemplate must
// come after the window it hooks into, because its factory finds that window with findChild.
const std::vector<std::string_view> kCreationOrder = {
    "TFBrackwelleFirmWare",
    "TFNew_Project",
    "TFOpenConf",
    "TFAbout",
    "TFSoftOptions",
    "TFParGen",
    "TFBoot",
    "TFLoRa_Set_Access",
    "TFBACnetAccess",
    "TFImportEDEFile",
    "TFBACnet_Eng_Unit",
    "TFBACnetSlaveSetAccess",
    "TFMeter_Bus",
    "TFNewIDNode",
    "TFInsertKeyWireless",
    "TFModbusStartAdd_SD",
    "TFScanDecode",
    "TFScanModbusStart",
    "TFSetAccess",
    "TFModbus_TCP_Master_Set_Access",
    "TFReceiveCAN",
    "TFTransmitCAN",
    "TFSet_PDO_Access",
    "TFSet_SDO_Client_Access",
    "TFSet_SDO_Server_Access",
    "TFDefOffset",
    "TFDNet",
    "TFDMXDefVal",
    "TFEtherNEtIP_EDS",
    "TFEtherNetIP_Master_Access",
    "TFReceiveJ1939",
    "TFTransmitJ1939",
    "TFKNXAccess",
    "TFReceiveNMEA",
    "TFTransmitNMEA",
    "TFProfinetFileName",
    "TFIEC_61850_Access",
    "TFIEC61850_Variables",
    "TFTLS_Server_Known_Cert",
    "TFMQTT_Set_Topic",
    "TFTopicTemplate",
    "TFOPC_UA_Add_Server",
    "TFOPC_UA_Client_Access",
    "TFOPC_UA_Scan_Server",
    "TFOPC_UA_Server_Access",
    "TFS7_Protocol_Set_Access",
    "TFSNMPManagerAccess",
    "TFSNMP_Trap_Access",
    "TFEtherNetIP_Data_Seg",
};

// Change_Language calls Set_Lang in this order. TFAbout, TFInsertKeyWireless, TFModbusStartAdd_SD,
// TFScanDecode and TFScanModbusStart are created but not listed here, so a language change sends
// them no Set_Lang call.
const std::vector<std::string_view> kChangeLanguageOrder = {
    "TFBrackwelleFirmWare",
    "TFNew_Project",
    "TFOpenConf",
    "TFSoftOptions",
    "TFBoot",
    "TFParGen",
    "TFLoRa_Set_Access",
    "TFBACnetAccess",
    "TFImportEDEFile",
    "TFBACnetSlaveSetAccess",
    "TFBACnet_Eng_Unit",
    "TFMeter_Bus",
    "TFNewIDNode",
    "TFSetAccess",
    "TFModbus_TCP_Master_Set_Access",
    "TFReceiveCAN",
    "TFTransmitCAN",
    "TFSet_PDO_Access",
    "TFSet_SDO_Client_Access",
    "TFSet_SDO_Server_Access",
    "TFDNet",
    "TFDefOffset",
    "TFDMXDefVal",
    "TFEtherNetIP_Master_Access",
    "TFEtherNEtIP_EDS",
    "TFEtherNetIP_Data_Seg",
    "TFReceiveJ1939",
    "TFTransmitJ1939",
    "TFKNXAccess",
    "TFReceiveNMEA",
    "TFTransmitNMEA",
    "TFIEC_61850_Access",
    "TFProfinetFileName",
    "TFTLS_Server_Known_Cert",
    "TFIEC61850_Variables",
    "TFMQTT_Set_Topic",
    "TFTopicTemplate",
    "TFOPC_UA_Client_Access",
    "TFOPC_UA_Add_Server",
    "TFOPC_UA_Scan_Server",
    "TFOPC_UA_Server_Access",
    "TFS7_Protocol_Set_Access",
    "TFSNMPManagerAccess",
    "TFSNMP_Trap_Access",
};

namespace {

// A window of this build: how to create it (as a child dialog of the wizard) and how it
// hooks itself into the wizard's steps.
using Factory = std::function<QWidget*(AppContext&, TFBrackwelleFirmWare&)>;

// The common case: a window that one step button shows modally, ignoring its result.
template <class Window>
Factory modal_step(const char* button) {
    // The button name is a string literal, so the pointer captured here stays valid after
    // modal_step returns. The step action keeps the raw window pointer and ignores the result of
    // exec.
    return [button](AppContext& ctx, TFBrackwelleFirmWare& wizard) -> QWidget* {
        auto* w = new Window(ctx, &wizard);
        wizard.Set_Step_Action(QString::fromLatin1(button), [w] { w->exec(); });
        return w;
    };
}

// A window that no step shows: a dialog that other windows open, or an editor without a
// step. It is created and kept in the current language all the same.
template <class Window>
Factory created_only() {
    // Only the window is made. Nothing is registered with the wizard, so these windows are reached
    // only through other code.
    return [](AppContext& ctx, TFBrackwelleFirmWare& wizard) -> QWidget* {
        return new Window(ctx, &wizard);
    };
}

// The "Scan && Decode" step: an existing network file is only added to or replaced after the
// user agreed to go on.
void Scan_Decode_Step(AppContext& ctx, TFBrackwelleFirmWare& wizard, TFScanDecode& window) {
    // The target is the fixed network file inside the current project folder.
    const auto file = ctx.shell.project_path / core::mbus::kNetworkFileName;
    std::error_code ec;
    // The error_code overload of exists does not throw. If the folder cannot be read, it returns
    // false, so no question is asked and the scan goes on.
    if (std::filesystem::exists(file, ec) &&
        ctx.dialogs.Message(&wizard, MsgKind::Warning, ctx.Text(35), MsgButtons::YesNo) !=
            MsgAnswer::Yes) {
        // Any answer other than Yes ends the step and leaves the existing file untouched.
        return;
    }
    // The window's fields are set right before exec, so each run of the step starts from the same
    // settings.
    window.XML_Code_Dev = core::app::kMBusDeviceCode;
    window.FileName_MBus = file;
    window.Form_Type = 0;
    window.exec();
}

// The table is a function-local static. It is built once, on the first call (which C++ makes
// thread-safe), and later calls return the same map. The keys are string_views of literals, so
// they never dangle.
const std::map<std::string_view, Factory>& factories() {
    static const std::map<std::string_view, Factory> table = {
        {"TFNew_Project",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) {
             auto* w = new TFNew_Project(ctx, &wizard);
             // Set_Lang runs only when the dialog is accepted, which refreshes the wizard's texts
             // after a new project.
             wizard.Set_Step_Action(QStringLiteral("Btn_New"), [w, &wizard] {
                 if (w->exec() == QDialog::Accepted) {
                     wizard.Set_Lang();
                 }
             });
             return w;
         }},
        {"TFOpenConf",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) {
             auto* w = new TFOpenConf(ctx, &wizard);
             wizard.Set_Step_Action(QStringLiteral("Btn_Open"), [w, &ctx, &wizard] {
                 if (w->exec() == QDialog::Accepted) {
                     // The project is opened before the wizard's Set_Lang runs, so the texts are
                     // refreshed only after the opened project is in place.
                     Open_Project(ctx, w->Name_Conf());
                     wizard.Set_Lang();
                 }
             });
             return w;
         }},
        {"TFAbout", modal_step<TFAbout>("Btn_Info")},
        {"TFBACnetAccess", modal_step<TFBACnetAccess>("Btn_BACnet_SetAccess")},
        {"TFImportEDEFile", created_only<TFImportEDEFile>()},
        {"TFBACnet_Eng_Unit", created_only<TFBACnet_Eng_Unit>()},
        {"TFBACnetSlaveSetAccess", created_only<TFBACnetSlaveSetAccess>()},
        {"TFBoot",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) {
             // ctx.echo is passed as it stands; a null value there means the system's ICMP echo is
             // used.
             auto* w = new TFBoot(ctx, ctx.echo, &wizard);
             wizard.Set_Step_Action(QStringLiteral("Btn_CreateBin"),
                                    [w, &ctx, &wizard] { Update_Device(ctx, &wizard, *w); });
             return w;
         }},
        {"TFLoRa_Set_Access", modal_step<TFLoRa_Set_Access>("Btn_LoRaWAN_Access")},
        {"TFParGen", modal_step<TFParGen>("Btn_Prm_Gen")},
        {"TFProfinetFileName",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) {
             auto* w = new TFProfinetFileName(ctx, &wizard);
             wizard.Set_Step_Action(QStringLiteral("Btn_PROFINET_XML"),
                                    [w, &ctx, &wizard] { PROFINET_XML(ctx, &wizard, *w); });
             return w;
         }},
        {"TFMeter_Bus", modal_step<TFMeter_Bus>("Btn_MBus")},
        {"TFNewIDNode", created_only<TFNewIDNode>()},
        {"TFInsertKeyWireless", created_only<TFInsertKeyWireless>()},
        {"TFModbusStartAdd_SD", created_only<TFModbusStartAdd_SD>()},
        {"TFScanModbusStart", created_only<TFScanModbusStart>()},
        {"TFScanDecode",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) {
             auto* w = new TFScanDecode(ctx, &wizard);
             wizard.Set_Step_Action(QStringLiteral("Btn_ScanDecode"),
                                    [w, &ctx, &wizard] { Scan_Decode_Step(ctx, wizard, *w); });
             return w;
         }},
        {"TFSetAccess", created_only<TFSetAccess>()},
        {"TFModbus_TCP_Master_Set_Access",
         modal_step<TFModbus_TCP_Master_Set_Access>("Btn_Modbus_Set_Access")},
        {"TFReceiveCAN", modal_step<TFReceiveCAN>("Btn_CAN_Rec_Frame")},
        {"TFTransmitCAN", modal_step<TFTransmitCAN>("Btn_CAN_Send_Frame")},
        {"TFSet_PDO_Access", modal_step<TFSet_PDO_Access>("Btn_PDO_CANopen")},
        {"TFSet_SDO_Client_Access", modal_step<TFSet_SDO_Client_Access>("Btn_SDO_Client_CANopen")},
        {"TFSet_SDO_Server_Access", modal_step<TFSet_SDO_Server_Access>("Btn_SDO_Server_CANopen")},
        {"TFDefOffset", modal_step<TFDefOffset>("Btn_DNet_Offset")},
        {"TFDNet", modal_step<TFDNet>("Btn_DNet_Net")},
        {"TFDMXDefVal", modal_step<TFDMXDefVal>("Btn_DMX_Default")},
        {"TFEtherNEtIP_EDS", created_only<TFEtherNEtIP_EDS>()},
        {"TFEtherNetIP_Master_Access",
         modal_step<TFEtherNetIP_Master_Access>("Btn_EtherNetIP_Access")},
        {"TFEtherNetIP_Data_Seg", created_only<TFEtherNetIP_Data_Seg>()},
        {"TFReceiveJ1939", created_only<TFReceiveJ1939>()},
        {"TFTransmitJ1939", created_only<TFTransmitJ1939>()},
        {"TFReceiveNMEA", created_only<TFReceiveNMEA>()},
        {"TFTransmitNMEA", created_only<TFTransmitNMEA>()},
        {"TFKNXAccess", modal_step<TFKNXAccess>("Btn_KNX_Access")},
        {"TFIEC_61850_Access", modal_step<TFIEC_61850_Access>("Btn_IEC61850_Client")},
        {"TFIEC61850_Variables", modal_step<TFIEC61850_Variables>("Btn_IEC61850_Access")},
        {"TFTLS_Server_Known_Cert",
         modal_step<TFTLS_Server_Known_Cert>("Btn_TLS_List_Certificates")},
        {"TFMQTT_Set_Topic", modal_step<TFMQTT_Set_Topic>("Btn_MQTT_Set_Topic")},
        // Created after the topic window, which opens it over a Template cell.
        {"TFTopicTemplate",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) -> QWidget* {
             auto* w = new TFTopicTemplate(ctx, &wizard);
             // findChild searches the wizard's children by object name. If no such window exists,
             // or it is not a TFMQTT_Set_Topic, the cast yields null and the template dialog is
             // simply left unlinked.
             if (auto* topics = dynamic_cast<TFMQTT_Set_Topic*>(
                     wizard.findChild<QWidget*>(QStringLiteral("TFMQTT_Set_Topic")))) {
                 topics->Set_Template_Dialog(w);
             }
             return w;
         }},
        {"TFS7_Protocol_Set_Access",
         modal_step<TFS7_Protocol_Set_Access>("Btn_S7_Protocol_Access")},
        {"TFOPC_UA_Add_Server", created_only<TFOPC_UA_Add_Server>()},
        // Created after its add dialog and before its scan dialog, which hooks itself in.
        {"TFOPC_UA_Client_Access",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) -> QWidget* {
             auto* w = new TFOPC_UA_Client_Access(ctx, &wizard);
             // Unlike the other look-ups, the result is passed on without a null check, so
             // Set_Add_Dialog gets nullptr when the add dialog is missing.
             w->Set_Add_Dialog(dynamic_cast<TFOPC_UA_Add_Server*>(
                 wizard.findChild<QWidget*>(QStringLiteral("TFOPC_UA_Add_Server"))));
             wizard.Set_Step_Action(QStringLiteral("Btn_OPC_UA_Client_Access"), [w] { w->exec(); });
             return w;
         }},
        {"TFOPC_UA_Scan_Server",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) -> QWidget* {
             auto* w = new TFOPC_UA_Scan_Server(ctx, &wizard);
             if (auto* client = dynamic_cast<TFOPC_UA_Client_Access*>(
                     wizard.findChild<QWidget*>(QStringLiteral("TFOPC_UA_Client_Access")))) {
                 client->Set_Scan_Dialog(w);
             }
             return w;
         }},
        {"TFOPC_UA_Server_Access", modal_step<TFOPC_UA_Server_Access>("Btn_OPC_UA_Server_Access")},
        {"TFSNMPManagerAccess", modal_step<TFSNMPManagerAccess>("Btn_SNMP_Manager_Access")},
        {"TFSNMP_Trap_Access", modal_step<TFSNMP_Trap_Access>("Btn_SNMP_Trap")},
        {"TFSoftOptions",
         [](AppContext& ctx, TFBrackwelleFirmWare& wizard) {
             // The callback captures the wizard by reference. It is valid because the wizard owns,
             // as its child, the options dialog that calls it.
             auto* w = new TFSoftOptions(
                 ctx, [&wizard] { wizard.Change_Language(); }, &wizard);
             // Unlike the step actions, the options action returns whether exec ended in Accepted,
             // so the caller can react only to OK.
             wizard.Set_Options_Action([w] { return w->exec() == QDialog::Accepted; });
             return w;
         }},
    };
    return table;
}

}  // namespace

// Gives the same name sequence that Windows::Created returns after construction: first the wizard,
// then each name in kCreationOrder that has a factory. It reads only the static tables, so no
// window has to exist.
std::vector<std::string_view> Built_Windows() {
    std::vector<std::string_view> names{kCreationOrder.front()};
    for (auto name : kCreationOrder) {
        // factories() returns the same static map on every call, so calling it inside the loop
        // builds nothing again.
        if (factories().contains(name)) {
            names.push_back(name);
        }
    }
    return names;
}

Windows::Windows(AppContext& ctx) : ctx_(ctx) {
    // The wizard is created first. It builds the text table that qt_translations_ reads next, and
    // it is the parent passed to every window made in the loop below.
    wizard_ = std::make_unique<TFBrackwelleFirmWare>(ctx_);
    // The wizard has built the text table; the toolkit's own texts follow its language.
    qt_translations_.Load(ctx_.shell.table_language);
    // The wizard is recorded under the first creation name, so Find and Change_Language reach it
    // like any other window.
    windows_.push_back({kCreationOrder.front(), wizard_.get()});
    for (auto name : kCreationOrder) {
        const auto it = factories().find(name);
        if (it != factories().end()) {
            // The factory's result goes into a QPointer, so the entry becomes null if that window
            // is destroyed later.
            windows_.push_back({name, it->second(ctx_, *wizard_)});
        }
    }
    // The generator steps are installed only after all windows exist.
    Install_Generator_Steps(ctx_, *wizard_);
    // The lambda captures this. That is sound because copying Windows is deleted and the wizard is
    // owned by wizard_, so it cannot outlive the object it calls back.
    wizard_->Set_Change_Language([this] { Change_Language(); });
}

// Defined here and not in the header, because the unique_ptr's deleter needs the complete
// TFBrackwelleFirmWare type, which windows.h only declares.
Windows::~Windows() = default;

TFBrackwelleFirmWare* Windows::Wizard() const {
    return wizard_.get();
}

// A linear scan that returns the first entry with that name. A window that has been destroyed
// comes back as nullptr through its QPointer.
QWidget* Windows::Find(std::string_view class_name) const {
    for (const auto& e : windows_) {
        if (e.name == class_name) {
            return e.window;
        }
    }
    return nullptr;
}

// Names are listed even for entries whose window has since been destroyed.
std::vector<std::string_view> Windows::Created() const {
    std::vector<std::string_view> names;
    for (const auto& e : windows_) {
        names.push_back(e.name);
    }
    return names;
}

void Windows::Change_Language() {
    // The toolkit's own translations are reloaded before any window sets its texts, so the
    // standard Qt texts follow the new language in the same pass.
    qt_translations_.Load(ctx_.shell.table_language);
    for (auto name : kChangeLanguageOrder) {
        // Names with no created window give nullptr, and windows that are not LangWindow fail the
        // cast; both are skipped.
        if (auto* lang = dynamic_cast<LangWindow*>(Find(name))) {
            lang->Set_Lang();
        }
    }
}

}  // namespace gui
