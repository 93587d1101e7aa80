#pragma once
// The full-screen house interstitial, the root class ("InterLayer") of a
// creative's "VuInterstitialAd_%s.ccbi" layout.
//
// From the layout it takes the label "urlget" (its text is the advertised
// game's store link) and the button handlers "onCloseClick" and
// "onDownloadClick". Once loaded it stops all audio and puts the icon row on
// itself. Close plays the layout's "close" sequence, removes the layer 0.5 s
// later and starts the game music again; download reports a click and hands
// the store link to the host (the layer stays open). Touches that nothing on
// the layer takes stop at it, so the screen beneath stays untouched while the
// ad shows. Main thread only.

#include "engine/base/Object.h"
#include "engine/layout/CcbReader.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layer.h"

#include <string>

class InterLayer : public eng::Layer,
                   public eng::LayoutMemberAssigner,
                   public eng::LayoutSelectorResolver,
                   public eng::LayoutNodeLoaded {
public:
    ENG_CREATE_FUNC(InterLayer)

    bool onAssignMember(eng::Object* target, const std::string& memberName, eng::Node* node) override;
    eng::Widget::ClickCallback onResolveClick(eng::Object* target, const std::string& selector) override;
    void onNodeLoaded(eng::ActionTimeline* animations) override;

    void onCloseClick();
    void onDownloadClick();

    // The store link handed to the host: the label's text, "&referrer=" and
    // the catalogue identifiers joined by ">>".
    std::string storeLink() const;
    bool isClosing() const { return closing_; }

private:
    eng::Weak<eng::Label> urlLabel_;
    bool closing_ = false;
};
