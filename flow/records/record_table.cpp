#include "flow/records/record_table.h"

#include <cstring>

#include "engine/app/app_flags.h"

void CRecordTable::Load(RecordFileHeader& header, bool stateFile) {
    (void)stateFile;
    m_variant = 0;
    m_practice = 0;
    MakeDefaultHeader(header);
}

void CRecordTable::Save(const RecordFileHeader& header) { (void)header; }

void CRecordTable::SetMode(u8 keyControl, u8 practice) {
    m_variant = keyControl != 0 ? 1 : 0;
    m_practice = practice;
}

void CRecordTable::MakeDefaultHeader(RecordFileHeader& header) {
    header = RecordFileHeader{};
    std::memcpy(header.magic, "KRCD", 4);
    std::memcpy(header.version, "106A", 4);
    header.options = kDefaultOptions;
    header.settings = kDefaultSettings;
}
