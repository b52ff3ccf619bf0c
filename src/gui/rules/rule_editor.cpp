/*
 * Builds the window shared by the rule editors and runs its shared actions. The constructor only
 * records texts and layout. Add_Grids registers tables from the member's constructor.
 * Build_Controls then creates the title panel, the tab pages, one RuleGrid per registered table
 * and the button row, and calls the member's Build_Body last. The accessors call Build before
 * returning a control, and Grid also attaches the grid's model. OK runs the member's check, the
 * rows-below-list questions, the file guard and Save, in that order, and closes the window only
 * when all of them pass.
 */
#include "rules/rule_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/window_style.h"
#include "rules/rule_grid.h"

namespace gui {

namespace {

// Object names of the six shared buttons, indexed by RuleButton. Their order must match kBtnOK to
// kBtnPasteRow and the slots of buttons_.
constexpr const char* kButtonNames[6] = {"Btn_OK",     "Btn_Cancel",  "Btn_DelRow",
                                         "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};

}  // namespace

// Gives a dialog that is not an editor the same style, modality and title panel as a rule editor.
// The returned layout gets stretch 1, so the caller's controls take the space below the title.
QVBoxLayout* Dialog_Frame(QDialog* dialog, const char* name, int width, int height,
                          TitlePanel& title) {
    dialog->setObjectName(QString::fromLatin1(name));
    Apply_Window_Style(dialog);
    dialog->setModal(true);
    dialog->resize(width, height);
    auto* outer = Add_Title_Layout(dialog, 4000, title);
    // The title panel runs edge to edge; the body keeps clear of the window's sides.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    outer->addLayout(body, 1);
    return body;
}

// No controls exist until Build runs, so Set_Lang and the accessors must cope with an unbuilt
// window. The minimum width equals the declared width, so the window cannot be made narrower than
// the layout asks.
RuleEditor::RuleEditor(AppContext& ctx, const char* object_name, RuleEditorTexts texts,
                       RuleEditorLayout layout, QWidget* parent)
    : BuiltOnShow(ctx, parent), ctx_(ctx), texts_(std::move(texts)), layout_(layout) {
    setObjectName(QString::fromLatin1(object_name));
    Apply_Window_Style(this);
    resize(layout.width, layout.height);
    setMinimumWidth(layout.width);
}

// The aliasing shared_ptr points at one table but shares ownership of the whole rule set. copied_
// gains one flag per grid, keeping it as long as grids_. Only grids registered before
// Build_Controls runs get a view.
void RuleEditor::Add_Grids(const std::shared_ptr<void>& rules, std::vector<RuleEditorGrid> grids) {
    for (const auto& g : grids) {
        grids_.push_back({g.tab_name, std::shared_ptr<core::rules::RuleTable>(rules, g.table)});
        copied_.push_back(false);
    }
}

// Vertical order: title panel, then the body layout holding the page control with stretch 1, then
// the button row.
void RuleEditor::Build_Controls() {
    auto* outer = Add_Title_Layout(this, 4000, title_);

    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(body_, 1);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QString::fromLatin1(layout_.pages_name));
    body_->addWidget(pages_, 1);

    button_row_ = new QHBoxLayout;
    button_row_->setContentsMargins(8, 0, 8, 0);
    // Buttons are created in RuleButton order. A stretch goes in before Delete Row, so OK and
    // Cancel sit on the left and the row buttons on the right. With row_operations off, the four
    // row buttons are still created, placed and connected, only hidden, so buttons_ always holds
    // six pointers.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(kButtonNames[i]));
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons_[i] = b;
        if (i == kBtnDelRow) {
            button_row_->addStretch(1);
        }
        button_row_->addWidget(b);
        if (i >= kBtnDelRow && !layout_.row_operations) {
            b->hide();
        }
    }
    outer->addLayout(button_row_);

    connect(buttons_[kBtnOK], &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(buttons_[kBtnCancel], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons_[kBtnDelRow], &QPushButton::clicked, this, [this] { Btn_DelRowClick(); });
    connect(buttons_[kBtnInsRow], &QPushButton::clicked, this, [this] { Btn_InsRowClick(); });
    connect(buttons_[kBtnCopyRow], &QPushButton::clicked, this, [this] { Btn_CopyRowClick(); });
    connect(buttons_[kBtnPasteRow], &QPushButton::clicked, this, [this] { Btn_PasteRowClick(); });

    // Each declared grid gets its own page holding its RuleGrid. A grid without a tab name hides
    // the whole tab bar. Tab texts are left empty here and are filled in by Set_Lang.
    for (const auto& g : grids_) {
        auto* view = new RuleGrid(ctx_, g.table, pages_);
        auto* page = new QWidget(pages_);
        if (g.tab_name != nullptr) {
            page->setObjectName(QString::fromLatin1(g.tab_name));
        } else {
            pages_->tabBar()->hide();
        }
        auto* page_layout = new QVBoxLayout(page);
        page_layout->setContentsMargins(2, 2, 2, 2);
        page_layout->addWidget(view);
        pages_->addTab(page, QString());
        view->Set_Grid_Events(layout_.grid_events);
        views_.push_back(view);
    }
    // Build_Body runs last, so the member can use View, Body and Add_Button on a complete frame.
    Build_Body();
}

// i indexes views_ directly, so it must be below Grid_Count(); the order is the order given to
// Add_Grids.
RuleGrid* RuleEditor::View(int i) const {
    Build();
    return views_[static_cast<std::size_t>(i)];
}

QTabWidget* RuleEditor::Pages() const {
    Build();
    return pages_;
}

QVBoxLayout* RuleEditor::Body() const {
    Build();
    return body_;
}

QPushButton* RuleEditor::Button(RuleButton b) const {
    Build();
    return buttons_[b];
}

// Attaching is needed before anything reads the view's cells, such as the current row of a grid on
// a tab that has not been shown yet.
RuleGrid* RuleEditor::Grid(int i) const {
    RuleGrid* view = View(i);
    view->Attach();
    return view;
}

QPushButton* RuleEditor::Add_Button(const char* name, Caption caption, Caption hint,
                                    std::function<void()> on_click) {
    Build();
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    // After OK and Cancel, before the stretch that leads the row buttons.
    button_row_->insertWidget(kBtnDelRow + static_cast<int>(extra_.size()), b);
    connect(b, &QPushButton::clicked, this, std::move(on_click));
    // Kept so Set_Lang can set its text again. The insert position above is taken before this
    // push, so the first extra button lands at layout position 2, the second at 3, and both stay
    // ahead of the stretch.
    extra_.push_back({b, caption, hint});
    b->setText(Text(caption));
    b->setToolTip(Text(hint));
    return b;
}

// A design text takes precedence over a number and is shown exactly as written in every language.
// kNoText gives an empty string, which leaves the caption blank or gives no tooltip.
QString RuleEditor::Text(Caption caption) const {
    if (caption.design != nullptr) {
        return QString::fromUtf8(caption.design);
    }
    return caption.text == core::rules::kNoText ? QString() : ctx_.Text(caption.text);
}

// The window caption is set even before the build; every other text needs the built controls. Only
// the first texts_.tabs.size() grids get a tab text. Each model re-signals its headers so that
// they fetch their texts in the new language.
void RuleEditor::Set_Lang() {
    setWindowTitle(ctx_.Text(texts_.caption));
    if (!Built()) {
        return;  // the build gives every control its text
    }
    title_.L_SW_Desc->setText(ctx_.Text(texts_.description));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setText(Text(texts_.buttons[i]));
        buttons_[i]->setToolTip(Text(texts_.hints[i]));
    }
    for (const auto& extra : extra_) {
        extra.button->setText(Text(extra.caption));
        extra.button->setToolTip(Text(extra.hint));
    }
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (i < texts_.tabs.size()) {
            pages_->setTabText(static_cast<int>(i), ctx_.Text(texts_.tabs[i]));
        }
        views_[i]->Model()->Retranslate();
    }
}

// Spontaneous show events come from the window system. Skipping them keeps FormShow, and its
// reload, to programmatic shows.
void RuleEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Build runs first so there are views to refresh. Clearing the flags means Paste_Row is then told
// that no row was copied from any grid of this window.
void RuleEditor::Refresh_Grids() {
    Build();
    for (auto* view : views_) {
        view->Refresh();
    }
    std::fill(copied_.begin(), copied_.end(), false);
    pages_->setCurrentIndex(0);
}

// The grids are refreshed before the report, so any warning appears over grids that already show
// what was loaded.
void RuleEditor::Load_File(const std::filesystem::path& file,
                           const std::vector<core::rules::RuleTable*>& tables) {
    const auto report = core::rules::Load_Rule_File(file, tables);
    Refresh_Grids();
    Report_Load(report, file);
}

void RuleEditor::Report_File(const core::FileReport& report, const std::filesystem::path& file) {
    file_guard_.Loaded(this, ctx_, file, report);
}

// file_guard_ keeps the file report, and May_Write consults it again on OK.
// Missing_Attributes_Message is empty when no rows lack mandatory attributes, and only a non-empty
// message brings up the warning.
void RuleEditor::Report_Load(const core::rules::RuleLoadReport& report,
                             const std::filesystem::path& file) {
    Report_File(report.file, file);
    const auto missing =
        core::rules::Missing_Attributes_Message(ctx_.shell.Text_Table, file, report);
    if (!missing.empty()) {
        ctx_.dialogs.Message(this, MsgKind::Warning, QString::fromStdString(missing),
                             MsgButtons::Ok);
    }
}

// An empty reason yields an empty QString, which Btn_OKClick takes as success.
QString RuleEditor::Save_Result(const std::filesystem::path& file,
                                const std::string& reason) const {
    if (reason.empty()) {
        return {};
    }
    return QString::fromStdString(core::rules::Save_Failure_Message(
        ctx_.shell.Text(core::rules::kTextFileNotSaved), file, reason));
}

// currentIndex is -1 when the page control has no page, so the result is clamped to 0.
int RuleEditor::Active_Grid() const {
    return std::max(0, Pages()->currentIndex());
}

void RuleEditor::Btn_DelRowClick() {
    RuleGrid* view = Grid(Active_Grid());
    const int row = view->Current_Row();
    // Some members' questions place the row number themselves ("%d"); the others end where
    // it goes.
    QString question = ctx_.Text(texts_.delete_question);
    if (question.contains(QStringLiteral("%d"))) {
        question.replace(QStringLiteral("%d"), QString::number(row));
    } else {
        question += QString::number(row);
    }
    if (ctx_.dialogs.Message(this, MsgKind::Confirmation, question, MsgButtons::YesNo) ==
        MsgAnswer::Yes) {
        // The model is reset because the rows have shifted. The cursor goes back to column 1 at
        // the same row number, which now holds the row that followed the deleted one.
        Delete_Table_Row(Active_Grid(), row);
        view->Model()->Reload();
        view->Set_Current_Cell(1, row);
    }
}

void RuleEditor::Btn_InsRowClick() {
    RuleGrid* view = Grid(Active_Grid());
    const int row = view->Current_Row();
    // The insert would push the last row's rule out of the grid: the user makes room first.
    if (view->Table().Last_Row_Holds_Rule()) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(core::rules::kTextInsertDropsRule),
                             MsgButtons::Ok);
        return;
    }
    // The new row takes the current row number, so the cursor stays on it, at column 1.
    Insert_Table_Row(Active_Grid(), row);
    view->Model()->Reload();
    view->Set_Current_Cell(1, row);
}

void RuleEditor::Delete_Table_Row(int grid, int row) {
    Grid(grid)->Table().Delete_Row(row);
}

void RuleEditor::Insert_Table_Row(int grid, int row) {
    Grid(grid)->Table().Insert_Row(row, true);
}

// Copy_Row puts the current row on the shell's clipboard. Afterwards only the active grid's copied
// flag is true, so a later paste can tell whether the clipboard row came from the grid being
// pasted into.
void RuleEditor::Btn_CopyRowClick() {
    const int active = Active_Grid();
    Grid(active)->Table().Copy_Row(Grid(active)->Current_Row(), ctx_.shell.clipboard);
    for (std::size_t i = 0; i < copied_.size(); ++i) {
        copied_[i] = static_cast<int>(i) == active;
    }
}

// Paste_Row receives the active grid's copied flag and a callback it may call to ask about
// overwriting; the callback returns true only on Yes. Paste_Error_Text turns the result into a
// text number, where kNoText means the paste went through. Only in that case is the model reset
// and the cursor put back on the row.
void RuleEditor::Btn_PasteRowClick() {
    const int active = Active_Grid();
    RuleGrid* view = Grid(active);
    const int row = view->Current_Row();
    const auto result = view->Table().Paste_Row(
        row, ctx_.shell.clipboard, copied_[static_cast<std::size_t>(active)], [this] {
            return ctx_.dialogs.Message(this, MsgKind::Confirmation,
                                        ctx_.Text(core::rules::kTextPasteOverwrite),
                                        MsgButtons::YesNo) == MsgAnswer::Yes;
        });
    if (const int text = core::rules::Paste_Error_Text(result); text != core::rules::kNoText) {
        ctx_.dialogs.Message(this, MsgKind::Error, ctx_.Text(text), MsgButtons::Ok);
        return;
    }
    view->Model()->Reload();
    view->Set_Current_Cell(1, row);
}

std::string RuleEditor::Edit_State() const {
    std::string state;
    for (const auto& g : grids_) {
        state += core::rules::Cell_Texts(*g.table);
    }
    return state;
}

// Grids are visited in order, skipping those with no row below their list. Before each question,
// the grid's tab becomes current and the key-column cell of that row is selected. The first No
// stops the loop and keeps the window open.
bool RuleEditor::Confirm_Rows_Below_Lists() {
    for (int g = 0; g < Grid_Count(); ++g) {
        const auto blank = Grid(g)->Table().First_Row_Below_List();
        if (!blank) {
            continue;
        }
        // Show the row that ends the list before asking about it.
        Pages()->setCurrentIndex(g);
        const int key = Grid(g)->Table().Key_Column();
        Grid(g)->Set_Current_Cell(key, *blank);
        // The grid by its tab (a window of two lists asks about each), the row by the number
        // its first column shows.
        QString grid = Pages()->tabBar()->isHidden() ? QString() : Pages()->tabText(g);
        // Removes each & that is not followed by another &, which strips the mnemonic marks and
        // halves doubled ones. For example, "&Inputs" becomes "Inputs" and "R&&W" becomes "R&W".
        grid.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        // *blank is a table row, and adding the schema's row_number_offset gives the number shown
        // in the grid's first column. The grid name is empty when the tab bar is hidden.
        const auto question = core::rules::Rows_Below_List_Question(
            ctx_.shell.Text(core::rules::kTextRowsBelowBlank), grid.toStdString(),
            *blank + Grid(g)->Table().Schema().row_number_offset);
        if (ctx_.dialogs.Message(this, MsgKind::Confirmation, QString::fromStdString(question),
                                 MsgButtons::YesNo) != MsgAnswer::Yes) {
            return false;
        }
    }
    return true;
}

// Checks run in order: the member's check, the rows-below-list questions, the file guard, then
// Save. Any failure returns with the dialog still open, and only full success reaches accept. On a
// check failure the failing grid's tab comes forward and the cell is selected, with the column
// raised to at least 1 because column 0 cannot be edited.
void RuleEditor::Btn_OKClick() {
    if (const auto failure = Controllo_dati()) {
        ctx_.dialogs.Message(this, MsgKind::Error, QString::fromStdString(failure->message),
                             MsgButtons::Ok);
        Pages()->setCurrentIndex(failure->grid);
        Grid(failure->grid)->Set_Current_Cell(std::max(1, failure->column), failure->row);
        return;
    }
    if (!Confirm_Rows_Below_Lists()) {
        return;
    }
    if (!file_guard_.May_Write(this, ctx_)) {
        return;
    }
    const QString failure = Save();
    if (!failure.isEmpty()) {
        ctx_.dialogs.Message(this, MsgKind::Error, failure, MsgButtons::Ok);
        return;
    }
    accept();
}

}  // namespace gui
