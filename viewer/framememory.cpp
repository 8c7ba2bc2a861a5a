/*
 * Hands out frame images from shared 2 MiB anonymous mappings. newBlock maps twice the size and
 * trims it down to one block aligned to its own size, then asks for huge pages. frameImage takes
 * the next 64-byte-aligned slice of the current block and starts a new block when the rest is too
 * small. Each image holds its own heap copy of the block's shared_ptr, which release deletes when
 * the image lets go of its pixels, so a block is unmapped only after its last image is gone and it
 * is no longer current.
 */
#include "framememory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The address sanitiser cannot see where an image ends inside a shared block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitiser = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitiser = true;
#else
constexpr bool addressSanitiser = false;
#endif
#else
constexpr bool addressSanitiser = false;
#endif

constexpr std::size_t blockSize = std::size_t(2) << 20; // one huge page on x86-64 and arm64
constexpr std::size_t alignment = 64;

struct Block
{
    void *base = nullptr;
    ~Block() { munmap(base, blockSize); }
};

// A block aligned to its own size, so that it can be a single huge page.
std::shared_ptr<Block> newBlock()
{
    // Twice the size guarantees that an aligned block fits somewhere inside.
    void *mapped
        = mmap(nullptr, 2 * blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto *start = static_cast<std::byte *>(mapped);
    // Bytes up to the next multiple of blockSize. The two unmaps remove blockSize bytes between
    // them, leaving exactly one block.
    const std::size_t lead = (blockSize - std::uintptr_t(start) % blockSize) % blockSize;
    if (lead > 0)
        munmap(start, lead);
    munmap(start + lead + blockSize, blockSize - lead);
    auto block = std::make_shared<Block>();
    block->base = start + lead;
#ifdef MADV_HUGEPAGE
    madvise(block->base, blockSize, MADV_HUGEPAGE);
#endif
    return block;
}

std::shared_ptr<Block> current;
// Starts full, so the first call maps a block.
std::size_t used = blockSize;

// The image's cleanup function: deleting its copy drops its reference to the block.
void release(void *owner)
{
    delete static_cast<std::shared_ptr<Block> *>(owner);
}

} // namespace

QImage frameImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::size_t bytesPerLine = std::size_t(width) * 4;
    const std::size_t bytes = bytesPerLine * std::size_t(height);
    // Images larger than a block get memory of their own.
    if (addressSanitiser || bytes > blockSize)
        return QImage(width, height, QImage::Format_RGB32);
    if (blockSize - used < bytes) {
        current = newBlock();
        used = 0;
        // If the mapping fails, the frame gets an ordinary image.
        if (!current)
            return QImage(width, height, QImage::Format_RGB32);
    }
    uchar *pixels = static_cast<uchar *>(current->base) + used;
    // E.g. width 401 uses 481200 bytes, rounded up to 481216.
    used += (bytes + alignment - 1) / alignment * alignment;
    // The image's own shared_ptr keeps the block alive after `current` moves on to a new one.
    return QImage(pixels, width, height, qsizetype(bytesPerLine), QImage::Format_RGB32, release,
        new std::shared_ptr<Block>(current));
}
