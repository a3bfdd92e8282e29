// Conversions between the engine's GLM types and Bullet's. Header-only and
// internal to the physics and vehicle code; game code never sees Bullet types.
#pragma once
#include <LinearMath/btTransform.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {float(q.w()), float(q.x()), float(q.y()), float(q.z())}; }
inline btTransform toBt(const glm::vec3& p, const glm::quat& r) { return btTransform(toBt(r), toBt(p)); }

}  // namespace engine
