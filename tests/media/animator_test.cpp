// Animator parameters: damped floats ease towards their target without passing it, each with
// a velocity of its own; no damping sets at once; parameters never set read false / 0.
#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

using AnimatorParameters = MediaFixture;

// The expected curve is worked out beside the animator: the same smoothDamp is fed the same steps,
// with expected and velocity carried over from one step to the next, and the two must agree at
// every step.
TEST_F(AnimatorParameters, ADampedFloatEasesTowardsItsTargetWithoutPassingIt) {
    struct Case {
        float start, target, dampTime;
    };
    const Case cases[] = {{0, 1, 0.1f}, {0, 6, 0.3f}, {5, -2, 0.2f}, {1, 1, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " -> " << c.target << " over " << c.dampTime);
        Animator& a = make("Rig").addComponent<Animator>();
        a.setFloat("speed", c.start);
        float before = c.start;
        float velocity = 0;
        float expected = c.start;
        // The sign lets one pair of checks serve rising and falling cases: for 5 to -2 it is -1,
        // so a falling value gives products of the right sign. For 1 to 1 it is also -1, and the
        // two checks together pin the value to exactly 1.
        const float dir = c.target > c.start ? 1.0f : -1.0f;
        for (int i = 0; i < 120; ++i) {
            a.setFloat("speed", c.target, c.dampTime, kFrame);
            const float now = a.getFloat("speed");
            expected = smoothDamp(expected, c.target, velocity, c.dampTime, kFrame);
            ASSERT_FLOAT_EQ(now, expected) << "step " << i;
            ASSERT_GE((now - before) * dir, 0.0f) << "step " << i << ": moved away from the target";
            ASSERT_LE((now - c.target) * dir, 0.0f) << "step " << i << ": passed the target";
            before = now;
        }
        // After 120 steps (2 s) the tolerance grows with the distance covered, 0.006 for 0 to 6,
        // but never falls below 0.001, which the case without any distance needs.
        EXPECT_NEAR(a.getFloat("speed"), c.target, 1e-3f * std::max(1.0f, std::fabs(c.target - c.start)));
        scene().destroy(a.object());
    }
}

TEST_F(AnimatorParameters, AfterOneDampedStepTheValueIsOnlyPartWay) {
    Animator& a = make("Rig").addComponent<Animator>();
    // The parameter was never set, so the step starts from 0.
    a.setFloat("speed", 1, 0.5f, kFrame);
    EXPECT_GT(a.getFloat("speed"), 0.0f);
    EXPECT_LT(a.getFloat("speed"), 0.1f);
}

TEST_F(AnimatorParameters, NoDampingSetsAtOnce) {
    for (float dampTime : {0.0f, -1.0f}) {
        Animator& a = make("Rig").addComponent<Animator>();
        // Leaves the value part way to 3 and still moving; the next call has to drop both.
        a.setFloat("speed", 3, 0.5f, kFrame);  // under way, with a velocity
        a.setFloat("speed", 7, dampTime, kFrame);
        EXPECT_EQ(a.getFloat("speed"), 7.0f) << "damp time " << dampTime;
        // Set outright, it rests there: the old velocity is gone.
        a.setFloat("speed", 7, 0.5f, kFrame);
        // Value and target are both 7 here, so only a left-over velocity could move it.
        EXPECT_EQ(a.getFloat("speed"), 7.0f);
    }
}

TEST_F(AnimatorParameters, EachDampedFloatHasAVelocityOfItsOwn) {
    Animator& alone = make("Alone").addComponent<Animator>();
    Animator& both = make("Both").addComponent<Animator>();
    for (int i = 0; i < 20; ++i) {
        alone.setFloat("speed", 4, 0.25f, kFrame);
        both.setFloat("speed", 4, 0.25f, kFrame);
        // The second float runs the other way with a shorter damp time; a velocity shared between
        // the two would bend the curve of "speed" away from that of the lone animator.
        both.setFloat("turn", -9, 0.05f, kFrame);
    }
    EXPECT_FLOAT_EQ(both.getFloat("speed"), alone.getFloat("speed"));
    // 20 steps are 0.33 s, more than six damp times of 0.05 s, so it is nearly at -9.
    EXPECT_LT(both.getFloat("turn"), -8.0f);
}

TEST_F(AnimatorParameters, ParametersNeverSetReadFalseAndZero) {
    Animator& a = make("Rig").addComponent<Animator>();
    a.setBool("grounded", true);
    a.setInteger("state", 3);
    a.setFloat("speed", 2);
    a.setTrigger("fire");
    // Each name read here was not set under any kind, though every kind already holds another
    // name.
    EXPECT_FALSE(a.getBool("jump"));
    EXPECT_EQ(a.getInteger("weapon"), 0);
    EXPECT_EQ(a.getFloat("turn"), 0.0f);
    EXPECT_FALSE(a.getTrigger("reload"));
    // Kinds are apart: a bool of a name is not its float.
    EXPECT_EQ(a.getFloat("grounded"), 0.0f);
    // The reverse of the line before: "speed" holds 2 as a float, yet the bool of that name is
    // still unset.
    EXPECT_FALSE(a.getBool("speed"));
}

}  // namespace
}  // namespace rl::test
