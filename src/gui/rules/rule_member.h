#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "rules/rule_editor.h"

namespace gui {

namespace member_detail {

// Found by argument-dependent lookup in the member's core namespace; called from here, where
// the window's own Controllo_dati does not hide them.
template <class Rules>
std::optional<core::rules::RuleFailure> check(const Rules& rules,
                                              const core::lang::TextTable& texts) {
    return Controllo_dati(rules, texts);
}

template <class Rules>
core::rules::RuleLoadReport load(Rules& rules, const std::filesystem::path& file) {
    return Load_Rules(rules, file);
}

template <class Rules>
std::string save(const Rules& rules, const std::filesystem::path& file) {
    return Save_Rules(rules, file);
}

}  // namespace member_detail

// A member whose window is nothing but its core rule set and its file: the show resets the
// set and loads the file, OK runs the set's check and saves it.
template <class Rules>
class RuleMember : public RuleEditor {
protected:
    RuleMember(AppContext& ctx, const char* object_name, RuleEditorTexts texts,
               RuleEditorLayout layout, QWidget* parent, std::string_view file_name)
        : RuleEditor(ctx, object_name, std::move(texts), layout, parent), file_name_(file_name) {}

    void FormShow() override {
        rules_.Reset();
        const auto report = member_detail::load(rules_, file());
        Refresh_Grids();
        Report_Load(report, file());
    }
    std::optional<core::rules::RuleFailure> Controllo_dati() override {
        return member_detail::check(rules_, ctx_.shell.Text_Table);
    }
    QString Save() override { return Save_Result(file(), member_detail::save(rules_, file())); }

    std::filesystem::path file() const { return ctx_.shell.files.Path(file_name_); }

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<Rules> rules_owner_ = std::make_shared<Rules>();
    Rules& rules_ = *rules_owner_;

private:
    std::string_view file_name_;
};

}  // namespace gui
