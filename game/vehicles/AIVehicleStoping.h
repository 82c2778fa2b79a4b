#pragma once
// Holds the level's enemy vehicle while the game is paused: the in-level menu calls
// StopVehicle on pause and ResumeVehicle on resume. They act on the vehicle of the
// AIVehicleStoping that started last, in whichever scene; when that one or its vehicle is
// gone, or none has started, they do nothing.
#include "engine/scene/component.h"
#include "engine/scene/object.h"

class AIVehicleStoping : public rl::Component {
public:
    rl::ObjectRef enemyVehicle;  // the vehicle root; it carries a rigid body

    void start() override;

    // Makes the vehicle's rigid body kinematic: it freezes where it is.
    static void StopVehicle();
    // Makes it dynamic again, whatever froze it (a stop trigger's wait included).
    static void ResumeVehicle();

private:
    static void hold(bool kinematic);

    static inline rl::Ref<AIVehicleStoping> instance;  // the one that started last
    bool warned_ = false;
};
