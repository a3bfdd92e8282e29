/*
 * Builds the cars of the spec list without a window and inspects the meshes, materials and wheels
 * they end up with. One helper checks a single car against its spec and serves both the driven and
 * the parked build, so the two must look the same. The second test compares cars with each other:
 * copies of one car share a mesh, while different cars have their own. Neither test steps a frame,
 * so cars built without being moved apart never get to collide.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/CarMeshes.h"
#include "engine/vehicle/CarVisual.h"
#include "tests/engine/vehicle/VehicleTestKit.h"

namespace {
using namespace engine;

// What a paint shop and the renderer rely on: a body renderer whose paint slot
// holds the car's colour over a non-empty part of the mesh, and a tyre on every wheel.
void expectLooks(GameObject& car, const CarSpec& spec) {
  SCOPED_TRACE(spec.name);
  auto* vis = car.getComponent<CarVisual>();
  // A failed ASSERT leaves only this helper, so the calling loop still goes on to the next car.
  ASSERT_NE(vis, nullptr);
  GameObject* body = vis->body.get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->name(), "Body");
  auto* r = body->getComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->mesh);
  // One index serves two lists: the renderer's materials and the mesh's submeshes. Both sizes are
  // checked before they are indexed.
  const std::size_t paint = std::size_t(spec.paintMaterialIndex);
  ASSERT_GT(r->materials.size(), paint);
  EXPECT_EQ(r->materials[paint].color, spec.colour);
  ASSERT_GT(r->mesh->subMeshCount(), paint);
  EXPECT_GT(r->mesh->subMesh(paint).indexCount, 100u) << "the paint covers the body";
  for (CarPart p : {CarPart::Glass, CarPart::HeadLamp, CarPart::TailLamp})
    EXPECT_GT(r->mesh->subMesh(std::size_t(carPartSlot(spec, p))).indexCount, 0u);
  EXPECT_GT(r->materials[std::size_t(carPartSlot(spec, CarPart::HeadLamp))].emission, 0.5f) << "lamps glow";
  ASSERT_EQ(vis->wheels.size(), 4u);
  for (auto& w : vis->wheels) {
    // A missing wheel gives a null renderer here and fails with the message below instead of being
    // dereferenced.
    auto* wr = w.get() ? w->getComponent<MeshRenderer>() : nullptr;
    ASSERT_TRUE(wr && wr->mesh) << "wheel without a tyre";
    EXPECT_EQ(wr->mesh->subMeshCount(), 2u) << "tyre and rim";
    EXPECT_NEAR(wr->mesh->boundsMax().y, spec.setup.wheelRadius, 1e-3f)
        << "the tyre touches where the physics wheel does";
  }
}

TEST(VehicleLooks, EveryCarHasPaintedBodyAndFourWheelsDrivenOrParked) {
  const auto& cars = vehicletest::specs();
  Runtime rt;
  PhysicsWorld::install(rt);
  for (const CarSpec& spec : cars) {
    GameObject& driven = buildCar(rt, spec);
    expectLooks(driven, spec);
    GameObject& parked = buildParkedCar(rt, spec);
    expectLooks(parked, spec);
    EXPECT_EQ(parked.name(), spec.name);
    EXPECT_EQ(parked.getComponent<Rigidbody>(), nullptr) << "a parked car never simulates";
    EXPECT_EQ(parked.getComponent<CarController>(), nullptr);
    // Headless there is no render registry: the renderers exist but are never listed.
    EXPECT_FALSE(parked.getComponent<CarVisual>()->body->getComponent<MeshRenderer>()->registered());
  }
}

TEST(VehicleLooks, TenCarsLookDifferentAndCopiesShareTheirMeshes) {
  const auto& cars = vehicletest::specs();
  Runtime rt;
  // Comparing addresses works because the runtime keeps every car, and so its mesh, alive until
  // the end of the test; no address can be reused by a later mesh.
  std::set<const Mesh*> bodies;
  std::set<std::size_t> triangleCounts;
  for (const CarSpec& spec : cars) {
    MeshRef a = buildParkedCar(rt, spec).getComponent<CarVisual>()->body->getComponent<MeshRenderer>()->mesh;
    MeshRef b = buildParkedCar(rt, spec).getComponent<CarVisual>()->body->getComponent<MeshRenderer>()->mesh;
    EXPECT_EQ(a.get(), b.get()) << spec.name << ": two copies, one mesh";
    bodies.insert(a.get());
    triangleCounts.insert(a->triangleCount());
  }
  EXPECT_EQ(bodies.size(), cars.size());
  // Of ten cars, two may repeat a triangle count by chance; the mesh pointers above must all
  // differ.
  EXPECT_GE(triangleCounts.size(), 8u) << "body styles build different shapes, not the same one resized";
  std::set<CarBodyStyle> styles;
  for (const CarSpec& spec : cars) styles.insert(spec.body);
  EXPECT_EQ(styles.size(), cars.size()) << "each car of cars.json has its own body style";
}

}  // namespace
