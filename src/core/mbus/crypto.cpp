#include "mbus/crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <memory>

namespace core::mbus {

namespace {

struct Cipher_Free {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct Cipher_Ctx_Free {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct Mac_Free {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct Mac_Ctx_Free {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Wireless telegrams arrive by the thousand on one receive thread, mostly under the same few
// keys: each thread fetches the algorithms once and keeps its contexts, and a context keeps its
// key schedule while the key stays the same. Fetching and creating them for every telegram cost
// more than the decryption itself.
class Cbc_Decryptor {
public:
    Cbc_Decryptor()
        : cipher_(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr)), ctx_(EVP_CIPHER_CTX_new()) {}

    bool Run(const Aes_Key& key, const Aes_Block& iv, std::span<const std::uint8_t> cipher,
             std::uint8_t* out) {
        if (!cipher_ || !ctx_) {
            return false;
        }
        const bool same_key = keyed_ && key == key_;
        // With the key unchanged only the initial vector is set again; the context keeps its
        // key schedule and its padding switched off.
        if (EVP_DecryptInit_ex2(ctx_.get(), same_key ? nullptr : cipher_.get(),
                                same_key ? nullptr : key.data(), iv.data(), nullptr) != 1 ||
            (!same_key && EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) != 1)) {
            keyed_ = false;
            return false;
        }
        key_ = key;
        keyed_ = true;
        int written = 0;
        int final_written = 0;
        if (EVP_DecryptUpdate(ctx_.get(), out, &written, cipher.data(),
                              static_cast<int>(cipher.size())) != 1 ||
            EVP_DecryptFinal_ex(ctx_.get(), out + written, &final_written) != 1) {
            keyed_ = false;
            return false;
        }
        return static_cast<std::size_t>(written + final_written) == cipher.size();
    }

private:
    std::unique_ptr<EVP_CIPHER, Cipher_Free> cipher_;
    std::unique_ptr<EVP_CIPHER_CTX, Cipher_Ctx_Free> ctx_;
    Aes_Key key_{};
    bool keyed_ = false;
};

class Cmac_Computer {
public:
    Cmac_Computer() : mac_(EVP_MAC_fetch(nullptr, "CMAC", nullptr)) {
        if (mac_) {
            ctx_.reset(EVP_MAC_CTX_new(mac_.get()));
        }
    }

    bool Run(const Aes_Key& key, std::span<const std::uint8_t> message, Aes_Block& out) {
        if (!ctx_) {
            return false;
        }
        char cipher_name[] = "AES-128-CBC";
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher_name, 0),
            OSSL_PARAM_construct_end()};
        // Without a key the context starts over under the key it holds.
        const bool same_key = keyed_ && key == key_;
        const int initialised = same_key ? EVP_MAC_init(ctx_.get(), nullptr, 0, nullptr)
                                         : EVP_MAC_init(ctx_.get(), key.data(), key.size(), params);
        std::size_t length = 0;
        if (initialised != 1 || EVP_MAC_update(ctx_.get(), message.data(), message.size()) != 1 ||
            EVP_MAC_final(ctx_.get(), out.data(), &length, out.size()) != 1) {
            keyed_ = false;
            return false;
        }
        key_ = key;
        keyed_ = true;
        return true;
    }

private:
    std::unique_ptr<EVP_MAC, Mac_Free> mac_;
    std::unique_ptr<EVP_MAC_CTX, Mac_Ctx_Free> ctx_;
    Aes_Key key_{};
    bool keyed_ = false;
};

}  // namespace

bool Aes128_Cbc_Decrypt_Into(const Aes_Key& key, const Aes_Block& iv,
                             std::span<const std::uint8_t> cipher, std::span<std::uint8_t> plain) {
    if (cipher.size() % 16 != 0 || plain.size() < cipher.size() + 16) {
        return false;
    }
    thread_local Cbc_Decryptor decryptor;
    return decryptor.Run(key, iv, cipher, plain.data());
}

Decrypt_Result Aes128_Cbc_Decrypt(const Aes_Key& key, const Aes_Block& iv,
                                  std::span<const std::uint8_t> cipher) {
    Decrypt_Result result;
    if (cipher.size() % 16 != 0) {
        result.error = "Invalid buffer size for decryption";
        return result;
    }
    result.plain.resize(cipher.size() + 16);
    if (!Aes128_Cbc_Decrypt_Into(key, iv, cipher, result.plain)) {
        result.plain.clear();
        result.error = "AES decryption failed";
        return result;
    }
    result.plain.resize(cipher.size());
    return result;
}

Aes_Block Aes_Cmac(const Aes_Key& key, std::span<const std::uint8_t> message) {
    thread_local Cmac_Computer computer;
    Aes_Block out{};
    if (!computer.Run(key, message, out)) {
        out.fill(0);
    }
    return out;
}

}  // namespace core::mbus
