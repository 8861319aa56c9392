/*
 * Takes a caller-owned context through its life: creation binds it to a registry record, a key and
 * an IV are loaded, buffers are enciphered or deciphered in place, and destruction wipes it. The
 * cipher work itself goes through the record's function pointers; the code here checks arguments
 * and keeps the flags that say what is loaded. The order is create, load key, load IV, since a new
 * key drops the IV. Enciphering without an IV draws a random one, while deciphering refuses.
 */
#include "cipher_context.h"

#include "cipher_random.h"
#include "cipher_registry.h"
#include "wipe.h"

#include <cstring>

namespace {

// The marker is written last in creation, so a context whose creation failed is not live even
// though its Capability may already be set.
bool IsLive(const CipherContext* context) {
    return context->Marker == CipherContextMarker && context->Capability != nullptr;
}

std::int16_t Create(CipherContext* context, std::int16_t algorithm, std::int16_t mode,
                    bool extended, const void* parameter) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    if (!CipherAlgorithmInRange(algorithm)) {
        return CipherBadArgument2;
    }
    if (!CipherModeInRange(mode)) {
        return CipherBadArgument3;
    }
    if (extended && parameter == nullptr) {
        return CipherBadArgument4;
    }
    // Whatever the context held is overwritten without calling FreeState, so a context that is
    // still live has to be destroyed before it is created again.
    SecureWipe(context, sizeof *context);

    const CipherCapability* record = CipherLookup(algorithm, mode);
    context->Capability = record;
    if (record == nullptr) {
        // Opposite to the queries: -23 when the algorithm is nowhere.
        return CipherAlgorithmRegistered(algorithm) ? CipherNotAvailable : CipherNotAvailableOther;
    }
    if (CipherSelfTestStatus(record) != 0) {
        return CipherSelfTestFailed;
    }
    std::int16_t result = CipherOk;
    if (extended) {
        // A record without InitStateEx leaves the parameter unused, and InitState is not tried in
        // its place.
        if (record->InitStateEx != nullptr) {
            result = record->InitStateEx(context, parameter);
        }
    } else if (record->InitState != nullptr) {
        result = record->InitState(context);
    }
    // Only a negative result fails here; the context then stays unmarked and the key, IV and
    // cipher calls refuse it.
    if (result < 0) {
        return result;
    }
    // The default length lets CipherEncrypt draw an IV of the right size when the caller has never
    // loaded one.
    context->IVLength = record->IVDefault;
    context->Marker = CipherContextMarker;
    return CipherOk;
}

} // namespace

CipherContext::~CipherContext() {
    // FreeState is reached only when there is state to release; any other context, created or not,
    // just has its key material wiped.
    if (Marker == CipherContextMarker && State != nullptr) {
        static_cast<void>(CipherDestroyContext(this)); // a marked context with state: it succeeds
    } else {
        SecureWipe(this, sizeof *this);
    }
}

std::int16_t CipherQueryContext(const CipherContext* context, CipherInfo* info) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    // The marker is not asked for, so a context whose creation failed after the record was found
    // can still be queried.
    if (context->Capability == nullptr) {
        return CipherBadContext;
    }
    return CipherQueryCapability(context->Capability->Algorithm, context->Capability->Mode, info);
}

std::int16_t CipherCreateContext(CipherContext* context, std::int16_t algorithm,
                                 std::int16_t mode) {
    return Create(context, algorithm, mode, false, nullptr);
}

std::int16_t CipherCreateContextEx(CipherContext* context, std::int16_t algorithm,
                                   std::int16_t mode, const void* parameter) {
    return Create(context, algorithm, mode, true, parameter);
}

std::int16_t CipherDestroyContext(CipherContext* context) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    if (!IsLive(context)) {
        return CipherBadContext;
    }
    if (context->Capability->FreeState != nullptr) {
        const std::int16_t result = context->Capability->FreeState(context);
        // On failure the context is left marked and unwiped, so the caller can call again. After
        // success the marker is gone and a second call gives CipherBadContext.
        if (result < 0) {
            return result;
        }
    }
    SecureWipe(context, sizeof *context);
    return CipherOk;
}

std::int16_t CipherLoadKey(CipherContext* context, const std::uint8_t* key, std::int16_t length) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    if (key == nullptr) {
        return CipherBadArgument2;
    }
    if (!IsLive(context)) {
        return CipherBadContext;
    }
    const CipherCapability* capability = context->Capability;
    // The length has to fit both the record's range and the context's own field, because a
    // registered record may allow more than the 512 bytes that Key holds.
    if (length < capability->KeyMinimum || length > capability->KeyMaximum ||
        length > CipherKeyFieldSize) {
        return CipherBadArgument3;
    }
    if (capability->SetupKey == nullptr) {
        return CipherNotAvailable;
    }
    // Bytes past the new key keep what an earlier, longer key left there.
    std::memcpy(context->Key, key, static_cast<std::size_t>(length));
    context->KeyLength = length;
    // An IV loaded for the earlier key is not carried over: the next CipherEncrypt draws a new
    // one, and CipherDecrypt gives CipherNoIV until one is loaded.
    context->IVLoaded = 0;
    const std::int16_t result = capability->SetupKey(context);
    // Stricter than the other hooks: a positive result from SetupKey is a failure too.
    if (result != 0) {
        return result;
    }
    context->KeyLoaded = 1;
    return CipherOk;
}

std::int16_t CipherLoadIV(CipherContext* context, const std::uint8_t* iv, std::int16_t length) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    if (!IsLive(context)) {
        return CipherBadContext;
    }
    const CipherCapability* capability = context->Capability;
    if (length < capability->IVMinimum || length > capability->IVMaximum ||
        length > CipherIVFieldSize) {
        return CipherBadArgument3;
    }
    context->IVLength = length;
    context->FeedbackPosition = 0;
    // A null iv is allowed: it sets the length, rewinds the feedback position and still runs
    // SetupIV, but leaves the IV bytes and IVLoaded as they were.
    if (iv != nullptr) {
        // A short IV is extended with zero bytes up to the cipher block.
        SecureWipe(context->IV, sizeof context->IV);
        std::memcpy(context->IV, iv, static_cast<std::size_t>(length));
        // The feedback register starts as the whole 64-byte field, so with a 4-byte IV its bytes 4
        // to 63 are zero as well.
        std::memcpy(context->Feedback, context->IV, sizeof context->Feedback);
        context->IVLoaded = 1;
    }
    if (capability->SetupIV != nullptr) {
        const std::int16_t result = capability->SetupIV(context);
        if (result < 0) {
            return result;
        }
    }
    return CipherOk;
}

// Writes IVLength bytes, so `out` needs room for that many. After CipherEncrypt has drawn an IV,
// this is how the caller gets the one that deciphering will need.
std::int16_t CipherReadIV(const CipherContext* context, std::uint8_t* out) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    if (out == nullptr) {
        return CipherBadArgument2;
    }
    if (!IsLive(context)) {
        return CipherBadContext;
    }
    if (context->IVLoaded == 0) {
        return CipherNoIV;
    }
    // The IV as loaded, not the running feedback register.
    std::memcpy(out, context->IV, static_cast<std::size_t>(context->IVLength));
    return CipherOk;
}

// The checks that enciphering and deciphering share, in their order; the key
// check comes before the marker check.
static std::int16_t CheckCipherPass(const CipherContext* context, const std::uint8_t* buffer,
                                    std::int16_t length) {
    if (context == nullptr) {
        return CipherBadArgument1;
    }
    if (buffer == nullptr) {
        return CipherBadArgument2;
    }
    // A length of 0 passes and goes on to the record's function.
    if (length < 0) {
        return CipherBadArgument3;
    }
    // A cleared or destroyed context therefore answers CipherNoKey, not CipherBadContext.
    if (context->KeyLoaded == 0) {
        return CipherNoKey;
    }
    if (!IsLive(context)) {
        return CipherBadContext;
    }
    return CipherOk;
}

std::int16_t CipherEncrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length) {
    if (const std::int16_t checked = CheckCipherPass(context, buffer, length);
        checked != CipherOk) {
        return checked;
    }
    if (context->Capability->Encrypt == nullptr) {
        return CipherNotAvailable;
    }
    // IVLoaded stays set after a pass, so further calls draw nothing until another key is loaded.
    if (context->IVLoaded == 0) {
        std::uint8_t fresh[CipherIVFieldSize] = {};
        const std::int16_t drawn = CipherRandomBytes(fresh, context->IVLength);
        const std::int16_t loaded =
            drawn < 0 ? drawn : CipherLoadIV(context, fresh, context->IVLength);
        // Wiped before the result is looked at, so the failing path leaves no copy on the stack
        // either.
        SecureWipe(fresh, sizeof fresh);
        if (loaded < 0) {
            // A failed draw and a refused IV both come out as this one code.
            return CipherIVNotLoadable;
        }
    }
    return context->Capability->Encrypt(context, buffer, length);
}

std::int16_t CipherDecrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length) {
    if (const std::int16_t checked = CheckCipherPass(context, buffer, length);
        checked != CipherOk) {
        return checked;
    }
    if (context->Capability->Decrypt == nullptr) {
        return CipherNotAvailable;
    }
    // No IV can be made up here, as the text needs the one it was enciphered with.
    if (context->IVLoaded == 0) {
        return CipherNoIV;
    }
    return context->Capability->Decrypt(context, buffer, length);
}
