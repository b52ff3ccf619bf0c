// What the KNX, TLS certificate and MQTT windows add to the shared rule editor.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "rules/knx_editors.h"
#include "rules/mqtt_editors.h"
#include "rules/rule_grid.h"
#include "rules/tls_editors.h"
#include "started_app.h"
#include "support/certificates.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace knx = core::rules::knx;
namespace mqtt = core::rules::mqtt;
namespace tls = core::rules::tls;

namespace {

// A started configurator with project P open.
struct Fixture {
    // dir is declared before app, so the temporary project exists before the app is started on it.
    Fixture() : app(test::Project_P_Folder(dir.path())) {}
    fs::path file(std::string_view name) const { return dir / "PROJECTS" / "P" / name; }
    // Rows are counted from 1, as in the rule tables, so row 1 is model row 0. role lets a test
    // read a tooltip as well as the edited text.
    static QString cell(gui::RuleGrid* grid, int col, int row, int role = Qt::EditRole) {
        return grid->model()->index(row - 1, col).data(role).toString();
    }
    // Writes through the model with EditRole, the same path an editor takes when it commits.
    static void set(gui::RuleGrid* grid, int col, int row, const QString& text) {
        grid->model()->setData(grid->model()->index(row - 1, col), text, Qt::EditRole);
    }

    test::TempDir dir;
    test::StartedApp app;
};

}  // namespace

class TestEthernetRuleEditors : public QObject {
    Q_OBJECT

private slots:
    // The APCI cell's combo box is editable and must keep both a typed number and a listed name,
    // and show either again when reopened.
    void knxApciCellKeepsATypedNumber() {
        Fixture f;
        auto* w = f.app.window<gui::TFKNXAccess>("TFKNXAccess");
        QVERIFY(w);
        w->show();
        auto* grid = w->Grid(0);
        const QModelIndex index = grid->model()->index(0, knx::kAPCI);
        for (const QString& typed : {QStringLiteral("700"), QStringLiteral("Read")}) {
            grid->setCurrentIndex(index);
            grid->edit(index);
            // The editor opened last is the combo box just created for this cell.
            auto* box = grid->findChildren<QComboBox*>().last();
            QVERIFY(box->isEditable());
            box->lineEdit()->setText(typed);
            // Commits the editor's text as the delegate does when editing ends.
            grid->itemDelegate()->setModelData(box, grid->model(), index);
            QCOMPARE(f.cell(grid, knx::kAPCI, 1), typed);
            // Opening the editor again shows the number as it was typed.
            grid->setCurrentIndex(grid->model()->index(1, 1));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(grid->findChildren<QComboBox*>().isEmpty());
            grid->setCurrentIndex(index);
            grid->edit(index);
            // Exactly one editor must exist after reopening, and it must show the text as it was
            // committed.
            QCOMPARE(grid->findChildren<QComboBox*>().size(), 1);
            QCOMPARE(grid->findChildren<QComboBox*>().last()->currentText(), typed);
            grid->setCurrentIndex(grid->model()->index(1, 1));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        w->hide();
    }

    void tlsCertificateHintShowsThePaste() {
        Fixture f;
        auto* w = f.app.window<gui::TFTLS_Server_Known_Cert>("TFTLS_Server_Known_Cert");
        QVERIFY(w);
        w->show();
        // The certificate grid has the object name ASG, a fixed row height and ten rows.
        auto* grid = w->Grid(0);
        QCOMPARE(grid->objectName(), QStringLiteral("ASG"));
        QCOMPARE(grid->rowHeight(0), tls::kRowHeight);
        QCOMPARE(grid->model()->rowCount(), 10);
        // The first certificate's validity window includes the present. The second one's offsets
        // are both negative, and its hint must end in "(expired)".
        f.set(grid, tls::kCertificate, 1,
              QString::fromStdString(test::Make_Certificate("ied1.plant", -60, 86400)));
        f.set(grid, tls::kCertificate, 2,
              QString::fromStdString(test::Make_Certificate("old.plant", -7200, -3600)));
        // Text that is not PEM gets a hint saying so instead of subject and issuer lines.
        f.set(grid, tls::kCertificate, 3, QStringLiteral("garbage"));
        const QString good = f.cell(grid, tls::kCertificate, 1, Qt::ToolTipRole);
        QVERIFY2(good.startsWith(QStringLiteral("Subject: CN=ied1.plant\nIssuer: CN=ied1.plant")),
                 qPrintable(good));
        QVERIFY(!good.contains(QStringLiteral("expired")));
        QVERIFY(f.cell(grid, tls::kCertificate, 2, Qt::ToolTipRole)
                    .endsWith(QStringLiteral(" (expired)")));
        QCOMPARE(f.cell(grid, tls::kCertificate, 3, Qt::ToolTipRole),
                 QStringLiteral("not a PEM certificate"));
        // The hint never stops OK: every row is saved as pasted.
        w->Btn_OKClick();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(f.app.dialogs.messages.isEmpty());
        const std::string doc = test::Read_File(f.file(tls::kFile));
        QVERIFY(doc.find("Certificate=\"garbage\"") != std::string::npos);
    }

    void mqttTemplateCellOpensTheTemplateWindow() {
        Fixture f;
        auto* w = f.app.window<gui::TFMQTT_Set_Topic>("TFMQTT_Set_Topic");
        auto* dialog = f.app.window<gui::TFTopicTemplate>("TFTopicTemplate");
        QVERIFY(w && dialog);
        QCOMPARE(w->Template_Dialog(), dialog);
        w->show();
        auto* sub = w->Grid(1);
        // The subscription grid hides the port column and shows the template column.
        QVERIFY(sub->isColumnHidden(mqtt::kSubPort));
        QVERIFY(!sub->isColumnHidden(mqtt::kSubTemplate));
        f.set(sub, mqtt::kSubTemplate, 2, QStringLiteral("$VALUE$"));

        QString caption;
        // A zero-delay timer fires inside the template window's modal loop. It checks that the
        // window received the cell's text and one keyword row, then edits the text and clicks OK.
        QTimer::singleShot(0, dialog, [&] {
            caption = dialog->windowTitle();
            QCOMPARE(dialog->RE_TopicTemplate->toPlainText(), QStringLiteral("$VALUE$"));
            QCOMPARE(dialog->Keywords->rowCount(), 1);
            dialog->RE_TopicTemplate->setPlainText(QStringLiteral("{\"t\":$VALUE$}"));
            dialog->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        // Model row 1 is grid row 2, the row whose template was set above.
        emit sub->doubleClicked(sub->model()->index(1, mqtt::kSubTemplate));
        QCOMPARE(caption, QStringLiteral("Set Template"));
        // Opening from the subscription grid sets Pub_Sub to 1.
        QCOMPARE(dialog->Pub_Sub, 1);
        QVERIFY(dialog->TopicTemplate);
        QCOMPARE(f.cell(sub, mqtt::kSubTemplate, 2), QStringLiteral("{\"t\":$VALUE$}"));

        // Cancel leaves the cell as it was; a double click elsewhere opens nothing.
        QTimer::singleShot(0, dialog, [&] {
            dialog->RE_TopicTemplate->setPlainText(QStringLiteral("lost"));
            dialog->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        emit w->Grid(0)->doubleClicked(w->Grid(0)->model()->index(0, mqtt::kPubTemplate));
        QCOMPARE(f.cell(w->Grid(0), mqtt::kPubTemplate, 1), QString());
        // A double click on the topic column must not open the template window.
        emit sub->doubleClicked(sub->model()->index(1, mqtt::kSubTopic));
        QVERIFY(!dialog->isVisible());
        w->hide();
    }
};

QTEST_MAIN(TestEthernetRuleEditors)
#include "tst_ethernet_rule_editors.moc"
