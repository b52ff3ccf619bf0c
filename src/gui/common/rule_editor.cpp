/*
 * Base dialog shared by the rule editors. The constructor builds the title panel, the tab widget
 * and six buttons. A subclass then calls Add_Grids with its own tables. Set_Lang fills in every
 * text, and each show event runs the subclass's FormShow. The row buttons act on the active tab's
 * grid through its table, then reload the model and select the row again. OK runs the subclass's
 * check and then Save, and accepts only when both succeed. copied_ holds one flag per grid,
 * marking the grid whose row was copied last to the shared clipboard.
 */
#include "common/rule_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/rule_file.h"
#include "common/rule_grid.h"
#include "common/window_style.h"

namespace gui {

namespace {

// The order matches buttons_ and texts.buttons: OK, Cancel, DelRow, InsRow, CopyRow, PasteRow. The
// connections below rely on these indices.
constexpr const char* kButtonNames[6] = {"Btn_OK",     "Btn_Cancel",  "Btn_DelRow",
                                         "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};

}  // namespace

RuleEditor::RuleEditor(AppContext& ctx, const char* object_name, RuleEditorTexts texts, int width,
                       QWidget* parent)
    : QDialog(parent), ctx_(ctx), texts_(std::move(texts)) {
    setObjectName(QString::fromLatin1(object_name));
    Apply_Window_Style(this);
    // 560 is the starting height; the given width is also the minimum width.
    resize(width, 560);
    setMinimumWidth(width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* title_host = new QWidget(this);
    title_host->setFixedHeight(kTitlePanelHeight);
    // The panel is made 4000 pixels wide on a host of fixed height, so it spans the window at any
    // width without the layout stretching it vertically.
    title_ = Add_Title_Panel(title_host, 4000);
    layout->addWidget(title_host);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PC_Rules"));
    layout->addWidget(pages_, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(kButtonNames[i]));
        // With auto-default off, focusing a button does not make it the dialog's default.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons_[i] = b;
        // The stretch placed before index 2 keeps OK and Cancel on the left and the four row
        // buttons on the right.
        if (i == 2) {
            row->addStretch(1);
        }
        row->addWidget(b);
    }
    layout->addLayout(row);

    connect(buttons_[0], &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    // Cancel rejects at once, and nothing is saved.
    connect(buttons_[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons_[2], &QPushButton::clicked, this, [this] { Btn_DelRowClick(); });
    connect(buttons_[3], &QPushButton::clicked, this, [this] { Btn_InsRowClick(); });
    connect(buttons_[4], &QPushButton::clicked, this, [this] { Btn_CopyRowClick(); });
    connect(buttons_[5], &QPushButton::clicked, this, [this] { Btn_PasteRowClick(); });
}

void RuleEditor::Add_Grids(std::vector<RuleEditorGrid> grids) {
    // views_ and copied_ grow together, one entry per tab, so a tab index is also a grid index for
    // Grid and Row_Copied.
    for (const auto& g : grids) {
        auto* view = new RuleGrid(ctx_, *g.table, pages_);
        auto* page = new QWidget(pages_);
        page->setObjectName(QString::fromLatin1(g.tab_name));
        auto* page_layout = new QVBoxLayout(page);
        page_layout->setContentsMargins(2, 2, 2, 2);
        page_layout->addWidget(view);
        // The tab text stays empty until Set_Lang.
        pages_->addTab(page, QString());
        views_.push_back(view);
        copied_.push_back(false);
    }
}

void RuleEditor::Set_Lang() {
    setWindowTitle(ctx_.Text(texts_.caption));
    title_.L_SW_Desc->setText(ctx_.Text(texts_.description));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setText(ctx_.Text(texts_.buttons[i]));
        buttons_[i]->setToolTip(ctx_.Text(texts_.hints[i]));
    }
    // The loop is bounded by both sizes, so a grid with no entry in texts_.tabs keeps an empty tab
    // label and is not retranslated.
    for (std::size_t i = 0; i < views_.size() && i < texts_.tabs.size(); ++i) {
        pages_->setTabText(static_cast<int>(i), ctx_.Text(texts_.tabs[i]));
        views_[i]->Model()->Retranslate();
    }
}

void RuleEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs after the base handling, on every show event.
    FormShow();
}

void RuleEditor::Refresh_Grids() {
    for (auto* view : views_) {
        view->Refresh();
    }
    // After a reload, no grid's row counts as copied any more.
    std::fill(copied_.begin(), copied_.end(), false);
    pages_->setCurrentIndex(0);
}

void RuleEditor::Report_Load(const core::app::RuleLoadReport& report,
                             const std::filesystem::path& file) {
    if (!report.Complete()) {
        const auto message = core::app::Partly_Loaded_Message(
            ctx_.shell.Text(core::app::kTextFilePartlyLoaded), file);
        ctx_.dialogs.Message(this, MsgKind::Warning, QString::fromStdString(message),
                             MsgButtons::Ok);
    }
}

int RuleEditor::Active_Grid() const {
    // currentIndex is -1 when there is no current tab; the result is clamped to 0.
    return std::max(0, pages_->currentIndex());
}

void RuleEditor::Btn_DelRowClick() {
    RuleGrid* view = Grid(Active_Grid());
    const int row = view->Current_Row();
    // The row number is appended with no separator, so the question text must end the way the
    // sentence needs.
    const QString question = ctx_.Text(texts_.delete_question) + QString::number(row);
    if (ctx_.dialogs.Message(this, MsgKind::Confirmation, question, MsgButtons::YesNo) ==
        MsgAnswer::Yes) {
        view->Table().Delete_Row(row);
        view->Model()->Reload();
        // After a delete, the same row index selects the row that moved up into its place, in
        // column 1.
        view->Set_Current_Cell(1, row);
    }
}

void RuleEditor::Btn_InsRowClick() {
    RuleGrid* view = Grid(Active_Grid());
    const int row = view->Current_Row();
    view->Table().Insert_Row(row, true);
    view->Model()->Reload();
    view->Set_Current_Cell(1, row);
}

void RuleEditor::Btn_CopyRowClick() {
    const int active = Active_Grid();
    Grid(active)->Table().Copy_Row(Grid(active)->Current_Row(), ctx_.shell.clipboard);
    for (std::size_t i = 0; i < copied_.size(); ++i) {
        // The clipboard is shared, so a new copy clears every other grid's flag and marks only the
        // active one.
        copied_[i] = static_cast<int>(i) == active;
    }
}

void RuleEditor::Btn_PasteRowClick() {
    const int active = Active_Grid();
    RuleGrid* view = Grid(active);
    const int row = view->Current_Row();
    // The table gets the row, the clipboard, whether this grid's own row was copied, and a
    // callback that asks whether to overwrite. The table decides when to call the callback.
    const auto result = view->Table().Paste_Row(
        row, ctx_.shell.clipboard, copied_[static_cast<std::size_t>(active)], [this] {
            return ctx_.dialogs.Message(this, MsgKind::Confirmation,
                                        ctx_.Text(core::app::kTextPasteOverwrite),
                                        MsgButtons::YesNo) == MsgAnswer::Yes;
        });
    // kNoText means the paste succeeded; on any other text the error is shown and the grid is not
    // reloaded.
    if (const int text = core::app::Paste_Error_Text(result); text != core::app::kNoText) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(text), MsgButtons::Ok);
        return;
    }
    view->Model()->Reload();
    view->Set_Current_Cell(1, row);
}

void RuleEditor::Btn_OKClick() {
    // On a check failure, the failing tab and cell are selected so the user sees what to correct,
    // and nothing is written.
    if (const auto failure = Controllo_dati()) {
        ctx_.dialogs.Message(this, MsgKind::Error, failure->message, MsgButtons::Ok);
        pages_->setCurrentIndex(failure->grid);
        Grid(failure->grid)->Set_Current_Cell(failure->column, failure->row);
        return;
    }
    // When Save fails, its reason is shown and the dialog stays open.
    const QString failure = Save();
    if (!failure.isEmpty()) {
        ctx_.dialogs.Message(this, MsgKind::Error, failure, MsgButtons::Ok);
        return;
    }
    accept();
}

}  // namespace gui
