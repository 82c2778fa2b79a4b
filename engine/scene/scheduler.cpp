#include "engine/scene/scheduler.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/scene/clock.h"
#include "engine/scene/guard.h"
#include "engine/scene/object.h"

namespace rl {
namespace {

// Game time accumulates frame times; a wait that lands on a frame boundary must not slip a
// frame because of rounding in the sum.
constexpr double kDueSlack = 1e-9;

constexpr std::uint32_t kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

std::uint32_t makeId(std::uint32_t index, std::uint32_t generation) {
    return ((generation & 0xFFFu) << kIndexBits) | (index + 1);
}

}  // namespace

Scheduler::~Scheduler() {
    for (Record& r : records_)
        if (r.active && r.handle) r.handle.destroy();
}

void Scheduler::invoke(Component& owner, Name operation, float delay, float rate) {
    invocations_.push_back({owner.handle(), operation, clock_.timePrecise() + std::max(0.0f, delay), rate, order_++,
                            clock_.frameCount()});
    ++owner.pendingInvokes_;
}

void Scheduler::cancelInvokes(Component& owner) {
    if (owner.pendingInvokes_ == 0) return;
    for (Invocation& inv : invocations_)
        if (!inv.cancelled && inv.owner == owner.handle()) inv.cancelled = true;
    owner.pendingInvokes_ = 0;
}

void Scheduler::cancelInvokes(Component& owner, Name operation) {
    if (owner.pendingInvokes_ == 0) return;
    for (Invocation& inv : invocations_)
        if (!inv.cancelled && inv.owner == owner.handle() && inv.operation == operation) {
            inv.cancelled = true;
            --owner.pendingInvokes_;
        }
}

bool Scheduler::isInvoking(const Component& owner, Name operation) const {
    if (owner.pendingInvokes_ == 0) return false;
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
        return !inv.cancelled && inv.owner == owner.handle() && (operation.empty() || inv.operation == operation);
    });
}

std::uint32_t Scheduler::start(Component& owner, Sequence sequence) {
    Sequence::Handle h = sequence.release();
    if (!h) return 0;
    if (!owner.object().activeInHierarchy() || owner.removed_) {
        Log::warn("sequence not started: object \"{}\" is inactive ({})", owner.object().name(), owner.className());
        h.destroy();
        return 0;
    }
    std::uint32_t index;
    if (!freeRecords_.empty()) {
        index = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records_.size());
        records_.push_back({});
    }
    Record& r = records_[index];
    r.handle = h;
    r.owner = owner.handle();
    r.active = true;
    r.waiting = false;
    r.running = false;
    r.cutOff = false;
    const std::uint32_t id = makeId(index, r.generation);
    h.promise().scheduler = this;
    h.promise().id = id;
    owner.sequences_.push_back(id);
    step(index);  // the first step runs inside the starting call
    return id;
}

void Scheduler::stop(Component& owner, std::uint32_t id) {
    const std::uint32_t index = (id & kIndexMask) - 1;
    if (id == 0 || index >= records_.size()) return;
    Record& r = records_[index];
    if (!r.active || makeId(index, r.generation) != id || !(r.owner == owner.handle())) return;
    if (r.running)
        r.cutOff = true;  // it is executing this very step: end it when the step suspends
    else
        finish(index);
}

void Scheduler::stopAll(Component& owner) {
    // Copy: finishing a sequence edits the owner's list.
    const std::vector<std::uint32_t> ids = owner.sequences_;
    for (std::uint32_t id : ids) stop(owner, id);
}

std::size_t Scheduler::runningSequences() const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const Record& r) { return r.active; }));
}

void Scheduler::suspend(std::uint32_t id, WaitKind kind, float seconds) {
    Record& r = records_[(id & kIndexMask) - 1];
    r.waiting = true;
    r.kind = kind;
    r.order = order_++;
    r.scheduledFrame = clock_.frameCount();
    if (kind == WaitKind::EndOfFrame) endOfFrameWaits_ = true;
    const double now = kind == WaitKind::UnscaledTime ? clock_.unscaledTimePrecise() : clock_.timePrecise();
    r.due = now + (kind == WaitKind::GameTime || kind == WaitKind::UnscaledTime ? std::max(0.0f, seconds) : 0.0f);
}

void SequenceWait::await_suspend(Sequence::Handle h) const { h.promise().scheduler->suspend(h.promise().id, kind, seconds); }

bool Scheduler::isDue(WaitKind kind, double due, std::int64_t scheduledFrame) const {
    if (clock_.frameCount() <= scheduledFrame) return false;
    switch (kind) {
        case WaitKind::GameTime: return clock_.timePrecise() + kDueSlack >= due;
        case WaitKind::UnscaledTime: return clock_.unscaledTimePrecise() + kDueSlack >= due;
        case WaitKind::NextFrame: return true;
        case WaitKind::EndOfFrame: return false;  // its own phase
    }
    return false;
}

void Scheduler::step(std::uint32_t index) {
    Sequence::Handle h = records_[index].handle;
    records_[index].running = true;
    records_[index].waiting = false;
    h.resume();  // may start or stop other sequences: records_ can grow, so index again below
    Record& r = records_[index];
    r.running = false;
    if (h.done() || r.cutOff) finish(index);
}

void Scheduler::finish(std::uint32_t index) {
    Record& r = records_[index];
    Sequence::Handle h = r.handle;
    const std::uint32_t id = makeId(index, r.generation);
    auto* owner = static_cast<Component*>(Referable::resolve(r.owner));
    std::exception_ptr error = h.done() ? h.promise().error : nullptr;
    release(index);
    if (owner) std::erase(owner->sequences_, id);
    h.destroy();  // runs the destructors of the sequence's locals
    if (error) reportFault(owner, "sequence step", error);
}

void Scheduler::release(std::uint32_t index) {
    Record& r = records_[index];
    r = Record{.generation = r.generation + 1};
    freeRecords_.push_back(index);
}

void Scheduler::runInvocation(std::size_t index) {
    // Copy what is needed: the operation may schedule more and move the list.
    const Invocation inv = invocations_[index];
    auto* owner = static_cast<Component*>(Referable::resolve(inv.owner));
    if (inv.rate >= 0) {
        Invocation& next = invocations_[index];
        next.due += inv.rate;
        next.order = order_++;
        next.scheduledFrame = clock_.frameCount();
    } else {
        invocations_[index].cancelled = true;
        if (owner) --owner->pendingInvokes_;
    }
    if (!owner || owner->removed_) return;
    const OperationInfo* op = owner->componentClass().findOperation(inv.operation);
    if (!op) {
        Log::error("invocation \"{}\" has no operation of that name on {} of \"{}\"", inv.operation.str(), owner->className(),
                   owner->object().name());
        return;
    }
    if (Trace::on(TraceKind::Invoke)) [[unlikely]]
        TraceEvent(TraceKind::Invoke)
            .text("object", owner->object().name())
            .text("component", owner->className())
            .text("name", inv.operation.str())
            .number("scheduled", inv.due)
            .number("actual", clock_.timePrecise())
            .flag("repeating", inv.rate >= 0);
    guarded(owner, inv.operation.str(), [&] { op->call(*owner, MessageArg{}); });
}

void Scheduler::runDue() {
    dueScratch_.clear();
    for (std::size_t i = 0; i < invocations_.size(); ++i) {
        const Invocation& inv = invocations_[i];
        if (!inv.cancelled && isDue(WaitKind::GameTime, inv.due, inv.scheduledFrame))
            dueScratch_.push_back({inv.due, inv.order, false, static_cast<std::uint32_t>(i)});
    }
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.active && r.waiting && r.kind != WaitKind::EndOfFrame && isDue(r.kind, r.due, r.scheduledFrame))
            dueScratch_.push_back({r.due, r.order, true, i});
    }
    if (!dueScratch_.empty()) {
        std::sort(dueScratch_.begin(), dueScratch_.end(),
                  [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        // Items run here may schedule more, but only for later frames: the list stays as it is.
        for (const Due& d : dueScratch_) {
            if (d.isSequence) {
                const Record& r = records_[d.index];
                // An earlier item of this frame may have cut it off, or its slot been reused.
                if (r.active && r.waiting && r.order == d.order) step(d.index);
            } else if (!invocations_[d.index].cancelled && invocations_[d.index].order == d.order) {
                runInvocation(d.index);
            }
        }
    }
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

void Scheduler::runEndOfFrame() {
    if (!endOfFrameWaits_) return;
    endOfFrameWaits_ = false;
    // Only waits made before this phase began: one that waits for the end of the frame again
    // from inside this phase resumes at the end of the next frame.
    const std::uint64_t limit = order_;
    // Run in the order the waits were made, as in runDue: slot order says nothing once slots
    // are reused. (The scratch list is free here: runDue is done for this frame.)
    dueScratch_.clear();
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.active && r.waiting && r.kind == WaitKind::EndOfFrame && r.order < limit &&
            r.scheduledFrame <= clock_.frameCount())
            dueScratch_.push_back({0, r.order, true, i});
    }
    std::sort(dueScratch_.begin(), dueScratch_.end(), [](const Due& a, const Due& b) { return a.order < b.order; });
    for (const Due& d : dueScratch_) {
        const Record& r = records_[d.index];
        // An earlier step of this phase may have cut it off, or its slot been reused.
        if (r.active && r.waiting && r.order == d.order) step(d.index);
    }
}

}  // namespace rl
