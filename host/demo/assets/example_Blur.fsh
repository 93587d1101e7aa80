// Gaussian-weighted box blur of the sprite's texture (GLSL ES 1.00).
// resolution: texture size in pixels; blurRadius: reach in pixels;
// sampleNum: taps per axis (1 = no blur, at most 15). Loop bounds are
// constants as GLSL ES 1.00 requires; the uniforms end the loops early.
precision mediump float;

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const int kMaxTaps = 15;

void main() {
    float n = clamp(floor(sampleNum), 1.0, float(kMaxTaps));
    if (n < 2.0 || blurRadius <= 0.0) {
        gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
        return;
    }
    vec2 texel = 1.0 / max(resolution, vec2(1.0));
    float sigma2 = 0.5 * blurRadius * blurRadius;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 0; i < kMaxTaps; ++i) {
        if (float(i) >= n) break;
        for (int j = 0; j < kMaxTaps; ++j) {
            if (float(j) >= n) break;
            vec2 offset = (vec2(float(i), float(j)) / (n - 1.0) * 2.0 - 1.0) * blurRadius;
            float w = exp(-dot(offset, offset) / (2.0 * sigma2));
            sum += texture2D(u_texture, v_texCoord + offset * texel) * w;
            weights += w;
        }
    }
    gl_FragColor = sum / weights * v_color;
}
