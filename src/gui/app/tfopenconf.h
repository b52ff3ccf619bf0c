#pragma once

#include <QDialog>
#include <QString>

#include "common/app_context.h"
#include "common/title_panel.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace gui {

// Lists the projects under PROJECTS and holds the chosen one in Name_Conf.
class TFOpenConf final : public QDialog, public LangWindow {
public:
    TFOpenConf(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    const QString& Name_Conf() const { return name_conf_; }
    QListWidget* ListBox1() const { return ListBox1_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();

    AppContext& ctx_;
    QString name_conf_;
    TitlePanel title_;
    QLabel* L_List_ = nullptr;
    QListWidget* ListBox1_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
};

// After the open window closes with OK: the chosen project becomes active, or none when no
// name was chosen or its folder has gone in the meantime.
void Open_Project(AppContext& ctx, const QString& name_conf);

}  // namespace gui
