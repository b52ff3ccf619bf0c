/*
 * Measures captions and fits them into labels, check boxes, radio buttons and push buttons. shown
 * turns a caption into the characters actually drawn, and Text_Width measures that with the
 * control's font. Text_Room works out the width the style leaves for text. Set_Fitting_Text joins
 * the two: it elides a caption that is too wide and moves the full text into the tooltip.
 */
#include "common/fit_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace gui {

namespace {

// The text as drawn: "&&" is one ampersand, a lone "&" only underlines the next character.
QString shown(const QWidget* control, const QString& text) {
    // A label without a buddy draws every character as it is, so its text is measured unchanged.
    if (qobject_cast<const QLabel*>(control) != nullptr &&
        static_cast<const QLabel*>(control)->buddy() == nullptr) {
        return text;
    }
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "&" that has a next character is skipped and that character is kept, so "&&" gives
        // "&" and "&F" gives "F". A trailing "&" has no next character and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

QString Without_Accelerators(QString caption) {
    // Only doubled ampersands change; a single "&" is left in place.
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

int Text_Width(const QWidget* control, const QString& text) {
    return control->fontMetrics().horizontalAdvance(shown(control, text));
}

int Text_Room(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        // The label's margin is taken off on both sides of its contents rectangle.
        return label->contentsRect().width() - 2 * label->margin();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (button == nullptr) {
        return -1;
    }
    const QStyle* style = button->style();
    if (qobject_cast<const QCheckBox*>(button) != nullptr ||
        qobject_cast<const QRadioButton*>(button) != nullptr) {
        // Check boxes use the indicator and label-spacing metrics, and radio buttons use their
        // exclusive-indicator counterparts.
        const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
        const int indicator = style->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr,
            button);
        const int spacing = style->pixelMetric(
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
            button);
        // The focus frame around the text takes a pixel on each side.
        return button->width() - indicator - spacing - 2;
    }
    // The style's contents rectangle of the button, less the icon and its gap.
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!button->icon().isNull()) {
        // The 4 pixels are the gap between icon and text. For example, an 80-pixel contents
        // rectangle with a 16-pixel icon leaves 80 - 16 - 4 = 60.
        room -= button->iconSize().width() + 4;
    }
    return room;
}

void Set_Fitting_Text(QWidget* control, const QString& text, const QString& hint) {
    const int room = Text_Room(control);
    QString fitted = text;
    QString tip = hint;
    // A negative room means the widget is neither a label nor a button; then no text is set and
    // only the tooltip becomes `hint`.
    if (room >= 0 && Text_Width(control, text) > room) {
        const QString plain = shown(control, text);
        // Eliding works on the drawn text, because the room was compared against the drawn width.
        fitted = control->fontMetrics().elidedText(plain, Qt::ElideRight, room);
        if (qobject_cast<QLabel*>(control) == nullptr) {
            // A button would read a single "&" as an accelerator mark, so every ampersand of the
            // elided text is doubled and drawn literally. A label gets the elided text as it is.
            fitted.replace(QLatin1Char('&'), QStringLiteral("&&"));
        }
        // The tooltip holds the full drawn text, followed by the hint on its own line when there
        // is one.
        tip = hint.isEmpty() ? plain : plain + QLatin1Char('\n') + hint;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(fitted);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(fitted);
    }
    control->setToolTip(tip);
}

}  // namespace gui
