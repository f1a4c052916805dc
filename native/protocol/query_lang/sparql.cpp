// Parameters of the SPARQL queries. A virtual graph is given by a mapping text,
// table names and the external sources it reads (the SQL-source area's
// `ObdaExternalSource`, which also arrives as a sequence and skips unknown keys).
// No IRI, mapping or source is resolved.
#include "protocol/query_lang/requests.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kSparqlFields[] = {
    {"query", &t_str},
    {"base_iri", &t_str, Presence::Default},         // empty when none is given
    {"type_convention", &t_str, Presence::Default},  // empty when none is given
    {"explain", &t_bool, Presence::Default},         // a boolean only; false when absent
};
constexpr Field kSparqlVirtualFields[] = {
    {"query", &t_str},
    {"mapping", &t_str},
    {"tables", &t_str_list},  // in the given order, repeats kept
    {"external_sources", &sql_source::t_obda_external_sources, Presence::Default},
};

}  // namespace

constinit const Record kSparql{"Sparql", "Method", kSparqlFields, kParams};
constinit const Record kSparqlVirtual{"SparqlVirtual", "Method", kSparqlVirtualFields, kParams};

}  // namespace ov::protocol::query_lang
