#pragma once

#include <QDialog>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/app_context.h"
#include "common/title_panel.h"
#include "editors/opc_ua_search.h"
#include "rules/opc_ua_client.h"
#include "rules/rule_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace gui {

class RuleGrid;

// Adds a server to the OPC UA client's list or modifies one.
class TFOPC_UA_Add_Server final : public QDialog, public LangWindow {
public:
    TFOPC_UA_Add_Server(AppContext& ctx, QWidget* parent);

    void Set_Lang() override;
    void Btn_OKClick();

    int FormType = 1;  // 1 add, 2 modify
    // Modify mode shows this server; OK leaves the dialog's fields here (lists untouched).
    core::rules::opc_ua::TOPC_UA_Server Server;

    QCheckBox* CB_OPC_UA_Server_Enable;
    QLineEdit* E_Server_Add;
    QComboBox* CB_Auth;
    QLineEdit* E_User;
    QLineEdit* E_Pass;
    QPlainTextEdit* RE_Certificate;
    QPlainTextEdit* RE_Priv_Key;
    QComboBox* CB_Sec_Type;
    QComboBox* CB_Sec_Policy;
    QLineEdit* E_Mnemonic;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Shows the fields of the chosen user identity and moves the security boxes below them.
    void Change_Fields();
    // Without message security there is no policy to choose.
    void Check_Authorization();
    core::rules::opc_ua::TOPC_UA_Server fields() const;

    AppContext& ctx_;
    TitlePanel title_;
    std::vector<QLabel*> labels_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Browses one server through the discovery library and lets the user tick its variables for
// the read and write lists.
class TFOPC_UA_Scan_Server final : public QDialog, public LangWindow {
public:
    TFOPC_UA_Scan_Server(AppContext& ctx, QWidget* parent);
    ~TFOPC_UA_Scan_Server() override;

    void Set_Lang() override;

    core::editors::OPC_UA_Server_To_Discover Server;
    // What the last scan found; kept until the next show.
    std::vector<core::editors::OPC_UA_Found_Variable> List_Var;

    RuleGrid* Grid() const { return grid_; }
    const core::rules::RuleTable& Table() const { return table_; }
    // False from the show until the scan has run.
    bool Scan_Done() const { return done_; }
    // The four selection buttons: column kScRead or kScWrite.
    void Select_All(int col, bool on);
    // Where the discovery library is looked for: the application folder.
    std::filesystem::path Library() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Timer_ScanTimer();
    void Show_Variables_List();

    AppContext& ctx_;
    TitlePanel title_;
    // On the heap: the grid shares it.
    std::shared_ptr<core::rules::RuleTable> table_owner_;
    core::rules::RuleTable& table_ = *table_owner_;
    RuleGrid* grid_;
    QLabel* LWaiting;
    QLabel* L_Message;
    QTimer* Timer_Scan;
    std::vector<QPushButton*> buttons_;
    bool done_ = true;
};

// The OPC UA client's servers, each with its read and write variables, OPC_UA_Client.xml (step
// "OPC UA Client Access"). The servers are kept as objects; the variable grids show the lists
// of the selected server and every change in them is stored into it at once.
class TFOPC_UA_Client_Access final : public RuleEditor {
public:
    TFOPC_UA_Client_Access(AppContext& ctx, QWidget* parent);
    ~TFOPC_UA_Client_Access() override;

    void Set_Lang() override;

    // The dialogs created at start-up.
    void Set_Add_Dialog(TFOPC_UA_Add_Server* dialog) { add_ = dialog; }
    void Set_Scan_Dialog(TFOPC_UA_Scan_Server* dialog) { scan_ = dialog; }

    void Add_Server();
    void Modify_Server();
    void Delete_Server();
    void Scan_Server();
    void Btn_AutoPositionClick();

    RuleGrid* Server_Grid() const {
        Build();
        return server_grid_;
    }
    // Selects a server row (from 1) and shows its variables.
    void Select_Server(int row);
    const std::vector<core::rules::opc_ua::TOPC_UA_Server>& Servers() const {
        return OPC_UA_Server_List;
    }

protected:
    void Build_Body() override;
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;
    // The servers with their variables: the variable grids only show one server's lists.
    std::string Edit_State() const override;

private:
    std::filesystem::path file() const;
    // The selected server's index, or -1.
    int selected() const;
    void Show_OPC_UA_Server_List();
    void Show_OPC_UA_Var_List();
    // Save_Variable_in_Read / Save_Variable_in_Write into the server the grids show.
    void Save_Variable(int grid);
    void Append_Scanned(std::vector<core::rules::opc_ua::TOPC_UA_Variable>& list, int col,
                        int question);

    std::vector<core::rules::opc_ua::TOPC_UA_Server> OPC_UA_Server_List;
    // The server whose lists the variable grids show, -1 for none.
    int Ind_Server = -1;
    bool filling_ = false;
    // On the heap: the grids share them (RuleEditor::Add_Grids).
    struct Tables {
        core::rules::RuleTable server, read, write;
    };
    std::shared_ptr<Tables> tables_owner_;
    core::rules::RuleTable& server_table_ = tables_owner_->server;
    core::rules::RuleTable& var_r_ = tables_owner_->read;
    core::rules::RuleTable& var_w_ = tables_owner_->write;
    RuleGrid* server_grid_ = nullptr;
    std::vector<QPushButton*> server_buttons_;  // Add, Delete, Modify, Scan
    TFOPC_UA_Add_Server* add_ = nullptr;
    TFOPC_UA_Scan_Server* scan_ = nullptr;
};

}  // namespace gui
