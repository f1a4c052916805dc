/*
 * Builds the schema of record contracts. A record contract maps field names to field contracts,
 * and each field contract holds a required flag and a list of JSON value type names.
 */
#include "protocol/common/contract.hpp"

namespace ov::protocol {

using namespace ov::codec;

namespace {

// Seven unit variants, one per JSON value kind, each written by its lower-case name.
constexpr Variant kJsonValueTypes[] = {
    {"null", "Null"}, {"boolean", "Boolean"}, {"integer", "Integer"}, {"number", "Number"},
    {"string", "String"}, {"array", "Array"}, {"object", "Object"}};
constexpr Type t_json_value_type{K::Enum, nullptr, 0, {}, nullptr, &kJsonValueType};
constexpr Type t_json_value_types{K::List, &t_json_value_type};
// Points at kFieldContract, which is defined further down, so the map type can be built before the
// record exists.
constexpr Type t_field_contract{K::Record, nullptr, 0, {}, &kFieldContract};
constexpr Type t_field_contracts{K::StrMap, &t_field_contract};

constexpr Field kFieldContractFields[] = {{"required", &t_bool}, {"types", &t_json_value_types}};
constexpr Field kRecordContractFields[] = {{"fields", &t_field_contracts}};

}  // namespace

constinit const Enum kJsonValueType{"JsonValueType", Repr::External, {}, {}, kJsonValueTypes};
constinit const Record kFieldContract{"FieldContract", {}, kFieldContractFields};
constinit const Record kRecordContract{"RecordContract", {}, kRecordContractFields};
constinit const Type t_record_contract{K::Record, nullptr, 0, {}, &kRecordContract};

}  // namespace ov::protocol
