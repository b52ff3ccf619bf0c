/*
 * Provides the MQTT topic editor and a plain-text dialog for editing one Template cell.
 * TFMQTT_Set_Topic registers the publish and subscribe grids through Add_Grids. Build_Body marks
 * each grid's template column and routes double clicks on that column to Show_Form_Topic.
 * Show_Form_Topic creates the TFTopicTemplate dialog on first use, or reuses it, and copies the
 * cell text into it. The grid model receives the edited text only when the dialog ends with OK.
 */
#include "rules/mqtt_editors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/window_style.h"
#include "rules/rule_grid.h"

namespace gui {

namespace mqtt = core::rules::mqtt;

// Builds an editor on the left and a two-column keyword table on the right, each taking half of
// the width, with OK and Cancel below them.
TFTopicTemplate::TFTopicTemplate(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFTopicTemplate"));
    Apply_Window_Style(this);
    resize(720, 420);
    auto* outer = Add_Title_Layout(this, 720, title_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    RE_TopicTemplate = new QTextEdit(this);
    RE_TopicTemplate->setObjectName(QStringLiteral("RE_TopicTemplate"));
    RE_TopicTemplate->setAcceptRichText(false);
    body->addWidget(RE_TopicTemplate, 1);
    // No keywords are known in this build: the table shows one empty row.
    Keywords = new QTableWidget(1, 2, this);
    Keywords->setObjectName(QStringLiteral("SG_Keywords"));
    Keywords->verticalHeader()->hide();
    Keywords->horizontalHeader()->setStretchLastSection(true);
    // Gives the one row an item in each column; only column 0 stays editable, and column 1 loses
    // Qt::ItemIsEditable.
    for (int c = 0; c < 2; ++c) {
        auto* item = new QTableWidgetItem;
        if (c == 1) {
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        Keywords->setItem(0, c, item);
    }
    body->addWidget(Keywords, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // TopicTemplate is still false here, so the first captions are 5300 and 5302; Edit runs
    // Set_Lang again after the caller has set the flag.
    Set_Lang();
}

void TFTopicTemplate::Set_Lang() {
    // TopicTemplate true picks texts 5301 and 5303; false picks 5300 and 5302.
    setWindowTitle(ctx_.Text(TopicTemplate ? 5301 : 5300));
    title_.L_SW_Desc->setText(ctx_.Text(TopicTemplate ? 5303 : 5302));
    Keywords->setHorizontalHeaderLabels({ctx_.Text(5305), ctx_.Text(5306)});
    // The buttons are not kept as members, so they are found by the object names the constructor
    // gave them; renaming either one would make findChild return null here.
    findChild<QPushButton*>(QStringLiteral("Btn_OK"))->setText(ctx_.Text(5307));
    findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->setText(ctx_.Text(5308));
}

// `text` is both input and output: on Cancel or close it is left exactly as it came in.
bool TFTopicTemplate::Edit(QString& text) {
    Set_Lang();
    RE_TopicTemplate->setPlainText(text);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    text = RE_TopicTemplate->toPlainText();
    return true;
}

TFMQTT_Set_Topic::TFMQTT_Set_Topic(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFMQTT_Set_Topic",
                 {5200,
                  5201,
                  {5202, 5203, 5204, 5205, 5206, 5207},
                  {5208, 5209, 5210, 5211, 5212, 5213},
                  {5214, 5215},
                  5223},
                 {.width = 1250}, parent, mqtt::kFile) {
    Add_Grids(rules_owner_,
              {{"TS_MQTT_Publish", &rules_.publish}, {"TS_MQTT_Subscribe", &rules_.subscribe}});
}

void TFMQTT_Set_Topic::Build_Body() {
    for (int g = 0; g < Grid_Count(); ++g) {
        // Grid 0 is the publish list and grid 1 the subscribe list, in the order they were passed
        // to Add_Grids.
        const int template_col = g == 0 ? mqtt::kPubTemplate : mqtt::kSubTemplate;
        View(g)->Set_Dialog_Column(template_col);
        connect(View(g), &QAbstractItemView::doubleClicked, this,
                [this, g, template_col](const QModelIndex& index) {
                    if (index.column() == template_col) {
                        // Model rows count from 0, but Show_Form_Topic takes rows from 1, so a
                        // double click on model row 0 opens row 1.
                        Show_Form_Topic(g, index.row() + 1);
                    }
                });
    }
}

// Set_Template_Dialog may have supplied one already; otherwise one is created once, owned by this
// window, and reused afterwards.
TFTopicTemplate* TFMQTT_Set_Topic::Template_Dialog() {
    if (template_ == nullptr) {
        template_ = new TFTopicTemplate(ctx_, this);
    }
    return template_;
}

void TFMQTT_Set_Topic::Show_Form_Topic(int grid, int row) {
    const int col = grid == 0 ? mqtt::kPubTemplate : mqtt::kSubTemplate;
    TFTopicTemplate* dialog = Template_Dialog();
    dialog->Working_Mode = rules_.Working_Mode;
    dialog->Pub_Sub = grid;
    dialog->TopicTemplate = true;
    RuleGrid* view = Grid(grid);
    // The table is read with a row counted from 1 and the model is written with row - 1. For
    // example, row 3 reads Cell(col, 3) and writes index(2, col). Writing through setData lets the
    // model's change signals reach the grid.
    QString text = QString::fromStdString(view->Table().Cell(col, row));
    if (dialog->Edit(text)) {
        view->Model()->setData(view->Model()->index(row - 1, col), text, Qt::EditRole);
    }
}

}  // namespace gui
