#pragma once
// Shader programs (GLSL ES 1.00) and the cache of the standard ones.
// Main thread only.
//
// Attribute and uniform names every program sees (bind your own shaders to
// these):
//   attribute vec2 a_position;   world position, points
//   attribute vec2 a_texCoord;
//   attribute vec4 a_color;      straight-alpha vertex colour
//   uniform mat4 u_mvp;          projection of the current render target
//   uniform sampler2D u_texture; unit 0
// The standard vertex shader passes `varying vec2 v_texCoord` and
// `varying vec4 v_color` to the fragment shader. Because nodes transform
// their vertices on the CPU, every program is "without model-view": u_mvp is
// only the projection. A fragment source without a `precision` statement
// gets `precision mediump float;` prepended.
//
// Uniform values are stored in the program and applied by the renderer when
// a batch that uses the program is drawn; setting a uniform ends the current
// batch of that program, so draws queued before keep the old value.
// Headless, programs keep their sources and uniform values but compile
// nothing.

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class ShaderProgram : public Object {
public:
    // Sources as text.
    static ShaderProgram* createWithSources(const std::string& vertexSrc, const std::string& fragmentSrc);
    // Files found through the search paths (".vsh" / ".fsh").
    static ShaderProgram* createWithFiles(const std::string& vertexFile, const std::string& fragmentFile);
    // A fragment shader file paired with the standard vertex shader.
    static ShaderProgram* createWithFragmentFile(const std::string& fragmentFile);

    bool initWithSources(const std::string& vertexSrc, const std::string& fragmentSrc);
    ~ShaderProgram() override;

    const std::string& vertexSource() const { return vertex_; }
    const std::string& fragmentSource() const { return fragment_; }

    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, const Vec2& v);
    void setUniformVec2(const std::string& name, float x, float y) { setUniformVec2(name, Vec2(x, y)); }
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, const Color4F& v);
    void setUniformInt(const std::string& name, int v);

    struct Uniform {
        int count = 0;      // number of floats (1..4); 0 for an int
        float f[4] = {0, 0, 0, 0};
        int i = 0;
    };
    // False when the name was never set.
    bool getUniform(const std::string& name, Uniform* out) const;
    const std::unordered_map<std::string, Uniform>& uniforms() const { return uniforms_; }
    // Bumped on every uniform change; the renderer compares it to decide
    // whether to end a batch and re-apply the values.
    uint64_t uniformGeneration() const { return generation_; }

    // --- backend side ------------------------------------------------------
    // Names from an earlier GPU context read as 0.
    uint32_t gpuName() const;
    void setGpuName(uint32_t n);
    // Compilation failed once; the renderer stops trying and skips its draws.
    bool isBroken() const { return broken_; }
    void setBroken(bool b) { broken_ = b; }
    // Cached uniform locations (filled by the GPU backend).
    std::unordered_map<std::string, int>& locationCache() { return locations_; }

    static const char* standardVertexSource();
    static const char* standardFragmentSource();

private:
    std::string vertex_, fragment_;
    std::unordered_map<std::string, Uniform> uniforms_;
    std::unordered_map<std::string, int> locations_;
    uint64_t generation_ = 1;
    uint32_t gpuName_ = 0;
    uint64_t gpuGeneration_ = 0;
    bool broken_ = false;
};

// Names of the standard programs.
namespace shaders {
constexpr const char* kPositionTextureColor = "PositionTextureColor";
// Same as kPositionTextureColor (kept for callers that ask for it by name).
constexpr const char* kPositionTextureColorNoMVP = "PositionTextureColor_noMVP";
// Discards fragments whose alpha is <= uniform float u_alphaThreshold.
constexpr const char* kPositionTextureColorAlphaTest = "PositionTextureColorAlphaTest";
// Greyscale of the texel times the vertex colour (disabled buttons).
constexpr const char* kGrayscale = "Grayscale";
} // namespace shaders

class ShaderCache {
public:
    static ShaderCache& instance();
    static void reset();
    // A standard program by name (created on first use), or one added with
    // addProgram; nullptr for an unknown name.
    ShaderProgram* getProgram(const std::string& name);
    void addProgram(const std::string& name, ShaderProgram* p);
    // The graphics context was rebuilt: every program recompiles on next use.
    void invalidateGpuNames();
    // The standard textured program, looked up once per cache.
    ShaderProgram* defaultProgram();
    // Changes whenever the cache is reset (pointers into it are then stale).
    static uint64_t epoch();
    ~ShaderCache();

private:
    ShaderCache() = default;
    std::unordered_map<std::string, ShaderProgram*> programs_;
    ShaderProgram* default_ = nullptr;
};

} // namespace eng
