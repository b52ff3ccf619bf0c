/*
 * An About dialog laid out in code at fixed positions and a fixed size. Its value labels start
 * empty and are filled from product constants each time the dialog is shown. Clicking the logo or
 * the web label opens the home address through the context's dialogs.
 */
#include "app/tfabout.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/profile.h"
#include "app/update_check.h"
#include "common/click_label.h"
#include "common/window_style.h"

namespace gui {

namespace {

constexpr int kWidth = 425;
constexpr int kHeight = 148;

// Passes the view's length, since a string_view need not be terminated.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The parent takes ownership of the label, so Qt deletes it with the dialog.
QLabel* fixed_label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    return label;
}

}  // namespace

TFAbout::TFAbout(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFAbout"));
    Apply_Window_Style(this);
    setWindowTitle(QStringLiteral("About"));

    auto* logo = new ClickLabel(this);
    logo->setObjectName(QStringLiteral("I_Logo"));
    logo->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    logo->setGeometry(12, 12, 64, 64);
    logo->setCursor(Qt::PointingHandCursor);
    logo->On_Click([this] { Open_Home(); });

    fixed_label(this, "L_Software", QStringLiteral("Software Brackwell "), 96, 10);
    L_Desc_ = fixed_label(this, "L_SW_Desc", QString(), 96, 28);
    fixed_label(this, "L_Code_Caption", QStringLiteral("Software Code : "), 96, 50);
    L_Code_ = fixed_label(this, "L_SW_Code", QString(), 220, 50);
    fixed_label(this, "L_Version_Caption", QStringLiteral("Version :"), 96, 68);
    L_Version_ = fixed_label(this, "L_Version", QString(), 220, 68);
    fixed_label(this, "L_Doc_Caption", QStringLiteral("Document Code :"), 96, 86);
    L_Doc_ = fixed_label(this, "L_Doc_Code", QString(), 220, 86);

    auto* web = new ClickLabel(this);
    web->setObjectName(QStringLiteral("L_Web"));
    web->setText(qs(core::app::kMakerWebName));
    web->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    web->setCursor(Qt::PointingHandCursor);
    web->move(96, 112);
    web->On_Click([this] { Open_Home(); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    ok->setGeometry(kWidth - 92, kHeight - 36, 80, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(kWidth, kHeight);
}

void TFAbout::showEvent(QShowEvent* event) {
    // The base handler runs first, then the labels are filled, so every show refreshes them.
    QDialog::showEvent(event);
    FormShow();
}

void TFAbout::FormShow() {
    L_Desc_->setText(qs(core::app::kProductDescription));
    L_Code_->setText(qs(core::app::kSoftwareCode));
    L_Version_->setText(qs(core::app::kProgramVersion));
    L_Doc_->setText(qs(core::app::kDocumentCode));
    // The labels were created empty, so each is resized to its new text before the fixed size is
    // set again.
    for (auto* label : {L_Desc_, L_Code_, L_Version_, L_Doc_}) {
        label->adjustSize();
    }
    setFixedSize(kWidth, kHeight);
}

void TFAbout::Open_Home() {
    // The address is built from the context's web host and the software code.
    ctx_.dialogs.Open_Url(
        qs(core::app::Home_Url(ctx_.web_host.toStdString(), core::app::kSoftwareCode)));
}

}  // namespace gui
