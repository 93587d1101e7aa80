/*
 * Builds shader programs from text, files or built-in GLSL, holds their uniform values and shares
 * named programs through a cache. Nothing compiles here: a program carries its sources, and the
 * backend records the GPU name and uniform locations in it later. That name counts only while the
 * renderer's context generation equals the one it was recorded under. The cache owns a reference
 * to each entry, and resetting it moves an epoch so that holders of raw pointers can notice.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

const char* kStandardVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kStandardFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The test uses the product of texel and vertex alpha, so fading a node also shrinks its mask:
// texel 0.8 times vertex 0.5 gives 0.4, which a threshold of 0.5 discards. An alpha equal to the
// threshold is discarded too.
const char* kAlphaTestFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

// The weights add up to 1, so white stays white, while pure red becomes a grey of 0.299. The
// vertex colour is applied after the conversion and can still tint the result.
const char* kGrayFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = v_color * vec4(g, g, g, c.a);
}
)";

// Fragment shaders in GLSL ES have no default float precision. A source that opens with #version
// is returned unchanged, because that directive must stay ahead of any statement.
std::string withPrecision(const std::string& src) {
    if (src.find("precision ") != std::string::npos) return src;
    size_t start = src.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && src.compare(start, 8, "#version") == 0) return src;
    return "precision mediump float;\n" + src;
}

std::string readSource(const std::string& name, bool* ok) {
    std::string text = Files::instance().readText(name, ok, 1u << 20);
    if (!*ok) logError("shader %s: cannot read the file", name.c_str());
    return text;
}

} // namespace

const char* ShaderProgram::standardVertexSource() { return kStandardVertex; }
const char* ShaderProgram::standardFragmentSource() { return kStandardFragment; }

ShaderProgram* ShaderProgram::createWithSources(const std::string& vs, const std::string& fs) {
    auto* p = new (std::nothrow) ShaderProgram();
    if (p && p->initWithSources(vs, fs)) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

ShaderProgram* ShaderProgram::createWithFiles(const std::string& vf, const std::string& ff) {
    bool ok1 = false, ok2 = false;
    std::string vs = readSource(vf, &ok1);
    std::string fs = readSource(ff, &ok2);
    if (!ok1 || !ok2) return nullptr;
    return createWithSources(vs, fs);
}

ShaderProgram* ShaderProgram::createWithFragmentFile(const std::string& ff) {
    bool ok = false;
    std::string fs = readSource(ff, &ok);
    if (!ok) return nullptr;
    return createWithSources(kStandardVertex, fs);
}

bool ShaderProgram::initWithSources(const std::string& vs, const std::string& fs) {
    if (vs.find("main") == std::string::npos || fs.find("main") == std::string::npos) {
        logError("shader: source without a main function");
        return false;
    }
    vertex_ = vs;
    fragment_ = withPrecision(fs);
    return true;
}

ShaderProgram::~ShaderProgram() {
    // gpuName() reads 0 for a name from an earlier context, so a stale number never deletes an
    // object of the current one.
    if (gpuName() && Renderer::gpu()) Renderer::gpu()->deleteGpuProgram(gpuName_);
}

uint32_t ShaderProgram::gpuName() const {
    return gpuGeneration_ == Renderer::gpuGeneration() ? gpuName_ : 0;
}

void ShaderProgram::setGpuName(uint32_t n) {
    if (gpuName_ != n) locations_.clear();
    gpuName_ = n;
    gpuGeneration_ = Renderer::gpuGeneration();
}

// The whole record is replaced, so a name may change type between calls. The generation moves even
// when the value is the same, which still ends the current batch.
void ShaderProgram::setUniformFloat(const std::string& name, float v) {
    Uniform u;
    u.count = 1;
    u.f[0] = v;
    uniforms_[name] = u;
    ++generation_;
}

void ShaderProgram::setUniformVec2(const std::string& name, const Vec2& v) {
    Uniform u;
    u.count = 2;
    u.f[0] = v.x;
    u.f[1] = v.y;
    uniforms_[name] = u;
    ++generation_;
}

void ShaderProgram::setUniformVec3(const std::string& name, float x, float y, float z) {
    Uniform u;
    u.count = 3;
    u.f[0] = x; u.f[1] = y; u.f[2] = z;
    uniforms_[name] = u;
    ++generation_;
}

void ShaderProgram::setUniformVec4(const std::string& name, const Color4F& v) {
    Uniform u;
    u.count = 4;
    u.f[0] = v.r; u.f[1] = v.g; u.f[2] = v.b; u.f[3] = v.a;
    uniforms_[name] = u;
    ++generation_;
}

void ShaderProgram::setUniformInt(const std::string& name, int v) {
    Uniform u;
    u.count = 0;
    u.i = v;
    uniforms_[name] = u;
    ++generation_;
}

bool ShaderProgram::getUniform(const std::string& name, Uniform* out) const {
    auto it = uniforms_.find(name);
    if (it == uniforms_.end()) return false;
    *out = it->second;
    return true;
}

// --- ShaderCache ------------------------------------------------------------------

namespace {
ShaderCache* g_shaderCache = nullptr;
// Starts at 1 so that a holder whose remembered epoch is 0 looks its program up the first time.
uint64_t g_shaderEpoch = 1;
}

uint64_t ShaderCache::epoch() { return g_shaderEpoch; }

ShaderProgram* ShaderCache::defaultProgram() {
    if (!default_) default_ = getProgram(shaders::kPositionTextureColor);
    return default_;
}

ShaderCache& ShaderCache::instance() {
    if (!g_shaderCache) g_shaderCache = new ShaderCache();
    return *g_shaderCache;
}

void ShaderCache::reset() {
    delete g_shaderCache;
    g_shaderCache = nullptr;
    ++g_shaderEpoch;
}

ShaderCache::~ShaderCache() {
    for (auto& kv : programs_) kv.second->release();
}

// Existing entries win over the built-in names, so a program added under a standard name
// beforehand is the one returned. The cache keeps the reference from new; callers that outlive a
// reset must retain.
ShaderProgram* ShaderCache::getProgram(const std::string& name) {
    auto it = programs_.find(name);
    if (it != programs_.end()) return it->second;
    const char* fs = nullptr;
    if (name == shaders::kPositionTextureColor || name == shaders::kPositionTextureColorNoMVP) fs = kStandardFragment;
    else if (name == shaders::kPositionTextureColorAlphaTest) fs = kAlphaTestFragment;
    else if (name == shaders::kGrayscale) fs = kGrayFragment;
    if (!fs) return nullptr;
    auto* p = new ShaderProgram();
    p->initWithSources(kStandardVertex, fs);
    programs_[name] = p;
    return p;
}

void ShaderCache::addProgram(const std::string& name, ShaderProgram* p) {
    if (!p) return;
    // Retaining before the release below keeps a program alive when it is added again under its
    // own name: its count goes from 1 to 2 and back to 1.
    p->retain();
    auto it = programs_.find(name);
    if (it != programs_.end()) it->second->release();
    programs_[name] = p;
}

void ShaderCache::invalidateGpuNames() {
    for (auto& kv : programs_) {
        kv.second->setGpuName(0);
        kv.second->setBroken(false);
        // Needed besides setGpuName(0), which leaves the locations alone when the name was already
        // 0.
        kv.second->locationCache().clear();
    }
}

} // namespace eng
