#include "params/tfpargen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/profile.h"
#include "common/fit_text.h"
#include "common/window_style.h"
#include "params/category_panel.h"
#include "params/lorawan_tables.h"

namespace gui {

namespace {

using core::params::FieldKind;
using core::params::kLabelOffset;
using core::params::kRowHeight;

constexpr int kGroupLeft = 4;
constexpr int kGroupTop = kTitlePanelHeight + 4;
constexpr int kButtonsHeight = 48;
constexpr int kPanelWidth = 424;
constexpr int kCaptionLeft = 8;
constexpr int kFieldLeft = 200;
constexpr int kFieldWidth = 212;
constexpr int kOctetWidth = 44;
constexpr int kOctetPitch = 54;
constexpr int kBoxPitch = 60;
// What a caption keeps at least when its field grows to the left.
constexpr int kMinCaptionRoom = 120;
// A line edit keeps two pixels each side between its frame and its text, plus the cursor.
constexpr int kEditInnerMargins = 6;

constexpr std::string_view kBand = "CB_LoRa_RF_Band";
constexpr std::string_view kDataRate = "CB_LoRa_DataRate";
constexpr std::string_view kPayload = "E_LoRa_Payload_Size";

// Texts of the error shown when the file could not be replaced.
constexpr int kSaveFailedText = 1107;

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string octet(const std::string& dotted, int k) {
    std::size_t start = 0;
    for (int i = 0; i < k; ++i) {
        start = dotted.find('.', start);
        if (start == std::string::npos) {
            return {};
        }
        ++start;
    }
    return dotted.substr(start, dotted.find('.', start) - start);
}

// List items keep their exact text as data, which is what the file stores and the payload
// lookup matches; the shown text has each tab as one blank, since a tab draws as a wide gap.
void add_item(QComboBox* list, std::string_view item) {
    const QString exact = qs(item);
    list->addItem(QString(exact).replace(QLatin1Char('\t'), QLatin1Char(' ')), exact);
}

// What the key filter of the hexadecimal edits lets through.
bool Hex_Key(QChar ch) {
    const char16_t c = ch.unicode();
    return !ch.isPrint() || c <= 32 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') ||
           (c >= u'a' && c <= u'f');
}

std::string octet_name(const std::string& prefix, int k) {
    std::string n = prefix;
    n.push_back(static_cast<char>('1' + k));
    return n;
}

}  // namespace

TFParGen::TFParGen(AppContext& ctx, QWidget* parent)
    : EditingDialog(ctx, parent),
      ctx_(ctx),
      model_(core::params::Find_Model(core::app::kModelCode)) {
    setObjectName(QStringLiteral("TFParGen"));
    Apply_Window_Style(this);
    setFixedWidth(kClientWidth);
    setMinimumHeight(300);
    resize(kClientWidth, kClientHeight);
    title_ = Add_Title_Panel(this, kClientWidth);

    CPG_Panels_ = new QScrollArea(this);
    CPG_Panels_->setObjectName(QStringLiteral("CPG_Panels"));
    CPG_Panels_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CPG_Panels_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The group goes into the scroll area before its panels are built: every control then
    // takes the window's font and palette as it is created, where handing a built group over
    // would resolve them again on each of several hundred controls.
    group_ = new QWidget;
    group_->setObjectName(QStringLiteral("CPG_Panels_Content"));
    group_layout_ = new QVBoxLayout(group_);
    group_layout_->setContentsMargins(0, 0, 0, 0);
    group_layout_->setSpacing(0);
    group_layout_->setSizeConstraint(QLayout::SetMinimumSize);
    // The group scrolls over the shown panels only: the stretch fills what they leave.
    CPG_Panels_->setWidgetResizable(true);
    CPG_Panels_->setWidget(group_);
    CPG_Panels_->verticalScrollBar()->setSingleStep(kRowHeight);

    Btn_OK_ = new QPushButton(this);
    Btn_OK_->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK_->setAutoDefault(false);
    Btn_Cancel_ = new QPushButton(this);
    Btn_Cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel_->setAutoDefault(false);
    connect(Btn_OK_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);

    FormResize();
    Set_Lang();
    // The wheel scrolls the panel group even over lists, which would otherwise change value.
    CPG_Panels_->viewport()->installEventFilter(this);
}

void TFParGen::Build_Panels() {
    // The panels of the whole family hold several hundred controls, and the program creates
    // every window at start-up: they are built when the window is first shown or one of its
    // controls is first looked up, in the language of that moment.
    if (built_) {
        return;
    }
    built_ = true;
    for (const auto& def : core::params::Panel_Catalogue()) {
        Build_Panel(def);
    }
    group_layout_->addStretch(1);
    // Every panel gets its designed rows once; hidden panels keep this layout.
    Reset_Designed_Values();
    for (auto& p : panels_) {
        p.panel->hide();
        Apply_Layout(p);
    }
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
    for (auto* w : group_->findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

TFParGen& TFParGen::Built() const {
    // Lookups stay const for their callers; the window itself is never a const object.
    auto& self = const_cast<TFParGen&>(*this);
    self.Build_Panels();
    return self;
}

void TFParGen::setVisible(bool visible) {
    // Built before the show, so the panels appear exactly as if built with the window.
    if (visible) {
        Build_Panels();
    }
    QDialog::setVisible(visible);
}

void TFParGen::Build_Panel(const core::params::PanelDef& def) {
    auto* panel = new CategoryPanel(qs(def.name), group_);
    panel->Set_Title(qs(def.caption));
    group_layout_->addWidget(panel);
    PanelWidgets widgets{&def, panel, {}};
    for (const auto& row : def.rows) {
        widgets.rows.push_back(Build_Row(row, panel->Body()));
    }
    panels_.push_back(std::move(widgets));
}

TFParGen::RowWidgets TFParGen::Build_Row(const core::params::RowDef& row, QWidget* body) {
    RowWidgets w;
    const auto name_of = [](const std::string& control) {
        const auto cut = control.find('_');
        return QStringLiteral("L_") +
               qs(cut == std::string::npos ? control : control.substr(cut + 1));
    };
    if (row.check.empty()) {
        w.label = new QLabel(qs(row.caption), body);
        w.label->setObjectName(name_of(row.control));
        w.label->resize(kFieldLeft - kCaptionLeft - 4, kRowHeight - kLabelOffset);
        captions_.emplace(row.control, w.label);
    } else {
        w.check = new QCheckBox(qs(row.caption), body);
        w.check->setObjectName(qs(row.check));
        const int width = row.field == FieldKind::None ? kPanelWidth - 2 * kCaptionLeft
                                                       : kFieldLeft - kCaptionLeft - 4;
        w.check->resize(width, kRowHeight);
        controls_.emplace(row.check, w.check);
        captions_.emplace(row.check, w.check);
        if (!row.control.empty()) {
            captions_.emplace(row.control, w.check);
        }
        connect(w.check, &QCheckBox::toggled, this, [this, box = w.check] { On_Click(box); });
    }

    const auto add_edit = [&](const std::string& name, int left, int width) {
        auto* edit = new QLineEdit(body);
        edit->setObjectName(qs(name));
        edit->resize(width, kRowHeight);
        edit->setProperty("left", left);
        if (row.max_length > 0 || row.hex) {
            // The limit holds for typing only: a longer stored value is loaded whole and
            // reported by the check, never cut. The edit's own length cap would cut it, and
            // moving that cap sets the text anew with the cursor at its end, so the limit and
            // the hexadecimal filter are applied to what each edit inserted.
            // The edit's text rather than the signal's: a text set while an edit is being
            // reported is followed by a late signal carrying the edit's own text.
            edit->setProperty("shown", edit->text());
            connect(edit, &QLineEdit::textChanged, edit,
                    [edit] { edit->setProperty("shown", edit->text()); });
            connect(edit, &QLineEdit::textEdited, edit,
                    [edit, limit = row.max_length, hex = row.hex](const QString&) {
                        Limit_Insertion(edit, limit, hex);
                    });
        }
        edit->setReadOnly(row.read_only);
        controls_.emplace(name, edit);
        w.fields.push_back(edit);
        return edit;
    };
    switch (row.field) {
        case FieldKind::None:
            break;
        case FieldKind::Edit: {
            auto* edit = add_edit(row.control, kFieldLeft, kFieldWidth);
            if (row.hex && row.show_all) {
                // Keys and identifiers read digit by digit, and fixed-width digits take less
                // room than the widest digit of a proportional font: the captions keep theirs.
                QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
                fixed.setPointSize(font().pointSize());
                edit->setFont(fixed);
            }
            if (row.hex) {
                hex_edits_.push_back(edit);
                // Letters show in upper case, whether typed, pasted or loaded.
                connect(edit, &QLineEdit::textChanged, edit, [edit] {
                    const QString text = edit->text();
                    const QString upper = text.toUpper();
                    if (upper != text) {
                        const int cursor = edit->cursorPosition();
                        edit->setText(upper);
                        edit->setCursorPosition(cursor);
                    }
                });
            }
            break;
        }
        case FieldKind::Octets:
            for (int k = 0; k < 4; ++k) {
                auto* edit =
                    add_edit(octet_name(row.control, k), kFieldLeft + k * kOctetPitch, kOctetWidth);
                octet_edits_.push_back(edit);
            }
            break;
        case FieldKind::List: {
            auto* list = new QComboBox(body);
            list->setObjectName(qs(row.control));
            list->resize(kFieldWidth, kRowHeight);
            list->setProperty("left", kFieldLeft);
            for (const auto& item : row.items) {
                add_item(list, item);
            }
            controls_.emplace(row.control, list);
            w.fields.push_back(list);
            connect(list, &QComboBox::currentIndexChanged, this, [this, list] { On_Change(list); });
            break;
        }
        case FieldKind::Boxes:
            for (std::size_t k = 0; k < row.items.size(); ++k) {
                auto* box = new QCheckBox(qs(row.items[k]), body);
                const std::string name = row.control + row.items[k];
                box->setObjectName(qs(name));
                box->resize(kBoxPitch - 4, kRowHeight);
                box->setProperty("left", kFieldLeft + static_cast<int>(k) * kBoxPitch);
                controls_.emplace(name, box);
                w.fields.push_back(box);
                connect(box, &QCheckBox::toggled, this, [this, box] { On_Click(box); });
            }
            break;
    }
    return w;
}

void TFParGen::Apply_Layout(PanelWidgets& p) {
    const auto layout =
        core::params::Layout_Panel(*p.def, [this](std::string_view c) { return Value(c); });
    if (!layout) {
        return;
    }
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        const auto& place = layout->rows[i];
        auto& row = p.rows[i];
        if (row.label) {
            row.label->move(kCaptionLeft, place.top + kLabelOffset);
            row.label->setVisible(place.shown);
        }
        if (row.check) {
            row.check->move(kCaptionLeft, place.top);
            row.check->setVisible(place.shown);
            row.check->setEnabled(place.enabled);
        }
        for (auto* field : row.fields) {
            field->move(field->property("left").toInt(), place.top);
            field->setVisible(place.shown);
            field->setEnabled(place.enabled);
        }
    }
    p.panel->Set_Body_Height(layout->body_height);
}

void TFParGen::Set_Lang() {
    setWindowTitle(ctx_.Text(400));
    title_.L_SW_Desc->setText(ctx_.Text(401));
    Btn_OK_->setText(ctx_.Text(402));
    Btn_OK_->setToolTip(ctx_.Text(404));
    Btn_Cancel_->setText(ctx_.Text(403));
    Btn_Cancel_->setToolTip(ctx_.Text(405));
    for (const auto& p : panels_) {
        Set_Panel_Title(p.panel);
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const auto& def = p.def->rows[i];
            if (def.caption_text == 0) {
                continue;
            }
            const auto& row = p.rows[i];
            const QString hint = ctx_.Text(def.hint_text);
            if (row.check) {
                row.check->setProperty("hint", hint);
            }
            for (auto* field : row.fields) {
                field->setToolTip(hint);
            }
        }
    }
    Fit_Rows();
}

void TFParGen::Fit_Rows() {
    // One column of values: every field of the shown panels starts at one left edge, and the
    // single fields share one width, that of the widest need (a list's widest item, a key's
    // digits). A field wider than the design grows to the left, into the captions' room; the
    // window's width is fixed, so a caption is cut if it must be.
    const auto in_column = [this](const PanelWidgets& p) {
        return tab_panels_.empty() ||
               std::find(tab_panels_.begin(), tab_panels_.end(), p.def->name) != tab_panels_.end();
    };
    int width = kFieldWidth;
    for (const auto& p : panels_) {
        for (std::size_t i = 0; i < p.rows.size() && in_column(p); ++i) {
            const auto& def = p.def->rows[i];
            if (p.rows[i].fields.size() == 1 && def.field != FieldKind::None) {
                width = std::max(width, Field_Width(p.rows[i].fields.front(), def));
            }
        }
    }
    width = std::min(width, kFieldLeft + kFieldWidth - kMinCaptionRoom);
    for (const auto& p : panels_) {
        const int left = in_column(p) ? kFieldLeft + kFieldWidth - width : kFieldLeft;
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const auto& def = p.def->rows[i];
            const auto& row = p.rows[i];
            QWidget* caption = row.label ? static_cast<QWidget*>(row.label) : row.check;
            const int pitch = def.field == FieldKind::Octets  ? kOctetPitch
                              : def.field == FieldKind::Boxes ? kBoxPitch
                                                              : 0;
            for (std::size_t k = 0; k < row.fields.size(); ++k) {
                QWidget* field = row.fields[k];
                const int at = left + static_cast<int>(k) * pitch;
                field->setProperty("left", at);
                if (row.fields.size() == 1 && def.field != FieldKind::None) {
                    field->resize(in_column(p) ? width : kFieldWidth, field->height());
                }
                field->move(at, field->y());
            }
            const QString text =
                def.caption_text == 0 ? qs(def.caption) : ctx_.Text(def.caption_text);
            if (def.field == FieldKind::None) {
                // A check box alone on its row takes what its text needs, up to the row's end.
                caption->resize(std::min(Box_Width(caption, text), Row_End() - kCaptionLeft),
                                caption->height());
            } else if (!row.fields.empty()) {
                caption->resize(left - kCaptionLeft - 4, caption->height());
            }
            Set_Fitting_Text(caption, text,
                             row.check ? row.check->property("hint").toString() : QString());
        }
    }
}

int TFParGen::Row_End() const {
    // The panels fill the scroll area's viewport, beside the scroll bar that is always on.
    const int bar = CPG_Panels_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                      CPG_Panels_->verticalScrollBar());
    return CPG_Panels_->width() - 2 * CPG_Panels_->frameWidth() - bar;
}

int TFParGen::Box_Width(QWidget* box, const QString& text) const {
    const QStyle* style = box->style();
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) + 2 +
           Text_Width(box, text) + 1;
}

int TFParGen::Field_Width(QWidget* field, const core::params::RowDef& def) const {
    // Measured as the field will be drawn, whether or not it was shown before.
    field->ensurePolished();
    const QFontMetrics metrics = field->fontMetrics();
    if (auto* list = qobject_cast<QComboBox*>(field)) {
        // The widest item's need. A list measures its items only while it adjusts to them,
        // and then resizes itself a moment after each change of items, out of the column.
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const int need = list->sizeHint().width();
        list->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        return need;
    }
    if (def.hex && def.show_all && def.max_length > 0) {
        // The widest hexadecimal digit, as many times as the field takes (measured whole,
        // since advances are fractional), and the line edit's inner margins.
        int digits = 0;
        for (const QChar c : QStringLiteral("0123456789ABCDEF")) {
            digits = std::max(digits, metrics.horizontalAdvance(QString(def.max_length, c)));
        }
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth =
            field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        return field->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &option,
                               QSize(digits + kEditInnerMargins, field->height()), field)
            .width();
    }
    return 0;
}

void TFParGen::Order_TAB_Panels() {
    if (model_ == nullptr) {
        return;
    }
    const auto placements =
        core::params::Order_TAB_Panels(*model_, [this](std::string_view c) { return Value(c); });
    tab_panels_.clear();
    int index = 0;
    for (const auto& place : placements) {
        auto* panel = Panel(place.panel);
        if (panel == nullptr) {
            continue;
        }
        group_layout_->removeWidget(panel);
        group_layout_->insertWidget(index++, panel);
        // The number and title text stay with the panel so a language switch re-titles it.
        panel->setProperty("TitleNumber", place.number);
        panel->setProperty("TitleText", place.title_text);
        Set_Panel_Title(panel);
        panel->setProperty("TabOrder", place.tab_position);
        panel->setVisible(place.shown);
        tab_panels_.push_back(place.panel);
    }
    group_layout_->activate();
    Set_Tab_Order();
}

void TFParGen::Set_Panel_Title(CategoryPanel* panel) const {
    const QVariant text = panel->property("TitleText");
    if (text.isValid()) {
        panel->Set_Title(QString::number(panel->property("TitleNumber").toInt()) +
                         QStringLiteral(". ") + ctx_.Text(text.toInt()));
    }
}

void TFParGen::Set_Tab_Order() {
    std::vector<QWidget*> chain;
    for (const auto& name : tab_panels_) {
        const auto* p = Find(name);
        for (const auto& row : p->rows) {
            if (row.check) {
                chain.push_back(row.check);
            }
            chain.insert(chain.end(), row.fields.begin(), row.fields.end());
        }
    }
    chain.push_back(Btn_OK_);
    chain.push_back(Btn_Cancel_);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

void TFParGen::Move_GroupBoxs() {
    if (model_ == nullptr) {
        return;
    }
    for (const auto* def : core::params::RePosition_Objects(*model_)) {
        for (auto& p : panels_) {
            if (p.def == def) {
                Apply_Layout(p);
            }
        }
    }
    // The panels below a grown or shrunk one follow at once.
    group_layout_->activate();
}

void TFParGen::Change_LoRa_DataRate() {
    auto* list = static_cast<QComboBox*>(Control(kDataRate));
    const bool was_loading = loading_;
    loading_ = true;
    list->clear();
    for (auto item : core::params::Data_Rate_Items(Value(kBand))) {
        add_item(list, item);
    }
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    loading_ = was_loading;
    Fit_Rows();
}

void TFParGen::Set_Max_Payload_Size() {
    static_cast<QLineEdit*>(Control(kPayload))
        ->setText(QString::number(core::params::Find_Max_PayLoad(Value(kBand), Value(kDataRate))));
}

void TFParGen::On_Change(QWidget* sender) {
    if (loading_) {
        return;
    }
    const QString name = sender->objectName();
    if (name == qs(kBand)) {
        Change_LoRa_DataRate();
        Set_Max_Payload_Size();
        Move_GroupBoxs();
    } else if (name == qs(kDataRate)) {
        Set_Max_Payload_Size();
    } else if (qobject_cast<QComboBox*>(sender) != nullptr) {
        // Activation method and the mode lists of the other panels change which rows show.
        Move_GroupBoxs();
    }
}

void TFParGen::On_Click(QWidget* /*sender*/) {
    if (!loading_) {
        Move_GroupBoxs();
    }
}

void TFParGen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from the task bar shows again spontaneously: keep the edits.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFParGen::Reset_Designed_Values() {
    for (const auto& p : panels_) {
        for (const auto& row : p.def->rows) {
            if (!row.check.empty()) {
                Set_Control(row.check, "0");
            }
            switch (row.field) {
                case FieldKind::Edit:
                case FieldKind::List:
                    Set_Control(row.control, row.value);
                    break;
                case FieldKind::Octets:
                    for (int k = 0; k < 4; ++k) {
                        Set_Control(octet_name(row.control, k), octet(row.value, k));
                    }
                    break;
                case FieldKind::Boxes:
                    for (const auto& item : row.items) {
                        Set_Control(row.control + item, "0");
                    }
                    break;
                case FieldKind::None:
                    break;
            }
        }
    }
}

void TFParGen::Set_Control(std::string_view control, const std::string& value) {
    QWidget* w = Control(control);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QString text = QString::fromStdString(value);
        edit->setText(text);
        // A value wider than its field shows its start, where a reader begins.
        if (edit->fontMetrics().horizontalAdvance(text) > edit->contentsRect().width() - 8) {
            edit->setCursorPosition(0);
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(value == "1");
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        list->setCurrentIndex(list->findData(QString::fromStdString(value), Qt::UserRole,
                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void TFParGen::FormShow() {
    loading_ = true;
    Reset_Designed_Values();
    const auto& file = ctx_.shell.files.Path(core::params::kParGenFile);
    core::FileReport read;
    const core::params::ParGen values =
        file.empty() ? core::params::ParGen::Defaults() : core::params::Load_ParGen(file, read);
    // The band decides the data-rate items, so it goes first.
    Set_Control(kBand, values["LoRa_RF_Band"]);
    Change_LoRa_DataRate();
    for (const auto& e : core::params::kParGenElements) {
        Set_Control(e.control, values[e.element]);
    }
    loading_ = false;
    Move_GroupBoxs();
    Set_Max_Payload_Size();
    CPG_Panels_->verticalScrollBar()->setValue(0);
    file_guard_.Loaded(this, ctx_, file, read);
}

void TFParGen::Btn_OKClick() {
    core::params::ParGen values = core::params::ParGen::Defaults();
    for (const auto& e : core::params::kParGenElements) {
        values[e.element] = Value(e.control);
    }
    if (const auto failure = core::params::Controllo_Dati(values, ctx_.shell.Text_Table)) {
        ctx_.dialogs.Message(this, MsgKind::Error, QString::fromStdString(failure->message),
                             MsgButtons::Ok);
        return;
    }
    if (!file_guard_.May_Write(this, ctx_)) {
        return;
    }
    const auto& file = ctx_.shell.files.Path(core::params::kParGenFile);
    const std::string failure =
        file.empty() ? std::string("no project is open") : core::params::Save_ParGen(file, values);
    if (!failure.empty()) {
        // The previous file is left as it was; the user keeps the edits and may retry.
        QString message = ctx_.Text(kSaveFailedText);
        message.replace(QStringLiteral("%s"), QString::fromStdString(file.string()));
        ctx_.dialogs.Message(this, MsgKind::Error, message + QString::fromStdString(failure),
                             MsgButtons::Ok);
        return;
    }
    accept();
}

std::string TFParGen::Edit_State() const {
    std::string state;
    for (const auto& e : core::params::kParGenElements) {
        const std::string value = Value(e.control);
        state += std::to_string(value.size()) + ':' + value;
    }
    return state;
}

bool TFParGen::OnKeyPress(QLineEdit* edit, const QString& typed) {
    if (typed.isEmpty() || edit->isReadOnly()) {
        return false;
    }
    // Editing keys (Delete sends code 127, Backspace 8) pass; of the printable characters
    // only the blank and the hexadecimal digits do.
    return !Hex_Key(typed.front());
}

void Limit_Insertion(QLineEdit* edit, int limit, bool hex) {
    const QString before = edit->property("shown").toString();
    const QString after = edit->text();
    // The edit left the text before the cursor's old place and after its new place alone;
    // what lies between was inserted (typed, pasted or dropped).
    const qsizetype cursor = edit->cursorPosition();
    qsizetype tail = after.size() - cursor;
    if (tail > before.size() || !before.endsWith(after.right(tail))) {
        tail = 0;
        while (tail < before.size() && tail < after.size() &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
            ++tail;
        }
    }
    qsizetype head = 0;
    const qsizetype most = std::min(before.size(), after.size()) - tail;
    while (head < most && before[head] == after[head]) {
        ++head;
    }
    QString inserted = after.mid(head, after.size() - head - tail);
    if (hex) {
        inserted.removeIf([](QChar c) { return !Hex_Key(c); });
    }
    if (limit > 0) {
        // A stored value longer than the limit may be shortened but never lengthened.
        const qsizetype room = std::max<qsizetype>(limit, before.size()) - head - tail;
        inserted.truncate(std::max<qsizetype>(room, 0));
    }
    const QString kept = after.left(head) + inserted + after.right(tail);
    if (kept != after) {
        edit->setText(kept);
        edit->setCursorPosition(static_cast<int>(head + inserted.size()));
    }
}

bool TFParGen::KeyPress(QLineEdit* edit, const QString& typed) {
    if (typed != QStringLiteral(".")) {
        return false;
    }
    const std::string name = edit->objectName().toStdString();
    for (const auto& chain : core::params::Dot_Chains()) {
        const auto it = std::find(chain.begin(), chain.end(), name);
        if (it == chain.end() || it + 1 == chain.end()) {
            continue;
        }
        QWidget* next = Control(*(it + 1));
        if (next != nullptr && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
        }
    }
    return true;  // a dot is never inserted
}

bool TFParGen::FormMouseWheel(const QPoint& global_pos, int delta) {
    const QRect group(CPG_Panels_->mapToGlobal(QPoint(0, 0)), CPG_Panels_->size());
    if (!group.contains(global_pos)) {
        return false;
    }
    auto* bar = CPG_Panels_->verticalScrollBar();
    const auto step =
        delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int line = 0; line < QApplication::wheelScrollLines(); ++line) {
        bar->triggerAction(step);
    }
    return true;
}

void TFParGen::FormResize() {
    if (width() != kClientWidth) {
        resize(kClientWidth, height());
    }
    CPG_Panels_->setGeometry(kGroupLeft, kGroupTop, kClientWidth - 2 * kGroupLeft,
                             height() - kGroupTop - kButtonsHeight);
    const int top = height() - kButtonsHeight + 9;
    Btn_OK_->setGeometry(kClientWidth - 200, top, 90, 30);
    Btn_Cancel_->setGeometry(kClientWidth - 100, top, 90, 30);
}

void TFParGen::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (FormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y())) {
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (edit != nullptr) {
            if (std::find(hex_edits_.begin(), hex_edits_.end(), edit) != hex_edits_.end()) {
                return OnKeyPress(edit, typed);
            }
            if (std::find(octet_edits_.begin(), octet_edits_.end(), edit) != octet_edits_.end()) {
                return KeyPress(edit, typed);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

const TFParGen::PanelWidgets* TFParGen::Find(std::string_view name) const {
    for (const auto& p : panels_) {
        if (p.def->name == name) {
            return &p;
        }
    }
    return nullptr;
}

CategoryPanel* TFParGen::Panel(std::string_view name) const {
    const auto* p = Built().Find(name);
    return p ? p->panel : nullptr;
}

QWidget* TFParGen::Control(std::string_view name) const {
    const auto& controls = Built().controls_;
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : it->second;
}

QWidget* TFParGen::Caption(std::string_view control) const {
    const auto& captions = Built().captions_;
    const auto it = captions.find(control);
    return it == captions.end() ? nullptr : it->second;
}

std::string TFParGen::Value(std::string_view control) const {
    QWidget* w = Control(control);
    if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text().toStdString();
    }
    if (const auto* box = qobject_cast<QCheckBox*>(w)) {
        return box->isChecked() ? "1" : "0";
    }
    if (const auto* list = qobject_cast<QComboBox*>(w)) {
        return list->currentIndex() < 0 ? std::string()
                                        : list->currentData().toString().toStdString();
    }
    return {};
}

std::vector<std::string> TFParGen::Tab_Panels() const {
    return Built().tab_panels_;
}

}  // namespace gui
