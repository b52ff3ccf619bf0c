#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/qt_translations.h"

namespace gui {

class TFBrackwelleFirmWare;

// Creates every window once, in the start-up order, and runs their texts routines in the
// language-change order. Windows that are not part of this build yet are skipped.
class Windows {
public:
    explicit Windows(AppContext& ctx);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    TFBrackwelleFirmWare* Wizard() const;
    // The window of that class name, or nullptr when it is not built.
    QWidget* Find(std::string_view class_name) const;
    // Class names of the windows created, in creation order.
    std::vector<std::string_view> Created() const;

    void Change_Language();

private:
    struct Entry {
        std::string_view name;
        QPointer<QWidget> window;
    };
    AppContext& ctx_;
    QtTranslations qt_translations_;
    std::unique_ptr<TFBrackwelleFirmWare> wizard_;
    std::vector<Entry> windows_;
};

// The start-up order of the windows and the order of Change_Language.
extern const std::vector<std::string_view> kCreationOrder;
extern const std::vector<std::string_view> kChangeLanguageOrder;

// Class names of the windows this build carries, in creation order: the ones Windows creates.
// Needs no application object, so tools can list and check names before any window exists.
std::vector<std::string_view> Built_Windows();

}  // namespace gui
