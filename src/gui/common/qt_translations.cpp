/*
 * Keeps at most one toolkit translator installed. Load removes the previous one before trying a
 * new one, and the destructor removes the current one, so the application never holds a translator
 * this object has freed.
 */
#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "lang/lang_list.h"

namespace gui {

QtTranslations::~QtTranslations() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
    }
}

void QtTranslations::Load(const std::string& language) {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        // The old translator is removed before the lookup, so a failed load leaves none installed.
        translator_.reset();
    }
    const auto code = core::lang::Toolkit_Locale(language);
    // An empty locale code installs nothing, and the toolkit's English stays.
    if (code.empty()) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // For example, a code "fr" gives the name "qtbase_fr", looked up in the toolkit's translations
    // folder.
    const QString name = QStringLiteral("qtbase_") +
                         QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    // The translator is kept only when loading succeeds; otherwise it is destroyed at the end of
    // this scope.
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        translator_ = std::move(translator);
    }
}

}  // namespace gui
