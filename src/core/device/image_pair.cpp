/*
 * Guards the two banks of a device image against coming from different compilations, using a
 * sha256sum-style record. Sha256_Hex makes the 64-character digests that Pair_Record_Text writes
 * and Parse_Record reads back into a name-to-digest map. Check_Device_Image_Pair grades the whole
 * bin folder as Matched, Incomplete or Mismatched, while Pair_Record_Refusal judges one file about
 * to be sent against the record beside it.
 */
#include "device/image_pair.h"

#include <openssl/evp.h>

#include <map>

#include "common/input_file.h"

namespace core::device {

namespace {

// Far more than two lines of a digest and a name.
constexpr std::uint64_t kRecordLimit = 4096;

// Name -> digest of every well-formed line of a record.
std::map<std::string, std::string, std::less<>> Parse_Record(std::string_view text) {
    // A line counts only with 64 digest characters, two spaces and a non-empty name; other lines
    // are skipped, and on a duplicate name emplace keeps the first digest.
    std::map<std::string, std::string, std::less<>> digests;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const auto line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.size() > 66 && line.substr(64, 2) == "  ") {
            digests.emplace(std::string(line.substr(66)), std::string(line.substr(0, 64)));
        }
    }
    return digests;
}

// The view must not outlive `bytes`; Parse_Record copies what it keeps into strings, so the view
// is needed only during that call.
std::string_view As_Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string Sha256_Hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // On failure the result is empty, which never equals a 64-character digest taken from a
    // record.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // Two digits per byte, high nibble first: 0xA7 becomes "a7", so SHA-256's 32 bytes give
        // the 64 characters Parse_Record expects.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

std::string Pair_Record_Text(const DeviceImage& image) {
    return Sha256_Hex(image.bank1) + "  " + std::string(kBank1File) + "\n" +
           Sha256_Hex(image.bank2) + "  " + std::string(kBank2File) + "\n";
}

Pair_Check Check_Device_Image_Pair(const std::filesystem::path& project_path) {
    const auto bin = project_path / "bin";
    const auto record = Read_Input_File(bin / kPairRecordFile, kRecordLimit);
    if (!record.error.empty()) {
        return {Pair_State::Incomplete, std::string(kPairRecordFile) + ": " + record.error};
    }
    const auto digests = Parse_Record(As_Text(record.bytes));
    const std::pair<std::string_view, std::size_t> banks[] = {{kBank1File, kBank1Size},
                                                              {kBank2File, kBank2Size}};
    // A mismatch is remembered, not returned, so a later bank that is missing, of the wrong size
    // or unnamed still reports Incomplete, which takes precedence.
    bool mismatched = false;
    std::string reason;
    for (const auto& [name, size] : banks) {
        const auto bank = Read_Input_File(bin / name, size);
        if (!bank.error.empty()) {
            return {Pair_State::Incomplete, std::string(name) + ": " + bank.error};
        }
        if (bank.bytes.size() != size) {
            return {Pair_State::Incomplete, std::string(name) + ": " +
                                                std::to_string(bank.bytes.size()) +
                                                " bytes instead of " + std::to_string(size)};
        }
        const auto digest = digests.find(name);
        if (digest == digests.end()) {
            return {Pair_State::Incomplete,
                    std::string(kPairRecordFile) + " does not name " + std::string(name)};
        }
        if (!mismatched && digest->second != Sha256_Hex(bank.bytes)) {
            mismatched = true;
            reason = std::string(name) + " is not the one compiled with the other bank";
        }
    }
    if (mismatched) {
        return {Pair_State::Mismatched, reason};
    }
    return {Pair_State::Matched, {}};
}

std::optional<std::string> Pair_Record_Refusal(const std::filesystem::path& file,
                                               std::span<const std::uint8_t> bytes) {
    const auto record_file = file.parent_path() / kPairRecordFile;
    std::error_code ec;
    // No record, or an error while checking for one, lets the file through.
    if (!std::filesystem::exists(record_file, ec)) {
        return std::nullopt;
    }
    const auto record = Read_Input_File(record_file, kRecordLimit);
    if (!record.error.empty()) {
        return record_file.string() + ": " + record.error;
    }
    const auto digests = Parse_Record(As_Text(record.bytes));
    const auto digest = digests.find(file.filename().string());
    // A record that does not name this file lets it through too; only a named file with a
    // differing digest is refused.
    if (digest == digests.end() || digest->second == Sha256_Hex(bytes)) {
        return std::nullopt;
    }
    return file.string() + " does not match " + record_file.string() +
           ": the banks were not compiled together (compile the project again)";
}

}  // namespace core::device
