// Which asset folder a run reads, and what makes a folder unusable: the order of the
// places (table), the folder's faults (table), and the real binary copied out of its
// build tree, where only an installed copy beside it or an explicit folder will do.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/AssetLocation.h"
#include "tests/support/Harness.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Only the installed folder is created on disk; the option, variable and build paths are just
// names. The table therefore shows that those three are taken without looking at the disk, while
// the installed copy is passed over when its folder is absent, as in the rows that put "gone" in
// its place.
TEST(AssetLocation, PlacesAreTriedInOrderAndAGivenOneIsNeverSkipped) {
  testkit::TempDir tmp;
  const fs::path installed = tmp.path() / "share/stuntline";
  fs::create_directories(installed);
  const fs::path option = tmp.path() / "opt", env = tmp.path() / "env", build = tmp.path() / "build";
  const fs::path gone = tmp.path() / "no-such-folder";
  struct Case {
    const char* what;
    AssetPlaces places;
    fs::path folder;  // empty: none found
    // Looked for as a part of the reported origin, so the wording around it may change without
    // breaking a row.
    const char* from;
  } cases[] = {
      {"the option before everything", {option, env, installed, build}, option, "--assets"},
      {"a given option that does not exist is still the one", {gone, env, installed, build}, gone, "--assets"},
      {"the variable before the installed copy", {{}, env, installed, build}, env, "STUNTLINE_ASSETS"},
      {"the installed copy before the build's", {{}, {}, installed, build}, installed, "installed"},
      {"no installed copy: the build's", {{}, {}, gone, build}, build, "build"},
      {"outside a build tree and nothing installed: none", {{}, {}, gone, {}}, {}, ""},
      {"the binary's folder unknown: the build's", {{}, {}, {}, build}, build, "build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = chooseAssetFolder(c.places);
    if (c.folder.empty()) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    // Stops the test here when nothing was chosen, because the next checks dereference the
    // optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->folder, c.folder);
    EXPECT_NE(got->from.find(c.from), std::string::npos) << got->from;
  }
}

TEST(AssetLocation, AFolderIsRefusedWhenMissingNotAFolderOrOfAnotherVersion) {
  testkit::TempDir tmp;
  // A null version leaves the VERSION file out, while "" creates an empty one. The table needs
  // both, since the first is reported as "has no VERSION file" and the second as "cannot be read".
  const auto folder = [&](const char* name, const char* version) {
    const fs::path d = tmp.path() / name;
    fs::create_directories(d);
    if (version) std::ofstream(d / "VERSION") << version;
    return d;
  };
  // Its text is the matching version, so only being a file rather than a folder can get it
  // refused.
  std::ofstream(tmp.path() / "plain-file") << "1.2.3\n";
  // Here VERSION exists but is itself a folder, so a check for existence alone would pass it.
  fs::create_directories(tmp.path() / "version-is-a-folder/VERSION");
  struct Case {
    fs::path dir;
    const char* problem;  // empty: accepted
  } cases[] = {
      {folder("good", "1.2.3\n"), ""},
      {folder("good-crlf", "1.2.3\r\n"), ""},
      {folder("no-newline", "1.2.3"), ""},
      {tmp.path() / "missing", "does not exist"},
      {tmp.path() / "plain-file", "is not a folder"},
      {folder("no-version", nullptr), "has no VERSION file"},
      {folder("older", "1.2.2\n"), "holds the assets of version 1.2.2, not of this stuntline 1.2.3"},
      {folder("empty-version", ""), "cannot be read"},
      {tmp.path() / "version-is-a-folder", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir.string());
    const std::string got = assetFolderProblem(c.dir, "1.2.3");
    // An accepted folder must give exactly the empty string; a refused one only has to mention the
    // expected fault.
    if (*c.problem == 0)
      EXPECT_EQ(got, "");
    else
      EXPECT_NE(got.find(c.problem), std::string::npos) << got;
  }
  if (geteuid() != 0) {  // root reads every folder
    const fs::path locked = folder("locked", "1.2.3\n");
    // Without any permissions the owner cannot reach the VERSION file inside, and that must be
    // told as unreadable, not as missing. They are given back below, before tmp goes out of scope,
    // as a locked folder cannot be listed or emptied.
    fs::permissions(locked, fs::perms::none);
    EXPECT_NE(assetFolderProblem(locked, "1.2.3").find("cannot be read"), std::string::npos);
    fs::permissions(locked, fs::perms::owner_all);
  }
}

TEST(AssetLocation, TheMessageNamesTheFolderWhereItCameFromAndTheFault) {
  testkit::TempDir tmp;
  AssetPlaces p;
  // The folder exists but holds no VERSION, so it is chosen by the variable and then refused,
  // which puts path, origin and fault into one message. With no places at all, the last check
  // expects the other message.
  p.environment = tmp.path();
  const auto r = findAssetFolder(p, "9.9.9");
  EXPECT_TRUE(r.folder.empty());
  EXPECT_NE(r.error.find("\"" + tmp.path().string() + "\""), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("STUNTLINE_ASSETS"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("no VERSION file"), std::string::npos) << r.error;
  EXPECT_NE(findAssetFolder({}, "9.9.9").error.find("no asset folder found"), std::string::npos);
}

// The real binary, copied out of its build tree into bin/ of a fresh prefix.
struct Relocated {
  testkit::TempDir root;
  fs::path bin() const { return root.path() / "bin/stuntline"; }
  Relocated() {
    fs::create_directories(root.path() / "bin");
    fs::copy_file(STUNTLINE_BINARY, bin());
  }
  // Kept out of the constructor so a test can first run the binary with nothing beside it. Call it
  // once per object: the recursive copy has no overwrite option and throws on files already there.
  void install() const {
    fs::create_directories(root.path() / "share");
    fs::copy(fs::path(STUNTLINE_SOURCE_DIR) / "assets", root.path() / "share/stuntline", fs::copy_options::recursive);
  }
  // Runs from the prefix's root with the variable cleared, so only what is asked for is found.
  std::pair<int, std::string> run(const std::string& args) const {
    // The change of folder lets arguments name paths relative to the prefix, such as
    // share/stuntline/..., and 2>&1 puts error messages into the returned text too.
    const std::string cmd = "cd '" + root.path().string() + "' && env -u STUNTLINE_ASSETS SDL_VIDEODRIVER=offscreen '" +
                            bin().string() + "' " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    // Reads until the pipe closes, before pclose waits for the exit; a child with much to print
    // would otherwise block on a full pipe.
    for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
};

// The steps build on each other: nothing installed, an explicit folder, the installed copy, then
// that copy with a wrong version.
TEST(AssetLocation, ABinaryOutsideItsBuildTreeUsesTheCopyInstalledBesideIt) {
  Relocated r;
  auto [code, out] = r.run("--headless --seconds 0.1");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("no asset folder found"), std::string::npos) << out;
  // Pointed at the build's folder, every loader reads there: the level check's car file included.
  std::tie(code, out) = r.run("--assets '" STUNTLINE_SOURCE_DIR "/assets' --check-levels '" STUNTLINE_SOURCE_DIR
                              "/assets/levels/gt/level01.json' --check-setup first");
  EXPECT_EQ(code, 0) << out;
  r.install();
  std::tie(code, out) = r.run("--check-levels share/stuntline/levels/stunt/level01.json --check-setup first");
  EXPECT_EQ(code, 0) << out;
  std::tie(code, out) = r.run("--drive-test --car 2");
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("{"), std::string::npos) << out;
  // Replaces the installed VERSION, so the same copy that just worked is refused with exit code 2.
  std::ofstream(r.root.path() / "share/stuntline/VERSION") << "0.0.1\n";
  std::tie(code, out) = r.run("--headless --seconds 0.1");
  EXPECT_EQ(code, 2) << out;
  // The text starts in mid-sentence to tie the origin to the fault while leaving out the temporary
  // path.
  EXPECT_NE(out.find("from the installed copy beside the binary) holds the assets of version 0.0.1"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace app
