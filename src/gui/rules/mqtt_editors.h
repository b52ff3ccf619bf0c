#pragma once

#include <QDialog>

#include "common/title_panel.h"
#include "rules/mqtt.h"
#include "rules/rule_member.h"

class QTableWidget;
class QTextEdit;

namespace gui {

// The topic or template of one MQTT rule, edited in a box of its own beside the keywords a
// template may use.
class TFTopicTemplate final : public QDialog, public LangWindow {
public:
    TFTopicTemplate(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    // Shows the dialog over `text`; true (and the new text) on OK.
    bool Edit(QString& text);

    int Working_Mode = 1;
    int Pub_Sub = 0;  // 0 publish, 1 subscribe
    bool TopicTemplate = false;

    QTextEdit* RE_TopicTemplate = nullptr;
    QTableWidget* Keywords = nullptr;

private:
    AppContext& ctx_;
    TitlePanel title_;
};

// MQTT topics, MQTT_Set_Topic.xml (step "MQTT Set Topic"): publish and subscribe lists on two
// tabs; a double click on a Template cell opens the template dialog.
class TFMQTT_Set_Topic final : public RuleMember<core::rules::mqtt::MQTTRules> {
public:
    TFMQTT_Set_Topic(AppContext& ctx, QWidget* parent);

    // The dialog created at start-up; without one the window makes its own.
    void Set_Template_Dialog(TFTopicTemplate* dialog) { template_ = dialog; }
    TFTopicTemplate* Template_Dialog();
    // Opens the template dialog over the Template cell of `row` in grid `grid`.
    void Show_Form_Topic(int grid, int row);

protected:
    void Build_Body() override;

private:
    TFTopicTemplate* template_ = nullptr;
};

}  // namespace gui
