// The platform's threads end with the Runtime they answer to: a game-services report or an ad
// callback in flight when the Runtime goes never posts into its queue, however long someone
// else (the headless runner's settling step, a test) keeps the service. The suite's address
// sanitizer build is what shows a late post into the freed queue.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/sdk/ads/LocalAdNetwork.h"
#include "engine/sdk/services/LocalGameServices.h"

TEST(Lifetimes, ServicesAndAdNetworksStopWithTheirRuntime) {
  auto answered = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<engine::LocalGameServices> services;
  std::shared_ptr<engine::ads::LocalAdNetwork> network;
  int whileRunning = 0;
  {
    engine::Runtime rt;
    engine::LocalGameServicesOptions so;
    so.latencySeconds = 0.02;  // answers still on their way when the Runtime goes
    services = std::make_shared<engine::LocalGameServices>(rt, engine::GameServicesCatalogue{"board", "Board", {}}, so);
    rt.setService<engine::GameServices>(services);
    services->authenticate([answered](engine::SignInStatus) { ++*answered; });
    for (int i = 0; i < 5; ++i) services->reportScore("board", i, [answered](bool) { ++*answered; });

    auto sdks = std::make_shared<engine::ads::AdSdks>(rt);
    engine::ads::LocalNetworkConfig config;
    config.name = "local";
    config.initSeconds = 0.5;
    network = std::make_shared<engine::ads::LocalAdNetwork>(config, sdks->screens(), &rt.mainThread());
    sdks->add(network);
    rt.setService(sdks);
    rt.addSubsystem(sdks.get());
    network->initialize("app", [answered](bool, std::string) { ++*answered; });
    rt.runFrames(2);
    whileRunning = answered->load();
  }
  EXPECT_TRUE(services->stopped());
  // Kept past their Runtime: nothing more is answered, and a pump runs no callback.
  network->pump(10.0);
  EXPECT_EQ(answered->load(), whileRunning);
  services.reset();
  network.reset();
}

TEST(Lifetimes, AServiceThatGoesFirstLeavesNoCallForTheRuntime) {
  engine::Runtime rt;
  {
    engine::LocalGameServices gone(rt, engine::GameServicesCatalogue{"board", "Board", {}});
    gone.reportScore("board", 1, {});
  }
  { engine::ads::AdSdks gone(rt); }
  rt.runFrames(1);  // the Runtime's own end then calls no one who left
}
