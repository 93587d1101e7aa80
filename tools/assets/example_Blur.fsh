// Tent-weighted blur of a texture for the blurred backdrops.
// GLSL ES 1.00, paired with the engine's standard vertex shader (v_texCoord,
// v_color, u_texture). Uniforms:
//   resolution  size of the texture in pixels
//   blurRadius  radius of the blur in pixels
//   sampleNum   samples taken on each side of the centre (1 .. 16)
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const int MAX_SAMPLES = 16;   // per side; the loops stop early at sampleNum

vec4 blur(vec2 p)
{
    if (blurRadius <= 0.0 || sampleNum < 1.0) {
        return texture2D(u_texture, p);
    }
    float n = floor(min(sampleNum, float(MAX_SAMPLES)));
    vec2 unit = 1.0 / max(resolution, vec2(1.0));
    vec2 stride = unit * (blurRadius / n);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i <= 2 * MAX_SAMPLES; ++i) {
        float fx = float(i) - n;
        if (fx > n) break;
        for (int j = 0; j <= 2 * MAX_SAMPLES; ++j) {
            float fy = float(j) - n;
            if (fy > n) break;
            // tent weights: samples near the centre count more
            float w = (n + 1.0 - abs(fx)) * (n + 1.0 - abs(fy));
            sum += texture2D(u_texture, p + vec2(fx, fy) * stride) * w;
            total += w;
        }
    }
    return sum / total;
}

void main(void)
{
    gl_FragColor = blur(v_texCoord) * v_color;
}
