#pragma once
// A capture of reported errors.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "tests/support/bmp_writer.h"

// Collects every reported error text while it lives.
class ErrorCapture {
  public:
    ErrorCapture();
    ~ErrorCapture();
    std::vector<std::string> m_texts;

  private:
    struct Saved;
    Saved* m_saved;
};
