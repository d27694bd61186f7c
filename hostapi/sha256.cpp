/*
 * Streams a file through OpenSSL's digest interface and succeeds only when the final digest fills
 * the whole output array. The descriptor and the digest context are owned by scoped objects, so
 * each early return releases them.
 */
#include "hostapi/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "hostapi/file_descriptor.h"

namespace hostapi {
namespace {

constexpr size_t kPieceSize = 1 << 20;
// Shared by all calls, so two threads must not hash at the same time.
unsigned char g_piece[kPieceSize];

struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

bool Sha256File(const std::string& path, Sha256Digest& out) {
    hostapi::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return false;
    for (;;) {
        ssize_t got = read(file.get(), g_piece, kPieceSize);
        // An interrupted read delivered no bytes, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (EVP_DigestUpdate(ctx.get(), g_piece, static_cast<size_t>(got)) != 1) return false;
    }
    unsigned int length = 0;
    return EVP_DigestFinal_ex(ctx.get(), out.data(), &length) == 1 && length == out.size();
}

}  // namespace hostapi
