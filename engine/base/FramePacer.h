#pragma once
// Keeps a frame loop from running faster than the director's frame rate.
//
// A display with vsync paces the loop by itself: presenting blocks until the
// next refresh, so a frame takes about one interval and the pacer waits for
// nothing. Without vsync (a virtual display, a driver that ignores the swap
// interval, a window on a screen that is off) presenting returns at once and
// the loop would spin at hundreds of frames per second; the pacer then
// sleeps until each frame's due time, one interval after the previous one.
// Which of the two holds is measured, not asked: the driver may report a
// swap interval it does not keep.
//
// Time is steady seconds (not the game clock, which tests may stop); tests
// pass their own time source and sleeper. Main thread only.

#include <functional>

namespace eng {

class FramePacer {
public:
    using Now = std::function<double()>;               // steady seconds
    using SleepUntil = std::function<void(double)>;    // until that steady time

    // Real steady time and a real sleep unless given.
    explicit FramePacer(Now now = nullptr, SleepUntil sleepUntil = nullptr);

    // Seconds per frame (the director's animation interval); 0 or less
    // turns pacing off.
    void setInterval(double seconds) { interval_ = seconds; }
    double interval() const { return interval_; }

    // Around each frame: frameStarted() before the frame's work,
    // framePresented() right after the picture was presented. The latter
    // sleeps when the frame came in early.
    void frameStarted();
    void framePresented();
    // After the loop stopped drawing for a while (the background): the next
    // frame is due at once and the measurement starts over.
    void restart();

    // Whether the pacer sleeps: unless the last kPacedRun frames all took
    // most of an interval (vsync, or rendering that slow), frames may come
    // in early. One slow frame (a scene build, a texture upload) among fast
    // ones does not switch the pacing off.
    bool pacing() const { return fullFrames_ < kPacedRun; }

    // A frame whose work takes less than this share of the interval is
    // being paced by nobody else.
    static constexpr double kPacedShare = 0.8;
    static constexpr int kPacedRun = 8;

private:
    Now now_;
    SleepUntil sleepUntil_;
    double interval_ = 1.0 / 60.0;
    double started_ = 0;
    double due_ = 0;      // when the next frame may start; 0: at once
    int fullFrames_ = 0;  // frames in a row that took most of an interval
};

} // namespace eng
