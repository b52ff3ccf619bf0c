/*
 * Tests the fleet update. This covers reading a device list from CSV, turning each row into that
 * device's parameters by the parameter window's rules, the progress log that records finished
 * devices, the reachability check, the decision to recompile an image, and whole runs.
 * Scripted_Echo answers echo requests from a fixed list of outcomes. FleetRun prepares a project,
 * a master folder and a work folder, and runs without contact, so every step up to the transfer
 * runs but nothing is sent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>

#include "device/fleet.h"
#include "device/headless_update.h"
#include "device/image_pair.h"
#include "params/lorawan_tables.h"
#include "params/pargen.h"
#include "support/builtin_texts.h"
#include "support/temp_dir.h"

namespace {

using namespace core::device;
using namespace std::chrono_literals;

// Built once on first use and shared by every test.
const core::lang::TextTable& Texts() {
    static const auto texts = test::Builtin_Texts();
    return texts;
}

TEST(FleetCsv, ReadsDevicesAndTheirValues) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The same two devices written as different tools write CSV files.
    const Case cases[] = {
        {"plain",
         "address,LoRa_Device_Address,Eth_Conn_Device_Name\n"
         "127.0.34.1,0000AB01,north\n"
         "127.0.34.2,0000AB02,south\n"},
        {"spreadsheet",
         "\xEF\xBB\xBF"
         "address;LoRa_Device_Address;Eth_Conn_Device_Name\r\n"
         "127.0.34.1;0000AB01;north\r\n"
         "\r\n"
         "127.0.34.2;0000AB02;south\r\n"},
        {"quoted and spaced",
         " address , LoRa_Device_Address,Eth_Conn_Device_Name\n"
         " 127.0.34.01 , 0000AB01 ,\"north\"\n"
         "127.0.34.2,0000AB02,\"south\"\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = Parse_Fleet_Csv(c.text, "plant.csv", Texts());
        ASSERT_EQ(list.error, "");
        ASSERT_EQ(list.devices.size(), 2U);
        EXPECT_EQ(list.devices[0].address, "127.0.34.1");
        EXPECT_EQ(list.devices[1].address, "127.0.34.2");
        using Values = std::vector<std::pair<std::string, std::string>>;
        // values keeps the columns other than address, in header order.
        EXPECT_EQ(list.devices[1].values,
                  (Values{{"LoRa_Device_Address", "0000AB02"}, {"Eth_Conn_Device_Name", "south"}}));
    }
    // Quotes keep separators, blanks, line breaks and doubled quotes.
    const auto quoted = Parse_Fleet_Csv(
        "Eth_Conn_Device_Name,address\n\" a,\"\"b\"\"\nc \",127.0.34.3\n", "plant.csv", Texts());
    ASSERT_EQ(quoted.error, "");
    ASSERT_EQ(quoted.devices.size(), 1U);
    EXPECT_EQ(quoted.devices[0].values[0].second, " a,\"b\"\nc ");
    EXPECT_EQ(quoted.devices[0].line, 2);
}

TEST(FleetCsv, RefusesTheWholeListBeforeAnythingRuns) {
    const std::pair<std::string, std::string> cases[] = {
        {"address,LoRa_AppKey\n127.0.34.1,00\n",
         "Error!!! The column LoRa_AppKey of plant.csv is not an element of the communication "
         "parameters, or appears twice: nothing was started"},
        {"address,Ethernet_IP4,Ethernet_IP4\n127.0.34.1,5,6\n",
         "Error!!! The column Ethernet_IP4 of plant.csv is not an element of the communication "
         "parameters, or appears twice: nothing was started"},
        {"Ethernet_IP4\n5\n", "Error!!! plant.csv has no column address: nothing was started"},
        {"", "Error!!! plant.csv has no column address: nothing was started"},
        {"address,Ethernet_IP4\n127.0.34.1,5\n127.0.34.2\n",
         "Error!!! Line 3 of plant.csv holds 1 fields, its header 2: nothing was started"},
        {"address\n127.0.34.1\n127.0.34.256\n",
         "Error!!! Line 3 of plant.csv: 127.0.34.256 is not an IPv4 address: nothing was started"},
        {"address\n127.0.34.1\n\n127.0.34.001\n",
         "Error!!! Line 4 of plant.csv lists the device 127.0.34.1 a second time (first on line "
         "2): nothing was started"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const auto list = Parse_Fleet_Csv(text, "plant.csv", Texts());
        EXPECT_EQ(list.error, message);
        EXPECT_TRUE(list.devices.empty());
    }
}

Fleet_Device Device(std::vector<std::pair<std::string, std::string>> values) {
    return {2, "127.0.34.1", std::move(values)};
}

// Each device's values go in as the parameter window would take them when typed, and its own
// check runs over the result.
TEST(FleetParameters, TakesWhatTheWindowTakes) {
    const auto base = core::params::ParGen::Defaults();
    const auto eu868 = core::params::Data_Rate_Items("EU868");
    ASSERT_GE(eu868.size(), 4U);

    auto p = Device_Parameters_Of(
        base,
        Device({{"LoRa_DataRate", std::string(eu868[3])},
                {"LoRa_Network_Session_Key", "00112233445566778899aabbccddeeff"},
                {"LoRa_RF_Band", "EU868"},
                {"Ethernet_IP4", "77"}}),
        Texts());
    ASSERT_TRUE(p.values) << p.error;
    EXPECT_EQ((*p.values)["LoRa_RF_Band"], "EU868");
    // The band is chosen before the data rate, whatever the column order.
    EXPECT_EQ((*p.values)["LoRa_DataRate"], eu868[3]);
    // The payload size follows from the band and the data rate, not from the list.
    EXPECT_EQ((*p.values)["LoRa_Payload_Size"],
              std::to_string(core::params::Find_Max_PayLoad("EU868", eu868[3])));
    // Hexadecimal keys are accepted in lowercase and stored in uppercase.
    EXPECT_EQ((*p.values)["LoRa_Network_Session_Key"], "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ((*p.values)["Ethernet_IP4"], "77");

    // Choosing another band selects that band's first data rate, as the window does.
    p = Device_Parameters_Of(base, Device({{"LoRa_RF_Band", "EU868"}}), Texts());
    ASSERT_TRUE(p.values) << p.error;
    EXPECT_EQ((*p.values)["LoRa_DataRate"], eu868[0]);

    // The payload field is read-only: its own value is taken, no other.
    const auto payload = base["LoRa_Payload_Size"];
    EXPECT_TRUE(
        Device_Parameters_Of(base, Device({{"LoRa_Payload_Size", payload}}), Texts()).values);
}

TEST(FleetParameters, RefusesWhatTheWindowWouldNotTake) {
    const auto base = core::params::ParGen::Defaults();
    const auto as923 = core::params::Data_Rate_Items("AS923");
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::string message;
    };
    // Builds the message for a value that the field's input would not accept.
    const auto refused = [](const std::string& value, const std::string& element) {
        return "Error!!! The value \"" + value + "\" cannot be entered in " + element +
               " of the communication parameters";
    };
    // Texts a field cannot hold are refused as typed: 33 key digits, a 9-digit address, a
    // 32-character name, a band the window does not list, or a payload size other than the current
    // one. Values that pass are then range-checked, failing with the window's own messages.
    const Case cases[] = {
        // The key filter drops every character but the hexadecimal digits.
        {{{"LoRa_Network_Session_Key", "0011223344556677889-AABBCCDDEEFF"}},
         refused("0011223344556677889-AABBCCDDEEFF", "LoRa_Network_Session_Key")},
        {{{"LoRa_Application_Key", "G0112233445566778899AABBCCDDEEFF"}},
         refused("G0112233445566778899AABBCCDDEEFF", "LoRa_Application_Key")},
        // The field takes 32 characters.
        {{{"LoRa_Application_Key", key + "0"}}, refused(key + "0", "LoRa_Application_Key")},
        {{{"LoRa_Device_Address", "000000001"}}, refused("000000001", "LoRa_Device_Address")},
        {{{"Eth_Conn_Device_Name", std::string(32, 'x')}},
         refused(std::string(32, 'x'), "Eth_Conn_Device_Name")},
        {{{"LoRa_RF_Band", "CN470"}}, refused("CN470", "LoRa_RF_Band")},
        // A data rate of the project's band that the newly chosen band does not list.
        {{{"LoRa_RF_Band", "EU868"}, {"LoRa_DataRate", std::string(as923[6])}},
         refused(std::string(as923[6]), "LoRa_DataRate")},
        {{{"Eth_Conn_DHCP_Cable", "yes"}}, refused("yes", "Eth_Conn_DHCP_Cable")},
        {{{"Eth_Conn_DHCP_WiFi", "1"}}, refused("1", "Eth_Conn_DHCP_WiFi")},
        {{{"LoRa_Payload_Size", "7"}}, refused("7", "LoRa_Payload_Size")},
        // The window's own check.
        {{{"PROFIBUS_ID_Device", "0"}}, "Error PROFIBUS!! ID Device must be between 1 and 125"},
        {{{"Ethernet_IP4", "300"}}, "Error Ethernet!! IP Address 4 must be between 0 and 255"},
        {{{"LoRa_LNCHECK", "61"}}, "Error LoRa!! LNCHECK must be between 5 and 60 minutes"},
    };
    // Each case must fail with exactly its message, and no parameter set is returned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto p = Device_Parameters_Of(base, Device(c.values), Texts());
        EXPECT_FALSE(p.values);
        EXPECT_EQ(p.error, c.message);
    }
}

TEST(FleetLog, OnlySuccessesWithTheirImageCountAsDone) {
    // Fields in order: address, result, seconds, bytes, error, image.
    Device_Outcome ok{"127.0.34.1", Device_Result::Ok, 1.2345, 13312, "", "aa11"};
    Device_Outcome failed{"127.0.34.2", Device_Result::Failed, 3.0, 0, "Error \"x\"\n", "bb22"};
    Device_Outcome skipped{"127.0.34.3", Device_Result::Skipped, 0.1, 0, "", "cc33"};
    const auto line = Log_Line(ok);
    // Seconds are written with three decimals, so 1.2345 becomes 1.235, and an empty error is
    // written as null.
    EXPECT_EQ(line,
              "{\"address\":\"127.0.34.1\",\"result\":\"ok\",\"seconds\":1.235,\"bytes\":13312,"
              "\"error\":null,\"image\":\"aa11\"}");
    // The round trip keeps the quotes and the line break in the error text.
    const auto back = Parse_Log_Line(Log_Line(failed));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->error, failed.error);
    EXPECT_EQ(back->result, Device_Result::Failed);

    // A run killed in the middle of a line leaves a torn last line; it is passed over.
    const std::string log = line + "\n" + Log_Line(failed) + "\nnot json\n" + Log_Line(skipped) +
                            "\n{\"address\":\"127.0.34.9\",\"result\":\"ok\",\"ima";
    // Only the Ok line yields a done entry, as an address and image pair. The failed, skipped,
    // non-JSON and torn lines give none.
    const auto done = Done_Devices(log);
    EXPECT_EQ(done, (std::set<std::pair<std::string, std::string>>{{"127.0.34.1", "aa11"}}));
}

// Echo replies in a scripted order.
class Scripted_Echo : public EchoClient {
public:
    explicit Scripted_Echo(std::deque<EchoOutcome> script) : script_(std::move(script)) {}
    // Each call counts as a request. Once the script is used up, the call waits the whole timeout
    // it is given and reports Timeout, so silence takes real time.
    EchoOutcome Echo(const std::string&, std::chrono::milliseconds timeout) override {
        ++requests;
        if (script_.empty()) {
            std::this_thread::sleep_for(timeout);
            return EchoOutcome::Timeout;
        }
        auto next = script_.front();
        script_.pop_front();
        return next;
    }
    int requests = 0;

private:
    std::deque<EchoOutcome> script_;
};

TEST(HeadlessUpdate, EchoCheckAsTheUpdateWindowDoesIt) {
    using E = EchoOutcome;
    struct Case {
        std::deque<E> script;
        Reach reach;
        int requests;
    };
    // Answered needs two replies, and a timeout in between just costs one more request. Error and
    // NoMeans end the check at once with their own result.
    const Case cases[] = {
        {{E::Reply, E::Reply, E::Reply}, Reach::Answered, 2},
        {{E::Timeout, E::Reply, E::Reply}, Reach::Answered, 3},
        // One answer, then silence until the time is up: the device counts as not found.
        {{E::Reply}, Reach::Not_Found, -1},
        {{E::Error}, Reach::Bad_Address, 1},
        {{E::Timeout, E::NoMeans}, Reach::No_Means, 2},
    };
    for (const auto& c : cases) {
        Scripted_Echo echo(c.script);
        EXPECT_EQ(Check_Reachable(echo, "127.0.34.1", 20ms, 200ms), c.reach);
        // -1 leaves the count unchecked, since how many timeouts fit before time runs out depends
        // on timing.
        if (c.requests >= 0) {
            EXPECT_EQ(echo.requests, c.requests);
        }
    }
}

TEST(HeadlessUpdate, CompilesOnlyWhenTheImageIsMissingOrOlderThanItsFiles) {
    test::TempDir dir;
    const auto project = dir / "Plant";
    std::filesystem::create_directory(project);
    ASSERT_EQ(core::params::Save_ParGen(project / "ParGen.xml", core::params::ParGen::Defaults()),
              "");
    // With no image yet a compile is needed; Compile_Project gives nullopt when it succeeds.
    EXPECT_TRUE(Image_Needs_Compile(project));
    ASSERT_EQ(Compile_Project(project, Texts()), std::nullopt);
    EXPECT_FALSE(Image_Needs_Compile(project));

    // Setting the parameter file 2 s after bank1.bin makes it newer than the image. Moving it 10 s
    // back afterwards leaves it older than the freshly compiled image.
    const auto later = std::filesystem::last_write_time(project / "bin" / "bank1.bin") + 2s;
    std::filesystem::last_write_time(project / "ParGen.xml", later);
    EXPECT_TRUE(Image_Needs_Compile(project));
    ASSERT_EQ(Compile_Project(project, Texts()), std::nullopt);
    std::filesystem::last_write_time(project / "ParGen.xml", later - 10s);
    EXPECT_FALSE(Image_Needs_Compile(project));

    // A bank that no longer matches its pair record is compiled again.
    test::Write_File(project / "bin" / "bank2.bin", std::string(8192, '\0'));
    std::filesystem::last_write_time(project / "bin" / "bank2.bin", later + 10s);
    EXPECT_TRUE(Image_Needs_Compile(project));

    // A damaged rule file stops the compilation with its message.
    test::Write_File(project / "LoRaWAN_SetAccess.xml", "<LoRaWAN_SetAccess>");
    // The rule file holds only an unclosed opening tag, and the message names the file.
    const auto failure = Compile_Project(project, Texts());
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("LoRaWAN_SetAccess.xml"), std::string::npos) << *failure;
}

// Without contact (a dry run) the whole road before the transfer runs for every device: the
// window's rules, the copy, the compilation, the checks.
class FleetRun : public ::testing::Test {
protected:
    // Sets up a project with default parameters and an unrelated notes file, a master folder
    // holding a 1000-byte simulator file, and a work folder. Contact is off, so runs are dry.
    void SetUp() override {
        std::filesystem::create_directories(project_);
        std::filesystem::create_directories(master_);
        test::Write_File(master_ / "SimX9M31.sim", std::string(1000, '\x5A'));
        ASSERT_EQ(
            core::params::Save_ParGen(project_ / "ParGen.xml", core::params::ParGen::Defaults()),
            "");
        test::Write_File(project_ / "notes.txt", "kept");
        setup_.update.texts = &Texts();
        setup_.update.master = master_;
        setup_.update.lock_folder = dir_.path();
        setup_.update.contact = false;
        setup_.work_folder = dir_ / "work";
        std::filesystem::create_directory(setup_.work_folder);
    }

    Fleet_List List(const std::string& csv) {
        auto list = Parse_Fleet_Csv(csv, "plant.csv", Texts());
        EXPECT_EQ(list.error, "");
        return list;
    }

    test::TempDir dir_;
    std::filesystem::path project_ = dir_ / "Plant";
    std::filesystem::path master_ = dir_ / "MASTER";
    Fleet_Setup setup_;
};

TEST_F(FleetRun, DryRunChecksAndCompilesEveryDeviceAndLeavesTheProjectAlone) {
    // Device 2's address holds a G, which is not a hexadecimal digit, and device 4's Ethernet_IP4
    // of 300 is out of range. Both fail; the others are checked.
    const auto list = List(
        "address,Ethernet_IP4,LoRa_Device_Address\n"
        "127.0.34.1,11,0000AB01\n127.0.34.2,12,0000AB0G\n127.0.34.3,13,0000AB03\n"
        "127.0.34.4,300,0000AB04\n127.0.34.5,15,0000AB05\n");
    const auto before = test::Read_File(project_ / "ParGen.xml");
    std::atomic<int> reported{0};
    setup_.jobs = 2;
    // The counter is atomic because two jobs run at once.
    setup_.finished = [&](const Device_Outcome&) { ++reported; };
    const auto outcomes = Run_Fleet(project_, list, setup_);
    ASSERT_EQ(outcomes.size(), 5U);
    const Device_Result expected[] = {Device_Result::Checked, Device_Result::Failed,
                                      Device_Result::Checked, Device_Result::Failed,
                                      Device_Result::Checked};
    std::set<std::string> images;
    // Outcomes come back in list order, whatever order the jobs finish in.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].address, list.devices[i].address);
        EXPECT_EQ(outcomes[i].result, expected[i]) << outcomes[i].error;
        if (expected[i] == Device_Result::Checked) {
            images.insert(outcomes[i].image);
        }
    }
    EXPECT_NE(outcomes[1].error.find("LoRa_Device_Address"), std::string::npos);
    EXPECT_EQ(outcomes[3].error, "Error Ethernet!! IP Address 4 must be between 0 and 255");
    // Every device has an image of its own.
    EXPECT_EQ(images.size(), 3U);
    EXPECT_EQ(reported, 5);
    // The project's parameter file is unchanged, the project gets no bin folder, and the work
    // folder is left empty.
    EXPECT_EQ(test::Read_File(project_ / "ParGen.xml"), before);
    EXPECT_FALSE(std::filesystem::exists(project_ / "bin"));
    EXPECT_TRUE(std::filesystem::is_empty(setup_.work_folder));

    // A device whose image an earlier run already put in is skipped.
    setup_.done = {{"127.0.34.3", outcomes[2].image}, {"127.0.34.5", "another image"}};
    const auto again = Run_Fleet(project_, list, setup_);
    EXPECT_EQ(again[2].result, Device_Result::Skipped);
    // A done entry with another image does not skip the device: it is checked again.
    EXPECT_EQ(again[4].result, Device_Result::Checked);
}

// A device elsewhere than on this computer must answer the echo first; nothing is sent otherwise.
TEST_F(FleetRun, AFailedEchoCheckSendsNothing) {
    const std::pair<EchoOutcome, std::string> cases[] = {
        {EchoOutcome::Error, "Error!!! Check the Ip Address"},
        {EchoOutcome::NoMeans, "Error!!! This computer cannot send an ICMP echo"},
    };
    for (const auto& [echo_outcome, message] : cases) {
        Scripted_Echo echo({echo_outcome});
        // A copy of the update settings, with contact on and the scripted echo, used for this case
        // only.
        auto setup = setup_.update;
        setup.contact = true;
        setup.echo = &echo;
        Device_Job job;
        job.project = project_;
        job.address = "192.0.2.1";
        const auto outcome = Update_Device_From_Project(job, setup);
        EXPECT_EQ(outcome.result, Device_Result::Failed);
        EXPECT_TRUE(outcome.error.starts_with(message)) << outcome.error;
        // One failing echo ends the check, and no bytes are sent.
        EXPECT_EQ(echo.requests, 1);
        EXPECT_EQ(outcome.bytes, 0U);
        // The update step compiled the project's image before it checked the device.
        EXPECT_EQ(Check_Device_Image_Pair(project_).state, Pair_State::Matched);
    }
}

TEST_F(FleetRun, AStoppedRunStartsNoFurtherDevice) {
    const auto list = List("address\n127.0.34.1\n127.0.34.2\n127.0.34.3\n");
    std::atomic<bool> stop{false};
    setup_.stop = &stop;
    // With one job and finished setting stop, the first device completes and the rest never start,
    // yet each keeps its own address in the outcomes.
    setup_.jobs = 1;
    setup_.finished = [&](const Device_Outcome&) { stop = true; };
    const auto outcomes = Run_Fleet(project_, list, setup_);
    EXPECT_EQ(outcomes[0].result, Device_Result::Checked);
    EXPECT_EQ(outcomes[1].result, Device_Result::Not_Started);
    EXPECT_EQ(outcomes[2].result, Device_Result::Not_Started);
    EXPECT_EQ(outcomes[2].address, "127.0.34.3");
}

}  // namespace
