// Speech recognition: transcribe one WAV recording with a speech model named by
// its path and SHA-256, optionally in a given language, translating, with word
// timings, over a window in milliseconds. No model is held or run here.
//
// The operation is keyed by its name, {"TranscribeFile": record}; the record
// skips keys it does not know and may arrive as the sequence of its values.
// The digest is free text, never checked against anything. The recording is a
// plain list of byte values: read only from an array of integers and written
// as one, never as bin.
#include "protocol/modality/modality.hpp"

namespace ov::protocol::modality {

using namespace ov::codec;

namespace {

// Left out: no language, no translation, no word timings, window 0.
constexpr Field kTranscribeFileFields[] = {
    {"model_path", &t_str},
    {"model_sha256", &t_str},
    {"audio_wav", &t_u8_list},
    {"language", &t_opt_str, Presence::Default},
    {"translate", &t_bool, Presence::Default},
    {"word_timing", &t_bool, Presence::Default},
    {"window_ms", &t_u32, Presence::Default},
};
constexpr Record kTranscribeFile{"TranscribeFile", "AsrOp", kTranscribeFileFields, kSeqForm};
constexpr Variant kAsrOps[] = {{"TranscribeFile", {}, Form::Struct, nullptr, &kTranscribeFile}};

}  // namespace

constinit const Enum kAsrOp{"AsrOp", Repr::External, {}, {}, kAsrOps};
constinit const Type t_asr_op{.k = K::Enum, .enm = &kAsrOp};

namespace {
constexpr Field kAsrParams[] = {{"op", &t_asr_op}};
}  // namespace

constinit const Record kAsr{"Asr", "Method", kAsrParams, kDenyUnknown};

}  // namespace ov::protocol::modality
