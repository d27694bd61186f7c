// The presentation's props and overlays: the net, the crowd's camera flash, a spare
// backboard, a banner and a streamer, the shot clock (whose skeleton the side
// figures pose on), and the overlays' models, each a one-bone skeleton with a
// clip of its own length, which ends the overlay when it has played.

#include <string>

#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/figure_rig.h"
#include "tools/demo_game/model_shapes.h"

namespace demo_game {

namespace {

// The overlays' skeleton: one bone, which their clips scale.
hx::Skeleton OverlaySkeleton() {
    hx::Skeleton skeleton;
    skeleton.bones.push_back(hx::Bone{"root", -1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
    return skeleton;
}

hx::Material Panel(const char* name, int panel) {
    hx::Material m;
    m.name = name;
    m.texture = "panel_" + std::to_string(panel) + ".tga";
    return m;
}

}  // namespace

hx::Model PropModel(const std::string& kind) {
    MeshBuilder b;
    hx::Model model;
    if (kind == "net") {
        b.UseBothSides(true);
        b.Cylinder({0, -0.42f, 0}, 0.15f, 0.225f, 0.42f, 12, false);
        model.materials = {Panel(kind.c_str(), 13)};
    } else if (kind == "flash") {
        // A camera's flash in the crowd: a small star of two crossed quads.
        b.UseBothSides(true);
        b.Quad({-0.12f, -0.12f, 0}, {0.12f, -0.12f, 0}, {0.12f, 0.12f, 0}, {-0.12f, 0.12f, 0});
        b.Quad({0, -0.12f, -0.12f}, {0, -0.12f, 0.12f}, {0, 0.12f, 0.12f}, {0, 0.12f, -0.12f});
        model.materials = {Panel(kind.c_str(), 13)};
    } else if (kind == "backboard") {
        b.Box({0, 0, 0}, {0.03f, 0.525f, 0.9f});
        // Bound under the court's textures: white glass.
        hx::Material glass;
        glass.name = "glass";
        glass.texture = "court_2.tga";
        model.materials = {glass};
    } else if (kind == "banner" || kind == "streamer") {
        b.UseBothSides(true);
        b.Quad({-1, 0, 0}, {1, 0, 0}, {1, kind == "banner" ? 1.0f : 0.2f, 0}, {-1, kind == "banner" ? 1.0f : 0.2f, 0});
        model.materials = {Panel(kind.c_str(), kind == "banner" ? 3 : 5)};
    } else {  // the shot clock
        b.Box({0, 0, 0}, {0.4f, 0.25f, 0.2f});
        model.materials = {Panel("clock", 11)};
    }
    model.groups.push_back({{b.Part(kind, hx::VertexKind::kPositionNormalUv)}});
    // The props are drawn as overlays (and the last three in scenes too),
    // posed by the overlay's own model: the same one-bone skeleton, so the
    // pose an overlay sends fills every bone the drawn prop has. The shot
    // clock keeps the figures' skeleton, which the side figures pose on.
    model.skeletons.push_back(kind == "shotclock" ? FigureSkeleton() : OverlaySkeleton());
    return model;
}

hx::Model OverlayModel(const std::string& name, float seconds) {
    hx::Model model;
    model.skeletons.push_back(OverlaySkeleton());
    // Overlays step their clips in seconds.
    const int end = int(seconds + 0.5f);
    hx::Clip clip;
    clip.name = name;
    clip.channels.push_back({"root", {{'S', {{0, {0.2f, 0.2f, 0.2f}}, {1, {1, 1, 1}}, {end, {1, 1, 1}}}}}});
    model.clips.push_back(clip);
    return model;
}

}  // namespace demo_game
