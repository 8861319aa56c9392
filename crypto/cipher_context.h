#pragma once
// The cipher-context layer: a registry of capabilities (an algorithm and a
// mode with a name, size limits and operations) and caller-owned contexts
// that are keyed and then encipher or decipher buffers in place. Every
// operation returns 0 or a negative 16-bit code; the layer knows no cipher
// itself, the built-in capabilities are the triple-DES ones.

#include <cstdint>

struct CipherContext;

using CipherSelfTestFn = std::int16_t (*)();
using CipherInitStateFn = std::int16_t (*)(CipherContext* context);
using CipherInitStateExFn = std::int16_t (*)(CipherContext* context, const void* parameter);
using CipherFreeStateFn = std::int16_t (*)(CipherContext* context);
using CipherSetupKeyFn = std::int16_t (*)(CipherContext* context);
using CipherSetupIVFn = std::int16_t (*)(CipherContext* context);
using CipherCryptFn = std::int16_t (*)(CipherContext* context, std::uint8_t* buffer,
                                       std::int16_t length);

// One registry record.
struct CipherCapability {
    std::int16_t Algorithm;
    std::int16_t Mode;
    std::int16_t BlockSize; // -1 marks the end of the built-in table
    const char* Name;
    std::int16_t Extra; // -1 or 0..1000; reported, never used
    std::int16_t KeyMinimum;
    std::int16_t KeyDefault;
    std::int16_t KeyMaximum;
    std::int16_t IVMinimum;
    std::int16_t IVDefault;
    std::int16_t IVMaximum;
    CipherSelfTestFn SelfTest;
    CipherInitStateFn InitState;
    CipherInitStateExFn InitStateEx;
    CipherFreeStateFn FreeState;
    CipherSetupKeyFn SetupKey;
    CipherSetupIVFn SetupIV;
    CipherCryptFn Encrypt;
    CipherCryptFn Decrypt;
    std::int16_t SelfTestStatus; // -1 not yet tested, 0 passed, else the failing result
    CipherCapability* Next;
};

inline constexpr std::uint32_t CipherContextMarker = 0xC0EDBABE;
inline constexpr int CipherKeyFieldSize = 512;
inline constexpr int CipherIVFieldSize = 64;

// Owned by the caller; the layer never allocates one, and one thread uses it at a time. It starts
// cleared, cannot be copied (it holds key material) and, if still live when it goes, is destroyed
// and wiped.
struct CipherContext {
    const CipherCapability* Capability = nullptr;
    std::uint8_t Key[CipherKeyFieldSize] = {};
    std::uint8_t IV[CipherIVFieldSize] = {};
    std::int16_t KeyLength = 0;
    std::int16_t IVLength = 0;
    std::uint16_t KeyLoaded = 0;
    std::uint16_t IVLoaded = 0;
    void* State = nullptr;
    std::uint8_t Feedback[CipherIVFieldSize] = {};
    std::int16_t StateSize = 0;
    std::int16_t FeedbackPosition = 0;
    void* SecondState = nullptr;
    std::uint32_t Marker = 0;

    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    ~CipherContext();
};

// Filled by the queries.
struct CipherInfo {
    std::int16_t Algorithm;
    std::int16_t Mode;
    const char* Name;
    std::int16_t BlockSize;
    std::int16_t KeyMinimum;
    std::int16_t KeyDefault;
    std::int16_t KeyMaximum;
    std::int16_t IVMinimum;
    std::int16_t IVDefault;
    std::int16_t IVMaximum;
    std::int16_t Extra;
};

// Result codes. An invalid argument n (counted from 1) gives -(3 + n).
inline constexpr std::int16_t CipherOk = 0;
inline constexpr std::int16_t CipherIVNotLoadable = -1;
inline constexpr std::int16_t CipherSelfTestFailed = -2;
inline constexpr std::int16_t CipherKeyRefused = -3;
inline constexpr std::int16_t CipherBadArgument1 = -4;
inline constexpr std::int16_t CipherBadArgument2 = -5;
inline constexpr std::int16_t CipherBadArgument3 = -6;
inline constexpr std::int16_t CipherBadArgument4 = -7;
inline constexpr std::int16_t CipherBadArgument5 = -8;
inline constexpr std::int16_t CipherBadArgument6 = -9;
inline constexpr std::int16_t CipherBadArgument7 = -10;
inline constexpr std::int16_t CipherBadArgument8 = -11;
inline constexpr std::int16_t CipherOutOfMemory = -19;
inline constexpr std::int16_t CipherBadContext = -20;
inline constexpr std::int16_t CipherStateInUse = -21;
// The two "not available" codes: the queries give -22 for an algorithm registered in no
// mode and -23 for one registered in other modes only; context creation gives the opposite.
inline constexpr std::int16_t CipherNotAvailable = -22;
inline constexpr std::int16_t CipherNotAvailableOther = -23;
inline constexpr std::int16_t CipherNoKey = -24;
inline constexpr std::int16_t CipherNoIV = -25;

// Registry. Safe on several threads at once. Start-ups are counted: the records
// added by CipherRegister are released by the shut-down that matches the last
// start-up still open (or by one with none open). Both always give CipherOk,
// kept as a result for the callers written against the layer's call sequence.
std::int16_t CipherStartup();
std::int16_t CipherShutdown();
[[nodiscard]] std::int16_t CipherIsAvailable(std::int16_t algorithm, std::int16_t mode);
[[nodiscard]] std::int16_t CipherAlgorithmIsAvailable(std::int16_t algorithm);
[[nodiscard]] std::int16_t CipherQueryCapability(std::int16_t algorithm, std::int16_t mode,
                                                 CipherInfo* info);
[[nodiscard]] std::int16_t CipherRegister(std::int16_t algorithm, std::int16_t mode,
                                          std::int16_t blockSize, const char* name,
                                          std::int16_t extra, std::int16_t keyMinimum,
                                          std::int16_t keyDefault, std::int16_t keyMaximum);

// Contexts.
[[nodiscard]] std::int16_t CipherQueryContext(const CipherContext* context, CipherInfo* info);
[[nodiscard]] std::int16_t CipherCreateContext(CipherContext* context, std::int16_t algorithm,
                                               std::int16_t mode);
[[nodiscard]] std::int16_t CipherCreateContextEx(CipherContext* context, std::int16_t algorithm,
                                                 std::int16_t mode, const void* parameter);
[[nodiscard]] std::int16_t CipherDestroyContext(CipherContext* context);
[[nodiscard]] std::int16_t CipherLoadKey(CipherContext* context, const std::uint8_t* key,
                                         std::int16_t length);
[[nodiscard]] std::int16_t CipherLoadIV(CipherContext* context, const std::uint8_t* iv,
                                        std::int16_t length);
[[nodiscard]] std::int16_t CipherReadIV(const CipherContext* context, std::uint8_t* out);
[[nodiscard]] std::int16_t CipherEncrypt(CipherContext* context, std::uint8_t* buffer,
                                         std::int16_t length);
[[nodiscard]] std::int16_t CipherDecrypt(CipherContext* context, std::uint8_t* buffer,
                                         std::int16_t length);
