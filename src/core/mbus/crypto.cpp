#include "mbus/crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

namespace core::mbus {

namespace {

struct Cipher_Ctx_Free {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct Mac_Free {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct Mac_Ctx_Free {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

}  // namespace

Decrypt_Result Aes128_Cbc_Decrypt(const Aes_Key& key, const Aes_Block& iv,
                                  std::span<const std::uint8_t> cipher) {
    Decrypt_Result result;
    if (cipher.size() % 16 != 0) {
        result.error = "Invalid buffer size for decryption";
        return result;
    }
    std::unique_ptr<EVP_CIPHER_CTX, Cipher_Ctx_Free> ctx(EVP_CIPHER_CTX_new());
    result.plain.resize(cipher.size() + 16);
    int written = 0;
    int final_written = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_DecryptUpdate(ctx.get(), result.plain.data(), &written, cipher.data(),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), result.plain.data() + written, &final_written) != 1) {
        result.plain.clear();
        result.error = "AES decryption failed";
        return result;
    }
    result.plain.resize(static_cast<std::size_t>(written + final_written));
    return result;
}

Aes_Block Aes_Cmac(const Aes_Key& key, std::span<const std::uint8_t> message) {
    Aes_Block out{};
    std::unique_ptr<EVP_MAC, Mac_Free> mac(EVP_MAC_fetch(nullptr, "CMAC", nullptr));
    if (!mac) {
        return out;
    }
    std::unique_ptr<EVP_MAC_CTX, Mac_Ctx_Free> ctx(EVP_MAC_CTX_new(mac.get()));
    char cipher_name[] = "AES-128-CBC";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher_name, 0),
        OSSL_PARAM_construct_end()};
    std::size_t length = 0;
    if (!ctx || EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), message.data(), message.size()) != 1 ||
        EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) != 1) {
        out.fill(0);
    }
    return out;
}

}  // namespace core::mbus
