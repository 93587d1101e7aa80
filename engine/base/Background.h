#pragma once
// One worker thread for the work a frame must never wait on: writing,
// hashing and unpacking downloads, parsing large replies. `run(work)` queues
// `work`; the closure it returns is posted to the MainThreadQueue and runs on
// the main thread in a later frame. Tasks run one at a time, in queue order.
//
// `work` must touch no game object and nothing else that is main-thread only;
// it gets copies of what it needs. The closure it returns runs whatever
// became of the caller in the meantime, so it guards game objects with
// eng::Weak. A task whose work or continuation is dropped (shutdown, process
// exit) simply never reports.

#include <cstddef>
#include <functional>

namespace eng {

class Background {
public:
    using Continuation = std::function<void()>;
    // Any thread. An empty continuation posts nothing.
    static void run(std::function<Continuation()> work);
    // Tasks queued or running.
    static size_t pending();
    // Lets the running task finish, drops the queued ones and stops the
    // worker; the next run() starts a fresh one. Main thread (tests, exit).
    static void shutdown();
};

} // namespace eng
