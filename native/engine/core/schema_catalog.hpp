// The core schema catalog: 42 ontology and shape documents carried by every graph.
//
// The catalog is closed: its table (names, kinds, versions, order) is fixed
// here and its Turtle texts are embedded in the library (native/engine/schemas).
// It is built at most once per process, on first use: first the framed catalog
// digest, then the map from source id to `SchemaSource`. Every graph's
// `SchemaRegistry` starts as a copy of that map; copies share the immutable
// map and the document texts by reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "msgpack/digest.hpp"

namespace ov::engine {

using SchemaDigest = ov::mp::Digest32;
// A document text shared between the catalog and every copy of it.
using SchemaText = std::shared_ptr<const std::string>;

enum class SchemaDocumentKind : std::uint8_t { kOntology, kShapes };

// One row of the catalog table; the entry carries exactly one document.
struct CoreSchemaEntry {
  std::string_view name;
  SchemaDocumentKind kind;
  std::uint32_t version;
  std::string_view text;  // the embedded Turtle document
};

inline constexpr std::size_t kCoreSchemaCount = 42;
inline constexpr std::size_t kCoreCatalogDigestFields = 4 * kCoreSchemaCount;  // 168
inline constexpr std::string_view kCoreCatalogDigestDomain = "ov/core-schema-catalog/v1";
inline constexpr std::string_view kSchemaSourceNeedsDocument =
    "a schema source needs shapes, ontology, or both";
inline constexpr std::uint32_t kCoreOriginTag = 1;

// The 42 entries in table order (catalog, foundation, capability, ...).
std::span<const CoreSchemaEntry> core_schema_entries();

// "core:{name}@{version}".
std::string core_schema_id(std::string_view name, std::uint32_t version);

struct SchemaOrigin {
  std::string name;
  SchemaDigest catalog_digest{};
  std::uint32_t tag = kCoreOriginTag;  // constant 1 for core sources

  friend bool operator==(const SchemaOrigin&, const SchemaOrigin&) = default;
};

struct SchemaSource {
  std::string id;
  SchemaOrigin origin;
  SchemaText shapes;    // null when absent
  SchemaText ontology;  // null when absent
  std::uint64_t reserved = 0;
  std::optional<SchemaDigest> shapes_digest;    // SHA-256 of the shapes text, present exactly with it
  std::optional<SchemaDigest> ontology_digest;  // SHA-256 of the ontology text, present exactly with it

  // Field by field; texts compare by content.
  friend bool operator==(const SchemaSource& a, const SchemaSource& b);
};

// Makes a source from its documents, computing the digest of each present
// text; refuses with kSchemaSourceNeedsDocument when both are absent.
std::variant<SchemaSource, std::string> schema_source_new(std::string id, SchemaOrigin origin,
                                                          SchemaText shapes, SchemaText ontology);

// Ordered by the bytes of the ids.
using SchemaSourceMap = std::map<std::string, SchemaSource, std::less<>>;

struct CoreSchemaCatalog {
  std::shared_ptr<const SchemaSourceMap> sources;  // 42 entries, never changed
  SchemaDigest digest{};
};

// The framed SHA-256 over the table (domain kCoreCatalogDigestDomain, four
// fields per entry in table order); computed once per process.
const SchemaDigest& catalog_digest_once();
// The catalog; built once per process (after the digest). Concurrent first
// callers wait for the one build; later calls read it without locking.
const CoreSchemaCatalog& catalog_once();

// How many times each once-only build has run in this process (0 or 1).
struct CoreCatalogBuildCounts {
  std::uint32_t digest = 0;
  std::uint32_t catalog = 0;
};
CoreCatalogBuildCounts core_catalog_build_counts();

// The schema registry of one graph: at creation a copy of the whole catalog.
// Copies are cheap: the map is immutable and shared; a change makes a new map.
class SchemaRegistry {
 public:
  SchemaRegistry();  // the 42 core sources

  std::size_t size() const { return sources_->size(); }
  const SchemaSource* find(std::string_view id) const;
  const SchemaSourceMap& sources() const { return *sources_; }
  SchemaSourceMap::const_iterator begin() const { return sources_->begin(); }
  SchemaSourceMap::const_iterator end() const { return sources_->end(); }

  // Adds or replaces the source under its id, in this registry only.
  void put(SchemaSource source);

  friend bool operator==(const SchemaRegistry& a, const SchemaRegistry& b) {
    return a.sources_ == b.sources_ || *a.sources_ == *b.sources_;
  }

 private:
  std::shared_ptr<const SchemaSourceMap> sources_;
};

}  // namespace ov::engine
