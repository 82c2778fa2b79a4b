// The drivers: the AI lapping the stadium circuit at several frame rates, and the player's
// controls through the input layer's axes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_names.h"
#include "game/vehicles/WaypointRoute.h"
#include "game/vehicles/car_ai_control.h"
#include "game/vehicles/car_user_control.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace rl::test {
namespace {

// Distance on the ground from a point to the route's line (sampled every half unit).
float offRoute(WaypointRoute& route, Vec3 p) {
    float best = 1e9f;
    const float length = route.Length();
    Vec3 a = route.GetRoutePosition(0);
    for (float d = 0.5f; d <= length + 0.25f; d += 0.5f) {
        const Vec3 b = route.GetRoutePosition(d);
        Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
        const float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(ap, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(ap - t * ab));
        a = b;
    }
    return best;
}

class CircuitTest : public VehicleFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CircuitTest, TheAIDrivesTwoLapsWithoutLeavingTheRoute) {
    const float dt = 1.0f / static_cast<float>(GetParam());
    load("circuit");
    auto& ai = *carObject().getComponent<CarAIControl>();
    WaypointRoute& route = *engine().scene().find("Circuit")->getComponent<WaypointRoute>();
    ASSERT_GT(route.Length(), 100.0f);

    float worst = 0, fastest = 0, lowestUp = 1;
    float fastestInBends = 0, fastestOnStraights = 0;  // second lap (the first starts from rest)
    float t = 0;
    while (ai.LapsCompleted() < 2 && t < 120) {
        engine().step(dt);
        t += dt;
        worst = std::max(worst, offRoute(route, carObject().position()));
        fastest = std::max(fastest, car().CurrentSpeed());
        lowestUp = std::min(lowestUp, carObject().up().y);
        const float x = std::fabs(carObject().position().x);
        if (ai.LapsCompleted() == 1 && x > 24) fastestInBends = std::max(fastestInBends, car().CurrentSpeed());
        if (ai.LapsCompleted() == 1 && x < 3) fastestOnStraights = std::max(fastestOnStraights, car().CurrentSpeed());
    }
    EXPECT_GE(ai.LapsCompleted(), 2) << "after " << t << " s, progress " << ai.Progress() << " of " << route.Length();
    EXPECT_LT(worst, 3.0f) << "furthest from the route line";
    EXPECT_GT(fastest, 10.0f) << "it drove, not crept";
    EXPECT_GT(lowestUp, 0.8f) << "it stayed on its wheels";
    EXPECT_LT(fastestInBends, 0.8f * fastestOnStraights) << "slower through the bends than down the straights";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CircuitTest, ::testing::Values(30, 60, 120),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

// The same circuit, one lap, at two frame rates: where the car is after a fixed time hardly
// depends on the frame rate (the car is stepped with the physics, not the frames).
TEST(CircuitFrameRate, ProgressAfterTwentySecondsIsAlikeAt30And120Fps) {
    std::vector<float> progress;
    for (int fps : {30, 120}) {
        Engine engine(EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        engine.loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "vehicles" / "circuit.json");
        const int n = 20 * fps;
        for (int i = 0; i < n; ++i) engine.step(1.0f / static_cast<float>(fps));
        progress.push_back(engine.scene().find("Car")->getComponent<CarAIControl>()->Progress());
    }
    EXPECT_GT(progress[0], 100.0f);
    EXPECT_NEAR(progress[0], progress[1], 0.05f * progress[0]);
}

using AIHoldTest = VehicleFixture;

// A stop trigger holds the AI's car mid-lap (its body kinematic for 3 s): it stands, keeps
// its progress, and laps on once released.
TEST_F(AIHoldTest, AHeldCarStandsAndThenLapsOn) {
    load("circuit");
    auto& ai = *carObject().getComponent<CarAIControl>();
    drive(6, 1.0f / 60, [] {});
    body().setKinematic(true);
    const Vec3 held = carObject().position();
    const float progress = ai.Progress();
    drive(3, 1.0f / 60, [] {});
    EXPECT_LT(glm::length(carObject().position() - held), 0.01f);
    EXPECT_NEAR(ai.Progress(), progress, 0.5f);
    body().setKinematic(false);
    float t = 0;
    while (ai.LapsCompleted() < 2 && t < 60) {
        engine().step(1.0f / 60);
        t += 1.0f / 60;
    }
    EXPECT_GE(ai.LapsCompleted(), 2);
}

using UserControlTest = VehicleFixture;

TEST_F(UserControlTest, TheInputAxesDriveTheCar) {
    load("yard");
    carObject().addComponent<CarUserControl>();
    Input& input = engine().input();
    // Forward, then brake and reverse, then a right turn on the way forward again.
    input.setAxis(inputs::Vertical, 1);
    drive(3, 1.0f / 60, [] {});
    EXPECT_GT(car().CurrentSpeed(), 5.0f);
    EXPECT_GT(car().AccelInput(), 0.9f);

    input.setAxis(inputs::Vertical, -1);
    drive(7, 1.0f / 60, [] {});
    EXPECT_LT(car().CurrentSpeed(), -1.0f) << "held back, the car brakes and then reverses";

    input.setAxis(inputs::Vertical, 1);
    input.setAxis(inputs::Horizontal, 1);
    const float x = carObject().position().x;
    drive(4, 1.0f / 60, [] {});
    EXPECT_GT(carObject().position().x - x, 1.0f);
    EXPECT_GT(car().CurrentSteerAngle(), 0.0f);

    // The handbrake locks the rear wheels: with the throttle off the car slows down.
    input.setAxis(inputs::Horizontal, 0);
    input.setAxis(inputs::Vertical, 0);
    input.setButton(inputs::Jump, true);
    const float before = std::fabs(car().CurrentSpeed());
    drive(2, 1.0f / 60, [] {});
    EXPECT_LT(std::fabs(car().CurrentSpeed()), before * 0.5f);
}

}  // namespace
}  // namespace rl::test
