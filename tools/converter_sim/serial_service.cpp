/*
 * Puts the simulated meters behind a pseudo-terminal. The constructor opens the master side, keeps
 * the slave device open, makes it raw, links its name at the given path and then starts reading.
 * Bytes read from the master go one by one into a frame assembler. Each complete frame goes to the
 * simulated bus and any answer is written straight back, while garbled input is dropped. The
 * destructor removes the link and closes the slave.
 */
#include "serial_service.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "common/hex.h"

namespace {

// Returns a master descriptor whose slave can now be opened; if any step fails, the descriptor is
// closed before throwing.
int open_master() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    return fd;
}

// Maps a termios speed constant to baud for tracing; any speed not listed reads as 0.
unsigned speed_of(speed_t s) {
    switch (s) {
        case B300:
            return 300;
        case B600:
            return 600;
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B115200:
            return 115200;
        default:
            return 0;
    }
}

}  // namespace

Serial_Service::Serial_Service(asio::io_context& io, std::string link,
                               std::vector<sim::Sim_Meter> meters, Mbus_Faults faults)
    : master_(io), link_(std::move(link)), bus_(std::move(meters)), faults_(faults) {
    const int master = open_master();
    master_.assign(master);
    const char* name = ::ptsname(master);
    // A null name from ptsname and a failed open end in the same error.
    slave_fd_ = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave_fd_ < 0) {
        throw std::runtime_error("cannot open the pseudo-terminal's device");
    }
    // Raw bytes both ways until the engine sets the line up itself.
    termios t{};
    ::tcgetattr(slave_fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_fd_, TCSANOW, &t);
    std::error_code ec;
    // An old link or file at the path is removed first and its error is ignored; only a failed
    // create_symlink leaves ec set and throws.
    std::filesystem::remove(link_, ec);
    std::filesystem::create_symlink(name, link_, ec);
    if (ec) {
        throw std::runtime_error("cannot link " + link_ + ": " + ec.message());
    }
    // Reading starts last, once the line is fully set up.
    Read_Next();
}

Serial_Service::~Serial_Service() {
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    if (slave_fd_ >= 0) {
        ::close(slave_fd_);
    }
}

std::string Serial_Service::Describe() const {
    return "M-Bus serial line at " + link_ + " (" + std::to_string(bus_.Meters().size()) +
           " meters)";
}

std::string Serial_Service::Line_Settings() const {
    termios t{};
    if (::tcgetattr(slave_fd_, &t) != 0) {
        return "unknown";
    }
    // Decodes the slave's control flags, e.g. CS8 without PARENB or CSTOPB at B2400 gives "2400
    // 8N1"; five or six data bits show as 0.
    const int bits = (t.c_cflag & CSIZE) == CS8 ? 8 : (t.c_cflag & CSIZE) == CS7 ? 7 : 0;
    const char parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    const int stop = (t.c_cflag & CSTOPB) ? 2 : 1;
    return std::to_string(speed_of(::cfgetospeed(&t))) + " " + std::to_string(bits) + parity +
           std::to_string(stop);
}

void Serial_Service::Read_Next() {
    master_.async_read_some(
        asio::buffer(buffer_), [this](const asio::error_code& ec, std::size_t n) {
            // This is the only error that ends the read loop, as happens when the descriptor is
            // closed or cancelled; any other outcome re-arms the read.
            if (ec == asio::error::operation_aborted) {
                return;
            }
            if (!ec) {
                // The master side carries no error marks: bytes come as they were written.
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint8_t b = buffer_[i];
                    // A data byte 0xFF is fed as 0xFF 0xFF, the form in which termios parity
                    // marking (PARMRK) presents a literal 0xFF; other bytes go in singly.
                    if (b == 0xFF) {
                        assembler_.Feed(std::array<std::uint8_t, 2>{0xFF, 0xFF});
                    } else {
                        assembler_.Feed(std::span<const std::uint8_t>(&buffer_[i], 1));
                    }
                    // Status is checked after every byte, so a frame is taken as soon as it
                    // completes and the bytes after it in the same read start the next frame.
                    const auto state = assembler_.Status();
                    if (state == core::mbus::Serial_Frame_Assembler::State::Complete) {
                        On_Frame(assembler_.Take());
                    } else if (state == core::mbus::Serial_Frame_Assembler::State::Garbled) {
                        const auto junk = assembler_.Take();
                        if (faults_.trace) {
                            std::cout << "serial garbled " << core::To_Hex(junk) << std::endl;
                        }
                    }
                }
            }
            Read_Next();
        });
}

void Serial_Service::On_Frame(const std::vector<std::uint8_t>& frame) {
    if (faults_.trace) {
        std::cout << "serial line " << Line_Settings() << std::endl;
        std::cout << "serial <- " << core::To_Hex(frame) << std::endl;
    }
    // A silent line still traces the frame but answers nothing.
    if (faults_.silent) {
        return;
    }
    const auto answer = bus_.Handle_Frame(frame);
    if (!answer) {
        return;  // nobody answers: the line stays quiet
    }
    if (faults_.trace) {
        std::cout << "serial -> " << core::To_Hex(*answer) << std::endl;
    }
    asio::error_code ec;
    // The answer is written synchronously and a write error is ignored, so the answer is simply
    // lost.
    asio::write(master_, asio::buffer(*answer), ec);
}
