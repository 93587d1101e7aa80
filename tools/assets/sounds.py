"""Sound effects and the background music, synthesised with sox and encoded
with lame. sox runs with -R (repeatable random numbers), so the output is
the same on every run."""

import os
import shutil
import subprocess
import tempfile

RATE = "22050"


def sox(*args):
    subprocess.run(["sox", "-R", "-q"] + [str(a) for a in args], check=True)


def tone(path, dur, *synth, fx=()):
    """One synthesised sound: synth arguments as sox takes them."""
    # headroom first: filters after a full-scale synth would clip
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", path, "synth", dur, *synth, "gain", "-6", *fx)


def seq(path, parts):
    sox(*parts, path)


def notes(tmp, name, melody, wave="pluck", gain=-3):
    """A melody: melody is a list of (note, seconds); note None is a rest."""
    parts = []
    for k, (n, d) in enumerate(melody):
        p = os.path.join(tmp, "%s_%03d.wav" % (name, k))
        if n is None:
            sox("-n", "-r", RATE, "-c", "1", "-b", "16", p, "trim", "0", d)
        else:
            tone(p, d, wave, n, fx=("gain", gain, "fade", "0.005", d, min(0.08, d / 2)))
        parts.append(p)
    out = os.path.join(tmp, name + ".wav")
    seq(out, parts)
    return out


def ticks(tmp, name, gaps):
    parts = []
    for k, g in enumerate(gaps):
        p = os.path.join(tmp, "%s_%03d.wav" % (name, k))
        tone(p, 0.012, "square", 1800, fx=("fade", "0", "0.012", "0.008", "gain", "-12", "pad", "0", g))
        parts.append(p)
    out = os.path.join(tmp, name + ".wav")
    seq(out, parts)
    return out


def effects(tmp):
    """name -> wav path."""
    w = lambda n: os.path.join(tmp, n + ".wav")
    out = {}

    def t(name, dur, *synth, fx=()):
        tone(w(name), dur, *synth, fx=fx)
        out[name] = w(name)

    fade = lambda d: ("fade", "0.003", d, d * 0.7)
    t("anjian", 0.09, "sine", "880", "sine", "1320", fx=fade(0.09) + ("gain", "-6"))
    t("naqi", 0.12, "sine", "520-980", fx=fade(0.12) + ("gain", "-5"))
    t("fangzhi", 0.12, "sine", "260-180", "pluck", "C3", fx=fade(0.12) + ("gain", "-5"))
    t("fanghui", 0.12, "sine", "760-420", fx=fade(0.12) + ("gain", "-7"))
    t("huadong", 0.28, "pinknoise", fx=("sinc", "600-3000", "fade", "0.08", "0.28", "0.15", "gain", "-10"))
    t("jump", 0.12, "sine", "320-720", fx=fade(0.12) + ("gain", "-6"))
    t("tangguodianji", 0.1, "sine", "1300-300", fx=fade(0.1) + ("gain", "-5"))
    t("duck", 0.2, "sawtooth", "560-420", "sine", "5", fx=("lowpass", "1800", "fade", "0.01", "0.2", "0.06",
                                                            "gain", "-8"))
    t("pig", 0.32, "sawtooth", "170-260", fx=("tremolo", "18", "60", "lowpass", "1200", "fade", "0.01", "0.32",
                                              "0.1", "gain", "-4"))
    t("bingpolie", 0.25, "whitenoise", "sine", "2400", fx=("highpass", "2500", "fade", "0", "0.25", "0.2",
                                                          "gain", "-9"))
    t("shandiantexiao", 0.5, "whitenoise", fx=("tremolo", "30", "90", "bandpass", "2500", "1000", "fade", "0.01",
                                               "0.5", "0.3", "gain", "-6"))
    t("shandianxiaochu", 0.32, "square", "1600-180", fx=("lowpass", "3000", "fade", "0", "0.32", "0.2",
                                                          "gain", "-14"))
    t("tielianhuangdong", 0.3, "whitenoise", fx=("tremolo", "24", "100", "bandpass", "3200", "600", "fade", "0",
                                                 "0.3", "0.2", "gain", "-4"))
    t("tielianduankai", 0.28, "square", "320-140", "whitenoise", fx=("bandpass", "1500", "1200", "fade", "0",
                                                                     "0.28", "0.22", "gain", "-10"))
    t("zhadanbaozha", 0.75, "brownnoise", fx=("lowpass", "700", "fade", "0", "0.75", "0.6", "gain", "-3"))
    t("daojudaodandiaoluo", 0.4, "brownnoise", fx=("lowpass", "1000", "fade", "0", "0.4", "0.35", "gain", "-3"))
    t("daojutnt", 0.95, "brownnoise", fx=("lowpass", "500", "overdrive", "6", "fade", "0", "0.95", "0.8",
                                         "gain", "-6"))
    t("daojudaodanqifei", 0.5, "pinknoise", fx=("sinc", "300-2500", "fade", "0.2", "0.5", "0.25", "gain", "-6"))
    t("daojuchuizi", 0.3, "sine", "140-60", "brownnoise", fx=("lowpass", "900", "fade", "0", "0.3", "0.25",
                                                              "gain", "-4"))
    # melodic ones
    for name, melody, wave in (
            ("mutouxiaochu", [("G4", 0.07), ("C5", 0.07), ("E5", 0.16)], "pluck"),
            ("zhujinbi", [("B5", 0.08), ("E6", 0.22)], "sine"),
            ("duihao", [("C6", 0.1), ("G6", 0.3)], "sine"),
            ("chenggong", [("C5", 0.12), ("E5", 0.12), ("G5", 0.12), ("C6", 0.45)], "pluck"),
            ("fail", [("G4", 0.2), ("E4", 0.2), ("C4", 0.45)], "triangle"),
            ("zhuanpanzhuandong", [("C6", 0.06), ("E6", 0.06), ("G6", 0.06), ("C7", 0.25)], "sine"),
            ("liushengji1", [("E5", 0.2), ("G5", 0.2), ("A5", 0.2), ("G5", 0.2), ("E5", 0.2), ("C5", 0.4)],
             "pluck"),
    ):
        out[name] = notes(tmp, name, melody, wave, gain=-4)
    # the phonograph turning: a music-box phrase over record crackle
    melody = notes(tmp, "rota_m", [("C5", 0.25), ("E5", 0.25), ("G5", 0.25), ("E5", 0.25), ("F5", 0.25),
                                   ("A5", 0.25), ("G5", 0.5)], "pluck", gain=-6)
    crackle = w("rota_c")
    tone(crackle, 2.0, "pinknoise", fx=("highpass", "3000", "tremolo", "7", "80", "gain", "-26"))
    sox("-m", melody, crackle, w("liushengjiRota"), "trim", "0", "2")
    out["liushengjiRota"] = w("liushengjiRota")
    # wheel: ticks speeding up, then slowing down
    out["zhuanpanhuode"] = ticks(tmp, "spin_up", [0.14 - 0.1 * k / 30 for k in range(30)] + [0.04] * 40)
    out["zhuanpanyinxiao"] = ticks(tmp, "spin_down", [0.05 + 0.01 * k for k in range(28)])
    return out


def music(tmp):
    """A light looping tune, 16 bars at 120 bpm (32 s)."""
    beat = 0.5
    chords = [("C", ["C4", "E4", "G4"]), ("A", ["A3", "C4", "E4"]), ("F", ["F3", "A3", "C4"]),
              ("G", ["G3", "B3", "D4"])]
    melody_bars = [
        ["E5", "G5", "C6", "G5"], ["A5", "E5", "C5", "E5"], ["F5", "A5", "C6", "A5"], ["G5", "B5", "D6", "B5"],
        ["E5", "D5", "C5", "E5"], ["A5", "G5", "E5", "C5"], ["F5", "E5", "F5", "A5"], ["G5", None, "D5", "G5"],
    ]
    mel, bass, pad = [], [], []
    for bar in range(16):
        name, ch = chords[bar % 4]
        for n in melody_bars[bar % 8]:
            mel.append((n, beat))
        bass += [(ch[0][:-1] + "2", beat * 2), (ch[2][:-1] + "2", beat * 2)]
        for k in range(4):
            pad.append((ch[k % 3], beat))
    m = notes(tmp, "bgm_m", mel, "pluck", gain=-9)
    b = notes(tmp, "bgm_b", bass, "triangle", gain=-12)
    p = notes(tmp, "bgm_p", pad, "sine", gain=-20)
    mix = os.path.join(tmp, "bgm.wav")
    sox("-m", m, b, p, mix, "reverb", "30", "gain", "-n", "-3")
    return mix


def encode(wav, mp3, bitrate):
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(bitrate), "--noreplaygain", "-t", wav, mp3],
                   check=True)


def make_all(out_root):
    for tool in ("sox", "lame"):
        if not shutil.which(tool):
            raise SystemExit("generate.py needs %s (Debian package %s)" % (tool, tool))
    os.makedirs(os.path.join(out_root, "music"), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, wav in sorted(effects(tmp).items()):
            # Every effect peaks at -13 dBFS (below a third of full scale),
            # so that the game's overlapping effects (a drop, a clear, the
            # celebration) stay below full scale when the mixer adds them.
            norm = os.path.join(tmp, name + "_n.wav")
            sox(wav, norm, "gain", "-n", "-13")
            encode(norm, os.path.join(out_root, "music", name + ".mp3"), 48)
        encode(music(tmp), os.path.join(out_root, "music", "bgm.mp3"), 64)
