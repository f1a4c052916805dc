// The outcome extension of a committed delegated work item: the delegation's
// outcome bundle, its receipt nodes (none when the key is left out, always
// written) and its final run event; and the artifact references a bundle lists.
// An artifact reference only describes: its digest is any text (never checked
// against the artifact), and its kind, classification and size are carried as
// the producer states them.
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/evolution/evolution.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Field kArtifactFields[] = {
    {"artifact_ref", &t_str},
    {"digest", &t_str},
    {"kind", &t_str},
    {"size_bytes", &t_u64},
    {"classification", &t_str},
};

constexpr Type t_receipt_nodes{K::List, &assembly::t_receipt_node};

constexpr Field kExtensionFields[] = {
    {"outcome_bundle", &decision::t_commit_outcome_bundle},
    {"receipt_nodes", &t_receipt_nodes, Presence::Default},
    {"run_event", &assembly::t_run_event},
};

}  // namespace

constinit const Record kOutcomeArtifactRef{"OutcomeArtifactRef", {}, kArtifactFields};
constinit const Type t_outcome_artifact_ref{.k = K::Record, .rec = &kOutcomeArtifactRef};
constinit const Record kTerminalOutcomeExtension{"TerminalOutcomeExtension", {}, kExtensionFields};
constinit const Type t_terminal_outcome_extension{.k = K::Record, .rec = &kTerminalOutcomeExtension};

}  // namespace ov::protocol::evolution
