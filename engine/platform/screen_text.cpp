#include "engine/platform/screen.h"

void CScreen::DrawText(i32 slot, i32 x, i32 y, const char* text, i32 size, i32 fgIndex, i32 bgIndex) {
    (void)slot, (void)x, (void)y, (void)text, (void)size, (void)fgIndex, (void)bgIndex;
}
