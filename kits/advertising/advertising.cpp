/*
 * Simulates advertisement networks: ads.json names them, says what each has ready and orders them,
 * and a request goes to the first ready one in the list for its kind. That network writes the
 * banner or full-screen state into the single Advertising instance. After each frame's steps the
 * engine system advances the full-screen clock, then has the panels match that state. A
 * full-screen advertisement that is closed or runs out ends in finish(), which reports to the
 * caller's callback.
 */
#include "kits/advertising/advertising.h"

#include "kits/advertising/advertisement_panel.h"

#include <set>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/content/json_file.h"
#include "engine/engine.h"

namespace ads {
namespace {

constexpr std::size_t kScreenLines = 20;  // the on-screen writer keeps the latest lines

// The layer's clock: the real frame time, so an advertisement counts down through a pause.
class AdvertisingSystem final : public rl::EngineSystem {
public:
    explicit AdvertisingSystem(rl::Engine& engine) : engine_(engine) {}
    // Time moves first, so an advertisement that ends in this frame loses its panel in the same
    // frame, and one started from its callback gets a panel at once.
    void afterFrameSteps() override {
        Advertising::instance().advance(engine_.clock().unscaledDeltaTime());
        present(engine_.scene());
    }

private:
    rl::Engine& engine_;
};

[[maybe_unused]] const bool kRegistered = rl::EngineSystem::registerBuiltIn(
    900, [](rl::Engine& engine) -> std::unique_ptr<rl::EngineSystem> { return std::make_unique<AdvertisingSystem>(engine); });

}  // namespace

// --- the networks ---

bool Network::showBanner(BannerPosition position, BannerSize size) {
    if (!bannerReady) return false;
    Advertising& layer = Advertising::instance();
    // A new banner replaces the one showing, and its fresh serial makes present() rebuild the
    // strip even when network, position and size are the same. Full-screen advertisements draw on
    // the same counter.
    layer.bannerShown_ = Banner{name_, position, size, ++layer.serial_};
    return true;
}

bool Network::showInterstitial(ClosedCallback closed) {
    if (!interstitialReady) return false;
    return Advertising::instance().showFullScreen(FullScreen::Kind::Interstitial, name_, std::move(closed), {});
}

bool Network::showRewardedVideo(CompletedCallback completed) {
    if (!rewardedReady) return false;
    return Advertising::instance().showFullScreen(FullScreen::Kind::Rewarded, name_, {}, std::move(completed));
}

// --- the layer ---

Advertising& Advertising::instance() {
    static Advertising layer;
    return layer;
}

// userConsent() is false both after a refusal and before any answer; this tells the two apart.
// Without an engine both are false.
bool Advertising::consentWasSet() const { return rl::Engine::exists() && rl::Engine::current().preferences().hasKey(kConsentKey); }

bool Advertising::userConsent() const {
    return rl::Engine::exists() && rl::Engine::current().preferences().getInt(kConsentKey, 0) == 1;
}

void Advertising::setUserConsent(bool given) {
    if (rl::Engine::exists()) rl::Engine::current().preferences().setInt(kConsentKey, given ? 1 : 0);
}

void Advertising::initialize() {
    initialized_ = true;
    rl::Log::info("advertising: started, consent {}", userConsent() ? "given" : "not given");
}

namespace {
// The mediation: the first network of a list that has that kind ready.
Network* firstReady(const std::vector<Network*>& list, bool (Network::*ready)() const) {
    // List order is the priority: with two networks listed and only the second ready, the second
    // is returned. An empty list gives null, and the show calls then do nothing.
    for (Network* n : list)
        if ((n->*ready)()) return n;
    return nullptr;
}
}  // namespace

void Advertising::showBanner(BannerPosition position, BannerSize size) {
    if (Network* n = firstReady(banner_, &Network::isBannerAvailable)) n->showBanner(position, size);
}

void Advertising::hideBanner() { bannerShown_.reset(); }

bool Advertising::isInterstitialReady() const { return firstReady(interstitial_, &Network::isInterstitialAvailable) != nullptr; }

void Advertising::showInterstitial(ClosedCallback closed) {
    if (Network* n = firstReady(interstitial_, &Network::isInterstitialAvailable)) n->showInterstitial(std::move(closed));
}

bool Advertising::isRewardedVideoAvailable() const { return firstReady(rewarded_, &Network::isRewardedVideoAvailable) != nullptr; }

void Advertising::showRewardedVideo(CompletedCallback completed) {
    if (Network* n = firstReady(rewarded_, &Network::isRewardedVideoAvailable)) n->showRewardedVideo(std::move(completed));
}

// The pointer leads into networks_, so it must not be kept past reset() or another
// configureFromFolder().
Network* Advertising::network(std::string_view name) {
    for (Network& n : networks_)
        if (n.name() == name) return &n;
    return nullptr;
}

bool Advertising::showFullScreen(FullScreen::Kind kind, const std::string& network, ClosedCallback closed,
                                 CompletedCallback completed) {
    // One at a time: a second request is refused and its callbacks are dropped without running, so
    // those of the advertisement on screen stay in place.
    if (fullScreen_) return false;
    const bool interstitial = kind == FullScreen::Kind::Interstitial;
    fullScreen_ = FullScreen{kind, network, 0, interstitial ? kInterstitialCountdown : kRewardedLength, ++serial_};
    closed_ = std::move(closed);
    completed_ = std::move(completed);
    if (interstitial) {
        ++interstitialsShown_;
        rl::Log::info("interstitial shown");
    } else {
        rl::Log::info("rewarded video shown");
    }
    return true;
}

bool Advertising::canClose() const {
    if (!fullScreen_) return false;
    // A rewarded video may be skipped at any time; an interstitial waits for its countdown.
    return fullScreen_->kind == FullScreen::Kind::Rewarded || fullScreen_->elapsed >= fullScreen_->length;
}

// Does nothing while an interstitial is still counting down. For a rewarded video this is a skip,
// and its callback gets false.
void Advertising::close() {
    if (canClose()) finish(false);
}

void Advertising::advance(float realSeconds) {
    if (!fullScreen_) return;
    fullScreen_->elapsed += realSeconds;
    // Only a rewarded video ends by itself, and only here does its callback get true; an
    // interstitial past its length stays up until close(). A callback run by finish() may already
    // have put up the next advertisement, so fullScreen_ can be a different one afterwards.
    if (fullScreen_->kind == FullScreen::Kind::Rewarded && fullScreen_->elapsed >= fullScreen_->length) finish(true);
}

void Advertising::finish(bool completed) {
    // The callbacks may show the next advertisement: the layer is clear before they run.
    const FullScreen ended = *fullScreen_;
    fullScreen_.reset();
    // Moved to locals because a callback that shows another advertisement assigns closed_ and
    // completed_ while it is still running.
    ClosedCallback closed = std::move(closed_);
    CompletedCallback done = std::move(completed_);
    closed_ = {};
    completed_ = {};
    if (ended.kind == FullScreen::Kind::Interstitial) {
        if (closed) closed(ended.network);
    } else if (done) {
        done(completed, ended.network);
    }
}

void Advertising::screenWrite(std::string line) {
    screenLines_.push_back(std::move(line));
    while (screenLines_.size() > kScreenLines) screenLines_.pop_front();
}

void Advertising::configureFromFolder(const std::filesystem::path& dir) {
    using rl::jsonfile::Place;
    using rl::jsonfile::typeName;
    const std::filesystem::path file = dir / "ads.json";
    // Cleared before the file is looked for, so a folder without ads.json leaves no networks and
    // nothing ready, rather than those of the previous folder.
    reset();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const nlohmann::json doc = rl::jsonfile::read(file);
    const Place top{&file, ""};
    if (!doc.is_object()) top.fail(fmt::format("expected an object with \"networks\" and the three lists, got {}", typeName(doc)));
    static const std::set<std::string, std::less<>> keys = {"networks", "banner", "interstitial", "rewarded"};
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!keys.count(it.key())) (top / it.key()).fail(fmt::format("unknown key \"{}\"", it.key()));

    const auto networks = doc.find("networks");
    if (networks == doc.end() || !networks->is_object()) top.fail("the networks are an object of names, \"networks\"");
    for (auto it = networks->begin(); it != networks->end(); ++it) {
        const Place at = top / "networks" / it.key();
        if (it.key().empty()) at.fail("a network needs a name");
        if (!it->is_object()) at.fail(fmt::format("expected an object such as {{\"interstitial\": true}}, got {}", typeName(*it)));
        Network& n = networks_.emplace_back(it.key());
        for (auto kind = it->begin(); kind != it->end(); ++kind) {
            bool* ready = kind.key() == "banner"         ? &n.bannerReady
                          : kind.key() == "interstitial" ? &n.interstitialReady
                          : kind.key() == "rewarded"     ? &n.rewardedReady
                                                         : nullptr;
            // The null pointer marks a key outside the three kinds. The code relies on fail() not
            // returning, as it writes through the pointer below.
            if (!ready)
                (at / kind.key())
                    .fail(fmt::format("unknown key \"{}\" (a network has \"banner\", \"interstitial\" and \"rewarded\")", kind.key()));
            if (!kind->is_boolean()) (at / kind.key()).fail("whether it has one ready: true or false");
            *ready = kind->get<bool>();
        }
    }
    // Runs once every network has been added, since the lists hold pointers into networks_ and a
    // name must resolve wherever its key stands in the file. A list left out stays empty.
    for (auto [key, list] : {std::pair{"banner", &banner_}, {"interstitial", &interstitial_}, {"rewarded", &rewarded_}}) {
        const auto names = doc.find(key);
        if (names == doc.end()) continue;
        const Place at = top / key;
        if (!names->is_array()) at.fail("a list of network names, in mediation order");
        for (std::size_t i = 0; i < names->size(); ++i) {
            const nlohmann::json& name = (*names)[i];
            if (!name.is_string()) (at / i).fail(fmt::format("expected a network's name, got {}", typeName(name)));
            Network* n = network(name.get<std::string>());
            if (!n) (at / i).fail(fmt::format("no network \"{}\" in \"networks\"", name.get<std::string>()));
            list->push_back(n);
        }
    }
}

// Sets readiness only: a network in none of the lists is still not picked by the mediation, but
// can be shown through network().
void Advertising::makeEverythingReady() {
    for (Network& n : networks_) n.bannerReady = n.interstitialReady = n.rewardedReady = true;
}

// An advertisement on screen is dropped without calling its callback. serial_ runs on, so a panel
// made before the reset does not match an advertisement shown after it. The stored consent stays
// too.
void Advertising::reset() {
    networks_.clear();
    banner_.clear();
    interstitial_.clear();
    rewarded_.clear();
    initialized_ = false;
    bannerShown_.reset();
    fullScreen_.reset();
    closed_ = {};
    completed_ = {};
    screenLines_.clear();
    interstitialsShown_ = 0;
    debug = false;
}

}  // namespace ads
