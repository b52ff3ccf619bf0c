// The EtherNet/IP scanner editor: a connection imported from an EDS file, its configuration
// parameters edited in the data-segment window, and the file that OK writes.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "rules/ethernetip_editors.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/scanner_eds.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace enip = core::rules::ethernetip;

namespace {

// A double click as the mouse makes it: press and release, then the second press.
void double_click(QAbstractItemView* grid, const QModelIndex& index) {
    // Positions come from the cell's visual rectangle in viewport coordinates, so the cell must be
    // scrolled into view first.
    const QPoint at = grid->visualRect(index).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

struct Fixture {
    // Each window is found by object name and is null when missing. The tests check for that
    // before use.
    Fixture() : app(test::Project_P_Folder(dir.path())) {
        master = app.window<gui::TFEtherNetIP_Master_Access>("TFEtherNetIP_Master_Access");
        eds = app.window<gui::TFEtherNEtIP_EDS>("TFEtherNEtIP_EDS");
        data_seg = app.window<gui::TFEtherNetIP_Data_Seg>("TFEtherNetIP_Data_Seg");
    }
    fs::path file() const { return dir / "PROJECTS" / "P" / enip::kFile; }
    // Types a cell as the user would, through the grid's model.
    void type(int col, int row, const char* text) const {
        auto* model = master->Grid(0)->Model();
        QVERIFY(
            model->setData(model->index(row - 1, col), QString::fromLatin1(text), Qt::EditRole));
    }
    // Imports connection `index` of `eds_file` through the selection window.
    void import(const fs::path& eds_file, int index) {
        app.dialogs.file_names = {QString::fromStdString(eds_file.string())};
        QTimer::singleShot(0, eds, [this, index] {
            eds->Grid()->setCurrentCell(index, 0);
            eds->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        master->findChild<QPushButton*>(QStringLiteral("Btn_Import_EDS"))->click();
    }
    // Reads from the window's rule table rather than the grid, with rows counted from 1.
    std::string cell(int col, int row) const { return master->Rules().table.Cell(col, row); }

    test::TempDir dir;
    test::StartedApp app;
    gui::TFEtherNetIP_Master_Access* master = nullptr;
    gui::TFEtherNEtIP_EDS* eds = nullptr;
    gui::TFEtherNetIP_Data_Seg* data_seg = nullptr;
};

}  // namespace

class TstEtherNetIPEditors : public QObject {
    Q_OBJECT

private slots:
    void importEditDataSegmentAndSave() {
        Fixture f;
        QVERIFY(f.master && f.eds && f.data_seg);
        const fs::path eds = f.dir / "adapter.eds";
        test::Write_File(eds, test::kScannerEds);
        f.master->show();
        f.import(eds, 0);
        // The open dialog received the EDS filter, and the selection window listed the file's two
        // connections.
        QCOMPARE(f.app.dialogs.filters.value(0), QStringLiteral("EtherNet/IP EDS (*.eds)|*.eds"));
        QCOMPARE(f.eds->Grid()->rowCount(), 2);
        QCOMPARE(f.cell(enip::kInstanceOT, 1), std::string("151"));
        QCOMPARE(f.cell(enip::kConnPointTO, 1), std::string("100"));
        QCOMPARE(f.cell(enip::kElectronicKey, 1),
                 std::string("0x01, 0x00, 0x0C, 0x00, 0x2C, 0x01, 0x82, 0x01"));
        // Import fills row 1's instance, connection points, electronic key and data segment from
        // the chosen connection.
        QCOMPARE(f.cell(enip::kDataSegment, 1), std::string("0x34,0x12,0x01,0x00,0x00"));

        const std::pair<int, const char*> typed[] = {
            {enip::kIPAddress, "192.168.1.20"}, {enip::kStartInput, "0"}, {enip::kNumInput, "8"},
            {enip::kStartOutput, "0"},          {enip::kNumOutput, "4"},  {enip::kTimePoll, "50"}};
        for (const auto& [col, text] : typed) {
            f.type(col, 1, text);
        }
        auto* model = f.master->Grid(0)->Model();
        // The data segment must be enabled through its check state before its window has anything
        // to edit.
        QVERIFY(model->setData(model->index(0, enip::kEnableDataSegment), Qt::Checked,
                               Qt::CheckStateRole));

        // In the data-segment window: a text is refused, a number and an enumeration item are
        // taken.
        QTimer::singleShot(0, f.data_seg, [&f] {
            QTableWidget* grid = f.data_seg->Grid();
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Gain"));
            grid->item(0, 4)->setText(QStringLiteral("many"));
            f.data_seg->Btn_OKClick();
            QCOMPARE(f.app.dialogs.messages.size(), 1);
            QCOMPARE(f.app.dialogs.messages[0].text,
                     QStringLiteral("Param Number 1. The Value must be between 0 and 1000"));
            QVERIFY(f.data_seg->isVisible());
            grid->item(0, 4)->setText(QStringLiteral("258"));
            auto* mode = qobject_cast<QComboBox*>(grid->cellWidget(1, 4));
            QVERIFY(mode);
            QCOMPARE(mode->currentText(), QStringLiteral("On"));
            mode->setCurrentIndex(2);
            emit mode->textActivated(mode->currentText());
            // Choosing item index 2 puts its value 2 into column 8 of that parameter row.
            QCOMPARE(grid->item(1, 8)->text(), QStringLiteral("2"));
            f.data_seg->Btn_OKClick();
        });
        // Opens the data-segment window for rule 1 and returns when the window is closed.
        f.master->Edit_Data_Segment(1);
        QVERIFY(!f.data_seg->isVisible());
        // The expected segment starts with 258, which is 0x0102, as 0x02,0x01, low byte first. The
        // mode value 2 follows, and the last two bytes are unchanged.
        QCOMPARE(f.cell(enip::kDataSegment, 1), std::string("0x02,0x01,0x02,0x00,0x00"));

        f.master->Btn_OKClick();
        QVERIFY(!f.master->isVisible());
        // The one message is still the earlier range refusal: saving raised none.
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        enip::ScannerRules saved;
        // Reset before loading, so the checks see only what the file holds.
        saved.Reset();
        enip::Load_Rules(saved, f.file());
        QCOMPARE(saved.table.Rule_Count(), 1);
        QCOMPARE(saved.table.Cell(enip::kIPAddress, 1), std::string("192.168.1.20"));
        QCOMPARE(saved.table.Cell(enip::kDataSegment, 1), std::string("0x02,0x01,0x02,0x00,0x00"));
        // The saved target configuration of rule 1 keeps both parameter values and the three items
        // of the enumeration.
        const auto* target = saved.Target(1);
        QVERIFY(target);
        QCOMPARE(target->ListParamObject.size(), std::size_t{2});
        QCOMPARE(target->ListParamObject[0].Value, std::int64_t{258});
        QCOMPARE(target->ListParamObject[1].Value, std::int64_t{2});
        QCOMPARE(target->ListParamObject[1].EnumString.size(), std::size_t{3});
    }

    // A double click on the data segment opens its window and nothing else: no cell editor
    // is left open behind it once the window has closed.
    void doubleClickOnTheDataSegmentOpensOnlyItsWindow() {
        Fixture f;
        const fs::path eds = f.dir / "adapter.eds";
        test::Write_File(eds, test::kScannerEds);
        f.master->show();
        // Waiting for exposure gives the grid real geometry, so the cell rectangles used for the
        // clicks are valid.
        QVERIFY(QTest::qWaitForWindowExposed(f.master));
        f.import(eds, 0);
        gui::RuleGrid* grid = f.master->Grid(0);
        const QModelIndex segment = grid->model()->index(0, enip::kDataSegment);
        grid->scrollTo(segment);
        bool opened = false;
        // Records whether the window is open when its modal loop starts, then closes it with
        // reject so the segment stays as imported.
        QTimer::singleShot(0, f.data_seg, [&f, &opened] {
            opened = f.data_seg->isVisible();
            f.data_seg->reject();
        });
        double_click(grid, segment);
        // A cell editor is a child of the grid's viewport.
        const auto editors = [grid] {
            return grid->viewport()
                ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                .size();
        };
        QVERIFY(opened);
        QCOMPARE(editors(), 0);
        QCOMPARE(f.cell(enip::kDataSegment, 1), std::string("0x34,0x12,0x01,0x00,0x00"));
        // Another column still edits in place.
        const QModelIndex address = grid->model()->index(0, enip::kIPAddress);
        grid->scrollTo(address);
        double_click(grid, address);
        QCOMPARE(editors(), 1);
    }

    void importFromAPublicSampleIntoRowOne() {
        // SAMPLES_DIR comes from the build. Without the sample the test is skipped, not failed.
        const fs::path sample = fs::path(SAMPLES_DIR) / "eds-enip" / "opener_sample_app.eds";
        if (!fs::exists(sample)) {
            QSKIP("no EtherNet/IP EDS samples");
        }
        Fixture f;
        f.master->show();
        f.import(sample, 0);
        QCOMPARE(f.cell(enip::kInstanceOT, 1), std::string("151"));
        QCOMPARE(f.cell(enip::kConnPointOT, 1), std::string("150"));
        QCOMPARE(f.cell(enip::kConnPointTO, 1), std::string("100"));
        QVERIFY(!f.cell(enip::kElectronicKey, 1).empty());
        // The sample imports without any message.
        QVERIFY(f.app.dialogs.messages.isEmpty());
    }

    void fileWithoutConnectionsSaysSoAndImportsNothing() {
        Fixture f;
        const fs::path eds = f.dir / "empty.eds";
        // A file with a connection manager section but no connection in it.
        test::Write_File(eds, "[Device]\nVendCode = 5;\n[Connection Manager]\n");
        f.master->show();
        f.app.dialogs.file_names = {QString::fromStdString(eds.string())};
        f.master->findChild<QPushButton*>(QStringLiteral("Btn_Import_EDS"))->click();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("Error!! No Valid Connection found"));
        QCOMPARE(f.cell(enip::kInstanceTO, 1), std::string());
        // A row without target configuration opens no data-segment window.
        f.master->Edit_Data_Segment(1);
        QVERIFY(!f.data_seg->isVisible());
    }

    void wizardStepOpensTheWindow() {
        Fixture f;
        // Runs inside the modal loop the wizard step opens, checks that the modal window is the
        // scanner editor, and cancels it.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->objectName(), QStringLiteral("TFEtherNetIP_Master_Access"));
            modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        f.app.wizard()->Btn_Click(
            f.app.wizard()->Step_Button(QStringLiteral("Btn_EtherNetIP_Access")));
        // Cancel writes no rule file.
        QVERIFY(!fs::exists(f.file()));
    }
};

QTEST_MAIN(TstEtherNetIPEditors)
#include "tst_ethernetip_editors.moc"
