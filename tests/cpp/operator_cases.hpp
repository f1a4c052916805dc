// What the query-operator tests over codec_test_support.hpp share: a value
// tagged by its variant name, and cases whose accepted output is read again.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "codec_test_support.hpp"

namespace ov::codec::testing {

// The one-entry map from a variant name to its body.
inline std::string tagged(std::string_view name, std::string body) { return map({{S(name), std::move(body)}}); }

// Each case, and each accepted output read once more: written output reads back to itself.
inline void check_cases(const Type& t, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    check(t, c);
    if (c.want.ok) check(t, {c.name + ", read again", c.want.text, c.want});
  }
}

}  // namespace ov::codec::testing
