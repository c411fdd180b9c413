#pragma once
// Writes stage scripts command by command, for tests and for sample data:
// every opcode with its operands little-endian, any start frame, and raw
// heads, words and bytes for damaged scripts. ScopedResourceEntries (from
// record_writer.h) installs the bytes as entries of the resource archive.
#include <array>
#include <vector>

#include "engine/base/types.h"
#include "flow/script/script_player.h"
#include "tests/support/record_writer.h"
#include "world/bands/color_bands.h"
#include "world/emitters/particle_emitter.h"
#include "world/objects/type_id.h"

namespace scriptfile {

using fixtures::ScopedResourceEntries;

class ScriptWriter {
  public:
    // Each command's first argument is its start frame.
    ScriptWriter& End(u16 at = 0);
    // opcode: kScriptSpawnPlayer to kScriptSpawnTask.
    ScriptWriter& Spawn(u16 opcode, u16 at, i32 x, i32 y, TypeId typeId, u32 param = 0);
    ScriptWriter& SpawnPlayer(u16 at, i32 x, i32 y, TypeId typeId, u32 param = 0);
    ScriptWriter& SpawnEnemy(u16 at, i32 x, i32 y, TypeId typeId, u32 param = 0);
    ScriptWriter& SpawnEffect(u16 at, i32 x, i32 y, TypeId typeId, u32 param = 0);
    ScriptWriter& SpawnOverlay(u16 at, i32 x, i32 y, TypeId typeId, u32 param = 0);
    ScriptWriter& SpawnTask(u16 at, i32 x, i32 y, TypeId typeId, u32 param = 0);
    ScriptWriter& StartEmitter(u16 at, u32 index, const EmitterParams& params, u32 trackFlags);
    ScriptWriter& MorphEmitter(u16 at, u32 index, const EmitterParams& delta, u32 trackFlags,
                               u32 frames);
    ScriptWriter& StopEmitter(u16 at, u32 index);
    ScriptWriter& SetBands(u16 at, u32 current, u32 offset, const std::vector<ColorBand>& bands);
    ScriptWriter& ScrollBands(u16 at, i32 speed, u32 frames);
    // Picture id of each of the 14 slots (kPictureNothing: left empty).
    ScriptWriter& LoadPictures(u16 at, const std::array<u32, kScriptPictureSlots>& ids);
    ScriptWriter& PlayMusic(u16 at, u32 tune);
    ScriptWriter& SetStage(u16 at, i16 stage);
    ScriptWriter& Nop(u16 at);

    // Raw pieces: a head alone (any opcode), words and bytes as they stand.
    ScriptWriter& Head(u16 opcode, u16 at);
    ScriptWriter& Word16(u16 value);
    ScriptWriter& Word32(u32 value);
    ScriptWriter& Raw(const std::vector<u8>& bytes);

    const std::vector<u8>& Bytes() const { return m_bytes; }
    u32 Size() const { return static_cast<u32>(m_bytes.size()); }
    // The first Size() - cut bytes.
    std::vector<u8> CutBy(u32 cut) const;

  private:
    ScriptWriter& Params(const EmitterParams& params);

    std::vector<u8> m_bytes;
};

}  // namespace scriptfile
