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

// The core functions that load, check and save a member's rule set.
template <class Rules>
struct RuleFunctions {
    core::rules::RuleLoadReport (*load)(Rules&, const std::filesystem::path&);
    std::optional<core::rules::RuleFailure> (*check)(const Rules&, const core::lang::TextTable&);
    std::string (*save)(const Rules&, const std::filesystem::path&);
};

// The functions of a rule set whose core goes by the shared names (Load_Rules,
// Controllo_dati, Save_Rules beside the set).
template <class Rules>
RuleFunctions<Rules> Shared_Names() {
    return {&member_detail::load<Rules>, &member_detail::check<Rules>, &member_detail::save<Rules>};
}

// A member whose window is nothing but its core rule set and its file: the show resets the
// set and loads the file, OK runs the set's check and saves it. A set whose core functions
// have names of their own comes with them.
template <class Rules>
class RuleMember : public RuleEditor {
protected:
    RuleMember(AppContext& ctx, const char* object_name, RuleEditorTexts texts,
               RuleEditorLayout layout, QWidget* parent, std::string_view file_name,
               RuleFunctions<Rules> functions = Shared_Names<Rules>())
        : RuleEditor(ctx, object_name, std::move(texts), layout, parent),
          file_name_(file_name),
          functions_(functions) {}

    void FormShow() override {
        rules_.Reset();
        const auto report = functions_.load(rules_, file());
        Refresh_Grids();
        Report_Load(report, file());
    }
    std::optional<core::rules::RuleFailure> Controllo_dati() override {
        return functions_.check(rules_, ctx_.shell.Text_Table);
    }
    QString Save() override { return Save_Result(file(), functions_.save(rules_, file())); }

    std::filesystem::path file() const { return ctx_.shell.files.Path(file_name_); }

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<Rules> rules_owner_ = std::make_shared<Rules>();
    Rules& rules_ = *rules_owner_;

private:
    std::string_view file_name_;
    RuleFunctions<Rules> functions_;
};

}  // namespace gui
