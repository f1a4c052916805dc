// The native predicate of a served-modality query: a condition on one kind of
// served content, named by the variant: a lexical term on a document page, a
// region of an image, a perceptual hash of an image within a distance, a window
// of audio above a minimum RMS level, a window of video. Nothing evaluates it.
//
// Tagged by "predicate" inside its map (wherever the tag stands) or by the first
// element of its sequence. The records are closed and always written whole. No
// range is checked: floats may be NaN or infinite, windows may run backwards.
// `minimum_rms` keeps its 32-bit width on the wire.
#include "protocol/modality/modality.hpp"

namespace ov::protocol::modality {

using namespace ov::codec;

namespace {

constexpr Type t_opt_u32{K::Opt, &t_u32};

// No page: the term anywhere in the document.
constexpr Field kDocumentLexicalFields[] = {
    {"term", &t_str},
    {"page", &t_opt_u32, Presence::Default},
};
constexpr Field kImageRegionFields[] = {
    {"x", &t_f64},
    {"y", &t_f64},
    {"width", &t_f64},
    {"height", &t_f64},
};
constexpr Field kImagePerceptualHashFields[] = {
    {"hash", &t_u64},
    {"maximum_distance", &t_u8},
};
constexpr Field kAudioWindowFields[] = {
    {"start_ms", &t_u64},
    {"end_ms", &t_u64},
    {"minimum_rms", &t_f32},
};
constexpr Field kVideoWindowFields[] = {
    {"start_ms", &t_u64},
    {"end_ms", &t_u64},
    {"keyframes_only", &t_bool},
};

constexpr Record kDocumentLexical{"DocumentLexical", "ServedNativePredicate", kDocumentLexicalFields};
constexpr Record kImageRegion{"ImageRegion", "ServedNativePredicate", kImageRegionFields};
constexpr Record kImagePerceptualHash{"ImagePerceptualHash", "ServedNativePredicate", kImagePerceptualHashFields};
constexpr Record kAudioWindow{"AudioWindow", "ServedNativePredicate", kAudioWindowFields};
constexpr Record kVideoWindow{"VideoWindow", "ServedNativePredicate", kVideoWindowFields};

// In index order.
constexpr Variant kPredicates[] = {
    {"document_lexical", "DocumentLexical", Form::Struct, nullptr, &kDocumentLexical},
    {"image_region", "ImageRegion", Form::Struct, nullptr, &kImageRegion},
    {"image_perceptual_hash", "ImagePerceptualHash", Form::Struct, nullptr, &kImagePerceptualHash},
    {"audio_window", "AudioWindow", Form::Struct, nullptr, &kAudioWindow},
    {"video_window", "VideoWindow", Form::Struct, nullptr, &kVideoWindow},
};

}  // namespace

constinit const Enum kServedNativePredicate{"ServedNativePredicate", Repr::Internal, "predicate", {}, kPredicates};
constinit const Type t_served_native_predicate{.k = K::Enum, .enm = &kServedNativePredicate};

}  // namespace ov::protocol::modality
