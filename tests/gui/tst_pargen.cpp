/*
 * Drives the communication-parameter window TFParGen inside a started application with project P
 * active. The tests cover opening it from the wizard, its defaults and visible panels, saving and
 * loading through Save_ParGen and Load_ParGen, and the OK checks that stop at the first failing
 * field. They also cover the key and paste filters of its fields, and its layout, language switch
 * and scrolling. Most tests build a Fixture, often write a parameter file first, then open the
 * window, which loads that file when shown. Controls are reached by object name through Control
 * and read through Value. Messages are recorded in app.dialogs.messages, and replies to questions
 * are taken in order from app.dialogs.answers.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "app/shell.h"
#include "params/category_panel.h"
#include "params/pargen.h"
#include "params/profiles.h"
#include "params/tfpargen.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using core::params::ParGen;

namespace {

// A string_view need not be null-terminated, so its size is passed explicitly.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// An application with an open project "P".
struct Fixture {
    // Members are built in this order: the folder, the application started in it, then the window
    // looked up in that application.
    test::TempDir dir;
    test::StartedApp app{dir.path()};
    gui::TFParGen* w = app.window<gui::TFParGen>("TFParGen");

    // P is created on disk, with a bin folder, before it is activated; after this, file() resolves
    // inside it.
    Fixture() {
        fs::create_directories(dir / "PROJECTS" / "P" / "bin");
        core::app::Activate_Project(app.shell, "P");
    }
    ~Fixture() { w->hide(); }
    // The parameter file of the active project. Tests write it to set up a state, or read it to
    // prove what OK saved.
    fs::path file() const { return app.shell.files.Path("ParGen.xml"); }

    QLineEdit* edit(const char* name) const { return qobject_cast<QLineEdit*>(w->Control(name)); }
    QComboBox* list(const char* name) const { return qobject_cast<QComboBox*>(w->Control(name)); }
    QCheckBox* box(const char* name) const { return qobject_cast<QCheckBox*>(w->Control(name)); }
    // The value in stored form, for example "0" for an unchecked box, and for the data-rate list
    // the text with its tab, as the defaults table shows.
    QString text(const char* name) const { return qs(w->Value(name)); }
    // Shows the window as the wizard does (a fresh load) and makes it the active window.
    void open() {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Selects by item data. An item that is not found gives index -1, which clears the selection.
    void select(const char* name, const char* item) const {
        auto* l = list(name);
        l->setCurrentIndex(l->findData(QString::fromUtf8(item)));
    }
    int panel_height(const char* name) const { return w->Panel(name)->height(); }
};

}  // namespace

class TestParGen : public QObject {
    Q_OBJECT

private slots:
    // Without an open project, the step shows one message and opens nothing.
    void wizardStepOpensTheWindow() {
        test::TempDir dir;
        test::StartedApp s(dir.path());
        auto* wizard = s.wizard();
        auto* step = wizard->Step_Button(QStringLiteral("Btn_Prm_Gen"));
        wizard->Btn_Click(step);
        QCOMPARE(s.dialogs.messages.size(), 1);
        QCOMPARE(s.dialogs.messages[0].text, s.ctx.Text(18));

        fs::create_directories(dir / "PROJECTS" / "P");
        core::app::Activate_Project(s.shell, "P");
        bool shown = false;
        // The window runs modally inside Btn_Click, so this zero-delay call finds it as the active
        // modal widget and cancels it. A failed QVERIFY here returns only from the lambda, which
        // leaves shown false for the check after.
        QTimer::singleShot(0, [&] {
            auto* modal = dynamic_cast<gui::TFParGen*>(QApplication::activeModalWidget());
            QVERIFY(modal);
            shown = true;
            modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        wizard->Btn_Click(step);
        QVERIFY(shown);
        // Cancelling the fresh window writes no parameter file.
        QVERIFY(!fs::exists(dir / "PROJECTS" / "P" / "ParGen.xml"));
    }

    void defaultsAndTheActivePanels() {
        Fixture f;
        f.open();
        auto* w = f.w;
        QCOMPARE(w->width(), 460);
        QCOMPARE(w->height(), 700);
        QCOMPARE(w->windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(),
                 QStringLiteral("SWX9M31"));

        // Defaults in stored form for a project without a parameter file. The data-rate value
        // keeps its tab.
        const std::pair<const char*, const char*> expected[] = {
            {"E_EthConn_Device_Name", ""},
            {"E_EthConn_Pri_DNS_IP1", "8"},
            {"E_EthConn_Sec_DNS_IP3", "4"},
            {"CB_EthConn_Enable_DNS", "0"},
            {"CB_LoRa_RF_Band", "AS923"},
            {"CB_LoRa_DataRate", "6\t- LoRa: SF7/250kHz 11000 [bit/s]"},
            {"E_LoRa_Payload_Size", "230"},
            {"CB_LoRa_Activation_Method", "Activation by Personalization [ABP]"},
            {"E_LoRa_LNCHECK", "5"},
            {"E_Ethernet_IP4", "10"},
            {"E_Ethernet_SM3", "255"},
            {"E_Ethernet_GAT4", "1"},
            {"CB_Ethernet_En_GAT", "0"},
            {"E_PROFIBUS_IDDevice", "10"},
            {"E_PROFIBUS_NByte_In", "244"},
            {"E_PROFIBUS_NByte_Out", "244"},
        };
        for (const auto& [control, value] : expected) {
            QCOMPARE(f.text(control), QString::fromUtf8(value));
        }

        // Exactly four panels, numbered in display order, with tab positions 0 to 3.
        const char* names[] = {"CP_Ethernet_Connection", "CP_LoRaWAN", "CP_PROFIBUS",
                               "CP_Ethernet"};
        const char* titles[] = {"1. Ethernet Connection", "2. LoRaWAN", "3. PROFIBUS",
                                "4. Ethernet"};
        // Counting over the whole catalogue also checks that no other panel is visible.
        int shown = 0;
        for (const auto& def : core::params::Panel_Catalogue()) {
            shown += w->Panel(def.name)->isVisible() ? 1 : 0;
        }
        QCOMPARE(shown, 4);
        int top = -1;
        for (int i = 0; i < 4; ++i) {
            auto* panel = w->Panel(names[i]);
            QCOMPARE(panel->Title(), QString::fromUtf8(titles[i]));
            QCOMPARE(panel->property("TabOrder").toInt(), i);
            // Each panel sits strictly below the previous one, so screen order follows the
            // numbering.
            QVERIFY(panel->y() > top);
            top = panel->y();
            QCOMPARE(w->Tab_Panels()[static_cast<std::size_t>(i)], std::string(names[i]));
        }
        QVERIFY(!w->Panel("CP_MQTT")->isVisible());
        // Tab leaves a panel's last field for the next panel's first.
        const std::pair<const char*, const char*> tabs[] = {
            {"E_EthConn_Sec_DNS_IP4", "CB_LoRa_RF_Band"},
            {"E_PROFIBUS_NByte_Out", "E_Ethernet_IP1"},
            {"E_Ethernet_IP1", "E_Ethernet_IP2"},
        };
        // Focus can arrive after setFocus returns, so QTRY_COMPARE waits for it before Tab is
        // sent.
        for (const auto& [from, to] : tabs) {
            w->Control(from)->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), w->Control(from));
            QTest::keyClick(w->Control(from), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->Control(to));
        }

        // Captions and hints of the active panels come from the text table.
        QCOMPARE(qobject_cast<QLabel*>(w->Caption("E_LoRa_JoinEUI"))->text(), f.app.ctx.Text(415));
        QCOMPARE(f.edit("E_LoRa_JoinEUI")->toolTip(), f.app.ctx.Text(416));
        QCOMPARE(qobject_cast<QCheckBox*>(w->Caption("CB_Ethernet_En_GAT"))->text(),
                 QStringLiteral("Gateway"));
        // Shown but not editable with the defaults.
        QVERIFY(!f.box("CB_EthConn_En_DHCP_WiFi")->isEnabled());
        QVERIFY(!f.list("CB_PROFIBUS_Baudrate")->isEnabled());
        QVERIFY(f.edit("E_LoRa_Payload_Size")->isReadOnly());
    }

    void saveThenReloadRestoresEveryValue() {
        Fixture f;
        // Starting from the defaults, every changed element is loaded into the window, which must
        // save it back byte for byte.
        ParGen v = ParGen::Defaults();
        const std::pair<const char*, const char*> changes[] = {
            {"Eth_Conn_Device_Name", "conv-7"},
            {"Eth_Conn_DHCP_Cable", "1"},
            {"Eth_Conn_Enable_DNS", "1"},
            {"Eth_Conn_Primary_DNS1", "1"},
            {"Eth_Conn_Secondary_DNS4", "9"},
            {"LoRa_Network_Type", "Public"},
            {"LoRa_Adaptive_DataRate", "1"},
            {"LoRa_Transmission_Type", "Confirmed"},
            {"LoRa_Activation_Method", "Over-the-Air Activation [OTAA]"},
            {"LoRa_Device_Address", "0A0B0C0D"},
            {"LoRa_JoinEUI", "0011223344556677"},
            {"LoRa_Network_Session_Key", "00112233445566778899AABBCCDDEEFF"},
            {"LoRa_Application_Session_Key", "FFEEDDCCBBAA99887766554433221100"},
            {"LoRa_Application_Key", "0123456789ABCDEF0123456789ABCDEF"},
            {"LoRa_FPort", "Variable"},
            {"LoRa_Frequency_SubBand", "3"},
            {"LoRa_LNCHECK", "60"},
            {"Ethernet_IP1", "10"},
            {"Ethernet_SM4", "128"},
            {"Ethernet_GAT3", "7"},
            {"Ethernet_EN_GAT", "1"},
            {"PROFIBUS_ID_Device", "125"},
            {"PROFINET_NB_IN", "0"},
            {"PROFINET_NB_OUT", "1"},
        };
        for (const auto& [element, value] : changes) {
            v[element] = value;
        }
        // The band is changed before the data rate is set, and the payload size is computed last
        // from both. For this pair it comes to 222, as the window shows after loading.
        v.Change_Band("EU868");
        v["LoRa_DataRate"] = "6 - LoRa: SF7/250kHz 11000 [bit/s]";
        v.Set_Max_Payload_Size();
        // An empty string from Save_ParGen means the file was written.
        QCOMPARE(core::params::Save_ParGen(f.file(), v), std::string());
        const std::string saved = test::Read_File(f.file());

        f.open();
        QCOMPARE(f.text("E_LoRa_Payload_Size"), QStringLiteral("222"));
        QCOMPARE(f.text("CB_LoRa_DataRate"), QStringLiteral("6 - LoRa: SF7/250kHz 11000 [bit/s]"));
        QVERIFY(f.box("CB_EthConn_En_DHCP_Cable")->isChecked());
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        // OK with nothing changed rewrites the same bytes.
        QCOMPARE(f.w->result(), int(QDialog::Accepted));
        QCOMPARE(test::Read_File(f.file()), saved);

        // Edits discarded by Cancel are gone at the next opening.
        f.open();
        // The edit is dropped by Cancel, and the file is not touched.
        f.edit("E_EthConn_Device_Name")->setText(QStringLiteral("other"));
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        f.open();
        QCOMPARE(f.text("E_EthConn_Device_Name"), QStringLiteral("conv-7"));
        QCOMPARE(test::Read_File(f.file()), saved);
    }

    void storedPayloadIsRecomputedAndDamagedFilesFallBack() {
        Fixture f;
        // A partial file. The stored payload 7 is replaced by the size computed for its band and
        // rate, the stored WiFi DHCP value 1 shows as 0, and missing elements such as the
        // secondary DNS take their defaults.
        test::Write_File(f.file(),
                         "<Par_Gen><LoRa_RF_Band>EU868</LoRa_RF_Band><LoRa_DataRate>6 - LoRa: "
                         "SF7/250kHz 11000 [bit/s]</LoRa_DataRate><LoRa_Payload_Size>7</"
                         "LoRa_Payload_Size><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi></Par_Gen>");
        f.open();
        QCOMPARE(f.text("E_LoRa_Payload_Size"), QStringLiteral("222"));
        QCOMPARE(f.text("CB_EthConn_En_DHCP_WiFi"), QStringLiteral("0"));
        QCOMPARE(f.text("E_EthConn_Sec_DNS_IP3"), QStringLiteral("4"));
        f.w->hide();

        // A cut-off file, bytes that are not XML, and an unknown band each still open, with absent
        // or unreadable values at their defaults, such as the first address byte 192.
        for (const char* damaged :
             {"<Par_Gen><LoRa_RF_Band>EU868</LoRa_RF_Band><LoRa_Da", "\x01\xff<<>>",
              "<Par_Gen><LoRa_RF_Band>Mars</LoRa_RF_Band>"
              "</Par_Gen>"}) {
            test::Write_File(f.file(), damaged);
            f.open();
            QVERIFY(f.text("E_Ethernet_IP1") == QStringLiteral("192"));
            f.w->hide();
        }
        // An unknown band leaves the lists empty, and OK reports the band.
        f.open();
        // The loop ended on the unknown-band file, so this opening loads it again.
        QCOMPARE(f.list("CB_LoRa_DataRate")->count(), 0);
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QCOMPARE(f.app.dialogs.messages.back().text, f.app.ctx.Text(493));
    }

    void validationStopsAtTheFirstFailure_data() {
        QTest::addColumn<QStringList>("settings");  // control=value; lists by item, -1 for none
        QTest::addColumn<int>("text");              // 0: saved
        const auto row = [](const char* name, QStringList settings, int text) {
            QTest::newRow(name) << settings << text;
        };
        // DNS bytes are checked only when DNS is enabled: 256 fails with the box checked and saves
        // with it cleared.
        row("dns checked", {"CB_EthConn_Enable_DNS=1", "E_EthConn_Pri_DNS_IP3=256"}, 2927);
        row("dns cleared", {"E_EthConn_Pri_DNS_IP3=256"}, 0);
        row("secondary dns", {"CB_EthConn_Enable_DNS=1", "E_EthConn_Sec_DNS_IP1=x"}, 2929);
        row("band empty", {"CB_LoRa_RF_Band=-1"}, 493);
        row("network empty", {"CB_LoRa_Network_Type=-1"}, 494);
        row("data rate empty", {"CB_LoRa_DataRate=-1"}, 495);
        row("transmission empty", {"CB_LoRa_Transmission_Type=-1"}, 496);
        row("activation empty", {"CB_LoRa_Activation_Method=-1"}, 499);
        // LNCHECK fails at 4 and 61 and passes at 60. The default 5 passes in the other rows, so
        // the accepted range is 5 to 60.
        row("lncheck 4", {"E_LoRa_LNCHECK=4"}, 2935);
        row("lncheck 61", {"E_LoRa_LNCHECK=61"}, 2935);
        row("lncheck 60", {"E_LoRa_LNCHECK=60"}, 0);
        row("ip byte 1a", {"E_Ethernet_IP2=1a"}, 466);
        row("mask byte", {"E_Ethernet_SM4=-1"}, 472);
        // The gateway is checked only when its box is checked.
        row("gateway cleared", {"E_Ethernet_GAT1=300"}, 0);
        row("gateway checked", {"CB_Ethernet_En_GAT=1", "E_Ethernet_GAT1=300"}, 473);
        // An empty address byte fails even with DHCP on the cable.
        row("under dhcp", {"CB_EthConn_En_DHCP_Cable=1", "E_Ethernet_IP1="}, 465);
        row("profibus 0", {"E_PROFIBUS_IDDevice=0"}, 900);
        // 245 input or output bytes fail, and 244 pass.
        row("bytes in 245", {"E_PROFIBUS_NByte_In=245"}, 901);
        row("bytes out 245", {"E_PROFIBUS_NByte_Out=245"}, 902);
        row("bytes out 244", {"E_PROFIBUS_NByte_Out=244"}, 0);
        // Three fields fail here and only the LNCHECK text appears, so the LoRa checks run before
        // the PROFIBUS and Ethernet ones.
        row("order", {"E_PROFIBUS_IDDevice=0", "E_LoRa_LNCHECK=1", "E_Ethernet_IP1=x"}, 2935);
    }

    void validationStopsAtTheFirstFailure() {
        QFETCH(QStringList, settings);
        QFETCH(int, text);
        Fixture f;
        f.open();
        for (const auto& s : settings) {
            // Only the first '=' splits. "E_Ethernet_IP1=" sets an empty text, and "=-1" on a list
            // selects no item.
            const auto name = s.section(QLatin1Char('='), 0, 0).toStdString();
            const QString value = s.section(QLatin1Char('='), 1);
            QWidget* c = f.w->Control(name);
            // Lists take an index, boxes take 1 for checked, and every other control is a line
            // edit taking the text.
            if (auto* l = qobject_cast<QComboBox*>(c)) {
                l->setCurrentIndex(value.toInt());
            } else if (auto* b = qobject_cast<QCheckBox*>(c)) {
                b->setChecked(value == QStringLiteral("1"));
            } else {
                qobject_cast<QLineEdit*>(c)->setText(value);
            }
        }
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        // A pass must close the window and write the file, with no message.
        if (text == 0) {
            QVERIFY(f.app.dialogs.messages.isEmpty());
            QVERIFY(fs::exists(f.file()));
            QVERIFY(!f.w->isVisible());
            return;
        }
        // A failure shows exactly one error with an OK button, keeps the window open and writes
        // nothing, since the project had no file before.
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text, f.app.ctx.Text(text));
        QCOMPARE(f.app.dialogs.messages[0].kind, gui::MsgKind::Error);
        QCOMPARE(f.app.dialogs.messages[0].buttons, gui::MsgButtons::Ok);
        QVERIFY(f.w->isVisible());
        QVERIFY(!fs::exists(f.file()));
    }

    void failedSaveKeepsThePreviousFileAndTheWindow() {
        Fixture f;
        // A known file to compare against after the failed save.
        QCOMPARE(core::params::Save_ParGen(f.file(), ParGen::Defaults()), std::string());
        const std::string before = test::Read_File(f.file());
        f.open();
        f.edit("E_EthConn_Device_Name")->setText(QStringLiteral("changed"));
        {
            // A file-size limit makes the write fail part way, as a full disk would.
            test::FileSizeLimit limit(64);
            f.w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        }
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        // The window keeps the typed value and the old file keeps its bytes, so the failed write
        // did not replace it.
        QVERIFY(f.app.dialogs.messages[0].text.startsWith(QStringLiteral("Error!!! The file ")));
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.text("E_EthConn_Device_Name"), QStringLiteral("changed"));
        QCOMPARE(test::Read_File(f.file()), before);
    }

    void keyFiltersAndDotMoves() {
        Fixture f;
        f.open();
        // Hex fields raise lower case and drop other characters. From "G-.f1 z", the G, '-', '.'
        // and 'z' are dropped, f becomes F and the blank is kept; Backspace then removes the
        // blank.
        auto* join = f.edit("E_LoRa_JoinEUI");
        join->setFocus();
        QTest::keyClicks(join, QStringLiteral("G-.f1 z"));
        QCOMPARE(join->text(), QStringLiteral("F1 "));
        QTest::keyClick(join, Qt::Key_Backspace);
        QCOMPARE(join->text(), QStringLiteral("F1"));
        auto* lncheck = f.edit("E_LoRa_LNCHECK");
        lncheck->setFocus();
        // LNCHECK starts at its default 5. The x is dropped and 0 is appended, giving 50.
        QTest::keyClicks(lncheck, QStringLiteral("x0"));
        QCOMPARE(lncheck->text(), QStringLiteral("50"));

        // A dot moves to the next octet field and inserts nothing.
        const struct {
            const char* from;
            const char* to;  // nullptr: the focus stays
        } moves[] = {
            {"E_Ethernet_IP2", "E_Ethernet_IP3"},
            {"E_Ethernet_SM4", "E_Ethernet_GAT1"},
            {"E_Ethernet_GAT4", nullptr},
            {"E_EthConn_Pri_DNS_IP4", "E_EthConn_Sec_DNS_IP1"},
            {"E_EthConn_Sec_DNS_IP4", nullptr},
        };
        for (const auto& m : moves) {
            auto* from = f.edit(m.from);
            from->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), from);
            const QString before = from->text();
            QTest::keyClick(from, Qt::Key_Period, Qt::NoModifier);
            QCOMPARE(from->text(), before);
            QCOMPARE(QApplication::focusWidget(), m.to ? f.w->Control(m.to) : from);
        }
        // Other characters pass: the check on OK catches them.
        auto* ip = f.edit("E_Ethernet_IP1");
        ip->setFocus();
        QTest::keyClicks(ip, QStringLiteral("x"));
        // The default first byte 192 takes the x unfiltered.
        QCOMPARE(ip->text(), QStringLiteral("192x"));
    }

    // Each field holds "12" with the cursor at 0, so Delete removes the 1 and leaves "2" rather
    // than inserting the character 127.
    void deleteKeyWorksInTheHexFields() {
        Fixture f;
        f.open();
        for (const char* name : {"E_LoRa_JoinEUI", "E_LoRa_Device_Address",
                                 "E_LoRa_Network_Session_Key", "E_LoRa_LNCHECK"}) {
            auto* e = f.edit(name);
            e->setFocus();
            e->setText(QStringLiteral("12"));
            e->setCursorPosition(0);
            // The desktop sends Delete with the text of code 127, as X11 does.
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_Delete, QString(QChar(0x7f)),
                                Qt::NoModifier);
            QCOMPARE(e->text(), QStringLiteral("2"));
        }
    }

    void longStoredValuesAreLoadedWholeAndOnlyTypingIsLimited() {
        Fixture f;
        // 40 characters, more than the 31 the field accepts when typing. JoinEUI gets 20 hex
        // digits against the 16 its field takes.
        const QString name = QStringLiteral("converter-plant1-line-a-with-a-long-name");  // 40
        ParGen v = ParGen::Defaults();
        v["Eth_Conn_Device_Name"] = name.toStdString();
        v["LoRa_JoinEUI"] = "00112233445566778899";
        QCOMPARE(core::params::Save_ParGen(f.file(), v), std::string());
        f.open();
        auto* host = f.edit("E_EthConn_Device_Name");
        QCOMPARE(host->text(), name);
        QCOMPARE(f.text("E_LoRa_JoinEUI"), QStringLiteral("00112233445566778899"));
        // A wide value shows its start.
        QCOMPARE(host->cursorPosition(), 0);

        host->setFocus();
        host->end(false);
        // The field is already past its limit, so typing at the end adds nothing.
        QTest::keyClicks(host, QStringLiteral("x"));
        QCOMPARE(host->text(), name);
        // After 12 Backspaces, 28 characters remain. Of the 8 typed, only 3 fit, so the text stops
        // at 31.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(host, Qt::Key_Backspace);
        }
        QTest::keyClicks(host, QStringLiteral("abcdefgh"));
        QCOMPARE(host->text().size(), 31);

        // Reopened unchanged, OK names the over-long field and writes nothing: the image
        // would hold only the start of it.
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        f.open();
        const std::string before = test::Read_File(f.file());
        // OK refuses a stored value longer than its field. It leaves the window open and the file
        // unchanged, and keeps the whole text shown.
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error!! Device Name (Hostname) is longer than its field: at "
                                "most 31 characters"));
        QCOMPARE(test::Read_File(f.file()), before);
        QCOMPARE(host->text(), name);
    }

    // Keys at a cursor in the middle of a limited field edit there, full or not.
    void editsHappenWhereTheCursorIs() {
        Fixture f;
        f.open();
        const auto del = [](QLineEdit* e) {
            // The desktop sends Delete with the text of code 127, as X11 does.
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_Delete, QString(QChar(0x7f)),
                                Qt::NoModifier);
        };
        const auto right = [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Right); };
        const auto type = [](const char* text) {
            return [text](QLineEdit* e) { QTest::keyClicks(e, QString::fromLatin1(text)); };
        };
        using Key = std::function<void(QLineEdit*)>;
        const QString key32 = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        // Each case sets start, puts the cursor at 0 with Home, runs the keys, then checks the
        // text and the cursor.
        const struct {
            const char* field;
            QString start;
            std::vector<Key> keys;  // after Home
            QString result;
            int cursor;
        } cases[] = {
            {"E_LoRa_JoinEUI", "70B3D57ED0001234", {del, type("A")}, "A0B3D57ED0001234", 1},
            {"E_LoRa_JoinEUI",
             "70B3D57ED0001234",
             {right, right, del, del, del},
             "7057ED0001234",
             2},
            {"E_LoRa_JoinEUI", "70B3D57ED0001234", {right, type("F")}, "70B3D57ED0001234", 1},
            {"E_LoRa_Device_Address", "26011B", {right, right, type("ff")}, "26FF011B", 4},
            {"E_LoRa_Network_Session_Key", key32, {right, del, type("c")}, "0C" + key32.mid(2), 2},
            {"E_EthConn_Device_Name",
             "plant-converter",
             {right, right, right, right, right, type("X")},
             "plantX-converter",
             6},
            {"E_LoRa_LNCHECK", "15", {right, type("0")}, "105", 2},
        };
        // In the full JoinEUI, Delete then A replaces the first digit, and two Rights then three
        // Deletes cut "B3D". F at position 1 of the full field is dropped and the cursor stays at
        // 1. The Device Address has room, so "ff" enters as "FF" at 2 and moves the cursor to 4.
        // LNCHECK takes "0" between 1 and 5, since only OK checks the range.
        for (const auto& c : cases) {
            auto* e = f.edit(c.field);
            e->setText(c.start);
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Home);
            for (const auto& key : c.keys) {
                key(e);
            }
            QCOMPARE(e->text(), c.result);
            QCOMPARE(e->cursorPosition(), c.cursor);
        }
    }

    // Pasted text passes the same filter as typed text, and the limit cuts what was pasted.
    void pastedTextIsFilteredLikeTypedText() {
        Fixture f;
        f.open();
        const struct {
            const char* field;
            QString start;
            int cursor;
            QString clipboard;
            QString result;
        } cases[] = {
            {"E_LoRa_JoinEUI", "", 0, "70-B3-D5-7E-ZZ-01", "70B3D57E01"},
            {"E_LoRa_JoinEUI", "", 0, "0x70b3d57ed0001234", "070B3D57ED000123"},
            {"E_LoRa_Device_Address", "2601", 2, "g:AB:h", "26AB01"},
            {"E_LoRa_Device_Address", "26011BDA", 4, "FF", "26011BDA"},
            {"E_EthConn_Device_Name", "plant", 5, "-" + QString(40, QLatin1Char('x')),
             "plant-" + QString(25, QLatin1Char('x'))},
        };
        // "0x70b3d57ed0001234" loses the x and is raised to upper case, and of its 17 digits the
        // limit keeps 16. A Device Address already holding 8 takes none of "FF". The host name
        // takes the dash and 25 x, reaching 31.
        for (const auto& c : cases) {
            auto* e = f.edit(c.field);
            e->setText(c.start);
            e->setFocus();
            e->setCursorPosition(c.cursor);
            QApplication::clipboard()->setText(c.clipboard);
            e->paste();
            QCOMPARE(e->text(), c.result);
        }
    }

    void keysAndListsShowTheirWholeText() {
        Fixture f;
        ParGen v = ParGen::Defaults();
        v["LoRa_JoinEUI"] = "DDDDDDDDDDDDDDDD";
        v["LoRa_Device_Address"] = "DDDDDDDD";
        v["LoRa_Network_Session_Key"] = "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD";
        v["LoRa_Application_Session_Key"] = "0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B";
        v["LoRa_Activation_Method"] = "Activation by Personalization [ABP]";
        QCOMPARE(core::params::Save_ParGen(f.file(), v), std::string());
        f.open();
        for (const char* name : {"E_LoRa_JoinEUI", "E_LoRa_Device_Address",
                                 "E_LoRa_Network_Session_Key", "E_LoRa_Application_Session_Key"}) {
            auto* e = f.edit(name);
            // The text room of a line edit: its width less frame and inner margins.
            QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) <= e->width() - 8, name);
            // The field also ends inside its panel.
            QVERIFY2(e->geometry().right() < f.w->Panel("CP_LoRaWAN")->width(), name);
        }
        auto* method = f.list("CB_LoRa_Activation_Method");
        // The list is at least as wide as its size hint, so the longest method shows whole.
        QVERIFY(method->width() >= method->sizeHint().width());
        auto* caption = f.w->Caption("E_LoRa_Network_Session_Key");
        // The caption ends left of its field, so they do not overlap.
        QVERIFY(caption->geometry().right() < f.edit("E_LoRa_Network_Session_Key")->x());
    }

    void dataRatesShowTabsAsBlanksAndKeepTheirText() {
        Fixture f;
        f.open();
        f.select("CB_LoRa_RF_Band", "EU868");
        auto* rates = f.list("CB_LoRa_DataRate");
        // The shown items have blanks where the stored values have tabs. select matches the stored
        // value, tab included.
        QCOMPARE(rates->itemText(0), QStringLiteral("0 - LoRa: SF12/125kHz 250 [bit/s]"));
        for (int i = 0; i < rates->count(); ++i) {
            QVERIFY(!rates->itemText(i).contains(QLatin1Char('\t')));
        }
        f.select("CB_LoRa_DataRate", "3 -\tLoRa: SF9/125kHz 1760 [bit/s]");
        // Rate 3 on EU868 gives a payload of 115.
        QCOMPARE(f.text("E_LoRa_Payload_Size"), QStringLiteral("115"));
        f.w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        // The file keeps the tab, and reopening shows the stored value with it.
        QCOMPARE(core::params::Load_ParGen(f.file())["LoRa_DataRate"],
                 std::string("3 -\tLoRa: SF9/125kHz 1760 [bit/s]"));
        f.open();
        QCOMPARE(f.text("CB_LoRa_DataRate"), QStringLiteral("3 -\tLoRa: SF9/125kHz 1760 [bit/s]"));
    }

    void restoringTheWindowKeepsTheEdits() {
        Fixture f;
        f.open();
        f.edit("E_EthConn_Device_Name")->setText(QStringLiteral("typed"));
        // Minimizing and restoring does not reload the file, so the typed text survives.
        f.w->setWindowState(Qt::WindowMinimized);
        f.w->setWindowState(Qt::WindowNoState);
        QCOMPARE(f.text("E_EthConn_Device_Name"), QStringLiteral("typed"));
    }

    // Cancel asks before typed values are let go; a window as loaded closes at once.
    void cancelAsksOnlyWithUnsavedEdits() {
        Fixture f;
        f.open();
        // With nothing typed, Cancel closes at once without a question.
        f.w->reject();
        QVERIFY(!f.w->isVisible());
        QVERIFY(f.app.dialogs.messages.isEmpty());
        f.open();
        f.edit("E_EthConn_Device_Name")->setText(QStringLiteral("typed"));
        // The queued No keeps the window and the typed text. The second Cancel, with no answer
        // queued, closes it, and no file is written.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.app.child<QPushButton>(f.w, "Btn_Cancel")->click();
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text, f.app.ctx.Text(1128));
        QCOMPARE(f.text("E_EthConn_Device_Name"), QStringLiteral("typed"));
        f.app.child<QPushButton>(f.w, "Btn_Cancel")->click();
        QVERIFY(!f.w->isVisible());
        QVERIFY(!fs::exists(f.file()));
    }

    void panelTitlesFollowALanguageSwitch() {
        // The panels are built on first use: a switch before that and one after it.
        for (const bool used_before : {false, true}) {
            Fixture f;
            if (used_before) {
                f.open();
                f.w->hide();
            }
            fs::create_directories(f.dir / "LANGUAGE");
            // Two entries, for the first two panel titles. The titles keep their number prefix.
            test::Write_File(f.dir / "LANGUAGE" / "Italiano.lng",
                             "STR 2906 = Connessione Ethernet\r\nSTR 406 = LoRaWAN IT\r\n");
            // The switch takes all three steps, language, text table and windows, before the
            // window opens.
            f.app.shell.settings.language = "Italiano";
            core::app::Rebuild_Text_Table(f.app.shell);
            f.app.windows.Change_Language();
            f.open();
            QCOMPARE(f.w->Panel("CP_Ethernet_Connection")->Title(),
                     QStringLiteral("1. Connessione Ethernet"));
            QCOMPARE(f.w->Panel("CP_LoRaWAN")->Title(), QStringLiteral("2. LoRaWAN IT"));
        }
    }

    // One column of values with one left edge and one width, from the first show on.
    void valuesFormOneColumn() {
        Fixture f;
        ParGen v = ParGen::Defaults();
        v.Change_Band("EU868");
        QCOMPARE(core::params::Save_ParGen(f.file(), v), std::string());
        f.open();
        const char* const singles[] = {
            "E_EthConn_Device_Name", "CB_LoRa_RF_Band",
            "CB_LoRa_DataRate",      "CB_LoRa_Activation_Method",
            "E_LoRa_JoinEUI",        "E_LoRa_Network_Session_Key",
            "E_LoRa_LNCHECK",        "E_PROFIBUS_IDDevice",
        };
        // Collects the geometry of one control per row, plus the first address byte. All share the
        // left edge, but only the singles share one width.
        const auto column = [&] {
            QList<QRect> places;
            for (const char* name : singles) {
                places.append(f.w->Control(name)->geometry());
            }
            places.append(f.w->Control("E_Ethernet_IP1")->geometry());
            return places;
        };
        const QList<QRect> first = column();
        for (const QRect& r : first) {
            QCOMPARE(r.left(), first[0].left());
        }
        for (qsizetype i = 0; i < qsizetype(std::size(singles)); ++i) {
            QVERIFY2(first[i].width() == first[0].width(), singles[i]);
        }
        // The common width still fits the data-rate list's text.
        auto* rate = f.list("CB_LoRa_DataRate");
        QVERIFY(rate->width() >= rate->sizeHint().width());
        // A band switch and back, and then a hide and reopen, leave every geometry as first shown.
        f.select("CB_LoRa_RF_Band", "AS923");
        f.select("CB_LoRa_RF_Band", "EU868");
        QCOMPARE(column(), first);
        f.w->hide();
        f.open();
        QCOMPARE(column(), first);
    }

    // A check box alone on its row shows its whole text where the row has room for it.
    void checkBoxesAloneOnTheirRowShowTheirText() {
        Fixture f;
        fs::create_directories(f.dir / "LANGUAGE");
        fs::copy_file(fs::path(LANGUAGE_DIR) / "Italiano.lng", f.dir / "LANGUAGE" / "Italiano.lng");
        f.app.shell.settings.language = "Italiano";
        core::app::Rebuild_Text_Table(f.app.shell);
        f.app.windows.Change_Language();
        f.open();
        auto* dhcp = f.box("CB_EthConn_En_DHCP_Cable");
        QCOMPARE(dhcp->text(), f.app.ctx.Text(2909));
        QVERIFY(dhcp->geometry().right() < f.w->Panel("CP_Ethernet_Connection")->width());
    }

    void changesReLayOutThePanels() {
        Fixture f;
        f.open();
        // The height with the default band, before any change.
        const int lora = f.panel_height("CP_LoRaWAN");
        auto* sub_band = f.list("CB_LoRa_FrequencySubBand");
        // Hidden for the default band.
        QVERIFY(!sub_band->isVisible());

        // Rows 28 pixels apart, labels 3 pixels lower than their fields.
        auto* network = f.list("CB_LoRa_Network_Type");
        auto* band = f.list("CB_LoRa_RF_Band");
        QCOMPARE(network->y() - band->y(), 28);
        QCOMPARE(f.w->Caption("CB_LoRa_Network_Type")->y(), network->y() + 3);
        auto* lnc = f.edit("E_LoRa_LNCHECK");
        // Panel height is the bottom of the last row, plus 12, plus the header height.
        QCOMPARE(f.panel_height("CP_LoRaWAN"),
                 lnc->y() + lnc->height() + 12 + gui::CategoryPanel::kHeaderHeight);

        // US915 shows the sub-band row: the panel grows by 28, and the network row moves from 28
        // to 56 below the band.
        f.select("CB_LoRa_RF_Band", "US915");
        QVERIFY(sub_band->isVisible());
        QCOMPARE(f.text("CB_LoRa_DataRate"), QStringLiteral("0  -\tLoRa: SF10/125kHz 980 [bit/s]"));
        QCOMPARE(f.text("E_LoRa_Payload_Size"), QStringLiteral("11"));
        QCOMPARE(f.panel_height("CP_LoRaWAN"), lora + 28);
        QCOMPARE(network->y() - band->y(), 56);
        // The panels below follow the grown panel.
        QCOMPARE(f.w->Panel("CP_PROFIBUS")->y(),
                 f.w->Panel("CP_LoRaWAN")->y() + f.panel_height("CP_LoRaWAN"));

        // Rate 3 on US915 gives 242.
        f.select("CB_LoRa_DataRate", "3  -\tLoRa: SF7/125kHz 5470 [bit/s]");
        QCOMPARE(f.text("E_LoRa_Payload_Size"), QStringLiteral("242"));

        // Typed into a field that OTAA hides, to check that the value survives.
        f.edit("E_LoRa_Device_Address")->setText(QStringLiteral("ABCD"));
        f.select("CB_LoRa_Activation_Method", "Over-the-Air Activation [OTAA]");
        // OTAA hides two rows more than it shows, so from lora + 28 the panel loses 2 × 28 = 56.
        QCOMPARE(f.panel_height("CP_LoRaWAN"), lora + 28 - 56);
        QVERIFY(!f.edit("E_LoRa_Device_Address")->isVisible());
        QVERIFY(!f.edit("E_LoRa_Network_Session_Key")->isVisible());
        QVERIFY(f.edit("E_LoRa_Application_Key")->isVisible());
        f.select("CB_LoRa_Activation_Method", "Activation by Personalization [ABP]");
        QVERIFY(f.edit("E_LoRa_Device_Address")->isVisible());
        // The hidden value comes back unchanged.
        QCOMPARE(f.text("E_LoRa_Device_Address"), QStringLiteral("ABCD"));

        f.select("CB_LoRa_RF_Band", "EU868");
        QVERIFY(!sub_band->isVisible());
        // Leaving US915 drops the sub-band row, and the panel returns to its starting height.
        QCOMPARE(f.panel_height("CP_LoRaWAN"), lora);

        // DHCP for the cable disables the Ethernet address rows at once.
        const char* address[] = {"E_Ethernet_IP1", "E_Ethernet_SM4", "CB_Ethernet_En_GAT",
                                 "E_Ethernet_GAT2"};
        // The Ethernet address rows follow the DHCP box at once, while PROFIBUS stays enabled.
        f.box("CB_EthConn_En_DHCP_Cable")->click();
        for (auto* name : address) {
            QVERIFY2(!f.w->Control(name)->isEnabled(), name);
        }
        QVERIFY(f.edit("E_PROFIBUS_IDDevice")->isEnabled());
        f.box("CB_EthConn_En_DHCP_Cable")->click();
        for (auto* name : address) {
            QVERIFY2(f.w->Control(name)->isEnabled(), name);
        }
    }

    void wheelScrollsThePanelGroupAndWidthStaysFixed() {
        Fixture f;
        f.open();
        auto* bar = f.w->Panel_Group()->verticalScrollBar();
        // The panels are taller than the viewport, so there is something to scroll.
        QVERIFY(bar->maximum() > 0);
        // The scroll range ends with the last shown panel.
        auto* last = f.w->Panel("CP_Ethernet");
        QCOMPARE(bar->maximum() + f.w->Panel_Group()->viewport()->height(),
                 last->y() + last->height());
        QCOMPARE(bar->value(), 0);
        auto* band = f.list("CB_LoRa_RF_Band");
        const QPoint over = band->mapToGlobal(band->rect().center());
        // 120 is one wheel notch, and -120 scrolls down.
        QWheelEvent down(band->rect().center(), QPointF(over), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(band, &down);
        // The wheel went to the panel group, not to the list under the pointer.
        QCOMPARE(f.text("CB_LoRa_RF_Band"), QStringLiteral("AS923"));  // the list kept its value
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        // FormMouseWheel scrolls back up and returns true for a point over the panel group. It
        // returns false for the point (5, 5) near the window's corner.
        QVERIFY(f.w->FormMouseWheel(over, 120));
        QVERIFY(bar->value() < scrolled);
        QVERIFY(!f.w->FormMouseWheel(f.w->mapToGlobal(QPoint(5, 5)), -120));

        // The width stays fixed at 460 while the height follows, and the panel group fits within
        // the new height.
        f.w->resize(600, 500);
        QCOMPARE(f.w->width(), 460);
        QCOMPARE(f.w->height(), 500);
        QCOMPARE(f.w->Panel_Group()->geometry().bottom() < 500, true);
    }
};

QTEST_MAIN(TestParGen)
#include "tst_pargen.moc"
