/*
 * Counts references and puts off releases: autorelease() lists the object in the pool, and drain()
 * later calls release() once per entry, which deletes it at zero. Nothing here locks.
 */
#include "engine/base/Object.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace eng {

Object::~Object() = default;

void Object::retain() {
    ENG_ASSERT(refs_ > 0, "retain of a destroyed object");
    ++refs_;
}

void Object::release() {
    ENG_ASSERT(refs_ > 0, "release of an object with no references");
    // Where the assertion only logs, this keeps the unsigned count from wrapping round.
    if (refs_ == 0) return;
    if (--refs_ == 0) delete this;
}

Object* Object::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

std::weak_ptr<void> Object::lifeToken() {
    // Made on first request; tokens are weak, so they expire when the object's own `life_` goes.
    if (!life_) life_ = std::make_shared<char>(0);
    return life_;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Object* obj) {
    if (obj) pending_.push_back(obj);
}

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; keep going until empty.
    std::vector<Object*> batch;
    while (!pending_.empty()) {
        batch.clear();
        // Swapped out first, as a destructor that autoreleases would grow the vector being walked.
        batch.swap(pending_);
        for (Object* o : batch) o->release();
    }
    // Keep the capacity for the next frame: steady-state frames allocate nothing.
    if (pending_.capacity() < batch.capacity()) pending_.swap(batch), pending_.clear();
}

bool AutoreleasePool::contains(const Object* obj) const {
    return std::find(pending_.begin(), pending_.end(), obj) != pending_.end();
}

} // namespace eng
