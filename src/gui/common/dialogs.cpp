/*
 * Shows Qt message boxes and file dialogs behind the Dialogs interface, and maps its enums to Qt
 * icons, buttons and answers.
 */
#include "common/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "lang/text_table.h"

namespace gui {

namespace {

QMessageBox::Icon icon_of(MsgKind kind) {
    switch (kind) {
        case MsgKind::Error:
            return QMessageBox::Critical;
        case MsgKind::Warning:
            return QMessageBox::Warning;
        case MsgKind::Information:
            return QMessageBox::Information;
        case MsgKind::Confirmation:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the four enumerators.
    return QMessageBox::NoIcon;
}

// Titles of the message boxes: "Error", "Warning", "Information" and "Confirm", in that
// order in the text table.
constexpr int kTitleTexts = 1108;

const char* const kEnglishTitles[] = {"Error", "Warning", "Information", "Confirm"};

// Adds an offset to kTitleTexts. For example, Warning gives 1, so its title is text entry 1109.
int title_index(MsgKind kind) {
    switch (kind) {
        case MsgKind::Error:
            return 0;
        case MsgKind::Warning:
            return 1;
        case MsgKind::Information:
            return 2;
        case MsgKind::Confirmation:
            return 3;
    }
    return 0;
}

}  // namespace

MsgAnswer QtDialogs::Message(QWidget* parent, MsgKind kind, const QString& text,
                             MsgButtons buttons) {
    // The box starts with no buttons, and the switch then adds the set that was asked for.
    QMessageBox box(icon_of(kind), Title(kind), text, QMessageBox::NoButton, parent);
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNoDefaultNo:
            // Yes and No as in YesNo, but No is both the default and the escape button, so Enter
            // and Escape both answer No.
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        default:
            // Any other result becomes Ok for an Ok box and Cancel for every other kind.
            return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
}

QString QtDialogs::Title(MsgKind kind) const {
    const int index = title_index(kind);
    if (texts_ != nullptr) {
        return QString::fromStdString((*texts_)[kTitleTexts + index]);
    }
    // With no text table, the fixed English titles are used, at the same index.
    return QString::fromLatin1(kEnglishTitles[index]);
}

QString QtDialogs::Save_File_Name(QWidget* parent, const QString& folder, const QString& filter) {
    // DontConfirmOverwrite stops the Qt dialog from asking about an existing file.
    return QFileDialog::getSaveFileName(parent, QString(), folder, Qt_Filter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::Open_File_Name(QWidget* parent, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, Qt_Filter(filter));
}

void QtDialogs::Open_Url(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

QString Qt_Filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Reads the parts in label/pattern pairs. A trailing label with no pattern is dropped, and an
    // empty filter yields an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        // Qt reads the patterns from the brackets of the label; add them when the label has
        // none of its own.
        out << (label.contains(QLatin1Char('('))
                    ? label
                    : label + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                          QLatin1Char(')'));
    }
    // Several pairs are joined with ";;", the separator Qt uses between filters.
    return out.join(QStringLiteral(";;"));
}

}  // namespace gui
