/*
 * A dialog that lists the project folders and records which one the user picks, plus a helper that
 * activates that pick afterwards. Each show rebuilds the list and preselects the active project.
 * Moving the highlight, double-clicking or pressing OK leaves the choice in name_conf_, which the
 * caller reads through Name_Conf. Open_Project then activates that name, or no project when the
 * name is empty or its folder is missing.
 */
#include "app/tfopenconf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <system_error>

#include "app/project.h"
#include "common/window_style.h"

namespace gui {

TFOpenConf::TFOpenConf(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFOpenConf"));
    Apply_Window_Style(this);
    resize(377, 351);
    setMinimumSize(300, 220);
    // This window can be resized, so its title panel is given a width of 2000 rather than the
    // window's width.
    title_ = Add_Title_Panel(this, 2000);

    L_List_ = new QLabel(this);
    L_List_->setObjectName(QStringLiteral("L_List"));
    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    Btn_OK_ = new QPushButton(this);
    Btn_OK_->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK_->setAutoDefault(false);
    // Enter opens the highlighted project: the list passes Enter on to the window, whose
    // default button this is.
    Btn_OK_->setDefault(true);
    Btn_Cancel_ = new QPushButton(this);
    Btn_Cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel_->setAutoDefault(false);

    // The highlighted entry is the choice, however it was reached: click, arrow keys, typing.
    connect(ListBox1_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem* /*previous*/) {
                // A null current item, as when the list is emptied, leaves the previous choice in
                // name_conf_.
                if (current != nullptr) {
                    name_conf_ = current->text();
                }
            });
    connect(ListBox1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        name_conf_ = item->text();
        accept();
    });
    connect(Btn_OK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    setWindowTitle(ctx_.Text(200));
    title_.L_SW_Desc->setText(ctx_.Text(201));
    L_List_->setText(ctx_.Text(202));
    Btn_OK_->setText(ctx_.Text(203));
    Btn_Cancel_->setText(ctx_.Text(204));
    ListBox1_->setToolTip(ctx_.Text(205));
    Btn_OK_->setToolTip(ctx_.Text(206));
    Btn_Cancel_->setToolTip(ctx_.Text(207));
}

void TFOpenConf::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list grows with the window; the buttons stay at the bottom right.
    const int w = width();
    const int h = height();
    L_List_->setGeometry(16, kTitlePanelHeight + 8, w - 32, 16);
    // The list takes the height left after the title panel and 80 px: at the minimum height of 220
    // and a panel height P, it gets 140 − P px.
    ListBox1_->setGeometry(16, kTitlePanelHeight + 28, w - 32, h - kTitlePanelHeight - 80);
    // Both buttons sit 40 px above the bottom; OK ends 115 px from the right edge and Cancel 16 px
    // from it.
    Btn_OK_->setGeometry(w - 200, h - 40, 85, 28);
    Btn_Cancel_->setGeometry(w - 101, h - 40, 85, 28);
}

void TFOpenConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFOpenConf::FormShow() {
    const auto names = core::app::List_Projects(ctx_.shell.folders.projects);
    ListBox1_->clear();
    for (const auto& name : names) {
        ListBox1_->addItem(QString::fromStdString(name));
    }
    const std::string active =
        ctx_.shell.Project_Open() ? ctx_.shell.project_path.filename().string() : std::string();
    // Select_Project gives the row to preselect, or nothing; with nothing, name_conf_ keeps what
    // it held.
    if (const auto index = core::app::Select_Project(names, active)) {
        ListBox1_->setCurrentRow(static_cast<int>(*index));
        name_conf_ = QString::fromStdString(names[*index]);
    }
    // The list is what the user came for: arrow keys move its highlight from the start.
    ListBox1_->setFocus(Qt::OtherFocusReason);
}

// An empty name stays empty. A name whose folder is gone, or cannot be checked (is_directory with
// an error code returns false), is cleared, so no project becomes active.
void Open_Project(AppContext& ctx, const QString& name_conf) {
    std::string name = name_conf.toStdString();
    std::error_code ec;
    if (!name.empty() && !std::filesystem::is_directory(ctx.shell.folders.projects / name, ec)) {
        name.clear();
    }
    core::app::Activate_Project(ctx.shell, name);
}

}  // namespace gui
