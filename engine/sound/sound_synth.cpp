#include "engine/sound/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include <fmt/format.h>

namespace rl {
namespace {

using json = nlohmann::json;
constexpr double kTau = 6.283185307179586;
constexpr double kPi = kTau / 2;

// Every kind takes "seed" and "gain" besides its own settings.
using Settings = RecipeSettings;

// --- building blocks ---

// Deterministic white noise in [-1, 1] (splitmix64): the same seed, the same sound everywhere.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    double next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
    // In [lo, hi].
    double range(double lo, double hi) { return lo + (next() + 1) * 0.5 * (hi - lo); }

private:
    std::uint64_t state_;
};

class LowPass {
public:
    LowPass(double hz, double rate) { set(hz, rate); }
    void set(double hz, double rate) { a_ = 1 - std::exp(-kTau * std::min(hz, 0.45 * rate) / rate); }
    double step(double x) { return y_ += a_ * (x - y_); }

private:
    double a_ = 1, y_ = 0;
};

// Band-pass with its peak at 0 dB: the shape of formants, rustles and crunches.
class BandPass {
public:
    BandPass(double hz, double q, double rate) { set(hz, q, rate); }
    void set(double hz, double q, double rate) {
        const double w = kTau * std::clamp(hz, 10.0, 0.45 * rate) / rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0_ = alpha / a0;
        a1_ = -2 * std::cos(w) / a0;
        a2_ = (1 - alpha) / a0;
    }
    double step(double x) {
        const double y = b0_ * (x - x2_) - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Where the samples are mixed. A looping sound wraps what runs past its end round to its
// start, so the loop has no seam.
struct Canvas {
    std::vector<double> s;
    double rate;
    bool wrap;
    double seconds() const { return static_cast<double>(s.size()) / rate; }
    std::size_t at(double time) const { return static_cast<std::size_t>(std::max(0.0, std::round(time * rate))); }
    // Samples an event of `length` seconds may write from its start.
    std::size_t span(std::size_t start, double length) const {
        const auto n = static_cast<std::size_t>(length * rate) + 1;
        if (wrap) return std::min(n, s.size());
        return start >= s.size() ? 0 : std::min(n, s.size() - start);
    }
    void add(std::size_t i, double v) { s[wrap ? i % s.size() : i] += v; }
    // Time of sample k of an event: its centre, so the first sample of an attack is not 0.
    double t(std::size_t k) const { return (static_cast<double>(k) + 0.5) / rate; }
};

// Rises in a straight line over `attack` seconds, then falls by a factor e every `decay`
// seconds; read once per sample. (Stepped rather than computed: a clip's worth of exp calls per
// voice is most of the cost of making a sound.)
class Envelope {
public:
    Envelope(double attack, double decay, double rate)
        : attackSamples_(attack * rate), fall_(std::exp(-1 / (decay * rate))) {}
    double step() {
        const double k = static_cast<double>(k_++) + 0.5;
        if (k < attackSamples_) return k / attackSamples_;
        const double v = level_;
        level_ *= fall_;
        return v;
    }

private:
    double attackSamples_, fall_;
    double level_ = 1;
    std::uint64_t k_ = 0;
};

// A sine at a steady pitch by rotating a unit vector: one multiply-add per sample, no sin.
class Sine {
public:
    Sine(double hz, double rate) {
        const double w = kTau * hz / rate;
        dc_ = std::cos(w);
        ds_ = std::sin(w);
        c_ = std::cos(w / 2);  // the first sample's centre
        s_ = std::sin(w / 2);
    }
    double step() {
        const double v = s_;
        const double c = c_ * dc_ - s_ * ds_;
        s_ = s_ * dc_ + c_ * ds_;
        c_ = c;
        return v;
    }

private:
    double c_, s_, dc_, ds_;
};

// A low body blow: a sine falling onto `hz`, with a little filtered grit on top.
void thud(Canvas& c, Noise& noise, double start, double hz, double decay, double amp, double grit = 0, double gritHz = 1500) {
    const std::size_t i0 = c.at(start);
    BandPass crunch(gritHz, 0.9, c.rate);
    Envelope glide(0, 0.012, c.rate), body(0.002, decay, c.rate), gravel(0.001, decay * 0.5, c.rate);
    double phase = 0;
    const std::size_t n = c.span(i0, decay * 7 + 0.01);
    for (std::size_t k = 0; k < n; ++k) {
        phase += kTau * hz * (1 + 0.8 * glide.step()) / c.rate;
        double v = std::sin(phase) * body.step();
        const double g = gravel.step();
        if (grit > 0) v += crunch.step(noise.next()) * grit * 2.0 * g;
        c.add(i0 + k, v * amp);
    }
}

// A small mechanical tick: a sharp edge of noise and a short tone.
void click(Canvas& c, Noise& noise, double start, double hz, double amp) {
    const std::size_t i0 = c.at(start);
    LowPass body(400, c.rate);
    Envelope sharp(0, 0.0015, c.rate), ring(0, 0.004, c.rate);
    Sine tone(hz, c.rate);
    const std::size_t n = c.span(i0, 0.03);
    for (std::size_t k = 0; k < n; ++k) {
        const double x = noise.next();
        const double edge = (x - body.step(x)) * sharp.step();
        c.add(i0 + k, (edge + tone.step() * ring.step() * 0.6) * amp);
    }
}

// Struck metal: a few inharmonic partials dying away.
void ping(Canvas& c, double start, double hz, double decay, double amp) {
    const std::size_t i0 = c.at(start);
    struct Partial {
        Sine tone;
        Envelope fall;
        double level;
    };
    std::vector<Partial> partials;
    for (const auto& [ratio, level] : {std::pair{1.0, 1.0}, std::pair{2.76, 0.5}, std::pair{5.40, 0.25}})
        if (hz * ratio < 0.45 * c.rate) partials.push_back({Sine(hz * ratio, c.rate), Envelope(0.0005, decay / ratio, c.rate), level});
    const std::size_t n = c.span(i0, decay * 7);
    for (std::size_t k = 0; k < n; ++k) {
        double v = 0;
        for (Partial& p : partials) v += p.tone.step() * p.fall.step() * p.level;
        c.add(i0 + k, v * amp);
    }
}

// Filtered noise from `start` for `length` seconds, its band sliding from `fromHz` to `toHz`,
// swelling in and out (peak at `peak` of the way through).
void swell(Canvas& c, Noise& noise, double start, double length, double fromHz, double toHz, double q, double amp, double peak = 0.5) {
    const std::size_t i0 = c.at(start);
    BandPass band(fromHz, q, c.rate);
    const std::size_t n = c.span(i0, length);
    for (std::size_t k = 0; k < n; ++k) {
        const double u = std::min(1.0, c.t(k) / length);
        if (k % 16 == 0) band.set(fromHz * std::pow(toHz / fromHz, u), q, c.rate);
        const double shape = u < peak ? std::sin(kPi / 2 * u / peak) : std::cos(kPi / 2 * (u - peak) / (1 - peak));
        c.add(i0 + k, band.step(noise.next()) * shape * shape * amp);
    }
}

// A plucked note: `wave` tone with a fast attack and an exponential fall.
void pluck(Canvas& c, double start, double hz, double length, double decay, double amp, bool soft) {
    const std::size_t i0 = c.at(start);
    const std::size_t n = c.span(i0, length);
    const double release = std::min(0.02, length / 4);
    Envelope env(0.004, decay, c.rate);
    Sine sine(hz, c.rate);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = c.t(k);
        const double ph = hz * t;
        const double v = soft ? sine.step() : 1 - 4 * std::fabs(ph - std::floor(ph + 0.5));
        const double tail = t > length - release ? std::max(0.0, (length - t) / release) : 1.0;
        c.add(i0 + k, v * env.step() * tail * amp);
    }
}

// --- the kinds ---

using Make = std::function<void(Settings&, Canvas&, Noise&)>;

void makeTone(Settings& r, Canvas& c, Noise& noise) {
    const std::string wave = r.choice("wave", "sine", {"sine", "square", "triangle", "saw", "noise"});
    const double hz = std::min(r.number("hz", 440, 20, 20000), 0.45 * c.rate);
    const double attack = r.number("attack", 0.005, 0, 10);
    const double release = r.number("release", 0.02, 0, 10);
    r.done();
    const double length = c.seconds();
    for (std::size_t k = 0; k < c.s.size(); ++k) {
        const double t = c.t(k);
        const double ph = hz * t - std::floor(hz * t);
        double v = 0;
        if (wave == "sine") v = std::sin(kTau * ph);
        else if (wave == "square") v = ph < 0.5 ? 1 : -1;
        else if (wave == "triangle") v = 1 - 4 * std::fabs(ph - 0.5);
        else if (wave == "saw") v = 2 * ph - 1;
        else v = noise.next();
        const double in = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        const double out = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
        c.s[k] = v * in * out;
    }
}

void makeBeep(Settings& r, Canvas& c, Noise&) {
    const std::vector<double> notes = r.numbers("notes", {880}, 1, 16, 20, 20000);
    const bool soft = r.choice("wave", "sine", {"sine", "triangle"}) == "sine";
    r.done();
    const double each = c.seconds() / static_cast<double>(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
        pluck(c, each * static_cast<double>(i), std::min(notes[i], 0.45 * c.rate), each, each * 0.5, 1.0, soft);
}

void makeShot(Settings& r, Canvas& c, Noise& noise) {
    const double thumpHz = r.number("thump", 70, 30, 400);
    const double decay = r.number("decay", 0.04, 0.005, 1);
    const double brightness = r.number("brightness", 7000, 500, 16000);
    const double tail = r.number("tail", 0.12, 0.01, 3);
    const double body = r.number("body", 0.9, 0, 2);
    const double boom = r.number("boom", 0, 0, 2);
    const double distance = r.number("distance", 0, 0, 1);
    r.done();
    // Far away the crack dulls, the chest thump is lost and the valley answers: what is left
    // is mid-band, thin, with a slap of echo.
    LowPass crack(brightness * (1 - 0.6 * distance), c.rate), room(900, c.rate), thin(600, c.rate);
    Envelope burst(0.0005, decay, c.rate), echo(0.003, tail, c.rate);
    for (std::size_t k = 0; k < c.s.size(); ++k) {
        const double x = noise.next();
        const double cracked = crack.step(x);
        const double v = cracked * 1.6 * burst.step() + room.step(x) * 1.2 * (1 + distance) * echo.step();
        c.s[k] += distance > 0 ? v - distance * thin.step(v) : v;
    }
    if (distance > 0) swell(c, noise, 0.045, std::min(tail * 2, c.seconds() - 0.045), 1400, 900, 1.2, 0.5 * distance, 0.15);
    thud(c, noise, 0, thumpHz, 0.07, body * (1 - 0.8 * distance));
    // A heavy rifle's report rolls on after the crack.
    if (boom > 0) thud(c, noise, 0.01, thumpHz * 0.7, std::min(tail * 0.4, c.seconds() / 8), boom, 0.4, 700);
}

void makeSilenced(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 900, 200, 5000);
    const double decay = r.number("decay", 0.025, 0.003, 0.5);
    r.done();
    BandPass pop(hz, 1.5, c.rate);
    Envelope puff(0.001, decay, c.rate), body(0.001, decay * 0.8, c.rate);
    Sine low(hz * 0.3, c.rate);
    for (std::size_t k = 0; k < c.s.size(); ++k) c.s[k] += pop.step(noise.next()) * 2.0 * puff.step() + low.step() * 0.5 * body.step();
    // The action cycling just after the pop.
    click(c, noise, 0.012, 2400, 0.25);
}

void makeClick(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 3000, 200, 12000);
    const double endHz = r.number("endhz", hz, 200, 12000);
    const int count = r.whole("count", 1, 1, 64);
    r.done();
    for (int i = 0; i < count; ++i) {
        const double u = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        click(c, noise, c.seconds() * i / count, std::min(hz + (endHz - hz) * u, 0.45 * c.rate), noise.range(0.8, 1.0));
    }
}

void makeFootstep(Settings& r, Canvas& c, Noise& noise) {
    const int steps = r.whole("steps", 2, 1, 16);
    const double hz = r.number("hz", 90, 30, 400);
    const double grit = r.number("grit", 0.4, 0, 1);
    r.done();
    const double period = c.seconds() / steps;
    for (int i = 0; i < steps; ++i) {
        // Left and right feet never land quite alike.
        const double start = period * (i + 0.05);
        thud(c, noise, start, hz * noise.range(0.94, 1.06), 0.05, noise.range(0.85, 1.0), grit, 1800);
        thud(c, noise, start + 0.045, hz * 1.4, 0.03, 0.35, grit * 0.8, 2600);  // the toe after the heel
    }
}

void makeLoop(Settings& r, Canvas& c, Noise& noise) {
    const std::string texture = r.choice("texture", "run", {"run", "crouch", "climb"});
    const int steps = r.whole("steps", 2, 1, 16);
    r.done();
    const double length = c.seconds();
    const double period = length / steps;
    // A cloth rustle under every texture, swelling once a step and silent at the seam.
    const double rustle = texture == "run" ? 0.25 : texture == "crouch" ? 0.12 : 0.1;
    BandPass cloth(texture == "crouch" ? 700 : 1200, 0.7, c.rate);
    for (std::size_t k = 0; k < c.s.size(); ++k) {
        const double m = 0.5 - 0.5 * std::cos(kTau * steps * c.t(k) / length);
        c.s[k] += cloth.step(noise.next()) * rustle * 3.0 * m * m;
    }
    for (int i = 0; i < steps; ++i) {
        const double start = period * (i + 0.05);
        if (texture == "run") {
            thud(c, noise, start, 110 * noise.range(0.93, 1.07), 0.035, 1.0, 0.6, 2200);
        } else if (texture == "crouch") {
            swell(c, noise, start, period * 0.4, 400, 900, 0.8, 0.5, 0.3);
            thud(c, noise, start + period * 0.1, 70, 0.04, 0.3, 0.2, 1200);
        } else {
            // Hand over hand on metal rungs.
            ping(c, start, 520 * noise.range(0.95, 1.05), 0.08, 0.5);
            thud(c, noise, start, 140, 0.03, 0.6, 0.3, 2000);
        }
    }
}

void makeJump(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 100, 30, 400);
    r.done();
    thud(c, noise, 0, hz, 0.04, 1.0, 0.5, 2000);
    swell(c, noise, 0.02, c.seconds() * 0.7, 500, 1500, 0.9, 0.5, 0.35);
}

void makeLand(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 65, 30, 400);
    r.done();
    thud(c, noise, 0, hz, 0.08, 1.0, 0.6, 2500);
    thud(c, noise, 0.06, hz * 1.3, 0.04, 0.4, 0.4, 1800);  // knees and kit settling
}

void makeHurt(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 130, 60, 400);
    const double vibrato = r.number("vibrato", 6, 0, 20);
    const std::string vowel = r.choice("vowel", "a", {"a", "e", "o", "u"});
    r.done();
    // Formant centres of the vowel (a man's voice), loudest first.
    const std::array<double, 3> f = vowel == "a"   ? std::array<double, 3>{730, 1090, 2440}
                                    : vowel == "e" ? std::array<double, 3>{530, 1840, 2480}
                                    : vowel == "o" ? std::array<double, 3>{570, 840, 2410}
                                                   : std::array<double, 3>{300, 870, 2240};
    BandPass f1(f[0], 6, c.rate), f2(f[1], 8, c.rate), f3(f[2], 10, c.rate);
    const double length = c.seconds();
    double phase = 0;
    for (std::size_t k = 0; k < c.s.size(); ++k) {
        const double t = c.t(k);
        const double u = t / length;
        // A grunt: pitch jumps up, then sags as the breath runs out.
        const double contour = u < 0.2 ? 1 + 0.1 * u / 0.2 : 1.1 - 0.35 * (u - 0.2) / 0.8;
        phase += hz * contour * (1 + 0.03 * std::sin(kTau * vibrato * t)) / c.rate;
        phase -= std::floor(phase);
        const double voice = (2 * phase - 1) + noise.next() * 0.15;  // a buzz with breath in it
        const double env = std::min(1.0, t / 0.03) * std::max(0.0, 1 - u) * std::sqrt(std::max(0.0, 1 - u));
        c.s[k] = (f1.step(voice) + 0.5 * f2.step(voice) + 0.25 * f3.step(voice)) * env;
    }
}

void makeReload(Settings& r, Canvas& c, Noise& noise) {
    const double length = c.seconds();
    const std::vector<double> clicks = r.numbers("clicks", {0.0}, 0, 32, 0, length, true);
    const std::vector<double> slide = r.numbers("slide", {}, 0, 2, 0, length);
    const double hz = r.number("hz", 2200, 200, 12000);
    r.done();
    if (slide.size() == 1 || (slide.size() == 2 && !(slide[0] < slide[1])))
        Settings::fail({"slide"}, "expected [from, to]: two times in seconds, the first before the second, or an empty list");
    for (double at : clicks) {
        click(c, noise, at, std::min(hz, 0.45 * c.rate), 1.0);
        ping(c, at, std::min(hz * 0.6, 0.45 * c.rate), 0.02, 0.3);
        thud(c, noise, at, 180, 0.015, 0.3);  // the magazine seating
    }
    if (slide.size() == 2) {
        swell(c, noise, slide[0], slide[1] - slide[0], 2000, 4000, 2.0, 0.6, 0.5);
        click(c, noise, slide[1], std::min(hz * 1.2, 0.45 * c.rate), 0.9);  // the bolt locking
    }
}

void makeExplosion(Settings& r, Canvas& c, Noise& noise) {
    const double rumbleHz = r.number("rumble", 45, 20, 200);
    const double decay = r.number("decay", 0.5, 0.05, 5);
    const double roar = r.number("roar", 1, 0, 3);
    r.done();
    LowPass crack(5000, c.rate), body1(600, c.rate), body2(600, c.rate), low1(120, c.rate), low2(120, c.rate);
    BandPass mid(1100, 0.6, c.rate);
    const double length = c.seconds();
    Envelope glide(0, 0.1, c.rate), flash(0.0005, 0.03, c.rate), blast(0.005, decay, c.rate), rumble(0.01, decay * 1.6, c.rate),
        thinning(0, decay * 1.5, c.rate), roaring(0.004, decay * 0.6, c.rate);
    // The rumble dies away to nothing before the clip ends, whatever its length: a tail cut
    // off part-way down is heard as a thud of silence.
    const double fadeFrom = length * 0.45;
    double phase = 0;
    for (std::size_t k = 0; k < c.s.size(); ++k) {
        const double t = c.t(k);
        const double x = noise.next();
        phase += kTau * rumbleHz * (1 + 0.6 * glide.step()) / c.rate;
        double v = crack.step(x) * 1.5 * flash.step();
        v += body2.step(body1.step(x)) * 4.0 * blast.step();
        v += (std::sin(phase) * 0.8 + low2.step(low1.step(x)) * 12.0) * rumble.step();
        // The roar a small speaker can give: without it a phone plays a blast as a click.
        v += mid.step(x) * 2.5 * roar * roaring.step();
        // Debris: sparse crackles, thinning out.
        const double debris = 0.004 * thinning.step();
        if (t < length * 0.6 && noise.next() > 1 - debris) v += noise.next() * 0.4;
        if (t > fadeFrom) {
            const double f = std::cos(kPi / 2 * std::min(1.0, (t - fadeFrom) / (length - fadeFrom)));
            v *= f * f;
        }
        c.s[k] += v;
    }
}

// Wind: a band of noise that rises and falls in gusts, whole gusts to the clip so it loops.
void makeWind(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 700, 100, 5000);
    const int gusts = r.whole("gusts", 3, 1, 32);
    const double q = r.number("q", 0.7, 0.3, 10);
    r.done();
    const std::size_t n = c.s.size();
    // Filtered past the end and crossfaded over the start, so the seam is noise like the rest.
    const std::size_t overlap = std::min(n / 4, static_cast<std::size_t>(0.25 * c.rate));
    std::vector<double> raw(n + overlap);
    BandPass band(hz, q, c.rate), whistle(hz * 2.2, 4, c.rate);
    const double length = c.seconds();
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const double u = std::fmod(c.t(k) / length, 1.0);
        const double gust = 0.55 + 0.3 * std::sin(kTau * gusts * u) + 0.15 * std::sin(kTau * (2 * gusts + 1) * u + 1.3);
        if (k % 32 == 0) band.set(hz * (0.8 + 0.4 * gust), q, c.rate);
        const double x = noise.next();
        raw[k] = (band.step(x) + 0.25 * gust * whistle.step(x)) * gust;
    }
    for (std::size_t k = 0; k < n; ++k) c.s[k] = raw[k];
    for (std::size_t k = 0; k < overlap; ++k) {
        const double w = (static_cast<double>(k) + 0.5) / static_cast<double>(overlap);
        c.s[k] = raw[k] * std::sqrt(w) + raw[n + k] * std::sqrt(1 - w);
    }
}

// A confirmation: a dull knock under a bright ring, the knock as heavy as `weight`.
void makeConfirm(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 1400, 200, 8000);
    const double weight = r.number("weight", 0.6, 0, 1);
    r.done();
    ping(c, 0, std::min(hz, 0.45 * c.rate), std::min(0.12, c.seconds() / 7), 0.8);
    ping(c, 0.06, std::min(hz * 1.5, 0.45 * c.rate), std::min(0.1, c.seconds() / 7), 0.5);
    if (weight > 0) thud(c, noise, 0, 160, 0.04, weight, 0.5, 900);
    click(c, noise, 0, 5000, 0.5);
}

void makeMusic(Settings& r, Canvas& c, Noise& noise) {
    const double bpm = r.number("bpm", 100, 40, 240);
    const double key = r.number("key", 110, 40, 1000);
    const bool minor = r.choice("mode", "minor", {"minor", "major"}) == "minor";
    const std::vector<double> degrees = r.numbers("degrees", {1, 6, 3, 7}, 1, 32, 1, 7);
    r.done();
    const std::array<int, 7> scale = minor ? std::array<int, 7>{0, 2, 3, 5, 7, 8, 10} : std::array<int, 7>{0, 2, 4, 5, 7, 9, 11};
    auto note = [&](int step) {  // a step of the scale from the key, any octave
        const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
        return key * std::pow(2.0, (scale[static_cast<std::size_t>(step - octave * 7)] + 12 * octave) / 12.0);
    };
    const double beat = 60 / bpm;
    const double bar = beat * 4;
    const double length = c.seconds();
    const int bars = static_cast<int>(std::ceil(length / bar - 1e-9));
    for (int b = 0; b < bars; ++b) {
        const int root = static_cast<int>(degrees[static_cast<std::size_t>(b) % degrees.size()]) - 1;
        const double barStart = b * bar;
        // The chord held through the bar, an octave up, fading at the bar's end.
        for (int v = 0; v < 3; ++v) pluck(c, barStart, note(root + 2 * v + 7), bar, bar * 1.5, 0.12, true);
        for (int i = 0; i < 4; ++i) {
            const double at = barStart + i * beat;
            pluck(c, at, note(root), beat, beat * 0.3, 0.35, false);  // the bass on every beat
            if (i % 2 == 0) thud(c, noise, at, 55, 0.06, 0.6);         // a kick on one and three
            click(c, noise, at + beat / 2, 8000, 0.08);               // a hat off the beat
            for (int e = 0; e < 2; ++e) {
                const int tone = root + 14 + 2 * ((i * 2 + e) % 3);
                pluck(c, at + e * beat / 2, note(tone), beat / 2, beat * 0.25, 0.1, true);
            }
        }
    }
}

void makeWhoosh(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 600, 100, 10000);
    const double endHz = r.number("endhz", 2000, 100, 10000);
    const double q = r.number("q", 1.2, 0.3, 10);
    r.done();
    swell(c, noise, 0, c.seconds(), hz, endHz, q, 1.0, 0.4);
}

void makeImpact(Settings& r, Canvas& c, Noise& noise) {
    const double hz = r.number("hz", 1800, 200, 10000);
    const double ring = r.number("ring", 0.08, 0.005, 1);
    r.done();
    LowPass body(400, c.rate), debris(2000, c.rate);
    Envelope crack(0.0003, 0.004, c.rate), dust(0.002, 0.06, c.rate);
    for (std::size_t k = 0; k < c.s.size(); ++k) {
        const double x = noise.next();
        c.s[k] += (x - body.step(x)) * crack.step() + debris.step(x) * 1.5 * dust.step();
    }
    ping(c, 0, std::min(hz, 0.45 * c.rate), ring, 0.5);
    thud(c, noise, 0, 150, 0.02, 0.5);
}

struct Kind {
    std::string_view name;
    Make make;
    bool loops;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"tone", makeTone, false},         {"beep", makeBeep, false},          {"shot", makeShot, false},
        {"silenced", makeSilenced, false}, {"click", makeClick, false},        {"footstep", makeFootstep, true},
        {"loop", makeLoop, true},          {"jump", makeJump, false},          {"land", makeLand, false},
        {"hurt", makeHurt, false},         {"reload", makeReload, false},      {"explosion", makeExplosion, false},
        {"music", makeMusic, true},        {"whoosh", makeWhoosh, false},      {"impact", makeImpact, false},
        {"wind", makeWind, true},          {"confirm", makeConfirm, false},
    };
    return all;
}

}  // namespace

const std::vector<std::string_view>& soundKinds() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Kind& k : kinds()) out.push_back(k.name);
        return out;
    }();
    return names;
}

std::vector<float> synthesiseSound(const json& recipe, float seconds, int frequency) {
    static const std::vector<std::string> names(soundKinds().begin(), soundKinds().end());
    const std::string kindName = recipeKind(recipe, "tone", names, "sound");
    const auto& all = kinds();
    const auto kind = std::find_if(all.begin(), all.end(), [&](const Kind& k) { return k.name == kindName; });

    Settings settings(recipe, kindName, {"seed", "gain"});
    const int seed = settings.whole("seed", 1, 0, 1 << 30);
    const double gain = settings.number("gain", 0.8, 0.01, 1);

    const double rate = frequency > 0 ? frequency : 44100;
    const auto count = static_cast<std::size_t>(std::max(1.0, std::round(static_cast<double>(seconds) * rate)));
    Canvas canvas{std::vector<double>(count, 0.0), rate, kind->loops};
    Noise noise(static_cast<std::uint64_t>(seed));
    kind->make(settings, canvas, noise);

    std::vector<double>& s = canvas.s;
    if (!kind->loops) {
        // A sound cut off at its end would click: fade the last few milliseconds.
        const std::size_t fade = static_cast<std::size_t>(0.004 * rate) + 1;
        if (s.size() > 4 * fade)
            for (std::size_t k = 0; k < fade; ++k) s[s.size() - 1 - k] *= static_cast<double>(k) / static_cast<double>(fade);
    }
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0 && std::isfinite(peak) ? gain / peak : 0.0;
    std::vector<float> out(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) out[k] = static_cast<float>(std::clamp(s[k] * scale, -1.0, 1.0));
    return out;
}

}  // namespace rl
