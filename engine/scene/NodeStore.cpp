// The node store (see NodeStore.h).

#include "engine/scene/NodeStore.h"

#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_NODESTORE_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_NODESTORE_PLAIN_HEAP 1
#endif
#endif

namespace eng::nodestore {

#if defined(ENG_NODESTORE_PLAIN_HEAP)

void* allocate(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }
void release(void* p, std::size_t) noexcept { ::operator delete(p); }
std::size_t freeSlots(std::size_t) { return 0; }

#else

namespace {

// Gives 16 classes; class c holds slots of (c + 1) * 64 bytes.
constexpr std::size_t kClasses = kLargestSlot / kSlotAlign;
constexpr std::size_t kSlabBytes = 64 * 1024;

// The link is written over the freed slot's own first bytes, so the queue takes no memory of its
// own.
struct FreeSlot {
    FreeSlot* next;
};

// One size class: a queue of freed slots, then the unused end of the newest slab.
struct SizeClass {
    FreeSlot* head = nullptr;
    FreeSlot* tail = nullptr;
    char* next = nullptr; // unused part of the newest slab
    char* end = nullptr;
};

struct Store {
    std::mutex mutex;
    SizeClass classes[kClasses];
};

Store& store() {
    static Store* s = new Store; // outlives every node, also static ones
    return *s;
}

// Rounds up to whole slots: 1 to 64 bytes give class 0, 65 gives 1 and 1024 gives 15.
std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kSlotAlign; }

} // namespace

void* allocate(std::size_t bytes) noexcept {
    if (bytes > kLargestSlot) return ::operator new(bytes, std::nothrow);
    Store& s = store();
    const std::size_t c = classOf(bytes);
    const std::size_t slot = (c + 1) * kSlotAlign;
    std::lock_guard<std::mutex> lock(s.mutex);
    SizeClass& sc = s.classes[c];
    if (FreeSlot* f = sc.head) {
        sc.head = f->next;
        // The tail must go with the last slot, or release would link the next one behind a slot
        // already handed out.
        if (!sc.head) sc.tail = nullptr;
        return f;
    }
    // Both pointers start as null, so the first request of a class lands here too.
    if (sc.end - sc.next < std::ptrdiff_t(slot)) {
        void* slab = std::aligned_alloc(kSlotAlign, kSlabBytes);
        if (!slab) return nullptr;
        sc.next = static_cast<char*>(slab);
        // The end is trimmed to whole slots: with 192-byte slots 64 bytes are left off, and the
        // slab is used up exactly when next reaches end.
        sc.end = sc.next + kSlabBytes - kSlabBytes % slot;
    }
    void* p = sc.next;
    sc.next += slot;
    return p;
}

void release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes > kLargestSlot) {
        ::operator delete(p);
        return;
    }
    Store& s = store();
    auto* f = static_cast<FreeSlot*>(p);
    // Can be written before locking, since the slot still belongs to the caller alone.
    f->next = nullptr;
    std::lock_guard<std::mutex> lock(s.mutex);
    SizeClass& sc = s.classes[classOf(bytes)];
    // Appending at the tail while allocate takes from the head keeps reuse in the order of
    // freeing.
    if (sc.tail) sc.tail->next = f;
    else sc.head = f;
    sc.tail = f;
}

std::size_t freeSlots(std::size_t bytes) {
    if (bytes > kLargestSlot) return 0;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::size_t n = 0;
    for (const FreeSlot* f = s.classes[classOf(bytes)].head; f; f = f->next) ++n;
    return n;
}

#endif

} // namespace eng::nodestore
