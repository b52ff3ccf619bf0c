#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "mbus/crypto.h"
#include "mbus/scan_clock.h"
#include "mbus/scan_frames.h"
#include "mbus/wired.h"
#include "mbus/wireless.h"

namespace core::mbus {

enum class TScanType { saPrimaryAddress, saSecondaryAddress };
enum class TSelectHard { shEthernet, shSerial };
enum class TMBusType { mtWired, mtWireless };

// FResult: idle; scanning or a normal end; the converter did not answer its start-up commands;
// the converter was lost during the search (what was read until then is kept, but the search
// did not cover the bus).
inline constexpr std::int32_t kResultIdle = -1;
inline constexpr std::int32_t kResultNormal = 1;
inline constexpr std::int32_t kResultNoAnalyzer = 2;
inline constexpr std::int32_t kResultConverterLost = 3;

// The two process-wide lists of scanned meters. Locking: one mutex guards both lists. The scan
// worker (wired telegrams) and the socket's receive thread (wireless telegrams) change them only
// while holding it; the window reads copies or runs a short function under it. Nothing that
// calls out (callbacks, sends) runs while it is held.
class Scanned_Meters {
public:
    std::vector<TSlave_MBus> Wired() const;
    wMBus_List Wireless() const;
    void Clear_Wired();
    void Clear_Wireless();

    template <class F>
    auto With_Wired(F&& f) {
        std::lock_guard lock(mutex_);
        return f(wired_);
    }
    template <class F>
    auto With_Wireless(F&& f) {
        std::lock_guard lock(mutex_);
        return f(wireless_);
    }

private:
    mutable std::mutex mutex_;
    std::vector<TSlave_MBus> wired_;
    wMBus_List wireless_;
};

// A manual-reset event: stays set until reset; waiters pass while it is set.
class Manual_Reset_Event {
public:
    explicit Manual_Reset_Event(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    void Set();
    void Reset();
    bool Is_Set() const;
    void Wait();

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

// The M-Bus scan engine: a worker thread running the wired or the wireless state machine one
// step per pass, talking to the converter over UDP. Datagrams arrive on the socket's own
// receive thread.
class TMBusScanDecode {
public:
    // kind 1 search started, 2 one address done, 3 search finished; search 1 primary, 2
    // secondary. `id` is the primary address, or the identification number as sent (its BCD
    // digits read as hexadecimal) in a secondary search. Runs on the worker thread.
    using Slave_List_Callback =
        std::function<void(int kind, std::uint32_t id, int found, int search)>;
    // A telegram was taken for the meter at `index`; `meter` is a copy. Runs on the receive
    // thread, which the worker may be waiting for: it must not call back into the engine (the
    // window queues its effects to its own thread).
    using Wireless_Slave_Callback = std::function<void(std::size_t index, const TSlave_wMBus&)>;

    explicit TMBusScanDecode(Scanned_Meters& lists, Scan_Clock clock = Scan_Clock());
    ~TMBusScanDecode();
    TMBusScanDecode(const TMBusScanDecode&) = delete;
    TMBusScanDecode& operator=(const TMBusScanDecode&) = delete;

    // Refused (false) while a scan runs or when the transport cannot be opened. `address` is the
    // serial device name or the converter's IP address, by `transport`. On the serial transport
    // the port runs at `baudrate`, 8 data bits, `parity` (0 none, 1 even, 2 odd), 1 stop bit, and
    // talks to the meters directly (a local level converter); the wireless scan needs the
    // network transport and is refused on serial.
    bool Start_Scan(TScanType scan_type, TSelectHard transport, Slave_List_Callback callback,
                    bool remote, std::uint8_t fix_c_value, bool fix_c, std::int32_t cut_after,
                    bool snd_nke, bool app_reset, std::int32_t parity, std::int32_t baudrate,
                    const std::string& address);
    bool Start_Scan_Wireless(TSelectHard transport, const std::string& address,
                             Wireless_Slave_Callback callback, bool remote, std::int32_t channel,
                             std::int32_t mode, std::uint16_t port);
    void Stop_Scan() { FStopScan_ = true; }
    void Abort_Scan() { FAbortScan_ = true; }
    // With the RadioCrafts module a meter without a key-table position first gets the next free
    // one (up to 64; none left: refused), whatever the state. The key is then taken only while
    // receiving: the meter uses it from its next telegram on and the module gets it installed.
    // False when refused.
    bool Insert_Wireless_Key(std::size_t index, const Aes_Key& key);

    Manual_Reset_Event& Event_Run() { return event_run_; }
    bool FInScan() const { return FInScan_; }
    std::int32_t FResult() const { return FResult_; }
    // The window clears it when it closes during a scan.
    void Clear_In_Scan() { FInScan_ = false; }
    TRadioModule RadioModule() const { return RadioModule_; }
    bool Wireless_Receive_Message() const { return Wireless_Receive_Message_; }
    std::int32_t Step_Scan() const;
    const Scan_Clock& Clock() const { return clock_; }

private:
    struct Notification {
        int kind;
        std::uint32_t id;
        int found;
        int search;
    };
    class Transport;

    void Run();
    // One step of the wired search, then the converter check when its answers put it in doubt.
    void Wired_Step(std::vector<Notification>& out);
    void Wired_Machine(std::vector<Notification>& out);
    void Wireless_Step();
    // Caller holds machine_mutex_ and has checked that no scan runs.
    bool Begin_Scan(TMBusType type, TSelectHard transport, const std::string& address, bool remote);
    // The closing sequence of both machines: the converter's mode is left (three tries at
    // most), the transport closed, and the wired end notification given when armed.
    void Closing_Step(std::vector<Notification>& out);
    // A wrong or missing converter answer: result 2 and the closing sequence.
    void Fail();
    // A converter command's wait: the expected answer goes on to `next`, anything else fails.
    void Await(std::string_view expected, std::int32_t next);
    // Keeps count of bus exchanges whose outcome puts the converter in doubt: `answer` is the
    // answer taken, null after a time-out; no answer to a broadcast proves nothing.
    void Weigh_Bus_Answer(const Frame* answer, bool broadcast);

    // Clears Answer_Arrived, stamps Start_Send and sends.
    void Send(const Frame& bytes, std::uint32_t timeout_ms);
    bool Timed_Out() const;
    // A copy of the last answer; empty when none arrived since the last send.
    bool Take_Answer(Frame& answer);
    void On_Datagram(const std::uint8_t* data, std::size_t size);
    void Take_Wireless_Telegram(std::span<const std::uint8_t> datagram, TRadioModule module);
    void Pause(std::uint32_t ms) const { clock_.Sleep_Ms(ms); }

    // Wired helpers.
    void Take_Telegram(const Frame& answer, bool& last);
    void Goto_Sec_Advance(std::int32_t level);
    std::int32_t Sec_Level() const;

    // Wireless helpers.
    void Begin_Script(std::vector<Module_Step> steps);
    void Script_Send();
    void Script_Wait();
    void Script_Advance();
    enum class Wait_Result { Waiting, Expected, Other };
    // A wait for a checked answer: a time-out, even with an answer in the same pass, or any
    // other answer is Other.
    Wait_Result Checked_Answer(std::string_view expected);

    Scanned_Meters& lists_;
    Scan_Clock clock_;

    std::atomic<bool> FExit_{false};
    std::atomic<bool> FInScan_{false};
    std::atomic<std::int32_t> FResult_{kResultIdle};
    std::atomic<bool> FStopScan_{false};
    std::atomic<bool> FAbortScan_{false};
    std::atomic<TRadioModule> RadioModule_{TRadioModule::rmTelit};

    // Settings and machine state: guarded by machine_mutex_, which the worker holds for a whole
    // step and the starting and key calls take.
    mutable std::mutex machine_mutex_;
    TScanType ScanType = TScanType::saPrimaryAddress;
    TSelectHard Select_Hardware = TSelectHard::shEthernet;
    std::string IP_Address;
    std::string ComPort;
    std::int32_t Baudrate = 2400;
    std::int32_t Parity = 1;
    bool App_Reset = false;
    bool SND_NKE = false;
    std::int32_t Cut_After = 1;
    bool Fix_C_Field = false;
    std::uint8_t Fix_C_Field_Value = 0;
    std::int32_t wMBusMode = 1;
    std::int32_t wMBusRadioChannel = 0;
    std::int32_t Step_Scan_ = 0;
    std::atomic<std::int32_t> published_step_{0};  // Step_Scan_ after each step, for readers
    bool finish_pending_ = false;  // worker only: clear FInScan after this pass's callbacks
    std::uint32_t TimeOut_Calc = 0;
    std::uint32_t Start_Send = 0;
    std::int32_t ID_Dev_Primary = -1;
    bool ID_Dev_Found = false;
    std::int32_t Num_Frame_Read = 0;
    std::array<std::int32_t, 8> Index_Digits{};  // Index_A .. Index_H
    std::int32_t Index_Device = -1;
    std::int32_t Sec_Add_Next_Step = 1;
    std::int32_t Phase_Scan_Sec_Add = 1;
    std::int32_t Count_Disable_Analyzer = 0;
    std::int32_t Count_Doubtful_Answers = 0;  // bus exchanges in a row without a bus answer
    std::int32_t Count_Probe = 0;             // sends of the converter check
    std::int32_t Probe_Resume_Step = 0;       // state to resume when the converter answers
    bool Enable_Send_In_Last_Step = false;
    std::uint32_t Type_To_Send_In_Last_Step = 0;
    std::int32_t Add_TimeOut = 0;
    TMBusType MBusType = TMBusType::mtWired;
    std::uint16_t Port_Wireless = 502;
    Aes_Key Wireless_Key{};
    std::int32_t Wireless_Key_Index = -1;
    std::int32_t Index_RadioCrafts_Position_Used = 1;
    std::uint32_t Last_Ident = 0;
    std::vector<Module_Step> script_;
    std::size_t script_index_ = 0;
    Slave_List_Callback Update_Slave_List;

    // The wireless callback is read on the receive thread.
    std::mutex callback_mutex_;
    Wireless_Slave_Callback UpdateListWirelessSlave;

    // The answer buffer: the receive thread stores a datagram under answer_mutex_ and then
    // raises Answer_Arrived; the worker reads the buffer only after seeing the flag.
    mutable std::mutex answer_mutex_;
    std::array<std::uint8_t, kAnswerBufferSize> Ans_Array{};
    std::int32_t Ans_Len = 0;
    std::atomic<bool> Answer_Arrived{false};
    std::atomic<bool> Wireless_Receive_Message_{false};
    std::atomic<bool> module_known_{false};  // the converter has named its radio module
    std::atomic<TMBusType> receive_kind_{TMBusType::mtWired};

    Manual_Reset_Event event_run_{"EVENT_SCAN_DECODE_MBUS"};
    std::unique_ptr<Transport> transport_;
    std::thread worker_;
};

}  // namespace core::mbus
