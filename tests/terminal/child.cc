#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#ifndef WMDSPLIT_BIN
#error "WMDSPLIT_BIN must name the built wmdsplit binary"
#endif

extern char** environ;

namespace term {

namespace {

// The locale variables, and TMUX: a test run from inside tmux must still
// start servers of its own.
bool is_dropped(const char* entry) {
  return strncmp(entry, "TMUX=", 5) == 0 || strncmp(entry, "LANG=", 5) == 0 ||
         strncmp(entry, "LANGUAGE=", 9) == 0 ||
         strncmp(entry, "LOCPATH=", 8) == 0 || strncmp(entry, "LC_", 3) == 0;
}

std::vector<std::string> child_environment(const Env& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!is_dropped(*e)) out.emplace_back(*e);
  }
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> p;
  for (auto& w : words) p.push_back(w.data());
  p.push_back(nullptr);
  return p;
}

// Everything fd delivers until its end (or, for a terminal's master side,
// until the last process holding the other side has gone).
std::string drain(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0) {
      s.append(buf, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return s;
    }
  }
}

void wait_for(pid_t pid, Outcome& o) {
  int ws = 0;
  while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  o.exited = WIFEXITED(ws);
  o.status = o.exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
}

}  // namespace

std::string tool() { return WMDSPLIT_BIN; }

Outcome run_on_pty(const std::vector<std::string>& argv, const fs::path& cwd,
                   const Env& env, OnTerminal which) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string slave_name = ptsname(master);
  int err_pipe[2], in_pipe[2], out_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0 || pipe2(in_pipe, O_CLOEXEC) != 0 ||
      pipe2(out_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> args = argv, envs = child_environment(env);
  std::vector<char*> arg_p = pointers(args), env_p = pointers(envs);
  const std::string dir = cwd.string();

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    dup2(which == OnTerminal::output_only ? in_pipe[0] : slave, 0);
    dup2(which == OnTerminal::input_only ? out_pipe[1] : slave, 1);
    dup2(err_pipe[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(arg_p[0], arg_p.data(), env_p.data());
    _exit(127);
  }
  close(err_pipe[1]);
  close(in_pipe[0]);
  close(in_pipe[1]);  // the input pipe ends at once
  close(out_pipe[1]);
  Outcome o;
  // The terminal's side ends only with the last process that holds it.
  o.out = drain(which == OnTerminal::input_only ? out_pipe[0] : master);
  if (which == OnTerminal::input_only) drain(master);
  o.err = drain(err_pipe[0]);
  close(out_pipe[0]);
  close(master);
  close(err_pipe[0]);
  wait_for(pid, o);
  return o;
}

Outcome run_piped(const std::vector<std::string>& argv, const Env& env) {
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args = argv, envs = child_environment(env);
  std::vector<char*> arg_p = pointers(args), env_p = pointers(envs);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    execvpe(arg_p[0], arg_p.data(), env_p.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  Outcome o;
  // The error output of the programs started this way stays small, so
  // reading one pipe to its end before the other can't block the child.
  o.out = drain(out_pipe[0]);
  o.err = drain(err_pipe[0]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  wait_for(pid, o);
  return o;
}

ScratchDir::ScratchDir() {
  const char* tmp = getenv("TMPDIR");
  std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                     "/wmdsplit-term-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(tmpl);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace term
