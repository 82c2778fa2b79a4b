#include "kits/advertising/advertising_log.h"

#include "engine/scene/register.h"
#include "kits/advertising/advertising.h"

namespace ads {

void AdvertisingLog::awake() {
    Advertising& layer = Advertising::instance();
    debugBefore_ = layer.debug;
    layer.debug = debug;
}

void AdvertisingLog::frame() {
    if (!text) return;
    std::string shown;
    for (const std::string& line : Advertising::instance().screenLines()) {
        if (!shown.empty()) shown += '\n';
        shown += line;
    }
    text->text = std::move(shown);
}

// The switch is the console's; other scenes get back what they had.
void AdvertisingLog::onDestroy() { Advertising::instance().debug = debugBefore_; }

RL_COMPONENT(AdvertisingLog, RL_FIELDS(text, debug))

}  // namespace ads
