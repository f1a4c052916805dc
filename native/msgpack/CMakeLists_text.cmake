# text.cpp: UTF-8 validation, Rust-compatible string quoting and float display.
# Its Unicode property tables are generated at build time from the system's
# Unicode Character Database (Debian package `unicode-data`).
find_file(ORVANE_UNICODE_DATA UnicodeData.txt PATHS /usr/share/unicode NO_DEFAULT_PATH)
find_file(ORVANE_DERIVED_CORE_PROPERTIES DerivedCoreProperties.txt PATHS /usr/share/unicode NO_DEFAULT_PATH)
if(NOT ORVANE_UNICODE_DATA OR NOT ORVANE_DERIVED_CORE_PROPERTIES)
  message(FATAL_ERROR
    "UnicodeData.txt and DerivedCoreProperties.txt are needed in /usr/share/unicode "
    "to generate the Unicode tables; install them with: apt-get install unicode-data")
endif()
if(NOT Python_EXECUTABLE)
  find_package(Python COMPONENTS Interpreter REQUIRED)
endif()

set(ORVANE_UNICODE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../../tools/gen_unicode_tables.py)
set(ORVANE_UNICODE_TABLES ${CMAKE_CURRENT_BINARY_DIR}/unicode_tables.inc)
add_custom_command(
  OUTPUT ${ORVANE_UNICODE_TABLES}
  COMMAND ${Python_EXECUTABLE} ${ORVANE_UNICODE_GENERATOR}
          ${ORVANE_UNICODE_DATA} ${ORVANE_DERIVED_CORE_PROPERTIES} ${ORVANE_UNICODE_TABLES}
  DEPENDS ${ORVANE_UNICODE_GENERATOR} ${ORVANE_UNICODE_DATA} ${ORVANE_DERIVED_CORE_PROPERTIES}
  COMMENT "Generating Unicode tables for text.cpp"
  VERBATIM)

# Listing the generated file as a source makes the target build it first.
target_sources(ov_msgpack PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text.cpp ${ORVANE_UNICODE_TABLES})
target_include_directories(ov_msgpack PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
