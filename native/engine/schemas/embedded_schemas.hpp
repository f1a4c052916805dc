// The core schema documents compiled into the library: every *.ttl file of
// native/engine/schemas, embedded byte for byte at build time by
// embed_schemas.py (see schemas.cmake).
#pragma once

#include <span>
#include <string_view>

namespace ov::engine::schemas {

struct EmbeddedSchemaFile {
  std::string_view name;  // the file name without ".ttl"
  std::string_view text;  // the file's bytes
};

// All embedded files, ordered by name. Defined in the generated source.
std::span<const EmbeddedSchemaFile> embedded_schema_files() noexcept;

}  // namespace ov::engine::schemas
