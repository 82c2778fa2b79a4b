/*
 * The background load is asked for before anything is shown, so a scene that is refused ends the
 * sequence with the display untouched. After that the sequence checks the load once a frame and
 * moves the picture until the load says it is done.
 */
#include "game/level/loading.h"

#include <memory>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "game/core/names.h"
#include "game/core/required.h"

// The name is taken by value: the coroutine keeps its own copy, so the caller's string may change
// or go while the sequence waits.
rl::Sequence loadBehindLoadingScreen(std::string scene) {
    std::shared_ptr<rl::SceneLoad> load;
    try {
        load = rl::Engine::current().loadSceneAsync(scene);
    } catch (const rl::LoadError& e) {
        rl::Log::warn("cannot load \"{}\": {}", scene, e.what());
        co_return;
    }
    rl::SceneObject* screen = rl::findObject(objects::LoadingCanvas);
    rl::SceneObject* picture = rl::findObject(objects::LoadingImage);
    if (!screen || !picture) throw rl::MissingReference("no active \"LoadingCanvas\" and \"LoadingImage\" for the loading screen");
    // Handles: the loading screen may go before the load is done.
    const rl::Ref<rl::Canvas> canvas = &requiredComponent<rl::Canvas>(*screen, "Canvas");
    const rl::Ref<rl::Image> image = &requiredComponent<rl::Image>(*picture, "Image");
    canvas->setEnabled(true);
    while (!load->isDone()) {
        image->fillAmount = load->progress() / 0.9f;
        rl::SceneObject& turned = image->object();
        turned.setLocalRotation(turned.localRotation() * rl::angleAxis(45.0f, rl::kForward));
        co_await rl::nextFrame();
    }
    if (load->failed()) canvas->setEnabled(false);
}
