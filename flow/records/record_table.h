#pragma once
// The record tables "state.dat" and "netstate.dat". This is the small
// stand-in the frame's start-up and shut-down need: loading gives the
// default header (the records themselves come later), and saving writes
// nothing, since a table without its records is never stored.
#include "engine/base/types.h"

// The first 24 bytes of a record file.
struct RecordFileHeader {
    char magic[4] = {};
    char version[4] = {};
    u32 unpackedSize = 0;
    u32 secondPassSize = 0;  // 0 when the body was packed once
    u32 options = 0;         // the option word
    u32 settings = 0;        // the settings word
};

class CRecordTable {
public:
    CRecordTable() = default;
    virtual ~CRecordTable() = default;
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    // Reads "state.dat" (stateFile) or "netstate.dat"; when that fails, the
    // default records and the default header.
    void Load(RecordFileHeader& header, bool stateFile);
    // Writes "state.dat" with the caller's option and settings words, when
    // the records are complete.
    void Save(const RecordFileHeader& header);
    void SetMode(u8 keyControl, u8 practice);

    // Magic "KRCD", version "106A", options 0x0010181C, settings 0x64C80210.
    static void MakeDefaultHeader(RecordFileHeader& header);

    u8 m_variant = 0;
    u8 m_practice = 0;
};
