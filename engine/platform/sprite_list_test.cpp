#include "engine/platform/sprite_list.h"

#include <gtest/gtest.h>

#include "engine/platform/screen.h"

namespace {

// A screen with slot 1 a 64x64 picture whose pixel at (x, y) is 1 + (x + y) % 200
// except for a transparent column x == 5.
class SpriteListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Init(nullptr, false));
        ASSERT_TRUE(screen.CreateSlot(1, 64, 64));
        CSurface* s = screen.Slot(1);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) s->Row(y)[x] = x == 5 ? 0 : static_cast<u8>(1 + (x + y) % 200);
        screen.Clear(250);
    }
    void TearDown() override { screen.Shutdown(); }

    u8 At(int x, int y) { return screen.BackBuffer()->Row(y)[x]; }
    u8 Picture(int x, int y) { return screen.Slot(1)->Row(y)[x]; }
    // The back-buffer rectangle that holds pixels other than the clear colour.
    RECT Drawn() {
        RECT r{640, 480, 0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (At(x, y) != 250) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }

    CScreen screen;
    CSpriteList list;
};

TEST(SpriteListLinks, SentinelsCountAndOrder) {
    CSpriteList list;
    EXPECT_EQ(list.m_count, 0);
    ASSERT_NE(list.m_head, nullptr);
    EXPECT_EQ(list.m_head->prev, nullptr);
    // An empty list's first sprite is the tail sentinel, whose next is null.
    EXPECT_EQ(list.First(), list.m_tail);
    EXPECT_EQ(list.First()->next, nullptr);

    Sprite* a = list.Add();
    Sprite* b = list.Add();
    Sprite* c = list.Add();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(list.m_count, 3);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, list.m_tail);
    EXPECT_EQ(list.m_tail->prev, c);
    EXPECT_EQ(list.m_tail->next, nullptr);
    // A new sprite starts with every field zero.
    EXPECT_EQ(c->slot, 0);
    EXPECT_EQ(c->src, (RECT{}));
    EXPECT_EQ(c->destX, 0);
    EXPECT_EQ(c->destY, 0);
    EXPECT_EQ(c->visible, 0);

    list.Remove(b);
    EXPECT_EQ(list.m_count, 2);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);

    list.Reset();
    EXPECT_EQ(list.m_count, 0);
    EXPECT_EQ(list.First(), list.m_tail);
    EXPECT_EQ(list.m_head->next, list.m_tail);

    list.FreeAll();
    EXPECT_EQ(list.m_head, nullptr);
    EXPECT_EQ(list.m_tail, nullptr);
    EXPECT_EQ(list.Add(), nullptr);
    list.Reset();
    EXPECT_NE(list.Add(), nullptr);
}

TEST_F(SpriteListTest, ClippingTable) {
    struct Case {
        const char* what;
        RECT src;
        int x, y;
        RECT drawn;  // back-buffer area that changes, empty when nothing
        int srcLeftAtDrawnLeft;
        int srcTopAtDrawnTop;
    };
    const Case cases[] = {
        {"inside", {0, 0, 32, 32}, 100, 50, {100, 50, 132, 82}, 0, 0},
        {"off the left", {0, 0, 32, 32}, -10, 0, {0, 0, 22, 32}, 10, 0},
        {"off the top", {8, 8, 40, 40}, 20, -4, {20, 0, 52, 28}, 8, 12},
        {"off the right", {0, 0, 32, 32}, 620, 0, {620, 0, 640, 32}, 0, 0},
        {"off the bottom", {0, 0, 32, 32}, 0, 470, {0, 470, 32, 480}, 0, 0},
        {"wholly outside", {0, 0, 32, 32}, 700, 10, {640, 480, 0, 0}, 0, 0},
        {"wholly above", {0, 0, 32, 32}, 10, -40, {640, 480, 0, 0}, 0, 0},
        {"empty width", {0, 0, 0, 16}, 10, 10, {640, 480, 0, 0}, 0, 0},
        {"inverted", {20, 0, 10, 16}, 10, 10, {640, 480, 0, 0}, 0, 0},
        // One-less cells: (l, t, l + n - 1, t + n - 1) shows n - 1 pixels each way.
        {"pitch 16 cell", {16, 0, 31, 15}, 300, 300, {300, 300, 315, 315}, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.Clear(250);
        list.Reset();
        Sprite* s = list.Add();
        s->slot = 1;
        s->src = c.src;
        s->destX = c.x;
        s->destY = c.y;
        s->visible = 1;
        list.Draw(screen);
        const RECT drawn = Drawn();
        EXPECT_EQ(drawn.left, c.drawn.left);
        EXPECT_EQ(drawn.top, c.drawn.top);
        EXPECT_EQ(drawn.right, c.drawn.right);
        EXPECT_EQ(drawn.bottom, c.drawn.bottom);
        if (drawn.left < drawn.right) {
            const int sx = c.srcLeftAtDrawnLeft == 5 ? 6 : c.srcLeftAtDrawnLeft;
            EXPECT_EQ(At(drawn.left + (sx - c.srcLeftAtDrawnLeft), drawn.top), Picture(sx, c.srcTopAtDrawnTop));
        }
        // The sprite itself is never changed by drawing.
        EXPECT_EQ(s->destX, c.x);
        EXPECT_EQ(s->src, c.src);
    }
}

TEST_F(SpriteListTest, LaterSpritesCoverEarlierAndInvisibleOnesAreSkipped) {
    Sprite* first = list.Add();
    *first = Sprite{1, {0, 0, 16, 16}, 100, 100, 1, first->prev, first->next};
    Sprite* hidden = list.Add();
    *hidden = Sprite{1, {40, 40, 56, 56}, 0, 0, 0, hidden->prev, hidden->next};
    Sprite* second = list.Add();
    *second = Sprite{1, {20, 20, 36, 36}, 108, 108, 1, second->prev, second->next};
    list.Draw(screen);
    EXPECT_EQ(At(100, 100), Picture(0, 0));
    EXPECT_EQ(At(110, 110), Picture(22, 22));  // overlap: the second wins
    EXPECT_EQ(At(0, 0), 250);                  // the hidden sprite draws nothing
    // The first sprite's transparent column 5 leaves the background.
    EXPECT_EQ(At(105, 101), 250);
    EXPECT_EQ(list.m_count, 3);

    // Drawn clipped to a smaller rectangle.
    screen.Clear(250);
    const RECT clip{104, 104, 112, 112};
    list.SetClip(&clip);
    list.Draw(screen);
    const RECT drawn = Drawn();
    EXPECT_EQ(drawn, clip);
}

}  // namespace
