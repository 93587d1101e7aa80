/*
 * Draws batches through OpenGL ES 2 and looks after the GL objects this takes, with programs and
 * textures made on first use. submit picks the program, brings its uniforms, the texture and the
 * blend state up to date, uploads the vertices and draws. Impl remembers what is bound and what
 * each program last received, so unchanged state is not sent again; code that binds or deletes
 * directly must correct those fields. GL names die with their context, so the GPU generation and
 * the invalidate calls mark old ones as stale.
 */
#if defined(GAME_WITH_WINDOW)

#include "engine/render/GLRenderer.h"

#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>
#include <vector>
#include <cstring>
#include <string>
#include <unordered_map>

namespace eng {

namespace {

GLRenderer* g_current = nullptr;

// Fixed attribute slots, bound before linking in ensureProgram, so submit can describe the vertex
// layout without asking each program.
enum Attrib : GLuint { kAttrPosition = 0, kAttrTexCoord = 1, kAttrColor = 2 };

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Answers 0 after a failed compile, with the driver's message in *log and the shader object
// already deleted; on success the caller owns the shader.
GLuint compileShader(GLenum type, const std::string& src, std::string* log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {0};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        *log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// GL names plus a shadow copy of the context's state. The bound fields and blend must match what
// GL really holds, because a match makes the GL call be skipped.
struct GLRenderer::Impl {
    GLuint vbo = 0, ibo = 0;
    GLuint white = 0;
    float proj[16] = {0};
    // Starts at 1 while a new Applied entry holds 0, so a program's first use sends the
    // projection.
    uint64_t projVersion = 1;
    // Per program: the projection version and uniform generation applied last.
    struct Applied {
        uint64_t proj = 0;
        uint64_t uniforms = 0;
    };
    std::unordered_map<GLuint, Applied> applied;
    GLuint boundProgram = 0;
    GLuint boundTexture = 0;
    // The pair 0,0 stands for unknown state: the first batch with a different pair sets GL's
    // blending.
    BlendFunc blend{0, 0};
    bool packedDepthStencil = false;
    RenderTarget* target = nullptr;
    GLuint quadIbo = 0;
    size_t quadIndexCapacity = 0; // quads the static index pattern covers

    // Maps 0..w and 0..h to -1..1 with a column-major matrix. For w = 800, proj[0] is 0.0025 and x
    // = 800 becomes 0.0025 * 800 - 1 = 1. A size of zero or less is taken as 1 to avoid a division
    // by zero. The raised version makes useProgram resend the matrix to each program at its next
    // use.
    void setOrtho(float w, float h) {
        std::memset(proj, 0, sizeof proj);
        proj[0] = 2.0f / (w > 0 ? w : 1);
        proj[5] = 2.0f / (h > 0 ? h : 1);
        proj[10] = -1;
        proj[12] = -1;
        proj[13] = -1;
        proj[15] = 1;
        ++projVersion;
    }

    void createObjects() {
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // 0,1,2, 2,1,3 for every quad of the largest batch.
        quadIndexCapacity = 65532 / 4;
        // 65532 / 4 is 16383 quads; the last starts at vertex 65528 and ends at 65531, which still
        // fits a 16-bit index.
        std::vector<uint16_t> idx(quadIndexCapacity * 6);
        for (size_t q = 0; q < quadIndexCapacity; ++q) {
            uint16_t b = uint16_t(q * 4);
            const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
            std::copy(six, six + 6, idx.begin() + std::ptrdiff_t(q * 6));
        }
        glGenBuffers(1, &quadIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        // Batches without a usable texture sample this opaque white pixel, so a shader that
        // multiplies texel by vertex colour shows the vertex colour alone.
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        boundTexture = white;
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        packedDepthStencil = ext && std::strstr(ext, "GL_OES_packed_depth_stencil");
    }

    // Compiles and links on first use. A failure marks the program broken, so it is logged once
    // and later batches are refused without compiling again.
    bool ensureProgram(ShaderProgram* p) {
        if (p->isBroken()) return false;
        if (p->gpuName()) return true;
        std::string log;
        GLuint vs = compileShader(GL_VERTEX_SHADER, p->vertexSource(), &log);
        GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, p->fragmentSource(), &log) : 0;
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            logError("shader: compile failed: %s", log.c_str());
            p->setBroken(true);
            return false;
        }
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        // Attribute locations take effect at link time, so they are bound before glLinkProgram.
        glBindAttribLocation(prog, kAttrPosition, "a_position");
        glBindAttribLocation(prog, kAttrTexCoord, "a_texCoord");
        glBindAttribLocation(prog, kAttrColor, "a_color");
        glLinkProgram(prog);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[1024] = {0};
            glGetProgramInfoLog(prog, sizeof buf - 1, nullptr, buf);
            logError("shader: link failed: %s", buf);
            glDeleteProgram(prog);
            p->setBroken(true);
            return false;
        }
        p->setGpuName(prog);
        // Locations from an earlier program object do not hold for this one, and GL may hand out a
        // name used before, so leftovers under it go too.
        p->locationCache().clear();
        applied.erase(prog);
        return true;
    }

    // A location of -1, for a uniform the shader does not have, is cached as well, so GL is not
    // asked again.
    GLint location(ShaderProgram* p, const std::string& name) {
        auto& cache = p->locationCache();
        auto it = cache.find(name);
        if (it != cache.end()) return it->second;
        GLint loc = glGetUniformLocation(p->gpuName(), name.c_str());
        cache[name] = loc;
        return loc;
    }

    void useProgram(ShaderProgram* p) {
        GLuint name = p->gpuName();
        if (boundProgram != name) {
            glUseProgram(name);
            boundProgram = name;
        }
        Applied& a = applied[name];
        // Uniform values live in the program object, so each program tracks which projection it
        // last got. The sampler is set along with it to unit 0, the unit submit makes active.
        if (a.proj != projVersion) {
            GLint loc = location(p, "u_mvp");
            if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, proj);
            GLint tex = location(p, "u_texture");
            if (tex >= 0) glUniform1i(tex, 0);
            a.proj = projVersion;
        }
        // A changed generation resends the whole uniform set, not just the value that changed.
        if (a.uniforms != p->uniformGeneration()) {
            for (const auto& kv : p->uniforms()) {
                GLint loc = location(p, kv.first);
                if (loc < 0) continue;
                const auto& u = kv.second;
                switch (u.count) {
                case 0: glUniform1i(loc, u.i); break;
                case 1: glUniform1f(loc, u.f[0]); break;
                case 2: glUniform2f(loc, u.f[0], u.f[1]); break;
                case 3: glUniform3f(loc, u.f[0], u.f[1], u.f[2]); break;
                default: glUniform4f(loc, u.f[0], u.f[1], u.f[2], u.f[3]); break;
                }
            }
            a.uniforms = p->uniformGeneration();
        }
    }

    // glTexImage2D in the picture's format.
    void upload(const PixelsView& px) {
        GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
        switch (px.format) {
        case GpuFormat::RGBA8888: break;
        case GpuFormat::RGB888: format = GL_RGB; break;
        case GpuFormat::RGB565: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
        case GpuFormat::RGBA5551: type = GL_UNSIGNED_SHORT_5_5_5_1; break;
        case GpuFormat::RGBA4444: type = GL_UNSIGNED_SHORT_4_4_4_4; break;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // rows are tightly packed
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), px.width, px.height, 0, format, type, px.data);
    }

    // Binds t, uploading its pixels first when needed. A null texture, or one still without a GPU
    // name because its pixels could not be had, falls back to the white one.
    void bindTexture(Texture* t) {
        GLuint name = white;
        bool fresh = false;
        if (t) {
            if (t->needsUpload()) {
                PixelsView px;
                if (t->ensureCpuPixels(&px)) {
                    GLuint n = t->gpuName();
                    if (!n) glGenTextures(1, &n);
                    glBindTexture(GL_TEXTURE_2D, n);
                    boundTexture = n;
                    upload(px);
                    t->setGpuName(n);
                    t->uploaded();
                    fresh = true;
                }
            }
            if (t->gpuName()) name = t->gpuName();
        }
        if (boundTexture != name) {
            glBindTexture(GL_TEXTURE_2D, name);
            boundTexture = name;
        }
        // A new texture object starts with a mipmapped minifying filter and would be incomplete
        // without mipmaps, so the parameters are set after an upload even if not marked dirty.
        if (t && t->gpuName() && (fresh || t->paramsDirty())) {
            GLint f = t->isAntiAlias() ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            // GL ES 2 repeats only power-of-two textures.
            bool rep = t->isRepeat() && isPowerOfTwo(t->getPixelsWide()) && isPowerOfTwo(t->getPixelsHigh());
            GLint w = rep ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
            t->clearParamsDirty();
        }
    }
};

GLRenderer* GLRenderer::current() { return g_current; }

// Needs a current GL context. Raising the generation first makes targets built under an earlier
// one count as stale.
GLRenderer::GLRenderer() : impl_(new Impl()) {
    bumpGpuGeneration();
    impl_->createObjects();
    g_current = this;
    setGpu(this);
    Size p = screenProjection();
    impl_->setOrtho(p.width, p.height);
}

// Zeroed names are skipped, so after contextLost the renderer's own objects, already gone, are not
// deleted again.
GLRenderer::~GLRenderer() {
    if (impl_->vbo) glDeleteBuffers(1, &impl_->vbo);
    if (impl_->ibo) glDeleteBuffers(1, &impl_->ibo);
    if (impl_->quadIbo) glDeleteBuffers(1, &impl_->quadIbo);
    if (impl_->white) glDeleteTextures(1, &impl_->white);
    // The context goes away with the window: cached textures and programs
    // must not keep names that would be deleted in another context.
    TextureCache::instance().invalidateGpuNames();
    ShaderCache::instance().invalidateGpuNames();
    if (g_current == this) g_current = nullptr;
    if (gpu() == this) setGpu(nullptr);
    delete impl_;
}

// Drops the cached knowledge of the context and makes no GL call of its own. Targets become stale
// through the raised generation, textures and programs through their caches.
void GLRenderer::forgetContext() {
    bumpGpuGeneration();
    TextureCache::instance().invalidateGpuNames();
    ShaderCache::instance().invalidateGpuNames();
    impl_->applied.clear();
    impl_->boundProgram = 0;
    impl_->boundTexture = 0;
    impl_->blend = BlendFunc(0, 0);
}

// The new context must be current already. The event goes out last, so listeners find the buffers
// and the white texture in place.
void GLRenderer::contextRecreated() {
    forgetContext();
    impl_->createObjects();
    Director::instance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
}

// Names are zeroed rather than deleted, since they died with the context; contextRecreated fills
// them again.
void GLRenderer::contextLost() {
    forgetContext();
    impl_->vbo = impl_->ibo = impl_->quadIbo = impl_->white = 0;
    impl_->quadIndexCapacity = 0;
}

bool GLRenderer::contextCurrent() {
    // Without a current context the GL dispatch answers null.
    return glGetString(GL_VERSION) != nullptr;
}

void GLRenderer::uploadTexture(Texture* t) {
    if (t && t->needsUpload()) impl_->bindTexture(t);
}

// GL unbinds a deleted texture and may reuse its name. With boundTexture left as it was, a new
// texture under that name would look bound already and its bind would be skipped.
void GLRenderer::deleteGpuTexture(uint32_t name) {
    if (impl_->boundTexture == name) impl_->boundTexture = 0;
    glDeleteTextures(1, &name);
}

// The applied entry goes too, or a later program under the same name would be taken to have its
// uniforms already.
void GLRenderer::deleteGpuProgram(uint32_t name) {
    if (impl_->boundProgram == name) impl_->boundProgram = 0;
    impl_->applied.erase(name);
    glDeleteProgram(name);
}

void GLRenderer::onBeginFrame(const Color4F& clear) {
    impl_->target = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Size frame = Director::instance()->getFrameSize();
    int fw = winW_ > 0 ? winW_ : int(frame.width), fh = winH_ > 0 ? winH_ : int(frame.height);
    // Clear the whole window (letterbox bars included), then draw in the
    // policy's viewport.
    glViewport(0, 0, fw, fh);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    // glClear obeys the colour mask, so a mask left off by a stencil pass has to be undone before
    // clearing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    // Colour only: nothing uses depth, and each clip level clears its own
    // stencil bit before it is written.
    glClear(GL_COLOR_BUFFER_BIT);
    Viewport v = screenViewport();
    glViewport(v.x, v.y, v.w, v.h);
    Size p = screenProjection();
    impl_->setOrtho(p.width, p.height);
}

void GLRenderer::onEndFrame() {}

// Order matters: the program must be bound before its uniforms are set, and the vertex buffer
// before the attribute pointers, which refer to the buffer bound at that moment. A batch whose
// program cannot be built is dropped.
void GLRenderer::submit(const Batch& b) {
    ShaderProgram* prog = b.program;
    // The stencil is marked by each fragment that is not discarded, however transparent, so a
    // threshold below 1 switches to the alpha-test program. At 1 or more the batch keeps its own
    // program.
    if (b.stencil == Batch::Stencil::Write && b.alphaThreshold < 1.0f) {
        ShaderProgram* at = ShaderCache::instance().getProgram(shaders::kPositionTextureColorAlphaTest);
        if (at) {
            ShaderProgram::Uniform cur;
            if (!at->getUniform("u_alphaThreshold", &cur) || cur.f[0] != b.alphaThreshold)
                at->setUniformFloat("u_alphaThreshold", b.alphaThreshold);
            prog = at;
        }
    }
    if (!impl_->ensureProgram(prog)) return;
    impl_->useProgram(prog);
    glActiveTexture(GL_TEXTURE0);
    impl_->bindTexture(b.texture);
    if (b.blend != impl_->blend) {
        // One and zero give source * 1 + destination * 0, a plain overwrite, so blending is
        // switched off.
        if (b.blend.src == BlendFunc::kOne && b.blend.dst == BlendFunc::kZero) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(b.blend.src, b.blend.dst);
        }
        impl_->blend = b.blend;
    }
    const size_t vb = b.vertexCount * sizeof(Vertex), ib = b.indexCount * sizeof(uint16_t);
    // A fresh buffer store for every batch: writing into a store the GPU may
    // still be reading would make the driver wait for it.
    glBindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), b.vertices, GL_STREAM_DRAW);
    if (b.quadsOnly) {
        // Quads share one static index pattern, made for the largest batch
        // the renderer sends; nothing to upload.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->quadIbo);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), b.indices, GL_STREAM_DRAW);
    }
    glEnableVertexAttribArray(kAttrPosition);
    glEnableVertexAttribArray(kAttrTexCoord);
    glEnableVertexAttribArray(kAttrColor);
    // With a buffer bound, the last argument is a byte offset into it. Colour is normalised: a
    // byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(kAttrPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kAttrTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    // The null pointer means offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_SHORT, nullptr);
}

// Sets the stencil state for the clip stack, one bit per level, so eight nested clips fit in 8
// bits. A level is first written, then tested together with the levels below it.
void GLRenderer::onStencilChanged() {
    const size_t n = clips_.size();
    if (n == 0) {
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        return;
    }
    if (n > 8) return; // asserted by the base class; drawing stays clipped by the 8 levels
    glEnable(GL_STENCIL_TEST);
    // With a normal level and an inverted one on top, bit is 2, mask is 3 and expected is 1:
    // pixels pass where the first shape was drawn and the second was not.
    const GLuint bit = 1u << (n - 1);
    const ClipState& top = clips_.back();
    // Expected bits of the levels below: set for a normal clip, clear for an
    // inverted one.
    GLuint expected = 0, mask = 0;
    for (size_t i = 0; i < n; ++i) {
        mask |= 1u << i;
        if (!clips_[i].inverted) expected |= 1u << i;
    }
    if (top.writing) {
        // Start this level empty, then mark where the stencil draws.
        glStencilMask(bit);
        // glClear obeys the stencil mask, so only this level's bit is cleared and the outer levels
        // keep theirs.
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // The shape is marked regardless of the outer clips; they take effect later, when the test
        // compares the bits of all levels.
        glStencilFunc(GL_ALWAYS, GLint(bit), bit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, GLint(expected), mask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

// A target that is null, not ready or from an older generation sends drawing to the window. The
// viewport counts the texture's pixels while the projection uses the caller's units, so the two
// may differ.
void GLRenderer::onTargetChanged(RenderTarget* t, float projW, float projH) {
    impl_->target = t;
    if (t && t->gpuReady && t->generation == gpuGeneration()) {
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glViewport(0, 0, t->texture ? t->texture->getPixelsWide() : int(projW),
                   t->texture ? t->texture->getPixelsHigh() : int(projH));
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Viewport v = screenViewport();
        glViewport(v.x, v.y, v.w, v.h);
    }
    impl_->setOrtho(projW, projH);
    onStencilChanged();
}

// glClear obeys the write masks, so both are opened first; onStencilChanged then puts back what
// the clip stack needs.
void GLRenderer::onClearTarget(const Color4F& c) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glClearColor(c.r, c.g, c.b, c.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    onStencilChanged();
}

// Answers false and leaves out untouched for an empty or oversized rectangle or a GL error.
bool GLRenderer::readPixels(int x, int y, int w, int h, Image* out) {
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return false;
    flush();
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out->initWithPixels(w, h, std::move(px));
    out->flipVertical(); // GL rows are bottom-up
    return true;
}

// Gives the target a GL texture, a framebuffer and, where possible, a stencil buffer. A target
// ready in the current generation is left as it is; after a context change it is built anew.
bool GLRenderer::createTarget(RenderTarget* t) {
    if (!t || !t->texture) return false;
    if (t->gpuReady && t->generation == gpuGeneration()) return true;
    Texture* tex = t->texture;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->getPixelsWide(), tex->getPixelsHigh(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture was bound directly, so the shadow field is brought in line. Clearing the dirty
    // flag keeps bindTexture from overwriting the parameters just set.
    impl_->boundTexture = name;
    tex->setGpuName(name);
    tex->clearParamsDirty();

    GLuint fb = 0, rb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // Up to three attempts, from fullest to plainest: depth and stencil packed in one
    // renderbuffer, stencil alone, then colour only. The completeness check decides whether to go
    // on.
    bool complete = false;
    if (impl_->packedDepthStencil) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, tex->getPixelsWide(), tex->getPixelsHigh());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        // The renderbuffer is about to become stencil-only, which is not valid at the depth
        // attachment, so it is detached there.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, tex->getPixelsWide(), tex->getPixelsHigh());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        // Colour only: clipping inside this target is not available.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &rb);
        rb = 0;
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Back to whatever was bound.
    RenderTarget* cur = impl_->target;
    glBindFramebuffer(GL_FRAMEBUFFER, cur && cur->gpuReady ? cur->framebuffer : 0);
    if (!complete) {
        glDeleteFramebuffers(1, &fb);
        if (rb) glDeleteRenderbuffers(1, &rb);
        logError("render target %dx%d: framebuffer incomplete", tex->getPixelsWide(), tex->getPixelsHigh());
        return false;
    }
    t->framebuffer = fb;
    t->depthStencil = rb;
    t->gpuReady = true;
    t->generation = gpuGeneration();
    return true;
}

// Frees the framebuffer and renderbuffer; the texture is left alone.
void GLRenderer::destroyTarget(RenderTarget* t) {
    if (!t || !t->gpuReady) return;
    if (t->generation != gpuGeneration()) {
        // Names of a context that no longer exists.
        t->gpuReady = false;
        return;
    }
    // Clearing target keeps createTarget from binding the deleted framebuffer again when it
    // restores the previous one.
    if (impl_->target == t) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        impl_->target = nullptr;
    }
    glDeleteFramebuffers(1, &t->framebuffer);
    if (t->depthStencil) glDeleteRenderbuffers(1, &t->depthStencil);
    t->framebuffer = t->depthStencil = 0;
    t->gpuReady = false;
}

} // namespace eng

#endif // GAME_WITH_WINDOW
