// Agent components: the reference to a published component that other domains
// carry, and the kind of component it names.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::component {

// TemplateParamKind: the 21 component kinds, unit variants written as their names.
extern const codec::Enum kTemplateParamKind;
extern const codec::Type t_template_param_kind;

// ComponentDependency: component_id, kind, definition_digest (all required).
extern const codec::Record kComponentDependency;
extern const codec::Type t_component_dependency;

}  // namespace ov::protocol::component
