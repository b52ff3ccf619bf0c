#include "common/title_panel.h"

#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/profile.h"
#include "common/window_style.h"

namespace gui {

namespace {

// Keeps the panel across the whole window when the window ends up wider than the panel was
// made (its layout asks for more room, or the user widens it).
class PanelWidth final : public QObject {
public:
    PanelWidth(QFrame* panel, QLabel* desc, QWidget* window, int width)
        : QObject(panel), panel_(panel), desc_(desc), width_(width) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const int width = std::max(width_, static_cast<QWidget*>(watched)->width());
            panel_->resize(width, kTitlePanelHeight);
            desc_->resize(width - 16, desc_->height());
        }
        return false;
    }

private:
    QFrame* panel_;
    QLabel* desc_;
    int width_;
};

}  // namespace

TitlePanel Add_Title_Panel(QWidget* window, int width) {
    auto* panel = new QFrame(window);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setGeometry(0, 0, width, kTitlePanelHeight);
    Set_Background(panel, Qt::white);

    auto* code = new QLabel(panel);
    code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont code_font = window->font();
    code_font.setPointSize(14);
    code_font.setBold(true);
    code->setFont(code_font);
    Set_Text_Colour(code, Qt::darkGray);  // the grey of the design, 128, 128, 128
    code->setText(QString::fromUtf8(core::app::kSoftwareCode.data(),
                                    static_cast<qsizetype>(core::app::kSoftwareCode.size())));
    code->move(8, 4);
    // Every window of the family has this label, with the same text and mostly the same font,
    // and all of them are created at start-up: a font is measured once.
    static QFont measured_font;
    static QSize measured;
    if (measured.isValid() && code_font == measured_font) {
        code->resize(measured);
    } else {
        code->adjustSize();
        measured_font = code_font;
        measured = code->size();
    }

    auto* desc = new QLabel(panel);
    desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont bold = window->font();
    bold.setBold(true);
    desc->setFont(bold);
    desc->setGeometry(8, 30, width - 16, 16);
    new PanelWidth(panel, desc, window, width);
    return {code, desc};
}

QVBoxLayout* Add_Title_Layout(QWidget* window, int width, TitlePanel& title) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 8);
    auto* title_host = new QWidget(window);
    title_host->setFixedHeight(kTitlePanelHeight);
    title = Add_Title_Panel(title_host, width);
    outer->addWidget(title_host);
    return outer;
}

}  // namespace gui
