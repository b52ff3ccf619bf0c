/*
 * Scans M-Bus meters with a worker thread that steps either the wired or the wireless state
 * machine once per pass, while one asio I/O thread owns the UDP socket and the serial port and
 * hands every received answer to On_Datagram. Both machines share a one-slot answer: Send clears
 * Answer_Arrived and stamps the start tick, On_Datagram fills the slot with the first answer after
 * that, and each wait state polls Take_Answer or Timed_Out. Start_Scan and Start_Scan_Wireless set
 * the parameters under machine_mutex_ and open the transport through Begin_Scan. Closing_Step
 * leaves the converter's mode and closes the transport, and Run clears FInScan_ only once the last
 * notifications are delivered. During reception, wireless telegrams go from the I/O thread
 * straight into the wireless list and its callback.
 */
#include "mbus/scan_engine.h"

#include <algorithm>
#include <future>

#include <termios.h>

#include <asio.hpp>

#include "mbus/serial_frames.h"

namespace core::mbus {

namespace {

// States of the wired machine. The secondary search has one advance and one wait state per
// digit: the digit's level (1 to 8) is added to the base state less one.
enum Wired_State : std::int32_t {
    // The order is used: states below wsProbe are the search that the converter check may
    // interrupt, and every state below wsClosing is cut short by an abort.
    wsStart,
    wsWaitAnalyzer,
    wsSetBaud,
    wsWaitDone,
    wsPrimaryStart,
    wsPrimaryWait,
    wsNextAddress,
    wsReset,
    wsResetWait,
    wsSndNke,
    wsSndNkeWait,
    wsReqUd2,
    wsReqUd2Wait,
    wsSecStart,
    wsSecNkeFD,
    wsSecNkeFDWait,
    wsSecResetFF,
    wsSecResetFFWait,
    wsSecNkeFF,
    wsSecNkeFFWait,
    wsSecDigitReset,
    wsSecAdvance,
    // This leaves eight advance states, wsSecAdvance to wsSecAdvance + 7, one per digit; level 3
    // advances in wsSecAdvance + 2 and waits in wsSecWait + 2.
    wsSecWait = wsSecAdvance + 8,
    // The read states follow the eight wait states, so the range tests in Wired_Machine and
    // Sec_Level stay exact.
    wsSecRead = wsSecWait + 8,
    wsSecReadWait,
    // The check states lie above the search, so Wired_Step never starts a check while one is
    // already running or the scan is closing.
    wsProbe,
    wsProbeWait,
    // From here on, the steps belong to Closing_Step, which both machines share.
    wsClosing,
    wsDisable,
    wsDisableWait,
    wsFinish,
};

// The wireless states use the same Step_Scan_ as the wired ones; they all lie below wsClosing, so
// the test Step_Scan_ < wlClosing and the shared closing cases work for both.
enum Wireless_State : std::int32_t {
    wlStart,
    wlWaitConfiguration,
    wlType,
    wlWaitType,
    wlModuleSend,
    wlModuleWait,
    wlReception,
    wlKeyStart,
    // The closing sequence is the wired machine's, with the configuration-mode command.
    wlClosing = wsClosing,
};

// Clock milliseconds slept after each machine step while a scan runs; kIdlePass is the sleep
// between passes when no scan runs.
constexpr std::uint32_t kScanPass = 40;
constexpr std::uint32_t kIdlePass = 10;
// Number of disable commands sent in all before closing goes on without a confirmation.
constexpr int kDisableTries = 3;
constexpr std::int32_t kDigits = 8;
// On the network the converter answers every frame it passes to the bus: the meters' answer, or
// "NO_SLAVE" when none came. This many exchanges in a row with silence or bytes that are no
// answer from the bus (meters colliding can do that a few times) make the engine ask the
// converter its own baud-rate command; a converter that fails that many tries has been lost.
constexpr std::int32_t kDoubtfulAnswers = 3;
// Converter checks sent before the converter is counted as lost.
constexpr std::int32_t kProbeTries = 2;

}  // namespace

// ---- Scanned meters and the run event ----

std::vector<TSlave_MBus> Scanned_Meters::Wired() const {
    // The list is returned by value, so the caller gets a copy taken under the lock.
    std::lock_guard lock(mutex_);
    return wired_;
}

wMBus_List Scanned_Meters::Wireless() const {
    std::lock_guard lock(mutex_);
    return wireless_;
}

void Scanned_Meters::Clear_Wired() {
    std::lock_guard lock(mutex_);
    wired_.clear();
}

void Scanned_Meters::Clear_Wireless() {
    std::lock_guard lock(mutex_);
    wireless_.clear();
}

// The flag stays set until Reset, so every waiter passes; notifying after the lock is released
// lets a woken waiter take the mutex at once.
void Manual_Reset_Event::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

// No notification is needed, since waiters only wait for the flag to become true.
void Manual_Reset_Event::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Manual_Reset_Event::Is_Set() const {
    std::lock_guard lock(mutex_);
    return set_;
}

// Returns at once when the flag is already set; the predicate makes spurious wake-ups wait again.
void Manual_Reset_Event::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
}

// ---- Transport: the UDP socket and the serial port, served by one I/O thread ----

class TMBusScanDecode::Transport {
public:
    using Receiver = std::function<void(const std::uint8_t*, std::size_t)>;

    // Members start in declaration order and thread_ is declared last, so io_.run() starts only
    // after every member exists; the work guard keeps run() from returning while nothing is
    // pending.
    explicit Transport(Receiver receiver)
        : receiver_(std::move(receiver)),
          work_(asio::make_work_guard(io_)),
          socket_(io_),
          serial_(io_),
          thread_([this] { io_.run(); }) {}

    // Closing is done on the I/O thread, before the guard is dropped and the context stopped, so
    // no handler is still running when the thread is joined.
    ~Transport() {
        Call([this] {
            close_socket();
            close_serial();
            return true;
        });
        work_.reset();
        io_.stop();
        thread_.join();
    }

    // Opens the socket bound to `port` unless it is already open with that binding; a binding
    // to another port is replaced. Port 0 always binds a fresh free port: a socket left bound
    // to the wireless port keeps receiving meter telegrams, which a wired scan would take for
    // the converter's answers.
    bool Activate_Udp(std::uint16_t port) {
        // The body runs on the I/O thread, so the socket is never touched at the same time as its
        // receive handler.
        return Call([this, port] {
            if (socket_.is_open()) {
                asio::error_code ec;
                const auto local = socket_.local_endpoint(ec);
                // An open socket on the requested nonzero port is kept, together with its receive
                // loop, which is already running.
                if (!ec && port != 0 && local.port() == port) {
                    return true;
                }
                close_socket();
            }
            asio::error_code ec;
            socket_.open(asio::ip::udp::v4(), ec);
            // Address reuse is asked for only when binding a fixed port.
            if (!ec && port != 0) {
                socket_.set_option(asio::socket_base::reuse_address(true), ec);
            }
            if (!ec) {
                socket_.set_option(
                    asio::socket_base::receive_buffer_size(static_cast<int>(kReceiveBufferSize)),
                    ec);
            }
            if (!ec) {
                socket_.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), port), ec);
            }
            if (ec) {
                close_socket();
                return false;
            }
            // The receive loop starts once per opened socket and re-arms itself after each
            // datagram.
            receive();
            return true;
        });
    }

    void Deactivate() {
        Call([this] {
            close_socket();
            close_serial();
            return true;
        });
    }

    // Opens the port at `baud`, 8 data bits, `parity` (0 none, 1 even, 2 odd), 1 stop bit,
    // bytes with a parity or framing error marked in the input, and starts reading answers.
    // `quiet_gap` is the silence that ends an answer.
    bool Open_Serial(const std::string& device, std::int32_t baud, std::int32_t parity,
                     std::chrono::microseconds quiet_gap) {
        return Call([this, device, baud, parity, quiet_gap] {
            // Closing first ends any pending read and quiet timer on the old port.
            close_serial();
            asio::error_code ec;
            serial_.open(device, ec);
            using sp = asio::serial_port;
            const Serial_Line line = Serial_Line_For(baud, parity);
            // Only 'E' and 'O' select parity; any other value gives none.
            const auto kind = line.parity == 'E'   ? sp::parity::even
                              : line.parity == 'O' ? sp::parity::odd
                                                   : sp::parity::none;
            if (!ec) {
                serial_.set_option(sp::baud_rate(line.baud), ec);
            }
            if (!ec) {
                serial_.set_option(sp::character_size(static_cast<unsigned>(line.data_bits)), ec);
            }
            if (!ec) {
                serial_.set_option(sp::parity(kind), ec);
            }
            if (!ec) {
                serial_.set_option(sp::stop_bits(sp::stop_bits::one), ec);
            }
            if (!ec) {
                serial_.set_option(sp::flow_control(sp::flow_control::none), ec);
            }
            // Error marking is set after the asio options, which would otherwise be applied over
            // it.
            if (!ec && !mark_errors(kind != sp::parity::none)) {
                ec = asio::error::invalid_argument;
            }
            if (ec) {
                close_serial();
                return false;
            }
            // The gap is at least 1000 µs: a requested 300 µs gives 1000 µs.
            quiet_gap_ = std::max(quiet_gap, std::chrono::microseconds(1000));
            assembler_.Clear();
            read_serial();
            return true;
        });
    }

    void Send_Udp(const std::string& ip, std::uint16_t port, Frame bytes) {
        // The send is only queued: Send_Udp returns before the datagram goes out, and any error is
        // seen only as a time-out.
        asio::post(io_, [this, ip, port, bytes = std::move(bytes)] {
            asio::error_code ec;
            const auto address = asio::ip::make_address_v4(ip, ec);
            if (ec || !socket_.is_open()) {
                return;  // nothing is sent: the wait times out
            }
            // A send error stays in ec and is not reported; the exchange then ends by its
            // time-out.
            socket_.send_to(asio::buffer(bytes), asio::ip::udp::endpoint(address, port), 0, ec);
        });
    }

    // Input left from an earlier exchange must not be taken for this answer: it is flushed
    // before the frame goes out.
    void Send_Serial(Frame bytes) {
        // Queued on the I/O thread, so the flush and the write come in order with the reads and
        // the quiet timer.
        asio::post(io_, [this, bytes = std::move(bytes)] {
            if (serial_.is_open()) {
                ::tcflush(serial_.native_handle(), TCIFLUSH);
                assembler_.Clear();
                // Cancelling the timer keeps a part answer from before the flush from being
                // delivered; its handler sees the error and returns.
                quiet_.cancel();
                asio::error_code ec;
                // A synchronous write, which holds the I/O thread until all bytes are written.
                asio::write(serial_, asio::buffer(bytes), ec);
            }
        });
    }

private:
    // Runs `f` on the I/O thread and returns its result.
    template <class F>
    bool Call(F f) {
        // The task lives on this stack and is captured by reference, which holds because
        // result.get() waits until it has run. Calling Call on the I/O thread itself would block
        // forever, since the posted task could then never run.
        std::packaged_task<bool()> task(std::move(f));
        auto result = task.get_future();
        asio::post(io_, [&task] { task(); });
        return result.get();
    }

    void receive() {
        socket_.async_receive_from(
            asio::buffer(buffer_), from_, [this](const asio::error_code& ec, std::size_t n) {
                // An aborted receive or a closed socket ends the loop; any other error drops that
                // datagram and re-arms.
                if (ec == asio::error::operation_aborted || !socket_.is_open()) {
                    return;
                }
                if (!ec) {
                    receiver_(buffer_.data(), n);
                }
                receive();
            });
    }

    void close_socket() {
        asio::error_code ec;
        socket_.close(ec);
    }

    void close_serial() {
        asio::error_code ec;
        // The timer is cancelled before the port closes, so no answer from the old line is
        // delivered afterwards.
        quiet_.cancel();
        serial_.close(ec);
        assembler_.Clear();
    }

    // Parity and framing errors reach the input as FF 00 X marks instead of being dropped or
    // read as plain bytes, so that a damaged answer counts as a collision.
    bool mark_errors(bool with_parity) {
        termios t{};
        const int fd = serial_.native_handle();
        if (::tcgetattr(fd, &t) != 0) {
            return false;
        }
        // Clearing IGNPAR keeps bad bytes, ISTRIP keeps the eighth bit, and IGNBRK and BRKINT make
        // a break a marked byte instead of being dropped or raising a signal; with ISTRIP clear, a
        // real FF byte arrives doubled as FF FF.
        t.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | ISTRIP | IGNBRK | BRKINT);
        t.c_iflag |= PARMRK;
        if (with_parity) {
            // INPCK turns on input parity checking, needed only when the line has a parity bit.
            t.c_iflag |= INPCK;
        }
        return ::tcsetattr(fd, TCSANOW, &t) == 0;
    }

    // An answer is complete when the line has been quiet for a few characters: bytes that
    // follow a frame within that time belong to a second, colliding answer.
    void read_serial() {
        // Every chunk restarts the quiet timer, and resetting it cancels the earlier wait, whose
        // handler gets an error and returns. Only the wait after the last chunk delivers: with a
        // 2000 µs gap and chunks at 0 and 1500 µs, the answer goes out at 3500 µs.
        serial_.async_read_some(asio::buffer(serial_buffer_), [this](const asio::error_code& ec,
                                                                     std::size_t n) {
            if (ec || !serial_.is_open()) {
                return;
            }
            assembler_.Feed(std::span<const std::uint8_t>(serial_buffer_.data(), n));
            quiet_.expires_after(quiet_gap_);
            quiet_.async_wait([this](const asio::error_code& timer_error) {
                // An empty assembler means there is nothing to deliver, for instance after a
                // flush.
                if (timer_error || assembler_.Status() == Serial_Frame_Assembler::State::Empty) {
                    return;
                }
                const auto answer = assembler_.Take();
                // The receiver runs on the I/O thread, just like the UDP path.
                receiver_(answer.data(), answer.size());
            });
            read_serial();
        });
    }

    Receiver receiver_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::ip::udp::socket socket_;
    asio::serial_port serial_;
    asio::steady_timer quiet_{io_};
    // Used until Open_Serial sets a gap from the line's baud rate.
    std::chrono::microseconds quiet_gap_{20000};
    Serial_Frame_Assembler assembler_;
    // One read takes at most 256 bytes; a longer answer arrives in several chunks fed to the
    // assembler.
    std::array<std::uint8_t, 256> serial_buffer_{};
    std::array<std::uint8_t, kReceiveBufferSize> buffer_{};
    asio::ip::udp::endpoint from_;
    // Must stay the last member so that the thread starts after all the others are built.
    std::thread thread_;
};

// ---- The engine ----

TMBusScanDecode::TMBusScanDecode(Scanned_Meters& lists, Scan_Clock clock)
    : lists_(lists), clock_(clock) {
    // The transport is made in the body, after lists_ and clock_; its receiver calls On_Datagram
    // on the I/O thread.
    transport_ = std::make_unique<Transport>(
        [this](const std::uint8_t* data, std::size_t size) { On_Datagram(data, size); });
    // The worker starts last, so Run finds the transport already in place.
    worker_ = std::thread([this] { Run(); });
}

TMBusScanDecode::~TMBusScanDecode() {
    // Setting the event wakes Run from its wait so it sees FExit_; the worker is joined before the
    // transport goes, so no step can use a destroyed transport.
    FExit_ = true;
    event_run_.Set();
    worker_.join();
    transport_.reset();
}

std::int32_t TMBusScanDecode::Step_Scan() const {
    // Returns the step copied at start and after each machine pass, not Step_Scan_ itself.
    return published_step_;
}

bool TMBusScanDecode::Start_Scan(TScanType scan_type, TSelectHard transport,
                                 Slave_List_Callback callback, bool remote,
                                 std::uint8_t fix_c_value, bool fix_c, std::int32_t cut_after,
                                 bool snd_nke, bool app_reset, std::int32_t parity,
                                 std::int32_t baudrate, const std::string& address) {
    std::lock_guard lock(machine_mutex_);
    // FInScan_ stays true until the worker has closed the scan and delivered its last
    // notification, so a new scan is refused until then.
    if (FInScan_) {
        return false;
    }
    ScanType = scan_type;
    Update_Slave_List = std::move(callback);
    Fix_C_Field_Value = fix_c_value;
    Fix_C_Field = fix_c;
    Cut_After = cut_after;
    SND_NKE = snd_nke;
    App_Reset = app_reset;
    Parity = parity;
    Baudrate = baudrate;
    // Cleared so that an end notification from an earlier scan cannot be sent again.
    Enable_Send_In_Last_Step = false;
    Type_To_Send_In_Last_Step = 0;
    return Begin_Scan(TMBusType::mtWired, transport, address, remote);
}

bool TMBusScanDecode::Start_Scan_Wireless(TSelectHard transport, const std::string& address,
                                          Wireless_Slave_Callback callback, bool remote,
                                          std::int32_t channel, std::int32_t mode,
                                          std::uint16_t port) {
    std::lock_guard lock(machine_mutex_);
    // Only the converter's configuration mode reaches a radio module.
    if (FInScan_ || transport == TSelectHard::shSerial) {
        return false;
    }
    {
        // The I/O thread copies this callback in Take_Wireless_Telegram, so it is replaced under
        // callback_mutex_.
        std::lock_guard callback_lock(callback_mutex_);
        UpdateListWirelessSlave = std::move(callback);
    }
    wMBusMode = mode;
    wMBusRadioChannel = channel;
    Port_Wireless = port;
    // Until the module type is known, every datagram goes to the answer slot instead of being
    // tested as a telegram.
    module_known_ = false;
    return Begin_Scan(TMBusType::mtWireless, transport, address, remote);
}

bool TMBusScanDecode::Begin_Scan(TMBusType type, TSelectHard transport, const std::string& address,
                                 bool remote) {
    MBusType = type;
    receive_kind_ = type;
    Select_Hardware = transport;
    (transport == TSelectHard::shSerial ? ComPort : IP_Address) = address;
    // A remote converter adds kRemoteExtraWait to every time-out of the scan.
    Add_TimeOut = remote ? static_cast<std::int32_t>(kRemoteExtraWait) : 0;
    Wireless_Receive_Message_ = false;
    // Every wired scan gets a fresh port (0); the wireless one binds the converter's port.
    const bool opened =
        transport == TSelectHard::shSerial
            ? transport_->Open_Serial(ComPort, Baudrate, Parity,
                                      clock_.Real_Duration(Serial_Quiet_Gap_Ms(Baudrate)))
            : transport_->Activate_Udp(type == TMBusType::mtWired ? std::uint16_t{0}
                                                                  : Port_Wireless);
    if (!opened) {
        // On failure, no scan state changes and FInScan_ stays false.
        return false;
    }
    Step_Scan_ = type == TMBusType::mtWired ? std::int32_t{wsStart} : std::int32_t{wlStart};
    published_step_ = Step_Scan_;
    FStopScan_ = false;
    FAbortScan_ = false;
    // Set last, after the starting step is in place; the worker then takes machine_mutex_ before
    // its first step and sees all of the set-up.
    FInScan_ = true;
    return true;
}

bool TMBusScanDecode::Insert_Wireless_Key(std::size_t index, const Aes_Key& key) {
    std::lock_guard lock(machine_mutex_);
    // Lock order is machine_mutex_ first and then the list's lock, as in Wireless_Step;
    // Take_Wireless_Telegram takes only the list's lock.
    return lists_.With_Wireless([&](wMBus_List& list) {
        if (index >= list.size()) {
            return false;
        }
        auto& meter = list[index];
        // The module's key table position is given out whatever the state, and stays with
        // the meter.
        if (RadioModule_ == TRadioModule::rmRadioCrafts && meter.RadioCrafts_Ind_Tab_Decript < 1) {
            // Positions are given out from 1, reset each time the module is detected, up to
            // kRadioCraftsLastPosition; once they run out the key is refused.
            if (Index_RadioCrafts_Position_Used > kRadioCraftsLastPosition) {
                return false;
            }
            meter.RadioCrafts_Ind_Tab_Decript = Index_RadioCrafts_Position_Used++;
        }
        // The key is taken only while the machine waits in reception; otherwise false is returned,
        // but a position given out above stays with the meter.
        if (!FInScan_ || MBusType != TMBusType::mtWireless || Step_Scan_ != wlReception) {
            return false;
        }
        meter.Enable_Key = true;
        meter.Key = key;
        Wireless_Key = key;
        Wireless_Key_Index = static_cast<std::int32_t>(index);
        // The next pass runs the key installation and then returns to reception.
        Step_Scan_ = wlKeyStart;
        published_step_ = Step_Scan_;
        return true;
    });
}

void TMBusScanDecode::Run() {
    // Each pass runs one machine step under machine_mutex_ and delivers the notifications after
    // the lock is released, so a callback may call a locking method of the engine without
    // deadlock.
    while (!FExit_) {
        if (FInScan_) {
            std::vector<Notification> notes;
            Slave_List_Callback callback;
            {
                std::lock_guard lock(machine_mutex_);
                if (MBusType == TMBusType::mtWired) {
                    Wired_Step(notes);
                } else {
                    Wireless_Step();
                }
                published_step_ = Step_Scan_;
                // A copy of the callback is taken under the lock, so a scan started meanwhile
                // cannot change it while it is being called.
                callback = Update_Slave_List;
            }
            for (const auto& n : notes) {
                if (callback) {
                    try {
                        callback(n.kind, n.id, n.found, n.search);
                    } catch (...) {
                        // The window's trouble must not end the scan.
                    }
                }
            }
            // The scan ends only after its last notification: whoever polls FInScan has
            // every callback behind it.
            if (finish_pending_) {
                finish_pending_ = false;
                FInScan_ = false;
            }
            // At speed 10, the 40 clock ms of a pass sleep 4 real ms.
            clock_.Sleep_Ms(kScanPass);
        } else {
            clock_.Sleep_Ms(kIdlePass);
        }
        // Each pass waits on event_run_ and goes on only while it is set.
        event_run_.Wait();
    }
}

void TMBusScanDecode::Send(const Frame& bytes, std::uint32_t timeout_ms) {
    // The flag is cleared and the tick stamped before the frame is queued, so the first answer
    // after this point fills the slot and the time-out counts from here.
    Answer_Arrived = false;
    Start_Send = clock_.Tick_Ms();
    TimeOut_Calc = timeout_ms;
    if (Select_Hardware == TSelectHard::shSerial) {
        transport_->Send_Serial(bytes);
    } else {
        // Wired exchanges over the network go to the converter's analyzer port, and wireless ones
        // go to the port given for the scan.
        const auto port = MBusType == TMBusType::mtWired ? kAnalyzerPort : Port_Wireless;
        transport_->Send_Udp(IP_Address, port, bytes);
    }
}

bool TMBusScanDecode::Timed_Out() const {
    // Unsigned subtraction survives the wrap: start 4294967000 and now 204 give 500, which beats a
    // 400 ms time-out.
    return Scan_Clock::Elapsed_Beyond(Start_Send, clock_.Tick_Ms(), TimeOut_Calc);
}

bool TMBusScanDecode::Take_Answer(Frame& answer) {
    // The acquire pairs with the release store in On_Datagram. The flag is not cleared here: until
    // the next Send, the same answer is returned again and later datagrams are dropped.
    if (!Answer_Arrived.load(std::memory_order_acquire)) {
        return false;
    }
    std::lock_guard lock(answer_mutex_);
    answer.assign(Ans_Array.begin(), Ans_Array.begin() + Ans_Len);
    return true;
}

// Runs on the I/O thread for every datagram and every serial answer.
void TMBusScanDecode::On_Datagram(const std::uint8_t* data, std::size_t size) {
    // A datagram longer than the answer buffer is cut to it.
    const std::size_t length = std::min(size, kAnswerBufferSize);
    const std::span<const std::uint8_t> datagram(data, length);
    // The module is read once, so the telegram test and the telegram decoding use the same value.
    const auto module = RadioModule_.load();
    if (receive_kind_ == TMBusType::mtWireless) {
        // Meters keep sending while the module is being talked to: a datagram shaped like one
        // of the module's telegrams is a telegram, never the module's answer.
        const bool telegram = Datagram_Is_Telegram(datagram, module);
        // In reception every datagram ends here and anything not shaped like a telegram is
        // dropped; before the module type is known, everything falls through to the answer slot.
        if (Wireless_Receive_Message_ || (module_known_ && telegram)) {
            if (telegram) {
                Take_Wireless_Telegram(datagram, module);
            }
            return;
        }
    }
    // The first answer since the last send is the answer; anything after it until the worker
    // has read it (a meter's telegram right behind the module's "OK") is not.
    if (Answer_Arrived.load(std::memory_order_acquire)) {
        return;
    }
    {
        std::lock_guard lock(answer_mutex_);
        std::copy_n(data, length, Ans_Array.begin());
        // Only the cut length is copied and recorded.
        Ans_Len = static_cast<std::int32_t>(length);
    }
    Answer_Arrived.store(true, std::memory_order_release);
}

void TMBusScanDecode::Take_Wireless_Telegram(std::span<const std::uint8_t> datagram,
                                             TRadioModule module) {
    std::optional<std::size_t> index;
    TSlave_wMBus meter;
    // Decoding runs under the list's lock, and a copy of the changed meter is taken so the
    // callback runs outside the lock.
    lists_.With_Wireless([&](wMBus_List& list) {
        index = Process_Datagram(list, datagram, module, std::chrono::system_clock::now());
        if (index) {
            meter = list[*index];
        }
    });
    // No index means the datagram changed no meter, so no callback is made.
    if (!index) {
        return;
    }
    Wireless_Slave_Callback callback;
    {
        std::lock_guard lock(callback_mutex_);
        callback = UpdateListWirelessSlave;
    }
    if (callback) {
        try {
            callback(*index, meter);
        } catch (...) {
            // The window's trouble must not stop the reception.
        }
    }
}

TMBusScanDecode::Wait_Result TMBusScanDecode::Checked_Answer(std::string_view expected) {
    // The time-out is tested first, so an answer that came after the time-out counts as Other even
    // when it sits in the slot.
    if (Timed_Out()) {
        return Wait_Result::Other;
    }
    Frame answer;
    if (!Take_Answer(answer)) {
        return Wait_Result::Waiting;
    }
    return Answer_Is(answer, expected) ? Wait_Result::Expected : Wait_Result::Other;
}

// ---- Wired machine ----

void TMBusScanDecode::Take_Telegram(const Frame& answer, bool& last) {
    const DecodeOptions options;
    lists_.With_Wired([&](std::vector<TSlave_MBus>& list) {
        // The first frame of a meter, or a lost index, decodes a new entry at the end of the list;
        // later frames of the same meter are added to that entry.
        if (Num_Frame_Read == 0 || Index_Device < 0 ||
            Index_Device >= static_cast<std::int32_t>(list.size())) {
            auto decoded = Decode_Wired_Telegram(answer, options);
            last = decoded->last_telegram;
            // The ident from the header is what the secondary search reports for the meter.
            Last_Ident = decoded->header.Ident;
            list.push_back(std::move(decoded->slave));
            Index_Device = static_cast<std::int32_t>(list.size()) - 1;
        } else {
            last = Append_Wired_Telegram(list[static_cast<std::size_t>(Index_Device)], answer,
                                         options);
        }
    });
    ++Num_Frame_Read;
    // Makes finish_meter report the meter as found.
    ID_Dev_Found = true;
}

void TMBusScanDecode::Goto_Sec_Advance(std::int32_t level) {
    // The level is held to 1 to 8: level 9 goes to wsSecAdvance + 7, level 0 to wsSecAdvance.
    Step_Scan_ = wsSecAdvance + std::clamp(level, 1, kDigits) - 1;
}

std::int32_t TMBusScanDecode::Sec_Level() const {
    // Valid only in an advance or a wait state: wsSecWait + 2 gives level 3.
    if (Step_Scan_ >= wsSecAdvance && Step_Scan_ < wsSecWait) {
        return Step_Scan_ - wsSecAdvance + 1;
    }
    return Step_Scan_ - wsSecWait + 1;
}

void TMBusScanDecode::Weigh_Bus_Answer(const Frame* answer, bool broadcast) {
    // Serial answers come from the meters themselves: their silence is no news.
    if (Select_Hardware != TSelectHard::shEthernet) {
        return;
    }
    // An answer from the bus clears the count; any other answer counts, and silence counts except
    // after a broadcast, where none is expected. Three silent addressed exchanges in a row reach
    // kDoubtfulAnswers.
    if (answer != nullptr && Is_Bus_Answer(*answer)) {
        Count_Doubtful_Answers = 0;
    } else if (answer != nullptr || !broadcast) {
        ++Count_Doubtful_Answers;
    }
}

void TMBusScanDecode::Wired_Step(std::vector<Notification>& out) {
    Wired_Machine(out);
    // The check runs between exchanges, once the search has taken its step; the search goes
    // on from there when the converter answers.
    if (Count_Doubtful_Answers >= kDoubtfulAnswers && Step_Scan_ < wsProbe) {
        Count_Doubtful_Answers = 0;
        Count_Probe = 0;
        Probe_Resume_Step = Step_Scan_;
        Step_Scan_ = wsProbe;
    }
}

void TMBusScanDecode::Wired_Machine(std::vector<Notification>& out) {
    // An abort jumps straight to closing; a stop is looked at only in wsNextAddress and in the
    // secondary advance, so the exchange in progress finishes first.
    if (FAbortScan_ && Step_Scan_ < wsClosing) {
        Step_Scan_ = wsClosing;
    }
    const auto address = static_cast<std::uint8_t>(ID_Dev_Primary);
    // Both waits depend on the baud rate and on the remote extra time.
    const auto short_wait = Short_Timeout(Baudrate, Add_TimeOut);
    const auto telegram_wait = Telegram_Timeout(Baudrate, Add_TimeOut);
    const auto search_start = ScanType == TScanType::saPrimaryAddress ? wsPrimaryStart : wsSecStart;
    // Waits that accept anything or the time-out.
    const auto any_answer = [this](std::int32_t next, bool broadcast) {
        Frame answer;
        if (Take_Answer(answer)) {
            Weigh_Bus_Answer(&answer, broadcast);
            Step_Scan_ = next;
        } else if (Timed_Out()) {
            Weigh_Bus_Answer(nullptr, broadcast);
            Step_Scan_ = next;
        }
    };
    const auto finish_meter = [&](int search, std::uint32_t id) {
        // Kind 2 reports one meter: found is 1 once a telegram was read, and search is 1 for
        // primary and 2 for secondary.
        out.push_back({2, id, ID_Dev_Found ? 1 : 0, search});
    };

    // Index_Digits holds one digit per level, -1 being a wildcard. An advance resets the deeper
    // digits and counts this level's digit up; past 9 it turns back to -1 and the search backs up
    // a level, and at level 1 it ends. With [3,9,-1…] at level 2, digit 9 becomes -1, level 1
    // moves 3 to 4, and level 1 sends [4,-1…].
    if (Step_Scan_ >= wsSecAdvance && Step_Scan_ < wsSecWait) {
        const std::int32_t level = Sec_Level();
        const auto k = static_cast<std::size_t>(level - 1);
        if (FStopScan_) {
            Step_Scan_ = wsClosing;
            return;
        }
        std::fill(Index_Digits.begin() + level, Index_Digits.end(), -1);
        if (++Index_Digits[k] > 9) {
            Index_Digits[k] = -1;
            if (level == 1) {
                Enable_Send_In_Last_Step = true;
                Type_To_Send_In_Last_Step = 2;
                Step_Scan_ = wsClosing;
            } else {
                Goto_Sec_Advance(level - 1);
            }
            return;
        }
        // The selection masks with the current digits, and the wait state for the same level
        // follows.
        Pause(kSecondaryPause);
        Send(Frame_Selection(Index_Digits, Fix_C_Field, Fix_C_Field_Value), short_wait);
        Step_Scan_ = wsSecWait + level - 1;
        return;
    }
    if (Step_Scan_ >= wsSecWait && Step_Scan_ < wsSecRead) {
        const std::int32_t level = Sec_Level();
        Frame answer;
        if (Take_Answer(answer)) {
            Weigh_Bus_Answer(&answer, false);
            // A single acknowledge byte means exactly one meter is selected; Sec_Add_Next_Step
            // holds the level the search goes on from once it has been read.
            if (answer.size() == 1 && answer[0] == kAcknowledge) {
                Num_Frame_Read = 0;
                ID_Dev_Found = false;
                Sec_Add_Next_Step = level;
                Phase_Scan_Sec_Add = 3;
                Step_Scan_ = wsSecRead;
            } else if (Answer_Is(answer, kNoSlave) || level == kDigits) {
                Goto_Sec_Advance(level);
            } else {
                Goto_Sec_Advance(level +
                                 1);  // a collision: tell the meters apart by the next digit
            }
        } else if (Timed_Out()) {
            Weigh_Bus_Answer(nullptr, false);
            // Silence counts as no meter at this mask.
            Goto_Sec_Advance(level);
        }
        return;
    }

    switch (Step_Scan_) {
        case wsStart:
            FResult_ = kResultNormal;
            Count_Doubtful_Answers = 0;
            // Serial talks to the bus directly, with no converter mode or baud command.
            if (Select_Hardware == TSelectHard::shSerial) {
                Step_Scan_ = search_start;
                break;
            }
            // On the network the converter must confirm analyzer mode and then the baud rate; any
            // other answer or a time-out fails the scan through Await.
            Send(Bytes_Of(kEnableAnalyzer), Command_Timeout(Add_TimeOut));
            Step_Scan_ = wsWaitAnalyzer;
            break;
        case wsWaitAnalyzer:
            Await(kAnalyzerEnabled, wsSetBaud);
            break;
        case wsSetBaud:
            Send(Baud_Rate_Command(Baudrate, Parity), Command_Timeout(Add_TimeOut));
            Step_Scan_ = wsWaitDone;
            break;
        case wsWaitDone:
            Await(kBaudDone, search_start);
            break;

        case wsPrimaryStart:
            // Kind 1 marks the start of a search; search 1 is the primary one.
            out.push_back({1, 0, 0, 1});
            // -1 so that the first increment in wsNextAddress yields address 0.
            ID_Dev_Primary = -1;
            Pause(kPrimaryPause);
            Send(Frame_Snd_Nke(kBroadcastAddress), short_wait);
            Step_Scan_ = wsPrimaryWait;
            break;
        case wsPrimaryWait:
            any_answer(wsNextAddress, true);
            break;
        case wsNextAddress:
            Num_Frame_Read = 0;
            ID_Dev_Found = false;
            ++ID_Dev_Primary;
            // After the last primary address, or on a stop, the search ends and the end
            // notification for search 1 is armed.
            if (ID_Dev_Primary > kLastPrimaryAddress || FStopScan_) {
                Enable_Send_In_Last_Step = true;
                Type_To_Send_In_Last_Step = 1;
                Step_Scan_ = wsClosing;
                break;
            }
            // Each address runs an optional reset and an optional SND_NKE, then REQ_UD2.
            Step_Scan_ = App_Reset ? wsReset : SND_NKE ? wsSndNke : wsReqUd2;
            break;
        case wsReset:
            Pause(kPrimaryPause);
            Send(Frame_App_Reset(address, Fix_C_Field, Fix_C_Field_Value), short_wait);
            Step_Scan_ = wsResetWait;
            break;
        case wsResetWait:
            any_answer(SND_NKE ? wsSndNke : wsReqUd2, false);
            break;
        case wsSndNke:
            Pause(kPrimaryPause);
            Send(Frame_Snd_Nke(address), short_wait);
            Step_Scan_ = wsSndNkeWait;
            break;
        case wsSndNkeWait:
            any_answer(wsReqUd2, false);
            break;
        case wsReqUd2:
            Pause(kPrimaryPause);
            // Num_Frame_Read is passed on so consecutive telegrams of one meter can be read; with
            // Cut_After 2, reading stops after the second telegram even when more remain.
            Send(Frame_Req_Ud2(address, Num_Frame_Read, Fix_C_Field, Fix_C_Field_Value),
                 telegram_wait);
            Step_Scan_ = wsReqUd2Wait;
            break;
        case wsReqUd2Wait: {
            Frame answer;
            if (Take_Answer(answer)) {
                Weigh_Bus_Answer(&answer, false);
                if (Is_Valid_Telegram(answer)) {
                    bool last = true;
                    Take_Telegram(answer, last);
                    if (last || Num_Frame_Read >= Cut_After) {
                        finish_meter(1, address);
                        Step_Scan_ = wsNextAddress;
                    } else {
                        Step_Scan_ = wsReqUd2;
                    }
                } else {
                    // An answer that is not a valid telegram ends this address; found shows
                    // whether earlier telegrams were read.
                    finish_meter(1, address);
                    Step_Scan_ = wsNextAddress;
                }
            } else if (Timed_Out()) {
                Weigh_Bus_Answer(nullptr, false);
                finish_meter(1, address);
                Step_Scan_ = wsNextAddress;
            }
            break;
        }

        case wsSecStart:
            // Kind 1 with search 2 marks the start of the secondary search.
            out.push_back({1, 0, 0, 2});
            Phase_Scan_Sec_Add = 1;
            // The opening runs an optional SND_NKE to the selected address, an optional broadcast
            // reset, and then a broadcast SND_NKE.
            Step_Scan_ = SND_NKE ? wsSecNkeFD : App_Reset ? wsSecResetFF : wsSecNkeFF;
            break;
        case wsSecNkeFD:
            Pause(kSecondaryPause);
            Send(Frame_Snd_Nke(kSelectedAddress), short_wait);
            Step_Scan_ = wsSecNkeFDWait;
            break;
        case wsSecNkeFDWait:
            any_answer(App_Reset ? wsSecResetFF : wsSecNkeFF, false);
            break;
        case wsSecResetFF:
            Pause(kSecondaryPause);
            Send(Frame_App_Reset(kBroadcastAddress, Fix_C_Field, Fix_C_Field_Value), short_wait);
            Step_Scan_ = wsSecResetFFWait;
            break;
        case wsSecResetFFWait:
            any_answer(wsSecNkeFF, true);
            break;
        case wsSecNkeFF:
            Pause(kSecondaryPause);
            Send(Frame_Snd_Nke(kBroadcastAddress), short_wait);
            Step_Scan_ = wsSecNkeFFWait;
            break;
        case wsSecNkeFFWait:
            any_answer(wsSecDigitReset, true);
            break;
        case wsSecDigitReset:
            // Every digit is a wildcard, so the first advance at level 1 selects digit 0.
            Index_Digits.fill(-1);
            Phase_Scan_Sec_Add = 2;
            Goto_Sec_Advance(1);
            break;
        case wsSecRead:
            Pause(kSecondaryPause);
            // The meter is now reached through the selected address, not a primary one.
            Send(Frame_Req_Ud2(kSelectedAddress, Num_Frame_Read, Fix_C_Field, Fix_C_Field_Value),
                 telegram_wait);
            Step_Scan_ = wsSecReadWait;
            break;
        case wsSecReadWait: {
            Frame answer;
            if (Take_Answer(answer)) {
                Weigh_Bus_Answer(&answer, false);
                if (Is_Valid_Telegram(answer)) {
                    bool last = true;
                    Take_Telegram(answer, last);
                    if (last || Num_Frame_Read >= Cut_After) {
                        // The meter is reported by its ident, and the search goes on at the level
                        // where it was found.
                        finish_meter(2, Last_Ident);
                        Phase_Scan_Sec_Add = 2;
                        Goto_Sec_Advance(Sec_Add_Next_Step);
                    } else {
                        Step_Scan_ = wsSecRead;
                    }
                } else {
                    // Two meters answered: tell them apart by the next digit.
                    Phase_Scan_Sec_Add = 2;
                    Goto_Sec_Advance(Sec_Add_Next_Step + 1);
                }
            } else if (Timed_Out()) {
                Weigh_Bus_Answer(nullptr, false);
                Phase_Scan_Sec_Add = 2;
                // Silence while reading goes on at the same level as well.
                Goto_Sec_Advance(Sec_Add_Next_Step);
            }
            break;
        }

        // The converter check: its own baud-rate command, which sets nothing new.
        case wsProbe:
            Send(Baud_Rate_Command(Baudrate, Parity), Command_Timeout(Add_TimeOut));
            // Each send counts, so Count_Probe reaches kProbeTries after two checks.
            ++Count_Probe;
            Step_Scan_ = wsProbeWait;
            break;
        case wsProbeWait:
            switch (Checked_Answer(kBaudDone)) {
                case Wait_Result::Expected:
                    Count_Doubtful_Answers = 0;
                    // The converter answered, so the search goes back to the step it had reached.
                    Step_Scan_ = Probe_Resume_Step;
                    break;
                case Wait_Result::Other:
                    // A late answer from the bus can take the place of the first reply.
                    if (Count_Probe < kProbeTries) {
                        Step_Scan_ = wsProbe;
                    } else {
                        // Two failed checks end the scan with the converter reported lost.
                        FResult_ = kResultConverterLost;
                        Step_Scan_ = wsClosing;
                    }
                    break;
                case Wait_Result::Waiting:
                    break;
            }
            break;

        case wsClosing:
        case wsDisable:
        case wsDisableWait:
        case wsFinish:
            Closing_Step(out);
            break;
        default:
            // An unknown step ends the scan.
            Step_Scan_ = wsClosing;
            break;
    }
}

void TMBusScanDecode::Fail() {
    // Used by the converter set-up and by every wireless failure: the scan ends with the
    // no-analyzer result.
    FResult_ = kResultNoAnalyzer;
    Step_Scan_ = wsClosing;
}

void TMBusScanDecode::Await(std::string_view expected, std::int32_t next) {
    // Strict: any answer other than the one expected, or a time-out, fails the scan.
    switch (Checked_Answer(expected)) {
        case Wait_Result::Expected:
            Step_Scan_ = next;
            break;
        case Wait_Result::Other:
            Fail();
            break;
        case Wait_Result::Waiting:
            break;
    }
}

// Runs wsClosing, then on the network up to three disable sends with waits, then wsFinish, which
// the default case handles by closing the transport and arming the end of the scan.
void TMBusScanDecode::Closing_Step(std::vector<Notification>& out) {
    const bool wired = MBusType == TMBusType::mtWired;
    switch (Step_Scan_) {
        case wsClosing:
            // Only the wireless machine clears FStopScan_ here; for a wired scan it stays set
            // until Begin_Scan clears it.
            FAbortScan_ = false;
            if (!wired) {
                FStopScan_ = false;
                Wireless_Receive_Message_ = false;
            }
            Count_Disable_Analyzer = 0;
            // Serial has no converter mode to leave.
            Step_Scan_ = Select_Hardware == TSelectHard::shEthernet ? wsDisable : wsFinish;
            break;
        case wsDisable:
            // The wired scan leaves analyzer mode, and the wireless one leaves configuration mode.
            Send(Bytes_Of(wired ? kDisableAnalyzer : kDisableConfiguration),
                 Command_Timeout(Add_TimeOut));
            ++Count_Disable_Analyzer;
            Step_Scan_ = wsDisableWait;
            break;
        case wsDisableWait:
            // A wrong answer or none repeats the command, three sends in all.
            switch (Checked_Answer(wired ? kAnalyzerDisabled : kConfigurationDisabled)) {
                case Wait_Result::Expected:
                    Step_Scan_ = wsFinish;
                    break;
                case Wait_Result::Other:
                    Step_Scan_ = Count_Disable_Analyzer < kDisableTries ? wsDisable : wsFinish;
                    break;
                case Wait_Result::Waiting:
                    break;
            }
            break;
        default:
            // Blocks until the socket and the port are closed on the I/O thread.
            transport_->Deactivate();
            finish_pending_ = true;
            if (Enable_Send_In_Last_Step) {
                // Kind 3 marks the end of a search; it is armed only when the primary search ended
                // in wsNextAddress or the secondary search ran through its first digit.
                out.push_back({3, 0, 0, static_cast<int>(Type_To_Send_In_Last_Step)});
                Enable_Send_In_Last_Step = false;
            }
            break;
    }
}

// ---- Wireless machine ----

void TMBusScanDecode::Begin_Script(std::vector<Module_Step> steps) {
    script_ = std::move(steps);
    script_index_ = 0;
    // An empty script goes straight to reception.
    Step_Scan_ = script_.empty() ? wlReception : wlModuleSend;
}

void TMBusScanDecode::Script_Advance() {
    ++script_index_;
    // After the last step the machine returns to reception.
    Step_Scan_ = script_index_ >= script_.size() ? wlReception : wlModuleSend;
}

void TMBusScanDecode::Script_Send() {
    const auto& step = script_[script_index_];
    // Each step's own wait is lengthened by the remote extra time.
    Send(step.send, step.wait_ms + static_cast<std::uint32_t>(Add_TimeOut));
    // A step that expects nothing moves on at once, without waiting.
    if (step.expect == Expect::Nothing) {
        Script_Advance();
    } else {
        Step_Scan_ = wlModuleWait;
    }
}

void TMBusScanDecode::Script_Wait() {
    const auto& step = script_[script_index_];
    Frame answer;
    // For Anything, either an answer or the time-out moves the script on.
    if (step.expect == Expect::Anything) {
        if (Take_Answer(answer) || Timed_Out()) {
            Script_Advance();
        }
        return;
    }
    // Otherwise a time-out fails the scan before any answer is looked at, and an answer that does
    // not fit fails it too.
    if (Timed_Out()) {
        Fail();
    } else if (Take_Answer(answer)) {
        if (Answer_Fits(step, answer)) {
            Script_Advance();
        } else {
            Fail();
        }
    }
}

void TMBusScanDecode::Wireless_Step() {
    // Reception has no end of its own: only a stop or an abort leads to closing.
    if ((FStopScan_ || FAbortScan_) && Step_Scan_ < wlClosing) {
        Step_Scan_ = wlClosing;
    }
    switch (Step_Scan_) {
        case wlStart:
            if (Select_Hardware == TSelectHard::shSerial) {
                // Start_Scan_Wireless refuses serial, so this only guards; the machine would stay
                // here until stopped.
                break;  // only the network transport reaches the module
            }
            FResult_ = kResultNormal;
            Wireless_Receive_Message_ = false;
            // The converter must confirm configuration mode before the module can be asked
            // anything.
            Send(Bytes_Of(kEnableConfiguration), Command_Timeout(Add_TimeOut));
            Step_Scan_ = wlWaitConfiguration;
            break;
        case wlWaitConfiguration:
            Await(kConfigurationEnabled, wlType);
            break;
        case wlType:
            // The module's answer picks which configuration and key scripts are used.
            Send(Bytes_Of(kTypeRadioModule), Command_Timeout(Add_TimeOut));
            Step_Scan_ = wlWaitType;
            break;
        case wlWaitType: {
            if (Timed_Out()) {
                Fail();
                break;
            }
            Frame answer;
            if (!Take_Answer(answer)) {
                break;
            }
            if (Answer_Is(answer, kModuleTelit)) {
                RadioModule_ = TRadioModule::rmTelit;
                module_known_ = true;
                Begin_Script(Telit_Configuration(wMBusMode, wMBusRadioChannel));
            } else if (Answer_Is(answer, kModuleRadioCrafts)) {
                RadioModule_ = TRadioModule::rmRadioCrafts;
                module_known_ = true;
                // RadioCrafts key positions restart at 1 each time the module is detected.
                Index_RadioCrafts_Position_Used = 1;
                Begin_Script(RadioCrafts_Configuration(wMBusMode));
            } else {
                Fail();
            }
            break;
        }
        case wlModuleSend:
            Script_Send();
            break;
        case wlModuleWait:
            Script_Wait();
            break;
        case wlReception:
            // From here on On_Datagram sends every datagram down the telegram path.
            Wireless_Receive_Message_ = true;
            break;
        case wlKeyStart: {
            // Reception stops so the module's answers to the key commands reach the answer slot;
            // telegram-shaped datagrams still go to the list.
            Wireless_Receive_Message_ = false;
            TSlave_wMBus meter;
            const bool known = lists_.With_Wireless([&](wMBus_List& list) {
                const auto i = static_cast<std::size_t>(Wireless_Key_Index);
                // The index is checked again, since the list may have changed after the key was
                // inserted.
                if (Wireless_Key_Index < 0 || i >= list.size()) {
                    return false;
                }
                meter = list[i];
                return true;
            });
            if (!known) {
                Step_Scan_ = wlReception;
            } else if (RadioModule_ == TRadioModule::rmTelit) {
                Begin_Script(Telit_Key_Installation(meter, Wireless_Key));
            } else {
                // Uses the key table position given to the meter in Insert_Wireless_Key.
                Begin_Script(RadioCrafts_Key_Installation(meter, Wireless_Key,
                                                          meter.RadioCrafts_Ind_Tab_Decript));
            }
            break;
        }
        default: {
            std::vector<Notification> none;  // the wireless machine sends no end notification
            // wlClosing equals wsClosing, so this case covers the closing steps the two machines
            // share.
            Closing_Step(none);
            break;
        }
    }
}

}  // namespace core::mbus
