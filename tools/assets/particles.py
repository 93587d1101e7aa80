"""Particle descriptions (.plist) with their textures."""

from draw import Canvas, WHITE

COMMON = {
    "emitterType": 0, "maxParticles": 40, "duration": 0.25, "angle": 90, "angleVariance": 180,
    "speed": 220, "speedVariance": 80, "gravityx": 0, "gravityy": -420, "radialAcceleration": 0,
    "radialAccelVariance": 0, "tangentialAcceleration": 0, "tangentialAccelVariance": 0,
    "particleLifespan": 0.8, "particleLifespanVariance": 0.3, "startParticleSize": 26,
    "startParticleSizeVariance": 8, "finishParticleSize": 6, "finishParticleSizeVariance": 2,
    "rotationStart": 0, "rotationStartVariance": 180, "rotationEnd": 360, "rotationEndVariance": 180,
    "sourcePositionx": 0, "sourcePositiony": 0, "sourcePositionVariancex": 14, "sourcePositionVariancey": 14,
    "startColorRed": 1, "startColorGreen": 1, "startColorBlue": 1, "startColorAlpha": 1,
    "startColorVarianceRed": 0, "startColorVarianceGreen": 0, "startColorVarianceBlue": 0,
    "startColorVarianceAlpha": 0, "finishColorRed": 1, "finishColorGreen": 1, "finishColorBlue": 1,
    "finishColorAlpha": 0, "finishColorVarianceRed": 0, "finishColorVarianceGreen": 0,
    "finishColorVarianceBlue": 0, "finishColorVarianceAlpha": 0, "blendFuncSource": 770,
    "blendFuncDestination": 771, "maxRadius": 0, "maxRadiusVariance": 0, "minRadius": 0,
    "minRadiusVariance": 0, "rotatePerSecond": 0, "rotatePerSecondVariance": 0, "positionType": 0,
    "yCoordFlipped": 1,
}

KINDS = {
    # clearing sparkles: small golden stars
    "sparkle": dict(texture="particle_star.png", startColorRed=1, startColorGreen=0.86, startColorBlue=0.35,
                    finishColorRed=1, finishColorGreen=1, finishColorBlue=1, maxParticles=30, speed=180),
    # ice shards: pale blue flakes that fall
    "ice": dict(texture="particle_shard.png", startColorRed=0.82, startColorGreen=0.95, startColorBlue=1,
                finishColorRed=0.6, finishColorGreen=0.85, finishColorBlue=1, maxParticles=36, speed=240),
    # end of level: soft light puffs (the game sets their colour)
    "over": dict(texture="particle_puff.png", maxParticles=24, speed=140, gravityy=-200, startParticleSize=34,
                 finishParticleSize=10),
}


def texture(name):
    c = Canvas(32, 32, 4)
    if name == "particle_star.png":
        from draw import star_points
        c.polygon(star_points(16, 16, 15, 6), fill=WHITE)
    elif name == "particle_shard.png":
        c.polygon([(16, 1), (26, 16), (16, 31), (6, 16)], fill=WHITE)
    else:
        c.circle(16, 16, 13, fill=WHITE, blur=2)
    return c.image()


def value(v):
    if isinstance(v, str):
        return "<string>%s</string>" % v
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    return "<real>%s</real>" % repr(float(v))


def make(kind):
    desc = dict(COMMON)
    extra = dict(KINDS[kind])
    tex = extra.pop("texture")
    desc.update(extra)
    desc["textureFileName"] = tex
    # a burst: every particle is emitted within the emitter's duration
    desc["emissionRate"] = round(desc["maxParticles"] / desc["duration"], 3)
    body = ["<dict>"]
    for k in sorted(desc):
        body.append("    <key>%s</key>" % k)
        body.append("    " + value(desc[k]))
    body.append("</dict>")
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + "\n".join(body) + "\n</plist>\n")
    return text, tex, texture(tex)
