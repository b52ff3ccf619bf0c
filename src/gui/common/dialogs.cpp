#include "common/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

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
    return QMessageBox::NoIcon;
}

QString title_of(MsgKind kind) {
    switch (kind) {
        case MsgKind::Error:
            return QStringLiteral("Error");
        case MsgKind::Warning:
            return QStringLiteral("Warning");
        case MsgKind::Information:
            return QStringLiteral("Information");
        case MsgKind::Confirmation:
            return QStringLiteral("Confirm");
    }
    return {};
}

}  // namespace

MsgAnswer QtDialogs::Message(QWidget* parent, MsgKind kind, const QString& text,
                             MsgButtons buttons) {
    QMessageBox box(icon_of(kind), title_of(kind), text, QMessageBox::NoButton, parent);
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
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        default:
            return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
}

QString QtDialogs::Save_File_Name(QWidget* parent, const QString& folder, const QString& filter) {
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
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        // Qt reads the patterns from the brackets of the label; add them when the label has
        // none of its own.
        out << (label.contains(QLatin1Char('('))
                    ? label
                    : label + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                          QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace gui
