"""Resources/ad.json: the ad configuration for the simulated ad networks of
the hosts (network slots 0 and 1). Places: "Inter" (interstitial after a won
level), "Video" (rewarded video for the continue and the lucky wheel) and the
banner place."""

import json


def ad_json():
    cfg = {"ad": {
        "global": {"showGap": 30, "bci": 45},
        "ids": {
            "app_ids": [{"p": 0, "aid": "sim-app-0"}, {"p": 1, "aid": "sim-app-1"}],
            "sdk_ids": [
                {"k": "inter_a", "t": 100, "id": "sim-inter-0"},
                {"k": "inter_b", "t": 101, "id": "sim-inter-1"},
                {"k": "video_a", "t": 300, "id": "sim-video-0"},
                {"k": "video_b", "t": 301, "id": "sim-video-1"},
                {"k": "banner_a", "t": 400, "id": "sim-banner-0"},
                {"k": "banner_b", "t": 401, "id": "sim-banner-1"},
            ],
        },
        "interstitials": {"Inter": {
            "ctrl": {"d": 0, "sr": 0, "delay": {"min": 0, "max": 0}},
            "configs": [{"p": 1, "ik": "inter_a"}, {"p": 2, "ik": "inter_b"}],
        }},
        "videos": {"Video": {
            "ctrl": {"d": 0},
            "configs": [{"p": 1, "ik": "video_a"}, {"p": 2, "ik": "video_b"}],
        }},
        "banners": {
            "ctrl": {"d": 0, "bsci": 45},
            "configs": [{"p": 1, "ik": "banner_a"}, {"p": 2, "ik": "banner_b"}],
        },
    }}
    return json.dumps(cfg, indent=1) + "\n"
