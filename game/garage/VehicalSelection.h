// The standalone arrow-driven car chooser (its own scene, outside the normal
// flow): left and right arrows step through the cars, owned cars are chosen,
// others bought with coins only. Back leads to build position 0, next to 2.
// The VehicalSelection scene builder creates the objects and sets the fields.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class VehicalSelection : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> vehicalList, properties;
  std::vector<std::string> price;
  engine::Handle<engine::Text> priceText, totalCoins;
  engine::Handle<engine::GameObject> _lock, UnlockPanel, lockPanel, leftArrow, rightArow, priceLabel;
  engine::Handle<engine::GameObject> SoundPlay;  // carries the click's AudioSource

  void right();
  void left();
  void BuyVehical();
  void UnlockYes();
  void UnlockNo();
  void LockOk();
  void Back();
  void Next();

  int shownCar() const { return count; }

  void start() override;

 private:
  void click();
  void showCar();
  int cars() const;

  int count = 0;
  bool isbool = false;
  int earn = 0;
};

}  // namespace game
