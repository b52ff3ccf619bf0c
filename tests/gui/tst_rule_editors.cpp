// The shared rule grid and window base, over the Modbus master editors.
#include <QtTest/qtestspontaneevent.h>
#include <QComboBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "rules/modbus_editors.h"
#include "rules/rule_grid.h"
#include "started_app.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace mb = core::rules::modbus;

namespace {

// A started configurator with project P open.
struct ModbusFixture {
    ModbusFixture() : app(test::Project_P_Folder(dir.path())) {
        tcp = app.window<gui::TFModbus_TCP_Master_Set_Access>("TFModbus_TCP_Master_Set_Access");
        serial = app.window<gui::TFSetAccess>("TFSetAccess");
    }
    // Builds paths inside the temporary project folder. The tests check whether a file exists
    // there to tell if OK saved anything or if Cancel left it unsaved.
    fs::path file(std::string_view name) const { return dir / "PROJECTS" / "P" / name; }
    // Rows are 1-based here, as the grids number them, so row 1 goes to model row 0. Writing with
    // EditRole goes through the same model path as a committed editor.
    static void set(gui::RuleGrid* grid, int col, int row, const QString& text) {
        grid->model()->setData(grid->model()->index(row - 1, col), text, Qt::EditRole);
    }
    // The cell editor that edit() opened.
    static QComboBox* editor(QTableView* grid) {
        // Assumes the box opened by edit() is the most recently created QComboBox child of the
        // grid. Returns nullptr when there is none, so callers check the result with QVERIFY.
        const auto boxes = grid->findChildren<QComboBox*>();
        return boxes.isEmpty() ? nullptr : boxes.last();
    }
    // Moves away, which closes the editor, and lets it go.
    static void close_editor(QTableView* grid) {
        // Moving the current index to model row 1, column 1 makes the view close the open editor.
        // Sending DeferredDelete events then destroys the closed editor at once, so the next
        // editor() call cannot return the stale box.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString cell(gui::RuleGrid* grid, int col, int row) {
        // Reads with the same 1-based row convention as set().
        return grid->model()->index(row - 1, col).data(Qt::EditRole).toString();
    }
    // A valid TCP read rule in `row`.
    static void read_rule(gui::RuleGrid* g, int row, const QString& ip) {
        // The nine values go into columns kRdIP through kRdIP + 8 in order. This relies on the
        // read grid keeping those columns next to each other in this order.
        const QStringList cells = {ip, "502", "1", "Holding Register", "0", "1", "1000", "0", "0"};
        for (int i = 0; i < cells.size(); ++i) {
            set(g, mb::kRdIP + i, row, cells[i]);
        }
    }

    // Members are built in declaration order, so dir exists before app is started from the project
    // folder under it. The folder is also removed only after app is destroyed. Reordering these
    // fields would break both.
    test::TempDir dir;
    test::StartedApp app;
    gui::TFModbus_TCP_Master_Set_Access* tcp = nullptr;
    gui::TFSetAccess* serial = nullptr;
};

// A member with one grid without tab bar, a button of its own and no row operations.
class SmallMember final : public gui::RuleEditor {
public:
    // owner is declared before table, so it is initialised first. table can then bind to *owner;
    // swapping the two fields would bind a reference to a null pointer.
    SmallMember(gui::AppContext& ctx, const core::rules::GridSchema& schema)
        : RuleEditor(ctx, "SmallMember",
                     {3000,
                      3001,
                      {3002, 3003, 3004, 3005, 3006, 3007},
                      {3008, 3009, 3010, 3011, 3012, 3013},
                      {},
                      3088},
                     {.width = 400, .row_operations = false}, nullptr),
          owner(std::make_shared<core::rules::RuleTable>(schema)),
          table(*owner) {
        // A single grid paired with nullptr instead of a tab; the test expects the page tab bar to
        // stay hidden for it.
        Add_Grids(owner, {{nullptr, &table}});
        // The lambda captures this, which is valid because the button lives inside this widget.
        // Each click only bumps imports, which the test reads back.
        Add_Button("Btn_Import", "Import", 3012, [this] { ++imports; });
        Set_Lang();
    }
    std::shared_ptr<core::rules::RuleTable> owner;
    core::rules::RuleTable& table;
    int imports = 0;

protected:
    // Shows reload the grids from the table. The check reports no failure, so OK is never stopped
    // by validation.
    void FormShow() override { Refresh_Grids(); }
    std::optional<core::rules::RuleFailure> Controllo_dati() override { return std::nullopt; }
    QString Save() override { return {}; }
};

}  // namespace

class TestRuleEditors : public QObject {
    Q_OBJECT

private slots:
    // Covers the non-editable drop-down delegate: stored text must survive an open-and-commit
    // unchanged, and only a real pick writes a new value.
    void dropDownEditorKeepsTheCellText() {
        ModbusFixture f;
        f.tcp->show();
        auto* grid = f.tcp->Grid(0);
        // A stored value that differs from an item only in letter case, and one that is no
        // item at all: opening and closing the editor changes neither.
        for (const QString& stored :
             {QStringLiteral("holding register"), QStringLiteral("Other")}) {
            // Row 1 of the type column is rewritten on each pass, so the two stored values are
            // tested separately.
            f.set(grid, mb::kRdType, 1, stored);
            const QModelIndex index = grid->model()->index(0, mb::kRdType);
            grid->setCurrentIndex(index);
            grid->edit(index);
            auto* box = f.editor(grid);
            QVERIFY(box);
            if (stored == QStringLiteral("holding register")) {
                // Only the value that differs from an item by letter case is expected to select
                // that item. For "Other" the box contents are not checked, only that the cell is
                // left unchanged.
                QCOMPARE(box->currentText(), QStringLiteral("Holding Register"));
            }
            // Commits the box directly, as the view would on close, and expects the cell text to
            // stay exactly as stored.
            grid->itemDelegate()->setModelData(box, grid->model(), index);
            QCOMPARE(f.cell(grid, mb::kRdType, 1), stored);
            // Closed before the next pass so that editor() finds the fresh box and not this one.
            f.close_editor(grid);
        }
        // Picking an item writes it and remembers its index.
        const QModelIndex index = grid->model()->index(0, mb::kRdType);
        grid->edit(index);
        auto* box = f.editor(grid);
        QVERIFY(box);
        // Sets the index and emits activated as a user pick would. Item 3 is "Input Register", and
        // its index is remembered through Picked(column, row).
        box->setCurrentIndex(3);
        emit box->activated(3);
        grid->itemDelegate()->setModelData(box, grid->model(), index);
        QCOMPARE(f.cell(grid, mb::kRdType, 1), QStringLiteral("Input Register"));
        QCOMPARE(f.tcp->Rules().read.Picked(mb::kRdType, 1), 3);
        f.tcp->hide();
    }

    void editableDropDownKeepsTypedText() {
        // An editable drop-down over the same items: the text is kept as typed.
        static const core::rules::GridSchema schema = [] {
            core::rules::GridSchema g;
            g.rows = 3;
            g.columns.resize(3);
            g.columns[0].kind = core::rules::CellKind::RowNumber;
            g.columns[2].kind = core::rules::CellKind::EditableDropDown;
            g.columns[2].items = {"Alpha", "Beta"};
            return g;
        }();
        ModbusFixture f;
        const auto owner = std::make_shared<core::rules::RuleTable>(schema);
        core::rules::RuleTable& table = *owner;
        gui::RuleGrid grid(f.app.ctx, owner, nullptr);
        grid.show();
        // "beta" differs from "Beta" only in case, and "free text" is no item. In both cases the
        // editable box shows and commits the text exactly as typed, unlike the non-editable
        // delegate above.
        for (const char* stored : {"beta", "free text"}) {
            // Set_Cell takes the column first, then the 1-based row. Refresh pushes the table into
            // the view before the editor opens.
            table.Set_Cell(2, 1, stored);
            grid.Refresh();
            const QModelIndex index = grid.model()->index(0, 2);
            grid.edit(index);
            auto* box = f.editor(&grid);
            QVERIFY(box);
            QCOMPARE(box->currentText(), QString::fromLatin1(stored));
            grid.itemDelegate()->setModelData(box, grid.model(), index);
            QCOMPARE(table.Cell(2, 1), std::string(stored));
            f.close_editor(&grid);
        }
    }

    void restoringAMinimisedWindowKeepsTheEdits() {
        ModbusFixture f;
        // The file exists before the first show, so that show loads row 1 from it.
        test::Write_File(f.file(mb::kTcpFile),
                         "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read><row "
                         "IP_Address=\"10.0.0.1\"/></Modbus_Read>"
                         "</PROFINET_Master_to_Modbus_TCP_Master>");
        f.tcp->show();
        auto* grid = f.tcp->Grid(0);
        QCOMPARE(f.cell(grid, mb::kRdIP, 1), QStringLiteral("10.0.0.1"));
        f.set(grid, mb::kRdIP, 1, QStringLiteral("10.0.0.2"));
        // A spontaneous show event stands for a restore from minimised. The window must keep the
        // in-grid edit rather than reload the file.
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        // Delivered as the window system delivers it (sendEvent would clear the flag).
        static_cast<QObject*>(f.tcp)->event(&restored);
        QCOMPARE(f.cell(grid, mb::kRdIP, 1), QStringLiteral("10.0.0.2"));
        // A real show reloads the file.
        f.tcp->hide();
        f.tcp->show();
        QCOMPARE(f.cell(grid, mb::kRdIP, 1), QStringLiteral("10.0.0.1"));
        f.tcp->hide();
    }

    void okAsksBeforeRowsBelowTheListAreLetGo() {
        ModbusFixture f;
        f.tcp->show();
        auto* grid = f.tcp->Grid(0);
        // Rows 1 and 3 hold rules and row 2 is left empty, so the list ends at row 2.
        f.read_rule(grid, 1, QStringLiteral("10.0.0.1"));
        f.read_rule(grid, 3, QStringLiteral("10.0.0.3"));
        // The first confirmation is answered No: nothing is saved, the window stays open, and the
        // current cell moves to the empty row 2 (model row 1) in the IP column.
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.tcp->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].kind, gui::MsgKind::Confirmation);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("[Modbus Read] The rule list ends at the empty row 2: the rows "
                                "typed below it "
                                "will be neither checked nor saved. Save only the rules above "
                                "it?"));
        QVERIFY(f.tcp->isVisible());
        QVERIFY(!fs::exists(f.file(mb::kTcpFile)));
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, mb::kRdIP));

        // The single queued No was used by the first click, so this second confirmation is taken
        // as Yes. Only the rule above the empty row is written.
        f.tcp->Btn_OKClick();  // answered Yes: only row 1 is saved
        QCOMPARE(f.tcp->result(), int(QDialog::Accepted));
        const std::string doc = test::Read_File(f.file(mb::kTcpFile));
        QVERIFY(doc.find("10.0.0.1") != std::string::npos);
        QVERIFY(doc.find("10.0.0.3") == std::string::npos);
    }

    // Escape, Cancel and the close button ask before edits are let go (No goes back to them);
    // a window as its show loaded it, or with an edit typed back, closes without a word.
    void closingAsksOnlyWithUnsavedEdits() {
        ModbusFixture f;
        test::Write_File(f.file(mb::kTcpFile),
                         "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read><row "
                         "IP_Address=\"10.0.0.1\"/></Modbus_Read>"
                         "</PROFINET_Master_to_Modbus_TCP_Master>");
        auto* w = f.tcp;
        // Each way of closing runs the whole sequence below against the same window.
        const std::pair<const char*, std::function<void()>> closers[] = {
            {"Escape", [w] { QTest::keyClick(w, Qt::Key_Escape); }},
            {"Cancel", [w] { w->Button(gui::kBtnCancel)->click(); }},
            {"close button", [w] { w->close(); }},
        };
        auto& messages = f.app.dialogs.messages;
        // Shown as the step shows it; the file's warnings about what it lacks are not looked at.
        const auto show = [w, &messages] {
            w->show();
            messages.clear();
        };
        for (const auto& [how, close] : closers) {
            show();
            close();
            QVERIFY2(!w->isVisible(), how);
            show();
            // Typing a value and then typing the original back leaves nothing unsaved, so closing
            // asks nothing.
            f.set(w->Grid(0), mb::kRdIP, 1, QStringLiteral("10.0.0.2"));
            f.set(w->Grid(0), mb::kRdIP, 1, QStringLiteral("10.0.0.1"));
            close();
            QVERIFY2(!w->isVisible(), how);
            QVERIFY2(messages.isEmpty(), how);

            show();
            // A real edit with a queued No keeps the window open with the edit still in the grid.
            // The next close, with no answers left, is taken as Yes and rejects the dialog.
            f.set(w->Grid(0), mb::kRdIP, 1, QStringLiteral("10.0.0.2"));
            f.app.dialogs.answers = {gui::MsgAnswer::No};
            close();
            QVERIFY2(w->isVisible(), how);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].kind, gui::MsgKind::Confirmation);
            QCOMPARE(messages[0].buttons, gui::MsgButtons::YesNo);
            QCOMPARE(messages[0].text,
                     QStringLiteral("Do you want to exit without saving changes?"));
            QCOMPARE(f.cell(w->Grid(0), mb::kRdIP, 1), QStringLiteral("10.0.0.2"));
            close();  // answered Yes
            QVERIFY2(!w->isVisible(), how);
            QCOMPARE(w->result(), int(QDialog::Rejected));
        }
        // No close ever saved, so a fresh show reloads the file's original address.
        w->show();
        QCOMPARE(f.cell(w->Grid(0), mb::kRdIP, 1), QStringLiteral("10.0.0.1"));
        w->hide();
    }

    // Insert Row would push the last row's rule out of the grid: it is refused with a message
    // until a row is free.
    void insertRowRefusedWhileTheLastRowHoldsARule() {
        ModbusFixture f;
        f.tcp->show();
        auto* grid = f.tcp->Grid(0);
        // With 1-based rows, the row count is also the number of the last row.
        const int last = grid->model()->rowCount();
        f.set(grid, mb::kRdIP, 1, QStringLiteral("10.0.0.1"));
        f.set(grid, mb::kRdIP, last, QStringLiteral("10.0.0.9"));
        grid->Set_Current_Cell(mb::kRdIP, 1);
        // Refused while the last row holds a rule: one error message appears and both cells stay
        // where they were.
        f.tcp->Button(gui::kBtnInsRow)->click();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.app.dialogs.messages[0].kind, gui::MsgKind::Error);
        QCOMPARE(f.app.dialogs.messages[0].text,
                 QStringLiteral("Error!!! The last row of the table holds a rule, which inserting "
                                "a row would lose. Delete a row before inserting one."));
        QCOMPARE(f.cell(grid, mb::kRdIP, 1), QStringLiteral("10.0.0.1"));
        QCOMPARE(f.cell(grid, mb::kRdIP, last), QStringLiteral("10.0.0.9"));

        // Once the last row is cleared, inserting at row 1 shifts its rule down to row 2. The
        // message count stays at 1, so no new message is shown.
        f.set(grid, mb::kRdIP, last, QString());
        f.tcp->Button(gui::kBtnInsRow)->click();
        QCOMPARE(f.app.dialogs.messages.size(), 1);
        QCOMPARE(f.cell(grid, mb::kRdIP, 1), QString());
        QCOMPARE(f.cell(grid, mb::kRdIP, 2), QStringLiteral("10.0.0.1"));
        f.tcp->hide();
    }

    void tcpWindowShowsItsColumnsAndDesignCaptions() {
        ModbusFixture f;
        f.tcp->show();
        auto* read = f.tcp->Grid(0);
        // In the TCP window Topic is hidden while Position is visible, and Position offers 1500
        // items in row 1.
        QVERIFY(read->isColumnHidden(mb::kRdTopic));
        QVERIFY(!read->isColumnHidden(mb::kRdPosition));
        QCOMPARE(read->objectName(), QStringLiteral("ACG_Modbus_Read"));
        QCOMPARE(f.tcp->Rules().read.Items(mb::kRdPosition, 1).size(), std::size_t(1500));
        QCOMPARE(read->model()->headerData(mb::kRdIP, Qt::Horizontal).toString(),
                 QStringLiteral("Slave IP Address"));
        QCOMPARE(
            read->model()->headerData(mb::kRdMnemonic, Qt::Horizontal, Qt::ToolTipRole).toString(),
            QStringLiteral("Insert the Description of Modbus Rule"));
        QCOMPARE(f.tcp->Button(gui::kBtnCopyRow)->text(), QStringLiteral("Copy Row"));
        // Text entry 3105 changes the TCP window's Insert Row caption. Entry 3006 changes only the
        // serial window's Copy Row, so each window reads its own text entries.
        f.app.shell.Text_Table.Set(3105, "Zeile einfügen");
        f.app.shell.Text_Table.Set(3006, "Zeile kopieren");
        f.tcp->Set_Lang();
        f.serial->Set_Lang();
        QCOMPARE(f.tcp->Button(gui::kBtnInsRow)->text(), QStringLiteral("Zeile einfügen"));
        QCOMPARE(f.tcp->Button(gui::kBtnCopyRow)->text(), QStringLiteral("Copy Row"));
        QCOMPARE(f.serial->Button(gui::kBtnCopyRow)->text(), QStringLiteral("Zeile kopieren"));
        QCOMPARE(f.tcp->Pages()->objectName(), QStringLiteral("PageControl1"));
        f.tcp->hide();
    }

    // A minimal schema of 3 rows and 2 columns for a member editor built directly, not looked up
    // through the app.
    void membersDeclareButtonsAndSingleGrids() {
        static const core::rules::GridSchema schema = [] {
            core::rules::GridSchema g;
            g.rows = 3;
            g.columns.resize(2);
            g.columns[0].kind = core::rules::CellKind::RowNumber;
            return g;
        }();
        ModbusFixture f;
        SmallMember member(f.app.ctx, schema);
        member.show();
        auto* import = member.findChild<QPushButton*>(QStringLiteral("Btn_Import"));
        QVERIFY(import);
        QCOMPARE(import->text(), QStringLiteral("Import"));
        QCOMPARE(import->toolTip(), QStringLiteral("Copy all Fields of the Selected Row"));
        import->click();
        QCOMPARE(member.imports, 1);
        // With row_operations off, the Delete Row and Paste Row buttons stay hidden while OK
        // remains visible. With a single grid, no tab bar is shown.
        QVERIFY(!member.Button(gui::kBtnDelRow)->isVisible());
        QVERIFY(!member.Button(gui::kBtnPasteRow)->isVisible());
        QVERIFY(member.Button(gui::kBtnOK)->isVisible());
        QVERIFY(!member.Pages()->tabBar()->isVisible());
        member.hide();
    }

    void serialHintsFollowTheirColumns() {
        // The Topic column is hidden: the Mnemonic header still shows the Mnemonic hint.
        ModbusFixture f;
        f.serial->show();
        // Col maps a TCP column constant to its position in the serial layout. The tooltip has to
        // follow that position rather than the raw constant.
        const int mnemonic = mb::Col(mb::Variant::Serial, mb::kRdMnemonic);
        QCOMPARE(f.serial->Grid(0)
                     ->model()
                     ->headerData(mnemonic, Qt::Horizontal, Qt::ToolTipRole)
                     .toString(),
                 QStringLiteral("Insert the Description of Modbus Rule"));
        f.serial->hide();
    }

    void serialWindowChecksAndSavesWithItsOwnTexts() {
        ModbusFixture f;
        f.serial->show();
        auto* write = f.serial->Grid(1);
        // The slave column and the next three columns are filled in row 1 of the write grid. 1969
        // is one above the bound of 1968 named in the expected error.
        const int slave = mb::Col(mb::Variant::Serial, mb::kWrSlaveID);
        f.set(write, slave, 1, QStringLiteral("1"));
        f.set(write, slave + 1, 1, QStringLiteral("Coil Status"));
        f.set(write, slave + 2, 1, QStringLiteral("0"));
        f.set(write, slave + 3, 1, QStringLiteral("1969"));
        f.serial->Btn_OKClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Error row 1!! [Modbus Write] NPoint must be between 1 and 1968"));
        // A failed check turns to the write page, index 1, and puts the current cell on the
        // offending column.
        QCOMPARE(f.serial->Pages()->currentIndex(), 1);
        QCOMPARE(write->currentIndex().column(), slave + 3);
        f.serial->hide();
    }

    void deleteRowAsksTheWindowsOwnText() {
        ModbusFixture f;
        f.serial->show();
        // Current cell is column 2, row 4. The question names row 4, so the text uses the same
        // 1-based row.
        f.serial->Grid(0)->Set_Current_Cell(2, 4);
        f.app.dialogs.answers = {gui::MsgAnswer::No};
        f.serial->Btn_DelRowClick();
        QCOMPARE(f.app.dialogs.messages.last().text,
                 QStringLiteral("Are you sure to delete the Row number 4"));
        f.serial->hide();
    }

    void wizardStepOpensTheTcpWindow() {
        ModbusFixture f;
        // Btn_Click blocks while the window is modal. This zero-delay timer therefore runs inside
        // that modal loop, checks which window is active, and cancels it.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->objectName(), QStringLiteral("TFModbus_TCP_Master_Set_Access"));
            modal->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        f.app.wizard()->Btn_Click(
            f.app.wizard()->Step_Button(QStringLiteral("Btn_Modbus_Set_Access")));
        // Cancel writes no file.
        QVERIFY(!fs::exists(f.file(mb::kTcpFile)));
    }

    void everyMemberIsCreatedAndFoundByItsName() {
        ModbusFixture f;
        // The list of created windows is read once and reused for both order lookups below.
        const auto created = f.app.windows.Created();
        for (const char* name : {"TFSetAccess", "TFModbus_TCP_Master_Set_Access"}) {
            QWidget* w = f.app.windows.Find(name);
            QVERIFY2(w, name);
            QCOMPARE(w->objectName(), QString::fromLatin1(name));
        }
        // The serial window comes first, as the creation order lists it.
        const auto at = [&](std::string_view n) {
            // Position of a name in the creation list. A name that is absent yields the list's
            // size.
            return std::find(created.begin(), created.end(), n) - created.begin();
        };
        QVERIFY(at("TFSetAccess") < at("TFModbus_TCP_Master_Set_Access"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the generated moc file must be included here.
QTEST_MAIN(TestRuleEditors)
#include "tst_rule_editors.moc"
