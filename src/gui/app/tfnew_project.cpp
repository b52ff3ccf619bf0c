/*
 * A dialog that asks for a new project name, has the project created under the shell's folders
 * and, on success, makes it the active project. Set_Lang fills its texts at construction. Each
 * show clears the name field and gives it focus. Enter in the field and the OK button both run
 * Btn_OKClick, and a refused name keeps the dialog open for another try.
 */
#include "app/tfnew_project.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/project.h"
#include "common/window_style.h"

namespace gui {

TFNew_Project::TFNew_Project(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFNew_Project"));
    Apply_Window_Style(this);
    setFixedSize(331, 162);
    title_ = Add_Title_Panel(this, width());

    L_Name_ = new QLabel(this);
    L_Name_->setObjectName(QStringLiteral("L_Name"));
    L_Name_->setGeometry(16, 62, 300, 16);
    E_New_Proj_ = new QLineEdit(this);
    E_New_Proj_->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj_->setGeometry(16, 82, 299, 22);
    Btn_OK_ = new QPushButton(this);
    Btn_OK_->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK_->setGeometry(136, 120, 85, 28);
    // No button is auto-default, so Enter that the field passes on to the dialog clicks nothing,
    // and Btn_OKClick runs once, from returnPressed.
    Btn_OK_->setAutoDefault(false);
    Btn_Cancel_ = new QPushButton(this);
    Btn_Cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel_->setGeometry(230, 120, 85, 28);
    Btn_Cancel_->setAutoDefault(false);

    connect(E_New_Proj_, &QLineEdit::returnPressed, this, [this] { Btn_OKClick(); });
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    setWindowTitle(ctx_.Text(100));
    title_.L_SW_Desc->setText(ctx_.Text(101));
    L_Name_->setText(ctx_.Text(102));
    Btn_OK_->setText(ctx_.Text(103));
    Btn_Cancel_->setText(ctx_.Text(104));
    E_New_Proj_->setToolTip(ctx_.Text(108));
    Btn_OK_->setToolTip(ctx_.Text(109));
    Btn_Cancel_->setToolTip(ctx_.Text(110));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Each opening starts from an empty field with the cursor in it.
void TFNew_Project::FormShow() {
    E_New_Proj_->clear();
    E_New_Proj_->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    const std::string name = E_New_Proj_->text().toStdString();
    // Create_New_Project returns a text ID when it refuses the name and an empty result when it
    // has created the project.
    if (const auto refusal = core::app::Create_New_Project(ctx_.shell.folders, name)) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(*refusal), MsgButtons::Ok);
        // The name is what must change: the user types on without reaching for it.
        E_New_Proj_->setFocus(Qt::OtherFocusReason);
        E_New_Proj_->selectAll();
        return;
    }
    // Only a project that was created is activated; accept then closes the dialog with a positive
    // result.
    core::app::Activate_Project(ctx_.shell, name);
    accept();
}

}  // namespace gui
