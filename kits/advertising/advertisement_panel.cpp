#include "kits/advertising/advertisement_panel.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"
#include "kits/advertising/advertising.h"

namespace ads {
namespace {

const rl::Name kPanel{"AdvertisementPanel"};
const rl::Name kBanner{"AdvertisementBanner"};
const rl::Name kCountdown{"Countdown"};
const rl::Name kClose{"Close"};

// The reference layout is 1280 x 720.
constexpr float kWidth = 1280, kHeight = 720;
constexpr float kBannerHeight = 90;

template <class T> T& element(rl::SceneObject& parent, const char* name, rl::Vec2 position, rl::Vec2 size, rl::Vec4 colour) {
    rl::SceneObject& o = parent.scene().createObject(rl::Name(name), &parent);
    T& e = o.addComponent<T>();
    e.position = position;
    e.size = size;
    e.color = colour;
    return e;
}

rl::Text& text(rl::SceneObject& parent, const char* name, rl::Vec2 at, int fontSize, std::string words, rl::Vec4 colour) {
    rl::Text& t = element<rl::Text>(parent, name, at, {kWidth - 2 * at.x, static_cast<float>(fontSize) * 1.5f}, colour);
    t.fontSize = fontSize;
    t.text = std::move(words);
    return t;
}

rl::SceneObject& makePanel(rl::Scene& scene, const FullScreen& shown) {
    rl::SceneObject& root = scene.createObject(kPanel);
    root.addComponent<rl::Canvas>();
    root.addComponent<AdvertisementPanel>().serial = shown.serial;
    // The backdrop is a button that does nothing: it takes every touch meant for what is under it,
    // and reaches well past the layout so that a wide or tall screen's side strips are covered too.
    element<rl::UIButton>(root, "Backdrop", {-kWidth, -kHeight}, {3 * kWidth, 3 * kHeight}, {0.05f, 0.07f, 0.06f, 0.94f});
    element<rl::UIButton>(root, "Poster", {190, 110}, {900, 420}, {0.76f, 0.62f, 0.38f, 1});
    text(root, "Title", {250, 170}, 72, "RIDGELINE", {0.12f, 0.10f, 0.07f, 1});
    text(root, "Line", {250, 280}, 32, "Twelve missions. One rifle. Hold the ridge.", {0.15f, 0.12f, 0.08f, 1});
    text(root, "Network", {250, 460}, 22, fmt::format("advertisement served by {}", shown.network), {0.2f, 0.16f, 0.1f, 1});
    text(root, "Countdown", {470, 580}, 30, "", {1, 1, 1, 0.9f});
    // Thumb-sized: 110 of the layout's 720 are over 9 mm on a 6-inch phone.
    rl::UIButton& close = element<rl::UIButton>(root, "Close", {1030, 20}, {220, 110}, {0.85f, 0.2f, 0.15f, 1});
    close.target = &root;
    close.operation = "CloseAdvertisement";
    text(close.object(), "Label", {1085, 50}, 36, shown.kind == FullScreen::Kind::Rewarded ? "Skip" : "Close", {1, 1, 1, 1});
    // Right from the frame it first shows: its own frame steps begin only in the next one.
    root.getComponent<AdvertisementPanel>()->refresh();
    return root;
}

rl::SceneObject& makeBanner(rl::Scene& scene, const Banner& shown) {
    rl::SceneObject& root = scene.createObject(kBanner);
    root.addComponent<rl::Canvas>();
    root.addComponent<AdvertisementPanel>().serial = shown.serial;
    const float top = shown.position == BannerPosition::Bottom ? kHeight - kBannerHeight : 0;
    const float width = shown.size == BannerSize::Smart ? kWidth : 728;
    const float left = (kWidth - width) / 2;
    element<rl::UIButton>(root, "Strip", {left, top}, {width, kBannerHeight}, {0.76f, 0.62f, 0.38f, 0.97f});
    text(root, "Line", {left + 30, top + 22}, 30, "RIDGELINE: hold the ridge. Play now", {0.12f, 0.1f, 0.07f, 1});
    text(root, "Network", {left + width - 230, top + 56}, 18, fmt::format("ad: {}", shown.network), {0.2f, 0.16f, 0.1f, 1});
    return root;
}

// What is on screen now; handles, so a scene switch that takes them along is noticed. Kept
// here rather than looked for, so a frame with no advertisement costs nothing.
rl::ObjectRef shownPanel, shownBanner;

}  // namespace

void AdvertisementPanel::refresh() {
    const Advertising& layer = Advertising::instance();
    const std::optional<FullScreen>& shown = layer.fullScreen();
    if (!shown || shown->serial != serial) return;
    const int left = static_cast<int>(std::ceil(std::max(0.0f, shown->length - shown->elapsed)));
    const bool rewarded = shown->kind == FullScreen::Kind::Rewarded;
    for (rl::SceneObject* child : object().children()) {
        if (child->nameId() == kCountdown)
            if (auto* t = child->getComponent<rl::Text>())
                t->text = left > 0 ? fmt::format("{} in {}", rewarded ? "Reward" : "Close", left) : "";
        if (child->nameId() == kClose) child->setActive(layer.canClose());
    }
}

void AdvertisementPanel::CloseAdvertisement() { Advertising::instance().close(); }

void present(rl::Scene& scene) {
    const Advertising& layer = Advertising::instance();
    // A panel stays while it shows what the layer shows, in this scene; otherwise it makes way.
    auto keep = [&](rl::ObjectRef& made, int serial) {
        rl::SceneObject* o = made.get();
        if (!o) return false;
        if (&o->scene() != &scene) {
            made.reset();
            return false;
        }
        const AdvertisementPanel* p = o->getComponent<AdvertisementPanel>();
        if (p && p->serial == serial) return true;
        scene.destroy(*o);
        o->setActive(false);  // gone from view (and from touches) this very frame
        made.reset();
        return false;
    };
    if (!keep(shownPanel, layer.fullScreen() ? layer.fullScreen()->serial : -1) && layer.fullScreen())
        shownPanel = &makePanel(scene, *layer.fullScreen());
    if (!keep(shownBanner, layer.banner() ? layer.banner()->serial : -1) && layer.banner())
        shownBanner = &makeBanner(scene, *layer.banner());
}

RL_COMPONENT(AdvertisementPanel, RL_OPERATIONS(CloseAdvertisement))

}  // namespace ads
