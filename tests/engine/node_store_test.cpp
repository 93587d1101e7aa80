// Where nodes live: aligned slots packed together, freed slots reused in the
// order they were freed, nothing shared between live nodes of any size.

#include "EngineFixture.h"

#include "engine/scene/NodeStore.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

using namespace eng;
using enginetest::EngineTest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlainHeap = true;
#else
constexpr bool kPlainHeap = false;
#endif
#else
constexpr bool kPlainHeap = false;
#endif

// A node class of any size, with a pattern that shows overlapping storage.
template <size_t Extra>
class Padded : public Node {
public:
    ENG_CREATE_FUNC(Padded)
    Padded() { std::memset(pad, int(Extra & 0xff), sizeof pad); }
    bool intact() const {
        return std::all_of(pad, pad + sizeof pad, [](unsigned char c) { return c == (Extra & 0xff); });
    }
    unsigned char pad[Extra];
};

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

using NodeStore = EngineTest;

TEST_F(NodeStore, NodesOfEverySizeAreAlignedAndKeepTheirOwnStorage) {
    // Sizes in several slot classes, one beyond the largest (plain heap), in
    // a mixed order of making and freeing.
    std::vector<RefPtr<Node>> live;
    std::vector<std::function<bool()>> checks;
    for (int round = 0; round < 40; ++round) {
        auto add = [&](auto* n) {
            live.emplace_back(n);
            checks.push_back([n] { return n->intact(); });
        };
        add(Padded<1>::create());
        add(Padded<100>::create());
        add(Padded<700>::create());
        add(Padded<2000>::create());
        live.emplace_back(Sprite::create());
        checks.push_back([] { return true; });
        if (round % 3 == 2) { // free some from the middle
            live.erase(live.begin() + round);
            checks.erase(checks.begin() + round);
            frames(1);
        }
    }
    std::set<uintptr_t> seen;
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_TRUE(checks[i]()) << "node " << i << " was overwritten";
        EXPECT_TRUE(seen.insert(addr(live[i].get())).second);
        if (!kPlainHeap && !dynamic_cast<Padded<2000>*>(live[i].get())) {
            EXPECT_EQ(addr(live[i].get()) % nodestore::kSlotAlign, 0u) << "node " << i;
        }
    }
}

TEST_F(NodeStore, NodesMadeTogetherSitTogetherAndFreedSlotsComeBackInTheOrderFreed) {
    if (kPlainHeap) GTEST_SKIP() << "nodes are plain heap blocks in this build";
    // Take up the slots freed before, so the rest comes from fresh slab space.
    frames(1); // nodes made before are freed by now
    std::vector<RefPtr<Node>> drain;
    while (nodestore::freeSlots(sizeof(Node)) > 0) drain.emplace_back(Node::create());

    std::vector<RefPtr<Node>> a;
    for (int i = 0; i < 8; ++i) a.emplace_back(Node::create());
    int adjacent = 0;
    const size_t slot = (sizeof(Node) + nodestore::kSlotAlign - 1) / nodestore::kSlotAlign * nodestore::kSlotAlign;
    for (size_t i = 1; i < a.size(); ++i) adjacent += addr(a[i].get()) - addr(a[i - 1].get()) == slot;
    EXPECT_GE(adjacent, 6); // a slab boundary may fall in between
    ASSERT_EQ(nodestore::freeSlots(sizeof(Node)), 0u);

    // Freed 2, 5, 0: the next three nodes take those slots in that order.
    const uintptr_t freed[] = {addr(a[2].get()), addr(a[5].get()), addr(a[0].get())};
    frames(1); // the autorelease pool lets go of the new nodes
    a[2].reset();
    a[5].reset();
    a[0].reset();
    std::vector<RefPtr<Node>> b;
    for (int i = 0; i < 3; ++i) b.emplace_back(Node::create());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(addr(b[size_t(i)].get()), freed[i]) << i;
}

} // namespace
