// Parameters of the mining operations over lists of texts: term weighting and
// topics over tokenised documents (inline or through a text source), process
// mining over traces of activities, and retrieval quality at a cut-off over
// traces pairing what was retrieved with what was relevant. Settings that the
// chosen algorithm does not use are carried as given.
#include "protocol/mining/mining.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;
using namespace std::string_view_literals;  // presets hold zero bytes

namespace {

constexpr Variant kTextAlgorithms[] = {{"tfidf"}, {"lda"}, {"nmf"}};

}  // namespace

constinit const Enum kTextAlgorithm{"TextAlgorithm", Repr::External, {}, {}, kTextAlgorithms};
constinit const Type t_text_algorithm{.k = K::Enum, .enm = &kTextAlgorithm};

namespace {

constinit const Type t_opt_text_source{K::Opt, &retrieval::t_text_source};
// Each trace a map (unknown keys skipped) or the pair of its two lists.
constinit const Type t_retrieval_traces{K::List, &retrieval::t_retrieval_trace_spec};

constexpr Field kMineTextFields[] = {
    defaulted("docs", t_text_rows),
    source_field(t_opt_text_source),
    algorithm_field(t_text_algorithm, "\xa5" "tfidf"),
    k_field("\x03"),
    defaulted("alpha", t_f64, "\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a"sv),  // 0.1
    defaulted("beta", t_f64, "\xcb\x3f\x84\x7a\xe1\x47\xae\x14\x7b"sv),   // 0.01
    defaulted("iterations", t_usize, "\xcc\xc8"),                       // 200
    seed_field(),
    defaulted("top_n", t_usize, "\x0a"),
    kWriteback,
    kAsClaim,
};
constexpr Field kMineProcessFields[] = {
    defaulted("traces", t_text_rows),
    defaulted("process_id", t_str),
    kWriteback,
    kAsClaim,
};
constexpr Field kMineRetrievalQualityFields[] = {
    defaulted("traces", t_retrieval_traces),
    k_field(),
    defaulted("query_id", t_str),
    kWriteback,
    kAsClaim,
};

}  // namespace

constinit const Record kMineText{"MineText", "Method", kMineTextFields, kParams};
constinit const Record kMineProcess{"MineProcess", "Method", kMineProcessFields, kParams};
constinit const Record kMineRetrievalQuality{"MineRetrievalQuality", "Method", kMineRetrievalQualityFields, kParams};

}  // namespace ov::protocol::mining
