#include "engine/content/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "engine/base/math.h"
#include "engine/content/json_file.h"
#include "engine/content/recipe.h"
#include "engine/content/scene_file.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

// A shape: how much of it covers a point of the centred square [-1, 1]², from 0 to 1, and
// how much of its dark outline does (0 where it has none).
struct Cover {
    float shape = 0;
    float outline = 0;
    Vec3 colour{1.0f};  // of the shape where it covers; white leaves it to the element's tint
};
using Shape = std::function<Cover(float x, float y)>;

// 4 × 4 samples a texel smooth the edges.
SpritePixels rasterise(const Shape& shape, int size) {
    constexpr int kSamples = 4;
    SpritePixels pixels{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
    std::vector<std::uint8_t>& out = pixels.rgba;
    const float texel = 2.0f / static_cast<float>(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float light = 0, dark = 0;
            Vec3 colour(0.0f);
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = -1 + (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) * texel;
                    const float y = -1 + (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) * texel;
                    const Cover c = shape(x, y);
                    light += c.shape;
                    colour += c.colour * c.shape;
                    dark += std::max(0.0f, c.outline - c.shape);
                }
            light /= kSamples * kSamples;
            colour /= kSamples * kSamples;
            dark /= kSamples * kSamples;
            const float alpha = std::clamp(light + dark, 0.0f, 1.0f);
            // White where the shape is, black where only its outline is.
            const float white = alpha > 0 ? std::clamp(light / alpha, 0.0f, 1.0f) : 1.0f;
            const Vec3 tint = light > 0 ? colour / light : Vec3(1.0f);
            std::uint8_t* t = &out[(static_cast<std::size_t>(py) * size + px) * 4];
            for (int k = 0; k < 3; ++k) t[k] = static_cast<std::uint8_t>(std::lround(std::clamp(white * tint[k], 0.0f, 1.0f) * 255));
            t[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    return pixels;
}

float inside(bool b) { return b ? 1.0f : 0.0f; }

Shape crosshair(RecipeSettings& r, int size) {
    const float gap = static_cast<float>(r.number("gap", 0.3, 0, 0.95));
    const float reach = static_cast<float>(r.number("reach", 1, 0.05, 1));
    const float half = static_cast<float>(r.number("thickness", 0.12, 0.01, 1)) * 0.5f;
    const bool dot = r.flag("dot", false);
    const float outline = static_cast<float>(r.number("outline", 0.5, 0, 1));
    if (gap >= reach) RecipeSettings::fail({"gap"}, "the ticks need \"gap\" below \"reach\"");
    // The outline is two texels wide, and the ticks stop short of the edge to leave it room
    // and a clear texel, so nothing is cut at the border or smeared by filtering.
    const float texel = 2.0f / static_cast<float>(size);
    const float rim = outline > 0 ? 2 * texel : 0.0f;
    const float end = std::max(gap, reach - rim - texel);
    const auto covered = [=](float x, float y, float grow) {
        const float ax = std::fabs(x), ay = std::fabs(y);
        const bool across = ay <= half + grow && ax >= gap - grow && ax <= end + grow;
        const bool down = ax <= half + grow && ay >= gap - grow && ay <= end + grow;
        const bool centre = dot && ax <= half + grow && ay <= half + grow;
        return across || down || centre;
    };
    return [=](float x, float y) { return Cover{inside(covered(x, y, 0)), outline * inside(covered(x, y, rim))}; };
}

Shape vignette(RecipeSettings& r, int) {
    const float inner = static_cast<float>(r.number("inner", 0.5, 0, 0.99));
    const float power = static_cast<float>(r.number("power", 2, 0.1, 8));
    return [=](float x, float y) {
        const float d = std::sqrt(x * x + y * y) / std::sqrt(2.0f);  // 1 in the corners
        const float t = std::clamp((d - inner) / (1 - inner), 0.0f, 1.0f);
        return Cover{std::pow(t, power), 0};
    };
}

Shape disc(RecipeSettings& r, int) {
    const float soft = static_cast<float>(r.number("softness", 0.1, 0, 1));
    return [=](float x, float y) {
        const float d = std::sqrt(x * x + y * y);
        return Cover{soft > 0 ? std::clamp((1 - d) / soft, 0.0f, 1.0f) : inside(d <= 1), 0};
    };
}

Shape ring(RecipeSettings& r, int) {
    const float thickness = static_cast<float>(r.number("thickness", 0.15, 0.01, 1));
    return [=](float x, float y) {
        const float d = std::sqrt(x * x + y * y);
        return Cover{inside(d <= 1 && d >= 1 - thickness), 0};
    };
}

Shape reticle(RecipeSettings& r, int size) {
    const float half = static_cast<float>(r.number("thickness", 0.008, 0.002, 0.2)) * 0.5f;
    const float posts = static_cast<float>(r.number("posts", 0.55, 0, 1));
    const int dots = r.whole("dots", 4, 0, 10);
    const float rim = static_cast<float>(r.number("ring", 0.02, 0, 0.5));
    // The ring sits a texel inside the edge so filtering leaves it whole.
    const float outer = 1 - 2.0f / static_cast<float>(size);
    return [=](float x, float y) {
        const float ax = std::fabs(x), ay = std::fabs(y), d = std::sqrt(x * x + y * y);
        if (d > outer) return Cover{};
        // Thin hairs through the middle, thick posts from `posts` out to the ring.
        const bool hairs = ax <= half || ay <= half;
        const bool post = (ax <= 3 * half && ay >= posts) || (ay <= 3 * half && ax >= posts);
        bool dot = false;
        for (int k = 1; k <= dots && !dot; ++k) {
            const float at = posts * static_cast<float>(k) / static_cast<float>(dots + 1);
            const float r2 = 2.2f * half;
            dot = std::hypot(ax - at, y) <= r2 || std::hypot(x, ay - at) <= r2;
        }
        const bool ring = rim > 0 && d >= outer - rim;
        return Cover{inside(hairs || post || dot || ring), 0};
    };
}

// A padlock: a shackle arching over a body with a keyhole cut out of it.
Shape padlock(RecipeSettings& r, int) {
    const float shackle = static_cast<float>(r.number("shackle", 0.14, 0.04, 0.3));
    return [=](float x, float y) {
        const float ax = std::fabs(x);
        const bool body = ax <= 0.62f && y >= -0.05f && y <= 0.9f;
        const float d = std::hypot(x, y + 0.05f);
        const bool arch = y <= -0.05f && d <= 0.44f && d >= 0.44f - shackle;
        const bool legs = y > -0.05f && y <= 0.05f && ax >= 0.44f - shackle && ax <= 0.44f;
        const bool keyhole = std::hypot(x, y - 0.32f) <= 0.12f || (ax <= 0.05f && y >= 0.32f && y <= 0.62f);
        return Cover{inside((body && !keyhole) || arch || legs), 0};
    };
}

// Icons drawn as data: filled circles, boxes and triangles, with circles and boxes cut out of
// them, and an optional dark outline; what a designer needs for a heart, a grenade or a gun.
struct ShapeParts {
    std::vector<double> circles, boxes, triangles, cutCircles, cutBoxes;
};

float circleDistance(const double* c, float x, float y) {
    return std::hypot(x - static_cast<float>(c[0]), y - static_cast<float>(c[1])) - static_cast<float>(c[2]);
}

float boxDistance(const double* b, float x, float y) {
    const float cx = static_cast<float>(b[0] + b[2]) * 0.5f, cy = static_cast<float>(b[1] + b[3]) * 0.5f;
    const float hx = std::fabs(static_cast<float>(b[2] - b[0])) * 0.5f, hy = std::fabs(static_cast<float>(b[3] - b[1])) * 0.5f;
    const float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// Signed distance to a triangle (negative inside), whichever way round its corners go.
float triangleDistance(const double* t, float x, float y) {
    const Vec2 p(x, y), a(t[0], t[1]), b(t[2], t[3]), c(t[4], t[5]);
    const auto edge = [&](Vec2 from, Vec2 to) {
        const Vec2 e = to - from, w = p - from;
        const float k = std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-12f), 0.0f, 1.0f);
        return glm::length(w - e * k);
    };
    const float d = std::min({edge(a, b), edge(b, c), edge(c, a)});
    const auto side = [&](Vec2 from, Vec2 to) { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };
    const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    const bool in = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return in ? -d : d;
}

Shape shapes(RecipeSettings& r, int size) {
    ShapeParts parts;
    const auto list = [&](const char* key, std::size_t per, const char* what) {
        std::vector<double> v = r.numbers(key, {}, 0, 64 * per, -2, 2);
        if (v.size() % per != 0) RecipeSettings::fail({key}, fmt::format("expected {} numbers per {}, got {} in all", per, what, v.size()));
        return v;
    };
    parts.circles = list("circles", 3, "circle (x, y, radius)");
    parts.boxes = list("boxes", 4, "box (left, top, right, bottom)");
    parts.triangles = list("triangles", 6, "triangle (three corners)");
    parts.cutCircles = list("cutCircles", 3, "circle (x, y, radius)");
    parts.cutBoxes = list("cutBoxes", 4, "box (left, top, right, bottom)");
    const float outline = static_cast<float>(r.number("outline", 0, 0, 1));
    if (parts.circles.empty() && parts.boxes.empty() && parts.triangles.empty())
        RecipeSettings::fail({}, "a \"shapes\" recipe needs \"circles\", \"boxes\" or \"triangles\" to draw");
    // A two-texel outline, as the crosshair's.
    const float rim = outline > 0 ? 4.0f / static_cast<float>(size) : 0.0f;
    return [=](float x, float y) {
        float d = 1e9f;
        for (std::size_t i = 0; i < parts.circles.size(); i += 3) d = std::min(d, circleDistance(&parts.circles[i], x, y));
        for (std::size_t i = 0; i < parts.boxes.size(); i += 4) d = std::min(d, boxDistance(&parts.boxes[i], x, y));
        for (std::size_t i = 0; i < parts.triangles.size(); i += 6) d = std::min(d, triangleDistance(&parts.triangles[i], x, y));
        for (std::size_t i = 0; i < parts.cutCircles.size(); i += 3) d = std::max(d, -circleDistance(&parts.cutCircles[i], x, y));
        for (std::size_t i = 0; i < parts.cutBoxes.size(); i += 4) d = std::max(d, -boxDistance(&parts.cutBoxes[i], x, y));
        return Cover{inside(d <= 0), outline * inside(d <= rim)};
    };
}

// Mountain ridges one behind the other, the farthest faintest: a landscape to tint.
Shape ridges(RecipeSettings& r, int) {
    const int layers = r.whole("layers", 3, 1, 6);
    const float haze = static_cast<float>(r.number("haze", 0.3, 0, 1));
    const float far = static_cast<float>(r.number("far", 1, 0, 1));
    const float nearest = static_cast<float>(r.number("near", 1, 0, 1));
    return [=](float x, float y) {
        // The nearest skyline that covers the point decides: its opacity and its brightness
        // (the dark part painted as outline).
        Cover cover;
        for (int k = 0; k < layers; ++k) {
            const float near = layers > 1 ? static_cast<float>(k) / static_cast<float>(layers - 1) : 1.0f;
            const float fk = static_cast<float>(k);
            // y grows downwards: a layer covers what lies below its skyline.
            const float skyline = -0.25f + 0.45f * near +
                                  0.22f * (0.55f * std::sin(2.3f * x + 1.7f * fk) + 0.3f * std::sin(5.9f * x + 0.6f + fk) +
                                           0.15f * std::sin(13.0f * x + 2.0f * fk));
            if (y >= skyline) {
                const float opacity = haze + (1 - haze) * near;
                const float light = far + (nearest - far) * near;
                cover = Cover{opacity * light, opacity};
            }
        }
        return cover;
    };
}

// A health gauge: a light frame round a dark track, filled from the left to "fill" (1) with a
// colour that goes from green (full) through yellow to red (empty). The dark track and the
// light frame keep it readable on pale sand and on a night sky alike; it fills the square, so
// stretched to a wide rectangle it reads as a bar.
Shape gauge(RecipeSettings& r, int) {
    const float fill = static_cast<float>(r.number("fill", 1, 0, 1));
    const float frame = static_cast<float>(r.number("frame", 0.06, 0, 0.3));
    const float track = static_cast<float>(r.number("track", 0.6, 0, 1));
    const float half = static_cast<float>(r.number("height", 0.55, 0.1, 1));
    const Vec3 red(0.9f, 0.12f, 0.08f), yellow(0.98f, 0.82f, 0.12f), green(0.25f, 0.88f, 0.28f);
    const Vec3 colour = fill < 0.5f ? glm::mix(red, yellow, fill * 2) : glm::mix(yellow, green, (fill - 0.5f) * 2);
    constexpr float kLeft = -0.97f, kRight = 0.97f;
    const float kTop = -half, kBottom = half;
    return [=](float x, float y) {
        if (x < kLeft || x > kRight || y < kTop || y > kBottom) return Cover{};
        const float edge = std::min({x - kLeft, kRight - x, (y - kTop) * 0.5f, (kBottom - y) * 0.5f});
        if (edge < frame) return Cover{0.95f, 1, Vec3(0.96f, 0.96f, 0.9f)};
        const float innerLeft = kLeft + frame, innerRight = kRight - frame;
        if (x <= innerLeft + fill * (innerRight - innerLeft)) {
            // A lighter band along the top gives the bar some depth.
            const float shine = y < kTop + (kBottom - kTop) * 0.35f ? 1.15f : 1.0f;
            return Cover{1, 1, glm::min(colour * shine, Vec3(1.0f))};
        }
        return Cover{0, track};
    };
}

struct Kind {
    std::string name;
    std::function<Shape(RecipeSettings&, int)> make;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{{"crosshair", crosshair}, {"vignette", vignette}, {"disc", disc}, {"ring", ring}, {"reticle", reticle}, {"padlock", padlock}, {"ridges", ridges}, {"shapes", shapes}, {"gauge", gauge}};
    return all;
}

}  // namespace

const std::vector<std::string>& spriteKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Kind& k : kinds()) out.push_back(k.name);
        return out;
    }();
    return names;
}

namespace {

// The recipe's shape for a sprite of that size, its settings checked. Throws RecipeError.
Shape shapeOf(const json& recipe, int size) {
    const std::string name = recipeKind(recipe, "", spriteKinds(), "sprite");
    const Kind& kind = *std::find_if(kinds().begin(), kinds().end(), [&](const Kind& k) { return k.name == name; });
    RecipeSettings settings(recipe, name);
    Shape shape = kind.make(settings, size);
    settings.done();
    return shape;
}

}  // namespace

SpritePixels paintSprite(const json& recipe, int size) { return rasterise(shapeOf(recipe, size), size); }

void checkSpriteRecipe(const json& recipe) { shapeOf(recipe, 64); }

SpritePixels Sprite::paint() const { return paintSprite(recipe, size); }

namespace {

Sprite readSprite(const std::string& name, const json& given, const Place& at) {
    if (!given.is_object())
        at.fail(fmt::format("expected an object such as {{\"size\": 64, \"recipe\": {{\"kind\": \"disc\"}}}}, got {}", typeName(given)));
    Sprite sprite{name, 0, nullptr};
    const json* recipe = nullptr;
    for (auto field = given.begin(); field != given.end(); ++field) {
        const json& v = field.value();
        if (field.key() == "size") {
            if (!v.is_number_integer() || v.get<long long>() < 4 || v.get<long long>() > 1024)
                (at / "size").fail(fmt::format("expected a whole number of pixels from 4 to 1024, got {}", v.is_number() ? v.dump() : typeName(v)));
            sprite.size = v.get<int>();
        } else if (field.key() == "recipe") {
            recipe = &v;
        } else {
            (at / field.key()).fail(fmt::format("unknown key \"{}\" (a sprite has \"size\" and \"recipe\")", field.key()));
        }
    }
    if (sprite.size == 0) at.fail("a sprite needs \"size\", its width and height in pixels");
    if (!recipe) at.fail("a sprite needs a \"recipe\", how it is painted");
    try {
        checkSpriteRecipe(*recipe);
        sprite.recipe = *recipe;
    } catch (const RecipeError& e) {
        Place place = at / "recipe";
        for (const std::string& key : e.path()) place = place / key;
        place.fail(e.what());
    }
    return sprite;
}

}  // namespace

SpriteCatalogue::SpriteCatalogue(std::filesystem::path file) : Catalogue(std::move(file), readSprite) {}

bool FieldCodec<SpriteName>::check(const json& v, FieldContext& ctx, std::string& why) {
    if (!v.is_string()) return false;
    if (v.get_ref<const std::string&>().empty()) return true;  // none: a plain rectangle
    return SpriteCatalogue::forFolder(ctx.content().dir()).find(v.get_ref<const std::string&>(), why) != nullptr;
}

}  // namespace rl
