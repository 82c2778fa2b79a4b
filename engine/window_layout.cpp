/*
 * Works out where retained interface elements land on screen, and merges device states into one
 * InputFrame that is then written to the input layer. For drawing, collectCanvasDraws walks each
 * live canvas through addTree and addElement, which place everything with a ReferenceLayout. For
 * input, addDesktop, addGamepad and TouchControls::addTo may run in any order, because they add to
 * the axes and set held flags without clearing them; InputWriter::write comes last.
 * TouchControls::update must run before addTo, which reads the state it leaves. State lasts
 * between frames in TouchControls, InputWriter, MouseTouch and PolledButton; the other functions
 * depend on their arguments and fixed tables.
 */
#include "engine/window_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gui.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace rl {

// ---------------------------------------------------------------------------------------------
// The reference layout.

ReferenceLayout referenceLayout(Vec2 screenSize) {
    // The floor of 1 pixel keeps the scale above zero, so toReference can divide by it even for a
    // minimised window.
    const Vec2 screen = glm::max(screenSize, Vec2(1.0f));
    ReferenceLayout layout;
    // For a 1920 x 1200 screen the factors are 1.5 and 1.67, so the scale is 1.5; the canvas
    // covers 1920 x 1080 and the offset becomes (0, 60).
    layout.scale = std::min(screen.x / kReferenceSize.x, screen.y / kReferenceSize.y);
    layout.offset = (screen - kReferenceSize * layout.scale) * 0.5f;
    layout.screen = screen;
    return layout;
}

// ---------------------------------------------------------------------------------------------
// The retained canvases.

namespace {

// Appends no draw, one, or two (a slider's track and bar), depending on the element's concrete
// type. Later entries are drawn over earlier ones, so the order of the pushes matters.
void addElement(const Graphic& g, const ReferenceLayout& layout, std::vector<CanvasDraw>& out) {
    CanvasDraw d;
    d.colour = g.color;
    d.colour.a = g.drawnAlpha();
    // Written as a negated comparison so that a NaN alpha is dropped too; the fill and slider
    // tests below do the same.
    if (!(d.colour.a > 0)) return;
    const Vec2 at = layout.toScreen(g.position);
    Vec2 size = g.size * layout.scale;
    if (const auto* text = dynamic_cast<const Text*>(&g)) {
        if (text->text.empty() || text->fontSize <= 0) return;
        d.kind = CanvasDraw::Kind::Text;
        d.text = text->text;
        d.fontSize = static_cast<float>(text->fontSize) * layout.scale;
    } else if (const auto* image = dynamic_cast<const Image*>(&g)) {
        const float fill = image->drawnFillAmount();
        if (!(fill > 0)) return;
        // Gauges fill from the left.
        size.x *= fill;
        // The rectangle and the picture are cut by the same share, so a gauge is cropped rather
        // than squeezed. An image 200 wide at scale 1.5 with a fill of 0.25 gives a 75 pixel
        // rectangle showing the left quarter.
        d.fill = fill;
        d.kind = image->sprite.empty() ? CanvasDraw::Kind::Rect : CanvasDraw::Kind::Sprite;
        d.text = image->sprite.name;
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
        d.kind = raw->texture.empty() ? CanvasDraw::Kind::Rect : CanvasDraw::Kind::Sprite;
        d.text = raw->texture.name;
        // A full-screen image ignores its own position and size and covers the whole drawable,
        // including the strips outside the reference canvas.
        if (raw->fullScreen) {
            d.rect = {0, 0, layout.screen.x, layout.screen.y};
            out.push_back(d);
            return;
        }
    } else if (dynamic_cast<const Button*>(&g)) {
        d.kind = CanvasDraw::Kind::Rect;  // its label is a Text on a child
    } else if (const auto* slider = dynamic_cast<const Slider*>(&g)) {
        // The track dimmed, then the part up to the value in full colour.
        CanvasDraw track = d;
        track.colour = Vec4(Vec3(d.colour) * 0.4f, d.colour.a);
        track.rect = {at.x, at.y, size.x, size.y};
        // Pushed before the value is looked at, so a slider at zero still shows its track. At 0.25
        // a 300 pixel track gets a 75 pixel bar on top.
        out.push_back(track);
        size.x *= slider->normalizedValue();
        if (!(size.x > 0)) return;
        d.kind = CanvasDraw::Kind::Rect;
    } else {
        // Any other kind of graphic has nothing to draw here.
        return;
    }
    d.rect = {at.x, at.y, size.x, size.y};
    out.push_back(d);
}

// Draws an object's elements, then recurses into its children. canvasRoot is true only for the
// object collectCanvasDraws starts from; without it that object's own Canvas would end the walk at
// once.
void addTree(const SceneObject& o, bool canvasRoot, const ReferenceLayout& layout, std::vector<CanvasDraw>& out) {
    // An inactive object cuts off its whole subtree, whereas an element that is merely disabled is
    // skipped below and its object's children are still visited.
    if (!o.activeInHierarchy()) return;
    // A canvas further down draws its own elements (or hides them, switched off).
    if (!canvasRoot && o.getComponent<Canvas>()) return;
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->isActiveAndEnabled()) addElement(*g, layout, out);
    }
    for (const SceneObject* child : o.children()) addTree(*child, false, layout, out);
}

}  // namespace

std::vector<CanvasDraw> collectCanvasDraws(const Scene& scene, const ReferenceLayout& layout) {
    std::vector<CanvasDraw> out;
    scene.forEachObject([&](const SceneObject& o) {
        const Canvas* canvas = o.getComponent<Canvas>();
        // A nested canvas is reached by this loop in its own right. Since addTree stops at it when
        // coming from above, its elements are collected once, not twice.
        if (canvas && canvas->isActiveAndEnabled()) addTree(o, true, layout, out);
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Look rates.

float lookRate(float deltaPixels, float pixelsPerMillimetre, float unscaledSeconds, float perMillimetre) {
    if (!(unscaledSeconds > 0) || !(pixelsPerMillimetre > 0)) return 0;
    // 40 pixels at 4 pixels per millimetre in 0.02 s is 10 mm at 500 mm/s; with 0.17 per
    // millimetre the rate is 85.
    return deltaPixels / pixelsPerMillimetre / unscaledSeconds * perMillimetre;
}

// ---------------------------------------------------------------------------------------------
// Actions and bindings.

namespace {

using K = ActionTarget::Kind;

struct ActionInfo {
    ActionTarget target;
    std::string_view label;
};

// Indexed by the Action value, so the entries must stay in the enum's order. An action added in
// the middle of the enum needs its entry at the same place, or every later action drives the wrong
// target.
const std::array<ActionInfo, kActionCount>& actionInfos() {
    static const std::array<ActionInfo, kActionCount> infos{{
        {{K::Move, {}, {0, 1}}, "forward"},
        {{K::Move, {}, {0, -1}}, "back"},
        {{K::Move, {}, {-1, 0}}, "left"},
        {{K::Move, {}, {1, 0}}, "right"},
        {{K::Button, "Fire1"}, "fire"},
        {{K::Button, "Aim"}, "aim"},
        {{K::Button, "Fire2"}, "run"},
        {{K::Button, "Crouch"}, "crouch"},
        {{K::Button, "Jump"}, "jump"},
        {{K::Button, "Reload"}, "reload"},
        {{K::Button, "Special"}, "silencer"},
        {{K::Button, "ThrowGrenade"}, "grenade"},
        {{K::Button, "Melee"}, "knife"},
        {{K::Message, "SwitchWeapon"}, "switch"},
        {{K::Key, "C"}, "weapon (C)"},
        {{K::Key, "P"}, "pause"},
        {{K::Key, "Escape"}, "cursor"},
    }};
    return infos;
}

}  // namespace

// Action::Count is not a valid argument here or in actionLabel: it would index one past the table.
const ActionTarget& actionTarget(Action action) { return actionInfos()[static_cast<std::size_t>(action)].target; }
std::string_view actionLabel(Action action) { return actionInfos()[static_cast<std::size_t>(action)].label; }

// Two keys may share an action. addDesktop sets the held flag for each key that is down, so
// letting go of W while Up is still pressed keeps the player moving.
const std::vector<KeyBinding>& keyBindings() {
    using D = DeviceKey;
    using A = Action;
    static const std::vector<KeyBinding> bindings{
        {D::W, A::MoveForward, "W"},           {D::Up, A::MoveForward, "Up"},
        {D::S, A::MoveBack, "S"},              {D::Down, A::MoveBack, "Down"},
        {D::A, A::MoveLeft, "A"},              {D::Left, A::MoveLeft, "Left"},
        {D::D, A::MoveRight, "D"},             {D::Right, A::MoveRight, "Right"},
        {D::MouseLeft, A::Fire, "left mouse"}, {D::MouseRight, A::Aim, "right mouse"},
        {D::LeftShift, A::Run, "Shift"},       {D::RightShift, A::Run, "right Shift"},
        {D::LeftCtrl, A::Crouch, "Ctrl"},      {D::RightCtrl, A::Crouch, "right Ctrl"},
        {D::Space, A::Jump, "Space"},          {D::R, A::Reload, "R"},
        {D::F, A::Silencer, "F"},              {D::G, A::Grenade, "G"},
        {D::V, A::Knife, "V"},                 {D::Q, A::SwitchWeapon, "Q"},
        {D::C, A::KeyC, "C"},                  {D::P, A::Pause, "P"},
        {D::Escape, A::Menu, "Escape"},
    };
    return bindings;
}

// The triggers are missing here because they are analogue; addGamepad compares them with
// kTriggerPressed itself. Buttons without an entry, such as Guide, do nothing.
const std::vector<GamepadBinding>& gamepadBindings() {
    using B = GamepadState;
    using A = Action;
    static const std::vector<GamepadBinding> bindings{
        {B::South, A::Jump, "A / cross"},         {B::East, A::Crouch, "B / circle"},
        {B::West, A::Reload, "X / square"},       {B::North, A::Grenade, "Y / triangle"},
        {B::LeftBumper, A::Knife, "left bumper"}, {B::RightBumper, A::SwitchWeapon, "right bumper"},
        {B::LeftThumb, A::Run, "left stick press"}, {B::RightThumb, A::Silencer, "right stick press"},
        {B::DpadUp, A::KeyC, "d-pad up"},         {B::Start, A::Pause, "Start"},
        {B::Back, A::Menu, "Back"},
    };
    return bindings;
}

Vec2 stickWithDeadZone(Vec2 stick) {
    const float length = glm::length(stick);
    // Besides removing drift, this keeps a centred stick from dividing by a zero length below.
    if (!(length > kStickDeadZone)) return Vec2(0.0f);
    // Rescaled so that the output starts from 0 at the edge of the dead zone instead of jumping to
    // 0.15: a length of 0.575 gives 0.425 / 0.85 = 0.5. The cap matters for sticks that report
    // corners longer than 1.
    const float scaled = std::min((length - kStickDeadZone) / (1 - kStickDeadZone), 1.0f);
    return stick * (scaled / length);
}

void addDesktop(InputFrame& frame, const DesktopState& desktop, float pixelsPerMillimetre, float unscaledSeconds) {
    for (const KeyBinding& b : keyBindings()) {
        const bool mouse = b.key == DeviceKey::MouseLeft || b.key == DeviceKey::MouseRight;
        // While the mouse acts as a touch its buttons must not fire or aim as well; the keyboard
        // keeps working.
        if (mouse && !desktop.mouseButtons) continue;
        if (desktop.isDown(b.key)) frame.hold(b.action);
    }
    if (!desktop.mouseButtons) return;
    // Counts one switch per frame however many notches were turned.
    if (desktop.wheel != 0) ++frame.wheelSwitches;
    if (!desktop.mouseLooks) return;
    frame.look.x += lookRate(desktop.mouseDelta.x, pixelsPerMillimetre, unscaledSeconds, kMouseLookPerMillimetre);
    // Subtracted because mouse travel counts downwards and the look axis upwards.
    frame.look.y -= lookRate(desktop.mouseDelta.y, pixelsPerMillimetre, unscaledSeconds, kMouseLookPerMillimetre);
}

// Takes no frame time, unlike addDesktop: a stick's position is already a rate, while the mouse
// reports a distance travelled.
void addGamepad(InputFrame& frame, const GamepadState& pad) {
    const Vec2 move = stickWithDeadZone(pad.leftStick);
    frame.move += Vec2(move.x, -move.y);
    // Squared, keeping the direction: small pushes aim finely, a full one turns fast.
    const Vec2 look = stickWithDeadZone(pad.rightStick);
    const Vec2 curved = look * glm::length(look);
    // Half a push past the dead zone becomes 0.5 * 0.5 = 0.25, so 15 units per second out of 60.
    frame.look += Vec2(curved.x, -curved.y) * kGamepadLookRate;
    if (pad.rightTrigger >= kTriggerPressed) frame.hold(Action::Fire);
    if (pad.leftTrigger >= kTriggerPressed) frame.hold(Action::Aim);
    for (const GamepadBinding& b : gamepadBindings())
        if (pad.buttons[b.button]) frame.hold(b.action);
}

// Compares the frame with what was last written, so it has to be called on idle frames too: a
// release reaches the input layer only when a frame arrives without the hold.
bool InputWriter::write(Input& input, const InputFrame& frame) {
    Vec2 move = frame.move;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const ActionTarget& t = actionTarget(static_cast<Action>(i));
        // Directions are summed, so forward and back held together cancel out.
        if (t.kind == K::Move && frame.held[i]) move += t.move;
    }
    // Clamped per axis and only after all sources are added: a stick at 0.6 plus the W key gives
    // 1.6, written as 1. A keyboard diagonal stays (1, 1) and is not shortened to length 1.
    move = glm::clamp(move, Vec2(-1.0f), Vec2(1.0f));
    static const Name axisNames[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    const std::array<float, 4> axes{move.x, move.y, frame.look.x, frame.look.y};
    for (std::size_t i = 0; i < axes.size(); ++i) {
        // The remembered axes begin at 0, so an idle first frame writes nothing.
        if (axes[i] == axes_[i]) continue;
        input.setAxis(axisNames[i], axes[i]);
        axes_[i] = axes[i];
    }
    bool switchPressed = false;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        // Acting on changes alone is what makes a held switch key count once: the press sets
        // switchPressed, later frames skip it, and the release stores false without asking for a
        // switch. Move actions match no case below, since the axes already carry them.
        if (frame.held[i] == held_[i]) continue;
        held_[i] = frame.held[i];
        const ActionTarget& t = actionTarget(static_cast<Action>(i));
        if (t.kind == K::Button) input.setButton(t.name, held_[i]);
        else if (t.kind == K::Key) input.setKey(t.name, held_[i]);
        else if (t.kind == K::Message) switchPressed = switchPressed || held_[i];
    }
    return switchPressed || frame.wheelSwitches > 0;
}

// ---------------------------------------------------------------------------------------------
// The on-screen touch controls.

bool TouchCircle::contains(Vec2 p) const {
    const Vec2 d = p - centre;
    // Compares squares to avoid a root; a point exactly on the rim is inside.
    return glm::dot(d, d) <= radius * radius;
}

TouchLayout touchLayout(Vec2 screenSize, float pixelsPerMillimetre) {
    const Vec2 screen = glm::max(screenSize, Vec2(1.0f));
    // An unknown density falls back to 96 pixels per inch, about 3.78 per millimetre.
    const float ppm = pixelsPerMillimetre > 0 ? pixelsPerMillimetre : 96.0f / 25.4f;
    const Vec2 mm = screen / ppm;
    // Laid out for a screen at least 60 mm tall and 120 mm wide; smaller ones shrink it all.
    const float fit = std::clamp(std::min(mm.y / 60.0f, mm.x / 120.0f), 0.4f, 1.0f);
    // A screen 90 mm wide and 45 mm tall gives a fit of 0.75, so the 10 mm fire button shrinks to
    // 7.5 mm. Below 24 mm tall or 48 mm wide the fit stays at 0.4 and the controls shrink no
    // further.
    const float u = ppm * fit;  // pixels per layout millimetre

    TouchLayout layout;
    layout.screen = screen;
    layout.stick = {{22 * u, screen.y - 24 * u}, 14 * u};
    layout.stickReach = 14 * u;
    layout.lookFrom = screen.x * 0.5f;
    // Centres measured from the bottom-right corner: the fire button under the right thumb,
    // the others in reach around it.
    struct Place {
        Action action;
        float right, bottom, radius;
    };
    static constexpr Place places[] = {
        {Action::Fire, 17, 17, 10},   {Action::Jump, 40, 10, 6},    {Action::Crouch, 54, 10, 6},
        {Action::Reload, 38, 26, 6},  {Action::Knife, 52, 28, 6},   {Action::Aim, 17, 40, 6},
        {Action::Grenade, 34, 42, 6}, {Action::SwitchWeapon, 50, 46, 6},
    };
    for (const Place& p : places)
        layout.buttons.push_back({p.action, {{screen.x - p.right * u, screen.y - p.bottom * u}, p.radius * u}});
    // A small pause button at the top, just right of the middle: out of the thumbs' way and
    // clear of the heads-up display's corners.
    layout.buttons.push_back({Action::Pause, {{screen.x * 0.5f + 12 * u, 9 * u}, 5 * u}});
    return layout;
}

// Call once per frame with all current touches. A known id keeps the role it was given when first
// seen, wherever the finger goes; a new id is given one here.
void TouchControls::update(const std::vector<Touch>& touches, const TouchLayout& layout) {
    // The drag covers a single frame, and several fingers may add to it below.
    lookDelta_ = Vec2(0.0f);
    // A touch that disappeared without ending lets go of what it held.
    std::erase_if(owned_, [&](const auto& entry) {
        return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == entry.first; });
    });
    for (const Touch& t : touches) {
        const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        auto it = owned_.find(t.id);
        if (it == owned_.end()) {
            // A touch first seen as it ends gets no role, so it presses nothing.
            if (ends) continue;
            // Starting from the touch's own position means the first frame contributes no drag.
            Owned o{.last = t.position};
            // Buttons are tested before the halves of the screen, so a touch on one neither grabs
            // the stick nor becomes a plain look drag.
            auto button = std::find_if(layout.buttons.begin(), layout.buttons.end(),
                                       [&](const TouchButton& b) { return b.area.contains(t.position); });
            if (button != layout.buttons.end()) {
                o.role = Role::Button;
                o.action = button->action;
            } else if (t.position.x < layout.lookFrom) {
                // A second finger in the left half is still recorded, with the role None. It does
                // nothing until it ends, and does not take over the stick when the first finger
                // lifts.
                const bool stickTaken = std::any_of(owned_.begin(), owned_.end(),
                                                    [](const auto& e) { return e.second.role == Role::Stick; });
                if (!stickTaken) {
                    o.role = Role::Stick;
                    stick_.base = stick_.knob = t.position;
                }
            } else {
                o.role = Role::Look;
            }
            owned_.emplace(t.id, o);
            continue;
        }
        Owned& o = it->second;
        const Vec2 delta = t.position - o.last;
        o.last = t.position;
        // Runs before the erase below, so the movement reported with a touch's end still turns the
        // view.
        if (o.role == Role::Look || (o.role == Role::Button && o.action == Action::Fire)) lookDelta_ += delta;
        if (o.role == Role::Stick) stick_.knob = t.position;
        // Must stay last, because o refers into the erased entry. A button's touch that ends now
        // is therefore no longer held when addTo runs this frame.
        if (ends) owned_.erase(it);
    }
    // Worked out afresh from the owners, as the stick can be lost through an ended touch or a
    // vanished one. Unheld, it returns to the home of the current layout, which follows a resized
    // window.
    stick_.held = std::any_of(owned_.begin(), owned_.end(), [](const auto& e) { return e.second.role == Role::Stick; });
    if (!stick_.held) stick_.base = stick_.knob = layout.stick.centre;
}

bool TouchControls::buttonHeld(Action action) const {
    return std::any_of(owned_.begin(), owned_.end(),
                       [&](const auto& e) { return e.second.role == Role::Button && e.second.action == action; });
}

Vec2 TouchControls::move(const TouchLayout& layout) const {
    if (!stick_.held || !(layout.stickReach > 0)) return Vec2(0.0f);
    Vec2 push = (stick_.knob - stick_.base) / layout.stickReach;
    const float length = glm::length(push);
    // A finger beyond the reach keeps its direction at full length 1. With a reach of 56 pixels, a
    // knob 28 pixels above its base gives (0, 0.5) once y is flipped.
    if (length > 1) push /= length;
    return {push.x, -push.y};
}

void TouchControls::addTo(InputFrame& frame, const TouchLayout& layout, float pixelsPerMillimetre,
                          float unscaledSeconds) const {
    // The run test below needs a forward part of at least half the push, which means within 60
    // degrees of straight ahead: (0.8, 0.5) has length 0.94 and runs, (0.9, 0.3) does not.
    const Vec2 move = this->move(layout);
    frame.move += move;
    // Pushed (nearly) to the rim and mostly forward: run.
    if (glm::length(move) >= kRunPush && move.y >= 0.5f * glm::length(move)) frame.hold(Action::Run);
    frame.look.x += lookRate(lookDelta_.x, pixelsPerMillimetre, unscaledSeconds, kTouchLookPerMillimetre);
    frame.look.y -= lookRate(lookDelta_.y, pixelsPerMillimetre, unscaledSeconds, kTouchLookPerMillimetre);
    for (const auto& [id, o] : owned_)
        if (o.role == Role::Button) frame.hold(o.action);
}

// Call once per frame, also while the button is up: the phase comes from comparing with the
// previous call, and the end is reported by the first call that finds the button released.
std::optional<Touch> MouseTouch::next(bool down, Vec2 position) {
    if (down && !down_) {
        down_ = true;
        last_ = position;
        return Touch{0, TouchPhase::Began, position};
    }
    if (down) {
        const TouchPhase phase = position != last_ ? TouchPhase::Moved : TouchPhase::Stationary;
        last_ = position;
        return Touch{0, phase, position};
    }
    if (down_) {
        down_ = false;
        return Touch{0, TouchPhase::Ended, position};
    }
    return std::nullopt;
}

// Corrects the polled state with the events between two looks. For a click that fell wholly
// between them, the first call returns true and sets releaseDue_, and the next returns false, so
// callers see both edges.
bool PolledButton::next(bool downNow, bool pressedSince, bool releasedSince) {
    bool down = downNow;
    // The owed release goes first, even if the button is down again; that new press then shows on
    // the following call. The exchange clears the debt so it is paid once.
    if (std::exchange(releaseDue_, false)) down = false;
    else if (down_ && releasedSince && downNow) down = false;
    else if (!down_ && pressedSince && !downNow) {
        down = true;
        releaseDue_ = true;
    }
    // Remembers what was reported, not the device's state, so the next call compares with what the
    // caller saw.
    down_ = down;
    return down;
}

std::vector<Touch> touchesFromBottomLeft(std::vector<Touch> touches, float screenHeight) {
    // On a 720 pixel high screen a touch at y 100 from the top becomes 620 from the bottom. The
    // vector is taken by value, so the caller's touches keep their top-left positions for
    // TouchControls.
    for (Touch& t : touches) t.position.y = screenHeight - t.position.y;
    return touches;
}

}  // namespace rl
