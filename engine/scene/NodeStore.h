#pragma once
// Where nodes live: slabs of 64-byte aligned slots, one size class per
// multiple of 64 bytes up to kLargestSlot, larger nodes on the heap.
//
// A scene's nodes are mostly made together and walked together every frame
// (the action tick, the visit); from the store they sit side by side in the
// order they were made instead of among the actions, strings and vectors made
// with them, and a node's first cache line holds what an animation touches
// (see Node.h). Freed slots are reused in the order they were freed, so a
// screen rebuilt after another comes out in creation order again. Slabs are
// kept for the life of the process (a game's node count has a small peak).
//
// In AddressSanitizer builds every node is a plain heap block, so a use of a
// deleted node is still reported.
//
// Any thread (the store is locked), though nodes belong to the main thread.

#include <cstddef>

namespace eng::nodestore {

constexpr std::size_t kSlotAlign = 64;
constexpr std::size_t kLargestSlot = 1024;

// Memory for an object of `bytes`; null only when the system has none.
void* allocate(std::size_t bytes) noexcept;
// Gives back what allocate(bytes) returned, with the same `bytes`.
void release(void* p, std::size_t bytes) noexcept;
// Freed slots waiting for objects of `bytes` (0 for the heap's sizes).
std::size_t freeSlots(std::size_t bytes);

} // namespace eng::nodestore
