/*
 * Reads a regular file into memory up to a size limit, and turns every refusal into a status with
 * a message instead of throwing. The name is opened once, and every later step works on that
 * descriptor. Its fstat status rejects other kinds of file and oversized ones. A read loop then
 * fills a buffer sized from that status and grows it if the file gets longer.
 */
#include "common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {

namespace {

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

}  // namespace

Input_File Read_Input_File(const std::filesystem::path& file, std::uint64_t limit) {
    using Status = Input_File::Status;
    // TooLarge is the default because both size refusals use it; the non-regular case passes its
    // own status.
    const auto fail = [](std::string why, Status status = Status::TooLarge) {
        return Input_File{{}, std::move(why), status, 0};
    };
    const auto errno_fail = [&](const char* what) {
        // errno is saved at once because the calls that build the message may overwrite it.
        const int error = errno;
        const bool missing = error == ENOENT || error == ENOTDIR;
        return Input_File{{},
                          what + std::string(": ") + std::strerror(error),
                          missing ? Status::Missing : Status::Unreadable,
                          error};
    };
    // O_NONBLOCK makes the open itself return at once whatever the name turns out to be; the
    // status of the opened file then decides, so a name swapped after a check cannot slip by.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno_fail("cannot open the file");
    }
    // Closes the descriptor on every return below, the error paths included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return errno_fail("cannot read the file");
    }
    if (!S_ISREG(st.st_mode)) {
        return fail("is " + kind_of(st.st_mode) + ", not a file", Status::NotRegular);
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        return fail("holds " + std::to_string(st.st_size) + " bytes, more than the " +
                    std::to_string(limit) + " allowed");
    }
    Input_File in;
    in.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (true) {
        // One byte of room beyond the limit shows a file that grew while it was read.
        if (got == in.bytes.size()) {
            // Grows by doubling plus 4096, capped at limit+1. For example, a 10-byte file with
            // limit 10 fills 10, grows to min(11, 4116) = 11, and then a read of 0 ends the loop.
            in.bytes.resize(std::min<std::uint64_t>(limit + 1, got * 2 + 4096));
            // The buffer already holds limit+1 bytes and cannot grow, so reading stops and the
            // size check below refuses the file.
            if (got == in.bytes.size()) {
                break;
            }
        }
        const ssize_t n = ::read(fd, in.bytes.data() + got, in.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno_fail("cannot read the file");
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) {
        return fail("grew beyond the " + std::to_string(limit) +
                    " bytes allowed while it was read");
    }
    in.bytes.resize(got);
    return in;
}

}  // namespace core
