#pragma once

#include <QDialog>

#include "common/app_context.h"

class QLabel;

namespace gui {

class ClickLabel;

// Product identity, version and the maker's web address. Its texts are fixed.
class TFAbout final : public QDialog {
public:
    TFAbout(AppContext& ctx, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Open_Home();

    AppContext& ctx_;
    QLabel* L_Desc_ = nullptr;
    QLabel* L_Code_ = nullptr;
    QLabel* L_Version_ = nullptr;
    QLabel* L_Doc_ = nullptr;
};

}  // namespace gui
