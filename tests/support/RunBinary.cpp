/*
 * Runs the stuntline binary in a child process and returns its exit code and output.
 * runStuntline() forks, applies the limits and the user in the child before the exec, and reads
 * both pipes in the parent until they close or time runs out, then reaps the child.
 * runStuntlineShell() leaves splitting the arguments and merging the streams to a shell and has no
 * time limit.
 */
#include "tests/support/RunBinary.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace testkit {
namespace {
constexpr uid_t kNobody = 65534;
}

void giveToOtherUser(const std::filesystem::path& path) {
  if (geteuid() != 0) return;
  if (::chown(path.c_str(), kNobody, kNobody) != 0) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return;
  // lchown() changes a symlink itself, so the target of a link inside the tree keeps its owner.
  for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
    if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return;
}

RunResult runStuntline(const std::vector<std::string>& args, const RunOptions& options) {
  RunResult result;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    result.err = "pipe failed";
    return result;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (options.fileSizeLimit >= 0) {
      // Past the limit a write fails with EFBIG instead of killing the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.asOtherUser && geteuid() == 0) {
      // Groups go first: once setuid() has dropped root, the process may no longer change them.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        const char msg[] = "could not switch to user nobody\n";
        (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
        _exit(125);
      }
    }
    std::vector<char*> argv;
    std::string binary = STUNTLINE_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only if the exec failed; _exit() skips the exit handlers and unflushed stdio buffers
    // that fork() copied from the parent.
    _exit(127);
  }
  // The parent drops its write ends, or read() would not report end of file after the child exits.
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // Counted from the start, not per read: with a limit of 60000 ms, output at 45 s leaves the
    // next poll 15 s.
    const auto left = options.timeout -
                      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, int(left.count())) < 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[8192];
      const ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        into[k]->append(buf, size_t(n));
      } else {
        close(fds[k].fd);
        // poll() ignores negative descriptors, so the finished stream is left out while the other
        // is drained.
        fds[k].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ShellResult runStuntlineShell(const std::string& args) {
  const std::string cmd = std::string(STUNTLINE_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

}  // namespace testkit
