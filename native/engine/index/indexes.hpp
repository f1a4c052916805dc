// The derived indexes of one graph: the index registry with its plugins, the
// label index, the property-value index and the vector store with its ANN slot.
// A GraphRecord holds IndexRegistry, LabelIndexState, PropertyIndexState and
// VectorState by value; each is built empty by its default constructor.
#pragma once

#include "engine/index/label_index.hpp"
#include "engine/index/property_index.hpp"
#include "engine/index/registry.hpp"
#include "engine/index/vector_index.hpp"
