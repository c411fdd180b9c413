/*
 * Assembles a script as a growing byte string, one command per call. A command starts with its
 * opcode and at, 16 bits each, followed by its operands, low byte first. Calls return the writer
 * so that they can be chained, and the bytes stand in call order: at values are neither sorted nor
 * checked, and End is not added by itself.
 */
#include "tests/support/script_writer.h"

namespace scriptfile {

ScriptWriter& ScriptWriter::Head(u16 opcode, u16 at) { return Word16(opcode).Word16(at); }

ScriptWriter& ScriptWriter::Word16(u16 value) {
    m_bytes.push_back(static_cast<u8>(value));
    m_bytes.push_back(static_cast<u8>(value >> 8));
    return *this;
}

ScriptWriter& ScriptWriter::Word32(u32 value) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<u8>(value >> (8 * i)));
    return *this;
}

ScriptWriter& ScriptWriter::Raw(const std::vector<u8>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<u8> ScriptWriter::CutBy(u32 cut) const {
    // Works on a copy, so the writer can go on afterwards. A cut as long as the script or longer
    // gives an empty result; cutting 1 from a lone End leaves 3 bytes.
    const std::size_t keep = cut < m_bytes.size() ? m_bytes.size() - cut : 0;
    return std::vector<u8>(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(keep));
}

ScriptWriter& ScriptWriter::Params(const EmitterParams& params) {
    // No count is written, so a reader has to expect exactly kCount words.
    for (int i = 0; i < EmitterParams::kCount; ++i) Word32(static_cast<u32>(params[i]));
    return *this;
}

ScriptWriter& ScriptWriter::End(u16 at) { return Head(kScriptEnd, at); }

ScriptWriter& ScriptWriter::Spawn(u16 opcode, u16 at, i32 x, i32 y, TypeId typeId, u32 param) {
    // Makes 20 bytes: the 4-byte head and four words. Negative coordinates are stored in two's
    // complement, -1 as 0xFFFFFFFF.
    return Head(opcode, at)
        .Word32(static_cast<u32>(x))
        .Word32(static_cast<u32>(y))
        .Word32(typeId)
        .Word32(param);
}
ScriptWriter& ScriptWriter::SpawnPlayer(u16 at, i32 x, i32 y, TypeId typeId, u32 param) {
    return Spawn(kScriptSpawnPlayer, at, x, y, typeId, param);
}
ScriptWriter& ScriptWriter::SpawnEnemy(u16 at, i32 x, i32 y, TypeId typeId, u32 param) {
    return Spawn(kScriptSpawnEnemy, at, x, y, typeId, param);
}
ScriptWriter& ScriptWriter::SpawnEffect(u16 at, i32 x, i32 y, TypeId typeId, u32 param) {
    return Spawn(kScriptSpawnEffect, at, x, y, typeId, param);
}
ScriptWriter& ScriptWriter::SpawnOverlay(u16 at, i32 x, i32 y, TypeId typeId, u32 param) {
    return Spawn(kScriptSpawnOverlay, at, x, y, typeId, param);
}
ScriptWriter& ScriptWriter::SpawnTask(u16 at, i32 x, i32 y, TypeId typeId, u32 param) {
    return Spawn(kScriptSpawnTask, at, x, y, typeId, param);
}

ScriptWriter& ScriptWriter::StartEmitter(u16 at, u32 index, const EmitterParams& params,
                                         u32 trackFlags) {
    return Head(kScriptStartEmitter, at).Word32(index).Params(params).Word32(trackFlags);
}

ScriptWriter& ScriptWriter::MorphEmitter(u16 at, u32 index, const EmitterParams& delta,
                                         u32 trackFlags, u32 frames) {
    // Matches the layout of StartEmitter with one more word, frames, at the end.
    return Head(kScriptMorphEmitter, at)
        .Word32(index)
        .Params(delta)
        .Word32(trackFlags)
        .Word32(frames);
}

ScriptWriter& ScriptWriter::StopEmitter(u16 at, u32 index) {
    return Head(kScriptStopEmitter, at).Word32(index);
}

ScriptWriter& ScriptWriter::SetBands(u16 at, u32 current, u32 offset,
                                     const std::vector<ColorBand>& bands) {
    // The band count goes ahead of the bands because their number varies. Two bands make 24 bytes:
    // the head, three words and 4 bytes for each band.
    Head(kScriptSetBands, at).Word32(current).Word32(offset).Word32(static_cast<u32>(bands.size()));
    for (const ColorBand& b : bands) {
        // Written member by member, so the layout of ColorBand in memory does not matter; the
        // height is cut to 16 bits.
        m_bytes.push_back(b.colour);
        m_bytes.push_back(b.spare);
        Word16(static_cast<u16>(b.height));
    }
    return *this;
}

ScriptWriter& ScriptWriter::ScrollBands(u16 at, i32 speed, u32 frames) {
    return Head(kScriptScrollBands, at).Word32(static_cast<u32>(speed)).Word32(frames);
}

ScriptWriter& ScriptWriter::LoadPictures(u16 at, const std::array<u32, kScriptPictureSlots>& ids) {
    // The array type fixes the number of ids at kScriptPictureSlots, so no count is stored and
    // unused slots must still be given a value.
    Head(kScriptLoadPictures, at);
    for (const u32 id : ids) Word32(id);
    return *this;
}

ScriptWriter& ScriptWriter::PlayMusic(u16 at, u32 tune) {
    return Head(kScriptPlayMusic, at).Word32(tune);
}

ScriptWriter& ScriptWriter::SetStage(u16 at, i16 stage) {
    // The zero word fills the operand up to 4 bytes, for 8 in all. A stage of -1 is stored as
    // 0xFFFF.
    return Head(kScriptSetStage, at).Word16(static_cast<u16>(stage)).Word16(0);
}

ScriptWriter& ScriptWriter::Nop(u16 at) {
    Head(kScriptNop, at);
    // Sixteen zero bytes of operands make this command 20 bytes long, the same as a spawn.
    m_bytes.insert(m_bytes.end(), 16, u8{0});
    return *this;
}

}  // namespace scriptfile
