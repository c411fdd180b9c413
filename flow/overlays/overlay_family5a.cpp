// Family 0x5a: the spark overlays. Random draws happen in the order written,
// one per statement.
#include "flow/overlays/overlay_family5a.h"

#include "engine/base/geometry.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_list.h"

namespace {

constexpr int kUpdates = 0, kStepX = 1, kStepY = 2;

void SetUpSparkFrames(COverlayTask& t) {
    t.m_update = &UpdateSparkFrames;
    t.m_work[kUpdates] = 0;
    Sprite* s = t.m_sprite;
    if (s == nullptr) return;
    s->slot = 3;
    MakeRect(&s->src, 96, 432, 111, 447);
    s->destX = WrapSub(t.m_x, 8);
    s->destY = WrapSub(t.m_y, 8);
    s->visible = 1;
}

// One frame of the animation: from the second update on the next cell;
// false once the cell's left edge has reached 240.
bool StepFrames(CGameObject& e) {
    e.m_work[kUpdates] = WrapAdd(e.m_work[kUpdates], 1);
    RECT& src = e.m_sprite->src;
    if (e.m_work[kUpdates] > 1) AdjustRect(&src, 16, 0, 16, 0);
    return src.left < 240;
}

}  // namespace

void InitOverlayFamily5A(COverlayTask& task, const SpawnRecord&) {
    switch (task.m_typeId) {
        case kOverlaySparkFrames:
            SetUpSparkFrames(task);
            break;
        case kOverlayFlyingSparkFrames: {
            SetUpSparkFrames(task);
            task.m_update = &UpdateFlyingSpark;
            const i32 dx = NextRandom();
            task.m_work[kStepX] = (dx & 31) - 15;
            const i32 dy = NextRandom();
            task.m_work[kStepY] = (dy & 31) - 15;
            break;
        }
        default:
            break;
    }
}

bool UpdateSparkFrames(CGameObject* self) { return StepFrames(*self); }

bool UpdateFlyingSpark(CGameObject* self) {
    const bool lives = StepFrames(*self);
    self->m_x = WrapAdd(self->m_x, self->m_work[kStepX]);
    self->m_y = WrapAdd(self->m_y, self->m_work[kStepY]);
    self->m_sprite->destX = WrapSub(self->m_x, 8);
    self->m_sprite->destY = WrapSub(self->m_y, 8);
    return lives;
}
