#pragma once
// Integer geometry: angles in tenths of a degree (0..3599, growing towards +y),
// sines and cosines scaled by 255, inverse lengths scaled by 4096, all from
// tables built once at start-up.
#include "engine/base/types.h"

extern u8 theSinTable[900];
extern u8 theCosTable[900];
extern u16 theInvSqrtTable[65536];
extern u16 theAtanTable[65536];

// Fills and checks the four tables; false when the check sum does not match.
bool BuildMathTables();
// The check sum over the current tables (BuildMathTables compares it).
u32 MathTableCheckSum();
u32 AngleOf(i32 y, i32 x);
i32 InverseLength(i32 x, i32 y);
i32 SinTenths(i32 angle);
i32 CosTenths(i32 angle);
bool SetVectorLength(i32* x, i32* y, i32 length);
