#pragma once
// The renderer without a GPU: every call the scene makes is accepted and
// batched exactly as on the GPU, nothing is drawn. Tests attach it to count
// batches and draw calls; the director runs headless without any renderer.

#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace eng {

class HeadlessRenderer : public Renderer {
public:
    bool isGpu() const override { return false; }
    using Stencil = Batch::Stencil;

    // What each submitted batch looked like (cleared by beginFrame).
    struct Record {
        const Texture* texture;
        const ShaderProgram* program;
        BlendFunc blend;
        size_t vertexCount, indexCount;
        Stencil stencil;
        int stencilDepth;
        bool toTarget;
    };
    const std::vector<Record>& records() const { return records_; }

protected:
    void submit(const Batch& b) override;
    void onBeginFrame(const Color4F&) override { records_.clear(); }

private:
    std::vector<Record> records_;
};

} // namespace eng
