#pragma once
// A running scene, a temporary resource folder on the search paths, pictures
// made on demand, captured error lines and touch injection.

#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "support/ByWhat.h"

#include <cctype>
#include <mutex>
#include <string>
#include <vector>

namespace uitest {

using ByWhat = ::test::ByWhat;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = eng::Files::instance().searchPaths();
        eng::Files::instance().setSearchPaths({dir.path() + "/"});
        previousSink_ = eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            if (level == eng::LogLevel::Error) errors_.push_back(line);
        });
        director = eng::Director::instance();
        scene = eng::Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override {
        eng::Director::release();
        eng::MainThreadQueue::instance().clear();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::AutoreleasePool::instance().drain();
        eng::setLogSink(previousSink_);
        eng::Files::instance().setSearchPaths(savedPaths_);
    }

    // A PNG of w x h pixels in one colour, in the resource folder.
    void writePng(const std::string& name, int w, int h, uint8_t r = 200, uint8_t g = 100, uint8_t b = 50) {
        eng::Image img(w, h);
        img.fill(r, g, b, 255);
        ASSERT_TRUE(img.saveToPng(dir.path() + "/" + name)) << name;
    }
    void writeText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::Files::writeFile(dir.path() + "/" + name, text)) << name;
    }
    // A sprite frame of a w x h picture registered under `name`.
    void addFrame(const std::string& name, int w, int h) {
        writePng("sheet_" + name, w, h);
        eng::Texture* t = eng::TextureCache::instance().addImage("sheet_" + name);
        ASSERT_NE(t, nullptr);
        eng::SpriteFrameCache::instance().addSpriteFrame(eng::SpriteFrame::createWithTexture(t), name);
    }

    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return errors_;
    }
    void clearErrors() {
        std::lock_guard<std::mutex> lock(logMutex_);
        errors_.clear();
    }

    // Touches in design points.
    void down(eng::Vec2 p, int id = 0) { dispatcher()->dispatchTouch(eng::TouchPhase::Began, id, p); }
    void move(eng::Vec2 p, int id = 0) { dispatcher()->dispatchTouch(eng::TouchPhase::Moved, id, p); }
    void up(eng::Vec2 p, int id = 0) { dispatcher()->dispatchTouch(eng::TouchPhase::Ended, id, p); }
    void cancel(eng::Vec2 p, int id = 0) { dispatcher()->dispatchTouch(eng::TouchPhase::Cancelled, id, p); }
    void tap(eng::Vec2 p, int id = 0) { down(p, id); up(p, id); }
    // A drag in `steps` moves, one frame apart.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps, bool release = true, int id = 0) {
        down(from, id);
        for (int i = 1; i <= steps; ++i) {
            director->stepFrames(1);
            move(from + (to - from) * (float(i) / float(steps)), id);
        }
        if (release) up(to, id);
    }
    eng::EventDispatcher* dispatcher() { return director->getEventDispatcher(); }

    test::TempDir dir;
    eng::Director* director = nullptr;
    eng::Scene* scene = nullptr;

private:
    std::vector<std::string> savedPaths_;
    eng::LogSink previousSink_;
    std::mutex logMutex_;
    std::vector<std::string> errors_;
};

} // namespace uitest
