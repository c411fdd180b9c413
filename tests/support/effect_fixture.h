#pragma once
// A fresh world for effect tests, with helpers to add effects, step the
// effect list and look ahead at the random draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/platform/sprite_list.h"
#include "tests/support/fresh_world.h"
#include "tests/support/random_peek.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"

class EffectTest : public FreshWorldTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }

    void SetUp() override {
        FreshWorldTest::SetUp();
        trace.clear();
        theCallTrace = &trace;
    }
    void TearDown() override {
        theCallTrace = nullptr;
        FreshWorldTest::TearDown();
    }

    static void SetCharacter(u32 c) { theWorld.m_options.SetField(kOptCharacter, c); }

    static CEffect* Add(i32 x, i32 y, TypeId kind, u32 param = 0) {
        return theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kind, param));
    }
    template <class T>
    static CEffect* AddWith(i32 x, i32 y, TypeId kind, const T* pointer) {
        return theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kind, pointer));
    }

    // Updates the effect list until `effect` has died; the number of the
    // update on which it died, or 0 when it lived through `limit` updates.
    static int UpdatesUntilDeath(const CEffect* effect, int limit = 1000) {
        for (int n = 1; n <= limit; ++n) {
            theWorld.m_effectList.Update();
            if (effect->m_alive == 0) return n;
        }
        return 0;
    }

    // The next n draws of the generator, leaving it and its counter as they were.
    static std::vector<i32> PeekDraws(int n) { return PeekRandomDraws(n); }

    // The living effects of a kind, in list order.
    static std::vector<const CGameObject*> EffectsOf(TypeId kind) {
        std::vector<const CGameObject*> found;
        for (const CGameObject* o = theWorld.m_effectList.Head(); o != nullptr; o = o->m_next) {
            if (o->m_typeId == kind && o->m_alive != 0) found.push_back(o);
        }
        return found;
    }

    // The sound calls noted in the trace.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> sounds;
        for (const std::string& s : trace) {
            if (s.rfind("sound ", 0) == 0) sounds.push_back(s);
        }
        return sounds;
    }
    int TraceCount(const std::string& what) const {
        int n = 0;
        for (const std::string& s : trace) n += s == what ? 1 : 0;
        return n;
    }

    std::vector<std::string> trace;
};
