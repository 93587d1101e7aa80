"""Resources/ad.json: the ad configuration for the simulated ad networks of
the hosts. Places: "Inter" (interstitial after a won level), "Video"
(rewarded video for the continue and the lucky wheel) and the banner place.

The ad layer's tests rely on this exact configuration; the file is written
only when its content differs, so a hand-formatted copy stays as it is.
"""

import json
import os

CONFIG = {"ad": {
    "global": {"showGap": 30, "bci": 60},
    "ids": {
        "app_ids": [{"p": 0, "aid": "dev-admob-app"}, {"p": 3, "aid": "dev-ironsource-app"}],
        "sdk_ids": [
            {"k": "inter_fb", "t": 102, "id": "dev-inter-fb"},
            {"k": "inter_admob", "t": 100, "id": "dev-inter-admob"},
            {"k": "video_admob", "t": 300, "id": "dev-video-admob"},
            {"k": "video_is", "t": 303, "id": "dev-video-is"},
            {"k": "banner_admob", "t": 400, "id": "dev-banner-admob"},
        ],
    },
    "interstitials": {"Inter": {
        "ctrl": {"d": 0, "delay": {"min": 0, "max": 0}},
        "configs": [{"p": 1, "ik": "inter_fb"}, {"p": 2, "ik": "inter_admob", "ctrl": {"sr": 20, "sd": 85}}],
    }},
    "videos": {"Video": {
        "ctrl": {},
        "configs": [{"p": 1, "ik": "video_admob"}, {"p": 2, "ik": "video_is"}],
    }},
    "banners": {"ctrl": {}, "configs": [{"p": 1, "ik": "banner_admob"}]},
}}


def write(path):
    if os.path.exists(path):
        try:
            with open(path, encoding="utf-8") as f:
                if json.load(f) == CONFIG:
                    return
        except ValueError:
            pass
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(CONFIG, indent=2) + "\n")
