// The match events' camera. An event's pass draws from its camera object's
// view; without one it would have no view at all. The camera stands where the
// frame view's default eye stands and tilts down by its default angle, so the
// court shows under the event's caption.

#include <cmath>

#include "tools/demo_game/demo_models.h"

namespace demo_game {

namespace {

constexpr const char* kCameraBone = "camera";
// The default view's eye (0, 8, -30) and its angle down, in view units; the
// event view scales the bone's place by 0.01, so the bone stands 100 times as far.
constexpr float kEyeY = 8.0f, kEyeZ = -30.0f, kAngle = 0.25f;
constexpr float kPlaceScale = 100.0f;
constexpr int kClipLength = 30;  // key units: the clip holds one place

}  // namespace

hx::Model EventCameraModel() {
    hx::Model model;
    hx::Skeleton skeleton;
    skeleton.bones.push_back(hx::Bone{kCameraBone, -1});
    model.skeletons.push_back(skeleton);
    return model;
}

hx::Model EventCameraClip() {
    // The inverse of the default view (a move by minus the eye, then a turn
    // about x): rows of the turn back, then the eye. Row vectors.
    const float c = std::cos(kAngle), s = std::sin(kAngle);
    const std::vector<float> world = {
        1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, kEyeY * kPlaceScale, kEyeZ * kPlaceScale, 1};
    hx::Channel channel;
    channel.target = kCameraBone;
    channel.tracks.push_back(hx::Track{'M', {{0, world}, {kClipLength, world}}});
    hx::Model model;
    model.clips.push_back(hx::Clip{kEventCameraClip, {channel}});
    return model;
}

}  // namespace demo_game
