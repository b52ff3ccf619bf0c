#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace core::mbus {

using Aes_Key = std::array<std::uint8_t, 16>;
using Aes_Block = std::array<std::uint8_t, 16>;

struct Decrypt_Result {
    std::vector<std::uint8_t> plain;
    std::string error;  // empty on success
};

// AES-128 in CBC mode, without padding. An input whose length is not a multiple of 16 is refused
// with "Invalid buffer size for decryption".
Decrypt_Result Aes128_Cbc_Decrypt(const Aes_Key& key, const Aes_Block& iv,
                                  std::span<const std::uint8_t> cipher);

// The same into `plain`, which must hold the input and one more block; false when the input's
// length is not a multiple of 16 or the cipher fails. Allocates nothing.
bool Aes128_Cbc_Decrypt_Into(const Aes_Key& key, const Aes_Block& iv,
                             std::span<const std::uint8_t> cipher, std::span<std::uint8_t> plain);

// AES-CMAC (RFC 4493) of `message` under `key`.
Aes_Block Aes_Cmac(const Aes_Key& key, std::span<const std::uint8_t> message);

}  // namespace core::mbus
