#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/content/materials.h"
#include "engine/interface/immediate_gui.h"
#include "engine/scene/guard.h"

namespace rl {

// The loader thread of a non-deterministic asynchronous load.
struct SceneLoad::Worker {
    std::atomic<float> progress{0};
    std::atomic<bool> finished{false};
    std::string error;  // written before `finished`
    std::thread thread;
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};

void SceneLoad::runStage(int i) {
    if (i < SceneReader::kStages) {
        reader_->runStage(i);
        if (i + 1 == SceneReader::kStages) blueprint_ = reader_->take();
        return;
    }
    const PrepareJob& job = jobs_[static_cast<std::size_t>(i - SceneReader::kStages)].second;
    prepared_.push_back(job(*blueprint_));
}

namespace {
std::vector<std::pair<int, EngineSystem::Factory>>& builtInFactories() {
    static std::vector<std::pair<int, EngineSystem::Factory>> factories;
    return factories;
}
}  // namespace

bool EngineSystem::registerBuiltIn(int order, Factory factory) {
    auto& f = builtInFactories();
    f.emplace_back(order, factory);
    std::stable_sort(f.begin(), f.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

void Engine::sendPlayerMessage(Name message) {
    input_.notePlayerMessage(message);
    if (SceneObject* player = scene().findWithTag("Player")) player->sendMessage(message, {}, Receiver::Optional);
}

void Engine::noEngine() { throw std::logic_error("no engine is running"); }

Engine::Engine(EngineOptions options) : options_(std::move(options)), scheduler_(clock_) {
    if (current_) throw std::logic_error("only one engine may run at a time");
    current_ = this;
    Log::setStamp(clock_.frameCounter(), clock_.gameTimeCounter());
    Trace::setStamp(clock_.frameCounter(), clock_.gameTimeCounter());
    // Made here, on the main thread, so that the loader thread only ever reads them.
    for (const ComponentClass* cls : ComponentClass::all()) cls->prototype();
    preferences_ = options_.preferencesFile ? std::make_unique<Preferences>(*options_.preferencesFile) : std::make_unique<Preferences>();
    try {
        content_ = std::make_unique<Content>(options_.contentDir);
        // A faulty material catalogue stops the start with its place, not the first frame drawn.
        materials_ = &MaterialCatalogue::forFolder(content_->dir());
    } catch (...) {
        // A failed start leaves no engine behind, so the next one can start.
        Log::setStamp(nullptr, nullptr);
        Trace::setStamp(nullptr, nullptr);
        current_ = nullptr;
        throw;
    }
    scene_ = std::make_unique<Scene>(*this, "", -1);
    for (const auto& [order, make] : builtInFactories()) {
        builtIn_.push_back(make(*this));
        systems_.push_back(builtIn_.back().get());
    }
}

Engine::~Engine() {
    // Loader threads read the content folder: wait for them even where a caller still holds
    // the load's handle.
    for (auto& load : loads_)
        if (load->worker_ && load->worker_->thread.joinable()) load->worker_->thread.join();
    loads_.clear();
    scene_->clear();
    scene_.reset();
    systems_.clear();
    builtIn_.clear();  // after the scene: its components may still talk to them while removed
    // On quit, try once more even if an earlier save failed: nothing set in play is lost quietly.
    preferences_->flush();
    if (preferences_->dirty() && preferences_->writable()) preferences_->save();
    Log::setStamp(nullptr, nullptr);
    Trace::setStamp(nullptr, nullptr);
    current_ = nullptr;
}

std::filesystem::path Engine::fileOf(std::string_view name, int& buildIndex) const {
    buildIndex = content_->buildIndex(name);
    if (buildIndex < 0) throw LoadError(fmt::format("no scene \"{}\" in the build order", name));
    const auto file = content_->sceneFile(name);
    if (!std::filesystem::exists(file))
        throw LoadError(fmt::format("scene \"{}\" is in the build order but has no scene file yet ({})", name, file.string()));
    return file;
}

void Engine::loadScene(std::string_view name) {
    int index = -1;
    const auto file = fileOf(name, index);
    requestSwitch(readScene(*content_, file, std::string(name)), index);
}

void Engine::loadScene(int buildIndex) {
    const auto& order = content_->buildOrder();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size()))
        throw LoadError(fmt::format("no scene at position {} of the build order ({} scenes)", buildIndex, order.size()));
    loadScene(order[static_cast<std::size_t>(buildIndex)]);
}

void Engine::loadSceneFile(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) throw LoadError(fmt::format("{}: no such scene file", file.string()));
    auto blueprint = readScene(*content_, file, "");
    const int index = content_->buildIndex(blueprint->name);
    requestSwitch(std::move(blueprint), index);
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    int index = -1;
    const auto file = fileOf(name, index);
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    load->buildIndex_ = index;
    load->reader_ = std::make_unique<SceneReader>(*content_, file, std::string(name));
    for (EngineSystem* s : systems_)
        if (PrepareJob job = s->prepareJob()) load->jobs_.emplace_back(s, std::move(job));
    if (!options_.deterministicLoads) {
        auto worker = std::make_shared<SceneLoad::Worker>();
        // The thread has the load to itself until `finished`.
        worker->thread = std::thread([worker = worker.get(), load = load.get()] {
            try {
                const int stages = load->stageCount();
                for (int i = 0; i < stages; ++i) {
                    load->runStage(i);
                    worker->progress = 0.9f * static_cast<float>(i + 1) / static_cast<float>(stages);
                }
            } catch (const std::exception& e) {
                worker->error = e.what();
            }
            worker->finished = true;
        });
        load->worker_ = std::move(worker);
    }
    loads_.push_back(load);
    return load;
}

void Engine::pollLoads() {
    for (auto& load : loads_) {
        SceneLoad& l = *load;
        if (l.done_) continue;
        if (l.ready_) {
            // The frame after the data was read: done, and the switch at this frame's end.
            l.done_ = true;
            Prepared prepared;
            for (std::size_t i = 0; i < l.prepared_.size(); ++i) prepared.emplace_back(l.jobs_[i].first, std::move(l.prepared_[i]));
            requestSwitch(std::move(l.blueprint_), l.buildIndex_, std::move(prepared));
            continue;
        }
        if (l.worker_) {
            l.progress_ = l.worker_->progress;
            if (!l.worker_->finished) continue;
            if (l.worker_->thread.joinable()) l.worker_->thread.join();
            l.error_ = l.worker_->error;
        } else {
            try {
                l.runStage(l.stage_++);
                l.progress_ = 0.9f * static_cast<float>(l.stage_) / static_cast<float>(l.stageCount());
                if (l.stage_ < l.stageCount()) continue;
            } catch (const std::exception& e) {
                l.error_ = e.what();
            }
        }
        if (!l.error_.empty()) {
            Log::error("loading scene \"{}\" failed: {}", l.name_, l.error_);
            l.done_ = true;
            continue;
        }
        l.progress_ = 0.9f;
        l.ready_ = true;
    }
    std::erase_if(loads_, [](const auto& l) { return l->done_; });
}

void Engine::requestSwitch(std::unique_ptr<SceneBlueprint> blueprint, int buildIndex, Prepared prepared) {
    pendingSwitch_ = PendingSwitch{std::move(blueprint), buildIndex, std::move(prepared)};
    // A load asked for while a switch is under way (from an awake step) follows right after it.
    // One asked for by a component's step between frames (a test or tool sending a message)
    // waits for the end of the next frame: the scene must not go while that step runs.
    if (!inFrame_ && !switching_ && detail::stepsRunning == 0) switchScene();
}

void Engine::switchScene() {
    switching_ = true;
    while (pendingSwitch_) {
        PendingSwitch next = std::move(*pendingSwitch_);
        pendingSwitch_.reset();
        scene_->clear();
        scene_ = std::make_unique<Scene>(*this, next.blueprint->name, next.buildIndex);
        clock_.markLevelLoaded();
        instantiateScene(*next.blueprint, *scene_, *content_);
        for (EngineSystem* s : systems_) {
            ScenePreparation* mine = nullptr;
            for (auto& [system, prepared] : next.prepared)
                if (system == s) mine = prepared.get();
            s->sceneLoaded(*scene_, mine);
        }
        Log::debug("scene \"{}\" loaded", scene_->name());
        if (Trace::on(TraceKind::Scene)) [[unlikely]]
            TraceEvent(TraceKind::Scene).text("name", scene_->name()).whole("buildIndex", scene_->buildIndex());
    }
    switching_ = false;
}

void Engine::removeSystem(EngineSystem& system) { std::erase(systems_, &system); }

void Engine::step(float unscaledSeconds) {
    inFrame_ = true;
    clock_.beginFrame(unscaledSeconds);
    input_.setFrame(clock_.frameCount());
    for (EngineSystem* s : systems_) s->frameBegin();  // input sources write here
    for (EngineSystem* s : systems_) s->inputWritten();
    input_.update(clock_.unscaledDeltaTime());
    pollLoads();

    // Physics runs in fixed steps of game time; a long frame runs several, up to a limit, so a
    // stall does not snowball into ever longer frames.
    fixedTimeAccumulator_ += clock_.deltaTime();
    const float fixed = clock_.fixedDeltaTime();
    for (int i = 0; fixedTimeAccumulator_ + 1e-9 >= fixed && i < 8; ++i) {
        for (EngineSystem* s : systems_) s->fixedStep(fixed);
        fixedTimeAccumulator_ -= fixed;
    }
    fixedTimeAccumulator_ = std::min(fixedTimeAccumulator_, static_cast<double>(fixed));

    scene_->runStarts();
    for (EngineSystem* s : systems_) s->beforeFrameSteps();
    scene_->runFrameSteps();
    scheduler_.runDue();
    for (EngineSystem* s : systems_) s->afterFrameSteps();
    scene_->runLateSteps();
    for (EngineSystem* s : systems_) s->render();
    ImmediateGui::beginFrame();
    scene_->runGuiSteps();
    scheduler_.runEndOfFrame();
    scene_->runRemovals(clock_.timePrecise());
    if (pendingSwitch_) switchScene();
    if (Trace::active()) [[unlikely]] Trace::frameEnded();
    preferences_->saveInBackground();
    input_.frameEnded();
    inFrame_ = false;
}

}  // namespace rl
