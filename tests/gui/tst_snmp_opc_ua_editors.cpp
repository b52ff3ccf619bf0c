// The SNMP manager and agent windows and the OPC UA server window over the generic rule editor.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <filesystem>

#include "rules/opc_ua_editors.h"
#include "rules/rule_grid.h"
#include "rules/snmp_editors.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace snmp = core::rules::snmp;
namespace opc_ua = core::rules::opc_ua;

namespace {

// A started configurator with project P open.
struct Fixture {
    // The app starts over the folder that Project_P_Folder prepares from dir's path, so dir must
    // be declared before app: members are built in declaration order.
    Fixture() : app(test::Project_P_Folder(dir.path())) {
        manager = app.window<gui::TFSNMPManagerAccess>("TFSNMPManagerAccess");
        agent = app.window<gui::TFSNMP_Trap_Access>("TFSNMP_Trap_Access");
        server = app.window<gui::TFOPC_UA_Server_Access>("TFOPC_UA_Server_Access");
    }
    fs::path file(std::string_view name) const { return dir / "PROJECTS" / "P" / name; }
    static void set(gui::RuleGrid* grid, int col, int row, const QVariant& value,
                    int role = Qt::EditRole) {
        // Rows are 1-based here and turned into the model's 0-based row; col is passed unchanged.
        // The role lets a test set a check state instead of text.
        grid->model()->setData(grid->model()->index(row - 1, col), value, role);
    }
    static QString cell(gui::RuleGrid* grid, int col, int row) {
        // Reads the displayed text, which can differ from the stored value, as with the masked
        // pass phrases.
        return grid->model()->index(row - 1, col).data(Qt::DisplayRole).toString();
    }

    test::TempDir dir;
    test::StartedApp app;
    gui::TFSNMPManagerAccess* manager = nullptr;
    gui::TFSNMP_Trap_Access* agent = nullptr;
    gui::TFOPC_UA_Server_Access* server = nullptr;
};

}  // namespace

class TestSnmpOpcUaEditors : public QObject {
    Q_OBJECT

private slots:
    void agentIndexFollowsTheEnableBoxes() {
        Fixture f;
        test::Write_File(f.file(snmp::kAgentFile),
                         "<SNMP_Trap><SNMP_Trap_Read><row Community_Name=\"a\"/>"
                         "<row Community_Name=\"b\"/><row Community_Name=\"c\"/></SNMP_Trap_Read>"
                         "<SNMP_Trap_Write><row Enable=\"N\" Community_Name=\"w\"/>"
                         "</SNMP_Trap_Write></SNMP_Trap>");
        f.agent->show();
        // Grid 0 is the read table and grid 1 the write table; the write row with Enable N shows
        // no number.
        auto* read = f.agent->Grid(0);
        QCOMPARE(f.cell(read, snmp::kAgN, 2), QStringLiteral("2"));
        QCOMPARE(f.cell(f.agent->Grid(1), snmp::kAgN, 1), QString());
        // Unchecking row 2 renumbers the rest to 1, empty, 2: the index counts only enabled rows.
        f.set(read, snmp::kAgEnable, 2, Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(f.cell(read, snmp::kAgN, 1), QStringLiteral("1"));
        QCOMPARE(f.cell(read, snmp::kAgN, 2), QString());
        QCOMPARE(f.cell(read, snmp::kAgN, 3), QStringLiteral("2"));
        f.agent->hide();
    }

    void agentRefusesADescriptionThatIsNoObjectName() {
        Fixture f;
        f.agent->show();
        auto* write = f.agent->Grid(1);
        // Seven values fill consecutive columns starting at Community; Level in the description
        // column is not accepted as an object name.
        const QStringList cells = {"public", "Int", "0", "0", "8", "Level", "None"};
        for (int i = 0; i < cells.size(); ++i) {
            f.set(write, snmp::kAgCommunity + i, 1, cells[i]);
        }
        f.agent->Btn_OKClick();
        QVERIFY(f.app.dialogs.messages.last().text.startsWith(
            QStringLiteral("Error row 1!! [SNMP Write] Descrtiption is not correct")));
        // After the refusal the write page (index 1) is shown and no file is written.
        QCOMPARE(f.agent->Pages()->currentIndex(), 1);
        QVERIFY(!fs::exists(f.file(snmp::kAgentFile)));
        f.agent->hide();
    }

    // Community Name (an editable drop-down) and Description take at most 15 typed characters;
    // a longer text from the file is shown whole, and other columns have no limit.
    void agentCellsTakeFifteenTypedCharacters() {
        Fixture f;
        test::Write_File(f.file(snmp::kAgentFile),
                         "<SNMP_Trap><SNMP_Trap_Read><row Community_Name=\"c\" "
                         "Description=\"a23456789012345678\"/></SNMP_Trap_Read></SNMP_Trap>");
        f.agent->show();
        auto* grid = f.agent->Grid(0);
        // A text from the file that is longer than the limit is shown in full.
        QCOMPARE(f.cell(grid, snmp::kAgDescription, 1), QStringLiteral("a23456789012345678"));
        const struct {
            int col;
            int typed;
        } cases[] = {{snmp::kAgCommunity, 15}, {snmp::kAgDescription, 15}, {snmp::kAgMnemonic, 20}};
        for (const auto& c : cases) {
            const QModelIndex index = grid->model()->index(1, c.col);
            QWidget* editor =
                grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), index);
            auto* box = qobject_cast<QComboBox*>(editor);
            // An editable combo box takes keys through its inner line edit, so the keys are sent
            // there.
            QWidget* typing = box != nullptr ? box->lineEdit() : editor;
            QVERIFY(qobject_cast<QLineEdit*>(typing) != nullptr);
            QTest::keyClicks(typing, QStringLiteral("b1234567890123456789"));
            grid->itemDelegate()->setModelData(editor, grid->model(), index);
            QCOMPARE(f.cell(grid, c.col, 2).size(), c.typed);
            delete editor;
        }
        f.agent->hide();
    }

    void managerSavesACheckedRequest() {
        Fixture f;
        f.manager->show();
        auto* grid = f.manager->Grid(0);
        f.set(grid, snmp::kMgIP, 1, QStringLiteral("10.0.0.5"));
        f.set(grid, snmp::kMgVersion, 1, QStringLiteral("2"));
        f.set(grid, snmp::kMgOID, 1, QStringLiteral("1.3.6.1.2.1.1.5.0"));
        f.set(grid, snmp::kMgNumBytes, 1, QStringLiteral("4"));
        f.manager->Btn_OKClick();
        QVERIFY(fs::exists(f.file(snmp::kManagerFile)));
        core::rules::snmp::ManagerRules loaded;
        snmp::Load_Manager(loaded, f.file(snmp::kManagerFile));
        QCOMPARE(QString::fromStdString(loaded.rules.Cell(snmp::kMgOID, 1)),
                 QStringLiteral("1.3.6.1.2.1.1.5.0"));
    }

    // The pass phrases show as bullets; the cell editor shows them while they are typed, and
    // the file holds them as typed.
    void managerPassPhrasesAreMasked() {
        Fixture f;
        f.manager->show();
        auto* grid = f.manager->Grid(0);
        f.set(grid, snmp::kMgAuthPass, 1, QStringLiteral("secret1"));
        f.set(grid, snmp::kMgPrivPass, 1, QStringLiteral("pw"));
        // 0x25CF is the bullet character, one per character: seven for secret1, two for pw.
        QCOMPARE(f.cell(grid, snmp::kMgAuthPass, 1), QString(7, QChar(0x25CF)));
        QCOMPARE(f.cell(grid, snmp::kMgPrivPass, 1), QString(2, QChar(0x25CF)));
        const QModelIndex index = grid->model()->index(0, snmp::kMgAuthPass);
        QCOMPARE(index.data(Qt::EditRole).toString(), QStringLiteral("secret1"));
        grid->setCurrentIndex(index);
        grid->edit(index);
        // findChild returns the first line edit under the grid, here the editor that edit() just
        // opened.
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->echoMode(), QLineEdit::PasswordEchoOnEdit);
        QCOMPARE(editor->text(), QStringLiteral("secret1"));
        QCOMPARE(f.cell(grid, snmp::kMgUser, 1), QString());  // other cells as they are
    }

    void serverTypeSetsLengthAndDeleteNamesTheRow() {
        Fixture f;
        f.server->show();
        auto* grid = f.server->Grid(0);
        // Choosing Float fills Length with 4 and sets access to Read/Write.
        f.set(grid, opc_ua::kSvType, 1, QStringLiteral("Float"));
        QCOMPARE(f.cell(grid, opc_ua::kSvLength, 1), QStringLiteral("4"));
        QCOMPARE(f.cell(grid, opc_ua::kSvReadWrite, 1), QStringLiteral("Read/Write"));
        // A position of 2000 is refused when OK is pressed, with a message naming row 1.
        f.set(grid, opc_ua::kSvPosition, 1, QStringLiteral("2000"));
        f.server->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error row 1!! Position Must be Between 0 and 2000"));
        // Makes row 3 current, the row that the delete question names; the queued No answers that
        // question.
        grid->Set_Current_Cell(2, 3);
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.server->Btn_DelRowClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Are you sure to delete the Row number 3"));
        f.server->hide();
    }
};

QTEST_MAIN(TestSnmpOpcUaEditors)
#include "tst_snmp_opc_ua_editors.moc"
