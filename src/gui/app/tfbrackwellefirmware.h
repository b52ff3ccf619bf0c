#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

#include "common/app_context.h"

class QLabel;
class QPushButton;
class QFrame;
class QTimer;

namespace gui {

// The main wizard: the profile's identity, the active project and the column of steps.
class TFBrackwelleFirmWare final : public QWidget, public LangWindow {
public:
    explicit TFBrackwelleFirmWare(AppContext& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;
    // Refreshes the texts of every window; the window registry supplies the routine.
    void Change_Language();
    void Set_Change_Language(std::function<void()> routine) {
        change_language_ = std::move(routine);
    }

    // What a step button runs once its window exists. A button without an action does nothing.
    void Set_Step_Action(const QString& button, std::function<void()> action);
    // The options window: returns true when closed with OK.
    void Set_Options_Action(std::function<bool()> action) { options_action_ = std::move(action); }

    // One handler for every button of the wizard.
    void Btn_Click(QPushButton* button);

    QPushButton* Step_Button(const QString& name) const;
    void Timer_UpdateTimer();
    void L_TolvexClick();
    QTimer* Timer_Update() const { return timer_update_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void Save_Setting();
    void Lay_Out_Header();
    void Create_Step_Buttons();
    void Apply_Profile();
    void Update_Timer_Enabled();

    AppContext& ctx_;
    std::function<void()> change_language_;
    std::function<bool()> options_action_;
    QHash<QString, std::function<void()>> step_actions_;
    QHash<QString, QPushButton*> buttons_;

    QLabel* L_SW_Code_ = nullptr;
    QLabel* L_SW_Desc_ = nullptr;
    QLabel* LL_Update_ = nullptr;
    QLabel* L_Begin_ = nullptr;
    QLabel* L_Name_Conf_ = nullptr;
    QLabel* L_Name_Conf_L2_ = nullptr;
    QLabel* L_Tolvex_ = nullptr;
    QFrame* Shape1_ = nullptr;
    QFrame* Shape2_ = nullptr;
    QList<QLabel*> step_labels_;
    QPushButton* Btn_Info_ = nullptr;
    QPushButton* Btn_Opz_ = nullptr;
    QPushButton* Btn_Close_ = nullptr;
    QTimer* timer_update_ = nullptr;
};

}  // namespace gui
