/*
 * Lays out a collapsible panel by hand rather than with a layout. Title, body height and collapse
 * changes all go through Update_Height, which fixes the panel's height and re-places the header
 * and body. Resizes re-place them at the new width.
 */
#include "params/category_panel.h"

#include <QPushButton>
#include <QResizeEvent>

namespace gui {

CategoryPanel::CategoryPanel(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    header_ = new QPushButton(this);
    header_->setObjectName(name + QStringLiteral("_Header"));
    header_->setFlat(true);
    header_->setFocusPolicy(Qt::NoFocus);
    header_->setStyleSheet(
        QStringLiteral("text-align: left; font-weight: bold; padding-left: 6px;"));
    body_ = new QWidget(this);
    body_->setObjectName(name + QStringLiteral("_Body"));
    // The header click flips the state through Set_Collapsed, so the height is recomputed.
    connect(header_, &QPushButton::clicked, this, [this] { Set_Collapsed(!collapsed_); });
    Update_Height();
}

QString CategoryPanel::Title() const {
    return header_->text();
}

void CategoryPanel::Set_Title(const QString& title) {
    header_->setText(title);
}

void CategoryPanel::Set_Body_Height(int height) {
    body_height_ = height;
    Update_Height();
}

void CategoryPanel::Set_Collapsed(bool collapsed) {
    collapsed_ = collapsed;
    Update_Height();
}

void CategoryPanel::Update_Height() {
    body_->setVisible(!collapsed_);
    // For example, a body height of 100 gives 124 while expanded and 24 while collapsed.
    setFixedHeight(kHeaderHeight + (collapsed_ ? 0 : body_height_));
    Place_Children();
}

void CategoryPanel::Place_Children() {
    header_->setGeometry(0, 0, width(), kHeaderHeight);
    // The body keeps its full height even while collapsed; it is only hidden, so its rows keep
    // their places.
    body_->setGeometry(0, kHeaderHeight, width(), body_height_);
}

void CategoryPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The header and body follow the panel's new width.
    Place_Children();
}

}  // namespace gui
