#!/usr/bin/env python3
"""Drives the bash completion of zelvik, zelvik-dump and zelvik-editor in a
pseudo-terminal, as a player's Tab does: an interactive bash completes a
command line among files with blanks, quotes, non-ASCII letters, a leading
-, a : in their names, then runs it; each program is a shell function there
that prints the words it was given, so the test sees the words the
completion made. Exits 77 (skipped) where bash is missing, or, with
--loader, where bash-completion is.

  check_completion.py [--loader] COMPLETION_FILE

With --loader the file is not sourced: it is put where bash-completion
looks for a command's completion (share/bash-completion/completions/NAME
below a folder of XDG_DATA_DIRS), as the packages install it, and
bash-completion loads it on the first Tab.
"""
import os
import pty
import re
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time
import fcntl

LOADER = "/usr/share/bash-completion/bash_completion"
FILES = ["My Quest.pat", "Détails ü.txt", "it's \"q\".txt", "-odd.pat", "sets.txt", "a:b.pat"]
PROGRAMS = ["zelvik", "zelvik-dump", "zelvik-editor"]

# (what is typed, Tab included, before Enter; the words the program then
# gets, or None where only the listing is checked; what the listing of a
# double Tab shows).
CASES = [
    # zelvik: the option, then three paths of any spelling.
    ("zelvik -\t\t", None, ["-3", "-U", "-h", "--help", "--version"]),
    ("zelvik --v\t", ["--version"], []),
    ("zelvik --h\t", ["--help"], []),
    ("zelvik -3 My\t", ["-3", "My Quest.pat"], []),
    ("zelvik -3 \"My Q\t", ["-3", "My Quest.pat"], []),
    ("zelvik -3 'My Q\t", ["-3", "My Quest.pat"], []),
    ("zelvik -3 q.pat D\t", ["-3", "q.pat", "Détails ü.txt"], []),
    ("zelvik -3 q.pat s.txt it\t", ["-3", "q.pat", "s.txt", "it's \"q\".txt"], []),
    ("zelvik -U -o\t", ["-U", "-odd.pat"], []),
    ("zelvik -3 a:b.pat se\t", ["-3", "a:b.pat", "sets.txt"], []),
    ("zelvik -3 a:b.pat se\t D\t", ["-3", "a:b.pat", "sets.txt", "Détails ü.txt"], []),
    # No fourth path: nothing is completed after the details file.
    ("zelvik -3 q.pat s.txt d.txt se\t", ["-3", "q.pat", "s.txt", "d.txt", "se"], []),
    # Nothing after an option that asks for no build.
    ("zelvik --version se\t", ["--version", "se"], []),
    # A path in the option's place is no option.
    ("zelvik se\t", ["se"], []),
    # zelvik-dump: options anywhere, paths between them.
    ("zelvik-dump -\t\t", None, ["-3", "-U", "-f", "-h", "--help", "--version", "--"]),
    ("zelvik-dump --he\t", ["--help"], []),
    ("zelvik-dump --ver\t", ["--version"], []),
    ("zelvik-dump -3 My\t", ["-3", "My Quest.pat"], []),
    ("zelvik-dump -3 My\\ Quest.pat -\t\t", None, ["-3", "-U", "-f", "--help"]),
    ("zelvik-dump -3 a:b.pat -f D\t", ["-3", "a:b.pat", "-f", "Détails ü.txt"], []),
    ("zelvik-dump -3 it\t", ["-3", "it's \"q\".txt"], []),
    ("zelvik-dump -U ./-o\t", ["-U", "./-odd.pat"], []),
    # After --, a name that begins with - is a path.
    ("zelvik-dump -U -- -o\t", ["-U", "--", "-odd.pat"], []),
    ("zelvik-dump -U -- a:b.pat -o\t", ["-U", "--", "a:b.pat", "-odd.pat"], []),
    ("zelvik-dump -U --\t", ["-U", "--"], []),
    ("zelvik-dump -U a:-- -o\t", ["-U", "a:--", "-o"], []),
    # zelvik-editor: its options, and no file.
    ("zelvik-editor -\t\t", None, ["-h", "--help", "--version"]),
    ("zelvik-editor --v\t", ["--version"], []),
    ("zelvik-editor My\t", ["My"], []),
]


class Shell:
    """An interactive bash in a pseudo-terminal."""

    def __init__(self, folder, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
        self.count = 0

    def read_until(self, marker, seconds=10):
        out = b""
        deadline = time.monotonic() + seconds
        while marker not in out:
            ready, _, _ = select.select([self.fd], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                raise RuntimeError("bash did not answer; it printed:\n" + out.decode(errors="replace"))
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                raise RuntimeError("bash ended; it printed:\n" + out.decode(errors="replace"))
            out += chunk
        return out.decode(errors="replace")

    def run(self, text):
        """Types text, then Enter, then waits for the shell to be done with
        it; returns what the terminal showed meanwhile."""
        self.count += 1
        # The marker bash prints differs from the command typed for it.
        os.write(self.fd, text.encode() + b"\n" + b"echo DONE$((%d+1))\n" % self.count)
        return self.read_until(b"DONE%d" % (self.count + 1))

    def close(self):
        # A shell left inside an open quote would not take an exit.
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def main():
    args = sys.argv[1:]
    loader = args[:1] == ["--loader"]
    if loader:
        args = args[1:]
    if len(args) != 1:
        print("usage: check_completion.py [--loader] COMPLETION_FILE")
        return 2
    completion = os.path.abspath(args[0])
    if shutil.which("bash") is None:
        print("bash is not installed")
        return 77
    if loader and not os.path.exists(LOADER):
        print("bash-completion is not installed (Debian: apt-get install bash-completion): "
              "the completion is tried sourced, not loaded by it")
        return 77

    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "quests")
        os.mkdir(folder)
        for name in FILES:
            open(os.path.join(folder, name), "w").close()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": scratch, "TERM": "dumb",
               "LC_ALL": "C.UTF-8", "INPUTRC": "/dev/null", "PS1": "$ ", "PS2": "> "}
        setup = ["bind 'set bell-style none'", "bind 'set completion-query-items 0'",
                 "bind 'set page-completions off'"]
        if loader:
            # As installed: share/bash-completion/completions/NAME.
            share = os.path.join(scratch, "share")
            os.makedirs(os.path.join(share, "bash-completion", "completions"))
            for program in PROGRAMS:
                shutil.copy(completion, os.path.join(share, "bash-completion", "completions", program))
            env["XDG_DATA_DIRS"] = share
            setup.append(". " + LOADER)
        else:
            setup.append(". '%s'" % completion.replace("'", "'\\''"))
        # Each program prints the words it gets, one a line.
        for program in PROGRAMS:
            setup.append("%s() { printf '<%%s>\\n' \"$@\"; }" % program)

        failed = 0
        # A shell for each case: a case that leaves a quote open or a line
        # half typed fails alone.
        for typed, words, listed in CASES:
            shell = Shell(folder, env)
            shown = ""
            try:
                for line in setup:
                    shell.run(line)
                shown = shell.run(typed)
                got = re.findall(r"^<(.*)>\r?$", shown, re.M)
                problems = []
                if words is not None and got != words:
                    problems.append("the program gets %s, not %s" % (got, words))
                for option in listed:
                    if not re.search(r"(^|\s)%s(\s|$)" % re.escape(option), shown.split("\n", 1)[-1]):
                        problems.append("the listing lacks %s" % option)
            except RuntimeError as error:
                problems, shown = ["bash gave no prompt back"], str(error)
            finally:
                shell.close()
            if problems:
                failed = 1
                print("%r: %s; the terminal showed:\n%s" % (typed, "; ".join(problems), shown))
    if failed == 0:
        print("%d command lines completed as expected%s" % (len(CASES), " (loaded by bash-completion)" if loader else ""))
    return failed


if __name__ == "__main__":
    sys.exit(main())
