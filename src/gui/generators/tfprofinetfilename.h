#pragma once

#include <QDialog>
#include <QString>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "generators/output.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

// Composes the GSDML file name: a fixed part, the user's part and the date the window was
// created (the program's start).
class TFProfinetFileName final : public QDialog, public LangWindow {
public:
    TFProfinetFileName(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    void Btn_OK_Click();
    // The composed name of the last OK.
    const QString& Name_File_XML() const { return Name_File_XML_; }

private:
    AppContext& ctx_;
    core::generators::Stamp created_;
    QString Name_File_XML_;
    TitlePanel title_;
    QLabel* L_Select_ = nullptr;
    QLabel* L_Fixed1_ = nullptr;
    QLabel* L_User_ = nullptr;
    QLabel* L_Fixed2_ = nullptr;
    QLabel* L_XML_Fix1_ = nullptr;
    QLineEdit* E_XML_User_ = nullptr;
    QLabel* L_XML_Fix2_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
};

}  // namespace gui
