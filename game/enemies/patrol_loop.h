#pragma once
// A patrol's round of its points: walk to the current point, stand there a stay drawn at
// random, move on to the next, back to the first after the last. The owner tests arrival and
// moves the body; this keeps the state, the point index and the stay. `State` is the owner's
// own state enum, with MovingToNextPatrolPoint and WaitingForNextMove.
#include "game/core/random_range.h"

template <class State>
class PatrolLoop {
public:
    // Walking to the first point, no stay drawn.
    constexpr void restart() {
        state_ = State::MovingToNextPatrolPoint;
        index_ = 0;
        stay_ = -1;
    }

    // At the current point: the stay is drawn from [stayMin, stayMax] (the loop's one draw
    // from the game's random numbers) and the patrol stands.
    void arrive(float stayMin, float stayMax) {
        stay_ = randomRange(stayMin, stayMax);
        state_ = State::WaitingForNextMove;
    }

    // One frame of the stay; whether it is over. Below 0, not at 0: a stay that lands exactly
    // on 0 waits one more frame.
    constexpr bool countDown(float dt) {
        stay_ -= dt;
        return stay_ < 0;
    }

    // On to the next of `pointCount` points, the first after the last, walking.
    constexpr void moveOn(int pointCount) {
        ++index_;
        if (index_ >= pointCount) index_ = 0;
        state_ = State::MovingToNextPatrolPoint;
    }

    constexpr State state() const { return state_; }
    constexpr bool waiting() const { return state_ == State::WaitingForNextMove; }
    constexpr int pointIndex() const { return index_; }
    constexpr float stay() const { return stay_; }

private:
    State state_ = State::MovingToNextPatrolPoint;
    int index_ = 0;
    float stay_ = -1;
};
