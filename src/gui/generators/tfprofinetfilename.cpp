/*
 * Dialog that composes a GSDML file name from a fixed leading part, a user-typed middle part and a
 * trailing part derived from a stamp taken once in the constructor. Widgets are placed with
 * absolute geometry on a fixed-size window. Set_Lang fills the translatable texts, while the two
 * fixed-part labels are set once at construction. OK, or Return in the edit, composes the name
 * with the same stamp and accepts. Cancel rejects and leaves the previously composed name
 * unchanged.
 */
#include "generators/tfprofinetfilename.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/window_style.h"
#include "generators/gsdml.h"

namespace gui {

namespace {

// Every label is one line of fixed 16-pixel height, and its object name is set for styling.
QLabel* label(QWidget* parent, const char* name, int left, int top, int width) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(left, top, width, 16);
    return l;
}

}  // namespace

TFProfinetFileName::TFProfinetFileName(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), created_(core::generators::Generation_Stamp()) {
    setObjectName(QStringLiteral("TFProfinetFileName"));
    Apply_Window_Style(this);
    setFixedSize(540, 205);
    // The title panel spans the full fixed width of 540.
    title_ = Add_Title_Panel(this, width());

    L_Select_ = label(this, "L_Select", 16, 62, 508);
    L_Fixed1_ = label(this, "L_Fixed1", 16, 92, 150);
    L_User_ = label(this, "L_User", 200, 92, 150);
    L_Fixed2_ = label(this, "L_Fixed2", 400, 92, 124);
    L_XML_Fix1_ = label(this, "L_XML_Fix1", 16, 117, 180);
    // The constant's bytes are read as Latin-1 using its explicit size.
    L_XML_Fix1_->setText(QString::fromLatin1(core::generators::kGsdmlFixedPart1.data(),
                                             core::generators::kGsdmlFixedPart1.size()));
    E_XML_User_ = new QLineEdit(this);
    E_XML_User_->setObjectName(QStringLiteral("E_XML_User"));
    E_XML_User_->setGeometry(200, 113, 190, 22);
    L_XML_Fix2_ = label(this, "L_XML_Fix2", 400, 117, 124);
    L_XML_Fix2_->setText(QString::fromStdString(core::generators::Gsdml_Fixed_Part2(created_)));

    Btn_OK_ = new QPushButton(this);
    Btn_OK_->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK_->setGeometry(344, 160, 85, 28);
    // With autoDefault off on both buttons, Return in the edit reaches only the returnPressed
    // connection, not also a default button.
    Btn_OK_->setAutoDefault(false);
    Btn_Cancel_ = new QPushButton(this);
    Btn_Cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel_->setGeometry(439, 160, 85, 28);
    Btn_Cancel_->setAutoDefault(false);

    connect(E_XML_User_, &QLineEdit::returnPressed, this, [this] { Btn_OK_Click(); });
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OK_Click(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Called last because it dereferences every widget created above.
    Set_Lang();
}

void TFProfinetFileName::Set_Lang() {
    setWindowTitle(ctx_.Text(4800));
    title_.L_SW_Desc->setText(ctx_.Text(4801));
    L_Select_->setText(ctx_.Text(4802));
    L_Fixed1_->setText(ctx_.Text(4803));
    L_User_->setText(ctx_.Text(4804));
    L_Fixed2_->setText(ctx_.Text(4805));
    Btn_OK_->setText(ctx_.Text(4806));
    Btn_Cancel_->setText(ctx_.Text(4807));
}

void TFProfinetFileName::Btn_OK_Click() {
    // No check is made on the typed part; an empty edit still yields a name built from the fixed
    // parts and the stamp.
    Name_File_XML_ = QString::fromStdString(
        core::generators::Gsdml_File_Name(E_XML_User_->text().toStdString(), created_));
    accept();
}

}  // namespace gui
