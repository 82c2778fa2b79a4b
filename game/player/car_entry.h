#pragma once
// The player getting into a car and out again. Standing alive within `reach` of a drivable car
// (`CarSeat`) offers the "Enter" action; pressing it puts the player's body away (its
// controller, the turning body, the guns and the parts of the heads-up display listed in
// `hideWhileDriving`), seats the view at the car's seat point, where it then rides, and hands
// "Horizontal"/"Vertical"/"Jump" to the car. The same action again stands the player beside the
// car with all of it back.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/ref.h"

class CarSeat;

class CarEntry : public rl::Component {
public:
    float reach = 3;                          // metres from the car's origin
    rl::ObjectRef eye;                        // the player's camera, carried to the seat
    std::vector<rl::ObjectRef> hideWhileDriving;  // the guns, the crosshair, the ammo count...

    bool driving() const { return car_ != nullptr; }
    CarSeat* car() const { return car_; }
    // The car the player would get into now, if any.
    CarSeat* carInReach() const;

    void getIn(CarSeat& car);
    void getOut();
    // Enemies' "Damage" reaches the driver too: the body's controller is switched off at the
    // wheel, so it is handed on here, and a lethal hit puts the driver out to fall.
    void Damage(float damage);

    void frame() override;
    void lateFrame() override;
    void onDisable() override;

private:
    void ride();
    void putAway(bool away);

    CarSeat* car_ = nullptr;
    std::vector<bool> wasActive_;  // of hideWhileDriving, as they were on getting in
};
