#pragma once
// theWorld rebuilt as at program start: every member new, the random seed at
// 0, the object handles started afresh, no call trace or spawn hook and the
// world's own devices for the system keys and the stage. Free of the test
// framework, for the rigs the sample-data generator runs too.
void MakeFreshWorld();
