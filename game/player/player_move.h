#pragma once
// The player's movement rules as one step, apart from the engine: the state, this frame's input,
// the tuning and the frame time in; the new state, the move wanted of the character controller
// and the events of the frame out. playercontroller gathers the input, applies the move and plays
// what the events ask for.
//
//                TookOff                      in a ladder volume, canclimb
//   GROUNDED ─────────────▶ AIRBORNE ─────────────────────────────▶ CLIMBING
//      ▲   ◀─────────────            ◀─────────────────────────────     │
//      │   Landed, LandedHard           out of the volume, !canclimb    │
//      └──────────────────────────── Landed ────────────────────────────┘
//
//   GROUNDED  stance, jump, footsteps. Left when a move ends off the ground.
//   AIRBORNE  gravity pulls, air time counts, the jump interval restarts every frame. Left when a
//             move ends on the ground (LandedHard after more than falltreshold in the air), or
//             for CLIMBING inside a ladder volume while climbing is allowed.
//   CLIMBING  the sign of "Vertical" moves along the ladder at climbspeed, pulled onto its axis;
//             no gravity, no air time. Left when a move ends on the ground, for AIRBORNE when the
//             volume is left or a weapon sequence clears canclimb.
//
//   STANDING ⇄ CROUCHED  a crouch press on the ground, if there is room above; a jump while
//             crouched stands up, if there is room; climbing stands up at once (the capsule
//             follows on the next grounded frame).
//
// Grounded or not is the character controller's flag from its last move, so a frame is two
// calls: step() before the move, afterMove() with the flag the move left.
#include <cstdint>

#include "engine/base/math.h"

namespace playermove {

// The movement's designer values: playercontroller derives from this, so these are its own fields.
struct Tuning {
    float jumpHeight = 2;  // upward speed of a jump
    float jumpinterval = 1.5f;
    float gravity = 20;
    float normalspeed = 4;
    float runspeed = 8;
    float crouchspeed = 1;
    float crouchHeight = 1;
    float normalHeight = 2;
    float camerahighposition = 1.75f;
    float cameralowposition = 0.9f;
    float climbspeed = 2;
    float falldamage = 0;
    float falltreshold = 2;
};

// What the step keeps from frame to frame.
struct State {
    // The wanted velocity. Its y carries a jump and gravity from frame to frame and is left as it
    // is on the ground, so a landing keeps pressing the capsule down.
    rl::Vec3 moveDirection{0.0f};
    float speed = 4;        // the speed chosen last frame; footsteps go by it
    float nextjump = 1.2f;  // game time a jump must pass: none in the first moments
    float airTime = 0;
    float nextcheck = 0;               // game time a touch-down must pass to play the landing sound
    float cameranextposition = 1.75f;  // the camera height the stance asks for
    bool crouching = false;
    // A run needs both: canrun is also the component's public field, canrun2 the step's own.
    bool canrun = true;
    bool canrun2 = true;
    bool canclimb = true;  // weapon sequences forbid climbing while they run
    bool running = false;
    bool prevGrounded = false;
};

// One frame's input.
struct Input {
    float horizontal = 0;  // "Horizontal" and "Vertical", raw
    float vertical = 0;
    bool crouchPressed = false;     // "Crouch" went down this frame
    bool jumpHeld = false;          // "Jump"
    bool runHeld = false;           // "Fire2"
    bool grounded = false;          // the character controller's flag from its last move
    rl::Vec3 localvelocity{0.0f};   // the controller's velocity in the body's frame
    rl::Vec3 forward{0, 0, 1};      // the heading: the camera's yaw, flat and of unit length
    bool onLadder = false;          // inside a ladder volume
    rl::Vec3 toLadder{0.0f};        // from the body to the ladder's axis (read on a ladder only)
    rl::Vec3 climbdirection{0.0f};  // up the ladder
    float now = 0;                  // game time
};

// "Is there room above the feet to crouch or stand up?" Asked only when a crouch press or a jump
// while crouched wants the stance changed, so the answer may be a ray cast made on demand.
class Headroom {
public:
    virtual bool roomAbove() = 0;

protected:
    ~Headroom() = default;
};

enum class Mode : std::uint8_t { Grounded, Airborne, Climbing };

// Which movement loop a footstep keeps playing.
enum class Gait : std::uint8_t { Walk, Run, Crouch, Climb };

// What a frame asks for, as flags.
enum Event : std::uint8_t {
    Jumped = 1 << 0,      // a jump starts: the jump sound, the animators' "jump"
    Footstep = 1 << 1,    // moving: the loop of `gait` plays
    StepsQuiet = 1 << 2,  // still on the ground, or in the air: the movement loop pauses
    TookOff = 1 << 3,     // a move ended off the ground after one on it
    Landed = 1 << 4,      // a move ended on the ground after one off it
    LandedHard = 1 << 5,  // ... after more than falltreshold in the air: `damage` it costs
    LandSound = 1 << 6,   // ... more than 0.8 s after the last: the landing sound, unless a loop plays
};
using Events = std::uint8_t;

struct Step {
    Mode mode = Mode::Grounded;
    rl::Vec3 move{0.0f};      // the displacement for the character controller this frame
    float capsuleHeight = 0;  // on the ground only: the stance's capsule (centred at half of it)
    Events events = 0;
    Gait gait = Gait::Walk;  // with Footstep
};

struct Landing {
    Events events = 0;
    float damage = 0;  // with LandedHard
};

// Before the character controller's move.
Step step(State& state, const Input& input, const Tuning& tuning, float dt, Headroom& headroom);
// After it, with the grounded flag it left; `now` is the same game time as the step's.
Landing afterMove(State& state, bool grounded, float now, const Tuning& tuning);

}  // namespace playermove
