/*
 * Runs the tool as a child process under a chosen environment and gives back its standard output,
 * standard error and exit status. RunTool does this in one call and can also feed input, send
 * output to a file or limit file size. StartTool returns while the child runs, so several can
 * overlap or be stopped with KillTool; FinishTool must follow, as it drains and closes the pipes
 * and reaps the child. Both routes end in Collect.
 */
#include "tool_runner.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pstool::test {

namespace {

// Reads both pipes until both end, then waits for the child.
Result Collect(int pid, int outFd, int errFd) {
  // Both pipes are watched at once: if one were read to its end first, a child that filled the
  // other would block and neither side would go on.
  Result r;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor, so a finished pipe keeps its slot. Any event leads to a
      // read, as a hang-up without data then reads as 0, the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal is reported as shells do it: SIGKILL, 9, gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace

StartedTool StartTool(const std::vector<std::string>& args, const Environment& env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var(*e);
    // An inherited variable is kept only if env does not name it. One named without a value is
    // thus removed, not set to empty.
    if (env.count(var.substr(0, var.find('='))) == 0) vars.push_back(var);
  }
  for (const auto& [name, value] : env) {
    if (value) vars.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  // These pointers lead into the strings of vars, so vars must not change from here until execve.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {PS_TOOL_PATH};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  StartedTool tool;
  int out[2], err[2];
  // Close-on-exec, so that tools started at once from several threads do
  // not hold each other's pipes open.
  if (pipe2(out, O_CLOEXEC) != 0) return tool;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return tool;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {null, out[0], out[1], err[0], err[1]}) close(fd);
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and buffers copied from the test process. Status 127 thus
    // means the tool could not be started.
    _exit(127);
  }
  // While the parent held a write end, its own reads would never see the end of the output.
  close(out[1]);
  close(err[1]);
  tool.pid = pid;
  tool.out = out[0];
  tool.err = err[0];
  return tool;
}

void KillTool(const StartedTool& tool) {
  // The check matters: kill with 0 or -1 would signal a whole group of processes.
  if (tool.pid > 0) kill(tool.pid, SIGKILL);
}

Result FinishTool(StartedTool& tool) {
  if (tool.pid <= 0) return Result{};
  Result r = Collect(tool.pid, tool.out, tool.err);
  tool = StartedTool{};
  return r;
}

Result RunTool(const std::vector<std::string>& args, const Environment& env,
               const std::string& input, const std::string& stdoutTo, long long maxFileBytes) {
  // Everything the child needs is made before fork: the child only sets
  // its limit and execs.
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var(*e);
    const std::string name = var.substr(0, var.find('='));
    if (env.count(name) == 0) vars.push_back(var);
  }
  for (const auto& [name, value] : env) {
    if (value) vars.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {PS_TOOL_PATH};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  Result r;
  const int sink = stdoutTo.empty() ? -1 : open(stdoutTo.c_str(), O_WRONLY | O_CLOEXEC);
  if (!stdoutTo.empty() && sink < 0) return r;
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    // With a sink, nothing is written to the out pipe, so Result::out stays empty.
    dup2(sink >= 0 ? sink : out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (maxFileBytes >= 0) {
      // SIGXFSZ would end the tool at the limit. Ignored, which lasts through execve, it lets the
      // write fail with EFBIG for the tool to report.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (sink >= 0) close(sink);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!input.empty()) {
    ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
  }
  // Gives the tool the end of its input, also when there is none to send.
  close(in[1]);
  return Collect(pid, out[0], err[0]);
}

}  // namespace pstool::test
