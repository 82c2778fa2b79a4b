#pragma once
// The advertising mediation layer, simulated: the game's calls go where a real mediation
// library's would, and the advertisements are our own house panels. Nothing here ever opens a
// network connection.
//
// One shared instance (Advertising::instance()) holds the user's consent (kept in the
// preferences store under "AdsConsent"), the three ordered lists of network adapters (banner,
// interstitial, rewarded) and what is on screen. Which networks sit where and which have an
// advertisement ready is configuration: content/ads.json, a test's own, or --ads-ready.
//
//   {"networks": {"AdMob": {"banner": true, "interstitial": false, "rewarded": false}, ...},
//    "banner": ["AdMob", ...], "interstitial": [...], "rewarded": [...]}
//
// A mediated show takes the first network of its list that has that kind ready. What shows:
//   banner        a strip at the bottom (or top) of the screen until hidden
//   interstitial  a full-screen house advertisement; the player may close it once its
//                 countdown has run (kInterstitialCountdown s of real time); closing calls the
//                 closed callback with the network's name
//   rewarded      a countdown of kRewardedLength s; at its end the completion callback gets
//                 (true, network); skipped before, (false, network)
// Play goes on underneath: nothing here pauses the game. Only one full-screen advertisement
// shows at a time; a show asked for while one is up does nothing.
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

enum class BannerPosition { Bottom, Top };
enum class BannerSize { Standard, Smart };  // smart: adapts its width to the screen

using ClosedCallback = std::function<void(const std::string& network)>;
using CompletedCallback = std::function<void(bool completed, const std::string& network)>;

// The preference that holds the user's answer (1 given, 0 refused); absent until asked.
inline constexpr const char* kConsentKey = "AdsConsent";
inline constexpr float kInterstitialCountdown = 3;  // seconds before the close button shows
inline constexpr float kRewardedLength = 5;         // seconds of a rewarded video

// One simulated advertising network.
class Network {
public:
    explicit Network(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // What it has ready: configuration.
    bool bannerReady = false;
    bool interstitialReady = false;
    bool rewardedReady = false;

    bool isBannerAvailable() const { return bannerReady; }
    bool isInterstitialAvailable() const { return interstitialReady; }
    bool isRewardedVideoAvailable() const { return rewardedReady; }
    // Each shows on the shared layer when this network has the kind ready; false otherwise.
    bool showBanner(BannerPosition position, BannerSize size);
    bool showInterstitial(ClosedCallback closed = {});
    bool showRewardedVideo(CompletedCallback completed);

private:
    std::string name_;
};

// What is on screen now.
struct Banner {
    std::string network;
    BannerPosition position = BannerPosition::Bottom;
    BannerSize size = BannerSize::Standard;
    int serial = 0;  // different for every banner shown
};
struct FullScreen {
    enum class Kind { Interstitial, Rewarded } kind = Kind::Interstitial;
    std::string network;
    float elapsed = 0;  // seconds of real time it has been up
    float length = 0;   // the countdown
    int serial = 0;     // different for every advertisement shown
};

class Advertising {
public:
    static Advertising& instance();

    // --- consent and start-up ---
    bool consentWasSet() const;
    bool userConsent() const;  // false until given
    void setUserConsent(bool given);
    void initialize();  // starts the networks with the stored consent
    bool initialized() const { return initialized_; }

    // --- mediated calls ---
    void showBanner(BannerPosition position, BannerSize size);
    void hideBanner();
    bool isInterstitialReady() const;
    // Shows the first ready interstitial; does nothing when none is ready or one is up.
    void showInterstitial(ClosedCallback closed = {});
    bool isRewardedVideoAvailable() const;
    void showRewardedVideo(CompletedCallback completed);

    // --- the networks, in mediation order ---
    const std::vector<Network*>& bannerNetworks() const { return banner_; }
    const std::vector<Network*>& interstitialNetworks() const { return interstitial_; }
    const std::vector<Network*>& rewardedNetworks() const { return rewarded_; }
    Network* network(std::string_view name);

    // --- what shows, and the player's answers ---
    const std::optional<Banner>& banner() const { return bannerShown_; }
    const std::optional<FullScreen>& fullScreen() const { return fullScreen_; }
    // Whether the player may close the full-screen advertisement now.
    bool canClose() const;
    // The close button (after the countdown) or, for a rewarded video, the skip button.
    void close();
    // Moves the showing advertisement on by `realSeconds`; a rewarded video that reaches its
    // end completes. The engine's advertising system calls it once a frame.
    void advance(float realSeconds);

    // --- diagnostics ---
    bool debug = false;
    void screenWrite(std::string line);  // appends a line to the text shown on screen
    const std::deque<std::string>& screenLines() const { return screenLines_; }
    int interstitialsShown() const { return interstitialsShown_; }

    // --- configuration ---
    // Reads `dir / "ads.json"`; a folder without one has no networks. Throws rl::LoadError.
    void configureFromFolder(const std::filesystem::path& dir);
    // Every network has every kind ready (--ads-ready).
    void makeEverythingReady();
    // Back to a fresh start: no networks, nothing shown, not started.
    void reset();

private:
    friend class Network;
    Advertising() = default;
    bool showFullScreen(FullScreen::Kind kind, const std::string& network, ClosedCallback closed, CompletedCallback completed);
    void finish(bool completed);

    std::deque<Network> networks_;  // entries never move: the lists point at them
    std::vector<Network*> banner_, interstitial_, rewarded_;
    bool initialized_ = false;
    std::optional<Banner> bannerShown_;
    std::optional<FullScreen> fullScreen_;
    ClosedCallback closed_;
    CompletedCallback completed_;
    std::deque<std::string> screenLines_;
    int interstitialsShown_ = 0;
    int serial_ = 0;
};

}  // namespace ads
