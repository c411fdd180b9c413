/*
 * Redirects reported errors into m_texts and puts the former sink back on destruction.
 */
#include "tests/support/screen_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/base/error_box.h"
#include "engine/data/data_file.h"
#include "tests/support/kgd_writer.h"

struct ErrorCapture::Saved {
    ErrorSink sink;
};

ErrorCapture::ErrorCapture() : m_saved(new Saved) {
    // The sink keeps this, so the object must stay at its address.
    m_saved->sink = SetErrorSink([this](const std::string& text) { m_texts.push_back(text); });
}

ErrorCapture::~ErrorCapture() {
    SetErrorSink(m_saved->sink);
    delete m_saved;
}
