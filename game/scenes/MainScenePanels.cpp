// The modal panels of "Main": settings, exit, free coins, purchases and the loading overlay.
#include "game/menus/ControlsScreen.h"
#include "game/menus/DisplayScreen.h"
#include "game/scenes/ControlsPanel.h"
#include "game/scenes/DisplayPanel.h"
#include "game/scenes/MainSceneParts.h"

namespace game::mainscene {

namespace {

// Settings (music, sound, steering, about) and the exit question.
void settingsAndExit(engine::GameObject& canvasObj, Ctl& ctl) {
  // DONE, YES and NO share this one handler, so the button passed to it is all that tells the
  // presses apart.
  auto dispatch = menukit::dispatch(ctl);

  // The modal call returns the inner box that the rows go into. Its parent is the object to show
  // and hide, so that parent is what Ctl keeps.
  auto& settings = modal(canvasObj, "SettingPanel", {640, 540}, "SETTINGS", "gear");
  auto& settingsRoot = settings.transform().parent()->gameObject();
  ctl._settingPanel = h(settingsRoot);
  // Rows: icon, label, then the control between x 280 and 580, on a faint row plate.
  auto row = [&](const std::string& name, const char* icon, float y) {
    deco(settings, name + "Row", Top, {0, y}, {580, 62}, {1, 1, 1, 0.04f}, "rounded");
    deco(settings, name + "RowIcon", TopLeft, {68, y}, {30, 30}, Colors::accent, icon).preserveAspect = true;
  };
  // Builds a whole row and returns the slider for Ctl to keep. A step of 74 between rows leaves 12
  // units between the 62-high plates.
  auto slider = [&](const std::string& name, const std::string& label, const char* icon, float y,
                    std::function<void(Ctl&)> fn) {
    row(name, icon, y);
    text(settings, name + "Label", label, TopLeft, {170, y}, {140, 40}, 24, Colors::white, engine::TextAlign::Left)
        .bold = true;
    auto& track = image(settings, name, TopLeft, {440, y}, {290, 22}, Colors::track, "pill");
    auto& s = track.gameObject().addComponent<engine::Slider>();
    s.targetGraphic = h(track);
    s.fillColor = Colors::accent;
    engine::Handle<Ctl> hc = engine::handleTo(&ctl);
    // The slider's new value is dropped here: fn receives only the Ctl. Both captures are by value
    // since the callback outlives this helper, and a change after the Ctl is gone is ignored.
    s.onValueChanged.push_back([hc, fn](float) {
      if (Ctl* c = hc.get()) fn(*c);
    });
    return &s;
  };
  ctl._musicSlider = h(*slider("_musicSlider", "MUSIC", "music", -140, [](Ctl& c) { c.MusicSlider(); }));
  ctl._SoundSlider = h(*slider("_SoundSlider", "SOUND", "sound_on", -214, [](Ctl& c) { c.SoundSlider(); }));
  row("Quality", "gear", -288);
  text(settings, "QualityLabel", "GRAPHICS", TopLeft, {170, -288}, {140, 40}, 24, Colors::white,
       engine::TextAlign::Left)
      .bold = true;
  deco(settings, "QualityWell", TopLeft, {440, -288}, {290, 48}, Colors::track, "pill");
  // Mind the names: the left arrow calls quality1 and the right arrow calls quality.
  iconButton(settings, "QualityDown", "chevron_left", TopLeft, {319, -288}, {44, 44}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.quality1(); }));
  iconButton(settings, "QualityUp", "chevron_right", TopLeft, {561, -288}, {44, 44}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.quality(); }));
  const char* levels[3] = {"LOW", "MEDIUM", "HIGH"};
  // The three words lie on the same spot and start hidden, so only one should be active at a time.
  // Their order in lowHigh is low, medium, high, which makes the level the index. At 180 wide they
  // span x 350 to 530 and stay clear of the arrows, which end at 341 and begin at 539.
  for (int q = 0; q < 3; ++q) {
    auto& t = text(settings, std::string("Quality") + levels[q], levels[q], TopLeft, {440, -288}, {180, 40}, 24,
                   Colors::gold);
    t.bold = true;
    t.gameObject().setActive(false);
    ctl.lowHigh.push_back(h(t.gameObject()));
  }
  row("Display", "video", -362);
  text(settings, "DisplayLabel", "DISPLAY", TopLeft, {170, -362}, {140, 40}, 24, Colors::white, engine::TextAlign::Left)
      .bold = true;
  // The window's mode, size and frame cap on their own panel, over this one.
  DisplayScreen& displayScreen = buildDisplayPanel(canvasObj);
  // The display panel has to be built before this button, because the callback is bound to its
  // screen. Opening it does not close the settings here.
  button(settings, "DisplayOpen", "WINDOW, FPS", TopLeft, {440, -362}, {290, 48}, Colors::blue,
         call<DisplayScreen>(displayScreen, [](DisplayScreen& s) { s.open(); }), "pill");
  // The about line: which release this is and under what terms it comes (LICENSE).
  text(settings, "AboutLine", "STUNTLINE " STUNTLINE_VERSION " \u00b7 code MIT licence \u00b7 art and data our own",
       Top, {0, -420}, {580, 30}, 17, Colors::dim);
  button(settings, "SettingExit", "DONE", Bottom, {150, 58}, {220, 68}, Colors::green, dispatch, "rounded");
  // Hiding the root hides the box within it, so the button still to be added below starts out of
  // sight as well.
  settingsRoot.setActive(false);
  // The key bindings' own screen, over the settings panel.
  ControlsScreen& controlsScreen = buildControlsPanel(canvasObj);
  // Placed at x -150 to pair with DONE at 150: each is 220 wide, which leaves a gap of 80 between
  // them.
  button(settings, "Controls", "CONTROLS", Bottom, {-150, 58}, {220, 68}, Colors::blue,
         call<ControlsScreen>(controlsScreen, [](ControlsScreen& s) { s.open(); }), "rounded");

  auto& exitBox = modal(canvasObj, "ExitPanel", {560, 320}, "LEAVE THE GAME?", "home");
  text(exitBox, "ExitQuestion", "Your progress is saved.", Center, {0, 6}, {500, 40}, 26, Colors::dim);
  button(exitBox, "Yes", "YES", Bottom, {-120, 56}, {210, 68}, Colors::red, dispatch, "rounded");
  button(exitBox, "No", "NO", Bottom, {120, 56}, {210, 68}, Colors::green, dispatch, "rounded");
  // The handle is taken from the box's parent just before it is used, so the unchecked get() on
  // the next line finds a live object.
  ctl._exitPanel = h(exitBox.transform().parent()->gameObject());
  ctl._exitPanel.get()->setActive(false);
}

// A car's purchase question and the refusal when it cannot be bought yet.
void purchasePanels(engine::GameObject& canvasObj, Ctl& ctl) {
  auto& unlock = modal(canvasObj, "UnlockPanel", {560, 320}, "BUY THIS CAR?", "cart");
  // The text starts empty and is filled through the handle kept in Ctl. Best fit lets a long cost
  // shrink from 30 down to 18 instead of overrunning the 500-wide box.
  auto& cost = text(unlock, "UnlockCostText", "", Center, {0, 24}, {500, 44}, 30, Colors::gold);
  cost.bold = true;
  cost.bestFit = true;
  cost.minFontSize = 18;
  ctl.UnlockCostText = h(cost);
  text(unlock, "UnlockQuestion", "It joins your garage for good.", Center, {0, -22}, {500, 36}, 22, Colors::dim);
  // These two buttons call their Ctl methods directly and do not go through the shared dispatch
  // handler that the settings and exit panels use.
  button(unlock, "UnlockYes", "BUY", Bottom, {-120, 56}, {210, 68}, Colors::green,
         call<Ctl>(ctl, [](Ctl& c) { c.UnlockYes(); }), "rounded");
  button(unlock, "UnlockNo", "NOT NOW", Bottom, {120, 56}, {210, 68}, Colors::red,
         call<Ctl>(ctl, [](Ctl& c) { c.UnlockNo(); }), "rounded");
  // As with the other modals, the parent of the box is stored and hidden, not the box.
  ctl.UnlockPanel = h(unlock.transform().parent()->gameObject());
  ctl.UnlockPanel.get()->setActive(false);

  auto& lockBox = modal(canvasObj, "lockPanel", {560, 320}, "NOT YET", "lock");
  text(lockBox, "Insufficient", "Insufficient Coins", Center, {0, 24}, {500, 44}, 30, Colors::gold).bold = true;
  // The headline above is fixed text; this line is the part that can change, through
  // LockDetailText, and it may shrink to 14 to fit.
  auto& lockDetail = text(lockBox, "LockDetail", "", Center, {0, -22}, {500, 36}, 22, Colors::dim);
  lockDetail.bestFit = true;
  lockDetail.minFontSize = 14;
  ctl.LockDetailText = h(lockDetail);
  button(lockBox, "LockOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.LockOk(); }),
         "rounded");
  ctl.lockPanel = h(lockBox.transform().parent()->gameObject());
  ctl.lockPanel.get()->setActive(false);
}

void upgradeAnswers(engine::GameObject& canvasObj, Ctl& ctl) {
  // The upgrade view's two answers to a press.
  auto closer = [](engine::GameObject& root) {
    // The reference is used only to obtain a handle, which the returned callback keeps by value.
    // The callback can therefore outlive this function, and it does nothing once the panel is
    // gone.
    engine::Handle<engine::GameObject> hr = root.handle();
    return [hr](engine::Button&) {
      if (engine::GameObject* o = hr.get()) o->setActive(false);
    };
  };
  auto& done = modal(canvasObj, "upGradedPanel", {560, 320}, "UPGRADED!", "arrow_up");
  text(done, "UpgradedMessage", "Your car is better now.", Center, {0, 22}, {500, 40}, 28, Colors::white).bold = true;
  text(done, "UpgradedHint", "Feel it in your next race.", Center, {0, -16}, {500, 34}, 22, Colors::dim);
  auto& doneRoot = done.transform().parent()->gameObject();
  // The closer needs the modal's root, not the box: hiding only the box would leave the root
  // active. The OK press closes the panel by itself, with no Ctl method involved.
  button(done, "UpgradedOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::green, closer(doneRoot), "rounded");
  ctl.upGradedPanel = h(doneRoot);
  doneRoot.setActive(false);

  auto& low = modal(canvasObj, "lowBalancePanel", {560, 320}, "NOT ENOUGH COINS", "coin");
  text(low, "LowBalanceMessage", "You need more coins for this.", Center, {0, 22}, {500, 40}, 28, Colors::white).bold =
      true;
  text(low, "LowBalanceHint", "Win races or get free coins.", Center, {0, -16}, {500, 34}, 22, Colors::dim);
  // Same pattern as the panel above: the button closes this root and Ctl keeps a handle to the
  // same object for showing it.
  auto& lowRoot = low.transform().parent()->gameObject();
  button(low, "LowBalanceOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::blue, closer(lowRoot), "rounded");
  ctl.lowBalancePanel = h(lowRoot);
  lowRoot.setActive(false);
}

void garageLoading(engine::GameObject& canvasObj, Ctl& ctl) {
  auto overlay = menukit::loadingOverlay(canvasObj, "loading", true);
  // The loading component sits on the overlay's root, so it is switched on and off together with
  // what it drives. Its bar and percent text are handed over before the root is hidden.
  auto& bar = overlay.root->addComponent<Loading_Garage>();
  bar.slider = h(*overlay.bar);
  bar.ProgressText = h(*overlay.percent);
  overlay.root->setActive(false);
  ctl.loading = h(*overlay.root);
}

}  // namespace

// The settings, exit, purchase, answer and loading panels are left hidden after building, and Ctl
// reaches them through the handles each helper stores. Ctl must therefore not use those handles
// until this has run. The loading overlay is added to the canvas last.
void buildPanels(engine::GameObject& canvasObj, Ctl& ctl) {
  settingsAndExit(canvasObj, ctl);
  buildOffersPanel(canvasObj, ctl);
  purchasePanels(canvasObj, ctl);
  upgradeAnswers(canvasObj, ctl);
  garageLoading(canvasObj, ctl);
}

}  // namespace game::mainscene
