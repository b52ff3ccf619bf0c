#pragma once

#include <QString>

class QWidget;

namespace core::lang {
class TextTable;
}

namespace gui {

enum class MsgKind { Error, Warning, Information, Confirmation };
// YesNoDefaultNo: Enter and Escape answer No (for questions whose Yes loses data).
enum class MsgButtons { Ok, YesNo, YesNoCancel, YesNoDefaultNo };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// Every message box and file dialog of the windows goes through this interface: the
// application fills it with the real Qt dialogs, tests with scripted answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MsgAnswer Message(QWidget* parent, MsgKind kind, const QString& text,
                              MsgButtons buttons) = 0;
    // `filter` uses the "Description (*.ext)|*.ext" form; an empty result means cancelled.
    virtual QString Save_File_Name(QWidget* parent, const QString& folder,
                                   const QString& filter) = 0;
    virtual QString Open_File_Name(QWidget* parent, const QString& folder,
                                   const QString& filter) = 0;
    // Opens a web link in the desktop's browser.
    virtual void Open_Url(const QString& url) = 0;
};

// The real dialogs. Message box titles come from the text table when one is given.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(const core::lang::TextTable* texts = nullptr) : texts_(texts) {}

    MsgAnswer Message(QWidget* parent, MsgKind kind, const QString& text,
                      MsgButtons buttons) override;
    QString Save_File_Name(QWidget* parent, const QString& folder, const QString& filter) override;
    QString Open_File_Name(QWidget* parent, const QString& folder, const QString& filter) override;
    void Open_Url(const QString& url) override;

private:
    QString Title(MsgKind kind) const;

    const core::lang::TextTable* texts_;
};

// "Description (*.ext)|*.ext|..." to the ";;"-separated form of the Qt file dialogs.
QString Qt_Filter(const QString& filter);

}  // namespace gui
