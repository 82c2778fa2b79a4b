#pragma once
// Shows the advertising layer's on-screen lines in a text of the scene (the test console's
// log), and turns the layer's debug switch on or off while its scene runs.
#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace ads {

class AdvertisingLog : public rl::Component {
public:
    rl::Ref<rl::Text> text;
    bool debug = true;  // the layer's debug switch while this scene runs

    void awake() override;
    void frame() override;
    void onDestroy() override;

private:
    bool debugBefore_ = false;
};

}  // namespace ads
