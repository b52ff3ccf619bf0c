// The OPC UA client window with its add and scan dialogs, scanning a real node-opcua server on
// 127.0.0.1 through the discovery library.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "opc_ua_test_server.h"
#include "rules/opc_ua_client_editors.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace opc_ua = core::rules::opc_ua;

namespace {

// A started configurator with project P open; with `library` the discovery library and its
// browse program are in the application folder.
struct Fixture {
    // The folder is built by make_dir before the application starts in it. This works because dir
    // is declared above app and so is constructed first. The three windows are then fetched from
    // the started application by object name.
    explicit Fixture(bool library = true) : app(make_dir(dir, library)) {
        client = app.window<gui::TFOPC_UA_Client_Access>("TFOPC_UA_Client_Access");
        add = app.window<gui::TFOPC_UA_Add_Server>("TFOPC_UA_Add_Server");
        scan = app.window<gui::TFOPC_UA_Scan_Server>("TFOPC_UA_Scan_Server");
    }
    // With library, the built discovery library is linked into the temporary folder under its own
    // file name, with its sibling opc_ua_search folder beside it, so the scan finds both in the
    // application folder. Without it the folder holds neither. std::filesystem throws if a link
    // already exists, so each Fixture needs a fresh TempDir.
    static fs::path make_dir(const test::TempDir& d, bool library) {
        if (library) {
            const fs::path built(OPC_UA_SEARCH_LIB);
            fs::create_symlink(built, d.path() / built.filename());
            fs::create_directory_symlink(built.parent_path() / "opc_ua_search",
                                         d / "opc_ua_search");
        }
        return test::Project_P_Folder(d.path());
    }
    // The client file the window loads when shown and writes at OK, inside project P.
    fs::path file() const { return dir / "PROJECTS" / "P" / opc_ua::kClientFile; }

    // Adds a server through the dialog: first OK without an address, then with it.
    void add_server(const std::string& url) {
        // This zero-delay call fires only once an event loop turns, which happens inside
        // Add_Server while its dialog is open; queuing it before the call is what lets it drive
        // the dialog. The first OK, with the field cleared, gives the empty-address error the
        // tests read back. The second carries the address and closes the dialog.
        QTimer::singleShot(0, add, [this, url] {
            add->E_Server_Add->clear();
            add->Btn_OKClick();
            add->E_Server_Add->setText(QString::fromStdString(url));
            add->Btn_OKClick();
        });
        client->Add_Server();
    }

    // Runs `step` once the scan dialog is shown and its scan has run; closes it after 60 s.
    void when_scanned(std::function<void()> step) {
        // The timer is a child of the scan dialog, so it goes with it. The tick count lives in a
        // shared pointer so every copy of the lambda counts the same ticks.
        auto* timer = new QTimer(scan);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, scan, [this, timer, ticks, step] {
            // 1200 ticks of 50 ms make the 60-second limit.
            const bool late = ++*ticks > 1200;
            // Polling is needed because Scan_Server stays in the dialog until it closes. The step
            // waits until the dialog is shown and reports its scan done.
            if ((scan->isVisible() && scan->Scan_Done()) || late) {
                timer->stop();
                timer->deleteLater();
                // At the time limit the step is skipped and the dialog is closed below, so
                // Scan_Server returns and the test fails on its own checks instead of hanging.
                if (!late) {
                    step();
                }
                // A failed step leaves the dialog open; the test goes on to report it.
                if (scan->isVisible()) {
                    scan->reject();
                }
            }
        });
        timer->start(50);
    }

    // The scan grid row of a display name.
    int scan_row(const char* name) const {
        // Row 0 of the scan table holds no variable (eight rows for the server's seven variables),
        // so the search starts at 1. A result of -1 means no row shows the name.
        for (int row = 1; row < scan->Table().Rows(); ++row) {
            if (scan->Table().Cell(opc_ua::kScDisplayName, row) == name) {
                return row;
            }
        }
        return -1;
    }
    // Ticks a check cell through the grid's model, as a user click would. Table rows count from 1
    // while model rows count from 0, hence the minus one.
    void tick(int col, const char* name) const {
        auto* model = scan->Grid()->model();
        model->setData(model->index(scan_row(name) - 1, col), Qt::Checked, Qt::CheckStateRole);
    }
    // Clicks a dialog button found by its object name.
    void click(const char* button) const {
        scan->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // Writes a cell through the model's edit role, so the value reaches the grid as typed text
    // does. row is 1-based, as in the table.
    static void set(gui::RuleGrid* grid, int col, int row, const QString& value) {
        grid->model()->setData(grid->model()->index(row - 1, col), value, Qt::EditRole);
    }

    // Declared before app, which is built from it.
    test::TempDir dir;
    test::StartedApp app;
    gui::TFOPC_UA_Client_Access* client = nullptr;
    gui::TFOPC_UA_Add_Server* add = nullptr;
    gui::TFOPC_UA_Scan_Server* scan = nullptr;
};

}  // namespace

class TestOpcUaClient : public QObject {
    Q_OBJECT

private slots:
    // One server serves every test. A non-empty Skip_Reason tells the tests that need it to skip.
    void initTestCase() {
        server_ = std::make_unique<test::OpcUa_Test_Server>(OPC_UA_SEARCH_LIB, TEST_SERVER_JS);
    }
    // Stops the test server after the last test.
    void cleanupTestCase() { server_.reset(); }

    // Add a server, scan it, take ticked variables over, place them and save; the file holds
    // them. A server added afterwards and cancelled is gone at the next show.
    void scannedVariablesReachTheFile() {
        if (!server_->Skip_Reason().empty()) {
            QSKIP(server_->Skip_Reason().c_str());
        }
        Fixture f;
        f.client->show();
        // A fresh project holds no client file, so the window starts with no servers.
        QCOMPARE(f.client->Servers().size(), std::size_t{0});
        f.add_server(test::OpcUa_Test_Server::Url(server_->Port()));
        // The first OK of add_server had no address, so its error is the first message.
        QCOMPARE(f.app.dialogs.messages.first().text,
                 QStringLiteral("Error!! The Server Address cannot be empty"));
        QCOMPARE(f.client->Servers().size(), std::size_t{1});
        QVERIFY(f.client->Servers()[0].Enable);

        // Registered before Scan_Server, because that call only returns once the scan dialog
        // closes.
        f.when_scanned([&f] {
            QCOMPARE(f.scan->Table().Rows(), 8);  // the test server's seven variables
            QCOMPARE(f.scan->Table().Cell(opc_ua::kScAccess, f.scan_row("Temperature")),
                     std::string("Read"));
            // The byte-string node b=AQID keeps its identifier.
            QCOMPARE(f.scan->Table().Cell(opc_ua::kScDisplayName + 2, f.scan_row("Raw")),
                     std::string("AQID"));
            // Clearing both columns first makes the ticked set exact: two read variables and one
            // write variable, the sizes checked after the scan.
            f.click("Btn_Clear_All_R");
            f.click("Btn_Clear_All_W");
            f.tick(opc_ua::kScRead, "Temperature");
            f.tick(opc_ua::kScRead, "Running");
            f.tick(opc_ua::kScWrite, "Setpoint");
            // Accepting takes the ticked variables into the current server's lists.
            f.scan->accept();
        });
        f.client->Scan_Server();
        const auto& server = f.client->Servers()[0];
        QCOMPARE(server.Var_List_R.size(), std::size_t{2});
        QCOMPARE(server.Var_List_W.size(), std::size_t{1});

        // The grids show the server's lists; what is typed there goes into the server.
        auto* read = f.client->Grid(0);
        // The test does not rely on the order of the two read variables. running is Running's
        // index and 1 - running is Temperature's; for example, Running first gives 0, with
        // Temperature at 1.
        const int running = server.Var_List_R[0].DispalyName == "Running" ? 0 : 1;
        QCOMPARE(read->model()->index(running, opc_ua::kVarNodeID).data().toString(),
                 QStringLiteral("12345678-9ABC-DEF0-1122-334455667788"));
        // Positions are computed before the cells are typed. The typed columns are separate from
        // Position.
        f.client->Btn_AutoPositionClick();
        // Grid rows count from 1, so rows 1 and 2 are the two read variables.
        for (int row = 1; row <= 2; ++row) {
            f.set(read, opc_ua::kRdVarArray, row, QStringLiteral("Variable"));
            f.set(read, opc_ua::kVarTime, row, QStringLiteral("500"));
        }
        // OK writes the client file and hides the window.
        f.client->Btn_OKClick();
        QVERIFY(!f.client->isVisible());

        const auto saved = opc_ua::Load_Client(f.file());
        QCOMPARE(saved.size(), std::size_t{1});
        QCOMPARE(saved[0].ServerAddress, test::OpcUa_Test_Server::Url(server_->Port()));
        QCOMPARE(saved[0].Var_List_R.size(), std::size_t{2});
        const auto& temperature = saved[0].Var_List_R[1 - running];
        QCOMPARE(temperature.DispalyName, std::string("Temperature"));
        QCOMPARE(temperature.NodeID(), std::string("1001"));
        QCOMPARE(temperature.VarType(), std::string("Double"));
        // Auto Pos placed the second after the first: a Double takes 8 bytes, a Boolean 1.
        QCOMPARE(saved[0].Var_List_R[0].Position, std::string("0"));
        // With Running (Boolean) first, it sits at 0 and Temperature follows at 1. With
        // Temperature (Double) first, Running follows at 0 + 8 = 8.
        QCOMPARE(saved[0].Var_List_R[1].Position, std::string(running == 0 ? "1" : "8"));
        QCOMPARE(saved[0].Var_List_R[1].Time, std::string("500"));
        QCOMPARE(saved[0].Var_List_W[0].NodeID(), std::string("Plant.Setpoint"));
        // The write variable keeps its string identifier and namespace 1 from the scan.
        QCOMPARE(saved[0].Var_List_W[0].nameSpaceIndex, 1);

        f.client->show();
        f.add_server("opc.tcp://127.0.0.1:1/second");
        QCOMPARE(f.client->Servers().size(), std::size_t{2});
        // Cancelling drops the second server, which was only in memory. Showing again reloads from
        // the file, so one server is back and the file is as OK left it.
        f.client->reject();
        f.client->show();
        QCOMPARE(f.client->Servers().size(), std::size_t{1});
        QCOMPARE(opc_ua::Load_Client(f.file()), saved);
        f.client->hide();
    }

    // A server that gives nothing says why on the scan window and changes no list.
    void serverGivingNothingShowsWhy() {
        if (!server_->Skip_Reason().empty()) {
            QSKIP(server_->Skip_Reason().c_str());
        }
        Fixture f;
        f.client->show();
        // The user endpoint refuses the anonymous identity.
        f.add_server(test::OpcUa_Test_Server::Url(server_->User_Port()));
        QString shown;
        f.when_scanned([&f, &shown] {
            const auto* message = f.scan->findChild<QLabel*>(QStringLiteral("L_Message"));
            // The label counts only when it is shown on the dialog. Otherwise shown stays empty
            // and the check below fails, printing it.
            shown = message->isVisibleTo(f.scan) ? message->text() : QString();
            f.scan->accept();
        });
        f.client->Scan_Server();
        QVERIFY2(shown.startsWith(QStringLiteral("The server gave no variables: ")),
                 qPrintable(shown));
        // The failed scan left the read list as it was: empty.
        QVERIFY(f.client->Servers()[0].Var_List_R.empty());
        f.client->hide();
    }

    // Modify shows the server's identity fields and keeps its variables; a deleted server
    // comes back when the window is cancelled.
    void modifyKeepsTheVariablesAndCancelBringsDeletedBack() {
        // No scan happens here, so the library is not linked.
        Fixture f(false);
        // One disabled server with Sign security, a Basic 256 policy and one read variable.
        test::Write_File(
            f.file(),
            "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"0\" "
            "ServerAddress=\"opc.tcp://10.0.0.5:4840\" Authorization=\"Anonymous\" "
            "SecurityType=\"Sign\" SecurityPolicy=\"Basic 256\"><OPC_UA_Variables>"
            "<OPC_UA_Read_Var><Variable Enable=\"1\" DisplayName=\"t\" NodeType=\"Numeric\" "
            "NodeID=\"7\" VarType=\"Int16\" NameSpaceIndex=\"1\"/></OPC_UA_Read_Var>"
            "<OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List>"
            "</OPC_UA_Client>");
        f.client->show();
        QCOMPARE(f.client->Grid(0)->model()->index(0, opc_ua::kVarDisplayName).data().toString(),
                 QStringLiteral("t"));
        bool policy_follows = false;
        bool fields_follow = false;
        // The lambda runs while Modify_Server's dialog is open. Results go into flags checked
        // after it returns, because a QVERIFY inside the lambda would return only from the lambda.
        // As the saved fields show, index 0 of the security type is None and index 2 of
        // authorization is Certificate. None disables the policy list and sets it back to its
        // first item. Certificate shows the certificate field in place of the user field and moves
        // the security-type row to y 368.
        QTimer::singleShot(0, f.add, [&] {
            policy_follows = f.add->CB_Sec_Policy->currentText() == QStringLiteral("Basic 256") &&
                             f.add->CB_Sec_Policy->isEnabled();
            f.add->CB_Sec_Type->setCurrentIndex(0);
            policy_follows = policy_follows && !f.add->CB_Sec_Policy->isEnabled() &&
                             f.add->CB_Sec_Policy->currentIndex() == 0;
            f.add->CB_Auth->setCurrentIndex(2);
            fields_follow = f.add->RE_Certificate->isVisibleTo(f.add) &&
                            !f.add->E_User->isVisibleTo(f.add) && f.add->CB_Sec_Type->y() == 368;
            // Still no certificate, so this OK fails with the certificate error read back after
            // the dialog. The next OK, with certificate and key filled in, closes it.
            f.add->Btn_OKClick();  // no certificate yet
            f.add->RE_Certificate->setPlainText(QStringLiteral("cert"));
            f.add->RE_Priv_Key->setPlainText(QStringLiteral("key"));
            f.add->Btn_OKClick();
        });
        f.client->Modify_Server();
        QVERIFY(policy_follows);
        QVERIFY(fields_follow);
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error!! The Certificate cannot be empty"));
        const auto& modified = f.client->Servers()[0];
        QCOMPARE(modified.Authorization, std::string("Certificate"));
        QCOMPARE(modified.SecurityType, std::string("None"));
        QCOMPARE(modified.Certificate, std::string("cert"));
        // Modifying replaced the identity fields but kept the one read variable.
        QCOMPARE(modified.Var_List_R.size(), std::size_t{1});

        // The first Delete_Server gets the queued No and keeps the server. The second, with no
        // queued answer left, deletes it.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.client->Delete_Server();
        QCOMPARE(f.client->Servers().size(), std::size_t{1});
        f.client->Delete_Server();
        QCOMPARE(f.client->Servers().size(), std::size_t{0});
        // With no server left, the pages are disabled.
        QVERIFY(!f.client->Pages()->isEnabled());
        // Cancel drops both the deletion and the modification. The next show reloads the server
        // from the file with its Anonymous authorization.
        f.client->reject();
        f.client->show();
        QCOMPARE(f.client->Servers().size(), std::size_t{1});
        QCOMPARE(f.client->Servers()[0].Authorization, std::string("Anonymous"));
        f.client->hide();
    }

    // A row inserted into a variable list and left blank does not end the list: showing another
    // server and coming back keeps the variables below it, and OK saves them all.
    void blankRowKeepsTheVariablesBelowIt() {
        Fixture f(false);
        const std::string server =
            "<OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://10.0.0.5:4840\" "
            "Authorization=\"Anonymous\" SecurityType=\"None\" SecurityPolicy=\"None\">"
            "<OPC_UA_Variables><OPC_UA_Read_Var>";
        const std::string var_a =
            "<Variable Enable=\"1\" DisplayName=\"a\" NodeType=\"Numeric\" NodeID=\"7\" "
            "VarType=\"Int16\" NameSpaceIndex=\"1\" VarArray=\"Variable\" Time=\"100\" "
            "Position=\"0\" OnTimer=\"1\"/>";
        const std::string var_b =
            "<Variable Enable=\"1\" DisplayName=\"b\" NodeType=\"Numeric\" NodeID=\"8\" "
            "VarType=\"Int16\" NameSpaceIndex=\"1\" VarArray=\"Variable\" Time=\"100\" "
            "Position=\"2\" OnTimer=\"1\"/>";
        const std::string end =
            "</OPC_UA_Read_Var><OPC_UA_Write_Var/></OPC_UA_Variables>"
            "</OPC_UA_Server>";
        // The first server holds a and b. The second is written with no variables, so showing it
        // empties the grid.
        test::Write_File(f.file(), "<OPC_UA_Client><OPC_UA_Server_List>" + server + var_a + var_b +
                                       end + server + end +
                                       "</OPC_UA_Server_List></OPC_UA_Client>");
        f.client->show();
        // With the current cell on b (grid row 2), Insert adds the blank row between a and b, at
        // model row 1.
        f.client->Grid(0)->Set_Current_Cell(opc_ua::kVarDisplayName, 2);
        f.client->Button(gui::kBtnInsRow)->click();
        QCOMPARE(f.client->Grid(0)->model()->index(1, opc_ua::kVarDisplayName).data().toString(),
                 QString());
        // Moving the server grid's current row shows that server's lists, as a click does.
        auto* servers = f.client->Server_Grid();
        servers->setCurrentIndex(servers->model()->index(1, opc_ua::kSgAddress));
        QCOMPARE(f.client->Grid(0)->model()->index(0, opc_ua::kVarDisplayName).data().toString(),
                 QString());
        // Coming back rebuilds the grid from the server's list: the blank row is gone, both
        // variables remain, and b is at model row 1 again.
        servers->setCurrentIndex(servers->model()->index(0, opc_ua::kSgAddress));
        QCOMPARE(f.client->Servers()[0].Var_List_R.size(), std::size_t{2});
        QCOMPARE(f.client->Grid(0)->model()->index(1, opc_ua::kVarDisplayName).data().toString(),
                 QStringLiteral("b"));

        // A second blank row, this time above a, for the OK below.
        f.client->Grid(0)->Set_Current_Cell(opc_ua::kVarDisplayName, 1);
        f.client->Button(gui::kBtnInsRow)->click();
        const auto asked = f.app.dialogs.messages.size();
        // OK asks nothing about the blank row, closes the window and writes both variables.
        f.client->Button(gui::kBtnOK)->click();
        QCOMPARE(f.app.dialogs.messages.size(), asked);
        QVERIFY(!f.client->isVisible());
        QCOMPARE(opc_ua::Load_Client(f.file())[0].Var_List_R.size(), std::size_t{2});
    }

    // Showing one server's variables and then another's is no edit; a typed cell is, and
    // closing asks before it is let go.
    void closingAsksOnlyAfterAnEdit() {
        Fixture f(false);
        const std::string server =
            "<OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://10.0.0.5:4840\" "
            "Authorization=\"Anonymous\" SecurityType=\"None\" SecurityPolicy=\"None\">"
            "<OPC_UA_Variables><OPC_UA_Read_Var><Variable Enable=\"1\" DisplayName=\"a\" "
            "NodeType=\"ByteString\" NodeID=\"AQID\" VarType=\"Int16\" NameSpaceIndex=\"1\" "
            "Time=\"100\" Position=\"0\"/></OPC_UA_Read_Var><OPC_UA_Write_Var/>"
            "</OPC_UA_Variables></OPC_UA_Server>";
        // Two identical servers, so switching between them changes what is shown without changing
        // any value.
        test::Write_File(f.file(), "<OPC_UA_Client><OPC_UA_Server_List>" + server + server +
                                       "</OPC_UA_Server_List></OPC_UA_Client>");
        // Kept to prove that neither close below writes the file.
        const std::string before = test::Read_File(f.file());
        f.client->show();
        auto* servers = f.client->Server_Grid();
        servers->setCurrentIndex(servers->model()->index(1, opc_ua::kSgAddress));
        servers->setCurrentIndex(servers->model()->index(0, opc_ua::kSgAddress));
        QCOMPARE(f.client->Grid(0)->model()->index(0, opc_ua::kVarNodeID).data().toString(),
                 QStringLiteral("AQID"));
        // The user only switched servers, so the window closes with no question.
        f.client->reject();
        QVERIFY(!f.client->isVisible());
        QVERIFY(f.app.dialogs.messages.isEmpty());

        f.client->show();
        // Typing a time is an edit, so the close below asks first.
        f.set(f.client->Grid(0), opc_ua::kVarTime, 1, QStringLiteral("250"));
        // The queued No keeps the window open with the edit.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.client->reject();
        QVERIFY(f.client->isVisible());
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text, f.app.ctx.Text(1128));
        QCOMPARE(f.client->Servers()[0].Var_List_R[0].Time, std::string("250"));
        // The byte-string node went through the grid with the edit.
        QCOMPARE(f.client->Servers()[0].Var_List_R[0].NodeID(), std::string("AQID"));
        // No answer is queued now, and the window closes. The file still equals what was written,
        // since this close did not save the edit.
        f.client->reject();
        QVERIFY(!f.client->isVisible());
        QCOMPARE(test::Read_File(f.file()), before);
    }

    // Without the library file the scan says so (text 5730) and the dialog stays open.
    void missingLibraryIsReported() {
        // No library link, so the scan cannot load the discovery library.
        Fixture f(false);
        f.client->show();
        f.add_server("opc.tcp://127.0.0.1:4840");
        bool open_after = false;
        // Scan_Done turns true after the failed attempt, and the dialog has not closed itself.
        f.when_scanned([&f, &open_after] {
            open_after = f.scan->isVisible();
            f.scan->reject();
        });
        f.client->Scan_Server();
        QVERIFY(open_after);
        QCOMPARE(f.app.dialogs.messages.last().text, f.app.ctx.Text(5730));
        f.client->hide();
    }

private:
    // Started in initTestCase and shared by every test.
    std::unique_ptr<test::OpcUa_Test_Server> server_;
};

QTEST_MAIN(TestOpcUaClient)
#include "tst_opc_ua_client.moc"
