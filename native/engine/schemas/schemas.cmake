# The core schema documents: every *.ttl beside this file is embedded byte for
# byte into ov_engine_core through a generated source (embed_schemas.py).
# Included from native/engine/CMakeLists.txt after ov_engine_core is defined.
file(GLOB ORVANE_CORE_SCHEMA_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.ttl)
list(SORT ORVANE_CORE_SCHEMA_FILES)
set(ORVANE_CORE_SCHEMA_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/core_schema_texts.cpp)
add_custom_command(
  OUTPUT ${ORVANE_CORE_SCHEMA_SOURCE}
  COMMAND ${Python_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/embed_schemas.py
          ${ORVANE_CORE_SCHEMA_SOURCE} ${ORVANE_CORE_SCHEMA_FILES}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed_schemas.py ${ORVANE_CORE_SCHEMA_FILES}
  COMMENT "Embedding the core schema documents"
  VERBATIM
)
target_sources(ov_engine_core PRIVATE ${ORVANE_CORE_SCHEMA_SOURCE})
