/* Records and exports of the OPC UA discovery library OPC_UA_Search.so, shared by the library
 * and the configurator. Plain C so that both sides agree on the layout: the fields keep their
 * documented order, with native pointer sizes (8 bytes on 64-bit Linux). */
#ifndef OPC_UA_SEARCH_API_H
#define OPC_UA_SEARCH_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The server to browse. Texts are zero-terminated 8-bit texts; a null pointer counts as "". */
typedef struct opcua_server_to_discover {
    const char* server_address;
    int32_t user_pass_auth_flag; /* 0 anonymous, 1 user name and password, 2 certificate */
    const char* username;
    const char* password;
    const char* cert;        /* PEM text of the client certificate */
    const char* priv_key;    /* PEM text of its private key */
    int32_t security_type;   /* 0 None, 1 Sign, 2 Sign and Encrypt */
    int32_t security_policy; /* 0 None, 1 Basic128Rsa15, 2 Basic256, 3 Basic256Sha256,
                                4 Aes128_Sha256_RsaOaep, 5 Aes256_Sha256_RsaPss */
} opcua_server_to_discover;

/* One variable found. The texts point into the library and stay valid until the next
 * opcua_client_begin or until the library is unloaded. */
typedef struct opcua_structure {
    uint16_t nameSpaceIndex;
    uint16_t identifierType; /* 0 numeric, 3 string, 4 GUID, 5 byte string */
    uint32_t numeric;
    const char* stringname;
    uint32_t stringLength;
    uint32_t guide1;
    uint16_t guide2;
    uint16_t guide3;
    uint8_t guide4[8];
    const char* byteString; /* the identifier's bytes, not zero-terminated */
    uint32_t byteStringLength;
    const char* displayName;
    uint32_t displayNameLength;
    int32_t dataType;    /* 0 Boolean .. 14 ByteString; -1 for a type outside that list */
    uint8_t accessLevel; /* bit 0 readable, bit 1 writable */
    uint8_t spare[3];
} opcua_structure;

/* Browses the server and returns the number of variables found (0 on any failure). */
typedef int32_t (*opcua_client_begin_fn)(opcua_server_to_discover server);
/* Fills *variable with the variable of that 0-based index of the last browse. */
typedef void (*opcua_return_variable_fn)(opcua_structure* variable, int32_t index);
/* Why the last browse found nothing ("" after a successful one). Optional export. */
typedef const char* (*opcua_last_error_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
