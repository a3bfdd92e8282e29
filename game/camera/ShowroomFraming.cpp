/*
 * Slides a camera so that a model fits a chosen part of the screen. Once a frame lateUpdate asks
 * goal for a position and eases towards it: goal picks the model and the open view, turnSphere
 * measures the model from its mesh corners, areaBetween turns panel rectangles into a free box,
 * and framingPosition solves for the camera's place. The camera's rotation and field of view are
 * only read. start must run first, because it records the home position that the camera returns
 * to.
 */
#include "game/camera/ShowroomFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRouter.h"
#include "game/camera/CameraMove.h"

namespace game {

namespace {

// Easing only creeps towards home, so the last stretch is closed by a jump.
constexpr float kHomeSnap = 1e-4f;  // metres: closer than this to home counts as home

template <class F>
void eachMesh(const engine::GameObject& o, F&& f) {
  // An inactive object hides its whole subtree, so the walk stops here.
  if (!o.activeInHierarchy()) return;
  if (auto* mr = o.getComponent<engine::MeshRenderer>(); mr && mr->enabled && mr->mesh) f(*mr);
  for (engine::Transform* ch : o.transform().children()) eachMesh(ch->gameObject(), f);
}

template <class F>
void eachCorner(const engine::MeshRenderer& mr, F&& f) {
  const glm::vec3 lo = mr.mesh->boundsMin(), hi = mr.mesh->boundsMax();
  const glm::mat4 m = mr.transform().worldMatrix();
  // The low three bits of i pick the x, y and z side: i = 5 gives high x, low y, high z. Corners
  // are transformed one by one, so a rotated or scaled mesh is still measured in world space.
  for (int i = 0; i < 8; ++i)
    f(glm::vec3(m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f)));
}

engine::Canvas* canvasOf(const engine::GameObject& o) {
  for (const engine::Transform* t = &o.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<engine::Canvas>()) return c;
  return nullptr;
}

}  // namespace

TurnSphere turnSphere(const engine::GameObject& model) {
  const glm::vec3 pivot = model.transform().position();
  // The bounds start inverted, so lo > hi afterwards means that no corner was visited.
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  eachMesh(model, [&](const engine::MeshRenderer& mr) {
    eachCorner(mr, [&](glm::vec3 p) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    });
  });
  if (lo > hi) return {pivot, 0.0f};
  // On the turn axis, so the same sphere holds the model at every yaw.
  TurnSphere s{{pivot.x, (lo + hi) * 0.5f, pivot.z}, 0.0f};
  // A second pass is needed because the radius is measured from the centre, whose height comes
  // from the first. Heights from 0 to 1.4 put the centre at 0.7, and a corner 1 across and 2 along
  // from the axis then gives a radius of about 2.34.
  eachMesh(model, [&](const engine::MeshRenderer& mr) {
    eachCorner(mr, [&](glm::vec3 p) { s.radius = std::max(s.radius, glm::distance(p, s.center)); });
  });
  return s;
}

glm::vec3 framingPosition(const glm::quat& cameraRotation, float fieldOfView, float aspect, const TurnSphere& sphere,
                          const ScreenBox& box, float fill) {
  // Work in angles from the view axis: a sphere seen from the camera spans
  // atan2(offset, depth) +- asin(radius / distance) along each screen axis,
  // and each axis depends only on that axis' offset and the depth.
  const float ty = std::tan(glm::radians(fieldOfView) * 0.5f), tx = ty * aspect;
  // Screen fractions become angles through the tangent: 0.5 to 1 with tanHalf 1 spans 0 to 45
  // degrees, so centre and half width are both 22.5 degrees, held in radians.
  auto span = [](float from, float to, float tanHalf) {
    const float a = std::atan((2.0f * from - 1.0f) * tanHalf), b = std::atan((2.0f * to - 1.0f) * tanHalf);
    return glm::vec2((a + b) * 0.5f, (b - a) * 0.5f);  // centre angle, half width
  };
  const glm::vec2 h = span(box.min.x, box.max.x, tx), v = span(box.min.y, box.max.y, ty);
  // The floor keeps the sines below from reaching zero for an empty box or a fill of 0.
  const float halfH = std::max(h.y * fill, 1e-3f), halfV = std::max(v.y * fill, 1e-3f);
  // The larger depth wins, so the sphere fits both ways. For a full square window, 60 degrees and
  // fill 0.9, the half angle is 27 degrees, and a radius of 2 needs a depth of about 4.4.
  const float depth =
      std::max(sphere.radius * std::cos(h.x) / std::sin(halfH), sphere.radius * std::cos(v.x) / std::sin(halfV));
  const glm::vec3 offset{depth * std::tan(h.x), depth * std::tan(v.x), depth};  // right, up, ahead
  // The camera looks along its +z with +y up and its +x on the screen's right.
  const glm::vec3 right = cameraRotation * glm::vec3(1, 0, 0), up = cameraRotation * glm::vec3(0, 1, 0),
                  ahead = cameraRotation * glm::vec3(0, 0, 1);
  return sphere.center - right * offset.x - up * offset.y - ahead * offset.z;
}

float ShowroomFraming::aspect() const {
  if (auto* router = engine::UiRouter::of(runtime())) {
    const glm::vec2 s = router->screen();
    if (s.x > 0 && s.y > 0) return s.x / s.y;
  }
  return engine::Canvas::kReferenceWidth / engine::Canvas::kReferenceHeight;
}

ScreenBox ShowroomFraming::freeArea() const { return areaBetween(leftPanels, rightPanels, topPanels, {}); }
ScreenBox ShowroomFraming::browseArea() const { return areaBetween(browseLeft, browseRight, browseTop, browseBottom); }

ScreenBox ShowroomFraming::areaBetween(const Panels& leftPanels, const Panels& rightPanels, const Panels& topPanels,
                                       const Panels& bottomPanels) const {
  ScreenBox box;
  const engine::UiRouter* router = engine::UiRouter::of(runtime());
  auto rectOf = [&](const engine::Handle<engine::GameObject>& handle, engine::Rect& out) {
    engine::GameObject* o = handle.get();
    if (!o || !o->activeInHierarchy()) return false;
    auto* rt = o->getComponent<engine::RectTransform>();
    engine::Canvas* canvas = canvasOf(*o);
    if (!rt || !canvas) return false;
    // The canvas widens with the window; lay it out for the screen it is drawn on now.
    if (router) canvas->fitTo(router->screen());
    const engine::Rect r = rt->canvasRect();
    const glm::vec2 size = canvas->layoutSize;
    out = {r.x / size.x, r.y / size.y, r.w / size.x, r.h / size.y};
    return true;
  };
  engine::Rect r;
  // A panel can only narrow the box, so the order of the panels does not matter. A left panel
  // ending at 0.3 and a right one starting at 0.75 leave 0.3 to 0.75.
  for (auto& p : leftPanels)
    if (rectOf(p, r)) box.min.x = std::max(box.min.x, r.x + r.w);
  for (auto& p : rightPanels)
    if (rectOf(p, r)) box.max.x = std::min(box.max.x, r.x);
  for (auto& p : topPanels)
    if (rectOf(p, r)) box.max.y = std::min(box.max.y, r.y);
  for (auto& p : bottomPanels)
    if (rectOf(p, r)) box.min.y = std::max(box.min.y, r.y + r.h);
  if (box.max.x - box.min.x < minGap || box.max.y - box.min.y < minGap) return ScreenBox{};
  return box;
}

glm::vec3 ShowroomFraming::goal() const {
  engine::GameObject* open = view.get();
  auto* turn = gameObject().getComponent<CameraMove>();
  auto* cam = gameObject().getComponent<engine::Camera>();
  engine::GameObject* car = turn ? turn->target.get() : nullptr;
  for (std::size_t i = 0; !car && i < subjects.size(); ++i)
    if (engine::GameObject* o = subjects[i].get(); o && o->activeInHierarchy()) car = o;
  engine::GameObject* choosing = browse.get();
  // With both views open the upgrade view decides the area.
  const bool upgrading = open && open->activeInHierarchy(), browsing = choosing && choosing->activeInHierarchy();
  if ((!upgrading && !browsing) || !car || !cam) return home_;
  const TurnSphere s = turnSphere(*car);
  if (s.radius <= 0.0f) return home_;
  return framingPosition(transform().rotation(), cam->fieldOfView, aspect(), s, upgrading ? freeArea() : browseArea(),
                         fill);
}

void ShowroomFraming::start() {
  home_ = transform().position();
  started_ = true;
}

void ShowroomFraming::lateUpdate() {
  if (!started_) return;
  const glm::vec3 at = transform().position(), to = goal();
  const float d = glm::distance(at, to);
  if (d == 0.0f) return;
  // Only home is snapped to. goal returns home_ itself when nothing is framed, which is why the
  // exact comparison works.
  if (to == home_ && d < kHomeSnap) {
    transform().setPosition(home_);
    return;
  }
  // The exponential makes the pace independent of the frame rate: at easeRate 9 and a 1/60 second
  // frame, k is about 0.14. Unscaled time keeps the slide going while game time is slowed or
  // stopped.
  const float k = 1.0f - std::exp(-easeRate * runtime().time().unscaledDeltaTime);
  transform().setPosition(glm::mix(at, to, k));
}

}  // namespace game
