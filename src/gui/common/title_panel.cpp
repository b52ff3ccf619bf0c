#include "common/title_panel.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

#include "app/profile.h"
#include "common/window_style.h"

namespace gui {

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
    return {code, desc};
}

}  // namespace gui
