/*
 * Checks that a child's world position comes from its parent's position and rotation, and that
 * detaching it with the keep-world flag leaves it in place.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"

using namespace engine;

TEST(Transform, ChildFollowsParentAndKeepWorldReparents) {
  Runtime rt;
  auto& p = rt.createObject("P");
  auto& c = rt.createObject("C", &p.transform());
  p.transform().localPosition = {10, 0, 0};
  p.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  c.transform().localPosition = {0, 0, 1};
  glm::vec3 w = c.transform().position();
  // A 90 degree turn about Y carries local +Z onto +X, so (0, 0, 1) lands at (10 + 1, 0, 0).
  EXPECT_NEAR(w.x, 11.0f, 1e-5);
  EXPECT_NEAR(w.z, 0.0f, 1e-5);
  c.transform().setParent(nullptr, true);
  EXPECT_NEAR(glm::distance(c.transform().position(), w), 0.0f, 1e-5);
  EXPECT_EQ(p.transform().children().size(), 0u);
}
