#pragma once
// A fresh theWorld for each test: every member rebuilt as at program start,
// the random seed at 0, the object handles started afresh, no call trace or
// spawn hook and the world's own devices for the system keys and the stage.
#include <gtest/gtest.h>

#include "tests/support/fresh_world_state.h"

class FreshWorldTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeFreshWorld(); }
    void TearDown() override { MakeFreshWorld(); }
};
