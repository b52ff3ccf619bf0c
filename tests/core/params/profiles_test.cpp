/*
 * Checks the model and panel tables and the layout rules built on them. A model lists its tab
 * panels and one re-layout rule per panel. Order_TAB_Panels numbers the panels and shows or hides
 * them for a set of control values. Layout_Panel turns a panel's row definitions and the same
 * values into each row's shown and enabled state, its top, and the body height. Control values
 * reach the code only through a callable that takes a control name, which Values supplies. The
 * helpers index a layout's rows by the position of the matching definition in Find_Panel's rows,
 * so both lists must run in the same order.
 */
#include "params/profiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/profile.h"
#include "params/lorawan_tables.h"

namespace {

using core::params::Find_Model;
using core::params::Find_Panel;
using core::params::kFirstRowTop;
using core::params::kRowPitch;
using core::params::Layout_Panel;
using core::params::PanelDef;
using core::params::PanelLayout;

// Control values for the rules: unknown controls read as empty (lists) or cleared (boxes).
struct Values {
    // The transparent std::less<> lets find take the string_view passed to operator() without
    // building a std::string key first.
    std::map<std::string, std::string, std::less<>> v;
    std::string operator()(std::string_view control) const {
        const auto it = v.find(control);
        return it == v.end() ? std::string() : it->second;
    }
};

// Reports a missing panel or a refused layout under the panel's name. Cases that expect
// Layout_Panel to give nothing, such as "WiFi Direct", call it directly instead.
PanelLayout layout(std::string_view panel, const Values& values) {
    const PanelDef* def = Find_Panel(panel);
    EXPECT_NE(def, nullptr) << panel;
    auto l = Layout_Panel(*def, values);
    EXPECT_TRUE(l) << panel;
    return *l;
}

// Returns the index of the definition row whose control or check box carries the name, which is
// also the index into PanelLayout::rows. An unknown name records a failure and gives row 0, so the
// test goes on.
std::size_t row_of(std::string_view panel, std::string_view control) {
    const auto& rows = Find_Panel(panel)->rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].control == control || rows[i].check == control) {
            return i;
        }
    }
    ADD_FAILURE() << control;
    return 0;
}

// Tops of the shown rows, by the control that names the row.
std::vector<std::pair<std::string, int>> shown_rows(std::string_view panel, const PanelLayout& l) {
    std::vector<std::pair<std::string, int>> shown;
    const auto& rows = Find_Panel(panel)->rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (l.rows[i].shown) {
            // A row without a main control is named by its check box, so the names here match what
            // row_of finds.
            shown.emplace_back(rows[i].control.empty() ? rows[i].check : rows[i].control,
                               l.rows[i].top);
        }
    }
    return shown;
}

// Height of a body whose rows stand one pitch apart from kFirstRowTop: the last row's top plus one
// row height plus the bottom margin. For 3 rows that is kFirstRowTop + 2 * kRowPitch + kRowHeight
// + kBottomMargin.
int stacked_height(std::size_t rows) {
    return kFirstRowTop + static_cast<int>(rows - 1) * kRowPitch + core::params::kRowHeight +
           core::params::kBottomMargin;
}

TEST(ModelTable, EveryModelNamesExistingPanelsAndRules) {
    std::set<std::string> codes;
    for (const auto& m : core::params::Model_Table()) {
        // A duplicate code fails here, because insert reports false for a code already seen.
        EXPECT_TRUE(codes.insert(m.code).second) << m.code;
        // ASSERT stops the test before m.panels[0] and m.panels[1] are indexed on a model with too
        // few panels.
        ASSERT_GE(m.panels.size(), 3U) << m.code;
        EXPECT_EQ(m.panels[0].panel, "CP_Ethernet_Connection");
        EXPECT_EQ(m.panels[0].title_text, 2906);
        EXPECT_EQ(m.panels[1].panel, "CP_LoRaWAN");
        EXPECT_EQ(m.panels[1].title_text, 406);
        for (const auto& p : m.panels) {
            EXPECT_NE(Find_Panel(p.panel), nullptr) << m.code << " " << p.panel;
        }
        // Each re-layout rule belongs to one of the model's panels, in display order.
        const auto rules = core::params::RePosition_Objects(m);
        // RePosition_Objects must give exactly one rule per panel, matched by each rule's name in
        // the model's panel order.
        ASSERT_EQ(rules.size(), m.relayout.size()) << m.code;
        ASSERT_EQ(rules.size(), m.panels.size()) << m.code;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i]->name, m.panels[i].panel) << m.code;
        }
    }
    // The count pins the table at 29 distinct models. The app's own model code must be among them,
    // and an unknown code finds nothing.
    EXPECT_EQ(codes.size(), 29U);
    EXPECT_NE(Find_Model(core::app::kModelCode), nullptr);
    EXPECT_EQ(Find_Model("X9M99"), nullptr);
}

TEST(ModelTable, ActiveModelShowsItsFourPanels) {
    // With no control values, all four panels of X9M31 show. Numbers count from 1 while tab
    // positions count from 0, so panel i has number i + 1 and position i.
    const auto placed = core::params::Order_TAB_Panels(*Find_Model("X9M31"), Values{});
    ASSERT_EQ(placed.size(), 4U);
    const char* names[] = {"CP_Ethernet_Connection", "CP_LoRaWAN", "CP_PROFIBUS", "CP_Ethernet"};
    const int titles[] = {2906, 406, 891, 436};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(placed[i].panel, names[i]);
        EXPECT_EQ(placed[i].title_text, titles[i]);
        EXPECT_EQ(placed[i].number, i + 1);
        EXPECT_EQ(placed[i].tab_position, i);
        EXPECT_TRUE(placed[i].shown);
    }
}

TEST(PanelRules, LoRaRowsFollowBandAndActivation) {
    const std::string_view lora = "CP_LoRaWAN";
    Values abp{{{"CB_LoRa_RF_Band", "AS923"},
                {"CB_LoRa_Activation_Method", "Activation by Personalization [ABP]"}}};
    // ABP on AS923 is the base against which the band and activation changes below are measured.
    const auto base = layout(lora, abp);
    auto rows = shown_rows(lora, base);
    ASSERT_EQ(rows.size(), 13U);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Shown rows are restacked without gaps: the i-th shown row sits at kFirstRowTop + i *
        // kRowPitch, however many rows before it are hidden.
        EXPECT_EQ(rows[i].second, kFirstRowTop + static_cast<int>(i) * kRowPitch) << rows[i].first;
    }
    EXPECT_EQ(rows[1].first, "CB_LoRa_Network_Type");
    EXPECT_EQ(rows[9].first, "E_LoRa_Network_Session_Key");
    EXPECT_EQ(rows.back().first, "E_LoRa_LNCHECK");
    EXPECT_EQ(base.body_height, stacked_height(13));

    Values us = abp;
    // US915 brings in the frequency sub-band row as the second shown row, so every later row moves
    // down one pitch and the body grows by kRowPitch.
    us.v["CB_LoRa_RF_Band"] = "US915";
    const auto with_sub_band = layout(lora, us);
    EXPECT_EQ(shown_rows(lora, with_sub_band)[1].first, "CB_LoRa_FrequencySubBand");
    EXPECT_EQ(with_sub_band.body_height, base.body_height + kRowPitch);

    Values otaa = abp;
    // OTAA leaves the body two pitches shorter than ABP. The device address row is hidden, and the
    // application key row takes the top the device address row had.
    otaa.v["CB_LoRa_Activation_Method"] = "Over-the-Air Activation [OTAA]";
    const auto l = layout(lora, otaa);
    EXPECT_EQ(l.body_height, base.body_height - 2 * kRowPitch);
    EXPECT_FALSE(l.rows[row_of(lora, "E_LoRa_Device_Address")].shown);
    EXPECT_TRUE(l.rows[row_of(lora, "E_LoRa_Application_Key")].shown);
    EXPECT_EQ(l.rows[row_of(lora, "E_LoRa_Application_Key")].top,
              base.rows[row_of(lora, "E_LoRa_Device_Address")].top);
}

TEST(PanelRules, EthernetUnderDhcpAndHiddenPorts) {
    const std::string_view eth = "CP_Ethernet";
    for (const char* dhcp : {"0", "1"}) {
        const auto l = layout(eth, Values{{{"CB_EthConn_En_DHCP_Cable", dhcp}}});
        for (auto control : {"E_Ethernet_IP", "E_Ethernet_SM", "CB_Ethernet_En_GAT"}) {
            // DHCP "1" disables the address, mask and gateway rows, and "0" enables them; either
            // way they stay shown, so the height does not depend on DHCP.
            EXPECT_EQ(l.rows[row_of(eth, control)].enabled, dhcp[0] == '0') << control;
        }
        // The TCP and UDP port rows are hidden under both values, which leaves the body three rows
        // high.
        EXPECT_FALSE(l.rows[row_of(eth, "E_Ethernet_TCP_Port")].shown);
        EXPECT_FALSE(l.rows[row_of(eth, "E_Ethernet_UDP_Port")].shown);
        EXPECT_EQ(l.body_height, stacked_height(3));
    }
    // The Wi-Fi DHCP box is never enabled.
    const auto conn = layout("CP_Ethernet_Connection", Values{});
    EXPECT_FALSE(conn.rows[row_of("CP_Ethernet_Connection", "CB_EthConn_En_DHCP_WiFi")].enabled);
}

TEST(PanelRules, BACnetMasterModelX9M16) {
    const auto& model = *Find_Model("X9M16");
    const std::string_view bac = "CP_BACnet_Master";
    // The IP case also sets the cable DHCP box. With it, the address row is disabled while the
    // port row stays enabled.
    Values ip{{{"CB_BACnetM_Type", "BACnet/IP"}, {"CB_EthConn_En_DHCP_Cable", "1"}}};
    Values mstp{{{"CB_BACnetM_Type", "BACnet MS/TP"}}};

    // The Ethernet panel shows only under MS/TP.
    EXPECT_FALSE(core::params::Order_TAB_Panels(model, ip)[3].shown);
    const auto placed = core::params::Order_TAB_Panels(model, mstp);
    ASSERT_EQ(placed.size(), 4U);
    EXPECT_EQ(placed[2].panel, "CP_BACnet_Master");
    EXPECT_EQ(placed[2].title_text, 505);
    EXPECT_EQ(placed[3].panel, "CP_Ethernet");
    EXPECT_TRUE(placed[3].shown);

    const auto by_ip = layout(bac, ip);
    const auto ip_rows = shown_rows(bac, by_ip);
    ASSERT_EQ(ip_rows.size(), 8U);  // type, address, mask, gateway, port, name, id, polling
    EXPECT_EQ(ip_rows[7].first, "E_BACnetM_TimeOut_Polling");
    EXPECT_FALSE(by_ip.rows[row_of(bac, "E_BACnetM_IP")].enabled);
    EXPECT_TRUE(by_ip.rows[row_of(bac, "E_BACnetM_Port")].enabled);

    // MS/TP rows move up into the IP rows' places, one pitch apart.
    const auto by_mstp = layout(bac, mstp);
    const auto rows = shown_rows(bac, by_mstp);
    const std::vector<std::string> expected = {
        "CB_BACnetM_Type",          "CB_BACnetM_Baudrate",
        "CB_BACnetM_Parity",        "E_BACnetM_MSTP_Device_Name",
        "E_BACnetM_MAC_Address",    "E_BACnetM_Max_Master",
        "E_BACnetM_Max_Info_Frame", "E_BACnetM_Device_Instance"};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, expected[i]);
        EXPECT_EQ(rows[i].second, kFirstRowTop + static_cast<int>(i) * kRowPitch);
    }
    // The baud rate row, first after the type row under MS/TP, gets exactly the top the IP address
    // row has under BACnet/IP.
    EXPECT_EQ(by_mstp.rows[row_of(bac, "CB_BACnetM_Baudrate")].top,
              by_ip.rows[row_of(bac, "E_BACnetM_IP")].top);
    EXPECT_EQ(by_mstp.body_height, stacked_height(8));

    // The slave's description box always follows the last row.
    const auto slave = layout("CP_BACnet_Slave", Values{{{"CB_BACnetS_Type", "BACnet MS/TP"}}});
    const auto slave_rows = shown_rows("CP_BACnet_Slave", slave);
    // Under MS/TP the network row comes just before the description box, which ends the shown
    // rows.
    EXPECT_EQ(slave_rows[slave_rows.size() - 2].first, "E_BACnetS_NetWork");
    EXPECT_EQ(slave_rows.back().first, "CB_BACnetS_Description_32");
}

TEST(PanelRules, MqttModelX9M36) {
    // X9M36 places six panels. The first two are the shared ones checked in
    // EveryModelNamesExistingPanelsAndRules, so the model's own four are checked from index 2,
    // numbered 3 to 6.
    const auto placed = core::params::Order_TAB_Panels(*Find_Model("X9M36"), Values{});
    ASSERT_EQ(placed.size(), 6U);
    const std::pair<const char*, int> expected_panels[] = {
        {"CP_MQTT", 2563}, {"CP_Ethernet", 436}, {"CP_TLS", 2692}, {"CP_NTP", 2557}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(placed[i + 2].panel, expected_panels[i].first);
        EXPECT_EQ(placed[i + 2].title_text, expected_panels[i].second);
        EXPECT_EQ(placed[i + 2].number, i + 3);
    }

    const std::string_view mqtt = "CP_MQTT";
    struct Case {
        const char* will;
        const char* publish;
        std::vector<std::string> after_will_flag;  // rows following "Will Flag", in order
    };
    // Three combinations of the will and publish boxes. Publishing adds the connection topic,
    // message and retained rows after the publish box. The will flag adds the will topic, message,
    // retained and QoS rows right after itself.
    const Case cases[] = {
        {"0", "0", {"CB_MQTT_Publish_Connection", "E_MQTT_Username", "E_MQTT_Password"}},
        {"0",
         "1",
         {"CB_MQTT_Publish_Connection", "E_MQTT_Topic_Connection", "E_MQTT_Message_Connection",
          "CB_MQTT_Retained_Connection", "E_MQTT_Username", "E_MQTT_Password"}},
        {"1",
         "0",
         {"E_MQTT_Topic_Will", "E_MQTT_Message_Will", "CB_MQTT_Retained_Will", "CB_MQTT_QoS_Will",
          "CB_MQTT_Publish_Connection", "E_MQTT_Username", "E_MQTT_Password"}},
    };
    for (const auto& c : cases) {
        const auto l = layout(mqtt, Values{{{"CB_MQTT_Will_Flag", c.will},
                                            {"CB_MQTT_Publish_Connection", c.publish}}});
        const auto rows = shown_rows(mqtt, l);
        // Six shown rows, ending with the will flag at index 5, come before anything the two boxes
        // add. Only the rows after index 5 depend on the boxes.
        ASSERT_EQ(rows.size(), 6 + c.after_will_flag.size()) << c.will << c.publish;
        EXPECT_EQ(rows[5].first, "CB_MQTT_Will_Flag");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].second, kFirstRowTop + static_cast<int>(i) * kRowPitch);
            if (i > 5) {
                EXPECT_EQ(rows[i].first, c.after_will_flag[i - 6]);
            }
        }
        EXPECT_EQ(l.body_height, stacked_height(rows.size()));
        // The send time row stays hidden in every case.
        EXPECT_FALSE(l.rows[row_of(mqtt, "E_MQTT_Send_Time")].shown);
    }
}

TEST(PanelRules, TlsStacksAuthenticationRows) {
    const std::string_view tls = "CP_TLS";
    // With no values, only the enable row shows.
    EXPECT_EQ(shown_rows(tls, layout(tls, Values{})).size(), 1U);
    // Enabling TLS and client authentication shows the server and client authentication rows and
    // three client rows, all restacked one pitch apart.
    const auto l = layout(tls, Values{{{"CB_TLS_Enable", "1"}, {"CB_TLS_Client_Auth", "1"}}});
    const auto rows = shown_rows(tls, l);
    const std::vector<std::string> expected = {"CB_TLS_Enable",      "CB_TLS_Server_Auth",
                                               "CB_TLS_Client_Auth", "E_TLS_Client_Certificate",
                                               "E_TLS_Client_Key",   "E_TLS_Client_Key_Password"};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, expected[i]);
        EXPECT_EQ(rows[i].second, kFirstRowTop + static_cast<int>(i) * kRowPitch);
    }
}

TEST(PanelRules, FixedPanelsEndAtTheirLastShownRow) {
    // M-Bus keeps designed places: "Not Present" leaves only the presence row.
    EXPECT_EQ(layout("CP_MBus", Values{{{"CB_MBus_Present", "Not Present"}}}).body_height,
              stacked_height(1));
    EXPECT_EQ(layout("CP_MBus", Values{{{"CB_MBus_Present", "Present"}}}).body_height,
              stacked_height(6));

    // SNMP agent: security rows by version 3 and security level.
    const std::string_view agent = "CP_SNMP_Agent";
    // Each case gives the last row expected to show for one version-3 box value and one security
    // level.
    const struct {
        const char* v3;
        const char* level;
        const char* last;
    } cases[] = {
        {"0", "Authority Privacy", "CB_SNMPA_Version"},
        {"1", "NoAuthority NoPrivacy", "CB_SNMPA_Security_Level"},
        {"1", "Authority NoPrivacy", "CB_SNMPA_Authority_Mode"},
        {"1", "Authority Privacy", "CB_SNMPA_Privacy_Mode"},
    };
    for (const auto& c : cases) {
        const auto l = layout(
            agent, Values{{{"CB_SNMPA_Version3", c.v3}, {"CB_SNMPA_Security_Level", c.level}}});
        const auto rows = shown_rows(agent, l);
        EXPECT_EQ(rows.back().first, c.last) << c.v3 << c.level;
        // The body ends one row height plus the bottom margin below the last shown row's own top,
        // whatever gaps lie above that row.
        EXPECT_EQ(l.body_height,
                  rows.back().second + core::params::kRowHeight + core::params::kBottomMargin);
    }

    // PROFINET's diagnostic row never shows; "WiFi Direct" leaves the Wi-Fi panel as it was.
    EXPECT_FALSE(layout("CP_PROFINET", Values{}).rows.back().shown);
    EXPECT_FALSE(Layout_Panel(*Find_Panel("CP_WiFi"), Values{{{"CB_WiFi_Type", "WiFi Direct"}}}));
}

TEST(LoRaTables, AnUnknownBandHasNoDataRates) {
    for (const char* band : {"", "Mars"}) {
        // Both an empty band name and an unknown one give an empty list rather than a failure.
        EXPECT_TRUE(core::params::Data_Rate_Items(band).empty()) << band;
    }
}

TEST(PanelRules, DotChainsCoverTheActiveOctetRows) {
    const auto& chains = core::params::Dot_Chains();
    // The two chains hold 8 and 12 control names. Each spot check fixes one name's place, so a
    // reordered chain shows up here.
    ASSERT_EQ(chains.size(), 2U);
    EXPECT_EQ(chains[0].size(), 8U);
    EXPECT_EQ(chains[0][4], "E_EthConn_Sec_DNS_IP1");
    EXPECT_EQ(chains[1].size(), 12U);
    EXPECT_EQ(chains[1][8], "E_Ethernet_GAT1");
}

}  // namespace
