#pragma once
// Reference counting for engine and game objects.
//
// Ownership rules:
//  - `new` gives a count of 1, owned by the creator.
//  - `autorelease()` hands that reference to the autorelease pool, which
//    releases it once at the end of the current frame (`Director` drains
//    the pool after every frame). Anything that wants to keep the object
//    past the frame must `retain()` it (parents retain children, actions
//    retain their inner actions, RefPtr retains its pointee).
//  - `create(...)` functions run `init(...)`: on success they return the
//    object autoreleased, on failure they delete it and return nullptr.
//
// Objects are main-thread only. Workers never touch them; they post work to
// the MainThreadQueue instead.

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace eng {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Schedules one release at the end of the frame; returns this.
    Object* autorelease();
    unsigned referenceCount() const { return refs_; }

    // A token that expires when this object is destroyed. Callbacks that may
    // fire after their owner is gone (HTTP replies, host callbacks, worker
    // results) capture a Weak<T> and test it before touching the object.
    std::weak_ptr<void> lifeToken();

private:
    unsigned refs_ = 1;
    std::shared_ptr<char> life_;
};

// A non-owning handle that knows whether its object still exists.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* obj) : obj_(obj), token_(obj ? obj->lifeToken() : std::weak_ptr<void>()) {}
    T* get() const { return token_.expired() ? nullptr : obj_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    T* obj_ = nullptr;
    std::weak_ptr<void> token_;
};

// Owning smart pointer: retains on copy/assign, releases on reset/destroy.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept { if (this != &o) { if (p_) p_->release(); p_ = o.p_; o.p_ = nullptr; } return *this; }
    RefPtr& operator=(T* p) { reset(p); return *this; }
    void reset(T* p = nullptr) { if (p) p->retain(); if (p_) p_->release(); p_ = p; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator!=(const T* p) const { return p_ != p; }

private:
    T* p_ = nullptr;
};

// The pool of pending releases. One per process, drained by the director at
// the end of every frame (and by tests that run without a director).
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Object* obj);
    // Releases every pending object once. Objects autoreleased while draining
    // (from destructors) are released in the same call.
    void drain();
    size_t pendingCount() const { return pending_.size(); }
    bool contains(const Object* obj) const;

private:
    std::vector<Object*> pending_;
};

// The body of every `create(...)`: new T, run init(args...), autorelease or
// delete. Classes write `static X* create(A a) { return eng::createObject<X>(a); }`
// and keep their constructor protected if they befriend this function.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* obj = new (std::nothrow) T();
    if (obj && obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

} // namespace eng

// Declares `static T* create()` running `bool init()`.
#define ENG_CREATE_FUNC(T) \
    static T* create() { return ::eng::createObject<T>(); }
