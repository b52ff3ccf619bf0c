// The IEC 61850 client window: devices from SCL files, picks from their tree, the saved file.
#include <QBrush>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <filesystem>

#include "rules/iec61850_client_editors.h"
#include "rules/iec61850_tree.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/scl_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace client = core::rules::iec61850_client;

namespace {

struct Fixture {
    // make_dir runs inside app's initialiser, so e1.icd is written into the folder before the app
    // starts. dir is declared first and is ready when make_dir receives it.
    Fixture() : app(make_dir(dir)) {}
    static fs::path make_dir(const test::TempDir& d) {
        test::Write_File(d / "e1.icd", test::kSclFixture);
        return test::Project_P_Folder(d.path());
    }
    fs::path project() const { return dir / "PROJECTS" / "P"; }
    // 1-based row and 0-based column, as in the window's "Error row N" messages.
    static void set(gui::RuleGrid* grid, int col, int row, const QString& text) {
        grid->model()->setData(grid->model()->index(row - 1, col), text, Qt::EditRole);
    }

    test::TempDir dir;
    test::StartedApp app;
};

// The tree node reached by rows from the device node.
QModelIndex node(QAbstractItemModel* model, std::initializer_list<int> rows) {
    // Starts at top-level row 0, the device node, and descends one child row per entry. So
    // node(model, {}) is the device, {0} its first logical device, and {0, 1} that device's second
    // logical node.
    QModelIndex at = model->index(0, 0);
    for (const int r : rows) {
        at = model->index(r, 0, at);
    }
    return at;
}

}  // namespace

class TestIec61850Client : public QObject {
    Q_OBJECT

private slots:
    void pickFromTheTreeAndSave() {
        Fixture f;
        auto* w = f.app.window<gui::TFIEC_61850_Access>("TFIEC_61850_Access");
        QVERIFY(w);
        w->show();
        // The queued path answers the open dialog that Btn_Add_IEC_Device shows. The device is
        // listed by its IED name E1, not by its file name.
        f.app.dialogs.file_names << QString::fromStdString((f.dir / "e1.icd").string());
        f.app.child<QPushButton>(w, "Btn_Add_IEC_Device")->click();
        QVERIFY(f.app.dialogs.filters.last().startsWith("SCL Files (*.scd, *.ssd"));
        QCOMPARE(w->Devices()->count(), 1);
        QCOMPARE(w->Devices()->item(0)->text(), QStringLiteral("E1"));
        w->Devices()->setCurrentRow(0);

        // Device and logical device open; nothing below the logical nodes is made yet.
        auto* tree = w->Tree();
        QVERIFY(tree->isExpanded(node(tree->model(), {})));
        QVERIFY(tree->isExpanded(node(tree->model(), {0})));
        // The count is read after pending events run, so nodes made on a queued event would be
        // counted too. Only the four named on that line may exist.
        QCoreApplication::processEvents();
        QVERIFY(w->Tree_Model()->Node_Count() <= 4U);  // device, LD0, LLN0, MMXU1

        // Selects a node by its row path and presses Add Var. The paths on the calls below depend
        // on the fixture's child order.
        const auto pick = [&](std::initializer_list<int> rows) {
            tree->setCurrentIndex(node(tree->model(), rows));
            f.app.child<QPushButton>(w, "Btn_Add_Var")->click();
        };
        pick({0, 1, 0, 0, 0});  // MMXU1.TotW.mag.f
        pick({0, 0, 0, 0});     // LLN0.NamPlt.vendor
        pick({0, 0, 1});        // LLN0 data set DS1
        // Logical nodes by prefix, class and instance; data objects blue, data sets green.
        QCOMPARE(node(tree->model(), {0, 1}).data().toString(), QStringLiteral("MMXU1"));
        QCOMPARE(node(tree->model(), {0, 1, 0}).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::blue));
        const QModelIndex ds = node(tree->model(), {0, 0, 1});
        QCOMPARE(ds.data().toString(), QStringLiteral("DS1"));
        QCOMPARE(ds.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkGreen));
        // After the data set pick the window is on page 1, whose members grid lists two rows.
        QCOMPARE(w->Pages()->currentIndex(), 1);
        QCOMPARE(w->Members_Grid()->model()->rowCount(), 2);

        auto* vars = w->Grid(0);
        // Both variable rows get the connection fields; Position r gives 1 and 2.
        for (int r = 1; r <= 2; ++r) {
            f.set(vars, client::kIPAddress, r, "192.168.1.5");
            f.set(vars, client::kPort, r, "102");
            f.set(vars, client::kPosition, r, QString::number(r));
            f.set(vars, client::kMoltFact, r, "None");
        }
        // A string's byte range is the user's; past 255 the check refuses it.
        f.set(vars, client::kStartByte, 2, "200");
        // 200 + 60 = 260 exceeds 255, so OK refuses row 2. With 10 instead, 200 + 10 = 210 passes.
        f.set(vars, client::kNumByte, 2, "60");
        w->Button(gui::kBtnOK)->click();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error row 2!! Start Byte plus Num Byte must be minor of 255"));
        QVERIFY(w->isVisible());
        f.set(vars, client::kNumByte, 2, "10");
        // Position 7 on member row 1 appears in the saved DataSet_DA_Item for MMXU1.TotW.mag.
        f.set(w->Members_Grid(), client::kMbPosition, 1, "7");
        w->Button(gui::kBtnOK)->click();
        QVERIFY(!w->isVisible());

        // OK copies the chosen SCL file into ICD_Catalog and writes IEC_61850_Client.xml. The
        // float gets StartByte 0 and NumByte 4, while the string keeps the user's 200 and 10.
        QVERIFY(fs::exists(f.project() / "ICD_Catalog" / "e1.icd"));
        const std::string saved = test::Read_File(f.project() / "IEC_61850_Client.xml");
        QVERIFY(saved.find(R"(<ICD_File Name="E1" FileName="e1.icd" />)") != std::string::npos);
        QVERIFY(
            saved.find(
                R"(<DA_Item Index="0" bType="FLOAT32" fc="MX" Reference="E1LD0/MMXU1.TotW.mag.f" StartByte="0" NumByte="4")") !=
            std::string::npos);
        QVERIFY(
            saved.find(
                R"(<DA_Item Index="0" bType="VisString255" fc="DC" Reference="E1LD0/LLN0.NamPlt.vendor" StartByte="200" NumByte="10")") !=
            std::string::npos);
        QVERIFY(
            saved.find(
                R"(<DataSet_Item Index="0" Reference="E1LD0/LLN0.DS1" GooseName="GC1" EnGoose="Y")") !=
            std::string::npos);
        QVERIFY(
            saved.find(
                R"(<DataSet_DA_Item bType="Struct" Reference="E1LD0/MMXU1.TotW.mag" Position="7")") !=
            std::string::npos);

        // Shown again without its catalogue file: the user is told, and the rows stay.
        fs::remove(f.project() / "ICD_Catalog" / "e1.icd");
        // Cleared so the one message counted next is the one raised by show.
        f.app.dialogs.messages.clear();
        w->show();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QVERIFY(f.app.dialogs.messages[0].text.contains("e1.icd"));
        QCOMPARE(w->Devices()->count(), 1);
        QCOMPARE(vars->model()->rowCount(), 2);
        w->hide();
    }

    // Overwriting the catalogue's SCL file waits for OK: a window cancelled after the
    // question leaves the catalogue and the file as they were, and the next show has the old
    // device again.
    void catalogueOverwriteWaitsForOk() {
        Fixture f;
        auto* w = f.app.window<gui::TFIEC_61850_Access>("TFIEC_61850_Access");
        const QString source = QString::fromStdString((f.dir / "e1.icd").string());
        const fs::path copy = f.project() / "ICD_Catalog" / "e1.icd";
        const fs::path file = f.project() / "IEC_61850_Client.xml";
        w->show();
        auto* add = f.app.child<QPushButton>(w, "Btn_Add_IEC_Device");
        f.app.dialogs.file_names << source;
        add->click();
        // The add only stages the file: nothing is in the catalogue until OK.
        QVERIFY(!fs::exists(copy));
        w->Button(gui::kBtnOK)->click();
        QVERIFY(!w->isVisible());
        const std::string saved = test::Read_File(file);
        QCOMPARE(test::Read_File(copy), std::string(test::kSclFixture));

        // Another device in a file of the same name.
        std::string other(test::kSclFixture);
        // Renaming the IED inside a file still called e1.icd makes it differ from the catalogue
        // copy. The first queued answer, Yes, meets the overwrite question; the second, No, meets
        // the first reject.
        other.replace(other.find("\"E1\""), 4, "\"E2\"");
        test::Write_File(f.dir / "e1.icd", other);
        w->show();
        f.app.dialogs.messages.clear();
        f.app.dialogs.file_names << source;
        f.app.dialogs.answers << gui::MsgAnswer::Yes << gui::MsgAnswer::No;
        add->click();
        QCOMPARE(w->Devices()->count(), 2);
        QCOMPARE(w->Devices()->item(1)->text(), QStringLiteral("E2"));
        QCOMPARE(test::Read_File(copy), std::string(test::kSclFixture));
        // Rejecting with the staged device asks, and No keeps the window. The next reject closes
        // it, leaving the catalogue copy and the saved file unchanged.
        w->reject();
        QVERIFY(w->isVisible());
        QCOMPARE(f.app.dialogs.messages.last().text, f.app.ctx.Text(1128));
        w->reject();
        QVERIFY(!w->isVisible());
        QCOMPARE(test::Read_File(copy), std::string(test::kSclFixture));
        QCOMPARE(test::Read_File(file), saved);
        // The next show reloads from the saved file, which holds only E1.
        w->show();
        QCOMPARE(w->Devices()->count(), 1);
        QCOMPARE(w->Devices()->item(0)->text(), QStringLiteral("E1"));

        // Confirmed with OK, the catalogue takes the new file.
        f.app.dialogs.file_names << source;
        // Yes to the overwrite, then OK, copies the E2 file over the catalogue's e1.icd.
        f.app.dialogs.answers << gui::MsgAnswer::Yes;
        add->click();
        w->Button(gui::kBtnOK)->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(test::Read_File(copy), other);
    }

    void removeDeviceOnlyWhenUnused() {
        Fixture f;
        auto* w = f.app.window<gui::TFIEC_61850_Access>("TFIEC_61850_Access");
        w->show();
        const QString file = QString::fromStdString((f.dir / "e1.icd").string());
        // The same file is added twice, so two devices are listed; the second add finds the name
        // in the catalogue and asks, and No keeps the copy there.
        f.app.dialogs.file_names << file << file;
        f.app.dialogs.answers << gui::MsgAnswer::No;  // keep the catalogue copy
        auto* add = f.app.child<QPushButton>(w, "Btn_Add_IEC_Device");
        add->click();
        add->click();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral(
                     "File already exists in catalog directory. Do you want to overwrite file?"));
        QCOMPARE(w->Devices()->count(), 2);
        w->Devices()->setCurrentRow(1);
        // The variable is picked on the second device, which is what keeps that device from being
        // removed below.
        w->Tree()->setCurrentIndex(node(w->Tree()->model(), {0, 1, 0, 0, 0}));
        f.app.child<QPushButton>(w, "Btn_Add_Var")->click();

        w->Devices()->setCurrentRow(1);
        f.app.child<QPushButton>(w, "Btn_Remove_IEC_Device")->click();
        QCOMPARE(w->Devices()->count(), 2);
        w->Devices()->setCurrentRow(0);
        // The first device has no variables, so it is removed, and the remaining variable row
        // keeps Index 0.
        f.app.child<QPushButton>(w, "Btn_Remove_IEC_Device")->click();
        QCOMPARE(w->Devices()->count(), 1);
        QCOMPARE(w->Grid(0)->model()->index(0, client::kIndex).data().toString(),
                 QStringLiteral("0"));
        w->hide();
    }
};

// Runs each private slot in order under a QApplication.
QTEST_MAIN(TestIec61850Client)
#include "tst_iec61850_client.moc"
