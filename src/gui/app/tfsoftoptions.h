/*
 * A modal options dialog that shows the language choices one page at a time, the connection and
 * update-check settings, and grid options. Clicks on the slot labels arrive through LangClick, and
 * Btn_NextClick moves between pages. The change_language_ callback given at construction is kept
 * so that a language switch can refresh the texts of every window. In windows.cpp the dialog is
 * opened through the wizard's options action, which reports only whether exec ended in Accepted.
 */
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "lang/lang_list.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace gui {

class ClickLabel;

// Options: language page, connection options with the update check, grid conveniences.
class TFSoftOptions final : public QDialog, public LangWindow {
public:
    // `change_language` refreshes every window's texts (the wizard's Change_Language).
    TFSoftOptions(AppContext& ctx, std::function<void()> change_language, QWidget* parent);

    // Called by Windows::Change_Language for each language change, since this class name is listed
    // in kChangeLanguageOrder.
    void Set_Lang() override;

    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void Btn_OKClick();
    void Btn_NextClick(bool next);
    // Slot k (1 to 6) of the shown page was clicked.
    void LangClick(int k);

    // Returns a reference into this dialog, so it is valid only while the dialog lives.
    const std::string& Language_In_Use() const { return Language_In_Use_; }
    int Show_Page() const { return Show_Page_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int page);
    void Show_Selected_Language();
    QWidget* Build_Language_Page();
    QWidget* Build_Connection_Page();
    QWidget* Build_Settings_Page();

    // Held by reference: the context must outlive the dialog.
    AppContext& ctx_;
    // In windows.cpp this calls the wizard's Change_Language, which reloads the toolkit
    // translations and runs Set_Lang over the windows in kChangeLanguageOrder.
    std::function<void()> change_language_;
    std::vector<std::string> SL_Languages_;
    // Starts at 1 until a page is turned.
    int Show_Page_ = 1;
    std::string Language_In_Use_;
    QString download_url_;

    TitlePanel title_;
    QTabWidget* PC_Options_ = nullptr;
    QLabel* L_Sel_Lang_ = nullptr;
    QLabel* L_Page_Lang_ = nullptr;
    QPushButton* Btn_Prev_ = nullptr;
    QPushButton* Btn_Next_ = nullptr;
    // Sized by core::lang::kLangSlots and value-initialised, so both arrays hold only null
    // pointers until the controls are made.
    std::array<ClickLabel*, core::lang::kLangSlots> I_L_{};
    std::array<ClickLabel*, core::lang::kLangSlots> L_L_{};
    QCheckBox* CB_En_Con_ = nullptr;
    QCheckBox* CB_Update_ = nullptr;
    QPushButton* Btn_Check_Update_ = nullptr;
    QLabel* LL_Check_Update_ = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table_ = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
};

}  // namespace gui
