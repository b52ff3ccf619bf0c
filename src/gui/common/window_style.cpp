/*
 * Palette and geometry helpers shared by the windows. Colours go through palettes, and a widget's
 * Window colour is painted only when autoFillBackground is on, which is why both the background
 * setters turn it on.
 */
#include "common/window_style.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace gui {

void Apply_Window_Style(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(248, 247, 237));
    window->setPalette(palette);
    // Without autoFillBackground, a widget that is not a top-level window would not paint the
    // Window colour.
    window->setAutoFillBackground(true);

    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    // The style hint gives a sans-serif substitute when Verdana is not installed.
    font.setStyleHint(QFont::SansSerif);
    window->setFont(font);
}

void Set_Text_Colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void Set_Background(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void Centre_On_Screen(QWidget* window) {
    // A window with no screen is left where it is.
    if (const QScreen* screen = window->screen()) {
        const QRect free = screen->availableGeometry();
        // For example, a free area of 1920 by 1040 at the origin has its centre at (959, 519), and
        // a 449 by 230 window has its centre at (224, 114), so the window moves to (735, 405).
        window->move(free.center() - window->rect().center());
    }
}

}  // namespace gui
