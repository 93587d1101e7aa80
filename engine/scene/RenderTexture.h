#pragma once
// Drawing into a texture: snapshots of the screen, blurred backdrops, baked
// pictures. Main thread only.
//
// Size is in points; the texture has size × content-scale pixels. Between
// begin() and end() everything visited goes into the texture, whose
// projection maps (0,0)-(width,height) points onto it. The result is shown by
// getSprite() (flipped vertically, because render targets store the bottom
// row first); the render texture draws that sprite as its own content.
//
// Headless the texture exists with its size and clear colour, so newImage()
// and saveToFile() still produce a picture (of the clear colour only) and
// every callback fires as in a window.

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

#include <functional>
#include <string>

namespace eng {

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool init(int width, int height);
    ~RenderTexture() override;

    // Clears to `c` (transparent black by default) and starts capturing.
    void beginWithClear(const Color4F& c);
    void beginWithClear(float r, float g, float b, float a) { beginWithClear(Color4F{r, g, b, a}); }
    // Starts capturing without clearing.
    void begin();
    void end();
    // Clears outside begin/end.
    void clear(const Color4F& c);

    // Draws `node` (with its own transform inside its parent's space taken as
    // the texture's space) into the texture: begin, visit, end; inside an
    // open begin/end only the visit.
    void renderNode(Node* node);
    // Draws the running scene of the director.
    void renderScene();

    Texture* getTexture() const { return texture_.get(); }
    Sprite* getSprite() const { return sprite_.get(); }
    // A new sprite showing the result upright (it shares the texture, so it
    // follows later captures); autoreleased.
    Sprite* makeSprite() const;

    // The pixels (top row first). Headless: the clear colour. Empty on failure.
    Image newImage() const;

    using SaveCallback = std::function<void(RenderTexture*, const std::string& fullPath)>;
    // Writes a PNG: a relative name goes into the writable directory. The
    // pixels are read now; encoding and writing happen on a worker thread and
    // `done` is called on the main thread in a later frame (the render
    // texture is kept alive until then), with "" as the path on failure.
    // Returns false when the pixels cannot be read.
    bool saveToFile(const std::string& name, bool withAlpha = true, SaveCallback done = nullptr);

    void draw(Renderer* r, const Affine& world) override;

    // Number of save jobs whose callback has not run yet.
    static size_t pendingSaves();
    // Blocks until every save job has written its file (its callback still
    // comes through the main-thread queue). Tests and shutdown.
    static void waitForSaves();

private:
    void startCapture(const Color4F* clear);
    Renderer* activeRenderer() const;
    bool gpuTargetLive() const;
    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;
    RenderTarget target_;
    Renderer* targetOwner_ = nullptr; // backend that created the GPU target
    Image cpu_;                       // headless content (clear colour)
    bool capturing_ = false;
    bool drawnByGpu_ = false;
};

} // namespace eng
