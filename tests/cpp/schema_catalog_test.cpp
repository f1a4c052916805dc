#include "engine/core/schema_catalog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "msgpack/digest.hpp"

namespace ov::engine {
namespace {

using Kind = SchemaDocumentKind;

struct Row {
  const char* name;
  Kind kind;
};

// The catalog table as the engine documents it, in table order.
const Row kExpected[] = {
    {"catalog", Kind::kOntology},
    {"foundation", Kind::kOntology},
    {"capability", Kind::kOntology},
    {"archimate", Kind::kOntology},
    {"enterprise", Kind::kOntology},
    {"governance-shapes", Kind::kShapes},
    {"a2a", Kind::kOntology},
    {"action", Kind::kOntology},
    {"argumentation", Kind::kOntology},
    {"calendar", Kind::kOntology},
    {"company", Kind::kOntology},
    {"company_infra", Kind::kOntology},
    {"concepts", Kind::kOntology},
    {"documentation", Kind::kOntology},
    {"energy_geopolitics", Kind::kOntology},
    {"government", Kind::kOntology},
    {"harness", Kind::kOntology},
    {"hr", Kind::kOntology},
    {"identity", Kind::kOntology},
    {"infrastructure", Kind::kOntology},
    {"medical", Kind::kOntology},
    {"native_source_connector", Kind::kOntology},
    {"orchestration", Kind::kOntology},
    {"personal", Kind::kOntology},
    {"process_intelligence", Kind::kOntology},
    {"sdd", Kind::kOntology},
    {"sdlc_lifecycle", Kind::kOntology},
    {"software", Kind::kOntology},
    {"system", Kind::kOntology},
    {"trm", Kind::kOntology},
    {"life", Kind::kOntology},
    {"environment", Kind::kOntology},
    {"nutrition", Kind::kOntology},
    {"world-model-shapes", Kind::kShapes},
    {"swarm-topology", Kind::kOntology},
    {"swarm-topology-shapes", Kind::kShapes},
    {"finance", Kind::kOntology},
    {"finance-shapes", Kind::kShapes},
    {"worldview", Kind::kOntology},
    {"temporal-shapes", Kind::kShapes},
    {"virtual-graph", Kind::kOntology},
    {"virtual-graph-shapes", Kind::kShapes},
};

std::filesystem::path schema_dir() {
  return std::filesystem::path(ORVANE_SOURCE_DIR) / "native" / "engine" / "schemas";
}

// The document's bytes as stored in the source tree; empty optional when unreadable.
std::optional<std::string> read_file(const std::string& name) {
  std::ifstream in(schema_dir() / (name + ".ttl"), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::string be(std::uint64_t v, int width) {
  std::string out;
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

std::string raw(const ov::mp::Digest32& d) { return std::string(reinterpret_cast<const char*>(d.data()), d.size()); }

TEST(SchemaCatalogTable, HasTheFortyTwoEntriesInOrder) {
  const auto entries = core_schema_entries();
  ASSERT_EQ(entries.size(), std::size(kExpected));
  ASSERT_EQ(entries.size(), kCoreSchemaCount);
  std::size_t shapes = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, kExpected[i].name) << i;
    EXPECT_EQ(entries[i].kind, kExpected[i].kind) << i;
    EXPECT_EQ(entries[i].version, 1u) << i;
    EXPECT_FALSE(entries[i].text.empty()) << i;
    if (entries[i].kind == Kind::kShapes) ++shapes;
  }
  EXPECT_EQ(shapes, 6u);
}

TEST(SchemaCatalogTable, EmbeddedTextsEqualTheSourceFilesByteForByte) {
  for (const auto& e : core_schema_entries()) {
    const auto file = read_file(std::string(e.name));
    ASSERT_TRUE(file.has_value()) << "cannot read " << (schema_dir() / (std::string(e.name) + ".ttl"));
    EXPECT_EQ(e.text, *file) << e.name;
    // Every document opens with its prefix declarations.
    EXPECT_EQ(e.text.substr(0, 8), "@prefix ") << e.name;
  }
}

TEST(SchemaCatalogIds, FollowTheCoreIdForm) {
  struct Case {
    std::string_view name;
    std::uint32_t version;
    const char* id;
  };
  const Case cases[] = {
      {"catalog", 1, "core:catalog@1"},
      {"virtual-graph-shapes", 1, "core:virtual-graph-shapes@1"},
      {"x", 0, "core:x@0"},
      {"x", 4294967295u, "core:x@4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(core_schema_id(c.name, c.version), c.id);
}

TEST(SchemaCatalog, MapIsOrderedByIdBytesAndCarriesEverySource) {
  const CoreSchemaCatalog& catalog = catalog_once();
  ASSERT_NE(catalog.sources, nullptr);
  const SchemaSourceMap& map = *catalog.sources;
  ASSERT_EQ(map.size(), 42u);

  std::vector<std::string> ids;
  for (const auto& row : kExpected) ids.push_back(std::string("core:") + row.name + "@1");
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> keys;
  for (const auto& [id, source] : map) keys.push_back(id);
  EXPECT_EQ(keys, ids);
  EXPECT_EQ(keys.front(), "core:a2a@1");
  EXPECT_EQ(keys.back(), "core:worldview@1");
  // '-' sorts before '@', so the shapes follow-on precedes its ontology.
  const auto pos = [&](const char* id) { return std::find(keys.begin(), keys.end(), id) - keys.begin(); };
  EXPECT_LT(pos("core:virtual-graph-shapes@1"), pos("core:virtual-graph@1"));
  EXPECT_LT(pos("core:world-model-shapes@1"), pos("core:worldview@1"));

  for (const auto& row : kExpected) {
    const std::string id = std::string("core:") + row.name + "@1";
    const auto it = map.find(id);
    ASSERT_NE(it, map.end()) << id;
    const SchemaSource& s = it->second;
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.origin.name, row.name);
    EXPECT_EQ(s.origin.catalog_digest, catalog.digest) << id;
    EXPECT_EQ(s.origin.tag, 1u);
    EXPECT_EQ(s.reserved, 0u);
    const bool is_shapes = row.kind == Kind::kShapes;
    EXPECT_EQ(is_shapes, std::string_view(row.name).ends_with("-shapes")) << id;
    EXPECT_EQ(s.shapes != nullptr, is_shapes) << id;
    EXPECT_EQ(s.ontology != nullptr, !is_shapes) << id;
    EXPECT_EQ(s.shapes_digest.has_value(), is_shapes) << id;
    EXPECT_EQ(s.ontology_digest.has_value(), !is_shapes) << id;
  }
}

TEST(SchemaCatalog, PerDocumentDigestIsSha256OfTheText) {
  const SchemaSourceMap& map = *catalog_once().sources;
  for (const auto& row : kExpected) {
    const auto file = read_file(row.name);
    ASSERT_TRUE(file.has_value()) << row.name;
    const SchemaSource& s = map.at(std::string("core:") + row.name + "@1");
    const SchemaText& text = row.kind == Kind::kShapes ? s.shapes : s.ontology;
    const auto& digest = row.kind == Kind::kShapes ? s.shapes_digest : s.ontology_digest;
    ASSERT_NE(text, nullptr) << row.name;
    ASSERT_TRUE(digest.has_value()) << row.name;
    EXPECT_EQ(*text, *file) << row.name;
    EXPECT_EQ(ov::mp::hex_lower(*digest), ov::mp::hex_lower(ov::mp::sha256(*file))) << row.name;
  }
}

TEST(SchemaCatalog, CatalogDigestMatchesAnIndependentFraming) {
  // The framed message assembled by hand from the files in the source tree:
  // for each entry in table order: name, u32be(version), shapes field, ontology field,
  // where a document field is 0x00 when absent, else 0x01 ‖ SHA-256(text).
  const std::string domain = "ov/core-schema-catalog/v1";
  std::vector<std::string> fields;
  for (const auto& row : kExpected) {
    const auto file = read_file(row.name);
    ASSERT_TRUE(file.has_value()) << row.name;
    const std::string present = std::string(1, '\x01') + raw(ov::mp::sha256(*file));
    const std::string absent(1, '\0');
    fields.push_back(row.name);
    fields.push_back(std::string("\x00\x00\x00\x01", 4));
    fields.push_back(row.kind == Kind::kShapes ? present : absent);
    fields.push_back(row.kind == Kind::kOntology ? present : absent);
  }
  ASSERT_EQ(fields.size(), 168u);
  std::string message = "ov/framed-sha256/v1";
  message.push_back('\0');
  message += be(domain.size(), 4);
  message += domain;
  message += be(fields.size(), 4);
  for (const auto& f : fields) {
    message += be(f.size(), 8);
    message += f;
  }
  const std::string expected = ov::mp::hex_lower(ov::mp::sha256(message));
  EXPECT_EQ(ov::mp::hex_lower(catalog_digest_once()), expected);
  EXPECT_EQ(ov::mp::hex_lower(catalog_once().digest), expected);
}

TEST(SchemaCatalog, IsBuiltOncePerProcess) {
  const CoreSchemaCatalog& a = catalog_once();
  const CoreSchemaCatalog& b = catalog_once();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.sources.get(), b.sources.get());
  EXPECT_EQ(&catalog_digest_once(), &catalog_digest_once());
  (void)SchemaRegistry();
  const auto counts = core_catalog_build_counts();
  EXPECT_EQ(counts.digest, 1u);
  EXPECT_EQ(counts.catalog, 1u);
}

// Runs in a fresh process: nothing has touched the catalog yet.
[[noreturn]] void concurrent_first_use_then_exit() {
  auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::_Exit(1);
  };
  const auto before = core_catalog_build_counts();
  if (before.digest != 0 || before.catalog != 0) fail("catalog built before first use");
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<const CoreSchemaCatalog*> seen(kThreads, nullptr);
  std::vector<const SchemaSourceMap*> maps(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      if (t % 2 == 0) {
        seen[t] = &catalog_once();
      } else {
        const SchemaRegistry registry;
        maps[t] = &registry.sources();
        seen[t] = &catalog_once();
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto after = core_catalog_build_counts();
  if (after.digest != 1 || after.catalog != 1) fail("a once-only build ran more than once");
  for (int t = 0; t < kThreads; ++t) {
    if (seen[t] != seen[0]) fail("threads saw different catalogs");
    if (maps[t] != nullptr && maps[t] != seen[0]->sources.get()) fail("a registry did not share the catalog map");
  }
  if (seen[0]->sources->size() != 42) fail("catalog incomplete");
  std::_Exit(0);
}

TEST(SchemaCatalogDeathTest, ConcurrentFirstUseBuildsOnce) {
  // The threadsafe style re-runs the test binary, so the child starts with no catalog.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(concurrent_first_use_then_exit(), ::testing::ExitedWithCode(0), "");
}

TEST(SchemaSourceNew, RefusesWithoutDocumentsAndDigestsWhatIsPresent) {
  const auto text = [](const char* s) { return std::make_shared<const std::string>(s); };
  struct Case {
    const char* label;
    SchemaText shapes;
    SchemaText ontology;
  };
  const Case cases[] = {
      {"neither", nullptr, nullptr},
      {"shapes only", text("@prefix sh: <http://www.w3.org/ns/shacl#> ."), nullptr},
      {"ontology only", nullptr, text("@prefix owl: <http://www.w3.org/2002/07/owl#> .")},
      {"both", text("s"), text("o")},
      {"empty texts count as present", text(""), text("")},
  };
  for (const auto& c : cases) {
    SchemaOrigin origin{"x", {}, 1};
    auto made = schema_source_new("core:x@1", origin, c.shapes, c.ontology);
    if (!c.shapes && !c.ontology) {
      ASSERT_TRUE(std::holds_alternative<std::string>(made)) << c.label;
      EXPECT_EQ(std::get<std::string>(made), "a schema source needs shapes, ontology, or both");
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<SchemaSource>(made)) << c.label;
    const SchemaSource& s = std::get<SchemaSource>(made);
    EXPECT_EQ(s.id, "core:x@1");
    EXPECT_EQ(s.origin, origin);
    EXPECT_EQ(s.reserved, 0u);
    EXPECT_EQ(s.shapes.get(), c.shapes.get()) << c.label;      // shared, not copied
    EXPECT_EQ(s.ontology.get(), c.ontology.get()) << c.label;
    EXPECT_EQ(s.shapes_digest.has_value(), c.shapes != nullptr) << c.label;
    EXPECT_EQ(s.ontology_digest.has_value(), c.ontology != nullptr) << c.label;
    if (c.shapes) {
      EXPECT_EQ(*s.shapes_digest, ov::mp::sha256(*c.shapes)) << c.label;
    }
    if (c.ontology) {
      EXPECT_EQ(*s.ontology_digest, ov::mp::sha256(*c.ontology)) << c.label;
    }
  }
  // The empty text has the digest of the empty string.
  auto empty = std::get<SchemaSource>(schema_source_new("e", {}, nullptr, text("")));
  EXPECT_EQ(ov::mp::hex_lower(*empty.ontology_digest),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SchemaRegistry, NewGraphRegistryEqualsTheCatalog) {
  const SchemaRegistry registry;
  const SchemaSourceMap& catalog = *catalog_once().sources;
  ASSERT_EQ(registry.size(), 42u);
  EXPECT_TRUE(registry.sources() == catalog);
  auto it = registry.begin();
  for (const auto& [id, source] : catalog) {
    ASSERT_NE(it, registry.end());
    EXPECT_EQ(it->first, id);
    EXPECT_TRUE(it->second == source) << id;
    ++it;
  }
  EXPECT_EQ(it, registry.end());
  for (const auto& row : kExpected) {
    const std::string id = std::string("core:") + row.name + "@1";
    const SchemaSource* found = registry.find(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->origin.name, row.name);
  }
  for (const char* missing : {"", "core:catalog@2", "core:catalog", "catalog", "core:Catalog@1"}) {
    EXPECT_EQ(registry.find(missing), nullptr) << missing;
  }
}

TEST(SchemaRegistry, CopiesShareTheDocuments) {
  const SchemaRegistry first;
  const SchemaRegistry second;
  const SchemaRegistry copied = first;  // NOLINT(performance-unnecessary-copy-initialization)
  const SchemaSourceMap& catalog = *catalog_once().sources;
  for (const auto& [id, source] : catalog) {
    for (const SchemaRegistry* r : {&first, &second, &copied}) {
      const SchemaSource* s = r->find(id);
      ASSERT_NE(s, nullptr) << id;
      EXPECT_EQ(s->shapes.get(), source.shapes.get()) << id;
      EXPECT_EQ(s->ontology.get(), source.ontology.get()) << id;
    }
  }
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(first == copied);
}

TEST(SchemaRegistry, ChangesStayInTheRegistryThatMadeThem) {
  SchemaRegistry a;
  SchemaRegistry b = a;
  const SchemaSource before = *a.find("core:catalog@1");

  auto added = std::get<SchemaSource>(
      schema_source_new("user:extra@1", {"extra", {}, 1}, nullptr, std::make_shared<const std::string>("x")));
  b.put(added);
  auto replaced = before;
  replaced.reserved = 7;
  b.put(replaced);

  EXPECT_EQ(a.size(), 42u);
  EXPECT_EQ(b.size(), 43u);
  EXPECT_EQ(a.find("user:extra@1"), nullptr);
  ASSERT_NE(b.find("user:extra@1"), nullptr);
  EXPECT_TRUE(*b.find("user:extra@1") == added);
  EXPECT_EQ(a.find("core:catalog@1")->reserved, 0u);
  EXPECT_EQ(b.find("core:catalog@1")->reserved, 7u);
  EXPECT_TRUE(*a.find("core:catalog@1") == before);
  EXPECT_FALSE(a == b);
  // The catalog itself and fresh registries are untouched.
  EXPECT_EQ(catalog_once().sources->size(), 42u);
  EXPECT_EQ(catalog_once().sources->at("core:catalog@1").reserved, 0u);
  EXPECT_TRUE(SchemaRegistry() == a);
  // Unchanged sources are still shared with the catalog after the change.
  EXPECT_EQ(b.find("core:foundation@1")->ontology.get(),
            catalog_once().sources->at("core:foundation@1").ontology.get());
}

TEST(SchemaSourceEquality, ComparesTextsByContent) {
  const SchemaSource& original = catalog_once().sources->at("core:life@1");
  SchemaSource same_content = original;
  same_content.ontology = std::make_shared<const std::string>(*original.ontology);
  EXPECT_TRUE(same_content == original);
  struct Change {
    const char* label;
    void (*apply)(SchemaSource&);
  };
  const Change changes[] = {
      {"id", [](SchemaSource& s) { s.id += "x"; }},
      {"origin name", [](SchemaSource& s) { s.origin.name += "x"; }},
      {"origin digest", [](SchemaSource& s) { s.origin.catalog_digest[0] ^= 1; }},
      {"origin tag", [](SchemaSource& s) { s.origin.tag = 2; }},
      {"text", [](SchemaSource& s) { s.ontology = std::make_shared<const std::string>(*s.ontology + " "); }},
      {"text removed", [](SchemaSource& s) { s.ontology = nullptr; }},
      {"shapes added", [](SchemaSource& s) { s.shapes = std::make_shared<const std::string>(""); }},
      {"reserved", [](SchemaSource& s) { s.reserved = 1; }},
      {"ontology digest", [](SchemaSource& s) { (*s.ontology_digest)[31] ^= 1; }},
      {"shapes digest", [](SchemaSource& s) { s.shapes_digest = ov::mp::Digest32{}; }},
  };
  for (const auto& c : changes) {
    SchemaSource changed = original;
    c.apply(changed);
    EXPECT_FALSE(changed == original) << c.label;
  }
}

}  // namespace
}  // namespace ov::engine
