#include "play/SpriteBlur.h"

#include "engine/render/ShaderProgram.h"

SpriteBlur* SpriteBlur::create(eng::Sprite* sprite, float radius, float samples) {
    return eng::createObject<SpriteBlur>(sprite, radius, samples);
}

bool SpriteBlur::init(eng::Sprite* sprite, float radius, float samples) {
    if (!sprite || !sprite->getTexture()) return false;
    eng::SpriteFrame* frame = sprite->getSpriteFrame();
    if (!frame || !initWithSpriteFrame(frame)) return false;
    blurRadius_ = radius;
    blurSampleNum_ = samples;
    initShader();
    // The listener only rebuilds this sprite's program; the subscription is
    // a member, so no dispatch can reach a destroyed sprite.
    recreated_ = eng::EventSubscription(kRendererRecreatedEvent, [this](void*) {
        setShaderProgram(nullptr);
        initShader();
    });
    return true;
}

void SpriteBlur::initShader() {
    eng::ShaderProgram* p = eng::ShaderProgram::createWithFragmentFile(kShaderFile);
    if (!p) return; // logged by the shader loader; the sprite draws unblurred
    eng::Size px = getTexture() ? getTexture()->getContentSizeInPixels() : eng::Size();
    p->setUniformVec2("resolution", px.width, px.height);
    p->setUniformFloat("blurRadius", blurRadius_);
    p->setUniformFloat("sampleNum", blurSampleNum_);
    setShaderProgram(p);
}

void SpriteBlur::setBlurRadius(float r) {
    blurRadius_ = r;
    if (eng::ShaderProgram* p = getShaderProgram()) p->setUniformFloat("blurRadius", r);
}

void SpriteBlur::setBlurSampleNum(float n) {
    blurSampleNum_ = n;
    if (eng::ShaderProgram* p = getShaderProgram()) p->setUniformFloat("sampleNum", n);
}
