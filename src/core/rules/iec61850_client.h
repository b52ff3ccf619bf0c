#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/project_file.h"
#include "lang/text_table.h"
#include "readers/scl_reader.h"
#include "rules/rule_check.h"
#include "rules/rule_table.h"

// The IEC 61850 client's selection (IEC_61850_Client.xml): the servers' SCL files, copied into
// the project's ICD_Catalog folder, and the data attributes and data sets picked from their
// models. Rows come only from the models, so the tables grow and shrink with the selection.
namespace core::rules::iec61850_client {

inline constexpr std::string_view kFile = "IEC_61850_Client.xml";
inline constexpr std::string_view kCatalogFolder = "ICD_Catalog";
inline constexpr int kPositionMax = 1399;

inline constexpr int kTextRowPrefix = 4952;
// A catalogue file that is gone or unreadable at load: its device is kept without a tree.
inline constexpr int kTextCatalogFileMissing = 1120;
inline constexpr int kTextCatalogOverwrite = 1121;
inline constexpr int kTextSclUnreadable = 1122;

// Variables grid ACG_DA.
inline constexpr int kIndex = 1;
inline constexpr int kBType = 2;
inline constexpr int kFC = 3;
inline constexpr int kReference = 4;
inline constexpr int kStartByte = 5;
inline constexpr int kNumByte = 6;
inline constexpr int kIPAddress = 7;
inline constexpr int kPort = 8;
inline constexpr int kOnChange = 9;
inline constexpr int kOnCMD = 10;
inline constexpr int kOnTimer = 11;
inline constexpr int kTime = 12;
inline constexpr int kPosition = 13;
inline constexpr int kStartBit = 14;
inline constexpr int kReadWrite = 15;
inline constexpr int kConvertion = 16;
inline constexpr int kMoltFact = 17;
inline constexpr int kMnemonic = 18;

// Data-set grid ACG_DataSet.
inline constexpr int kDsIndex = 1;
inline constexpr int kDsReference = 2;
inline constexpr int kDsGooseName = 3;
inline constexpr int kDsEnGoose = 4;
inline constexpr int kDsIPAddress = 5;
inline constexpr int kDsPort = 6;
inline constexpr int kDsTime = 7;
inline constexpr int kDsMnemonic = 8;

// Member grid ACG_DS_Vars.
inline constexpr int kMbBType = 1;
inline constexpr int kMbReference = 2;
inline constexpr int kMbPosition = 3;
inline constexpr int kMbStartBit = 4;
inline constexpr int kMbConvertion = 5;
inline constexpr int kMbMoltFact = 6;
inline constexpr int kMbMnemonic = 7;

const GridSchema& DA_Schema();
const GridSchema& DataSet_Schema();
const GridSchema& Members_Schema();

// The settings of one member of a selected data set. bType and Reference are the member's,
// kept as texts so that a member whose model is gone (its SCL file missing) is saved as read.
struct TDataSet_DA {
    const readers::TIEC_DA* Select_DA = nullptr;
    std::string bType;
    std::string Reference;
    std::string Position;
    std::string bitAddress;
    std::string conversion;
    std::string multFactor;
    std::string Mnemonic;

    bool operator==(const TDataSet_DA& other) const;
};

struct TDataSet {
    const readers::TIEC_DataSet* Select_DataSet = nullptr;  // none: not in the device's model
    std::vector<TDataSet_DA> List_DAs;
};

// An SCL file the user added under a name the catalogue folder does not hold yet, or chose to
// replace the catalogue's file with: the folder takes it only when the selection is saved, so
// a window left without OK leaves the catalogue as it was.
struct PendingCatalogFile {
    std::string name;   // the file name in the catalogue folder
    std::string bytes;  // the file as it was read when added
};

// What the window holds between its show and its OK.
struct ClientSelection {
    ClientSelection();
    ClientSelection(const ClientSelection&) = delete;
    ClientSelection& operator=(const ClientSelection&) = delete;

    // In device-list order; a device's number is its place here.
    std::vector<std::unique_ptr<readers::TIEC_Device>> List_IEC_Dev;
    RuleTable variables;  // ACG_DA
    RuleTable datasets;   // ACG_DataSet
    RuleTable members;    // ACG_DS_Vars: the members of List_DataSet[DataSet_Row_Select - 1]
    std::vector<TDataSet> List_DataSet;  // one per data-set row
    int DataSet_Row_Select = 0;          // 0: no data-set row shown
    char separator = ',';                // the user's decimal separator, for Mult Fact
    // Catalogue files that the next save writes, at most one per name.
    std::vector<PendingCatalogFile> Pending_Catalog;

    // Empty tables (one blank row each), no devices.
    void Reset(char decimal_separator);
    void Reset();
};

// What a load could not take over: devices whose catalogue file is gone or unreadable (they
// stay in the list by name, without a model, so that the rows keep their device numbers).
struct ClientLoadReport {
    bool file_found = false;
    bool unreadable = false;  // damaged: nothing loaded, and the file must be kept
    FileReport file;          // what the read found, with the reason of a damaged file
    std::vector<std::string> missing_files;
};

ClientLoadReport Load_Client(ClientSelection& sel, const std::filesystem::path& project_dir);
// The same from the file's bytes in memory; the devices still come from `project_dir`.
ClientLoadReport Load_Client_Text(ClientSelection& sel, std::string_view text,
                                  const std::filesystem::path& project_dir);
std::string Client_Document(const ClientSelection& sel);
// Writes the selection's pending catalogue files, then replaces the file atomically; empty on
// success, else the reason. Nothing is changed unless every file can be written.
std::string Save_Client(const ClientSelection& sel, const std::filesystem::path& project_dir);

// Start Byte and Num Byte by basic type: fixed (and read-only) for the numeric types, left
// editable with their values for the others, on every row of the list.
void Apply_Byte_Range(RuleTable& variables);

// The catalogue copy of an SCL file.
std::filesystem::path Catalog_File(const std::filesystem::path& project_dir,
                                   const std::filesystem::path& source);
// Whether the catalogue holds a file of `source`'s name, or will once the selection is saved:
// Add IEC Device then asks whether to overwrite it.
bool In_Catalog(const ClientSelection& sel, const std::filesystem::path& project_dir,
                const std::filesystem::path& source);
// Add IEC Device, the question answered: a new name or `overwrite` takes `source` as the
// catalogue's file (written by the next save), otherwise the catalogue's file stays; the device
// is read from the file the catalogue is to hold and appended to the list.
std::optional<readers::SclError> Add_Catalog_Device(ClientSelection& sel,
                                                    const std::filesystem::path& project_dir,
                                                    const std::filesystem::path& source,
                                                    bool overwrite);
// Removes device `number` unless a row refers to it; later devices move down by one, and so
// do the rows' Index values; a pending catalogue file no device reads any more is dropped.
// False when nothing was removed.
bool Remove_Device(ClientSelection& sel, int number);

// Add Var: a row for the attribute or the data set of device `device`; gives the row.
int Add_Var(ClientSelection& sel, int device, const readers::TIEC_DA& da);
int Add_DataSet(ClientSelection& sel, int device, const readers::TIEC_DataSet& data_set);
// Remove Var: deletes the row (the last remaining row is only cleared).
void Remove_Var(ClientSelection& sel, int row);
void Remove_DataSet(ClientSelection& sel, int row);

// Shows the members of a data-set row in the member grid (0: none).
void Show_Members(ClientSelection& sel, int row);
// Writes the member grid's cells back to the settings of the data set shown.
void Store_Members(ClientSelection& sel);

// A message text with its "%s" replaced by `value` (or `value` after a blank when it has none).
std::string Fill_Placeholder(std::string text, std::string_view value);
// Text 1120 naming the devices' files that could not be read at load.
std::string Missing_Files_Message(const lang::TextTable& texts, const ClientLoadReport& report);

// Controllo_dati: the variables table, every row with a bType.
std::optional<RuleFailure> Controllo_dati(const ClientSelection& sel, const lang::TextTable& texts);

}  // namespace core::rules::iec61850_client
