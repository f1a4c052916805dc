/*
 * Builds the closed core schema catalog from the fixed table and the embedded schema texts.
 * core_schema_entries pairs each table row with its embedded text; compute_catalog_digest hashes
 * those entries; build_catalog first forces that digest, then turns each entry into a SchemaSource
 * stamped with it. Function-local statics make each step run once per process, and each
 * SchemaRegistry starts from the shared catalog map and copies it only on put.
 */
#include "engine/core/schema_catalog.hpp"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/schemas/embedded_schemas.hpp"

namespace ov::engine {
namespace {

struct TableRow {
  std::string_view name;
  SchemaDocumentKind kind;
};

constexpr SchemaDocumentKind kOnto = SchemaDocumentKind::kOntology;
constexpr SchemaDocumentKind kShapes = SchemaDocumentKind::kShapes;

// The closed table, in its fixed order; every entry has version 1.
constexpr std::array<TableRow, kCoreSchemaCount> kTable = {{
    {"catalog", kOnto},
    {"foundation", kOnto},
    {"capability", kOnto},
    {"archimate", kOnto},
    {"enterprise", kOnto},
    {"governance-shapes", kShapes},
    {"a2a", kOnto},
    {"action", kOnto},
    {"argumentation", kOnto},
    {"calendar", kOnto},
    {"company", kOnto},
    {"company_infra", kOnto},
    {"concepts", kOnto},
    {"documentation", kOnto},
    {"energy_geopolitics", kOnto},
    {"government", kOnto},
    {"harness", kOnto},
    {"hr", kOnto},
    {"identity", kOnto},
    {"infrastructure", kOnto},
    {"medical", kOnto},
    {"native_source_connector", kOnto},
    {"orchestration", kOnto},
    {"personal", kOnto},
    {"process_intelligence", kOnto},
    {"sdd", kOnto},
    {"sdlc_lifecycle", kOnto},
    {"software", kOnto},
    {"system", kOnto},
    {"trm", kOnto},
    {"life", kOnto},
    {"environment", kOnto},
    {"nutrition", kOnto},
    {"world-model-shapes", kShapes},
    {"swarm-topology", kOnto},
    {"swarm-topology-shapes", kShapes},
    {"finance", kOnto},
    {"finance-shapes", kShapes},
    {"worldview", kOnto},
    {"temporal-shapes", kShapes},
    {"virtual-graph", kOnto},
    {"virtual-graph-shapes", kShapes},
}};

constexpr std::uint32_t kCoreVersion = 1;

// Prints the message, plus the detail after a colon when non-empty, to stderr and aborts; used for
// conditions the closed table is expected to guarantee.
[[noreturn]] void invariant_failed(std::string_view message, std::string_view detail = {}) {
  std::fprintf(stderr, "internal error: %.*s%s%.*s\n", static_cast<int>(message.size()), message.data(),
               detail.empty() ? "" : ": ", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::atomic<std::uint32_t> g_digest_builds{0};
std::atomic<std::uint32_t> g_catalog_builds{0};

// Finds each table row among the embedded files by a linear scan on name and aborts if one is
// missing; the entries keep views into the embedded texts, in table order.
std::vector<CoreSchemaEntry> build_entries() {
  const auto files = schemas::embedded_schema_files();
  std::vector<CoreSchemaEntry> entries;
  entries.reserve(kTable.size());
  for (const TableRow& row : kTable) {
    const schemas::EmbeddedSchemaFile* found = nullptr;
    for (const auto& f : files) {
      if (f.name == row.name) {
        found = &f;
        break;
      }
    }
    if (found == nullptr) invariant_failed("closed core catalog document is not embedded", row.name);
    entries.push_back({row.name, row.kind, kCoreVersion, found->text});
  }
  return entries;
}

// Big-endian four bytes, most significant first: version 1 becomes 00 00 00 01.
std::string be32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * (3 - i)));
  return out;
}

// 0x00 when the document is absent, else 0x01 followed by the SHA-256 of its text.
std::string document_field(const std::optional<std::string_view>& text) {
  // Absent gives the single byte 0x00; present gives 0x01 followed by the 32-byte hash.
  if (!text) return std::string(1, '\0');
  const SchemaDigest d = ov::mp::sha256(*text);
  std::string out(1, '\x01');
  out.append(reinterpret_cast<const char*>(d.data()), d.size());
  return out;
}

// Each entry carries one document, so one of these two returns its text and the other nothing.
std::optional<std::string_view> shapes_of(const CoreSchemaEntry& e) {
  if (e.kind == SchemaDocumentKind::kShapes) return e.text;
  return std::nullopt;
}
std::optional<std::string_view> ontology_of(const CoreSchemaEntry& e) {
  if (e.kind == SchemaDocumentKind::kOntology) return e.text;
  return std::nullopt;
}

SchemaDigest compute_catalog_digest() {
  g_digest_builds.fetch_add(1, std::memory_order_relaxed);
  const auto entries = core_schema_entries();
  std::vector<std::string> storage;
  storage.reserve(kCoreCatalogDigestFields);
  // Four fields per entry in table order: name, big-endian version, shapes field, ontology field;
  // 42 entries give the 168 fields reserved above.
  for (const CoreSchemaEntry& e : entries) {
    storage.emplace_back(e.name);
    storage.push_back(be32(e.version));
    storage.push_back(document_field(shapes_of(e)));
    storage.push_back(document_field(ontology_of(e)));
  }
  // The views point into storage, which must stay alive until framed_sha256 returns.
  const std::vector<std::string_view> fields(storage.begin(), storage.end());
  auto result = ov::mp::framed_sha256(kCoreCatalogDigestDomain, fields);
  if (const auto* digest = std::get_if<SchemaDigest>(&result)) return *digest;
  invariant_failed("closed core catalog always fits digest framing", std::get<std::string>(result));
}

CoreSchemaCatalog build_catalog() {
  // Forcing the digest first puts the digest build before the catalog build, and each source's
  // origin carries that digest.
  const SchemaDigest& digest = catalog_digest_once();
  g_catalog_builds.fetch_add(1, std::memory_order_relaxed);
  auto sources = std::make_shared<SchemaSourceMap>();
  for (const CoreSchemaEntry& e : core_schema_entries()) {
    // Both texts start null; only the slot matching the entry's kind then gets a shared copy of
    // its text.
    SchemaText shapes;
    SchemaText ontology;
    (e.kind == SchemaDocumentKind::kShapes ? shapes : ontology) = std::make_shared<const std::string>(e.text);
    SchemaOrigin origin{std::string(e.name), digest, kCoreOriginTag};
    auto made = schema_source_new(core_schema_id(e.name, e.version), std::move(origin), std::move(shapes),
                                  std::move(ontology));
    auto* source = std::get_if<SchemaSource>(&made);
    if (source == nullptr) invariant_failed("closed core catalog entries always carry a document", e.name);
    // The id is copied before the source is moved into the map, since both emplace arguments come
    // from the same object.
    std::string id = source->id;
    sources->emplace(std::move(id), std::move(*source));
  }
  return CoreSchemaCatalog{std::move(sources), digest};
}

bool same_text(const SchemaText& a, const SchemaText& b) {
  // The same pointer, including both null, is equal at once; exactly one null is unequal;
  // otherwise the texts compare by content.
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

}  // namespace

std::span<const CoreSchemaEntry> core_schema_entries() {
  // A function-local static: built on the first call, with concurrent first callers waiting for
  // that build, then shared.
  static const std::vector<CoreSchemaEntry> entries = build_entries();
  return entries;
}

// For example, name catalog with version 1 gives core:catalog@1.
std::string core_schema_id(std::string_view name, std::uint32_t version) {
  std::string id = "core:";
  id += name;
  id += '@';
  id += std::to_string(version);
  return id;
}

bool operator==(const SchemaSource& a, const SchemaSource& b) {
  return a.id == b.id && a.origin == b.origin && same_text(a.shapes, b.shapes) &&
         same_text(a.ontology, b.ontology) && a.reserved == b.reserved && a.shapes_digest == b.shapes_digest &&
         a.ontology_digest == b.ontology_digest;
}

std::variant<SchemaSource, std::string> schema_source_new(std::string id, SchemaOrigin origin,
                                                          SchemaText shapes, SchemaText ontology) {
  if (!shapes && !ontology) return std::string(kSchemaSourceNeedsDocument);
  SchemaSource source;
  source.id = std::move(id);
  source.origin = std::move(origin);
  // Digests are taken before the texts are moved into the source below; after the move the
  // parameters would be null.
  if (shapes) source.shapes_digest = ov::mp::sha256(*shapes);
  if (ontology) source.ontology_digest = ov::mp::sha256(*ontology);
  source.shapes = std::move(shapes);
  source.ontology = std::move(ontology);
  source.reserved = 0;
  return source;
}

const SchemaDigest& catalog_digest_once() {
  static const SchemaDigest digest = compute_catalog_digest();
  return digest;
}

const CoreSchemaCatalog& catalog_once() {
  static const CoreSchemaCatalog catalog = build_catalog();
  return catalog;
}

CoreCatalogBuildCounts core_catalog_build_counts() {
  return {g_digest_builds.load(std::memory_order_relaxed), g_catalog_builds.load(std::memory_order_relaxed)};
}

// Shares the catalog's map by pointer; nothing is copied until put.
SchemaRegistry::SchemaRegistry() : sources_(catalog_once().sources) {}

const SchemaSource* SchemaRegistry::find(std::string_view id) const {
  const auto it = sources_->find(id);
  return it == sources_->end() ? nullptr : &it->second;
}

void SchemaRegistry::put(SchemaSource source) {
  // Copy-on-write: the current map is copied whole, changed and swapped in, so registries still
  // sharing the old map are unaffected.
  auto next = std::make_shared<SchemaSourceMap>(*sources_);
  std::string id = source.id;
  next->insert_or_assign(std::move(id), std::move(source));
  sources_ = std::move(next);
}

}  // namespace ov::engine
