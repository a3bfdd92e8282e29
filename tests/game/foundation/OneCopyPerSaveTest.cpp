// One running copy per save: a second copy on the same data folder is refused (headless: exit 2
// naming the folder) or plays on it without writing a byte, and the first copy's save is intact.
// The lock is the kernel's, so a killed copy never leaves it behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "app/GameApp.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SaveLock.h"
#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

// Collects names only, so comparing two results shows files added or removed but not changed
// contents.
std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(OneCopyPerSave, ASecondCopyIsRefusedOrPlaysWithoutSavingAndTheFirstKeepsItsSave) {
  testkit::TempDir t;
  const fs::path dir = t.path() / "data";
  testkit::HarnessOptions o;
  o.startScene = "Main";
  o.dataDir = dir;
  o.ads = "off";
  // Held by pointer so that the first copy can be closed in the middle of the test, which frees
  // the folder for the check at the end.
  auto first = std::make_unique<testkit::Harness>(o);
  first->seconds(0.5);
  first->prefs().store().setInt("earn", 7777);
  first->frames(2);
  // Nothing pending means 7777 is already on disk, where the read-only copy further down must find
  // it.
  ASSERT_FALSE(first->prefs().store().hasPending());

  const testkit::RunResult refused =
      testkit::runStuntline({"--headless", "--scene", "Main", "--seconds", "5", "--data-dir", dir.string()});
  EXPECT_EQ(refused.code, 2) << refused.err;
  EXPECT_NE(refused.err.find("another copy of the game"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(dir.string()), std::string::npos) << refused.err;
  // The first copy runs inside the test's own process, so that is the holder the refused binary
  // must name.
  EXPECT_NE(refused.err.find("process " + std::to_string(getpid())), std::string::npos) << refused.err;

  app::AppOptions second;
  second.headless = true;
  second.dataDir = dir;
  second.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  // Here both copies live in one process, so the lock has to refuse a second holder there too, not
  // just between processes.
  EXPECT_THROW(app::GameApp{second}, app::SaveInUse);

  // Playing on regardless: the first copy's keys, and nothing written to its folder.
  const auto before = filesIn(dir);
  {
    testkit::LogCapture log;
    second.saveReadOnly = true;
    app::GameApp copy(second);
    ASSERT_TRUE(copy.start());
    EXPECT_EQ(copy.store().getInt("earn"), 7777);
    copy.store().setInt("earn", 1);
    copy.runtime().runFrames(3);
    EXPECT_FALSE(copy.shutdown()) << "a read-only copy never reports its changes as saved";
    EXPECT_NE(copy.store().notSavingReason().find("another copy of the game"), std::string::npos);
  }
  EXPECT_EQ(filesIn(dir), before);

  // No frame runs after this change, so closing the first copy has to write it.
  first->prefs().store().setInt("TotalStars", 12);
  first.reset();
  testkit::LogCapture quiet;
  auto store = engine::PrefStore::open(dir);
  // Still 7777: the 1 set in the read-only copy never reached the file.
  EXPECT_EQ(store->getInt("earn"), 7777);
  EXPECT_EQ(store->getInt("TotalStars"), 12);
}

TEST(OneCopyPerSave, AKilledCopyLeavesNoLockBehind) {
  testkit::TempDir t;
  // The child reports through the pipe once it has tried for the lock; without that wait the
  // parent could take it first.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::string holder;
    auto lock = engine::SaveLock::acquire(t.path(), holder);
    const char ok = lock ? 'y' : 'n';
    // _exit skips the exit handlers and test reporting that the child inherited through fork.
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // Keeps the lock object in scope, and so the lock held, until the signal comes.
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  std::string holder;
  EXPECT_FALSE(engine::SaveLock::acquire(t.path(), holder));
  EXPECT_EQ(holder, "process " + std::to_string(child));

  // SIGKILL cannot be caught, so no destructor in the child runs. Waiting for the child first
  // makes sure it is gone before the lock is tried again.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(engine::SaveLock::acquire(t.path(), holder)) << "the kernel let go of the killed copy's lock";
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
