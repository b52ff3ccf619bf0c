#pragma once

#include <QTranslator>
#include <memory>
#include <string>

namespace gui {

// The toolkit's own texts (standard buttons such as Yes, No, Cancel, the file dialogs) in
// the language of the text table, from the toolkit's installed translations.
class QtTranslations {
public:
    QtTranslations() = default;
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs the translations of `language`, replacing earlier ones; English or a language
    // without installed translations leaves the toolkit's English.
    void Load(const std::string& language);

private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace gui
