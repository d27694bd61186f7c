#pragma once
// Definition files as the values their readers take, in order: a transform
// tree's nodes, the ramped triple that controls a node, and a scene light.

#include <string>
#include <vector>

namespace test {

using Tokens = std::vector<std::string>;

inline void Append(Tokens& to, const Tokens& more) { to.insert(to.end(), more.begin(), more.end()); }

// A ramped value at `value`: speed, limits, rates, bounds and direction follow.
inline Tokens Ramp(const std::string& value) {
    return {"ramp", value, "0", "1", "0.01", "0.02", "-1000", "1000", "1"};
}

// A controller of kind 0: rotated about X by `angle_x` and placed at `translation`.
inline Tokens Triple(const std::string& angle_x, const std::string& translation) {
    Tokens t{"0", "param", "0"};
    Append(t, Ramp(angle_x));
    Append(t, Ramp("0"));
    Append(t, Ramp("0"));
    t.push_back(translation);
    return t;
}

// A node: name, flag word, children, then the controller (none when empty).
inline Tokens Node(int flags, const std::vector<Tokens>& children, const Tokens& controller = {}) {
    Tokens t{"node", std::to_string(flags), std::to_string(children.size())};
    for (const Tokens& child : children) Append(t, child);
    t.push_back(controller.empty() ? "0" : "1");
    Append(t, controller);
    return t;
}

struct LightTokens {
    std::string name = "light";
    std::string kind = "point";
    std::string colour_a = "1 0.5 0.25 1";
    std::string colour_b = "0 0 0 1";
    std::string position = "0 5 0 1";
    std::string direction = "0 -1 0 0";
    std::string parameter = "1";
    std::string vector_c = "0 0 0 0";
    std::string vector_d = "1 0 0 1";
    std::string scalar = "0.5";
    Tokens tree = Node(2, {});
};

inline Tokens Light(const LightTokens& l) {
    Tokens t{l.name,      l.kind,      l.colour_a, l.colour_b, l.position,
             l.direction, l.parameter, l.vector_c, l.vector_d, l.scalar};
    Append(t, l.tree);
    return t;
}

}  // namespace test
