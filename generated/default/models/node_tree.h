#pragma once
// The scene graph's node tree, as far as the node-tree table needs it: built in
// a 420-byte block that the caller owns, and destroyed without freeing it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kNodeTreeSize = 420;

// Constructs a tree in `memory` (kNodeTreeSize bytes) and returns it.
uint32_t ConstructNodeTree(Guest& g, uint32_t memory);
// Runs the destructor of the tree's transform-node part (one word into the
// tree); frees nothing.
void DestroyNodeTree(Guest& g, uint32_t tree);

}  // namespace title
