/*
 * Ties each raycast vehicle to the body it drives. Adding one builds a record and registers the
 * vehicle as a Bullet action. It leaves either by explicit removal, which is silent, or along with
 * its body, which runs the callback given at the start. Both ways take the action out of the world
 * before the record is destroyed.
 */
#include "engine/physics/private/PhysicsWorldImpl.h"

namespace engine {

void PhysicsWorld::Impl::dropVehiclesOf(BodyRec* r) {
  for (auto it = vehicles.begin(); it != vehicles.end();) {
    if ((*it)->owner == r) {
      world.removeAction((*it)->vehicle.get());
      // Moved out first because erase destroys the record that holds it.
      auto cb = std::move((*it)->onDropped);
      it = vehicles.erase(it);
      if (cb) cb();
    } else {
      ++it;
    }
  }
}

btRaycastVehicle* PhysicsWorld::addVehicle(Rigidbody& rb, std::function<void()> onDropped) {
  Impl& m = *impl_;
  Impl::BodyRec* r = m.find(rb.gameObject());
  if (!r || !r->body || r->rb != &rb) return nullptr;
  auto v = std::make_unique<Impl::VehicleRec>();
  v->owner = r;
  // btRaycastVehicle keeps only a plain pointer to its raycaster, so the record must own both.
  v->raycaster = std::make_unique<physics::SolidVehicleRaycaster>(&m.world, r->body.get());
  btRaycastVehicle::btVehicleTuning tuning;
  v->vehicle = std::make_unique<btRaycastVehicle>(tuning, r->body.get(), v->raycaster.get());
  v->vehicle->setCoordinateSystem(0, 1, 2);
  v->onDropped = std::move(onDropped);
  m.world.addAction(v->vehicle.get());
  btRaycastVehicle* out = v->vehicle.get();
  m.vehicles.push_back(std::move(v));
  return out;
}

void PhysicsWorld::removeVehicle(btRaycastVehicle* vehicle) {
  Impl& m = *impl_;
  for (auto it = m.vehicles.begin(); it != m.vehicles.end(); ++it)
    if ((*it)->vehicle.get() == vehicle) {
      m.world.removeAction(vehicle);
      m.vehicles.erase(it);
      return;
    }
}

}  // namespace engine
