#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/dialogs.h"

namespace test {

// Dialogs for tests: records every message and answers from a script (default: OK/Yes, or
// No where No is the question's default).
class ScriptedDialogs final : public gui::Dialogs {
public:
    struct Shown {
        gui::MsgKind kind;
        QString text;
        gui::MsgButtons buttons;
    };

    QList<Shown> messages;
    QList<gui::MsgAnswer> answers;
    QStringList file_names;
    QStringList opened_urls;
    // The folder and filter of every file dialog asked for.
    QStringList folders;
    QStringList filters;

    gui::MsgAnswer Message(QWidget*, gui::MsgKind kind, const QString& text,
                           gui::MsgButtons buttons) override {
        messages.append({kind, text, buttons});
        if (!answers.isEmpty()) {
            return answers.takeFirst();
        }
        switch (buttons) {
            case gui::MsgButtons::Ok:
                return gui::MsgAnswer::Ok;
            case gui::MsgButtons::YesNoDefaultNo:
                return gui::MsgAnswer::No;
            default:
                return gui::MsgAnswer::Yes;
        }
    }
    QString Save_File_Name(QWidget*, const QString& folder, const QString& filter) override {
        return next_file(folder, filter);
    }
    QString Open_File_Name(QWidget*, const QString& folder, const QString& filter) override {
        return next_file(folder, filter);
    }
    void Open_Url(const QString& url) override { opened_urls.append(url); }

private:
    QString next_file(const QString& folder, const QString& filter) {
        folders.append(folder);
        filters.append(filter);
        return file_names.isEmpty() ? QString() : file_names.takeFirst();
    }
};

}  // namespace test
