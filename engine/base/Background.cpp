/*
 * Runs queued closures one at a time on a thread started on demand, and hands the closure each one
 * returns to the main-thread queue. run() appends under Worker::mutex and wakes loop(), which
 * takes tasks from the front. g_workerMutex covers starting and joining the thread, so run(),
 * shutdown() and the exit handler take turns.
 */
#include "engine/base/Background.h"

#include "engine/base/MainThreadQueue.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace eng {

namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<Background::Continuation()>> tasks;
    size_t running = 0;
    bool stopping = false;
    std::thread thread;

    void loop() {
        for (;;) {
            std::function<Background::Continuation()> work;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The predicate is tested before sleeping, so a task queued before the thread gets
                // here is not missed.
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (stopping) return;
                work = std::move(tasks.front());
                tasks.pop_front();
                // Set under the lock that removed the task, so pending() cannot see it as neither
                // queued nor running.
                running = 1;
            }
            Background::Continuation next = work();
            work = nullptr;
            // Posted before `running` drops, so pending() reaching 0 means
            // the continuation is already in the main-thread queue.
            if (next) MainThreadQueue::instance().post(std::move(next));
            std::lock_guard<std::mutex> lock(mutex);
            running = 0;
        }
    }

    void stop() {
        std::deque<std::function<Background::Continuation()>> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            // Swapped out so that the dropped closures, and whatever they captured, are destroyed
            // after this mutex is released.
            dropped.swap(tasks);
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        std::lock_guard<std::mutex> lock(mutex);
        // Cleared only after the join: any earlier, the loop could miss the stop and go back to
        // sleep, and join() would not return.
        stopping = false;
    }
};

std::mutex g_workerMutex;

Worker& worker() {
    // Never destroyed: the exit handler below stops its thread while the
    // main-thread queue it posts to still exists.
    static Worker* w = [] {
        MainThreadQueue::instance();
        std::atexit([] {
            std::lock_guard<std::mutex> lock(g_workerMutex);
            worker().stop();
        });
        return new Worker();
    }();
    return *w;
}

} // namespace

void Background::run(std::function<Continuation()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> guard(g_workerMutex);
    Worker& w = worker();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.tasks.push_back(std::move(work));
    }
    // The thread is not joinable before the first task and again after stop(), so both cases start
    // one here.
    if (!w.thread.joinable()) w.thread = std::thread([&w] { w.loop(); });
    w.wake.notify_one();
}

size_t Background::pending() {
    Worker& w = worker();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.tasks.size() + w.running;
}

void Background::shutdown() {
    std::lock_guard<std::mutex> guard(g_workerMutex);
    worker().stop();
}

} // namespace eng
