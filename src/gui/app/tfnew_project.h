#pragma once

#include <QDialog>

#include "common/app_context.h"
#include "common/title_panel.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

// Creates a project folder under PROJECTS and makes it the active project.
class TFNew_Project final : public QDialog, public LangWindow {
public:
    TFNew_Project(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AppContext& ctx_;
    TitlePanel title_;
    QLabel* L_Name_ = nullptr;
    QLineEdit* E_New_Proj_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
};

}  // namespace gui
